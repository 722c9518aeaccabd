/*
 * Builds the live page once and then refills parts of it whenever the trip store, the place names
 * or the window's data change. Store changes run through sync(), which shows the loading page
 * until the store has loaded and afterwards refreshes status bar, list, detail, map and finished
 * trips. The focused trip, m_focusTripID, ties list, detail and map together: a pick in the list
 * or on the map goes through focusTrip(), and clearFocus() undoes it. Between store changes a
 * one-second timer advances the running texts without rebuilding anything. The widgets must exist
 * before the signals are connected and sync() first runs.
 */
#include "dovid/livetrips/livetripsview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/clearlayout.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/pageheader.h"
#include "designkit/symbols.h"
#include "dovid/livemap/fleetlivemap.h"
#include "dovid/livemap/fleetmaptrips.h"
#include "dovid/livemap/fleetplacenamestore.h"
#include "dovid/livemap/situationmap.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/livetrips/livetripdetailpanel.h"
#include "dovid/livetrips/livetriprows.h"
#include "dovid/livetrips/livetripspagerules.h"
#include "platform/map/mapview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

QFont smallMuted() {
  return AppTheme::systemFont(12);
}

// A small card on the field background with a 1 pt field border (the notices over the map).
class NoticeCard : public QWidget {
public:
  explicit NoticeCard(QWidget *parent = nullptr) : QWidget(parent) {
    // The layout belongs to the card. Users fetch it with layout() and cast it to QVBoxLayout, so
    // it has to stay a vertical one.
    auto *layout = columnLayout(this, 2, {12, 8, 12, 8});
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen of width 1 is centred on its path. Inset by 0.5 the border covers exactly the
    // outermost pixel; without the inset its outer half would be cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, AppTheme::Colors::fieldBackground().color());
    painter.setPen(QPen(AppTheme::Colors::fieldBorder().color(), 1));
    painter.drawPath(path);
  }
};

// The field behind the list's search: field background, radius 8, 1 pt border.
class SearchFrame : public NoticeCard {
public:
  using NoticeCard::NoticeCard;
};

// Has no parent yet; the layout it is added to gives it one.
QLabel *symbolLabel(const QString &symbol, const QColor &tint, int size) {
  auto *label = Symbols::label(symbol, tint, size);
  label->setFixedSize(size + 2, size + 2);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A holder whose single child is swapped.
QWidget *holder() {
  auto *widget = new QWidget;
  // The row leaves 8 between its children, which matters for the map card: with a focused trip
  // syncMap() puts both a count and an action here.
  auto *layout = rowLayout(widget, 8);
  return widget;
}

// A card whose content takes all the height the card gets.
ConsoleCard *fillingCard(const QString &title, QWidget *trailing, QWidget *content) {
  auto *card = new ConsoleCard(title, trailing, content);
  QVBoxLayout *layout = card->contentLayout();
  // A spacer at the end would share the spare height with the content. takeAt() hands over
  // ownership of the item, so it is deleted here.
  if (layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem())
    delete layout->takeAt(layout->count() - 1);
  // Works only while the content sits directly in the card's content layout, as setStretchFactor()
  // does not search nested ones.
  layout->setStretchFactor(content, 1);
  return card;
}

} // namespace

