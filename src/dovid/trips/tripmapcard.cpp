/*
 * Shows one trip's GPS track as a card with two stacked pages, a message page and a map, under a
 * floating chip and zoom buttons. setTrip() and showEvent() start loadTrack(), which fetches and
 * prepares the points, stores them with a load state and calls render(). render() derives the
 * whole display from the trip, the load state and the track, so a change to any of them has to be
 * followed by it. The zoom methods bypass it and only move the map's region. m_loads owns the
 * request in flight; replacing it is how a load is cancelled.
 */
#include "dovid/trips/tripmapcard.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/monospaceddigits.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/common/fleettrack.h"
#include "dovid/common/fleetvehiclepin.h"
#include "dovid/common/serverdates.h"
#include "dovid/livetripdata/triptrack.h"
#include "platform/map/mapview.h"
#include "platform/networkaccess.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// The header chip: map symbol, "Fahrtstrecke" and the summary line, on a light material.
class Chip : public QWidget {
public:
  explicit Chip(QWidget *parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppTheme::Colors::cardBackground().color();
    fill.setAlphaF(0.9);
    painter.fillPath(DesignPaint::roundedRect(QRectF(rect()), 10), fill);
  }
};

// A round 28 × 28 map button with a symbol.
class MapButton : public QAbstractButton {
public:
  MapButton(const QString &symbol, const QString &help, QWidget *parent)
      : QAbstractButton(parent), m_symbol(symbol) {
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    // The button shows only a symbol, so the help text is also its name for screen readers.
    setToolTip(help);
    setAccessibleName(help);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, the one pixel wide outline lies fully inside the widget
    // instead of being cut at its edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = AppTheme::Colors::cardBackground().color();
    fill.setAlphaF(0.92);
    painter.setBrush(fill);
    painter.setPen(QPen(AppTheme::Colors::border().color(), 1));
    painter.drawEllipse(frame);
    DesignPaint::drawSymbol(painter, QRectF(rect()), m_symbol, AppTheme::Colors::textPrimary(),
                            DesignPaint::symbolSize(13));
  }

private:
  QString m_symbol;
};

// How far a balloon marker reaches above and below its coordinate.
constexpr int kMarkerRise = 36;
constexpr int kMarkerTitle = 18;

} // namespace

