/*
 * Draws the open trips as painted markers on a map widget and turns clicks on them into a
 * selection signal or a vehicle list. Trips, the selected id and route points enter through the
 * setters, which rebuild the pins, the route cache and the clustered layout in that order, since
 * each step reads the one before. updateContent then hands the result to the map as polylines and
 * annotations. The camera object decides on camera moves and the map carries them out; when a move
 * ends, the map reports back and the layout is checked again. Signature strings keep unchanged
 * input from triggering the costly rebuilds.
 */
#include "dovid/livemap/fleetlivemap.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/common/fleettrack.h"
#include "dovid/common/fleetvehiclepin.h"
#include "dovid/livemap/fleetmapmarkers.h"
#include "dovid/livemap/fleetmapmodel.h"
#include "dovid/livemap/fleetmaptrips.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Length of one pulse. The timer repaints every 40 ms, so a pulse is drawn in about 45 steps.
constexpr int kPulseMs = 1800;

// The colour helpers below ask for the appearance at each call, but a style sheet built from them
// keeps its colours until it is set again.
bool isDark() {
  return currentAppearance() == Appearance::dark;
}
QColor surface() {
  return isDark() ? QColor(20, 27, 36) : QColor(Qt::white);
}
QColor separatorGrey() {
  return isDark() ? QColor(36, 48, 65) : QColor(216, 223, 232);
}
QColor raisedSurface() {
  return isDark() ? QColor(30, 37, 49) : QColor(Qt::white);
}
QColor ink() {
  return isDark() ? QColor(143, 169, 201) : QColor(28, 53, 87);
}
QColor muted() {
  return isDark() ? QColor(160, 167, 177) : QColor(95, 100, 108);
}

QString css(const QColor &color) {
  return AppTheme::styleSheetColor(color);
}

// A width of 0 leaves the line free to stretch with its layout; a positive width fixes it, as the
// button columns do with 30.
QFrame *separatorLine(QWidget *parent, int width = 0, double opacity = 1) {
  auto *line = new QFrame(parent);
  line->setFixedHeight(1);
  if (width > 0) line->setFixedWidth(width);
  line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                          .arg(css(DesignPaint::withOpacity(separatorGrey(), opacity))));
  return line;
}

// Only live and stale trips get a signal colour; every other status falls through to the neutral
// text colour.
QColor statusColor(const LiveTrip &trip) {
  switch (trip.liveStatus()) {
  case LiveTripStatus::live:
    return AppTheme::Colors::green();
  case LiveTripStatus::stale:
    return AppTheme::Colors::orange();
  default:
    break;
  }
  return AppTheme::Colors::textSecondary();
}

} // namespace

FleetLiveMap::FleetLiveMap(bool isInteractive, QWidget *parent)
    : QWidget(parent), m_interactive(isInteractive), m_map(new platform::map::MapView(this)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
  // The interactive flag also decides about the scale and about where the zoom buttons sit, see
  // buildControls.
  m_map->setInteractive(isInteractive);
  m_map->setAccessibleName(QStringLiteral("Karte der Fahrzeuge unterwegs"));
  // Tooltips for painted markers have to be answered by hand in eventFilter, because there is no
  // child widget under the pointer that could carry one.
  m_map->installEventFilter(this);
  // The camera object has no access to the map widget; this callback is its way to move it, so it
  // is set before anything can ask for a fit.
  m_camera.moveCamera = [this](const FleetMapCamera::Region &region, bool animated) {
    m_map->setRegion(region, animated);
  };
  // The move is stamped with m_clock, the same clock handleClick passes to the hit test. Both
  // times must come from one source to be comparable.
  connect(m_map, &platform::map::MapView::cameraChanging, this,
          [this] { m_camera.cameraChanging(0, m_clock()); });
  // The visible map rect is part of the layout input, so clusters can change after a pan or zoom.
  // The camera must take the new rect first, or the signature check would still compare the old
  // one.
  connect(m_map, &platform::map::MapView::cameraChangeEnded, this,
          [this](const platform::map::GeoRegion &region, const platform::map::MapRect &rect) {
            m_camera.cameraChangeEnded(region, rect);
            refreshLayoutIfNeeded();
            updateDescription(); // the scale changed with the zoom
          });
  // The interactive map carries its scale at the leading edge, beside its own zoom stepper.
  m_map->setShowsScale(isInteractive);

  m_selectionAnimation = new QVariantAnimation(this);
  m_selectionAnimation->setDuration(200);
  m_selectionAnimation->setEasingCurve(QEasingCurve::InOutQuad);
  m_selectionAnimation->setStartValue(0.0);
  m_selectionAnimation->setEndValue(1.0);
  // A step only stores the progress and repaints. The annotations need no rebuild, because their
  // painters ask selectionProgress each time they draw.
  connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
    m_selectionTransition = t.toDouble();
    m_map->update();
  });
  // At the end the old vehicle is forgotten, so that selectionProgress returns 0 for it like for
  // any other unselected one.
  connect(m_selectionAnimation, &QVariantAnimation::finished, this, [this] {
    m_selectionTransition = 1;
    m_deselectedTripID.reset();
    m_map->update();
  });
  connect(m_map, &platform::map::MapView::positionedByUserChanged, this,
          [this](bool positioned) { m_camera.userMovedCamera(positioned); });
  connect(m_map, &platform::map::MapView::clicked, this, &FleetLiveMap::handleClick);

  m_pulseTimer.setInterval(40);
  // The timer carries no state of its own: it asks for a repaint, and the painters take the phase
  // from m_pulseClock. A late tick therefore skips ahead instead of slowing the pulse.
  connect(&m_pulseTimer, &QTimer::timeout, m_map, qOverload<>(&QWidget::update));
  m_pulseClock.start();

  // Must run before updateOverlays, which uses the panels and the empty label without a null
  // check.
  buildControls();
  // The first run of the change handlers: route, layout, headings and the first follow step.
  updateRouteCaches();
  // The route cache is part of the layout input, so the layout may only be built after
  // updateRouteCaches.
  refreshLayout();
  updateContent();
  updateOverlays();
}