LiveTripsView::LiveTripsView(LiveTripStore &store, FleetPlaceNameStore *placeNames,
                             LiveTripsViewInputs inputs, QWidget *parent)
    : QWidget(parent), m_store(store), m_storeGuard(&store), m_placeNames(placeNames),
      m_inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("LiveTripsView"));
  // Without filling, a child widget lets its parent's background through and the palette colour
  // below would not show.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::pageBackground().color());
  setPalette(palette);

  auto *page = columnLayout(this, 0);
  m_header = new TelmokarHeader(QStringLiteral("Live-Fahrten"), std::nullopt, {},
                                m_inputs.headerControls, {}, std::nullopt, {}, this);
  page->addWidget(m_header);

  // Two pages in one stack: sync() switches between loading and loaded, and the loaded page is
  // built now even when there is nothing to show yet.
  m_pages = new QStackedWidget(this);
  page->addWidget(m_pages, 1);
  m_loadingPage = new QWidget;
  auto *loadingLayout = new QVBoxLayout(m_loadingPage);
  loadingLayout->setAlignment(Qt::AlignCenter);
  m_pages->addWidget(m_loadingPage);

  m_loadedPage = new QWidget;
  auto *loaded = columnLayout(m_loadedPage, 16, {24, 20, 24, 20});
  m_loadedLayout = loaded;
  loaded->addWidget(buildStatusBar());
  m_liveRow = new QWidget;
  auto *liveRow = rowLayout(m_liveRow, 16);
  // The side column has a fixed width, so the map card takes all further width of the window.
  // Inside the column the list card stretches and the detail keeps its natural height.
  m_sideColumn = new QWidget;
  m_sideColumn->setFixedWidth(360);
  auto *side = columnLayout(m_sideColumn, 16);
  m_activeCard = buildActiveCard();
  side->addWidget(m_activeCard, 1);
  m_detailHolder = new QWidget;
  auto *detail = new QVBoxLayout(m_detailHolder);
  detail->setContentsMargins(0, 0, 0, 0);
  side->addWidget(m_detailHolder);
  liveRow->addWidget(m_sideColumn);
  m_mapCard = buildMapCard();
  liveRow->addWidget(m_mapCard, 1);
  loaded->addWidget(m_liveRow, 1);
  m_finishedCard = buildFinishedCard();
  loaded->addWidget(m_finishedCard);
  m_pages->addWidget(m_loadedPage);

  connect(&m_store, &LiveTripStore::changed, this, &LiveTripsView::storeChanged);
  connect(&m_store, &LiveTripStore::liveTripsChanged, this, &LiveTripsView::tripsChanged);
  // Names arrive on their own, after the trips. Only the list and the detail show them, so the map
  // and the finished trips are left alone.
  if (m_placeNames)
    connect(m_placeNames, &FleetPlaceNameStore::placeNamesChanged, this, [this] {
      syncList();
      syncDetail();
    });
  // One timer for everything that runs on between polls: the check line, durations, details.
  m_tick.setInterval(1000);
  connect(&m_tick, &QTimer::timeout, this, &LiveTripsView::tick);
  m_tick.start();

  m_polling = LiveTripPolling::whileShown(m_store, this, isVisible());
  // Start from the trips already there, so storeChanged() compares its first list with what the
  // page shows.
  for (const LiveTrip &trip : m_store.liveTrips())
    m_tripIDs << trip.tripID;
  // Trips that were loaded before this page existed sent it no signal; their place names are asked
  // for here.
  tripsChanged();
  sync();
}

void LiveTripsView::setHeaderControls(FleetHeaderControls controls) {
  // The copy is made before the header gets the original by move; the other way round an emptied
  // value could be stored.
  m_inputs.headerControls = controls;
  m_header->setControls(std::move(controls));
}

LiveTripsView::~LiveTripsView() {
  // Stopping the polling ends its requests at once and the store publishes that; this page
  // must hear nothing of it while it is being taken apart.
  // The window may have let its stores go first.
  if (m_storeGuard) disconnect(m_storeGuard, nullptr, this, nullptr);
  if (m_placeNames) disconnect(m_placeNames, nullptr, this, nullptr);
  delete m_polling.data();
}

void LiveTripsView::setWindowData(QHash<qint64, Trip> tripDetails,
                                  FleetFinishedTripsSummary finishedTrips,
                                  std::optional<MapCoordinate> referenceLocation) {
  // Compared before the new values replace the old ones. The finished card is rebuilt only for a
  // real difference, so an unrelated window update leaves its rows and their hover state in place.
  const bool finishedChanged =
      finishedTrips.trips != m_inputs.finishedTrips.trips ||
      finishedTrips.isToday != m_inputs.finishedTrips.isToday ||
      finishedTrips.lastFinishedAt != m_inputs.finishedTrips.lastFinishedAt ||
      finishedTrips.state != m_inputs.finishedTrips.state;
  const bool placeChanged = referenceLocation != m_inputs.referenceLocation;
  m_inputs.tripDetails = std::move(tripDetails);
  m_inputs.finishedTrips = std::move(finishedTrips);
  m_inputs.referenceLocation = referenceLocation;
  // Until the first load the values are only kept; the sync() that follows the load uses them.
  if (!m_store.hasLoaded()) return;
  // Runs without a comparison, since the logbook record of the displayed trip may have changed.
  syncDetail();
  if (finishedChanged) syncFinished();
  // The reference location decides only where the placeholder looks. A map with live positions is
  // not touched by it.
  if (placeChanged && m_placeholder) syncMap();
}

std::optional<QString> LiveTripsView::placeName(qint64 tripID) const {
  if (!m_placeNames) return std::nullopt;
  return trimmedPlaceName(m_placeNames->placeName(tripID));
}

QList<LiveActiveTripRow *> LiveTripsView::activeRows() const {
  // Rows of earlier drawings may still wait for their deletion: only the listed ones count.
  QList<LiveActiveTripRow *> rows;
  // The layout also holds dividers, the closing stretch and perhaps the hint that nothing matched.
  // The cast yields null for these, and for the stretch, which has no widget.
  for (int i = 0; i < m_listLayout->count(); ++i)
    if (auto *row = qobject_cast<LiveActiveTripRow *>(m_listLayout->itemAt(i)->widget()))
      rows << row;
  return rows;
}

