#pragma once

// The picture reader's own walls, put up once it has loaded what it needs: from then on the
// kernel refuses it new sockets, connections, other programs and files opened for writing
// (reading stays allowed, for the decoders' plugins). The reader needs none of these, so a
// decoder that has been taken over by a file cannot use them either.
namespace platform {

// True when the kernel took the filter; false on a kernel or machine type without it, where
// the reader goes on within its other limits.
bool enterPictureReaderSandbox();

} // namespace platform