namespace {

// A column of plain symbol buttons on a rounded surface.
QFrame *controlPanel(QWidget *parent, const QString &name) {
  auto *panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setStyleSheet(
      QStringLiteral("QFrame#%3 { background: %1; border: 1px solid %2; border-radius: 8px; } "
                     "QToolButton { border: none; background: transparent; }")
          .arg(css(surface()), css(separatorGrey()), name));
  auto *column = columnLayout(panel, 0, {1, 1, 1, 1});
  return panel;
}

// Needs a panel that already has its layout, as controlPanel provides; the button goes to the end
// of that column.
QToolButton *controlButton(QFrame *panel, const QString &symbol, const QString &text,
                           bool separatorAfter) {
  auto *b = new QToolButton(panel);
  b->setIcon(Symbols::icon(symbol, AppTheme::Colors::textSecondary(), 14));
  b->setIconSize(QSize(14, 14));
  b->setFixedSize(30, 30);
  b->setToolTip(text);
  b->setAccessibleName(text);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  panel->layout()->addWidget(b);
  if (separatorAfter) panel->layout()->addWidget(separatorLine(panel, 30));
  return b;
}

} // namespace

// A passive map puts zoom in, zoom out and "show all" into one panel. An interactive map keeps
// only "show all" there and gets a second panel for the zoom buttons, so m_systemControls stays
// null on a passive map and has to be checked before use.
void FleetLiveMap::buildControls() {
  m_controls = controlPanel(this, QStringLiteral("fleetMapControls"));
  if (!m_interactive) {
    m_zoomIn =
        controlButton(m_controls, QStringLiteral("plus"), QStringLiteral("Vergrößern"), true);
    m_zoomOut =
        controlButton(m_controls, QStringLiteral("minus"), QStringLiteral("Verkleinern"), true);
  } else {
    // The interactive map's own zoom stepper, in the lower trailing corner that clicks on
    // markers leave alone.
    m_systemControls = controlPanel(this, QStringLiteral("fleetMapSystemControls"));
    m_zoomIn =
        controlButton(m_systemControls, QStringLiteral("plus"), QStringLiteral("Vergrößern"), true);
    m_zoomOut = controlButton(m_systemControls, QStringLiteral("minus"),
                              QStringLiteral("Verkleinern"), false);
    m_systemControls->adjustSize();
  }
  connect(m_zoomIn, &QToolButton::clicked, this, [this] { m_camera.zoomIn(); });
  connect(m_zoomOut, &QToolButton::clicked, this, [this] { m_camera.zoomOut(); });
  m_showAll = controlButton(m_controls, QStringLiteral("scope"),
                            QStringLiteral("Alle Fahrzeuge zeigen"), false);
  // The pins are collected at the click, not when connecting, so the fit covers the vehicles known
  // at that moment.
  connect(m_showAll, &QToolButton::clicked, this,
          [this] { m_camera.showAllVehicles(cameraPins()); });
  m_controls->adjustSize();

  m_emptyState = new QLabel(this);
  m_emptyState->setObjectName(QStringLiteral("fleetMapEmptyState"));
  const QString text = QStringLiteral("Noch keine Positionsdaten für die offenen Fahrten");
  const QFont caption = AppTheme::textStyle(TextStyle::caption);
  const int iconSize = int(DesignPaint::symbolSize(caption.pixelSize()));
  m_emptyState->setTextFormat(Qt::PlainText);
  m_emptyState->setText(text);
  m_emptyState->setFont(caption);
  m_emptyState->setAccessibleName(text);
  // The radius is half the text height plus the 8 px padding, which makes a pill: with 14 px text
  // the label is 30 px high and the radius 15. The left padding leaves room for the icon, 12 px
  // before it and 6 px after, so a 12 px icon gives 30 px.
  m_emptyState->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; padding: 8px 12px "
                     "8px %4px; }")
          .arg(css(raisedSurface()), css(AppTheme::Colors::textSecondary()))
          .arg(QFontMetrics(caption).height() / 2 + 8)
          .arg(12 + iconSize + 6));
  m_emptyState->adjustSize();
  auto *icon = Symbols::label(QStringLiteral("location.slash"), AppTheme::Colors::textSecondary(),
                              iconSize, m_emptyState);
  icon->setStyleSheet(QStringLiteral("background: transparent; padding: 0;"));
  // The icon is a child placed by hand inside that left padding, so its 12 px offset must match
  // the one in the style sheet. The label's height is final only after adjustSize.
  icon->setGeometry(12, (m_emptyState->height() - iconSize) / 2, iconSize, iconSize);
}

