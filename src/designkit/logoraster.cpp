#include "designkit/logoraster.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <cmath>
#include <vector>

namespace {

// One pass of a running-sum box blur over the rows (or, with `columns`, the columns) of an
// alpha mask of `width` × `height`.
void boxBlur(std::vector<float> &mask, int width, int height, int box, bool columns) {
  const int lines = columns ? width : height;
  const int length = columns ? height : width;
  const int half = box / 2;
  std::vector<float> line(length);
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> float & {
      return columns ? mask[size_t(i) * width + l] : mask[size_t(l) * width + i];
    };
    for (int i = 0; i < length; ++i)
      line[i] = at(i);
    float sum = 0;
    for (int i = -half; i <= half; ++i)
      if (i >= 0 && i < length) sum += line[i];
    for (int i = 0; i < length; ++i) {
      at(i) = sum / float(2 * half + 1);
      const int leaving = i - half;
      const int entering = i + half + 1;
      if (leaving >= 0) sum -= line[leaving];
      if (entering < length) sum += line[entering];
    }
  }
}

} // namespace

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

int shadowMargin(int blurPixels) {
  // Three box passes reach one and a half boxes out; a box is the blur's width.
  return blurPixels + (blurPixels + 1) / 2;
}

QImage shadow(int pixels, qreal cornerRadius, int blurPixels, const QColor &color) {
  if (pixels <= 0 || blurPixels < 0) return {};
  const int margin = shadowMargin(blurPixels);
  const int side = pixels + 2 * margin;
  QImage shape(side, side, QImage::Format_Alpha8);
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(margin, margin, pixels, pixels), cornerRadius, cornerRadius);
  }
  std::vector<float> mask(size_t(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      mask[size_t(y) * side + x] = shape.constScanLine(y)[x] / 255.0f;
  // Three box passes each way come close to a Gaussian blur.
  const int box = std::max(1, blurPixels) | 1;
  for (int pass = 0; pass < 3; ++pass) {
    boxBlur(mask, side, side, box, false);
    boxBlur(mask, side, side, box, true);
  }
  QImage image(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const int alpha = int(std::lround(mask[size_t(y) * side + x] * color.alpha()));
      row[x] = qRgba(color.red(), color.green(), color.blue(), alpha);
    }
  }
  return image;
}

} // namespace LogoRaster
