/*
 * Builds the page for the selected section, puts it in the detail column and keeps the page, the
 * sidebar and the reminder sheet in step with the window's state. Changes arrive through
 * scheduleRefresh, which folds the requests of one event-loop turn into a single refresh. That
 * refresh replaces the page only when a rebuild was asked for and the page's identity has moved,
 * then hands fresh data to whatever page stands. The identity is the section plus two counters,
 * recorded by rebuildPage and compared at the next refresh. The models for the dashboard and the
 * live page are derived from the stores on every call, so nothing here has to be invalidated.
 */
#include "designkit/pageheader.h"
#include "dovid/common/tripsummaries.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/damages/damagemanagementview.h"
#include "dovid/dashboard/actionitems.h"
#include "dovid/dashboard/analysis.h"
#include "dovid/dashboard/dashboardpage.h"
#include "dovid/dashboard/dashboardstore.h"
#include "dovid/documentsview/documentsview.h"
#include "dovid/drivers/driversview.h"
#include "dovid/duedates/duedatesview.h"
#include "dovid/duedates/inspectionmanagementview.h"
#include "dovid/duedates/leasingmanagementview.h"
#include "dovid/importexport/importexportview.h"
#include "dovid/livemap/fleetplacenamestore.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/livetrips/livetripsview.h"
#include "dovid/mainwindow/contentview.h"
#include "dovid/mainwindow/damagebadgestore.h"
#include "dovid/mainwindow/reminderlistview.h"
#include "dovid/mainwindow/sectionpage.h"
#include "dovid/mainwindow/sidebar.h"
#include "dovid/mainwindow/windowloads.h"
#include "dovid/mainwindow/windowvehicles.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/service/servicemanagementview.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/trips/triplocationprovider.h"
#include "dovid/trips/tripsview.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/vehicles/vehiclesview.h"
#include "dovid/workshoppages/workshopmanagementview.h"
#include "platform/serviceconnection.h"

#include <QStackedLayout>
#include <QTimer>
#include <utility>

// What the window's detail column shows: the section pages, built and refreshed, and the
// models that the dashboard and the live page are drawn from.

// What the live page shows of the window's own trips: the running trips' logbook records,
// today's (or the last day's) finished trips, and where this computer is.
struct ContentView::LivePageData {
  // Keyed by trip id, and limited to the trips that activeTripsByID picks out.
  QHash<qint64, Trip> tripDetails;
  FleetFinishedTripsSummary finishedTrips;
  // Empty while the location provider has no current location.
  std::optional<MapCoordinate> referenceLocation;
};

namespace {

// Where one list of the trip store stands for the dashboard. Trips and vehicles come together:
// when one of them failed, the other was not taken either, and its cards name the list that
// failed with that list's reason. Asked for neither list, the failure always names its list.
DashboardSource tripStoreSource(const TripStore &store, TripStore::FailedList list) {
  // Checked first, so a failure is reported only while hasLoaded() is false.
  if (store.hasLoaded()) return {};
  switch (store.failedList()) {
  case TripStore::FailedList::none:
    // Neither loaded nor failed counts as loading, even if no request is running at the moment.
    return {DashboardSource::State::loading, {}};
  case TripStore::FailedList::trips:
    // With the reason "X", asking for the trips gives "X" alone, while asking for the vehicles or
    // for neither gives "Fahrtenliste nicht geladen: X". The dereference relies on the store
    // holding a reason whenever it names this list as the failed one.
    return {DashboardSource::State::failed,
            list == TripStore::FailedList::trips
                ? *store.tripsFailure()
                : QStringLiteral("Fahrtenliste nicht geladen: ") + *store.tripsFailure()};
  case TripStore::FailedList::vehicles:
    // The mirror case: only a question about the vehicles gets the bare reason, every other one
    // gets the prefix.
    return {DashboardSource::State::failed,
            list == TripStore::FailedList::vehicles
                ? *store.vehiclesFailure()
                : QStringLiteral("Fahrzeugliste nicht geladen: ") + *store.vehiclesFailure()};
  }
  // The cases above all return, so this serves only a value outside them.
  return {};
}

} // namespace