QString LiveTripsView::checkLineText() const {
  return m_checkLine->text();
}

// ---- Store changes --------------------------------------------------------------------

void LiveTripsView::storeChanged() {
  QList<qint64> ids;
  for (const LiveTrip &trip : m_store.liveTrips())
    ids << trip.tripID;
  // The order counts as well: the same trips in another order are taken as a change, which costs
  // no more than one more look at the focus.
  if (ids != m_tripIDs) {
    // Stored before clearFocus() calls into the store. Should the store publish a change from
    // there, the nested call finds equal ids and does not clear a second time.
    m_tripIDs = ids;
    // The focused trip has ended or left the list. Without this the focus would point at nothing,
    // while the map kept asking for its track.
    if (m_focusTripID && !ids.contains(*m_focusTripID)) clearFocus();
  }
  sync();
}

void LiveTripsView::tripsChanged() {
  if (!m_placeNames) return;
  // Covers all open trips, not just those the search shows, because the detail needs a name even
  // when its row is filtered out.
  m_placeNames->resolve(fleetPlaceQueries(m_store.liveTrips()));
}

void LiveTripsView::sync() {
  syncHeader();
  // The page is chosen before the early return below, so widgets of the loaded page are not filled
  // while there is no data.
  m_pages->setCurrentWidget(m_store.hasLoaded() ? m_loadedPage : m_loadingPage);
  if (!m_store.hasLoaded()) {
    QLayout *layout = m_loadingPage->layout();
    clearLayout(layout);
    // Reached only before the first successful load. A later failure keeps the loaded page and
    // appears in its status bar.
    if (m_store.errorMessage()) {
      layout->addWidget(new TelmokarEmptyState(
          QStringLiteral("Live-Daten nicht erreichbar"), *m_store.errorMessage(),
          QStringLiteral("antenna.radiowaves.left.and.right.slash")));
    } else {
      auto *row = new QWidget;
      auto *line = new QHBoxLayout(row);
      line->addWidget(new ActivitySpinner(16));
      line->addWidget(new DesignText(QStringLiteral("Live-Fahrten werden geladen …"),
                                     AppTheme::systemFont(13), AppTheme::Colors::textSecondary()));
      row->setAccessibleName(QStringLiteral("Live-Fahrten werden geladen …"));
      layout->addWidget(row);
    }
    return;
  }
  // With trips under way the list and the detail stand beside the map; with none the map takes the
  // full width and today's finished trips appear below it.
  const bool live = !m_store.liveTrips().isEmpty();
  m_sideColumn->setVisible(live);
  m_finishedCard->setVisible(!live);
  syncStatusBar();
  syncList();
  syncDetail();
  syncMap();
  syncFinished();
}

void LiveTripsView::syncHeader() {
  QList<TelmokarHeaderSummaryItem> summary;
  // Before the first load the summary stays empty, as a zero would claim that no vehicle is under
  // way.
  if (m_store.hasLoaded()) {
    const QList<LiveTrip> &trips = m_store.liveTrips();
    // After a failed refresh the page keeps the last list and says so in its status line; the
    // count is that list's, as the list and the map below show it.
    summary.append({QStringLiteral("moving"), int(trips.size()),
                    QStringLiteral("Fahrzeug unterwegs"), QStringLiteral("Fahrzeuge unterwegs")});
    const auto stale = std::count_if(trips.begin(), trips.end(), [](const LiveTrip &trip) {
      return trip.liveStatus() == LiveTripStatus::stale;
    });
    // The warning item is left out at zero. Five trips with two stale ones give 5 under way and 2
    // stale; the stale ones are counted in both.
    if (stale > 0)
      summary.append({QStringLiteral("stale"), int(stale), QStringLiteral("Position veraltet"),
                      QStringLiteral("Positionen veraltet"), TelmokarStatus::warning});
  }
  m_header->setSummary(summary);
  // The header keeps the callback, so it holds a guarded pointer and does nothing once the page is
  // gone.
  QPointer<LiveTripsView> self(this);
  m_header->setRefresh({QStringLiteral("Live-Fahrten aktualisieren"), m_isManualRefreshing, [self] {
                          if (self) self->refreshByHand();
                        }});
}

// ---- Status bar -----------------------------------------------------------------------

