#include "designkit/logoraster.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace LogoRaster {

QImage render(const QString &svgFile, int pixels, qreal cornerRadius) {
  QSvgRenderer renderer(svgFile);
  if (!renderer.isValid() || pixels <= 0) return {};
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, pixels, pixels), cornerRadius, cornerRadius);
  painter.setClipPath(clip);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  painter.end();
  // Straight alpha, as a PNG file holds it, so the file gives back exactly this picture.
  return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace LogoRaster
