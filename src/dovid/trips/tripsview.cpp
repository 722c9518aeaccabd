/*
 * Builds the trips page once and then redraws it from its TripStore. User input changes the
 * store's search or filter, the selected trip id, or starts a load, finish or delete; the store's
 * signals and selectTrip lead to render, which writes the current state into widgets that already
 * exist. The list page and the detail page share one stacked layout, and the selected id decides
 * which is in front. Network work runs in coroutines that may resume after the page is gone, so
 * they hold guarded pointers and check them before touching anything. Refresh, finish and delete
 * report their end through operationEnded.
 */
#include "dovid/trips/tripsview.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/monospaceddigits.h"
#include "designkit/pageheader.h"
#include "dovid/importexport/drivinglogexportflow.h"
#include "dovid/trips/finishtripsheet.h"
#include "dovid/trips/tripdetailpage.h"
#include "dovid/trips/triplist.h"
#include "dovid/trips/triptexts.h"
#include "platform/appnotifications.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Fixed-width digits keep the footer line from shifting sideways when its counts change.
QFont digitsFont() {
  return AppTheme::monospacedDigits(AppTheme::systemFont(12));
}

// The page's requests outlive neither the store nor the page: each step checks both. The page
// is checked through `alive`, a plain member: while the widget deletes its children a pointer to
// the page itself would still be set.
QCoro::Task<> runRefresh(TripsView *view, QPointer<QObject> alive,
                         std::function<void()> after = {}) {
  // Read before the first suspension, while `view` is surely valid. After co_await the raw `view`
  // may be used only once `alive` has been checked.
  QPointer<TripStore> store = view->store();
  co_await store->load();
  if (!alive || !store) co_return;
  // A reload can drop the selected trip, for example one deleted elsewhere. Its id is then
  // cleared, which brings the list back. This comes before `after`, so that a selection made there
  // is not undone, and both come before operationEnded, so that listeners see the final state.
  if (const auto id = view->selectedTripID(); id && !view->selectedTrip()) view->selectTrip({});
  if (after) after();
  Q_EMIT view->operationEnded();
}

} // namespace

TripFilterChip::TripFilterChip(TripFilter filter, QWidget *parent)
    : TelmokarFilterChip(titleOf(filter), 0, false, {}, parent), m_filter(filter) {}

QString TripFilterChip::titleOf(TripFilter filter) {
  switch (filter) {
  case TripFilter::active:
    return QStringLiteral("Unterwegs");
  case TripFilter::finished:
    return QStringLiteral("Beendet");
  // Leaves the switch for the return below it, so the function has a result on every path while
  // the switch still names each filter.
  case TripFilter::all:
    break;
  }
  return QStringLiteral("Alle");
}

