/*
 * Paints the live map's markers and the rows of its list popover with QPainter. Labels, cluster
 * markers and badges share one route: a list of pieces and a capsule style go to a size function,
 * the caller places a frame of that size around the painter's origin, and the row is painted into
 * it. A vehicle marker layers its pulse, rings and halo around the same origin and hands its label
 * to the pin as a callback. The sizes here are measured from fonts, while the layout pass
 * estimates its own from character counts, so a changed font or padding does not reach the
 * layout's collision frames.
 */
#include "dovid/livemap/fleetmapmarkers.h"

#include "designkit/apptheme.h"
#include "designkit/monospaceddigits.h"
#include "designkit/painting.h"
#include "dovid/common/fleettrack.h"
#include "dovid/common/fleetvehiclepin.h"
#include "dovid/livemap/fleetmaptrips.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainterPath>
#include <algorithm>

namespace {

bool isDark() {
  return currentAppearance() == Appearance::dark;
}

// Replaces the colour's alpha instead of scaling it: a colour that is already half transparent
// does not get fainter by that half.
QColor opacity(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

const QColor kMarkerNavy(28, 53, 87);
const QColor kPlateInk(26, 29, 34);

// The appearance is looked up on each call, here and in the surface and hairline colours, so a
// switch between light and dark takes effect at the next paint.
QColor mutedGrey() {
  return isDark() ? QColor(160, 167, 177) : QColor(95, 100, 108);
}
QColor labelSurface() {
  return isDark() ? QColor(30, 37, 49) : QColor(Qt::white);
}
QColor hairline() {
  return isDark() ? opacity(Qt::white, 0.16) : opacity(Qt::black, 0.12);
}
QColor softShadow() {
  return opacity(Qt::black, 0.04);
}

QFont markerFont(double size, QFont::Weight weight, bool monospaced = false, double tracking = 0) {
  QFont f = AppTheme::systemFont(size, weight);
  if (monospaced) {
    // Only the family list is replaced; size and weight stay as set above. The generic family
    // serves where the first one is not installed.
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
  }
  if (tracking != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
  return f;
}

// A row of texts (and leading pieces of fixed width) laid out on one line.
struct Piece {
  QString text;
  QFont font;
  QColor color;
  double fixedWidth = 0; // a drawn piece without text (the dot)
};

double pieceWidth(const Piece &piece) {
  // An empty text marks a drawn piece, so a text piece must never be empty: it would be measured
  // and painted as a dot.
  if (piece.text.isEmpty()) return piece.fixedWidth;
  return QFontMetricsF(piece.font).horizontalAdvance(piece.text);
}

struct Capsule {
  QColor fill;
  QColor outline;
  double outlineWidth = 1;
  DesignPaint::Shadow shadow;
  double padX = 0;
  double padY = 0;
  double spacing = 0;
};

// Adds up the piece widths, the gaps between them and the padding on both sides. Texts 60 and 40
// wide with padding 8 and spacing 4 give 60 + 40 + 4 + 16 = 120. The tallest piece sets the
// height, and a drawn piece counts as being as tall as it is wide.
QSizeF rowSize(const QList<Piece> &pieces, const Capsule &style) {
  double width = 0;
  double height = 0;
  for (const Piece &piece : pieces) {
    width += pieceWidth(piece);
    height = std::max(height,
                      piece.text.isEmpty() ? piece.fixedWidth : QFontMetricsF(piece.font).height());
  }
  // The size is signed, so an empty list gives -1 here and the lower bound keeps the spacing at
  // zero.
  width += style.spacing * std::max<qsizetype>(0, pieces.size() - 1);
  return {width + 2 * style.padX, height + 2 * style.padY};
}

// Draws the capsule row into `frame`; a piece without text is a dot of its fixed width.
void paintRow(QPainter &painter, const QRectF &frame, const QList<Piece> &pieces,
              const Capsule &style, const QColor &dotColor = QColor()) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = DesignPaint::capsule(frame);
  DesignPaint::drawShadow(painter, shape, style.shadow);
  painter.fillPath(shape, style.fill);
  DesignPaint::strokeCentered(painter, shape, style.outline, style.outlineWidth);
  double x = frame.left() + style.padX;
  for (const Piece &piece : pieces) {
    const double w = pieceWidth(piece);
    if (piece.text.isEmpty()) {
      // Without a dot colour the slot stays blank but still takes up its width, which lets a
      // caller draw a symbol into the gap afterwards.
      if (!dotColor.isValid()) {
        x += w + style.spacing;
        continue;
      }
      painter.setPen(Qt::NoPen);
      painter.setBrush(dotColor);
      painter.drawEllipse(QRectF(x, frame.center().y() - w / 2, w, w));
    } else {
      painter.setFont(piece.font);
      painter.setPen(piece.color);
      // The extra unit of width is slack against rounding, since text drawn into a rectangle is
      // clipped to it.
      painter.drawText(QRectF(x, frame.top(), w + 1, frame.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, piece.text);
    }
    x += w + style.spacing;
  }
  painter.restore();
}

// Centres the circle on the painter's origin. Pen and brush stay changed afterwards, so callers
// save and restore the painter around it.
void paintCircle(QPainter &painter, double diameter, const QColor &fill) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(-diameter / 2, -diameter / 2, diameter, diameter));
}

// An outline of `width` drawn inside a circle of `diameter`.
void paintRing(QPainter &painter, double diameter, const QColor &color, double width) {
  // The pen straddles its path, so the path shrinks by one pen width. Diameter 64 with width 3
  // gives a path of 61: radius 30.5 plus half the pen, 1.5, ends exactly at 32.
  const double d = diameter - width;
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(-d / 2, -d / 2, d, d));
}

