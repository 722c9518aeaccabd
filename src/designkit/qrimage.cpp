/*
 * Encodes text with libqrencode and paints the resulting module grid into a grayscale image.
 */
#include "designkit/qrimage.h"

#include <QPainter>
#include <memory>
#include <qrencode.h>

namespace {

struct QRCodeDeleter {
  void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

std::optional<QImage> makeQRImage(const QString &content) {
  const QByteArray message = content.toUtf8();
  // The byte count is passed along, so the data need not end at a null byte; version 0 lets the
  // library pick the size.
  std::unique_ptr<QRcode, QRCodeDeleter> code(QRcode_encodeData(
      int(message.size()), reinterpret_cast<const unsigned char *>(message.constData()), 0,
      QR_ECLEVEL_M));
  if (!code || code->width <= 0) return std::nullopt;
  const int modules = code->width;
  // A code 21 modules wide becomes 21 × 12 = 252 pixels a side.
  const int side = modules * kQRPixelsPerModule;
  QImage image(side, side, QImage::Format_Grayscale8);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int row = 0; row < modules; ++row)
    for (int column = 0; column < modules; ++column)
      if (code->data[row * modules + column] & 1) // bit 0: a dark module
        painter.fillRect(column * kQRPixelsPerModule, row * kQRPixelsPerModule, kQRPixelsPerModule,
                         kQRPixelsPerModule, Qt::black);
  // The painter must let go of the image before it is returned.
  painter.end();
  return image;
}