QWidget *LiveTripsView::buildStatusBar() {
  auto *bar = new QWidget;
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  auto *lines = new QVBoxLayout;
  lines->setSpacing(2);
  auto *title = new QHBoxLayout;
  title->setSpacing(8);
  m_statusDot = new DotView(AppTheme::Colors::green(), 7);
  title->addWidget(m_statusDot, 0, Qt::AlignVCenter);
  m_statusTitle = new DesignText(QString(), AppTheme::systemFont(14, QFont::Medium),
                                 AppTheme::Colors::textPrimary());
  title->addWidget(m_statusTitle, 1);
  lines->addLayout(title);
  QFont digits = smallMuted();
  m_checkLine = new DesignText(QString(), digits, AppTheme::Colors::textSecondary());
  // 15 is the dot's 7 plus the spacing of 8, so this line starts exactly below the title text. The
  // error line uses the same inset.
  m_checkLine->setContentsMargins(15, 0, 0, 0);
  lines->addWidget(m_checkLine);
  m_errorLine = new QWidget;
  auto *error = rowLayout(m_errorLine, 6, {15, 0, 0, 0});
  error->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle"),
                               AppTheme::Colors::orange().color(), 11),
                   0, Qt::AlignTop);
  error->addWidget(new DesignText(QStringLiteral("Live-Daten konnten nicht aktualisiert werden."),
                                  AppTheme::textStyle(TextStyle::caption),
                                  AppTheme::Colors::orange()),
                   0, Qt::AlignTop);
  // The reason itself, so the user can tell a refused key from a server fault.
  m_errorText = new DesignText(QString(), AppTheme::textStyle(TextStyle::caption),
                               AppTheme::Colors::textPrimary());
  m_errorText->setObjectName(QStringLiteral("liveRefreshFailure"));
  m_errorText->setLineLimit(2);
  error->addWidget(m_errorText, 1);
  lines->addWidget(m_errorLine);
  row->addLayout(lines, 1);
  row->addSpacing(16);
  QPointer<LiveTripsView> self(this);
  auto *all = new TelmokarTextAction(QStringLiteral("Alle Fahrten"), true,
                                     TelmokarTextAction::Tone::accent, std::nullopt, [self] {
                                       // The handler is looked up at the click, so an unset one
                                       // simply does nothing.
                                       if (self && self->m_inputs.onOpenAllTrips)
                                         self->m_inputs.onOpenAllTrips();
                                     });
  row->addWidget(all, 0, Qt::AlignTop);
  return bar;
}

void LiveTripsView::syncStatusBar() {
  const bool live = !m_store.liveTrips().isEmpty();
  // An error is tested first and wins over open trips, here and in the title, so dot and text
  // agree.
  m_statusDot->setColor(m_store.errorMessage() ? AppTheme::Colors::orange()
                        : live                 ? AppTheme::Colors::accent()
                                               : AppTheme::Colors::green());
  // A failed refresh leaves the last trips on screen, but the system is not known to be live.
  m_statusTitle->setText(m_store.errorMessage() ? QStringLiteral("Live-Daten nicht verfügbar")
                         : live                 ? QStringLiteral("Live-System aktiv")
                                                : QStringLiteral("Live-System bereit"));
  // tick() sets the same text once a second from the same arguments; a change to one call must be
  // made in the other.
  m_checkLine->setText(liveCheckLineText(m_store.lastSuccessfulRefresh(), now(),
                                         m_store.liveTrips(), m_store.errorMessage().has_value()));
  m_errorText->setText(m_store.errorMessage().value_or(QString()));
  m_errorLine->setVisible(m_store.errorMessage().has_value());
  // The visible reason is limited to two lines; the tooltip carries all of it.
  m_errorLine->setToolTip(m_store.errorMessage().value_or(QString()));
}

// ---- Active list ----------------------------------------------------------------------