// The order matters: the store exists before the export flow that refers to it, and the store's
// signals are connected only after the widgets that render writes to have been made. Whether
// header controls are given decides for the page's lifetime between a header and a plain toolbar;
// m_header or m_toolbarRefresh stays null accordingly, and later code has to test for that.
TripsView::TripsView(QString initialSearchText, std::optional<FleetHeaderControls> headerControls,
                     std::optional<qint64> initialTripID, QNetworkAccessManager &network,
                     QWidget *parent)
    : QWidget(parent), m_initialSearchText(std::move(initialSearchText)),
      m_controls(std::move(headerControls)), m_initialTripID(initialTripID),
      m_store(new TripStore(network, this)) {
  setAccessibleName(QStringLiteral("Fahrten"));
  m_pages = new QStackedLayout(this);
  m_pages->setContentsMargins(0, 0, 0, 0);

  m_listPage = new QWidget;
  auto *column = columnLayout(m_listPage, 0);
  // Callbacks handed to child widgets capture this guarded pointer instead of `this`, so a call
  // arriving after the page is gone does nothing.
  QPointer<TripsView> self(this);
  auto refreshAction = [self] {
    if (self) self->refresh();
  };
  m_drivingLog = new DrivingLogExportFlow(*m_store, this);
  auto openDrivingLog = [self] {
    if (self) self->m_drivingLog->open();
  };
  if (m_controls) {
    auto *exportButton = new TelmokarButton(QStringLiteral("Fahrtenbuch exportieren"),
                                            QStringLiteral("square.and.arrow.down"),
                                            TelmokarButton::Kind::primary, openDrivingLog);
    exportButton->setToolTip(QStringLiteral("Fahrtenbuch als PDF exportieren"));
    exportButton->setAccessibleName(exportButton->text());
    exportButton->setAutoDefault(false);
    // Disabled until render finds vehicles in the store.
    exportButton->setEnabled(false);
    m_drivingLogButton = exportButton;
    const QList<QWidget *> actions{exportButton};
    // The refresh state and the summary are left empty here; render fills both in and repeats that
    // on store changes.
    m_header = new TelmokarHeader(QStringLiteral("Fahrten"), std::nullopt, {}, *m_controls,
                                  TelmokarHeaderRefresh{}, std::nullopt, actions);
    column->addWidget(m_header);
    connectHeaderSearch(m_header);
  } else {
    auto *toolbar = new QWidget;
    auto *toolbarRow = new QHBoxLayout(toolbar);
    toolbarRow->setContentsMargins(24, 12, 24, 0);
    toolbarRow->addStretch(1);
    m_toolbarRefresh = new TelmokarRefreshToolbarAction(QStringLiteral("Fahrtdaten aktualisieren"),
                                                        false, false, refreshAction);
    m_toolbarRefresh->button()->setAccessibleName(QStringLiteral("Aktualisieren"));
    toolbarRow->addWidget(m_toolbarRefresh);
    m_drivingLogButton = new TelmokarToolbarAction(
        QStringLiteral("Fahrtenbuch exportieren"), QStringLiteral("square.and.arrow.down"),
        QStringLiteral("Fahrtenbuch als PDF exportieren"), true, openDrivingLog);
    toolbarRow->addWidget(m_drivingLogButton);
    column->addWidget(toolbar);
  }

  // Filter bar: chips, then the search chip.
  auto *filterBar = new QWidget;
  auto *filterRow = rowLayout(filterBar, 16, {6, 10, 16, 10});
  auto *chipStrip = new QWidget;
  auto *chipRow = rowLayout(chipStrip, 2);
  for (TripFilter filter : {TripFilter::all, TripFilter::active, TripFilter::finished}) {
    auto *chip = new TripFilterChip(filter);
    // The filter is captured by value because the loop variable is gone by the time of a click.
    connect(chip, &QAbstractButton::clicked, this, [this, filter] { selectFilter(filter); });
    chipRow->addWidget(chip);
    m_chips.append(chip);
  }
  chipRow->addStretch(1);
  filterRow->addWidget(chipStrip, 1);
  m_searchChip = new QWidget;
  auto *searchRow = rowLayout(m_searchChip, 8);
  m_searchChipText =
      new DesignText(QString(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  searchRow->addWidget(m_searchChipText, 1);
  auto *reset = new TelmokarTextAction(QStringLiteral("Zurücksetzen"), false,
                                       TelmokarTextAction::Tone::accent, std::nullopt, [self] {
                                         if (self) self->resetSearch();
                                       });
  reset->setAccessibleName(QStringLiteral("Suche zurücksetzen"));
  searchRow->addWidget(reset);
  m_searchChip->setMaximumWidth(420);
  filterRow->addWidget(m_searchChip);

  m_listArea = new TripListArea;
  connect(m_listArea, &TripListArea::tripActivated, this,
          [this](const Trip &trip) { selectTrip(trip.id); });
  connect(m_listArea, &TripListArea::finishRequested, this, &TripsView::openFinishSheet);

  m_footer = new QWidget;
  auto *footerColumn = columnLayout(m_footer, 0);
  footerColumn->addWidget(borderRule());
  m_footerText = new DesignText(QString(), digitsFont(), AppTheme::Colors::textSecondary());
  m_footerText->setContentsMargins(16, 12, 16, 12);
  auto *footerLine = new QWidget;
  auto *footerRow = new QHBoxLayout(footerLine);
  footerRow->setContentsMargins(16, 12, 16, 12);
  footerRow->addWidget(m_footerText);
  footerColumn->addWidget(footerLine);

  auto *cardContent = new QWidget;
  auto *cardColumn = columnLayout(cardContent, 0);
  cardColumn->addWidget(filterBar);
  cardColumn->addWidget(borderRule());
  cardColumn->addWidget(m_listArea);
  cardColumn->addWidget(m_footer);

  // The cast is unchecked: consoleHeadMeta has to return a DesignText, since render sets its text
  // through this pointer.
  m_meta = static_cast<DesignText *>(consoleHeadMeta(QString()));
  m_meta->setToolTip(QStringLiteral("Gefahrene Kilometer der aktuell geladenen Fahrten (neueste "
                                    "zuerst) – keine historische Gesamtstrecke des Fuhrparks."));
  auto *card = new ConsoleCard(QStringLiteral("FAHRTEN"), m_meta, cardContent);

  column->addWidget(consoleCardScroll(card, QStringLiteral("Fahrtenübersicht")), 1);
  // Siblings added later stack above earlier ones, so the header is lifted back over the scroll
  // area wherever the two overlap.
  if (m_header) m_header->raise();
  m_pages->addWidget(m_listPage);

  m_detail = new TripDetailPage(m_controls);
  connect(m_detail, &TripDetailPage::backRequested, this, [this] { selectTrip({}); });
  connect(m_detail, &TripDetailPage::refreshRequested, this, &TripsView::refresh);
  connect(m_detail, &TripDetailPage::finishRequested, this, &TripsView::openFinishSheet);
  connect(m_detail, &TripDetailPage::deleteConfirmed, this, &TripsView::deleteTrip);
  // The detail page has a header of its own. Typing in either search field sets the same store
  // search.
  if (m_detail->header()) connectHeaderSearch(m_detail->header());
  m_pages->addWidget(m_detail);

  connect(m_store, &TripStore::changed, this, &TripsView::render);
  connect(m_store, &TripStore::queryChanged, this, &TripsView::render);
  // Damages load separately from the trips, so their signal redraws just that part of the detail
  // page.
  connect(m_store, &TripStore::damagesChanged, this, &TripsView::renderDamages);
  // The first draw shows the state before any load, without counts on the chips; the load itself
  // starts in showEvent.
  render();
}

void TripsView::connectHeaderSearch(TelmokarHeader *header) {
  // Typing in the header search filters at once (not on the page's first appearance).
  if (QLineEdit *search = header->searchField() ? header->searchField()->lineEdit() : nullptr)
    connect(search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_store->setSearchText(text); });
}

// Ignored on a page built without controls, because the constructor made a toolbar instead of a
// header and nothing swaps them later.
void TripsView::setHeaderControls(const FleetHeaderControls &controls) {
  if (!m_controls) return;
  m_controls = controls;
  if (m_header) m_header->setControls(controls);
  m_detail->setHeaderControls(controls);
}

// The getter may be unset; that counts as an empty search.
QString TripsView::headerSearchText() const {
  return m_controls && m_controls->searchText.get ? m_controls->searchText.get() : QString();
}

// Showing the page from within the application starts it afresh: search and filter are reset and
// the trips are loaded. Spontaneous events come from the window system, for example when a
// minimised window is restored, and must not throw away what the user has typed or chosen.
void TripsView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  // A search text given at construction wins over the header's. If the two differ, showsSearchChip
  // makes the chip visible, so the user can see why the list is narrowed.
  m_store->setSearchText(m_initialSearchText.isEmpty() ? headerSearchText() : m_initialSearchText);
  m_store->setFilter(TripFilter::all);
  QPointer<TripsView> self(this);
  const std::optional<qint64> wanted = m_initialTripID;
  // The wanted trip can be looked up only after the load has filled the list. If the list does not
  // contain it, nothing is selected and the page stays as it is. The returned task is dropped on
  // purpose: a QCoro task keeps running without its handle.
  runRefresh(this, &m_lifetime, [self, wanted] {
    if (!self || !wanted) return;
    for (const Trip &trip : self->m_store->trips())
      if (trip.id == *wanted) {
        self->selectTrip(trip.id);
        return;
      }
  });
}

