/*
 * Shows a map that can be panned and zoomed, with lines, markers and annotations over tiles. What
 * is on view follows from m_camera and the widget's size; applyCamera is where m_camera changes,
 * asking for a repaint and emitting cameraChanging. Setters and gestures lead there, directly or
 * through an animation, and differ in the positioned-by-user flag they leave. When movement
 * settles, reportRest emits cameraChangeEnded: at once after a drag or a jump, at the end of an
 * animation, and after a pause for wheel and keys. A region set before the view is shown waits in
 * m_pendingRegion.
 */
#include "platform/map/mapview.h"

#include <QEasingCurve>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace platform::map {
namespace {

constexpr int kAnimationMilliseconds = 200;
// Each wheel step or handled key restarts this pause, so a quick series ends in a single rest
// report.
constexpr int kRestAfterWheelMilliseconds = 250;
// View pixels from the press; a shorter movement still counts as a click.
constexpr qreal kDragThreshold = 3;
// Shared by paintMarker and markerAt, so the clickable disc stays where the balloon is drawn.
constexpr qreal kBalloonDiameter = 28;
constexpr qreal kBalloonTip = 8;
constexpr int kParentLevelsTried = 4;

// Zoom is blended as a level, so the scale changes by equal factors rather than equal amounts. The
// centre moves straight across the plane and takes no shortcut over the antimeridian.
MapCamera interpolated(const MapCamera &from, const MapCamera &to, double t) {
  return {{from.center.x + (to.center.x - from.center.x) * t,
           from.center.y + (to.center.y - from.center.y) * t},
          from.zoom + (to.zoom - from.zoom) * t};
}

} // namespace

MapScale mapScaleFor(double metersPerPixel, double maxWidth) {
  // Written as negated comparisons so that not-a-number is refused too. The result then has no
  // label, which paintScale takes as nothing to draw.
  if (!(metersPerPixel > 0) || !std::isfinite(metersPerPixel) || !(maxWidth > 0)) return {};
  // The longest of 1, 2 and 5 times a power of ten that fits.
  const double longest = metersPerPixel * maxWidth;
  // For 3.7 m per pixel and 100 pixels the limit is 370 m and the power 100: 500 is too long, 200
  // fits, and the bar becomes 200 / 3.7 ≈ 54 pixels.
  const double power = std::pow(10.0, std::floor(std::log10(longest)));
  double meters = power;
  for (double step : {5.0, 2.0, 1.0})
    if (power * step <= longest) {
      meters = power * step;
      break;
    }
  // Fixed to German whatever the system locale, so half a metre reads "0,5 m".
  const QLocale german(QLocale::German, QLocale::Germany);
  const QString label = meters >= 1000
                            ? german.toString(meters / 1000, 'g', 6) + QStringLiteral(" km")
                            : german.toString(meters, 'g', 6) + QStringLiteral(" m");
  return {meters, meters / metersPerPixel, label};
}

MapView::MapView(QWidget *parent) : MapView(defaultTileSource(), parent) {}