// The label's bottom centre sits at the origin and the capsule grows upwards, so the caller
// decides the distance to the pin by translating. Driver and age widen the row only when present.
void paintSelectedLabel(QPainter &painter, const LiveTrip &trip) {
  QList<Piece> pieces{{QString(), QFont(), QColor(), 9},
                      {fleetPlateText(trip), markerFont(15, QFont::Bold, true, 0.5), Qt::white}};
  if (const auto driver = fleetDriverText(trip))
    pieces.append({*driver, markerFont(13, QFont::DemiBold), opacity(Qt::white, 0.9)});
  if (const auto age = fleetStaleAgeText(trip))
    pieces.append({*age, markerFont(12, QFont::DemiBold, true), opacity(Qt::white, 0.92)});
  const QColor blue = AppTheme::Colors::systemBlue();
  const Capsule style{blue, opacity(Qt::white, 0.35), 1, {opacity(blue, 0.55), 8, 0, 2}, 14, 8, 7};
  const QSizeF size = rowSize(pieces, style);
  paintRow(painter, QRectF(-size.width() / 2, -size.height(), size.width(), size.height()), pieces,
           style, opacity(Qt::white, 0.95));
}

void paintCompactLabel(QPainter &painter, const LiveTrip &trip) {
  // The plate ink is meant for a white ground; on the dark label surface it would vanish.
  const QColor plateInk = isDark() ? AppTheme::Colors::textPrimary().color() : kPlateInk;
  QList<Piece> pieces{{fleetPlateText(trip), markerFont(11, QFont::Bold, true, 0.3), plateInk}};
  if (const auto driver = fleetDriverText(trip))
    pieces.append({*driver, markerFont(11, QFont::Medium), mutedGrey()});
  if (const auto age = fleetStaleAgeText(trip))
    pieces.append({*age, markerFont(11, QFont::DemiBold), AppTheme::Colors::orange()});
  const Capsule style{labelSurface(), hairline(), 1, {softShadow(), 3, 0, 1}, 8, 4, 4};
  const QSizeF size = rowSize(pieces, style);
  paintRow(painter, QRectF(-size.width() / 2, -size.height(), size.width(), size.height()), pieces,
           style);
}

Capsule navyCapsule(double padX, double padY, double spacing) {
  return Capsule{kMarkerNavy, opacity(Qt::white, 0.75), 1.5, {softShadow(), 4, 0, 1}, padX, padY,
                 spacing};
}