QWidget *LiveTripsView::buildActiveCard() {
  auto *content = new QWidget;
  auto *column = columnLayout(content, 0);

  auto *frame = new SearchFrame;
  auto *search = new QHBoxLayout;
  search->setSpacing(8);
  search->addWidget(
      symbolLabel(QStringLiteral("magnifyingglass"), AppTheme::Colors::secondary().color(), 12));
  m_searchEdit = new QLineEdit;
  m_searchEdit->setFrame(false);
  m_searchEdit->setPlaceholderText(QStringLiteral("Kennzeichen, Fahrzeug oder Fahrer"));
  m_searchEdit->setAccessibleName(QStringLiteral("Fahrzeuge durchsuchen"));
  m_searchEdit->setFont(AppTheme::systemFont(14, QFont::Medium));
  m_searchEdit->setStyleSheet(QStringLiteral("background: transparent;"));
  search->addWidget(m_searchEdit, 1);
  m_clearSearch = new QToolButton;
  m_clearSearch->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"),
                                       AppTheme::Colors::secondary().color(), 13));
  m_clearSearch->setAutoRaise(true);
  m_clearSearch->setToolTip(QStringLiteral("Suche zurücksetzen"));
  m_clearSearch->setAccessibleName(QStringLiteral("Suche zurücksetzen"));
  m_clearSearch->hide();
  search->addWidget(m_clearSearch);
  // The frame's own layout supplies the inner margins; the search row is nested in it rather than
  // replacing it.
  qobject_cast<QVBoxLayout *>(frame->layout())->addLayout(search);
  auto *searchInset = new QWidget;
  auto *inset = new QVBoxLayout(searchInset);
  inset->setContentsMargins(16, 8, 16, 8);
  inset->addWidget(frame);
  column->addWidget(searchInset);
  column->addWidget(new DashboardListSeparator);

  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The list may grow only downwards; long texts have to fit the width of the column.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAccessibleName(QStringLiteral("Fahrzeuge unterwegs"));
  auto *list = new QWidget;
  list->setAutoFillBackground(false);
  // The layout is installed before setWidget(), since Qt does not show a scroll area's widget
  // whose layout is added later.
  m_listLayout = columnLayout(list, 0);
  scroll->setWidget(list);
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  // Fires for typed text and for clear() alike, so the reset button needs no update code of its
  // own. The search narrows the list only; detail and map keep showing what they did.
  connect(m_searchEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    m_vehicleSearchText = text;
    m_clearSearch->setVisible(!text.isEmpty());
    syncList();
  });
  connect(m_clearSearch, &QToolButton::clicked, this, [this] { m_searchEdit->clear(); });

  // Filled by syncList(), which replaces its content with each new count.
  m_activeCountHolder = holder();
  return fillingCard(QStringLiteral("UNTERWEGS"), m_activeCountHolder, content);
}

void LiveTripsView::syncList() {
  const QList<LiveTrip> &trips = m_store.liveTrips();
  // The search applies to `shown` alone. With five trips and two matches the head reads "2 / 5".
  const QList<LiveTrip> shown = filteredLiveTrips(trips, m_vehicleSearchText);
  clearLayout(m_activeCountHolder->layout());
  m_activeCountHolder->layout()->addWidget(
      consoleHeadMeta(liveActiveCountText(trips.size(), shown.size())));

  // Chosen from all trips, not from the filtered ones, so narrowing the search to a single row
  // does not select it.
  const auto displayed = liveDisplayedTrip(trips, m_focusTripID);
  // The rows are rebuilt because their detail text and selection are fixed when they are made.
  clearLayout(m_listLayout);
  if (shown.isEmpty()) {
    auto *none = new DesignText(QStringLiteral("Keine passenden Fahrzeuge"), smallMuted(),
                                AppTheme::Colors::textSecondary());
    none->setContentsMargins(16, 12, 16, 12);
    m_listLayout->addWidget(none);
  }
  QPointer<LiveTripsView> self(this);
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const LiveTrip &trip = shown.at(i);
    // A divider goes before each row but the first, so none is left hanging at the end. It is
    // wrapped in a widget to get side margins.
    if (i > 0) {
      auto *divider = new QWidget;
      auto *line = new QHBoxLayout(divider);
      line->setContentsMargins(16, 0, 16, 0);
      line->addWidget(new DashboardListSeparator);
      m_listLayout->addWidget(divider);
    }
    // The action keeps a copy of the trip, as `shown` ends with this method. A click comes back
    // here through focusTrip() and sync(), so the clicked row leaves the layout while its own
    // handler is still running; it must not be destroyed on the spot.
    m_listLayout->addWidget(new LiveActiveTripRow(
        trip, placeName(trip.tripID), displayed && displayed->tripID == trip.tripID,
        [self, trip] {
          if (self) self->focusTrip(trip);
        },
        now()));
  }
  // Holds a short list at the top instead of spreading its rows over the height.
  m_listLayout->addStretch(1);
}

// ---- Detail ---------------------------------------------------------------------------

