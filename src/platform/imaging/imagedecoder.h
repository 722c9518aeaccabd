#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace platform {

// True when the bytes begin like a HEIF/HEIC file (an "ftyp" box with one of its brands).
bool looksLikeHeif(const QByteArray &bytes);

// The one pixel limit of every picture decoder: whether a picture of `size` fits into Qt's image
// allocation limit (QImageReader::allocationLimit(), 256 MB unless changed) at 32 bits a pixel.
bool fitsPixelLimit(QSize size);

// Decodes a picture: HEIC through libheif, every other format through Qt's readers, both under
// the pixel limit above. Bytes that hold no readable picture, or one above the limit, give a
// null image.
QImage decodeImage(const QByteArray &bytes);

} // namespace platform