MapView::MapView(const TileSource &source, QWidget *parent)
    : QWidget(parent), m_tiles(&TileStore::forSource(source)) {
  setAccessibleName(QStringLiteral("Karte"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_restTimer.setSingleShot(true);
  m_restTimer.setInterval(kRestAfterWheelMilliseconds);
  connect(&m_restTimer, &QTimer::timeout, this, &MapView::reportRest);
  // Whichever tile arrived, the whole view is repainted; paintTiles then finds it in the cache and
  // asks for those still missing.
  connect(m_tiles, &TileStore::tileArrived, this, [this](const TileKey &) { update(); });
}

void MapView::setPolylines(QList<MapPolyline> polylines) {
  m_polylines = std::move(polylines);
  update();
}

// List order is stacking order: later markers are drawn over earlier ones, and markerAt searches
// from the end to match.
void MapView::setMarkers(QList<MapMarker> markers) {
  m_markers = std::move(markers);
  update();
}

void MapView::setAnnotations(QList<MapAnnotation> annotations) {
  m_annotations = std::move(annotations);
  update();
}

// A passive map takes no keyboard focus and ignores drags and the wheel, but it still reports
// clicks, shows marker tooltips and follows setCamera and setRegion.
void MapView::setInteractive(bool interactive) {
  m_interactive = interactive;
  setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
  if (!interactive) m_dragging = false;
}

void MapView::setAttributionAlignment(Qt::Alignment alignment) {
  m_attributionAlignment = alignment;
  update();
}

// Does not move the camera; the insets count from the next time a region is fitted.
void MapView::setFitInsets(QMarginsF insets) {
  m_fitInsets = insets;
}

// Disarms as well, so a press made before the change does not count as activation.
void MapView::setWheelZoomNeedsActivation(bool needs) {
  m_wheelNeedsActivation = needs;
  m_wheelArmed = false;
}

// Wheel zoom with Ctrl held works without arming and is not reflected here.
bool MapView::isWheelZoomActive() const {
  return m_interactive && (!m_wheelNeedsActivation || m_wheelArmed);
}

void MapView::setShowsScale(bool shows) {
  m_showsScale = shows;
  update();
}

MapScale MapView::scale() const {
  if (width() <= 0 || height() <= 0) return {};
  // Measured across the middle of the view: Mercator stretches towards the poles.
  const double half = mapPointsPerPixel(m_camera.zoom) * 50;
  const MapPoint west{m_camera.center.x - half, m_camera.center.y};
  const MapPoint east{m_camera.center.x + half, m_camera.center.y};
  // The two points are 100 view pixels apart, so a hundredth of their distance is the metres per
  // pixel.
  return mapScaleFor(mapPointDistanceMeters(west, east) / 100, 100);
}

MapCamera MapView::fittingCamera(const GeoRegion &region) const {
  const QRectF view(QPointF(0, 0), QSizeF(size()));
  const QRectF free = view.marginsRemoved(m_fitInsets);
  // Insets that leave less than one pixel are ignored, and the region is fitted to the whole view.
  if (free.width() < 1 || free.height() < 1) return cameraFitting(region, view.size());
  MapCamera camera = cameraFitting(region, free.size());
  // The region's centre lies in the middle of the free area, not of the view.
  const double perPixel = mapPointsPerPixel(camera.zoom);
  // In a view 400 pixels wide with a left inset of 100, the free area's middle is at 250 instead
  // of 200. Moving the camera centre 50 pixels' worth west makes the region appear 50 pixels
  // further right.
  const QPointF shift = free.center() - view.center();
  camera.center = {camera.center.x - shift.x() * perPixel, camera.center.y - shift.y() * perPixel};
  return camera;
}

// Forgets a waiting region and the user's positioning first, so listeners hear of the flag before
// the camera moves. A hidden or sizeless view jumps instead of animating.
void MapView::setCamera(const MapCamera &camera, bool animated) {
  m_pendingRegion.reset();
  setPositionedByUser(false);
  MapCamera target = camera;
  target.zoom = std::clamp(target.zoom, kMinZoom, kMaxZoom);
  if (animated && isVisible() && width() > 0 && height() > 0) {
    animateTo(target);
    return;
  }
  // A running animation would otherwise overwrite the new camera at its next step.
  stopAnimation();
  applyCamera(target);
  reportRest();
}

// setCamera clears m_pendingRegion, so the region may be stored only after that call. A hidden
// view that already has a size is therefore fitted now and again when shown.
void MapView::setRegion(const GeoRegion &region, bool animated) {
  if (width() > 0 && height() > 0) {
    setCamera(fittingCamera(region), animated);
  } else {
    // No camera can be fitted without a size, so the parts of setCamera that still matter are done
    // here.
    stopAnimation();
    setPositionedByUser(false);
  }
  // A view not shown yet has no real size: the region is fitted again once it has one.
  if (!isVisible() || width() <= 0 || height() <= 0) m_pendingRegion = region;
}

MapRect MapView::visibleMapRect() const {
  if (width() <= 0 || height() <= 0) return {};
  return map::visibleMapRect(m_camera, QSizeF(size()));
}

// Without a size the rectangle is all zeros, which gives a region without extent at the plane's
// north-west corner, not an invalid value.
GeoRegion MapView::visibleRegion() const {
  return regionForMapRect(visibleMapRect());
}

QPointF MapView::viewPointFor(GeoCoordinate coordinate) const {
  return viewPoint(visibleMapRect(), QSizeF(size()), coordinate);
}

// Longitude is not wrapped: past the antimeridian it can exceed 180°, and GeoCoordinate::isValid
// then refuses it.
GeoCoordinate MapView::coordinateAt(QPointF point) const {
  return coordinateForMapPoint(mapPointAtViewPoint(visibleMapRect(), QSizeF(size()), point));
}

void MapView::applyCamera(const MapCamera &camera) {
  // An unchanged camera causes neither a repaint nor a signal. Otherwise m_camera is stored before
  // the signal, so slots that ask the view read the new position.
  if (camera == m_camera) return;
  m_camera = camera;
  update();
  Q_EMIT cameraChanging(m_camera);
}

// The waiting region is dropped because a later resize or show would otherwise throw away what the
// user chose.
void MapView::moveByGesture(const MapCamera &camera) {
  stopAnimation();
  m_pendingRegion.reset();
  setPositionedByUser(true);
  applyCamera(camera);
}

void MapView::animateTo(const MapCamera &camera) {
  // The old animation ends before m_camera is read as the start, so a new one continues from
  // wherever the old one had got to.
  stopAnimation();
  auto *animation = new QVariantAnimation(this);
  animation->setDuration(kAnimationMilliseconds);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  const MapCamera from = m_camera;
  connect(animation, &QVariantAnimation::valueChanged, this,
          [this, from, camera](const QVariant &t) {
            applyCamera(interpolated(from, camera, t.toDouble()));
          });
  // Blending can miss the target by a rounding error, so the exact camera is applied before the
  // rest is reported.
  connect(animation, &QVariantAnimation::finished, this, [this, camera] {
    applyCamera(camera);
    reportRest();
  });
  m_animation = animation;
  // The animation deletes itself when it stops, and nothing here resets m_animation, so that
  // pointer must turn null on deletion for stopAnimation's test to hold.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MapView::stopAnimation() {
  if (m_animation) {
    // Disconnected before stopping so that an abandoned animation can neither move the camera nor
    // report a rest; whoever stopped it does that.
    m_animation->disconnect(this);
    m_animation->stop();
  }
}

void MapView::setPositionedByUser(bool positioned) {
  if (m_positionedByUser == positioned) return;
  m_positionedByUser = positioned;
  Q_EMIT positionedByUserChanged(positioned);
}

void MapView::reportRest() {
  // Cancels a pause still running from the wheel or keys, which would report the same rest a
  // second time.
  m_restTimer.stop();
  const MapRect rect = visibleMapRect();
  if (rect.isEmpty()) return;
  Q_EMIT cameraChangeEnded(regionForMapRect(rect), rect);
}

void MapView::resizeEvent(QResizeEvent *) {
  if (width() <= 0 || height() <= 0) return;
  if (m_pendingRegion) {
    const GeoRegion region = *m_pendingRegion;
    // Before the view is shown, layouts may resize it repeatedly, so the region is kept and fitted
    // anew each time. Once visible, it is fitted a last time.
    if (isVisible()) m_pendingRegion.reset();
    applyCamera(fittingCamera(region));
  } else {
    // Centre and zoom stay, but the visible part has changed with the size, so listeners that
    // place things over the map must hear of it.
    Q_EMIT cameraChanging(m_camera);
  }
  reportRest();
}

void MapView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Refits a region that was set while hidden, now that the size is the one on screen.
  if (!m_pendingRegion || width() <= 0 || height() <= 0) return;
  const GeoRegion region = *m_pendingRegion;
  m_pendingRegion.reset();
  applyCamera(fittingCamera(region));
  reportRest();
}

bool MapView::isDark() const {
  return palette().color(QPalette::Window).lightness() < 128;
}

// Paints from back to front: background, grid, tiles, lines, markers, annotations, then
// attribution and scale on top. The grid shows wherever no tile image covers it.
void MapView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), isDark() ? QColor(30, 34, 40) : QColor(238, 240, 236));
  const MapRect visible = visibleMapRect();
  if (visible.isEmpty()) return;
  paintGrid(painter, visible);
  if (m_tiles->source().hasTiles()) paintTiles(painter, visible);

  painter.setRenderHint(QPainter::Antialiasing);
  const QSizeF viewSize(size());
  for (const MapPolyline &line : std::as_const(m_polylines)) {
    if (line.coordinates.size() < 2) continue;
    QPainterPath path;
    path.moveTo(viewPoint(visible, viewSize, line.coordinates.front()));
    for (qsizetype i = 1; i < line.coordinates.size(); ++i)
      path.lineTo(viewPoint(visible, viewSize, line.coordinates.at(i)));
    QPen pen(line.color, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(path, pen);
  }
  for (const MapMarker &marker : std::as_const(m_markers))
    paintMarker(painter, marker, viewPoint(visible, viewSize, marker.coordinate));
  for (const MapAnnotation &annotation : std::as_const(m_annotations)) {
    if (!annotation.paint) continue;
    // The callback draws with the origin at its coordinate plus offset. Saving and restoring keeps
    // its pen, font or transform from leaking into the next annotation.
    painter.save();
    painter.translate(viewPoint(visible, viewSize, annotation.coordinate) + annotation.offset);
    annotation.paint(painter);
    painter.restore();
  }
  if (m_tiles->source().hasTiles()) paintAttribution(painter);
  if (m_showsScale) paintScale(painter);
}

