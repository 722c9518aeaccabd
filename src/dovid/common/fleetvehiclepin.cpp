/*
 * Paints the fleet's vehicle marker for the maps, a car seen from above with an optional speed
 * label, and styles the driven route. Painting happens around the painter's origin, so that must
 * already lie on the vehicle's point. The pin paints the turned symbol first, then the upright
 * label below it, then whatever the optional callback draws above. For the map it is wrapped in a
 * closure that repeats this on each call.
 */
#include "dovid/common/fleetvehiclepin.h"

#include "designkit/apptheme.h"
#include "designkit/monospaceddigits.h"

#include <QFontMetricsF>
#include <QPainterPath>

namespace {

const QColor kRouteOrange(255, 138, 0);
const QColor kBody(35, 40, 46);
const QColor kTrim(52, 59, 67);
const QColor kGlass(125, 138, 150);
const QColor kTyre(14, 16, 19);
// The alpha is a share of 255 cut to a whole number: 0.75 gives 191.
const QColor kOutline(255, 255, 255, int(0.75 * 255));
const QColor kHeadlight(241, 243, 245);
const QColor kTailLight(158, 42, 42);
const QColor kShadow(0, 0, 0, int(0.28 * 255));

// A frame of `size` centred on `offset` from the symbol's centre.
QRectF centred(QSizeF size, QPointF offset) {
  return QRectF(offset.x() - size.width() / 2, offset.y() - size.height() / 2, size.width(),
                size.height());
}

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  painter.fillPath(path, color);
}

void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &color) {
  // Half the shorter side as radius turns both ends into half circles, whichever way the rectangle
  // lies.
  const double radius = std::min(rect.width(), rect.height()) / 2;
  fillRounded(painter, rect, radius, color);
}

// A window pane whose top edge is narrower than its bottom, with outward-bowed sides.
QPainterPath windowShape(const QRectF &r, double topInset) {
  // The inset is a share of the width on each side: 0.14 on a pane 100 wide leaves a top edge of
  // 72.
  const double inset = r.width() * topInset;
  QPainterPath path;
  path.moveTo(r.left() + inset, r.top());
  path.lineTo(r.right() - inset, r.top());
  path.quadTo(QPointF(r.right(), r.top() + 0.3 * r.height()), QPointF(r.right(), r.bottom()));
  path.lineTo(r.left(), r.bottom());
  path.quadTo(QPointF(r.left(), r.top() + 0.3 * r.height()), QPointF(r.left() + inset, r.top()));
  path.closeSubpath();
  return path;
}

} // namespace

QList<platform::map::MapPolyline>
fleetDrivenRouteOverlay(const QList<QList<FleetCoordinate>> &segments) {
  QList<platform::map::MapPolyline> lines;
  lines.reserve(segments.size());
  for (const QList<FleetCoordinate> &segment : segments)
    lines.append(platform::map::MapPolyline{segment, kRouteOrange, 5});
  return lines;
}