TripMapOverviewCard::TripMapOverviewCard(QWidget *parent)
    : QWidget(parent), m_loads(new QObject(this)) {
  setAccessibleName(QStringLiteral("Fahrtstrecke"));
  // Must be set before render() at the end of the constructor: summaryText() calls the clock in
  // every load state, and calling an empty std::function throws.
  m_clock = [] { return QDateTime::currentDateTimeUtc(); };
  m_stack = new QStackedLayout(this);
  // One pixel on each side keeps the pages off the border that paintEvent() strokes around the
  // card.
  m_stack->setContentsMargins(1, 1, 1, 1);

  m_message = new QWidget;
  auto *column = columnLayout(m_message, 8, {20, 0, 20, 0});
  column->addStretch(1);
  auto *symbol = new QLabel;
  symbol->setAlignment(Qt::AlignHCenter);
  // Stored as a plain QWidget; render() casts it back to QLabel, so it has to stay one.
  m_messageSymbol = symbol;
  column->addWidget(symbol);
  m_messageSpinner = new ActivitySpinner(16);
  m_messageSpinner->setAccessibleName(QStringLiteral("GPS-Aufzeichnung wird geladen"));
  m_messageSpinner->hide();
  column->addWidget(m_messageSpinner, 0, Qt::AlignHCenter);
  m_messageTitle = new DesignText(QString(), AppTheme::systemFont(14, QFont::Medium),
                                  AppTheme::Colors::textPrimary());
  m_messageTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_messageTitle->setLineLimit(0);
  column->addWidget(m_messageTitle);
  m_messageDetail =
      new DesignText(QString(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  m_messageDetail->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_messageDetail->setLineLimit(0);
  column->addWidget(m_messageDetail);
  m_routeLine =
      new DesignText(QString(), AppTheme::systemFont(12), AppTheme::Colors::textPrimary());
  m_routeLine->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_routeLine->setLineLimit(2);
  m_routeLine->setToolTip(QStringLiteral("Gespeicherte Fahrtdaten (Start → Zwischenziel → Ziel)"));
  m_routeLine->setContentsMargins(0, 4, 0, 0);
  column->addWidget(m_routeLine);
  column->addStretch(1);
  m_stack->addWidget(m_message);

  m_map = new platform::map::MapView;
  m_map->setAccessibleName(QStringLiteral("Karte der Fahrtstrecke"));
  // The zoom buttons and the chip sit on the map's upper left and lower right corners.
  m_map->setAttributionAlignment(Qt::AlignLeft);
  // Inside a scrolled page the wheel scrolls the page, until a click into the map or with Ctrl.
  m_map->setWheelZoomNeedsActivation(true);
  m_stack->addWidget(m_map);

  // The chip and the button column are children of the card outside the stacked layout. No layout
  // places them: positionOverlays() does so, and render() keeps them in front.
  m_chip = new Chip(this);
  auto *chipRow = rowLayout(m_chip, 8, {12, 9, 12, 9});
  auto *mapSymbol = new QLabel;
  mapSymbol->setPixmap(
      Symbols::pixmap(QStringLiteral("map.fill"), AppTheme::Colors::blue().color(), 14, 2.0));
  chipRow->addWidget(mapSymbol);
  auto *chipText = new QVBoxLayout;
  chipText->setSpacing(1);
  auto *title =
      new DesignText(QStringLiteral("Fahrtstrecke"), AppTheme::systemFont(13, QFont::DemiBold),
                     AppTheme::Colors::textPrimary());
  title->setKeepsIdealWidth(true);
  chipText->addWidget(title);
  QFont summaryFont = AppTheme::monospacedDigits(AppTheme::textStyle(TextStyle::caption2));
  m_chipSummary = new DesignText(QString(), summaryFont, AppTheme::Colors::textSecondary());
  m_chipSummary->setKeepsIdealWidth(true);
  chipText->addWidget(m_chipSummary);
  chipRow->addLayout(chipText);

  m_buttons = new QWidget(this);
  auto *buttons = columnLayout(m_buttons, 6);
  auto *in = new MapButton(QStringLiteral("plus"), QStringLiteral("Hineinzoomen"), m_buttons);
  auto *out = new MapButton(QStringLiteral("minus"), QStringLiteral("Herauszoomen"), m_buttons);
  auto *centre =
      new MapButton(QStringLiteral("scope"), QStringLiteral("Route zentrieren"), m_buttons);
  connect(in, &QAbstractButton::clicked, this, &TripMapOverviewCard::zoomIn);
  connect(out, &QAbstractButton::clicked, this, &TripMapOverviewCard::zoomOut);
  connect(centre, &QAbstractButton::clicked, this, &TripMapOverviewCard::recenter);
  buttons->addWidget(in);
  buttons->addWidget(out);
  buttons->addWidget(centre);
  // Without a trip the state is still loading, so a new card starts with the spinner page.
  render();
}

// Trips are told apart by id alone. The same id with new data, such as a trip that has just ended,
// keeps its track and is only drawn again, which swaps the vehicle pin for the end marker without
// a request.
void TripMapOverviewCard::setTrip(const Trip &trip) {
  const bool another = !m_trip || m_trip->id != trip.id;
  m_trip = trip;
  if (another) {
    // Another trip: the old track goes at once; the new one loads while the card is shown.
    cancelLoad();
    m_loadState = tripmap::LoadState::loading;
    m_recordedPointCount = 0;
    m_track = {};
    m_lastRecordedAt.reset();
    render();
    // A hidden card sends nothing here; showEvent() loads the track when the card appears.
    if (isVisible()) loadTrack();
  } else {
    render();
  }
}

void TripMapOverviewCard::cancelLoad() {
  // Deleting the owner aborts its reply; that load sees `ownerGone` and writes nothing.
  delete m_loads;
  // A new owner follows at once, so m_loads is valid whenever a load starts.
  m_loads = new QObject(this);
}

// Starts over on each call: it cancels the load before it, empties the track, shows the loading
// page and then waits for the answer. Success and failure both end with loadFinished; a cancelled
// load ends silently and leaves the fields to whoever cancelled it.
QCoro::Task<> TripMapOverviewCard::loadTrack() {
  if (!m_trip) co_return;
  cancelLoad();
  // Taken after cancelLoad(), which replaces m_loads. This object stands for this one load;
  // deleting it ends the wait below.
  QObject *owner = m_loads;
  m_loadState = tripmap::LoadState::loading;
  m_recordedPointCount = 0;
  m_track = {};
  m_lastRecordedAt.reset();
  render();

  QNetworkAccessManager &network = m_network ? *m_network : platform::sharedNetworkAccess();
  const qint64 tripID = m_trip->id;
  // While this waits, setTrip(), a hide or another loadTrack() may run, and the card may even be
  // destroyed. Nothing of the card may be touched before the check for cancellation.
  const TripTrackAnswer answer = co_await loadTripTrack(network, tripID, owner);
  // Another trip, or the card went away.
  if (answer.error.kind == LiveTripRequestError::Kind::cancelled && !answer.envelope) co_return;
  if (!answer.envelope) {
    m_loadState = tripmap::LoadState::failed;
    render();
    Q_EMIT loadFinished();
    co_return;
  }
  const TripLocationsEnvelope &envelope = *answer.envelope;
  m_track = prepareTrack(envelope.points);
  // Counts the points as received, not those prepared for display. The chip reports this number,
  // while the display coordinates decide whether there is a map at all.
  m_recordedPointCount = envelope.points.size();
  // Needs m_track from the step above, as the time text comes out of the preparation.
  m_lastRecordedAt = parseServerDate(m_track.lastRecordedAtText);
  m_loadState = tripmap::LoadState::loaded;
  // Comes before the region is applied: render() brings the map page to the front and sets the fit
  // insets through positionOverlays().
  render();
  applyRegion(tripmap::fitTrackCamera(m_track.displayCoordinates));
  Q_EMIT loadFinished();
}

// An empty track has no region, and the map then stays where it is.
void TripMapOverviewCard::applyRegion(const std::optional<tripmap::MapRegion> &region) {
  if (!region) return;
  m_map->setRegion(*region, true);
}

// The level is a factor on the track's extent, so a smaller level means a closer view. For a track
// 0.2 degrees high, the view after loading asks for 0.29 degrees; the first zoom in from level 1
// halves the level and asks for 0.5 × 1.15 × 0.2 = 0.115. Each step centres on the track again,
// even if the map has been dragged.
void TripMapOverviewCard::zoomIn() {
  m_zoomLevel = tripmap::zoomedIn(m_zoomLevel);
  applyRegion(tripmap::trackRegion(m_track.displayCoordinates, m_zoomLevel));
}

void TripMapOverviewCard::zoomOut() {
  m_zoomLevel = tripmap::zoomedOut(m_zoomLevel);
  applyRegion(tripmap::trackRegion(m_track.displayCoordinates, m_zoomLevel));
}

// Level 1 frames the whole track with 15 percent added to its extent, somewhat tighter than the
// view after loading.
void TripMapOverviewCard::recenter() {
  m_zoomLevel = 1;
  applyRegion(tripmap::trackRegion(m_track.displayCoordinates, m_zoomLevel));
}

QString TripMapOverviewCard::summaryText() const {
  const bool finished = m_trip && !m_trip->isRunning();
  return tripmap::trackSummaryText(m_loadState, m_track.displayCoordinates.size(),
                                   m_recordedPointCount, finished, m_lastRecordedAt, m_clock());
}

std::optional<QString> TripMapOverviewCard::storedRouteLine() const {
  return m_trip ? tripmap::storedRouteText(*m_trip) : std::nullopt;
}

QString TripMapOverviewCard::stateTitle() const {
  switch (m_loadState) {
  case tripmap::LoadState::loading:
    return QStringLiteral("GPS-Aufzeichnung wird geladen …");
  case tripmap::LoadState::failed:
    return QStringLiteral("GPS-Aufzeichnung konnte nicht geladen werden.");
  case tripmap::LoadState::loaded:
    break;
  }
  // Loaded but without coordinates is a state of its own with its own message; with coordinates
  // the map speaks for itself and the title is empty.
  return m_track.displayCoordinates.isEmpty() ? QStringLiteral("Keine GPS-Aufzeichnung")
                                              : QString();
}

platform::map::MapView *TripMapOverviewCard::mapView() const {
  return m_map;
}

// Repeats the marker choice of render() without reading the map, so the two have to be changed
// together. A running trip with two or more points has only "Start" here, since its end is the
// vehicle pin.
QStringList TripMapOverviewCard::markerTitles() const {
  QStringList titles;
  const auto &coordinates = m_track.displayCoordinates;
  if (coordinates.size() == 1) return {QStringLiteral("Erfasste Position")};
  if (coordinates.size() >= 2) {
    titles << QStringLiteral("Start");
    if (m_trip && !m_trip->isRunning()) titles << QStringLiteral("Ziel");
  }
  return titles;
}

bool TripMapOverviewCard::showsVehiclePin() const {
  // A single point is drawn as a plain marker even while the trip runs.
  return m_track.displayCoordinates.size() >= 2 && m_trip && m_trip->isRunning();
}

// Brings every widget in line with the current state and may be called at any time. The map page
// needs a loaded track with at least one coordinate; every other case uses the message page.
void TripMapOverviewCard::render() {
  const bool withMap =
      m_loadState == tripmap::LoadState::loaded && !m_track.displayCoordinates.isEmpty();
  m_chipSummary->setText(summaryText());
  m_chip->adjustSize();
  m_buttons->setVisible(withMap);
  m_messageSpinner->setVisible(m_loadState == tripmap::LoadState::loading);
  if (!withMap) {
    auto *symbol = static_cast<QLabel *>(m_messageSymbol);
    const bool loading = m_loadState == tripmap::LoadState::loading;
    const bool failed = m_loadState == tripmap::LoadState::failed;
    // While loading, the spinner takes the symbol's place and the text moves from the title to the
    // smaller detail line. Otherwise the title carries the message, and only the empty track adds
    // a detail.
    symbol->setVisible(!loading);
    if (!loading)
      symbol->setPixmap(Symbols::pixmap(
          failed ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("location.slash"),
          failed ? AppTheme::Colors::orange().color() : AppTheme::Colors::textSecondary().color(),
          20, devicePixelRatioF()));
    m_messageTitle->setText(loading ? QString() : stateTitle());
    m_messageTitle->setVisible(!loading);
    m_messageDetail->setText(
        loading  ? stateTitle()
        : failed ? QString()
                 : QStringLiteral("Für diese Fahrt liegt keine GPS-Aufzeichnung vor."));
    m_messageDetail->setVisible(!m_messageDetail->text().isEmpty());
    // When loading has failed or found no points, the places stored with the trip stand in for the
    // missing track. During loading they stay hidden.
    const auto route = loading ? std::nullopt : storedRouteLine();
    m_routeLine->setText(route.value_or(QString()));
    m_routeLine->setVisible(route.has_value());
    m_stack->setCurrentWidget(m_message);
    // Empties the hidden map too, so that the track of an earlier trip cannot show when the page
    // comes back.
    m_map->setPolylines({});
    m_map->setMarkers({});
    m_map->setAnnotations({});
  } else {
    const auto &coordinates = m_track.displayCoordinates;
    const qreal ratio = devicePixelRatioF();
    const auto marker = [ratio](const MapCoordinate &at, const QString &title, const QColor &tint,
                                const QString &symbol) {
      return platform::map::MapMarker{at, title, tint,
                                      Symbols::pixmap(symbol, QColor(Qt::white), 12, ratio)};
    };
    QList<platform::map::MapMarker> markers;
    QList<platform::map::MapAnnotation> annotations;
    if (coordinates.size() == 1) {
      markers.append(marker(coordinates.first(), QStringLiteral("Erfasste Position"),
                            AppTheme::Colors::blue().color(), QStringLiteral("mappin")));
    } else {
      markers.append(marker(coordinates.first(), QStringLiteral("Start"),
                            AppTheme::Colors::green().color(), QStringLiteral("flag.checkered")));
      // m_trip can be read unchecked here: coordinates come only from loadTrack(), which returns
      // early without a trip.
      if (!m_trip->isRunning()) {
        markers.append(marker(coordinates.last(), QStringLiteral("Ziel"),
                              AppTheme::Colors::blue().color(), QStringLiteral("mappin")));
      } else {
        // The map never turns, so the heading is the last leg's own.
        FleetVehicleMapPin pin;
        pin.heading = tripmap::pinHeading(coordinates, 0);
        // The false stands for "not finished", which this branch has already established, so only
        // the age of the last position counts.
        pin.speedText =
            fleetSpeedText(m_track.lastSpeedKmh,
                           tripmap::isLastPositionRecent(false, m_lastRecordedAt, m_clock()));
        annotations.append(pin.annotation(coordinates.last()));
      }
    }
    // A line needs two points; with one, an empty list also removes a line drawn before.
    m_map->setPolylines(coordinates.size() >= 2 ? fleetDrivenRouteOverlay(m_track.displaySegments)
                                                : QList<platform::map::MapPolyline>());
    m_map->setMarkers(markers);
    m_map->setAnnotations(annotations);
    m_stack->setCurrentWidget(m_map);
  }
  // Both are siblings of the stack's pages and have to be raised to stay above the page just
  // shown.
  m_chip->raise();
  m_buttons->raise();
  positionOverlays();
  update();
}

// Places the chip at the upper left and the buttons at the lower right, then tells the map how
// much room they take. It runs on each resize and at the end of render(), because the chip's width
// follows its text.
void TripMapOverviewCard::positionOverlays() {
  m_chip->adjustSize();
  m_chip->move(12, 12);
  m_buttons->adjustSize();
  m_buttons->move(width() - m_buttons->width() - 12, height() - m_buttons->height() - 12);
  // The route is fitted below the legend and beside the buttons, so neither covers a marker:
  // a balloon rises 36 points above its point, its title hangs 18 below.
  const QRect chip = m_chip->geometry().translated(-m_map->pos());
  const QRect buttons = m_buttons->geometry().translated(-m_map->pos());
  constexpr int kGap = 8;
  // In a card 600 wide with a button column of 28, the column starts at 560, or 559 within a map
  // 598 wide, and the right inset is 598 - 559 + 8 = 47. A chip 50 high ends at 60 within the map,
  // which gives a top inset of 60 + 8 + 36 = 104. The bottom inset is 8 + 18 = 26.
  m_map->setFitInsets(QMarginsF(16, chip.bottom() + kGap + kMarkerRise,
                                m_map->width() - buttons.left() + kGap, kGap + kMarkerTitle));
}

void TripMapOverviewCard::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  positionOverlays();
}

void TripMapOverviewCard::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored, and cause no new request. Any other show loads again, also for the same trip.
  if (!event->spontaneous()) loadTrack();
}

void TripMapOverviewCard::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // The state stays at loading if a request is cut off here; the next show starts it afresh.
  if (!event->spontaneous()) cancelLoad();
}

void TripMapOverviewCard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(rect());
  // The fill comes first so that the border is drawn on top of it, with the same corner radius.
  painter.fillPath(DesignPaint::roundedRect(frame, 16), AppTheme::Colors::cardBackground().color());
  DesignPaint::strokeInside(painter, frame, 16, AppTheme::Colors::border().color(), 1);
}