// Composes the whole model anew, so callers replace the page's model instead of patching it. Next
// to the data goes the state of its source, which lets the page tell an empty list from one that
// has not been answered.
DashboardPageModel ContentView::dashboardModel() {
  const DashboardStore &dashboard = m_loads->dashboard();
  const DamageManagementStore &damages = m_loads->dashboardDamages();
  const TripStore &trips = m_loads->trips();
  const EnergyEventStore &energy = m_loads->energyEvents();
  const platform::DayClock &clock = m_environment.clock;

  DashboardPageModel model;
  model.actionItems = dashboardActionItems();
  // The items come from the reminders, the damage reports and the vehicle list (contract
  // kilometres). Until each has come once (or failed), the items are not all there: their
  // number is not known and "nothing to do" would be a guess.
  const DashboardSource vehiclesSource = tripStoreSource(trips, TripStore::FailedList::vehicles);
  const bool vehiclesPending = vehiclesSource.state == DashboardSource::State::loading;
  // An error ends the waiting just as an answer does; otherwise a failed first load would leave
  // the action centre loading forever.
  const bool remindersPending = !m_reminderStore->hasLoaded() && !m_reminderStore->errorMessage();
  const bool damagesPending = !damages.hasLoaded() && !damages.errorMessage();
  const bool pending = vehiclesPending || remindersPending || damagesPending;
  // Wider than pending: a reload after the first answer also counts as loading, though it leaves
  // actionsKnown alone.
  model.isLoadingActions = m_reminderStore->isLoading() || damages.isLoading() || pending;
  if (m_reminderStore->errorMessage()) model.actionErrors << *m_reminderStore->errorMessage();
  if (damages.errorMessage()) model.actionErrors << *damages.errorMessage();
  // Named after the list that failed, beside the reminders' and damage reports' own texts.
  if (vehiclesSource.state == DashboardSource::State::failed)
    model.actionErrors << tripStoreSource(trips, TripStore::FailedList::none).failure;
  // Both parts are needed because a failure ends pending. If the reminders failed and the other
  // two sources loaded, pending is false but actionErrors holds one text, so the number stays
  // unknown.
  model.actionsKnown = !pending && model.actionErrors.isEmpty();
  // One urgent item is enough to turn the whole action figure from warning to overdue; an empty
  // list gives false.
  const bool actNow = std::any_of(
      model.actionItems.cbegin(), model.actionItems.cend(),
      [](const DashboardActionItem &item) { return item.level == DashboardActionLevel::actNow; });

  // Readiness: damages never move a vehicle out of "in order".
  for (const Vehicle &vehicle : trips.vehicles()) {
    // Each vehicle lands in one band according to its attention level, worked out from the
    // reminder store's vehicles. Five vehicles with one overdue and one due soon give 1, 1 and 3.
    switch (vehicleAttentionLevel(vehicle, m_reminderStore->vehicles())) {
    case VehicleAttentionLevel::actNow:
      ++model.nowBand.overdueCount;
      break;
    case VehicleAttentionLevel::review:
      ++model.nowBand.dueSoonCount;
      break;
    case VehicleAttentionLevel::none:
      ++model.nowBand.okayCount;
      break;
    }
  }
  const LiveTripStore &live = *m_liveTripStore;
  model.nowBand.hasLoaded = live.hasLoaded();
  model.nowBand.trips = live.liveTrips();
  model.nowBand.liveErrorMessage = live.errorMessage();
  model.nowBand.latestGPSText = latestGPSText(live.liveTrips());
  model.nowBand.dayTrips = dashboardDayTrips(trips.trips(), clock);
  // Without an answer the fleet's day and readiness are unknown, not empty or all in order.
  // Without the reminders every vehicle would count as in order.
  model.nowBand.remindersKnown = m_reminderStore->hasLoaded();
  // The trip store delivers the vehicles together with the trips, so its one flag answers for
  // both.
  model.nowBand.vehiclesKnown = trips.hasLoaded();
  if (!trips.hasLoaded())
    model.nowBand.tripsUnknownText = trips.lastLoadFailed()
                                         ? QStringLiteral("Fahrten nicht verfügbar")
                                         : QStringLiteral("Wird geladen …");
  if (const std::optional<LiveTrip> selected = live.selectedTrip())
    model.nowBand.highlightedVehicleID = selected->vehicle.id;
  // Stays false until the live store has answered, so an empty road is not claimed from a list
  // that is merely unfilled.
  model.isRoadEmpty = live.hasLoaded() && live.liveTrips().isEmpty();
  // The finished-trips summary that comes along is not used here; it serves the live page.
  LivePageData liveData = livePageData();
  model.unterwegs.tripDetails = std::move(liveData.tripDetails);
  model.unterwegs.placeNames = dashboardPlaceNameStore().placeNames();
  model.unterwegs.vehicleDayStats = dashboardVehicleDayStats(trips.trips(), clock);
  model.referenceLocation = liveData.referenceLocation;
  // This total comes from the service's snapshot, whereas the three readiness counts come from the
  // trip store's vehicles. The two can differ while one of the sources is still outstanding.
  if (dashboard.dashboard()) {
    model.nowBand.vehicleTotal = dashboard.dashboard()->vehicles;
    model.summary.append({QStringLiteral("vehicles"), int(dashboard.dashboard()->vehicles),
                          QStringLiteral("Fahrzeug"), QStringLiteral("Fahrzeuge"), std::nullopt});
  }
  // Before the live store answers the figure is left out altogether instead of showing 0.
  if (live.hasLoaded())
    model.summary.append({QStringLiteral("moving"), int(live.liveTrips().size()),
                          QStringLiteral("unterwegs"), QStringLiteral("unterwegs"), std::nullopt});
  // A list behind the items that failed makes their number unknown, not smaller.
  if (!(model.isLoadingActions && model.actionItems.isEmpty()))
    model.summary.append({QStringLiteral("actions"), int(model.actionItems.size()),
                          QStringLiteral("Handlungsbedarf"), QStringLiteral("Handlungsbedarf"),
                          actNow ? TelmokarStatus::overdue : TelmokarStatus::warning,
                          model.actionsKnown});

  model.controls = headerControls();
  // The refresh callback travels inside the model and may be kept by the page, so it holds the
  // window weakly.
  QPointer<ContentView> self(this);
  model.refresh = {QStringLiteral("Dashboard aktualisieren"),
                   m_loads->isRefreshingDashboard() || dashboard.isLoading(), [self] {
                     if (self) self->refreshDashboard();
                   }};
  model.weather = headerWeather();

  // A snapshot already held wins over a later error, and a running load suppresses the text too.
  // The general wording steps in when the store has no message of its own.
  if (!dashboard.dashboard() && !dashboard.isLoading())
    model.analysisStatus =
        dashboard.errorMessage().value_or(QStringLiteral("Dashboard-Daten nicht verfügbar."));
  model.analysisTrips = dashboardAnalysisTrips(trips.trips(), clock);
  model.analysisDamages = dashboardAnalysisDamages(damages.damages(), clock);
  // The same store is asked once per list: if the vehicles failed, the trips source reads
  // "Fahrzeugliste nicht geladen: …" while the vehicles source carries the plain reason.
  model.tripsSource = tripStoreSource(trips, TripStore::FailedList::trips);
  model.vehiclesSource = vehiclesSource;
  model.damagesSource = DashboardSource::of(damages.hasLoaded(), damages.errorMessage());
  // Gives the energy summary a name and plate for a vehicle id; should an id occur twice, the
  // later vehicle replaces the earlier one.
  QHash<qint64, DashboardEnergyVehicle> lookup;
  for (const Vehicle &vehicle : trips.vehicles())
    lookup.insert(vehicle.id, {vehicle.name, vehicle.licensePlate});
  // The parser captures the clock by value, so it does not depend on the local reference, and
  // timestamps are read with the same clock that the summary gets.
  model.energy =
      DashboardEnergySummary::make(energy.events(), lookup, clock, [clock](const QString &text) {
        return parseTimestamp(text, clock);
      });
  model.energyHasLoaded = energy.hasLoaded();
  model.energyError = energy.errorMessage();
  model.upcomingEvents = upcomingEvents(trips.vehicles(), clock);
  return model;
}