void MapView::paintGrid(QPainter &painter, const MapRect &visible) {
  // Lines along the tile edges one level below the camera: 128 to 256 pixels apart.
  const int level = std::clamp(int(std::floor(m_camera.zoom)) + 1, 0, 30);
  const double step = kWorldSize / std::exp2(level);
  const QSizeF viewSize(size());
  painter.setPen(QPen(isDark() ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 20), 1));
  // Lines end at the northern and southern edges of the plane but go on east and west, where the
  // world repeats.
  const double top = std::max(0.0, visible.y),
               bottom = std::min(kWorldSize, visible.y + visible.height);
  if (bottom <= top) return;
  const double topY = viewPoint(visible, viewSize, MapPoint{0, top}).y();
  const double bottomY = viewPoint(visible, viewSize, MapPoint{0, bottom}).y();
  // Starts at the first multiple of the step inside the view, which ties the lines to the map so
  // that they move with it when panned.
  for (double x = std::ceil(visible.x / step) * step; x <= visible.x + visible.width; x += step) {
    const double px = viewPoint(visible, viewSize, MapPoint{x, 0}).x();
    painter.drawLine(QPointF(px, topY), QPointF(px, bottomY));
  }
  for (double y = std::ceil(top / step) * step; y <= bottom; y += step) {
    const double py = viewPoint(visible, viewSize, MapPoint{0, y}).y();
    painter.drawLine(QPointF(0, py), QPointF(width(), py));
  }
}