// A capsule with a symbol and a text, its frame at `origin` (left edge or centre).
void paintSymbolCapsule(QPainter &painter, const QString &text, double symbolPoints,
                        const Capsule &style, bool centred) {
  // Digits of equal width keep the capsule from changing size between counts with the same number
  // of digits.
  const Piece label{text, AppTheme::monospacedDigits(markerFont(12, QFont::Bold)), Qt::white};
  const double symbol = DesignPaint::symbolSize(symbolPoints);
  // The first piece reserves the symbol's slot. The row is painted without a dot colour, and the
  // symbol is then drawn into the slot at the same left padding.
  const QList<Piece> pieces{{QString(), QFont(), QColor(), symbol}, label};
  const QSizeF size = rowSize(pieces, style);
  const QRectF frame(centred ? -size.width() / 2 : 0, -size.height() / 2, size.width(),
                     size.height());
  paintRow(painter, frame, pieces, style);
  DesignPaint::drawSymbol(
      painter, QRectF(frame.left() + style.padX, frame.center().y() - symbol / 2, symbol, symbol),
      QStringLiteral("car.2.fill"), Qt::white, symbol);
}

} // namespace

// Draws around the origin, so the painter must already be translated to the vehicle's point. The
// order is back to front: pulse, stale ring, halo, then the pin with its label.
void FleetMapMarker::paint(QPainter &painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const LiveTripStatus status = trip.liveStatus();
  // Sizes between the plain and the selected look follow the selection's animation.
  const double selected = std::clamp(selectionProgress.value_or(isSelected ? 1.0 : 0.0), 0.0, 1.0);
  const auto between = [selected](double plain, double chosen) {
    return plain + (chosen - plain) * selected;
  };
  // The circle grows quickly and then slows while it fades out. For an unselected marker at phase
  // 0.5, t is 0.875, the scale 1 + 1.2 × 0.875 = 2.05, the diameter 32.8 and the opacity 0.9 ×
  // 0.125 = 0.1125.
  if (pulsePhase && status == LiveTripStatus::live) {
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(*pulsePhase);
    const double scale = 1 + (between(2.2, 3.0) - 1) * t;
    painter.save();
    painter.setOpacity(0.9 * (1 - t));
    paintCircle(painter, 16 * scale, opacity(AppTheme::Colors::green(), 0.28));
    painter.restore();
  }
  if (status == LiveTripStatus::stale)
    paintRing(painter, between(44, 66), AppTheme::Colors::orange(), 1.5);
  // The halo fades in while it grows. The opacity is set inside its own save and restore so that
  // the pin drawn later is not faded too.
  if (selected > 0) {
    const QColor blue = AppTheme::Colors::systemBlue();
    painter.save();
    painter.setOpacity(selected);
    paintCircle(painter, between(36, 70), opacity(blue, 0.15));
    paintRing(painter, between(36, 64), blue, 3);
    painter.restore();
  }
  FleetVehicleMapPin pin;
  pin.heading = heading;
  // Halfway through the selection change the length is 36 + 22 × 0.5 = 47.
  pin.length = between(36, 58);
  if (showsLabel) {
    pin.speedText = fleetSpeedText(trip.location ? trip.location->speedKmh : std::nullopt,
                                   status == LiveTripStatus::live);
    // The callback captures copies, so it does not depend on this marker. The label style follows
    // the flag and not the progress, so it switches at once while the sizes still animate.
    const LiveTrip shown = trip;
    const bool selected = isSelected;
    const QPointF offset = labelOffset;
    pin.top = [shown, selected, offset](QPainter &p) {
      p.translate(offset);
      if (selected) {
        // Lifts the label by 8 on top of the layout's offset, leaving room above the larger
        // selected pin.
        p.translate(0, -8);
        paintSelectedLabel(p, shown);
      } else {
        paintCompactLabel(p, shown);
      }
    };
  }
  pin.paint(painter);
  painter.restore();
}

void paintFleetMapClusterMarker(QPainter &painter, qsizetype count) {
  paintSymbolCapsule(painter, fleetClusterTitle(count), 11, navyCapsule(11, 7, 6), true);
}

void paintFleetMapNearbyBadge(QPainter &painter, qsizetype count) {
  paintSymbolCapsule(painter, fleetNearbyBadgeText(count), 10, navyCapsule(8, 5, 4), false);
}