// Reduces the pins to id and coordinate, the form the camera takes.
QList<FleetMapCamera::Pin> FleetLiveMap::cameraPins() const {
  QList<FleetMapCamera::Pin> pins;
  pins.reserve(m_pins.size());
  for (const FleetMapPin &pin : m_pins)
    pins.append({pin.tripID, pin.coordinate});
  return pins;
}

// Gathers everything the marker layout depends on. Drawing, hit testing, tooltips and the layout
// signature all start from this one snapshot, which keeps what is clicked in step with what is
// painted.
FleetMapLayoutInput FleetLiveMap::layoutInput() const {
  FleetMapLayoutInput input;
  input.pins = m_pins;
  input.selectedTripID = m_selectedTripID;
  input.visibleMapRect = m_camera.visibleMapRect;
  input.mapSize = QSizeF(m_camera.mapWidth, m_camera.mapHeight);
  input.routeCache = m_routeCache;
  return input;
}

FleetResolvedLayout FleetLiveMap::resolvedLayout() const {
  // The leading :: is needed: inside the class the plain name would find this method instead of
  // the free function.
  return ::resolvedLayout(layoutInput(), m_layoutCache);
}

// Returns a copy of the first trip with this id, or nothing when the trip is not in the current
// list. Callers skip the vehicle in that case.
std::optional<LiveTrip> FleetLiveMap::tripFor(qint64 tripID) const {
  for (const LiveTrip &trip : m_trips)
    if (trip.tripID == tripID) return trip;
  return std::nullopt;
}

// Takes the full list of open trips and replaces the previous one. Camera and heading updates run
// only when the pins really differ, so a poll with the same positions does not disturb the view,
// while content and overlays are refreshed every time because a status or speed may have changed.
void FleetLiveMap::setTrips(const QList<LiveTrip> &trips) {
  m_trips = trips;
  m_pins = fleetMapPins(trips);
  updateRouteCaches();
  refreshLayoutIfNeeded();
  const QList<qint64> ids = fleetPinIDs(m_pins);
  // A changed set of vehicles is reported to the camera separately from a mere change of position,
  // which is handled by the signature below.
  if (ids != m_pinIDs) {
    m_pinIDs = ids;
    m_camera.pinIDsChanged(cameraPins());
  }
  const QString signature = fleetPinSignature(m_pins);
  if (signature != m_pinSignature) {
    m_pinSignature = signature;
    QList<FleetHeadingTracker::Pin> headingPins;
    for (const FleetMapPin &pin : std::as_const(m_pins))
      headingPins.append({pin.tripID, pin.coordinate});
    // Headings are updated before the updateContent call below, so the markers turn in the same
    // pass that moves them.
    m_headings.update(headingPins);
    m_camera.followSelectedVehicle(cameraPins());
  }
  updateContent();
  updateOverlays();
  // The open list stores ids only; rebuilding it brings in new speeds and drops vehicles that are
  // gone.
  if (m_openList) rebuildListPanel();
}

double FleetLiveMap::selectionProgress(qint64 tripID) const {
  if (m_selectedTripID == tripID) return m_selectionTransition;
  if (m_deselectedTripID == tripID) return 1 - m_selectionTransition;
  return 0;
}