QList<DashboardActionItem> ContentView::dashboardActionItems() const {
  return buildDashboardActionItems(m_reminderStore->vehicles(),
                                   m_loads->dashboardDamages().damages(),
                                   m_loads->trips().vehicles(), m_environment.clock.timeZone());
}

// Works in two passes: every trip is first reduced to its facts, from which the active ids and the
// finished summary are derived, then the full records of the active ids are picked from the same
// list.
ContentView::LivePageData ContentView::livePageData() const {
  LivePageData data;
  QList<TripFacts> facts;
  const QList<Trip> &trips = m_loads->trips().trips();
  for (const Trip &trip : trips)
    facts.append(tripFacts(trip));
  const QHash<qint64, TripFacts> active = activeTripsByID(facts);
  // The first record of an id wins. With trips 7, 8, 7 and only 7 active, the first 7 is stored, 8
  // is skipped as not active, and the second 7 is skipped because insert would overwrite the
  // first.
  for (const Trip &trip : trips)
    if (active.contains(trip.id) && !data.tripDetails.contains(trip.id))
      data.tripDetails.insert(trip.id, trip);
  data.finishedTrips = finishedTripsSummary(facts, 5, m_environment.clock);
  // Set separately because the facts alone cannot tell whether an empty list means no trips, a
  // load still running or a failed one.
  data.finishedTrips.state =
      finishedTripsState(m_loads->trips().hasLoaded(), m_loads->trips().lastLoadFailed());
  if (const auto &location = m_locationProvider->currentLocation())
    data.referenceLocation = MapCoordinate{location->latitude(), location->longitude()};
  return data;
}