void MapView::paintTiles(QPainter &painter, const MapRect &visible) {
  // Rounding to the nearest level keeps tiles between about 181 and 362 pixels wide: zoom 3.4 uses
  // level 3 at 338 pixels. Beyond the source's maxZoom the tiles are only enlarged.
  const int level = std::clamp(int(std::lround(m_camera.zoom)), 0, m_tiles->source().maxZoom);
  const int count = 1 << level;
  const double tileExtent = kWorldSize / count;
  const QSizeF viewSize(size());
  const int firstX = int(std::floor(visible.x / tileExtent));
  const int lastX = int(std::floor((visible.x + visible.width) / tileExtent));
  // Rows are cut to the plane because nothing lies beyond its poles; columns are not, as they wrap
  // below.
  const int firstY = std::max(0, int(std::floor(visible.y / tileExtent)));
  const int lastY = std::min(count - 1, int(std::floor((visible.y + visible.height) / tileExtent)));
  if (lastX - firstX > 64 || lastY - firstY > 64) return; // a degenerate view; draw no tiles

  struct Missing {
    TileKey key;
    double distance;
  };
  QList<Missing> missing;
  const MapPoint middle = visible.center();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int y = firstY; y <= lastY; ++y) {
    for (int x = firstX; x <= lastX; ++x) {
      // The remainder of a negative number is negative in C++: with 8 columns, −1 stays −1,
      // becomes 7 after adding 8, and the second remainder brings positive columns back into
      // range.
      const int wrappedX = ((x % count) + count) % count; // the world repeats east and west
      const TileKey key{level, wrappedX, y};
      const QPointF topLeft =
          viewPoint(visible, viewSize, MapPoint{x * tileExtent, y * tileExtent});
      const QPointF bottomRight =
          viewPoint(visible, viewSize, MapPoint{(x + 1) * tileExtent, (y + 1) * tileExtent});
      const QRectF target(topLeft, bottomRight);
      const QImage image = m_tiles->cachedTile(key);
      if (!image.isNull()) {
        painter.drawImage(target, image);
        continue;
      }
      missing.append(
          {key, std::hypot((x + 0.5) * tileExtent - middle.x, (y + 0.5) * tileExtent - middle.y)});
      // Until the tile arrives, a part of a coarser tile stands in for it.
      for (int up = 1; up <= kParentLevelsTried && up <= level; ++up) {
        const TileKey parent{level - up, wrappedX >> up, y >> up};
        const QImage coarse = m_tiles->cachedTile(parent);
        if (coarse.isNull()) continue;
        // For column 13 and two levels up, the parent is column 3 and holds 4 parts per side. 13 %
        // 4 = 1 picks the second, which in an image 256 pixels wide starts at 64. The width serves
        // for both axes, so tiles are taken as square.
        const int parts = 1 << up;
        const double side = coarse.width() / double(parts);
        const QRectF source((wrappedX % parts) * side, (y % parts) * side, side, side);
        painter.drawImage(target, coarse, source);
        break;
      }
    }
  }
  // Nearest to the middle first, so the list starts with the tiles that matter most to the viewer.
  std::sort(missing.begin(), missing.end(),
            [](const Missing &a, const Missing &b) { return a.distance < b.distance; });
  QList<TileKey> keys;
  keys.reserve(missing.size());
  for (const Missing &entry : std::as_const(missing))
    keys.append(entry.key);
  // Called with an empty list too, when every tile was cached. A key can occur twice if the view
  // is wider than the world.
  m_tiles->want(keys);
}