void TripsView::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), AppTheme::Colors::pageBackground().color());
}

void TripsView::refresh() {
  runRefresh(this, &m_lifetime);
}

// Defined here because the header only forward-declares FinishTripSheet, and QPointer needs the
// complete type to hand out the pointer.
FinishTripSheet *TripsView::finishSheet() const {
  return m_finishSheet;
}

// Looked up by id on each call instead of being stored, so the detail page shows the values of the
// latest load. An id can be set while this returns nothing, namely when a reload no longer has the
// trip.
std::optional<Trip> TripsView::selectedTrip() const {
  if (!m_selectedTripID) return std::nullopt;
  for (const Trip &trip : m_store->trips())
    if (trip.id == *m_selectedTripID) return trip;
  return std::nullopt;
}

bool TripsView::showsDetail() const {
  return m_pages->currentWidget() == m_detail;
}

// Selecting the same trip again, or clearing an empty selection, ends here without a second damage
// load or redraw.
void TripsView::selectTrip(std::optional<qint64> tripID) {
  if (m_selectedTripID == tripID) return;
  // Set before the damage load starts, because renderDamages compares the store's damage trip id
  // with this one.
  m_selectedTripID = tripID;
  // The damages follow the selection; a load for an earlier trip writes nothing.
  if (tripID) m_store->loadDamages(*tripID);
  render();
}

