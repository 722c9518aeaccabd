/*
 * Builds small pictures in memory and puts each through decodePicture, so that the libraries load
 * as a side effect; the decoded pictures are thrown away. Two samples are constant bytes, the rest
 * are encoded on the spot by `written`. Formats Qt can read but not write are only probed with an
 * empty buffer. The wait for the global thread pool has to stay behind all of this work.
 */
#include "platform/imaging/picturereaderwarmup.h"

#include "platform/imaging/imagedecoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <QThreadPool>

namespace platform {

namespace {

// A photo of 64 × 64 pixels as a phone writes it (HEVC in HEIF), red on the left, blue on the
// right: decoding it loads libheif with the HEVC decoder and the libraries they bring.
const QByteArray &heicSample() {
  // The array points into the literal without a copy, which holds because the literal lives as
  // long as the process. The length is spelled out because the bytes contain zeros: 20 rows of 20
  // and a last one of 4 make 404.
  static const QByteArray bytes = QByteArray::fromRawData(
      "\x00\x00\x00\x1C\x66\x74\x79\x70\x68\x65\x69\x63\x00\x00\x00\x00\x6D\x69\x66\x31"
      "\x68\x65\x69\x63\x6D\x69\x61\x66\x00\x00\x01\x42\x6D\x65\x74\x61\x00\x00\x00\x00"
      "\x00\x00\x00\x21\x68\x64\x6C\x72\x00\x00\x00\x00\x00\x00\x00\x00\x70\x69\x63\x74"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0E\x70\x69\x74"
      "\x6D\x00\x00\x00\x00\x00\x01\x00\x00\x00\x22\x69\x6C\x6F\x63\x00\x00\x00\x00\x44"
      "\x40\x00\x01\x00\x01\x00\x00\x00\x00\x01\x66\x00\x01\x00\x00\x00\x00\x00\x00\x00"
      "\x2E\x00\x00\x00\x23\x69\x69\x6E\x66\x00\x00\x00\x00\x00\x01\x00\x00\x00\x15\x69"
      "\x6E\x66\x65\x02\x00\x00\x00\x00\x01\x00\x00\x68\x76\x63\x31\x00\x00\x00\x00\xC2"
      "\x69\x70\x72\x70\x00\x00\x00\xA4\x69\x70\x63\x6F\x00\x00\x00\x78\x68\x76\x63\x43"
      "\x01\x03\x70\x00\x00\x00\x00\x00\x00\x00\x00\x00\x1E\xF0\x00\xFC\xFD\xF8\xF8\x00"
      "\x00\x0F\x03\x20\x00\x01\x00\x18\x40\x01\x0C\x01\xFF\xFF\x03\x70\x00\x00\x03\x00"
      "\x90\x00\x00\x03\x00\x00\x03\x00\x1E\xBA\x02\x40\x21\x00\x01\x00\x2B\x42\x01\x01"
      "\x03\x70\x00\x00\x03\x00\x90\x00\x00\x03\x00\x00\x03\x00\x1E\xA0\x20\x81\x05\x96"
      "\xEA\x49\x29\xAE\x6E\x04\x04\x0C\x08\x00\x00\x03\x00\x08\x00\x00\x03\x00\x08\x40"
      "\x22\x00\x01\x00\x07\x44\x01\xC1\x72\xB0\x22\x40\x00\x00\x00\x14\x69\x73\x70\x65"
      "\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x40\x00\x00\x00\x10\x70\x69\x78\x69"
      "\x00\x00\x00\x00\x03\x08\x08\x08\x00\x00\x00\x16\x69\x70\x6D\x61\x00\x00\x00\x00"
      "\x00\x00\x00\x01\x00\x01\x03\x81\x02\x83\x00\x00\x00\x36\x6D\x64\x61\x74\x00\x00"
      "\x00\x2A\x28\x01\xAF\x06\x38\x5A\xFC\xFD\x37\xF9\x3E\x4F\xFF\xFF\xB8\x06\xFA\x1F"
      "\xEB\x69\xF9\xB1\x4B\xFC\xB7\xAB\xA5\xFF\x11\x1C\xFF\xFF\xBF\x99\x8F\x1F\x18\x69"
      "\x5F\xFA\x76\x7E",
      404);
  return bytes;
}

// A GIF of one pixel: Qt writes no GIF.
const QByteArray kGifSample("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                            "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                            35);

// Gives an empty array when the encoder fails; the caller passes that on as a sample like any
// other.
QByteArray written(const QImage &picture, const QByteArray &format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(picture)) return {};
  return bytes;
}

} // namespace

void warmUpPictureReader() {
  // Larger than the 32 × 32 bounds used below, so that decoding has something to reduce, and
  // partly transparent, so that the PNG carries an alpha channel.
  QImage picture(64, 48, QImage::Format_ARGB32);
  picture.fill(QColor(90, 140, 200, 180));
  // JPEG has no alpha, hence RGB32; it comes once sequential and once progressive because the
  // decoder takes different paths for them. RGBA64 makes a PNG of 16 bits a sample beside the
  // usual 8.
  QList<QByteArray> samples{heicSample(),
                            kGifSample,
                            written(picture.convertToFormat(QImage::Format_RGB32), "jpeg"),
                            written(picture.convertToFormat(QImage::Format_RGB32), "jpeg", true),
                            written(picture, "png"),
                            written(picture.convertToFormat(QImage::Format_RGBA64), "png")};
  const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
  // Which of these can be written depends on the installed Qt plugins, so a format without a
  // writer is skipped.
  for (const QByteArray format : {"bmp", "webp", "tiff"})
    if (writable.contains(format)) samples.append(written(picture, format));
  for (const QByteArray &sample : samples)
    (void)decodePicture(sample, QSize(32, 32));
  // A format Qt only reads has its plugin loaded at least.
  const QList<QByteArray> readable = QImageReader::supportedImageFormats();
  for (const QByteArray format : {"webp", "tiff"}) {
    if (readable.contains(format) && !writable.contains(format)) {
      // Asking canRead makes Qt look for a handler for the named format, which loads its plugin
      // even though there is no data; the answer itself does not matter.
      QBuffer empty;
      empty.open(QIODevice::ReadOnly);
      (void)QImageReader(&empty, format).canRead();
    }
  }
  // Qt's scaling and conversion threads end here instead of running on without the walls.
  QThreadPool::globalInstance()->waitForDone();
}

} // namespace platform
