#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <expected>

namespace platform {

// True when the bytes begin like a HEIF/HEIC file (an "ftyp" box with one of its brands).
bool looksLikeHeif(const QByteArray &bytes);

// The one limit of every picture decoder: Qt's image allocation limit
// (QImageReader::allocationLimit(), 128 MB in Qt 6.4 unless changed; the picture reader sets
// kReaderDecodingLimitMB), off when it is off. It bounds what a decoder holds at its peak: Qt's
// picture (4 bytes a pixel, 8 for a PNG of 16 bits a sample) and its copy when Qt scales it after
// reading it whole; a progressive JPEG's coefficients (2 bytes a sample) together with its
// picture; a HEIC's decoder state, libheif's planes and the RGB picture they become (6.5 to 15
// bytes a pixel, see heifpictures.h). The decoders' small buffers and the scaled result come on
// top.
bool fitsDecodingLimit(qint64 bytes);

// The limit the picture reader process decodes under, in megabytes. It takes what phones and
// photo editors write, read into the bounds a caller asks for, with the reader's peak below
// 600 MB: a 48 MP HEIC of 10 bits (488 MB as counted here), a 24 MP PNG of 16 bits (366 MB), a
// 24 MP progressive JPEG in CMYK (196 MB).
inline constexpr int kReaderDecodingLimitMB = 512;

// The most scans a JPEG may have. Each scan of a progressive JPEG is one more pass over every
// block of the picture: a small file that repeats a scan a thousand times holds the decoder for
// many seconds. Encoders write 10 scans for a colour photo, 6 for a grey one and 18 in CMYK; the
// bound leaves more than three times that. At the limit's largest picture, 64 scans of full
// detail take about four seconds.
inline constexpr int kJpegScanLimit = 64;

// The formats read from outside, told by their first bytes: JPEG, PNG, GIF, BMP, WebP and TIFF
// (the last two where Qt has their readers), and HEIC. Never a vector picture (SVG), whose cost
// to draw no gate bounds, nor Qt's other readers. Empty for anything else.
QByteArray rasterFormat(const QByteArray &bytes);

// Whether a picture of `size` at 32 bits a pixel fits the limit. Any size may be asked, up to
// INT_MAX on both sides.
bool fitsPixelLimit(QSize size);

// Whether Qt's readers decode `bytes` within the limit, read whole or, when `scaledSize` is
// valid, reduced to it: a sequential JPEG is then decoded directly at about the reduced size
// and costs that, while a progressive one keeps the coefficients of its declared size, read
// whole or not. Other formats are read whole before they are scaled. A GIF is decoded at its
// logical screen, which may be larger than the first frame Qt reports.
bool qtReadingFitsLimit(const QByteArray &bytes, QSize scaledSize = {});

// Decodes a picture whole: HEIC through libheif, the other formats of rasterFormat through Qt's
// readers, both under the limit above. For HEIC, the sizes the file's streams code are checked
// before libheif reads it, not only the size it declares. Bytes that hold no readable picture, or
// one above the limit, give a null image; so do large pictures that decodePicture takes reduced.
QImage decodeImage(const QByteArray &bytes);

// Why a picture gives no image.
enum class DecodeRefusal {
  unreadable, // no picture a decoder here reads, or a JPEG of more scans than kJpegScanLimit
  tooLarge,   // a picture whose decoding would go past the limit
};

// The picture in `bytes`, its stored rotation applied, scaled down to fit inside `bounds`
// (keeping its aspect ratio, never scaled up; an invalid size asks for the whole picture). A
// GIF's picture is its logical screen. Where the format allows, it is decoded directly at the
// reduced size, and the limit counts what that decoding costs. This is what the picture reader
// process runs.
std::expected<QImage, DecodeRefusal> decodePicture(const QByteArray &bytes, QSize bounds);

} // namespace platform
