#pragma once

// The picture reader's own walls, put up once it has loaded what it needs: from then on the
// kernel refuses it new sockets, connections, other programs, files opened for writing, and
// reading anything but the system's libraries and plugins (which decoders load when first
// needed) and its own entry under /proc. The reader needs nothing else, so a decoder that has
// been taken over by a file cannot reach the user's files, the program or the network.
namespace platform {

// True when both walls stand; a kernel without Landlock (reading) or a machine type without
// the call filter leaves that wall out, and the reader goes on within its other limits.
bool enterPictureReaderSandbox();

} // namespace platform