// The given point is the lower tip; the disc's centre lies 8 + 14 = 22 pixels above it.
void MapView::paintMarker(QPainter &painter, const MapMarker &marker, QPointF point) {
  const QPointF center(point.x(), point.y() - kBalloonTip - kBalloonDiameter / 2);
  QPainterPath balloon;
  balloon.addEllipse(center, kBalloonDiameter / 2, kBalloonDiameter / 2);
  QPainterPath tip;
  tip.moveTo(point);
  // The tip's base corners lie about 12.5 pixels from the centre, inside the radius of 14, so the
  // union leaves one outline without a gap or a line across.
  tip.lineTo(center.x() - 6, center.y() + kBalloonDiameter / 2 - 3);
  tip.lineTo(center.x() + 6, center.y() + kBalloonDiameter / 2 - 3);
  tip.closeSubpath();
  balloon = balloon.united(tip);
  painter.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
  painter.setBrush(marker.tint);
  painter.drawPath(balloon);
  if (!marker.symbol.isNull()) {
    // Size in view pixels: on a display with ratio 2, a pixmap of 40 pixels is drawn 20 wide and
    // stays sharp.
    const QSizeF symbolSize = marker.symbol.deviceIndependentSize();
    painter.drawPixmap(
        QRectF(center - QPointF(symbolSize.width() / 2, symbolSize.height() / 2), symbolSize),
        marker.symbol, QRectF(marker.symbol.rect()));
  }
  if (marker.title.isEmpty()) return;
  QFont font = painter.font();
  font.setPointSizeF(9);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  const QRectF textRect(point.x() - 80, point.y() + 2, 160, 16);
  QPainterPath text;
  const QFontMetricsF metrics(font);
  const qreal textWidth = metrics.horizontalAdvance(marker.title);
  // addText expects the baseline, hence the ascent added to the top edge.
  text.addText(point.x() - textWidth / 2, textRect.top() + metrics.ascent(), font, marker.title);
  painter.setBrush(Qt::NoBrush);
  // The wide outline goes first and the fill over it, which leaves a halo that keeps the title
  // readable on any tile.
  painter.setPen(QPen(isDark() ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 220), 3));
  painter.drawPath(text);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isDark() ? QColor(235, 235, 235) : QColor(30, 30, 30));
  painter.drawPath(text);
}