void paintFleetVehicleSymbol(QPainter &painter, std::optional<double> heading, double length) {
  // Nearly all measures are shares of the length, so the car scales as a whole: a length of 40
  // gives a body 20 wide with corners of radius 8.
  const double L = length;
  const double W = 0.5 * L;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The parts below are laid out for a car facing up, towards negative y. Positive angles turn
  // clockwise, as headings do, and a missing heading leaves the car facing up.
  painter.rotate(heading.value_or(0));

  // Shadow of the body, a point lower.
  QPainterPath shadow;
  shadow.addRoundedRect(centred({W + 2, L + 2}, {0, 1}), 0.2 * L + 1, 0.2 * L + 1);
  painter.fillPath(shadow, kShadow);

  // The tyres go first so that the body covers their inner part. At a length of 40 each is 4 wide
  // and centred 9.2 from the middle, so 1.2 shows beyond the body's edge at 10.
  for (const auto [sx, sy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
    fillRounded(painter, centred({0.2 * W, 0.19 * L}, {sx * 0.46 * W, sy * 0.3 * L}), 0.06 * W,
                kTyre);
  const QRectF body = centred({W, L}, {0, 0});
  fillRounded(painter, body, 0.2 * L, kBody);
  QPainterPath outline;
  // Half the pen's width inwards, with the radius reduced to match, keeps the 1 wide line within
  // the body.
  outline.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 0.2 * L - 0.5, 0.2 * L - 0.5);
  painter.strokePath(outline, QPen(kOutline, 1));
  fillCapsule(painter, centred({0.06 * W, 0.16 * L}, {0, -0.34 * L}), kTrim);
  painter.fillPath(windowShape(centred({0.78 * W, 0.15 * L}, {0, -0.15 * L}), 0.14), kGlass);
  fillRounded(painter, centred({0.72 * W, 0.3 * L}, {0, 0.06 * L}), 0.14 * W, kTrim);
  {
    // A save of its own confines the shift and the half turn to the rear window; the mirrors and
    // lights after it need the car's axes back.
    painter.save();
    painter.translate(0, 0.27 * L);
    painter.rotate(180); // narrow edge towards the rear
    QColor glass = kGlass;
    glass.setAlphaF(0.85);
    painter.fillPath(windowShape(centred({0.68 * W, 0.09 * L}, {0, 0}), 0.1), glass);
    painter.restore();
  }
  // Painted after the body because they overlap its edge: each spans 0.47 to 0.63 of the width
  // from the middle, and the body ends at 0.5.
  for (const int s : {-1, 1})
    fillCapsule(painter, centred({0.16 * W, 0.05 * L}, {s * 0.55 * W, -0.11 * L}), kBody);
  for (const int s : {-1, 1})
    fillCapsule(painter, centred({0.22 * W, 0.035 * L}, {s * 0.26 * W, -0.465 * L}), kHeadlight);
  for (const int s : {-1, 1})
    fillCapsule(painter, centred({0.22 * W, 0.03 * L}, {s * 0.26 * W, 0.47 * L}), kTailLight);
  painter.restore();
}

void paintFleetVehicleSpeedLabel(QPainter &painter, const QString &text, double top) {
  const bool dark = currentAppearance() == Appearance::dark;
  QFont font = AppTheme::monospacedDigits(painter.font());
  // A fixed pixel size, so the label does not grow with the symbol.
  font.setPixelSize(10);
  font.setWeight(QFont::DemiBold);
  const QFontMetricsF metrics(font);
  // The capsule follows the measured text, with 5 to spare on each side, and is centred on x = 0
  // below.
  const double width = metrics.horizontalAdvance(text) + 10;
  const double height = metrics.height() + 3;
  const QRectF frame(-width / 2, top, width, height);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor surface = dark ? QColor(30, 37, 49) : QColor(Qt::white);
  surface.setAlphaF(0.92);
  QPainterPath capsule;
  capsule.addRoundedRect(frame, height / 2, height / 2);
  painter.fillPath(capsule, surface);
  painter.strokePath(
      capsule,
      QPen(dark ? QColor(255, 255, 255, int(0.16 * 255)) : QColor(0, 0, 0, int(0.12 * 255)), 0.5));
  painter.setFont(font);
  painter.setPen(dark ? QColor(255, 255, 255) : QColor(0, 0, 0));
  painter.drawText(frame, Qt::AlignCenter, text);
  painter.restore();
}

void FleetVehicleMapPin::paint(QPainter &painter) const {
  paintFleetVehicleSymbol(painter, heading, length);
  // The symbol has restored the painter, so the text stays level at any heading. For a length of
  // 40 the label starts at y = 23, 3 below the unturned car.
  if (speedText) paintFleetVehicleSpeedLabel(painter, *speedText, length / 2 + 3);
  if (top) {
    painter.save();
    // Moves the origin to 4 above the unturned car, y = -24 for a length of 40, so the callback
    // draws relative to that point.
    painter.translate(0, -length / 2 - 4);
    top(painter);
    painter.restore();
  }
}

platform::map::MapAnnotation FleetVehicleMapPin::annotation(FleetCoordinate coordinate) const {
  // The closure holds its own copy, so it can still paint once this pin is gone; later changes to
  // this pin do not reach it.
  const FleetVehicleMapPin pin = *this;
  return {coordinate, QPointF(), [pin](QPainter &painter) { pin.paint(painter); }};
}
