#pragma once

#include <QByteArray>
#include <QList>

// The picture reader's second wall, Landlock: the kernel's own rules for what a process reaches,
// each part where the kernel has it. Files: reading only the system's libraries and plugins,
// nothing written, made, removed or run. Network (Landlock 4): no TCP bind or connect.
// Scopes (Landlock 6): no abstract unix socket outside the reader, no signal to another process.
namespace platform {

struct LandlockParts {
  bool files = true;
  bool network = true;
  bool scopes = true;
};

// Puts the parts asked for up for this thread and the threads it starts later. For each part
// asked for that does not stand, a line saying which and why.
QList<QByteArray> limitWithLandlock(const LandlockParts &parts);

// The folders the reader may read from: the system's libraries, the decoders' plugins and the
// absolute entries of LD_LIBRARY_PATH (a relative one would name the folder it happens to be
// started in).
QList<QByteArray> readableFolders();

} // namespace platform