void MapView::paintAttribution(QPainter &painter) {
  const QString text = m_tiles->source().attribution;
  if (text.isEmpty()) return;
  QFont font = painter.font();
  font.setPointSizeF(7.5);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const QSizeF box(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
  // Only the horizontal part of the alignment counts: right if asked for, otherwise left, and in
  // both cases at the bottom edge.
  const qreal x = m_attributionAlignment.testFlag(Qt::AlignRight) ? width() - box.width() : 0;
  const QRectF frame(QPointF(x, height() - box.height()), box);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isDark() ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 190));
  painter.drawRect(frame);
  painter.setPen(isDark() ? QColor(220, 220, 220) : QColor(50, 50, 50));
  painter.drawText(frame, Qt::AlignCenter, text);
}

void MapView::paintScale(QPainter &painter) {
  const MapScale shown = scale();
  if (shown.label.isEmpty()) return;
  QFont font = painter.font();
  font.setPointSizeF(8);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  // Above the attribution when that shares the corner.
  const bool attributionBelow = m_tiles->source().hasTiles() &&
                                !m_tiles->source().attribution.isEmpty() &&
                                !m_attributionAlignment.testFlag(Qt::AlignRight);
  // The attribution's height is estimated from the scale's own, slightly larger font, plus 4
  // pixels of gap.
  const qreal bottom = height() - 10 - (attributionBelow ? metrics.height() + 4 : 0);
  const qreal left = 12;
  const QColor ink = isDark() ? QColor(235, 235, 235) : QColor(40, 40, 40);
  const QColor halo = isDark() ? QColor(0, 0, 0, 170) : QColor(255, 255, 255, 210);
  QPainterPath bar;
  // An open bracket with ticks 5 pixels high; the distance between them is the length that the
  // label names.
  bar.moveTo(left, bottom - 5);
  bar.lineTo(left, bottom);
  bar.lineTo(left + shown.pixels, bottom);
  bar.lineTo(left + shown.pixels, bottom - 5);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(halo, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(bar);
  painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(bar);
  QPainterPath text;
  text.addText(left + 3, bottom - 7 - metrics.descent(), font, shown.label);
  painter.setPen(QPen(halo, 3));
  painter.drawPath(text);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawPath(text);
}

// Searches backwards so that the marker drawn on top wins where balloons overlap. Only the disc,
// widened by 2 pixels, counts, not its tip or title.
std::optional<qsizetype> MapView::markerAt(QPointF point) const {
  const MapRect visible = visibleMapRect();
  for (qsizetype i = m_markers.size() - 1; i >= 0; --i) {
    const QPointF anchor = viewPoint(visible, QSizeF(size()), m_markers.at(i).coordinate);
    const QPointF center(anchor.x(), anchor.y() - kBalloonTip - kBalloonDiameter / 2);
    if (QLineF(center, point).length() <= kBalloonDiameter / 2 + 2) return i;
  }
  return std::nullopt;
}

bool MapView::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    if (const auto index = markerAt(help->pos()); index && !m_markers.at(*index).title.isEmpty())
      QToolTip::showText(help->globalPos(), m_markers.at(*index).title, this);
    else
      QToolTip::hideText();
    // Handled here even without a marker, after hiding a tip left from an earlier one.
    return true;
  }
  return QWidget::event(event);
}

void MapView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A press arms the wheel until the pointer leaves or focus is lost. m_pressAt also records that
  // the left button is down, which the move and release handlers test.
  m_wheelArmed = true;
  m_pressAt = event->position();
  m_lastDragAt = event->position();
  m_dragging = false;
}