// Called by the page, also in answer to onSelect. It leaves the stored route points alone, so the
// page must hand in the new trip's points, or an empty list, through setRoutePoints.
void FleetLiveMap::setSelectedTripID(std::optional<qint64> tripID) {
  if (tripID == m_selectedTripID) return;
  // Stopped before the ids change, so that no step of the running animation is applied to the new
  // pair of vehicles.
  m_selectionAnimation->stop();
  m_deselectedTripID = m_selectedTripID;
  m_selectedTripID = tripID;
  // Without an animation there is no finished signal, so its end state is set here directly.
  if (reduceMotion() || !isVisible()) {
    m_selectionTransition = 1;
    m_deselectedTripID.reset();
  } else {
    m_selectionTransition = 0;
    m_selectionAnimation->start();
  }
  updateRouteCaches();
  refreshLayoutIfNeeded();
  m_camera.selectionChanged(tripID, cameraPins());
  updateContent();
}

void FleetLiveMap::setRoutePoints(const QList<TripLocationPoint> &points) {
  const bool countChanged = points.size() != m_routePoints.size();
  m_routePoints = points;
  updateRouteCaches();
  refreshLayoutIfNeeded();
  // A fit is asked for only when the number of points changes; handing in the same points again
  // after a poll leaves the camera where it is.
  if (countChanged) m_camera.fitSelectedRoute(m_routeCache);
  updateContent();
}

void FleetLiveMap::setMapInsetLeading(double inset) {
  // Only stored. The camera does not move until something else asks it for a fit.
  m_camera.mapInsetLeading = inset;
}

void FleetLiveMap::setFitsSelectedRoute(bool fits) {
  m_camera.fitsSelectedRoute = fits;
}

void FleetLiveMap::setFollowTrigger(int trigger) {
  // Only a change counts, not the value. The stored trigger starts at 0, so a first call with 0
  // does nothing.
  if (trigger == m_followTrigger) return;
  m_followTrigger = trigger;
  m_camera.followTriggerChanged(cameraPins());
}

// Rebuilds the selected route and its polylines when their input has changed. The signature covers
// the selected id, the number of points, the first and last sequence number, the pin's coordinate
// and the live sequence number. Points between the first and the last are not compared.
void FleetLiveMap::updateRouteCaches() {
  const FleetMapPin *selected = nullptr;
  if (m_selectedTripID)
    for (const FleetMapPin &pin : std::as_const(m_pins))
      if (pin.tripID == *m_selectedTripID) {
        selected = &pin;
        break;
      }
  // Stays empty when nothing is selected, when the selected trip has no pin or when it has no
  // location; the signature then holds -1 in its place.
  std::optional<qint64> liveSequenceNo;
  if (selected)
    if (const std::optional<LiveTrip> trip = tripFor(selected->tripID); trip && trip->location)
      liveSequenceNo = trip->location->sequenceNo;
  // Selected trip 7 without a pin and with three points numbered 10 to 12 gives "7|3|10|12|-1"; no
  // selection and no points give "-1|0|-1". As the stored signature starts empty, the first call
  // always builds the caches.
  QString signature =
      QStringLiteral("%1|%2").arg(m_selectedTripID.value_or(-1)).arg(m_routePoints.size());
  if (!m_routePoints.isEmpty())
    signature += QStringLiteral("|%1|%2")
                     .arg(m_routePoints.first().sequenceNo)
                     .arg(m_routePoints.last().sequenceNo);
  // 17 significant digits tell any two different doubles apart, so even the smallest move of the
  // vehicle renews the route's end.
  if (selected)
    signature += QStringLiteral("|%1|%2")
                     .arg(selected->coordinate.latitude, 0, 'g', 17)
                     .arg(selected->coordinate.longitude, 0, 'g', 17);
  signature += QStringLiteral("|%1").arg(liveSequenceNo.value_or(-1));
  if (signature == m_routeSignature) return;
  m_routeSignature = signature;
  m_routeCache = selectedRouteCoordinates(
      fleetRoutePoints(m_routePoints),
      selected ? std::optional(selected->coordinate) : std::nullopt, liveSequenceNo);
  m_routeSegmentCache = fleetCoordinatePolylines(m_routeCache);
}

// Signature and cache are taken from the same input and must be stored together; otherwise
// refreshLayoutIfNeeded would keep a layout that does not fit the input.
void FleetLiveMap::refreshLayout() {
  const FleetMapLayoutInput input = layoutInput();
  m_layoutSignature = layoutSignature(input);
  m_layoutCache = rebuildLayoutCache(input);
}

// Cheap to call after any change of input. It redraws by itself when the layout was rebuilt;
// callers that changed something outside the signature still call updateContent.
void FleetLiveMap::refreshLayoutIfNeeded() {
  if (layoutSignature(layoutInput()) == m_layoutSignature) return;
  refreshLayout();
  updateContent();
}