// ---- Drawing ------------------------------------------------------------------------

void ContentView::scheduleRefresh(bool rebuild) {
  // Deferred: a change may come from inside a widget of the page that it replaces.
  m_rebuildScheduled = m_rebuildScheduled || rebuild;
  // The rebuild flag is merged before this early return so that a later, stronger request is not
  // lost: a call with false followed by one with true queues one refresh, and that refresh sees
  // the rebuild.
  if (std::exchange(m_refreshScheduled, true)) return;
  QTimer::singleShot(0, this, &ContentView::refresh);
}

void ContentView::refresh() {
  // Cleared before the work starts, so a change reported while the refresh runs can queue another
  // one.
  m_refreshScheduled = false;
  // The reset token lets the same section be built afresh: recorded 2 against current 3 counts as
  // changed. The vehicle counter matters only while the vehicles section is selected, since only
  // that page takes a vehicle to open.
  const bool identityChanged =
      m_pageSection != m_selectedSection || m_pageResetToken != m_sidebarResetToken ||
      (m_selectedSection == AppSection::vehicles && m_pageVehicleRequest != m_vehicleOpenRequest);
  // Both conditions must hold. Replacing the page on a plain data change, or when its identity is
  // unchanged, would throw away what the user has open in it.
  if (m_rebuildScheduled && identityChanged) rebuildPage();
  // A request that found the identity unchanged is dropped here, not kept for a later refresh.
  m_rebuildScheduled = false;
  // The requested vehicle is not part of the page's identity, so a standing damage page is told of
  // it here. The cast gives null for any other page, and for none.
  if (auto *damages = qobject_cast<DamageManagementView *>(m_page.data()))
    damages->setInitialVehicleID(m_requestedDamageVehicleID);
  // The live page holds copies of these values, not the trip store, so each refresh has to deliver
  // them again.
  if (auto *live = qobject_cast<LiveTripsView *>(m_page.data())) {
    LivePageData data = livePageData();
    live->setWindowData(std::move(data.tripDetails), std::move(data.finishedTrips),
                        data.referenceLocation);
  }
  // Must follow rebuildPage, which collects the headers that this call fills.
  updateHeader();
  updateSheet();
}