void LiveTripsView::syncDetail() {
  QLayout *layout = m_detailHolder->layout();
  clearLayout(layout);
  // The old panel went with its card in the line above. Reset here so that tick() does not write
  // to it, above all when no new panel follows.
  m_detailPanel = nullptr;
  const auto trip = liveDisplayedTrip(m_store.liveTrips(), m_focusTripID);
  if (!trip) {
    auto *hint = new DesignText(QStringLiteral("Fahrt auswählen, um Details zu sehen."),
                                smallMuted(), AppTheme::Colors::textSecondary());
    hint->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(hint);
    return;
  }
  // A trip may have no record in the window's data yet; the panel is then built without one and
  // shows a dash for the route.
  std::optional<Trip> logbook;
  if (const auto it = m_inputs.tripDetails.constFind(trip->tripID);
      it != m_inputs.tripDetails.constEnd())
    logbook = *it;
  m_detailPanel = new LiveTripDetailPanel(*trip, logbook, placeName(trip->tripID), now());
  QWidget *trailing = nullptr;
  // A trip can be on display without a focus, when it is the only one under way. The way back to
  // all vehicles is offered only when there is a focus to give up.
  const bool focused = m_focusTripID && *m_focusTripID == trip->tripID;
  if (focused) {
    QPointer<LiveTripsView> self(this);
    trailing = new ConsoleHeadAction(QStringLiteral("Alle Fahrzeuge"), [self] {
      if (self) self->clearFocus();
    });
  }
  layout->addWidget(new ConsoleCard(QStringLiteral("FAHRTDETAILS"), trailing, m_detailPanel));
}

// ---- Map ------------------------------------------------------------------------------

QWidget *LiveTripsView::buildMapCard() {
  // Holds either the placeholder or the live map; syncMap() decides which and puts it in.
  m_mapPanel = new QWidget;
  auto *panel = new QVBoxLayout(m_mapPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  m_mapMetaHolder = holder();
  return fillingCard(QStringLiteral("LIVE-POSITIONEN"), m_mapMetaHolder, m_mapPanel);
}

QWidget *LiveTripsView::buildPlaceholderMap() {
  // The dashboard map's last area, read and never written here.
  const StoredFleetArea stored = StoredFleetArea::read();
  const LivePlaceholderRegion region = livePlaceholderRegion(
      m_inputs.referenceLocation, stored.latitude, stored.longitude, stored.spanMeters);
  auto *map = new platform::map::MapView;
  // A picture of the area only: there is nothing on it to select, and the user cannot move it.
  map->setInteractive(false);
  map->setAccessibleName(QStringLiteral("Karte ohne Positionen"));
  map->setRegion(
      platform::map::regionWithDistance(region.center, region.spanMeters, region.spanMeters));

  // A child of the map but not part of a layout, so it floats over the map and has to be sized and
  // placed by hand below.
  auto *card = new NoticeCard(map);
  auto *layout = qobject_cast<QVBoxLayout *>(card->layout());
  // syncMap() calls this only when no trip has a position, so the number of open trips is also the
  // number still waiting.
  const qsizetype listed = m_store.liveTrips().size();
  if (listed > 0) {
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(new DotView(AppTheme::Colors::secondary(), 7));
    title->addWidget(new DesignText(QStringLiteral("GPS wird initialisiert"),
                                    AppTheme::systemFont(12, QFont::Medium),
                                    AppTheme::Colors::textPrimary()));
    layout->addLayout(title);
    layout->addWidget(new DesignText(liveWaitingCountText(listed), smallMuted(),
                                     AppTheme::Colors::textSecondary()));
  } else {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *symbol = symbolLabel(
        QStringLiteral("car.side"),
        [] {
          QColor c = AppTheme::Colors::accent().color();
          c.setAlphaF(0.75);
          return c;
        }(),
        15);
    // Replaces the 17 by 17 that symbolLabel() set for a symbol of 15, to leave room for the
    // tinted square around it.
    symbol->setFixedSize(30, 30);
    QColor wash = AppTheme::Colors::accent().color();
    wash.setAlphaF(0.08);
    symbol->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::styleSheetColor(wash)));
    row->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new DesignText(QStringLiteral("Keine Fahrt aktiv"),
                                    AppTheme::systemFont(14, QFont::Medium),
                                    AppTheme::Colors::textPrimary()));
    texts->addWidget(new DesignText(QStringLiteral("Neue Fahrten erscheinen hier automatisch."),
                                    smallMuted(), AppTheme::Colors::textSecondary()));
    row->addLayout(texts);
    layout->addLayout(row);
  }
  // Only after all content is in, since the size is taken from it once and no layout corrects it
  // later.
  card->adjustSize();
  card->move(12, 12);
  card->setAccessibleName(listed > 0 ? liveWaitingCountText(listed)
                                     : QStringLiteral("Keine Fahrt aktiv"));
  return map;
}