bool FleetLiveMap::anyPulse() const {
  if (reduceMotion()) return false;
  for (const LiveTrip &trip : m_trips)
    if (trip.liveStatus() == LiveTripStatus::live) return true;
  return false;
}

// Hands the complete set of polylines and annotations to the map, replacing the previous ones, and
// collects the text for screen readers on the way. It expects route and layout caches to be
// current, and finally starts or stops the pulse timer to match what is shown.
void FleetLiveMap::updateContent() {
  m_map->setPolylines(fleetDrivenRouteOverlay(m_routeSegmentCache));
  const FleetMapLayoutInput input = layoutInput();
  const FleetResolvedLayout layout = ::resolvedLayout(input, m_layoutCache);
  QList<platform::map::MapAnnotation> annotations;
  // The painted markers have no widgets of their own: the map's description reads them out.
  QStringList described;
  for (const FleetMapCluster &cluster : layout.clusters) {
    const qsizetype count = cluster.pins.size();
    QList<QString> entries;
    for (const FleetMapPin &pin : cluster.pins)
      if (const std::optional<LiveTrip> trip = tripFor(pin.tripID))
        entries.append(fleetPlateDriverText(*trip));
    described << fleetClusterAccessibleName(count, entries);
    // The count is captured by value, because the painter runs long after the local layout is
    // gone.
    annotations.append({cluster.coordinate, QPointF(), [count](QPainter &painter) {
                          paintFleetMapClusterMarker(painter, count);
                        }});
  }
  const bool pulses = !reduceMotion();
  const QElapsedTimer *clock = &m_pulseClock;
  const FleetLiveMap *self = this;
  // Points into the local layout and is set only when the selected vehicle has a marker of its
  // own; inside a cluster it stays null and no nearby badge is drawn.
  const FleetMapPin *selected = nullptr;
  for (const FleetMapPin &pin : layout.singles) {
    const std::optional<LiveTrip> trip = tripFor(pin.tripID);
    if (!trip) continue;
    described << fleetMarkerTooltip(*trip);
    FleetMapMarker marker;
    marker.trip = *trip;
    marker.isSelected = input.isSelected(pin);
    if (marker.isSelected) selected = &pin;
    // Without a known heading the field keeps its default. Otherwise the map's own rotation is
    // taken into account, so the marker points the right way on a turned map.
    if (const std::optional<double> heading =
            m_headings.markerHeading(pin.tripID, marker.isSelected, m_routeCache))
      marker.heading = FleetHeadingTracker::relativeToCamera(*heading, m_camera.cameraHeading);
    marker.showsLabel = layout.labeledIDs.contains(pin.tripID);
    if (marker.showsLabel) marker.labelOffset = labelOffset(input, pin);
    // The painter holds a copy of the marker, so trip, heading and label stay as they are now
    // until the next updateContent. Only pulse and selection progress are worked out at paint
    // time, which is why both animations get by with a plain repaint.
    annotations.append(
        {input.displayCoordinate(pin), QPointF(), [marker, pulses, clock, self](QPainter &painter) {
           FleetMapMarker drawn = marker;
           if (pulses && drawn.trip.liveStatus() == LiveTripStatus::live)
             drawn.pulsePhase = double(clock->elapsed() % kPulseMs) / kPulseMs;
           drawn.selectionProgress = self->selectionProgress(drawn.trip.tripID);
           drawn.paint(painter);
         }});
  }
  if (selected && !layout.near.isEmpty()) {
    const qsizetype count = layout.near.size();
    described << fleetNearbyAccessibleName(count);
    // Uses the display coordinate, as the marker does, so that the badge stays attached to it.
    annotations.append({input.displayCoordinate(*selected), QPointF(41, 0),
                        [count](QPainter &painter) { paintFleetMapNearbyBadge(painter, count); }});
  }
  m_map->setAnnotations(annotations);
  m_markerDescription = described.join(QStringLiteral("; "));
  updateDescription();
  // Redrawing costs time, so the timer runs only while a live vehicle is there to pulse on a
  // visible map.
  if (anyPulse() && !m_pins.isEmpty() && isVisible()) {
    // Starting an active QTimer would begin its interval anew and delay the next frame, hence the
    // check.
    if (!m_pulseTimer.isActive()) m_pulseTimer.start();
  } else {
    m_pulseTimer.stop();
  }
}