// A click on the chip that is already selected falls back to all trips: with "Beendet" active, a
// second click on it shows the whole list again.
void TripsView::selectFilter(TripFilter filter) {
  m_store->setFilter(m_store->filter() == filter ? TripFilter::all : filter);
}

// Goes back to the header's text, not to an empty search, so the list again matches what the
// header field shows.
void TripsView::resetSearch() {
  m_store->setSearchText(headerSearchText());
}

// The chip explains a search that the header does not show. With "Golf" in the store and an empty
// header it appears; with "Golf" in both it stays hidden.
bool TripsView::showsSearchChip() const {
  return !m_store->searchText().isEmpty() && m_store->searchText() != headerSearchText();
}

QString TripsView::searchChipText() const {
  return QStringLiteral("Suche: „") + m_store->searchText() + QStringLiteral("“");
}

QString TripsView::footerText() const {
  return triptexts::listFooterText(m_store->trips().size(), m_store->filteredTrips().size());
}

QString TripsView::metaText() const {
  return triptexts::loadedTripsMetaText(m_store->trips());
}

QList<TelmokarHeaderSummaryItem> TripsView::headerSummary() const {
  const QList<Trip> &trips = m_store->trips();
  // Without a list there is no count to show: "0 Fahrten" after a failed load would be wrong.
  if ((m_store->isLoading() || m_store->errorMessage()) && trips.isEmpty()) return {};
  QList<TelmokarHeaderSummaryItem> items{{QStringLiteral("trips"), int(trips.size()),
                                          QStringLiteral("Fahrt"), QStringLiteral("Fahrten"),
                                          std::nullopt}};
  if (const int active = triptexts::activeTripCount(trips); active > 0)
    items.append({QStringLiteral("active"), active, QStringLiteral("unterwegs"),
                  QStringLiteral("unterwegs"), TelmokarStatus::inProgress});
  return items;
}

// Writes the whole page state from the store and the selection, and changes neither, so it can run
// after any change. Counts, kilometres and the header summary cover all loaded trips; search and
// filter affect only the table and the footer's shown count.
void TripsView::render() {
  const QList<Trip> &trips = m_store->trips();
  QPointer<TripsView> self(this);
  if (m_header) {
    m_header->setSummary(headerSummary());
    // The refresh record carries the running state together with its action, so the callback is
    // passed again each time the state is set.
    m_header->setRefresh(TelmokarHeaderRefresh{QStringLiteral("Fahrtdaten aktualisieren"),
                                               m_store->isLoading(), [self] {
                                                 if (self) self->refresh();
                                               }});
  }
  if (m_toolbarRefresh) {
    m_toolbarRefresh->setLoading(m_store->isLoading());
    m_toolbarRefresh->setDisabledState(m_store->isLoading());
  }
  // The logbook needs a vehicle to choose.
  m_drivingLogButton->setEnabled(!m_store->vehicles().isEmpty());
  m_meta->setText(metaText());
  const int active = triptexts::activeTripCount(trips);
  for (TripFilterChip *chip : m_chips) {
    chip->setSelected(chip->filter() == m_store->filter());
    // Before the first list has come there is nothing to count.
    if (!m_store->hasLoaded()) {
      chip->setCount(std::nullopt);
      continue;
    }
    // A trip is either running or not, so the finished count is the remainder: 20 loaded trips
    // with 3 running give 20, 3 and 17.
    chip->setCount(chip->filter() == TripFilter::all      ? int(trips.size())
                   : chip->filter() == TripFilter::active ? active
                                                          : int(trips.size()) - active);
  }
  m_searchChip->setVisible(showsSearchChip());
  m_searchChipText->setText(searchChipText());
  const QList<Trip> filtered = m_store->filteredTrips();
  // The total goes along with the filtered rows, so that no trips at all can be told apart from a
  // search without matches.
  m_listArea->setState(
      TripListState{m_store->isLoading(), m_store->errorMessage(), trips.size(), filtered});
  m_footer->setVisible(!trips.isEmpty());
  m_footerText->setText(footerText());

  // While a trip is selected the detail page stands in place of the list; a selected trip
  // that a reload no longer has is drawn as no trip until the selection is cleared.
  if (m_selectedTripID) {
    m_detail->setTrip(selectedTrip());
    m_detail->setRefreshRunning(m_store->isLoading());
    renderDamages();
    // Switched last, so the detail page comes up with the new trip already set and not with the
    // one shown before.
    m_pages->setCurrentWidget(m_detail);
  } else {
    m_pages->setCurrentWidget(m_listPage);
  }
}