void MapView::mouseMoveEvent(QMouseEvent *event) {
  if (!m_pressAt) return;
  if (!m_dragging && QLineF(*m_pressAt, event->position()).length() < kDragThreshold) return;
  m_dragging = true; // a drag is no click, on a passive map too
  if (!m_interactive) return;
  setCursor(Qt::ClosedHandCursor);
  // On the first step past the threshold m_lastDragAt is still the press position, so the distance
  // held back is made up and the grabbed map point stays under the cursor.
  const QPointF moved = event->position() - m_lastDragAt;
  m_lastDragAt = event->position();
  const double scale = mapPointsPerPixel(m_camera.zoom);
  moveByGesture({{m_camera.center.x - moved.x() * scale, m_camera.center.y - moved.y() * scale},
                 m_camera.zoom});
}

void MapView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !m_pressAt) return QWidget::mouseReleaseEvent(event);
  // Read before the reset, since it decides between a finished drag and a click. A drag on a
  // passive map ends with neither signal.
  const bool dragged = m_dragging;
  m_pressAt.reset();
  m_dragging = false;
  unsetCursor();
  if (dragged) {
    if (m_interactive) reportRest();
  } else
    Q_EMIT clicked(event->position());
}

void MapView::mouseDoubleClickEvent(QMouseEvent *event) {
  if (!m_interactive || event->button() != Qt::LeftButton)
    return QWidget::mouseDoubleClickEvent(event);
  const MapCamera target = zoomedAbout(m_camera, QSizeF(size()), event->position(), 1);
  // Takes the steps of moveByGesture but animates instead of jumping; the rest is reported when
  // the animation finishes.
  stopAnimation();
  setPositionedByUser(true);
  m_pendingRegion.reset();
  animateTo(target);
}

void MapView::wheelEvent(QWheelEvent *event) {
  if (!m_interactive) return event->ignore();
  // Not armed: the wheel belongs to the page the map is embedded in.
  if (m_wheelNeedsActivation && !m_wheelArmed && !event->modifiers().testFlag(Qt::ControlModifier))
    return event->ignore();
  // An ordinary wheel notch is 120 units and zooms by half a level. Purely horizontal scrolling
  // gives 0 and leaves the map alone.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  moveByGesture(zoomedAbout(m_camera, QSizeF(size()), event->position(), steps * 0.5));
  m_restTimer.start();
  event->accept();
}

void MapView::leaveEvent(QEvent *event) {
  // Once the pointer has left, the wheel scrolls the surrounding page again until the next press.
  m_wheelArmed = false;
  QWidget::leaveEvent(event);
}

void MapView::focusOutEvent(QFocusEvent *event) {
  m_wheelArmed = false;
  QWidget::focusOutEvent(event);
}

void MapView::keyPressEvent(QKeyEvent *event) {
  if (!m_interactive) return QWidget::keyPressEvent(event);
  const double scale = mapPointsPerPixel(m_camera.zoom);
  constexpr double kPanPixels = 80;
  MapCamera target = m_camera;
  switch (event->key()) {
  case Qt::Key_Left:
    target.center.x -= kPanPixels * scale;
    break;
  case Qt::Key_Right:
    target.center.x += kPanPixels * scale;
    break;
  case Qt::Key_Up:
    target.center.y -= kPanPixels * scale;
    break;
  case Qt::Key_Down:
    target.center.y += kPanPixels * scale;
    break;
  case Qt::Key_Plus:
    target.zoom = std::min(kMaxZoom, target.zoom + 1);
    break;
  case Qt::Key_Minus:
    target.zoom = std::max(kMinZoom, target.zoom - 1);
    break;
  default:
    // Returns before moveByGesture, so other keys neither stop an animation nor mark the map as
    // positioned by the user.
    return QWidget::keyPressEvent(event);
  }
  // Holding a zoom key at its limit changes no camera and so emits no cameraChanging, but the rest
  // is still reported after the pause.
  moveByGesture(target);
  m_restTimer.start();
}

} // namespace platform::map