// Kept apart from updateContent so that a zoom can renew the scale text without building the
// markers again; the marker part is reused from m_markerDescription.
void FleetLiveMap::updateDescription() {
  // The painted markers and the scale have no widgets of their own: the map's description
  // reads them out.
  QStringList parts;
  if (!m_markerDescription.isEmpty()) parts << m_markerDescription;
  if (m_map->showsScale())
    if (const QString scale = m_map->scale().label; !scale.isEmpty())
      parts << QStringLiteral("Maßstab: ") + scale;
  m_map->setAccessibleDescription(parts.join(QStringLiteral("; ")));
}

// Controls and empty-state label exclude each other: without pins there is nothing to zoom to, so
// only the label shows.
void FleetLiveMap::updateOverlays() {
  const bool hasPins = !m_pins.isEmpty();
  m_controls->setVisible(hasPins);
  m_emptyState->setVisible(!hasPins);
  placeOverlays();
}

// Places the overlays by hand, as they float over the map and belong to no layout. In a map 800 px
// wide a 32 px control panel lands at x = 756. Has to run after every change of size.
void FleetLiveMap::placeOverlays() {
  m_controls->adjustSize();
  m_controls->move(width() - 12 - m_controls->width(), 12);
  m_emptyState->move((width() - m_emptyState->width()) / 2, height() - 12 - m_emptyState->height());
  m_controls->raise();
  if (m_systemControls) {
    m_systemControls->move(width() - 12 - m_systemControls->width(),
                           height() - 24 - m_systemControls->height());
    m_systemControls->raise();
  }
  m_emptyState->raise();
  if (m_listPanel) placeListPanel();
}

void FleetLiveMap::resizeEvent(QResizeEvent *event) {
  const double oldWidth = m_camera.mapWidth;
  // The camera needs the new size before the fit and the layout check below, since both work with
  // it.
  m_camera.mapWidth = width();
  m_camera.mapHeight = height();
  m_map->setGeometry(rect());
  // The first real size is the earliest moment a fit can be worked out. Later resizes keep the
  // current view, and so does a map the user has already moved.
  if (oldWidth == 0 && width() > 0 && !m_camera.userPositioned)
    m_camera.fitAllVehicles(cameraPins(), false);
  placeOverlays();
  refreshLayoutIfNeeded();
  QWidget::resizeEvent(event);
}

void FleetLiveMap::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The set is filled anew from the current pins, so vehicles that came or went while the map was
  // hidden leave no trace in it.
  m_camera.knownPinIDs.clear();
  for (const FleetMapPin &pin : std::as_const(m_pins))
    m_camera.knownPinIDs.insert(pin.tripID);
  m_camera.fitAllVehicles(cameraPins(), false);
  // Also restarts the pulse timer that hideEvent stopped.
  updateContent();
}

void FleetLiveMap::hideEvent(QHideEvent *event) {
  // A hidden map draws no pulses.
  m_pulseTimer.stop();
  QWidget::hideEvent(event);
}

// Resolves a click against the same layout that was painted. A hit is one of three kinds: a pin
// emits onSelect, a string names a cluster, and anything else is the nearby badge; the last two
// open a list. A click on empty map closes the open list.
void FleetLiveMap::handleClick(QPointF point) {
  const FleetMapLayoutInput input = layoutInput();
  const FleetResolvedLayout layout = ::resolvedLayout(input, m_layoutCache);
  const std::optional<FleetMapHit> hit =
      fleetHitTest(input, layout, point, m_camera.lastCameraMove, m_clock());
  if (!hit) {
    closeOpenList();
    return;
  }
  const auto screen = [this](FleetCoordinate c) { return m_camera.screenPoint(c); };
  if (const auto *pin = std::get_if<FleetMapPin>(&*hit)) {
    if (const std::optional<LiveTrip> trip = tripFor(pin->tripID)) Q_EMIT onSelect(*trip);
  } else if (const auto *identity = std::get_if<QString>(&*hit)) {
    if (const auto list = openClusterList(layout, *identity, screen)) openListFor(*list);
  } else if (const auto list = openNearbyList(input, layout, screen)) {
    openListFor(*list);
  }
}

// Looks the ids up in the current trips and pins at every call, so the result can shrink to
// nothing while the list is still open.
QList<LiveTrip> FleetLiveMap::openListMembers() const {
  if (!m_openList) return {};
  return fleetOpenListMembers(m_trips, m_pins, m_openList->memberIDs);
}

void FleetLiveMap::openListFor(const FleetMapOpenList &list) {
  // Must be set first: building and placing the panel both read it. A list that is already open is
  // replaced.
  m_openList = list;
  rebuildListPanel();
}