// Without a selection the dashboard is built. A section that matches no branch, including the
// settings when the environment supplies no factory, falls through to the bare header page.
// Placing the widget in the column is left to rebuildPage.
QWidget *ContentView::makePage(std::optional<AppSection> section) {
  const AppSection shown = section.value_or(AppSection::dashboard);
  if (shown == AppSection::statistics) return new QWidget; // no page: the column stays empty
  if (shown == AppSection::settings && m_environment.makeSettingsPage)
    return m_environment.makeSettingsPage(headerControls());
  if (shown == AppSection::drivers) return new DriversView(headerControls());
  if (shown == AppSection::dueDates) {
    QPointer<ContentView> self(this);
    return new DueDatesView(
        dueDatesStore(), headerControls(), reminderStore(),
        [self](qint64 vehicleID, VehicleDetailDestination destination) {
          if (self) self->showVehicleTab(vehicleID, destination);
        },
        m_environment.clock);
  }
  if (shown == AppSection::service)
    return new ServiceManagementView(headerControls(), *m_reminderStore,
                                     platform::sharedNetworkAccess());
  if (shown == AppSection::vehicles) {
    QPointer<ContentView> self(this);
    // The vehicle and its tab are read only at construction, which is why a new open request has
    // to change the page's identity.
    return new VehiclesView({m_requestedVehicleID, m_requestedVehicleDestination,
                             [self](const Vehicle &vehicle) {
                               if (self) self->showTrips(vehicle.licensePlate);
                             },
                             [self](const Vehicle &vehicle) {
                               if (self) self->showDamages(vehicle.id);
                             },
                             headerControls(), m_environment.clock},
                            *m_reminderStore);
  }
  if (shown == AppSection::damages) {
    QPointer<ContentView> self(this);
    return new DamageManagementView(m_requestedDamageVehicleID, headerControls(),
                                    [self](qint64 workshopID) {
                                      if (self) self->editWorkshop(workshopID);
                                    });
  }
  // The search and the requested trip are likewise read at construction; refresh does not pass
  // them on to a standing trips page.
  if (shown == AppSection::trips)
    return new TripsView(m_tripsVehicleSearch, headerControls(), m_requestedTripID);
  if (shown == AppSection::liveTrips) {
    QPointer<ContentView> self(this);
    LivePageData data = livePageData();
    LiveTripsViewInputs inputs;
    inputs.headerControls = headerControls();
    inputs.tripDetails = std::move(data.tripDetails);
    inputs.finishedTrips = std::move(data.finishedTrips);
    inputs.onOpenTrip = [self](const FleetFinishedTrip &trip) {
      if (self) self->openTrip(trip.id, trip.licensePlate);
    };
    inputs.onOpenAllTrips = [self] {
      if (self) self->openSection(AppSection::trips);
    };
    // Still valid after the moves above, because each of them emptied only its own member.
    inputs.referenceLocation = data.referenceLocation;
    inputs.clock = m_environment.clock;
    return new LiveTripsView(*m_liveTripStore, &dashboardPlaceNameStore(), std::move(inputs));
  }
  if (shown == AppSection::dashboard) {
    QPointer<ContentView> self(this);
    // The callbacks are matched by position. Four of them take no argument (all trips, vehicles,
    // live trips, refresh), so swapping two would still compile and send the user to the wrong
    // place.
    auto *page =
        new DashboardPage(*m_liveTripStore,
                          {[self](const DashboardActionItem &item) {
                             if (self) self->performDashboardAction(item);
                           },
                           [self](const DashboardDueItem &item) {
                             if (self)
                               self->showVehicleTab(item.vehicleID, dueDestination(item.section));
                           },
                           [self](const DashboardAnalysisTrip &trip) {
                             if (self) self->showTrips(trip.licensePlate);
                           },
                           [self] {
                             if (self) self->openSection(AppSection::trips);
                           },
                           [self](const DashboardAnalysisDamage &damage) {
                             if (self) self->showDamages(damage.vehicleID);
                           },
                           [self] {
                             if (self) self->openSection(AppSection::vehicles);
                           },
                           [self] {
                             if (self) self->openSection(AppSection::liveTrips);
                           },
                           [self](qint64 vehicleID) {
                             if (self)
                               self->showVehicleTab(vehicleID, VehicleDetailDestination::overview);
                           },
                           [self] {
                             if (self) self->refreshDashboard();
                           }},
                          m_environment.clock);
    m_dashboardPage = page;
    // Filled before the page is returned, so it has content from the moment it is shown.
    page->setModel(dashboardModel());
    // Coming into view: locate the computer, then the damage reports and the energy events.
    connect(page, &DashboardPage::cameIntoView, this, [this] {
      m_locationProvider->requestCurrentLocation();
      resolveLivePlaceNames();
      m_loads->startDashboard();
    });
    // The page is the connection's context, so the connection ends with it and repeated rebuilds
    // do not stack up calls.
    connect(m_liveTripStore, &LiveTripStore::liveTripsChanged, page,
            [this] { resolveLivePlaceNames(); });
    // The now band counts the open trips: they are polled while the dashboard is shown too.
    LiveTripPolling::whileShown(*m_liveTripStore, page, page->isVisible());
    return page;
  }
  if (shown == AppSection::importExport) return new ImportExportView(headerControls());
  if (shown == AppSection::exports)
    return new DocumentsView(headerControls(), *m_reminderStore, platform::sharedNetworkAccess());
  if (shown == AppSection::workshops) {
    QPointer<ContentView> self(this);
    WorkshopManagementView::Inputs inputs;
    inputs.initialWorkshopID = m_requestedWorkshopID;
    // Derived from the same request as the id, so the editor is not asked for without a workshop.
    inputs.openInitialWorkshopEditor = m_requestedWorkshopID.has_value();
    inputs.onInitialWorkshopHandled = [self] {
      if (self) self->initialWorkshopHandled();
    };
    inputs.headerControls = headerControls();
    return new WorkshopManagementView(std::move(inputs));
  }
  if (shown == AppSection::inspection) return new InspectionManagementView;
  if (shown == AppSection::leasing) return new LeasingManagementView;
  // Pages not built yet show the page header alone; each later area replaces its own.
  return new SectionHeaderPage(title(shown), headerControls());
}

