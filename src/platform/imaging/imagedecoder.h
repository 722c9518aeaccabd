#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// True when the bytes begin like a HEIF/HEIC file (an "ftyp" box with one of its brands).
bool looksLikeHeif(const QByteArray &bytes);

// Decodes a picture: HEIC through libheif, every other format through Qt's readers. Bytes
// that hold no readable picture give a null image.
QImage decodeImage(const QByteArray &bytes);

} // namespace platform
