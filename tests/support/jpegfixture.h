#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace telmokar::test {

// A 16 × 16 JPEG whose frame header (`frameMarker`: "\xFF\xC0" baseline, "\xFF\xC2"
// progressive) declares `width` × `height` instead: read, the rest of the picture comes out grey.
inline QByteArray jpegDeclaring(const char *frameMarker, quint16 width, quint16 height) {
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(QByteArray(frameMarker) == "\xFF\xC2");
  if (!writer.write(picture)) return {};
  // The frame header: marker, length, precision, then height and width.
  const qsizetype frame = bytes.indexOf(frameMarker);
  if (frame < 0 || frame + 9 > bytes.size()) return {};
  bytes[frame + 5] = char(height >> 8);
  bytes[frame + 6] = char(height & 0xff);
  bytes[frame + 7] = char(width >> 8);
  bytes[frame + 8] = char(width & 0xff);
  return bytes;
}

// A tiny progressive JPEG declaring `width` × `height`. A decoder keeps the coefficients of a
// progressive picture at its full size.
inline QByteArray progressiveJpegDeclaring(quint16 width, quint16 height) {
  return jpegDeclaring("\xFF\xC2", width, height);
}

// A tiny baseline JPEG declaring `width` × `height`. The decoder reads a baseline picture row by
// row, so it needs its full size in memory only when it is decoded whole.
inline QByteArray baselineJpegDeclaring(quint16 width, quint16 height) {
  return jpegDeclaring("\xFF\xC0", width, height);
}

// A GIF of one 1 × 1 frame on a logical screen of `width` × `height`.
inline QByteArray gifOnScreen(quint16 width, quint16 height) {
  QByteArray bytes("GIF89a");
  bytes.append(char(width & 0xff)).append(char(width >> 8));
  bytes.append(char(height & 0xff)).append(char(height >> 8));
  // Two colours, the frame at 0, 0 of 1 × 1, its one pixel coded.
  return bytes + QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                            "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                            "\x02\x02\x44\x01\x00\x3b",
                            25);
}

} // namespace telmokar::test
