/*
 * Shows the open trips of the live trip store as one of four contents: loading, unreachable, a
 * focus card for a single trip, or a roster. Store signals and setInputs both lead to sync, which
 * reads the store afresh, updates the head and the warning, chooses the content and hands the
 * trips on. showContent swaps the body widget when the kind of content changes, and syncRoster
 * then matches rows to trips by trip id. In the other direction, a row click asks the store to
 * select its trip, while the links call the page's callbacks.
 */
#include "dovid/dashboard/unterwegspanel.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "dovid/dashboard/dashboardtheme.h"
#include "dovid/dashboard/vehiclefocusview.h"
#include "dovid/livemap/fleetrosterrow.h"
#include "dovid/livetripdata/livetripstore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace DashboardTheme;

namespace {

// Sort key for rosterOrder; a lower number comes first. The switch has no default, so a compiler
// that checks enum switches can report a status added later. Unknown leaves the switch and gets 3.
int statusRank(LiveTripStatus status) {
  switch (status) {
  case LiveTripStatus::stale:
    return 0;
  case LiveTripStatus::live:
    return 1;
  case LiveTripStatus::waiting:
    return 2;
  case LiveTripStatus::unknown:
    break;
  }
  return 3;
}

// "Live-Ansicht ↗" in the caption font: the text is the link, the arrow says where it leads.
QWidget *liveLink(std::function<void()> open) {
  auto *link = new QWidget;
  auto *row = rowLayout(link, 4 - TelmokarTextAction::kOutset);
  auto *action =
      new TelmokarTextAction(QStringLiteral("Live-Ansicht"), false,
                             TelmokarTextAction::Tone::accent, std::nullopt, std::move(open));
  action->setFont(AppTheme::Typography::caption());
  action->setAccessibleName(QStringLiteral("Live-Ansicht"));
  row->addWidget(action);
  row->addWidget(symbol(QStringLiteral("arrow.up.right"), AppTheme::Colors::accent(), 11));
  return link;
}

// A symbol and a text side by side; the text's label is returned for its help text.
QWidget *symbolLine(const QString &symbolName, QLabel *text, const ThemeColor &color) {
  auto *line = new QWidget;
  auto *row = rowLayout(line, 6);
  row->addWidget(symbol(symbolName, color, 13), 0, Qt::AlignTop);
  // Long text wraps, and the symbol's top alignment keeps it beside the first row of text.
  text->setWordWrap(true);
  row->addWidget(text, 1);
  return line;
}

} // namespace

// Sorts a copy, so the store's list keeps its own order. The sort must be stable to keep equal
// ranks as they came: waiting A, live B, stale C, live D becomes C, B, D, A.
QList<LiveTrip> DashboardUnterwegsPanel::rosterOrder(const QList<LiveTrip> &trips) {
  QList<LiveTrip> ordered = trips;
  std::stable_sort(ordered.begin(), ordered.end(), [](const LiveTrip &a, const LiveTrip &b) {
    return statusRank(a.liveStatus()) < statusRank(b.liveStatus());
  });
  return ordered;
}