void FleetLiveMap::closeOpenList() {
  m_openList.reset();
  if (m_listPanel) {
    // Rows and the zoom button call this from their own click handlers, so the panel may only be
    // deleted once control is back in the event loop. Hiding it makes it vanish at once, and the
    // null pointer keeps placeOverlays away from it.
    m_listPanel->deleteLater();
    m_listPanel->hide();
    m_listPanel = nullptr;
  }
}

// Builds a new panel instead of updating the old one, since members, their order and the zoom
// button can all change with a poll. Call it only while m_openList is set.
void FleetLiveMap::rebuildListPanel() {
  if (m_listPanel) {
    m_listPanel->hide();
    m_listPanel->deleteLater();
  }
  m_listPanel = new QFrame(this);
  m_listPanel->setObjectName(QStringLiteral("fleetMapList"));
  m_listPanel->setFixedWidth(340);
  m_listPanel->setStyleSheet(
      QStringLiteral("QFrame#fleetMapList { background: %1; border: 1px solid %2; "
                     "border-radius: 8px; }")
          .arg(css(surface()), css(separatorGrey())));
  auto *column = columnLayout(m_listPanel, 0);
  const QList<LiveTrip> members = openListMembers();
  // A list whose vehicles have all gone stays open with this message until the user closes it or
  // picks something else.
  if (members.isEmpty()) {
    auto *gone =
        new QLabel(QStringLiteral("Diese Fahrzeuge sind nicht mehr unterwegs."), m_listPanel);
    gone->setFont(AppTheme::systemFont(12));
    gone->setStyleSheet(QStringLiteral("color: %1; padding: 14px;").arg(css(muted())));
    gone->setWordWrap(true);
    column->addWidget(gone);
  } else {
    auto *header = rowLayout(nullptr, 8, {14, 12, 14, 10});
    auto *count =
        new QLabel(QString::number(members.size()) + QStringLiteral(" FAHRZEUGE"), m_listPanel);
    count->setObjectName(QStringLiteral("fleetMapListCount"));
    QFont countFont = AppTheme::systemFont(11, QFont::DemiBold);
    countFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    count->setFont(countFont);
    count->setStyleSheet(QStringLiteral("color: %1;").arg(css(ink())));
    auto *hint = new QLabel(QStringLiteral("Fahrzeug auswählen"), m_listPanel);
    hint->setFont(AppTheme::systemFont(12));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(css(muted())));
    header->addWidget(count);
    header->addStretch(1);
    header->addWidget(hint);
    column->addLayout(header);
    column->addWidget(separatorLine(m_listPanel));

    // Created without a parent; the scroll area takes ownership in setWidget.
    auto *rows = new QWidget;
    auto *rowColumn = columnLayout(rows, 0, {0, 4, 0, 4});
    for (qsizetype i = 0; i < members.size(); ++i) {
      const LiveTrip &trip = members.at(i);
      const bool live = trip.liveStatus() == LiveTripStatus::live;
      auto *row = new FleetClusterListRow(
          statusColor(trip), fleetPlateText(trip), fleetDriverText(trip), trip.vehicle.name,
          fleetSpeedText(trip.location ? trip.location->speedKmh : std::nullopt, live),
          fleetPlateDriverText(trip) + QStringLiteral(" auswählen"), rows);
      // The trip is captured by value, because the member list ends with this function and a later
      // poll may replace the stored trips before the click.
      connect(row, &QAbstractButton::clicked, this, [this, trip] {
        closeOpenList();
        Q_EMIT onSelect(trip);
      });
      rowColumn->addWidget(row);
      // Lines stand only between rows: three rows get two.
      if (i + 1 < members.size()) {
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(14, 0, 0, 0);
        indent->addWidget(separatorLine(rows, 0, 0.7));
        rowColumn->addLayout(indent);
      }
    }
    auto *scroll = new QScrollArea(m_listPanel);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    rows->setStyleSheet(QStringLiteral("background: transparent;"));
    const int rowsHeight = rows->sizeHint().height();
    // Up to 300 px the area is exactly as high as its rows and needs no bar; 420 px of rows are
    // cut to 300 and scroll.
    scroll->setVerticalScrollBarPolicy(rowsHeight > 300 ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(std::min(300, rowsHeight));
    column->addWidget(scroll);

    const FleetMapLayoutInput input = layoutInput();
    QList<FleetCoordinate> coordinates;
    for (const FleetMapPin &pin : std::as_const(m_pins))
      if (m_openList->memberIDs.contains(pin.tripID))
        coordinates.append(input.displayCoordinate(pin));
    // The button is offered only when the camera can name a region to zoom to for these vehicles.
    if (m_camera.openListZoomRegion(coordinates)) {
      column->addWidget(separatorLine(m_listPanel));
      auto *zoom = new QPushButton(QStringLiteral("Hineinzoomen"), m_listPanel);
      zoom->setObjectName(QStringLiteral("fleetMapListZoom"));
      zoom->setIcon(
          Symbols::icon(QStringLiteral("plus.magnifyingglass"), AppTheme::Colors::accent(), 13));
      zoom->setFont(AppTheme::systemFont(12, QFont::DemiBold));
      zoom->setFlat(true);
      zoom->setCursor(Qt::PointingHandCursor);
      zoom->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; padding: "
                                         "10px 14px; border: none; background: transparent; }")
                              .arg(css(AppTheme::Colors::accent())));
      connect(zoom, &QPushButton::clicked, this, &FleetLiveMap::zoomIntoOpenList);
      column->addWidget(zoom);
    }
  }
  // The final size must be known before placing, which reads width and height.
  m_listPanel->adjustSize();
  placeListPanel();
  m_listPanel->show();
  m_listPanel->raise();
}

