#pragma once

#include "designkit/apptheme.h"

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Small drawing helpers shared by the components: opacity variants, rounded shapes, soft
// shadows and tinted symbols.
namespace DesignPaint {

// `color` with its opacity multiplied by `opacity`, as a view's opacity modifier does.
QColor withOpacity(const QColor &color, double opacity);

QPainterPath roundedRect(const QRectF &rect, double radius);
QPainterPath capsule(const QRectF &rect);

// A drop shadow of `color` (its alpha is the shadow's strength) with blur `radius`, offset
// by (dx, dy), drawn around `shape` and not under it.
struct Shadow {
  QColor color = Qt::transparent;
  double radius = 0;
  double dx = 0;
  double dy = 0;
};
void drawShadow(QPainter &painter, const QPainterPath &shape, const Shadow &shadow);
// The room a shadow needs around its shape (so a widget can keep it inside its rect).
QMarginsF shadowRoom(const Shadow &shadow);

// A stroke of `width` centred on the edge of `shape`.
void strokeCentered(QPainter &painter, const QPainterPath &shape, const QColor &color,
                    double width);
// A stroke of `width` lying fully inside `rect` (rounded by `radius`).
void strokeInside(QPainter &painter, const QRectF &rect, double radius, const QColor &color,
                  double width);

// The named symbol tinted in `color`, `size` logical pixels square, centred in `rect`.
void drawSymbol(QPainter &painter, const QRectF &rect, const QString &symbolName,
                const QColor &color, double size);

// A symbol's drawn size for a font of `pointSize` (symbols are as tall as the font's cap
// height plus a little).
double symbolSize(double pointSize);

} // namespace DesignPaint

// True when motion should be avoided: the desktop turned animations off or
// TELMOKAR_REDUCE_MOTION=1.
bool reduceMotion();