// The store is held twice: as a reference for use, and as a QPointer that turns null once the
// store is destroyed. sync and the click handlers test the pointer before they touch the
// reference.
DashboardUnterwegsPanel::DashboardUnterwegsPanel(LiveTripStore &store,
                                                 std::function<void()> onOpenLivePage,
                                                 std::function<void(qint64)> onOpenVehicle,
                                                 const platform::DayClock &clock, QWidget *parent)
    : QWidget(parent), m_store(store), m_storeGuard(&store),
      m_onOpenLivePage(std::move(onOpenLivePage)), m_onOpenVehicle(std::move(onOpenVehicle)),
      m_clock(clock) {
  setAccessibleName(QStringLiteral("Unterwegs"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *panel = new ConsolePanel(ConsoleSurfaceLevel::operative);
  outer->addWidget(panel);
  QVBoxLayout *column = panel->contentLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QPointer<DashboardUnterwegsPanel> self(this);
  auto *trailing = new QWidget;
  auto *trailingRow = rowLayout(trailing, 0);
  QFont countFont = textFont(11, QFont::DemiBold);
  m_count = label(QString(), countFont, mutedText());
  trailingRow->addWidget(m_count);
  trailingRow->addSpacing(8);
  trailingRow->addStretch(1);
  m_liveLink = liveLink([self] {
    if (self && self->m_onOpenLivePage) self->m_onOpenLivePage();
  });
  trailingRow->addWidget(m_liveLink);
  auto *head = new ConsoleColumnHead(QStringLiteral("UNTERWEGS"), false, trailing);
  // The count follows the title and the link keeps to the head's end.
  if (auto *headRow = qobject_cast<QHBoxLayout *>(head->layout())) {
    // With the end spacer gone, `trailing` takes the free width and its own stretch pushes the
    // link outwards. takeAt hands the item over to the caller, hence the delete.
    const int last = headRow->count() - 1;
    if (last >= 0 && headRow->itemAt(last)->spacerItem()) delete headRow->takeAt(last);
    headRow->setStretchFactor(trailing, 1);
  }
  column->addWidget(head);

  auto *body = new QWidget;
  m_body = columnLayout(body, 0);
  column->addWidget(body, 1);

  m_warning = label(QStringLiteral("Live-Daten konnten nicht aktualisiert werden."),
                    AppTheme::Typography::caption(), AppTheme::Colors::orange());
  auto *warning =
      symbolLine(QStringLiteral("exclamationmark.triangle"), m_warning, AppTheme::Colors::orange());
  warning->setContentsMargins(16, 0, 16, 12);
  column->addWidget(warning);

  // One slot serves the three signals because sync reads the whole state again and does not care
  // which of them fired.
  for (auto signal : {&LiveTripStore::liveTripsChanged, &LiveTripStore::failureChanged,
                      &LiveTripStore::selectionChanged})
    connect(&store, signal, this, &DashboardUnterwegsPanel::sync);
  // This has to come last, as sync uses the count, link, body and warning built above.
  sync();
}

DashboardUnterwegsPanel::~DashboardUnterwegsPanel() = default;

// Replaces the three maps as a whole, then syncs so that the focus card or the rows pick up the
// new values.
void DashboardUnterwegsPanel::setInputs(Inputs inputs) {
  m_inputs = std::move(inputs);
  sync();
}

std::optional<QString> DashboardUnterwegsPanel::countText() const {
  // isHidden looks at the label's own hide flag, so the answer is right even while the panel
  // itself is not on screen.
  if (m_count->isHidden()) return std::nullopt;
  return m_count->text();
}

bool DashboardUnterwegsPanel::showsLiveLink() const {
  return !m_liveLink->isHidden();
}

std::optional<Trip> DashboardUnterwegsPanel::detail(qint64 tripID) const {
  const auto found = m_inputs.tripDetails.constFind(tripID);
  if (found == m_inputs.tripDetails.cend()) return std::nullopt;
  return *found;
}

std::optional<QString> DashboardUnterwegsPanel::placeName(qint64 tripID) const {
  const auto found = m_inputs.placeNames.constFind(tripID);
  if (found == m_inputs.placeNames.cend()) return std::nullopt;
  return *found;
}

// Brings the panel in line with the store and can be called at any time after construction. Before
// the first load an error becomes the body's content; after it, the trips stay and the error goes
// to the warning line.
void DashboardUnterwegsPanel::sync() {
  if (!m_storeGuard) return;
  const bool loaded = m_store.hasLoaded();
  const QList<LiveTrip> &trips = m_store.liveTrips();
  const std::optional<QString> error = m_store.errorMessage();

  m_count->setVisible(loaded);
  m_count->setText(QString::number(trips.size()));
  // With exactly one loaded trip the link is hidden, since the focus card gets its own callback to
  // the live page.
  m_liveLink->setVisible(!(loaded && trips.size() == 1));
  // The label's parent is the line made by symbolLine, so the symbol is hidden together with the
  // text.
  m_warning->parentWidget()->setVisible(loaded && error.has_value());
  m_warning->setToolTip(error.value_or(QString()));

  if (!loaded) {
    showContent(error ? Content::unreachable : Content::loading);
    // The label exists in the unreachable state but is null while loading. Setting the text here
    // also covers an error that changes while the content stays the same.
    if (m_unreachable) m_unreachable->setToolTip(error.value_or(QString()));
    return;
  }
  if (trips.size() == 1) {
    showContent(Content::focus);
    const LiveTrip &trip = trips.constFirst();
    // Day statistics are looked up by vehicle id, the details and place names by trip id.
    const auto stats = m_inputs.vehicleDayStats.constFind(trip.vehicle.id);
    m_focus->setInputs(trip, detail(trip.tripID), placeName(trip.tripID),
                       stats == m_inputs.vehicleDayStats.cend()
                           ? std::nullopt
                           : std::optional<FleetVehicleDayStats>(*stats));
    return;
  }
  // The page shows no panel for an empty road; an empty roster is what it would draw.
  showContent(Content::roster);
  syncRoster(rosterOrder(trips));
}

void DashboardUnterwegsPanel::showContent(Content content) {
  // Keeping the widget for unchanged content preserves the rows and the scroll position. m_built
  // is needed because m_content already starts as loading, and without it the first loading view
  // would not be built.
  if (m_built && m_content == content) return;
  m_built = true;
  m_content = content;
  if (m_contentWidget) {
    m_body->removeWidget(m_contentWidget);
    m_contentWidget->hide();
    // Deletion is deferred because the change may come from a click inside this widget. The
    // pointers into it are cleared at once, so nobody reaches the old children.
    m_contentWidget->deleteLater();
  }
  m_focus = nullptr;
  m_rosterScroll = nullptr;
  m_rosterLayout = nullptr;
  m_rows.clear();
  m_unreachable = nullptr;

  QPointer<DashboardUnterwegsPanel> self(this);
  switch (content) {
  case Content::loading:
  case Content::unreachable: {
    m_contentWidget = new QWidget;
    auto *column = columnLayout(m_contentWidget, 8, {16, 16, 16, 16});
    if (content == Content::unreachable) {
      m_unreachable = label(QStringLiteral("Live-Daten nicht erreichbar"),
                            AppTheme::Typography::callout(), mutedText());
      column->addWidget(symbolLine(QStringLiteral("antenna.radiowaves.left.and.right.slash"),
                                   m_unreachable, mutedText()));
    } else {
      auto *spinner = new ActivitySpinner(16);
      spinner->setAccessibleName(QStringLiteral("Live-Daten werden geladen"));
      column->addWidget(spinner, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    break;
  }
  case Content::focus: {
    // Needs a non-empty list; sync asks for the focus content with exactly one trip. The empty
    // values passed here are filled in by the setInputs call that follows in sync.
    const LiveTrip trip = m_store.liveTrips().constFirst();
    m_focus = new FleetVehicleFocusView(
        trip, std::nullopt, std::nullopt, std::nullopt,
        [self] {
          if (self && self->m_onOpenLivePage) self->m_onOpenLivePage();
        },
        [self] {
          if (!self || !self->m_storeGuard || !self->m_onOpenVehicle) return;
          // The vehicle is read at click time, because the card is reused when another single trip
          // takes the place of the one it was built for.
          const QList<LiveTrip> &trips = self->m_store.liveTrips();
          if (trips.size() == 1) self->m_onOpenVehicle(trips.constFirst().vehicle.id);
        },
        nullptr, m_clock);
    m_contentWidget = m_focus;
    break;
  }
  case Content::roster: {
    auto *rows = new QWidget;
    m_rosterLayout = columnLayout(rows, 4, {8, 8, 8, 8});
    // The stretch stays behind the rows, which syncRoster inserts from index 0, and so keeps a
    // short roster at the top.
    m_rosterLayout->addStretch(1);
    m_rosterScroll = new QScrollArea;
    m_rosterScroll->setWidgetResizable(true);
    m_rosterScroll->setFrameShape(QFrame::NoFrame);
    m_rosterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rosterScroll->setAccessibleName(QStringLiteral("Fahrzeuge unterwegs"));
    m_rosterScroll->viewport()->setAutoFillBackground(false);
    m_rosterScroll->setWidget(rows);
    rows->setAutoFillBackground(false); // the panel's surface shows through
    m_contentWidget = m_rosterScroll;
    break;
  }
  }
  m_body->addWidget(m_contentWidget, 1);
}

// Reuses rows by trip id. With rows for trips 5 and 7 and a new list 7, 9, row 7 is updated, row 9
// is created, and row 5 stays behind in `existing` and is removed.
void DashboardUnterwegsPanel::syncRoster(const QList<LiveTrip> &trips) {
  QHash<qint64, FleetRosterRow *> existing;
  for (FleetRosterRow *row : std::as_const(m_rows))
    existing.insert(row->tripID(), row);
  const std::optional<qint64> selected = m_store.selectedTripID();
  QList<FleetRosterRow *> ordered;
  QPointer<DashboardUnterwegsPanel> self(this);
  for (const LiveTrip &trip : trips) {
    FleetRosterRow *row = existing.take(trip.tripID);
    const bool isSelected = selected == trip.tripID;
    if (row) {
      row->setTrip(trip, detail(trip.tripID), placeName(trip.tripID));
      row->setSelected(isSelected);
    } else {
      row = new FleetRosterRow(trip, detail(trip.tripID), isSelected, true, placeName(trip.tripID));
      const qint64 tripID = trip.tripID;
      connect(row, &FleetRosterRow::clicked, this, [self, tripID] {
        if (self) self->rowClicked(tripID);
      });
    }
    ordered.append(row);
  }
  for (FleetRosterRow *gone : std::as_const(existing)) {
    m_rosterLayout->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
  }
  // Taking the rows out of the layout neither hides nor deletes them; they are put back in the new
  // order, and new rows join them there.
  for (FleetRosterRow *row : std::as_const(ordered))
    m_rosterLayout->removeWidget(row);
  for (int index = 0; index < ordered.size(); ++index)
    m_rosterLayout->insertWidget(index, ordered[index]);
  m_rows = ordered;
}

// Selecting shows the trip's track on the situation map; the row does not navigate.
void DashboardUnterwegsPanel::rowClicked(qint64 tripID) {
  if (!m_storeGuard) return;
  // The selection has to come first, since loadSelectedRoute takes no trip id and works on what
  // the store has selected.
  m_store.selectTrip(tripID);
  m_store.loadSelectedRoute();
}
