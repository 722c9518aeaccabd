#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace telmokar::test {

// A tiny progressive JPEG whose frame header declares `width` × `height`, its scans those of a
// 16 × 16 picture. A decoder keeps the coefficients of a progressive picture at its full size.
inline QByteArray progressiveJpegDeclaring(quint16 width, quint16 height) {
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  if (!writer.write(picture)) return {};
  // The progressive frame header: marker, length, precision, then height and width.
  const qsizetype frame = bytes.indexOf("\xFF\xC2");
  if (frame < 0 || frame + 9 > bytes.size()) return {};
  bytes[frame + 5] = char(height >> 8);
  bytes[frame + 6] = char(height & 0xff);
  bytes[frame + 7] = char(width >> 8);
  bytes[frame + 8] = char(width & 0xff);
  return bytes;
}

} // namespace telmokar::test
