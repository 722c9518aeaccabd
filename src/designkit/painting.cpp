/*
 * Draws shadows, strokes and symbols through the caller's QPainter and builds the rounded paths
 * they work on. The helpers stack: strokeInside() insets a roundedRect() and hands it to
 * strokeCentered(). Each drawing function that changes the painter saves and restores it, so the
 * caller's pen, brush, clip and hints survive. reduceMotion() stands apart and answers from the
 * environment and the desktop.
 */
#include "designkit/painting.h"

#include "designkit/symbols.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace DesignPaint {

QColor withOpacity(const QColor &color, double opacity) {
  QColor result = color;
  result.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
  return result;
}

QPainterPath roundedRect(const QRectF &rect, double radius) {
  QPainterPath path;
  // The radius is limited to half the shorter side: a 20 × 10 rectangle with radius 8 gets 5.
  const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2.0);
  path.addRoundedRect(rect, r, r);
  return path;
}

QPainterPath capsule(const QRectF &rect) {
  return roundedRect(rect, rect.height() / 2.0);
}

void drawShadow(QPainter &painter, const QPainterPath &shape, const Shadow &shadow) {
  if (shadow.color.alpha() == 0 || shadow.radius <= 0) return;
  // A blur approximated by stacked, growing outlines whose alphas add up to the colour's
  // alpha in the middle and fade towards the edge.
  const int steps = std::max(3, static_cast<int>(std::ceil(shadow.radius)));
  const QPainterPath moved = shape.translated(shadow.dx, shadow.dy);
  QPainterPath outside;
  outside.addRect(
      moved.boundingRect()
          .united(shape.boundingRect())
          .adjusted(-2 * shadow.radius, -2 * shadow.radius, 2 * shadow.radius, 2 * shadow.radius));
  // Cutting the unmoved shape out of the clip keeps the shadow from showing through a translucent
  // fill.
  outside = outside.subtracted(shape);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(outside, Qt::IntersectClip);
  painter.setPen(Qt::NoPen);
  QColor layer = shadow.color;
  // With alpha 0.35 and 7 steps, each layer gets 0.35 / 7 × 1.6 = 0.08.
  layer.setAlphaF(static_cast<float>(shadow.color.alphaF() / steps * 1.6));
  const QRectF bounds = moved.boundingRect();
  for (int i = 0; i < steps; ++i) {
    // Runs from -radius / 2 to +radius / 2: radius 8 gives 8 layers from -4 to +4. The minimum of
    // 3 steps keeps the divisor above zero.
    const double grow = (static_cast<double>(i) / (steps - 1) - 0.5) * shadow.radius;
    // A layer shrunk to nothing is left out: a shape 6 wide at grow -4 would be -2 wide.
    if (bounds.width() + 2 * grow <= 0 || bounds.height() + 2 * grow <= 0) continue;
    QTransform t;
    // Scaling about the centre makes the layer grow evenly on both sides; without the two moves it
    // would drift away from the origin.
    t.translate(bounds.center().x(), bounds.center().y());
    t.scale((bounds.width() + 2 * grow) / bounds.width(),
            (bounds.height() + 2 * grow) / bounds.height());
    t.translate(-bounds.center().x(), -bounds.center().y());
    painter.setBrush(layer);
    painter.drawPath(t.map(moved));
  }
  painter.restore();
}

QMarginsF shadowRoom(const Shadow &shadow) {
  if (shadow.color.alpha() == 0 || shadow.radius <= 0) return {};
  // A layer grows by half the radius at most, plus one pixel of slack: radius 7 with dy 3 needs
  // 1.5 above and 7.5 below.
  const double r = shadow.radius / 2.0 + 1;
  return QMarginsF(std::max(0.0, r - shadow.dx), std::max(0.0, r - shadow.dy),
                   std::max(0.0, r + shadow.dx), std::max(0.0, r + shadow.dy));
}

void strokeCentered(QPainter &painter, const QPainterPath &shape, const QColor &color,
                    double width) {
  if (color.alpha() == 0 || width <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, width));
  painter.drawPath(shape);
  painter.restore();
}

void strokeInside(QPainter &painter, const QRectF &rect, double radius, const QColor &color,
                  double width) {
  // The pen straddles its path, so path and radius both shrink by half the width: width 2 and
  // radius 6 give an inset of 1 and radius 5.
  const double half = width / 2.0;
  strokeCentered(painter,
                 roundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)),
                 color, width);
}

void drawSymbol(QPainter &painter, const QRectF &rect, const QString &symbolName,
                const QColor &color, double size) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const int pixels = static_cast<int>(std::round(size));
  // Asks for at least two pixels per logical pixel, even on a plain screen, and scales the result
  // into the target.
  const QPixmap pix = Symbols::pixmap(symbolName, color, pixels, std::max<qreal>(ratio, 2.0));
  const QRectF target(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0, size, size);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(target, pix, QRectF(pix.rect()));
  painter.restore();
}

double symbolSize(double pointSize) {
  return std::round(pointSize * 1.15);
}

} // namespace DesignPaint

bool reduceMotion() {
  // Just the exact value "1" forces this; with any other value the desktop setting decides.
  if (qEnvironmentVariable("TELMOKAR_REDUCE_MOTION") == QLatin1String("1")) return true;
  return !QApplication::isEffectEnabled(Qt::UI_AnimateCombo);
}