// Between selecting a trip and the store answering for it, the store may still hold another trip's
// damages. The ids differ then, and the detail page gets an empty loading state instead.
void TripsView::renderDamages() {
  // Only the damages of the trip on screen are shown.
  if (!m_selectedTripID || m_store->damagesTripID() != m_selectedTripID) {
    m_detail->setDamages(TripDamagesState{true, std::nullopt, {}});
    return;
  }
  m_detail->setDamages(TripDamagesState{m_store->isLoadingDamages(), m_store->damageErrorMessage(),
                                        m_store->selectedTripDamages()});
}

namespace {

// Takes the draft by value because the coroutine outlives the caller's reference across the
// suspension. `done` is called at most once, and not at all if the store is gone; it has to check
// the page for itself.
QCoro::Task<> runFinish(QPointer<TripStore> store, qint64 tripID, TripFinishDraft draft,
                        std::function<void(bool, std::optional<QString>)> done) {
  if (!store) co_return;
  const bool success = co_await store->finishTrip(tripID, std::move(draft));
  if (!store) co_return; // the page and its store went away
  done(success, store->errorMessage());
}

// Follows the same contract as runFinish: the result and the store's error message go to `done`,
// unless the store has gone.
QCoro::Task<> runDelete(QPointer<TripStore> store, qint64 tripID,
                        std::function<void(bool, std::optional<QString>)> done) {
  if (!store) co_return;
  const bool success = co_await store->deleteTrip(tripID);
  if (!store) co_return;
  done(success, store->errorMessage());
}

} // namespace

// Allows one sheet at a time, and only for a running trip. m_finishSheet is a QPointer, so it
// becomes null when the sheet is destroyed and the next request passes.
void TripsView::openFinishSheet(const Trip &trip) {
  if (m_finishSheet || !trip.isRunning()) return;
  QPointer<TripsView> self(this);
  // The sheet stays open across reloads, so its callback keeps a copy of the trip instead of a
  // reference into a list that may be replaced.
  const Trip shown = trip;
  auto *sheet = new FinishTripSheet(
      trip,
      [self, shown](const TripFinishDraft &draft) {
        if (self) self->finishTrip(shown, draft);
      },
      this);
  m_finishSheet = sheet;
  sheet->open();
}

// Success clears the selection first, so the list is back in front when the notification goes out.
// The sheet gets the answer in both cases, provided it still exists; a failure leaves the
// selection as it was.
void TripsView::finishTrip(const Trip &trip, const TripFinishDraft &draft) {
  QPointer<TripsView> self(this);
  runFinish(m_store, trip.id, draft, [self](bool success, std::optional<QString> message) {
    if (!self) return;
    if (success) {
      self->selectTrip({});
      AppNotifications::instance().post(notifications::kDamageStatusChanged);
    }
    if (self->m_finishSheet) self->m_finishSheet->finishAnswered(success, message);
    Q_EMIT self->operationEnded();
  });
}

// Success clears the selection and so returns to the list. On failure the detail page stays and
// shows the store's message, or a general text if the store has none.
void TripsView::deleteTrip(const Trip &trip) {
  QPointer<TripsView> self(this);
  runDelete(m_store, trip.id, [self](bool success, std::optional<QString> message) {
    if (!self) return;
    if (success) {
      self->selectTrip({});
    } else {
      // The failure shows where the user pressed "Fahrt löschen".
      self->m_detail->setDeleteError(
          message.value_or(QStringLiteral("Die Fahrt konnte nicht gelöscht werden.")));
    }
    Q_EMIT self->operationEnded();
  });
}