void LiveTripsView::syncMap() {
  const QList<LiveTrip> &trips = m_store.liveTrips();
  clearLayout(m_mapMetaHolder->layout());
  if (!trips.isEmpty())
    m_mapMetaHolder->layout()->addWidget(
        consoleHeadMeta(QString::number(trips.size()) + QStringLiteral(" unterwegs")));
  // liveDisplayedTrip() alone does not prove a focus, as it falls back to the only trip. If the
  // focused trip 7 is gone and 9 is the only one left, 9 is displayed, but no action belongs here.
  if (liveDisplayedTrip(trips, m_focusTripID) && m_focusTripID &&
      std::any_of(trips.begin(), trips.end(),
                  [this](const LiveTrip &trip) { return trip.tripID == *m_focusTripID; })) {
    QPointer<LiveTripsView> self(this);
    m_mapMetaHolder->layout()->addWidget(
        new ConsoleHeadAction(QStringLiteral("Alle Fahrzeuge"), [self] {
          if (self) self->clearFocus();
        }));
  }
  m_mapPanel->setMinimumHeight(trips.isEmpty() ? 380 : 320);

  const bool positioned = livePositionedTripCount(trips) > 0;
  // The last position is gone or none has come yet. The live map is dropped, and the placeholder
  // is built anew each time, because its waiting count and region are fixed when it is made.
  if (!positioned) {
    if (m_liveMap) {
      // Deleted later, not at once: a selection on the map leads here through focusTrip() and
      // sync(), while the map is still sending its signal.
      m_liveMap->deleteLater();
      m_liveMap = nullptr;
    }
    if (m_placeholder) m_placeholder->deleteLater();
    m_placeholder = buildPlaceholderMap();
    m_mapPanel->layout()->addWidget(m_placeholder);
    return;
  }
  if (m_placeholder) {
    m_placeholder->deleteLater();
    m_placeholder = nullptr;
  }
  // The number the map was made with differs from the current one after clearFocus(), and the map
  // is replaced. Otherwise the same map is kept and fed below, so a poll does not build a new one.
  if (m_liveMap && m_liveMap->property("identity").toInt() != m_mapIdentity) {
    m_liveMap->deleteLater();
    m_liveMap = nullptr;
  }
  if (!m_liveMap) {
    m_liveMap = new FleetLiveMap(true);
    m_liveMap->setProperty("identity", m_mapIdentity);
    m_liveMap->setMapInsetLeading(0);
    m_liveMap->setFitsSelectedRoute(false);
    m_liveMap->setAccessibleName(QStringLiteral("Live-Karte"));
    connect(m_liveMap, &FleetLiveMap::onSelect, this, &LiveTripsView::focusTrip);
    m_mapPanel->layout()->addWidget(m_liveMap);
  }
  // The focus comes first, then the store's selection; liveMapRoutePoints() applies the same order
  // to the track.
  const std::optional<qint64> selected = m_focusTripID ? m_focusTripID : m_store.selectedTripID();
  m_liveMap->setTrips(trips);
  m_liveMap->setSelectedTripID(selected);
  m_liveMap->setRoutePoints(liveMapRoutePoints(m_focusTripID, m_store.selectedTripID(),
                                               m_store.routeTripID(), m_store.routePoints()));
  // focusTrip() raises this number, so picking the same trip again still gives the map a new value
  // although the selected id is unchanged. Between picks the same number is passed.
  m_liveMap->setFollowTrigger(m_liveFocusTrigger);
}

// ---- Finished trips -------------------------------------------------------------------

QWidget *LiveTripsView::buildFinishedCard() {
  m_finishedContent = new QWidget;
  new QVBoxLayout(m_finishedContent);
  m_finishedCountHolder = holder();
  return new ConsoleCard(QStringLiteral("HEUTE ABGESCHLOSSEN"), m_finishedCountHolder,
                         m_finishedContent);
}

