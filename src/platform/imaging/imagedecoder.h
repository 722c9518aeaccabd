#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace platform {

// True when the bytes begin like a HEIF/HEIC file (an "ftyp" box with one of its brands).
bool looksLikeHeif(const QByteArray &bytes);

// The one pixel limit of every picture decoder: whether a picture of `size` fits into Qt's image
// allocation limit (QImageReader::allocationLimit(), 128 MB in Qt 6.4 unless changed) at 32 bits
// a pixel. Any size may be asked, up to INT_MAX on both sides.
bool fitsPixelLimit(QSize size);

// The same limit for pictures counted in pixels, as when the tiles of one picture add up.
bool fitsPixelCount(qint64 pixels);

// Decodes a picture: HEIC through libheif, every other format through Qt's readers, both under
// the pixel limit above. For HEIC, the sizes the file's streams code are checked before libheif
// reads it, not only the size it declares. Bytes that hold no readable picture, or one above the
// limit, give a null image.
QImage decodeImage(const QByteArray &bytes);

} // namespace platform