// The new page is built and made current before the old one is removed, so the column is not left
// without a page in between.
void ContentView::rebuildPage() {
  QWidget *page = makePage(m_selectedSection);
  // From here on the detail column's widget owns the page.
  page->setParent(m_detail->parentWidget());
  m_detail->addWidget(page);
  m_detail->setCurrentWidget(page);
  // The old page leaves the layout at once but is deleted only when control returns to the event
  // loop, so code of its own that is still running can finish. For that moment both pages exist.
  if (m_page) {
    m_detail->removeWidget(m_page);
    m_page->deleteLater();
  }
  m_page = page;
  m_headerPage = qobject_cast<SectionHeaderPage *>(page);
  m_pageHeaders.clear();
  // Searches the whole widget tree as it stands now, nested headers included; headers that a page
  // creates later are not in the list.
  for (TelmokarHeader *header : page->findChildren<TelmokarHeader *>())
    m_pageHeaders.append(header);
  // These three record what the page was built from, for the comparison in the next refresh.
  m_pageSection = m_selectedSection;
  m_pageResetToken = m_sidebarResetToken;
  m_pageVehicleRequest = m_vehicleOpenRequest;
  // Emitted last, so listeners already find the new page, its headers and its recorded identity.
  Q_EMIT pageRebuilt();
}

void ContentView::updateHeader() {
  m_sidebar->setSelectedSection(m_selectedSection);
  // The failure is passed beside the answer, so the sidebar can tell "no damage" from "not known".
  m_sidebar->setDamageMark(m_damageBadge->hasActiveDamage(), m_damageBadge->loadFailed());
  m_sidebar->setDueMark(dueDatesIndicatorColor());
  if (!m_pageHeaders.isEmpty()) {
    const FleetHeaderControls controls = headerControls();
    // A header deleted since the page was built leaves a null pointer here and is skipped.
    for (const QPointer<TelmokarHeader> &header : std::as_const(m_pageHeaders))
      if (header) header->setControls(controls);
  }
  if (auto *service = qobject_cast<ServiceManagementView *>(m_page))
    service->setHeaderControls(headerControls());
  // A dashboard page that has been replaced can live on until its deferred deletion, so a non-null
  // pointer is not enough: only the page now shown gets a new model.
  if (m_dashboardPage && m_page.data() == m_dashboardPage.data())
    m_dashboardPage->setModel(dashboardModel());
}

// Brings the sheet in line with m_showsReminderList: closes it, updates the open one or creates
// it. Safe to repeat, as a closed sheet with the flag off changes nothing.
void ContentView::updateSheet() {
  if (!m_showsReminderList) {
    if (m_sheet) {
      m_sheet->hide();
      m_sheet->deleteLater();
      // Cleared by hand because the pointer would turn null only at the deferred deletion. Showing
      // the list again before then would otherwise update the sheet that is about to vanish.
      m_sheet = nullptr;
    }
    return;
  }
  const QList<ReminderListItem> items = reminderListItems();
  // An open sheet gets new contents in place, so changed reminders do not close and reopen it.
  if (m_sheet) {
    m_sheet->view()->setItems(items);
    m_sheet->view()->setProblem(m_reminderStore->errorMessage());
    return;
  }
  QPointer<ContentView> self(this);
  m_sheet = new ReminderListSheet(
      items,
      [self](const ReminderListItem &item) {
        if (self) self->openReminder(item.reminder.vehicleID, item.reminder.type);
      },
      [self] {
        // Closing goes through the window's setter instead of the sheet itself, so the flag and
        // the sheet do not drift apart.
        if (self) self->setShowsReminderList(false);
      },
      this);
  // The constructor takes only the items and the callbacks, so the store's error is handed over
  // before the sheet opens.
  m_sheet->view()->setProblem(m_reminderStore->errorMessage());
  m_sheet->open();
}