void LiveTripsView::syncFinished() {
  const FleetFinishedTripsSummary &summary = m_inputs.finishedTrips;
  const bool known = summary.state == FinishedTripsState::loaded;
  // Rows appear only when the trips are loaded, are today's and are not empty. Trips of an earlier
  // day lead to the note at the end of this method instead.
  const bool listed = known && summary.isToday && !summary.trips.isEmpty();
  clearLayout(m_finishedCountHolder->layout());
  if (listed)
    m_finishedCountHolder->layout()->addWidget(
        consoleHeadMeta(liveFinishedCountText(summary.trips.size())));
  QLayout *layout = m_finishedContent->layout();
  clearLayout(layout);
  if (listed) {
    // Set on every run because the layout is reused: the rows bring padding of their own and need
    // less margin than the notes below.
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(0);
    const qsizetype count = std::min<qsizetype>(5, summary.trips.size());
    for (qsizetype i = 0; i < count; ++i) {
      // A copy for the row's action, since `summary` refers to m_inputs, whose content
      // setWindowData() replaces.
      const FleetFinishedTrip trip = summary.trips.at(i);
      QPointer<LiveTripsView> self(this);
      layout->addWidget(new LiveFinishedTripRow(trip, i > 0, [self, trip] {
        if (self && self->m_inputs.onOpenTrip) self->m_inputs.onOpenTrip(trip);
      }));
    }
    return;
  }
  layout->setContentsMargins(16, 16, 16, 16);
  auto *row = new QWidget;
  auto *line = rowLayout(row, 12);
  // Whether a trip ended today is known only once the window's trips have answered.
  if (summary.state == FinishedTripsState::loading) {
    line->addWidget(new ActivitySpinner(16), 0, Qt::AlignTop);
    line->addWidget(new DesignText(QStringLiteral("Fahrten werden geladen …"), smallMuted(),
                                   AppTheme::Colors::textSecondary()),
                    1);
    layout->addWidget(row);
    return;
  }
  // A failure must not end in the note below, which would state that no trip was finished today.
  if (summary.state == FinishedTripsState::failed) {
    line->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle"),
                                AppTheme::Colors::systemRed().color(), 16),
                    0, Qt::AlignTop);
    line->addWidget(new DesignText(QStringLiteral("Die Fahrten konnten nicht geladen werden."),
                                   AppTheme::systemFont(14, QFont::Medium),
                                   AppTheme::Colors::systemRed()),
                    1);
    layout->addWidget(row);
    return;
  }
  line->addWidget(
      symbolLabel(QStringLiteral("checkmark.circle"), AppTheme::Colors::textTertiary().color(), 16),
      0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new DesignText(QStringLiteral("Heute noch keine Fahrt abgeschlossen"),
                                  AppTheme::systemFont(14, QFont::Medium),
                                  AppTheme::Colors::textPrimary()));
  // Left out when the summary knows no earlier end, and the note stands alone.
  if (const auto last = summary.lastTripEndedText(m_inputs.clock))
    texts->addWidget(new DesignText(*last, smallMuted(), AppTheme::Colors::textSecondary()));
  line->addLayout(texts, 1);
  layout->addWidget(row);
}

// ---- Focus and refresh ----------------------------------------------------------------

void LiveTripsView::focusTrip(const LiveTrip &trip) {
  // The focus is set before the store is called, so a change published from there already draws
  // the new pick.
  m_focusTripID = trip.tripID;
  m_store.selectTrip(trip.tripID);
  ++m_liveFocusTrigger;
  // Needs the selection made above, as it loads the route of the selected trip. It is not awaited:
  // the page is redrawn at once, and until the points belong to this trip liveMapRoutePoints()
  // draws no track.
  m_store.loadSelectedRoute();
  sync();
}

void LiveTripsView::clearFocus() {
  m_focusTripID.reset();
  // With a single trip the store's selection stays, because the page goes on displaying that trip
  // without a focus.
  if (m_store.liveTrips().size() >= 2) m_store.selectTrip(std::nullopt);
  // Makes syncMap() replace the live map, so its view starts afresh instead of staying on the trip
  // just left.
  ++m_mapIdentity;
  sync();
}

void LiveTripsView::refreshByHand() {
  // Sets the flag and reads its old value in one step; a second press during a running refresh
  // ends here.
  if (std::exchange(m_isManualRefreshing, true)) return;
  syncHeader();
  // Not tied to the page: the refresh ends even when the page is left meanwhile.
  QPointer<LiveTripsView> self(this);
  QPointer<LiveTripStore> store(&m_store);
  // The pointers are parameters, not captures: parameters are copied into the coroutine, while
  // captures would die with this temporary lambda at the first suspension.
  [](QPointer<LiveTripsView> self, QPointer<LiveTripStore> store) -> QCoro::Task<> {
    if (store) co_await store->refresh();
    // Tested again, as the store may have gone during the wait above. The route follows the
    // refresh, so it is loaded against the new list.
    if (store) co_await store->loadSelectedRoute();
    // When the page has gone there is no flag to reset and no header to update; the refresh itself
    // is done by then.
    if (!self) co_return;
    self->m_isManualRefreshing = false;
    self->syncHeader();
  }(self, store);
}

void LiveTripsView::tick() {
  // Before the first load the texts updated here are not on screen.
  if (!m_store.hasLoaded()) return;
  // The time since the refresh counts on, but the GPS age in the same line stays as received: "vor
  // 3 s" becomes "vor 4 s" beside an unchanged "GPS vor 5 s".
  m_checkLine->setText(liveCheckLineText(m_store.lastSuccessfulRefresh(), now(),
                                         m_store.liveTrips(), m_store.errorMessage().has_value()));
  for (LiveActiveTripRow *row : activeRows())
    row->setNow(now());
  // Null while no trip is displayed and only the hint is shown.
  if (m_detailPanel) m_detailPanel->setNow(now());
}
