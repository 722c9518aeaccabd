#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <expected>

namespace platform {

// True when the bytes begin like a HEIF/HEIC file (an "ftyp" box with one of its brands).
bool looksLikeHeif(const QByteArray &bytes);

// The one limit of every picture decoder: Qt's image allocation limit
// (QImageReader::allocationLimit(), 128 MB in Qt 6.4 unless changed), off when it is off. It
// bounds the one large buffer a decoder fills: Qt's picture at 32 bits a pixel, the coefficients
// a progressive JPEG keeps (2 bytes a sample) and libheif's decoded planes (1.5 bytes a pixel
// for 8-bit 4:2:0). It is not the whole cost: converting that buffer (libheif's planes to RGBA,
// libjpeg's coefficients to pixels), scaling and the decoders' own buffers come on top. A
// picture just inside the limit peaks at two to three times it as an interlaced PNG or a
// progressive CMYK JPEG, and at about four and a half times it as a HEIC (580 MB at 128 MB).
bool fitsDecodingLimit(qint64 bytes);

// Whether a picture of `size` at 32 bits a pixel fits the limit. Any size may be asked, up to
// INT_MAX on both sides.
bool fitsPixelLimit(QSize size);

// Whether Qt's readers decode `bytes` within the limit, read whole or, when `scaledSize` is
// valid, reduced to it: a sequential JPEG is then decoded directly at about the reduced size
// and costs that, while a progressive one keeps the coefficients of its declared size. A GIF is
// decoded at its logical screen, which may be larger than the first frame Qt reports.
bool qtReadingFitsLimit(const QByteArray &bytes, QSize scaledSize = {});

// Decodes a picture whole: HEIC through libheif, every other format through Qt's readers, both
// under the limit above. For HEIC, the sizes the file's streams code are checked before libheif
// reads it, not only the size it declares. Bytes that hold no readable picture, or one above the
// limit, give a null image.
QImage decodeImage(const QByteArray &bytes);

// Why a picture gives no image.
enum class DecodeRefusal {
  unreadable, // no picture a decoder here reads
  tooLarge,   // a picture whose decoding would go past the limit
};

// The picture in `bytes`, its stored rotation applied, scaled down to fit inside `bounds`
// (keeping its aspect ratio, never scaled up; an invalid size asks for the whole picture).
// Where the format allows, it is decoded directly at the reduced size, and the limit counts what
// that decoding costs. This is what the picture reader process runs.
std::expected<QImage, DecodeRefusal> decodePicture(const QByteArray &bytes, QSize bounds);

} // namespace platform