void FleetLiveMap::placeListPanel() {
  if (!m_listPanel || !m_openList) return;
  // Below the anchor; above it when there is no room below, so the marker stays in sight.
  const QPointF anchor = m_openList->anchor;
  const int w = m_listPanel->width();
  const int h = m_listPanel->height();
  // Centred on the anchor and kept 4 px inside the map: with a 340 px panel in an 800 px map, an
  // anchor at x = 100 gives 4 and one at 700 gives 456. The inner max keeps the upper bound from
  // falling below the lower one in a narrow map, which std::clamp does not allow.
  const int x = std::clamp(int(anchor.x()) - w / 2, 4, std::max(4, width() - w - 4));
  int y = int(anchor.y()) + 8;
  // In a map 600 px high, an anchor at y = 500 and a 200 px panel would reach 708, so the panel
  // moves up to 276. If it fits on neither side, it stays below and the clamp pushes it into view.
  if (y + h > height() - 4 && anchor.y() - 24 - h >= 4) y = int(anchor.y()) - 24 - h;
  m_listPanel->move(x, std::clamp(y, 4, std::max(4, height() - h - 4)));
}

void FleetLiveMap::zoomIntoOpenList() {
  if (!m_openList) return;
  const FleetMapLayoutInput input = layoutInput();
  QList<FleetCoordinate> coordinates;
  for (const FleetMapPin &pin : std::as_const(m_pins))
    if (m_openList->memberIDs.contains(pin.tripID))
      coordinates.append(input.displayCoordinate(pin));
  // The coordinates are collected before the list closes, because closing discards the member ids.
  m_camera.zoomIntoOpenList(coordinates);
  closeOpenList();
}

void FleetLiveMap::keyPressEvent(QKeyEvent *event) {
  // Escape is consumed only while a list is open; otherwise it goes on to the parent, which may
  // use it for itself.
  if (event->key() == Qt::Key_Escape && m_openList) {
    closeOpenList();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Finds the text for a point with the same hit test as a click, and returns an empty string where
// there is nothing to describe.
QString FleetLiveMap::tooltipAt(QPointF point) const {
  const FleetMapLayoutInput input = layoutInput();
  const FleetResolvedLayout layout = ::resolvedLayout(input, m_layoutCache);
  // An empty time stands in for the last camera move, so the answer does not depend on how
  // recently the map moved.
  const std::optional<FleetMapHit> hit = fleetHitTest(input, layout, point, QDateTime(), m_clock());
  if (!hit) return {};
  if (const auto *pin = std::get_if<FleetMapPin>(&*hit)) {
    if (const std::optional<LiveTrip> trip = tripFor(pin->tripID)) return fleetMarkerTooltip(*trip);
    return {};
  }
  const auto entries = [this](const QList<FleetMapPin> &pins) {
    QList<QString> texts;
    for (const FleetMapPin &pin : pins)
      if (const std::optional<LiveTrip> trip = tripFor(pin.tripID))
        texts.append(fleetPlateDriverText(*trip));
    return texts;
  };
  if (const auto *identity = std::get_if<QString>(&*hit)) {
    // The hit carries only the cluster's identity, so the cluster is looked up again in the layout
    // to reach its pins.
    for (const FleetMapCluster &cluster : layout.clusters)
      if (cluster.identity() == *identity) return fleetClusterTooltip(entries(cluster.pins));
    return {};
  }
  return fleetNearbyTooltip(layout.near.size(), entries(layout.near));
}

bool FleetLiveMap::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_map && event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    // The position is relative to the map, which fills this widget from its top left corner, so it
    // needs no conversion.
    const QString text = tooltipAt(help->pos());
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, m_map);
    // Reported as handled even without a text, so the map does not go on to show a tooltip of its
    // own.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
