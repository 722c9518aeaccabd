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

// A GIF of one `frameWidth` × `frameHeight` frame of one colour at 0, 0 on a logical screen of
// `width` × `height`. Its codes stay 3 bits wide: a clear code comes after every two pixels.
inline QByteArray gifFrameOnScreen(quint16 width, quint16 height, quint16 frameWidth,
                                   quint16 frameHeight) {
  QByteArray bytes("GIF89a");
  const auto u16 = [&bytes](quint16 v) { bytes.append(char(v & 0xff)).append(char(v >> 8)); };
  u16(width);
  u16(height);
  bytes += QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff\x2c", 10); // two colours, image
  u16(0);
  u16(0);
  u16(frameWidth);
  u16(frameHeight);
  bytes += QByteArray("\x00\x02", 2); // no local colours, codes from 2 bits
  QByteArray codes;
  quint32 pending = 0;
  int used = 0;
  const auto code = [&](quint32 value) {
    pending |= value << used;
    used += 3;
    while (used >= 8) {
      codes.append(char(pending & 0xff));
      pending >>= 8;
      used -= 8;
    }
  };
  const qint64 pixels = qint64(frameWidth) * frameHeight;
  for (qint64 i = 0; i < pixels; ++i) {
    if (i % 2 == 0) code(4); // clear
    code(0);
  }
  code(5); // end
  if (used > 0) codes.append(char(pending & 0xff));
  for (qsizetype at = 0; at < codes.size(); at += 255) {
    const QByteArray block = codes.mid(at, 255);
    bytes.append(char(block.size())).append(block);
  }
  return bytes + QByteArray("\x00\x3b", 2);
}

// A progressive JPEG of `width` × `height` as Qt writes it, a gradient: 10 scans in colour,
// 6 in grey.
inline QByteArray progressiveJpeg(int width, int height, bool grey = false) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb(x & 255, y & 255, 128));
  if (grey) picture = picture.convertToFormat(QImage::Format_Grayscale8);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  if (!writer.write(picture)) return {};
  return bytes;
}

// `jpeg` with its last scan repeated `times` more before its end: each repeat is one more pass
// of the decoder over every block. Coded data never holds 0xFF 0xDA, so the markers are found.
inline QByteArray withLastScanRepeated(const QByteArray &jpeg, int times) {
  const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
  const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
  if (last < 0 || end < last) return {};
  const QByteArray scan = jpeg.mid(last, end - last);
  QByteArray bytes = jpeg.left(end);
  for (int i = 0; i < times; ++i)
    bytes += scan;
  return bytes + jpeg.mid(end);
}

} // namespace telmokar::test