FleetClusterListRow::FleetClusterListRow(QColor statusColor, QString plate,
                                         std::optional<QString> driver, QString vehicle,
                                         std::optional<QString> speed, QString help,
                                         QWidget *parent)
    : HoverButton(parent), m_statusColor(statusColor), m_plate(std::move(plate)),
      m_driver(std::move(driver)), m_vehicle(std::move(vehicle)), m_speed(std::move(speed)) {
  // The row paints its texts itself, so the help text doubles as the name that assistive tools
  // read out.
  setToolTip(help);
  setAccessibleName(help);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

// Two text lines, a gap of 2 and 8 of padding above and below. Fonts and gap must match those in
// the paint code, or the lines no longer fit the height. Rounding up avoids losing a fraction of a
// pixel.
QSize FleetClusterListRow::sizeHint() const {
  const double height = QFontMetricsF(markerFont(13, QFont::DemiBold)).height() + 2 +
                        QFontMetricsF(markerFont(11, QFont::Normal)).height() + 16;
  return QSize(340, int(std::ceil(height)));
}

void FleetClusterListRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  if (isHovering())
    painter.fillRect(r, isDark() ? opacity(Qt::white, 0.06) : opacity(Qt::black, 0.04));
  // From here x moves right past each finished element: the dot starts at 14 and is 8 wide, and
  // after a gap of 10 the plate chip starts at 32.
  double x = 14;
  const double cy = r.center().y();
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_statusColor);
  painter.drawEllipse(QRectF(x, cy - 4, 8, 8));
  x += 8 + 10;

  const QFont plateFont = markerFont(11.5, QFont::Bold, true, 0.3);
  const QFontMetricsF plateMetrics(plateFont);
  const QRectF chip(x, cy - (plateMetrics.height() + 6) / 2,
                    plateMetrics.horizontalAdvance(m_plate) + 12, plateMetrics.height() + 6);
  QPainterPath chipShape;
  chipShape.addRoundedRect(chip, 4, 4);
  // The chip is white in both appearances, which is why the plate uses the fixed dark ink here.
  painter.fillPath(chipShape, Qt::white);
  DesignPaint::strokeCentered(painter, chipShape, hairline(), 1);
  painter.setFont(plateFont);
  painter.setPen(kPlateInk);
  painter.drawText(chip, Qt::AlignCenter, m_plate);
  x = chip.right() + 10;

  // The right limit moves left when there is a speed. In a row 340 wide it starts at 326, and a
  // speed text 50 wide leaves 326 - 50 - 8 = 268 for driver and vehicle.
  double right = r.right() - 14;
  if (m_speed) {
    const QFont speedFont = AppTheme::monospacedDigits(markerFont(12, QFont::Normal));
    const double w = QFontMetricsF(speedFont).horizontalAdvance(*m_speed);
    painter.setFont(speedFont);
    painter.setPen(mutedGrey());
    painter.drawText(QRectF(right - w, r.top(), w + 1, r.height()),
                     Qt::AlignRight | Qt::AlignVCenter, *m_speed);
    right -= w + 8;
  }
  const QFont driverFont = markerFont(13, QFont::DemiBold);
  const QFont vehicleFont = markerFont(11, QFont::Normal);
  const QFontMetricsF dm(driverFont), vm(vehicleFont);
  const double top = cy - (dm.height() + 2 + vm.height()) / 2;
  // A long plate can push x past the right limit; the width then becomes zero instead of negative.
  const double width = std::max(0.0, right - x);
  painter.setFont(driverFont);
  painter.setPen(m_driver ? palette().color(QPalette::WindowText)
                          : QColor(AppTheme::Colors::textTertiary()));
  painter.drawText(QRectF(x, top, width, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   dm.elidedText(m_driver.value_or(QStringLiteral("Kein Fahrer hinterlegt")),
                                 Qt::ElideRight, width));
  painter.setFont(vehicleFont);
  painter.setPen(mutedGrey());
  painter.drawText(QRectF(x, top + dm.height() + 2, width, vm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   vm.elidedText(m_vehicle, Qt::ElideRight, width));
  if (hasFocus()) {
    painter.setPen(QPen(QColor(AppTheme::Colors::accent()), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-unit inset centres the one-unit line on the outermost pixels, so it stays sharp and
    // inside the widget.
    painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  }
}
