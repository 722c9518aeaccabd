#pragma once

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/picturereadersandbox.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <expected>
#include <functional>

// The reader process's side of the one road for pictures: it reads one request after another
// from the socket the program gave it, decodes each and writes the picture back.
namespace platform {

// What turns a request's bytes into a picture: the gate and the decoders (decodePicture).
// Test readers hand in their own, to act out a decoder that crashes, hangs or grows.
using PictureDecoding =
    std::function<std::expected<QImage, DecodeRefusal>(const QByteArray &bytes, QSize bounds)>;

// The whole life of a reader program, from its command line as the program starts it
// (--channel FD --memory-cap BYTES --time-cap MILLISECONDS): it lets go of every other
// descriptor and of its capabilities, loads its decoders, puts up `walls` and says on its stderr
// which of them do not stand, then serves until the program closes the channel (0). A request
// without bounds is answered as unreadable, and a picture comes back in one of the 8-bit formats
// the program draws. It ends itself past a cap; a broken command line or channel gives another
// value.
int runPictureReader(int argc, char **argv, const PictureDecoding &decode,
                     const PictureReaderWalls &walls = {});

} // namespace platform
