#pragma once

#include <QByteArray>
#include <optional>

// The picture reader's list of the calls it may make once it has loaded what it needs (seccomp):
// reading and writing its channel, reading its own memory figures, writing lines on its own
// stderr, memory that is never executable, threads of its own process, clocks and signals to
// itself. Any other call ends the process, or fails with EPERM where libraries only look
// (opening or examining a file, ioctl). Calls of another machine type (32-bit entry points) end
// it as well.
namespace platform {

// The descriptors the reader goes on using behind the filter.
struct ReaderDescriptors {
  int channel = 3; // the socket to the program
  int statm = -1;  // its own /proc/self/statm, opened before
};

// Installs the filter on every thread of the process. Nothing when it stands, else why not: no
// filter is built for this machine type, or the kernel refused it.
std::optional<QByteArray> installPictureReaderCallFilter(const ReaderDescriptors &descriptors);

} // namespace platform
