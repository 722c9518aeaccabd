#include "dovid/mainwindow/contentview.h"

#include "designkit/pageheader.h"
#include "designkit/toast.h"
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
#include "dovid/livemap/fleetmaptrips.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/livetrips/livetripsview.h"
#include "dovid/mainwindow/damagebadgestore.h"
#include "dovid/mainwindow/fleetsearch.h"
#include "dovid/mainwindow/reminderlistview.h"
#include "dovid/mainwindow/sectionpage.h"
#include "dovid/mainwindow/sidebar.h"
#include "dovid/mainwindow/weatherstore.h"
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
#include "platform/appnotifications.h"
#include "platform/serviceconnection.h"
#include "platform/strictjson.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>

namespace {

const QString kReminderAcknowledged = QStringLiteral("TELMOKAR.ReminderAcknowledged");

ContentViewEnvironment withDefaults(ContentViewEnvironment environment) {
  if (!environment.makeLocationProvider)
    environment.makeLocationProvider = makeWindowLocationProvider;
  if (!environment.playPing) environment.playPing = [] { QApplication::beep(); };
  return environment;
}

// An integer member of a notification's user info; texts and fractions do not count.
std::optional<qint64> integerMember(const QVariantMap &userInfo, const QString &key) {
  return platform::json::wholeNumber(userInfo.value(key));
}

} // namespace

ContentView::ContentView(QWidget *parent) : ContentView(ContentViewEnvironment{}, parent) {}

ContentView::ContentView(ContentViewEnvironment environment, QWidget *parent)
    : QWidget(parent), m_environment(withDefaults(std::move(environment))),
      m_loads(new WindowLoads(this)), m_reminderStore(&m_loads->reminders()),
      m_weatherStore(new DashboardWeatherStore(platform::sharedNetworkAccess(), this)),
      m_dueDatesStore(&m_loads->vehicles()), m_damageBadge(&m_loads->damageBadge()),
      m_locationProvider(m_environment.makeLocationProvider(this)),
      m_liveTripStore(new LiveTripStore(platform::sharedNetworkAccess(), this)),
      m_sidebar(new DovidSidebar(this)) {
  setObjectName(QStringLiteral("ContentView"));
  setMinimumSize(1240, 650);
  connect(&platform::ServiceConnection::instance(), &platform::ServiceConnection::changed, this,
          [this] { scheduleRefresh(false); });

  auto *split = new QHBoxLayout(this);
  split->setContentsMargins(0, 0, 0, 0);
  split->setSpacing(0);
  split->addWidget(m_sidebar);
  auto *detailHolder = new QWidget(this);
  m_detail = new QStackedLayout(detailHolder);
  split->addWidget(detailHolder, 1);

  auto *toasts = new AppToastHost(this);
  toasts->setParent(this);

  connect(m_sidebar, &DovidSidebar::rowClicked, this, &ContentView::selectSection);
  connect(m_damageBadge, &SidebarDamageBadge::hasActiveDamageChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_damageBadge, &SidebarDamageBadge::loadFailedChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_reminderStore, &ReminderStore::errorMessageChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&m_loads->dashboard(), &DashboardStore::dashboardChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&m_loads->dashboard(), &DashboardStore::isLoadingChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&m_loads->dashboard(), &DashboardStore::errorMessageChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&m_loads->dashboardDamages(), &DamageManagementStore::damagesChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&m_loads->dashboardDamages(), &DamageManagementStore::isLoadingChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&m_loads->dashboardDamages(), &DamageManagementStore::errorMessageChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_reminderStore, &ReminderStore::isLoadingChanged, this,
          [this] { scheduleRefresh(false); });
  for (auto signal : {&EnergyEventStore::eventsChanged, &EnergyEventStore::isLoadingChanged,
                      &EnergyEventStore::errorMessageChanged})
    connect(&m_loads->energyEvents(), signal, this, [this] { scheduleRefresh(false); });
  connect(m_liveTripStore, &LiveTripStore::liveTripsChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_liveTripStore, &LiveTripStore::failureChanged, this,
          [this] { scheduleRefresh(false); });
  // The now band marks the selected trip's vehicle on its time line.
  connect(m_liveTripStore, &LiveTripStore::selectionChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&dashboardPlaceNameStore(), &FleetPlaceNameStore::placeNamesChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_loads, &WindowLoads::refreshingDashboardChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_loads, &WindowLoads::dashboardRefreshed, this,
          [this] { showNewAutomaticReminders(false, true); });
  connect(m_reminderStore, &ReminderStore::vehiclesChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_weatherStore, &DashboardWeatherStore::weatherChanged, this,
          [this] { scheduleRefresh(false); });
  connect(m_weatherStore, &DashboardWeatherStore::isLoadingChanged, this,
          [this] { scheduleRefresh(false); });
  onVehicleStoreChanged(*m_dueDatesStore, this, [this] { scheduleRefresh(false); });
  onTripStoreChanged(m_loads->trips(), this, [this] { scheduleRefresh(false); });
  connect(m_liveTripStore, &LiveTripStore::liveTripsChanged, this,
          &ContentView::liveTripIDsChanged);
  connect(m_locationProvider, &TripLocationProvider::currentLocationChanged, this,
          [this](const QGeoCoordinate &coordinate) {
            m_weatherStore->load(coordinate.latitude(), coordinate.longitude());
          });
  connect(m_locationProvider, &TripLocationProvider::resolvedPlaceNameChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&AppNotifications::instance(), &AppNotifications::posted, this,
          &ContentView::notificationPosted);
  connect(m_loads, &WindowLoads::sessionRefused, this, [this] {
    if (m_environment.expireSession) m_environment.expireSession();
  });
  connect(m_loads, &WindowLoads::initialDataLoaded, this, [this] {
    m_startUpLoaded = true;
    if (!m_movedOnDuringStartUp) showNewAutomaticReminders(false, true);
  });

  rebuildPage();
  updateHeader();
}

ContentView::~ContentView() {
  // The stores go while the window is whole: nothing they publish on the way reaches a
  // half-destroyed widget.
  if (m_sheet) delete m_sheet;
  delete m_loads;
  delete m_weatherStore;
  delete m_liveTripStore;
}

void ContentView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (!m_locationStarted) {
    m_locationStarted = true;
    m_locationProvider->requestCurrentLocation();
  }
  if (m_environment.loadOnShow) loadInitialData();
}

DamageManagementStore &ContentView::dashboardDamageStore() const {
  return m_loads->dashboardDamages();
}

QHash<qint64, int> ContentView::openDamageCounts() const {
  QList<DamageStatusFacts> facts;
  for (const DamageManagementItem &damage : m_loads->dashboardDamages().damages())
    facts.append({damage.status, damage.vehicleID});
  return ::openDamageCounts(facts);
}

TripStore &ContentView::dashboardTripStore() const {
  return m_loads->trips();
}

FleetPlaceNameStore &ContentView::dashboardPlaceNameStore() const {
  return m_loads->placeNames();
}

DashboardStore &ContentView::dashboardStore() const {
  return m_loads->dashboard();
}

EnergyEventStore &ContentView::energyEventStore() const {
  return m_loads->energyEvents();
}

QCoro::Task<> ContentView::refreshDashboard() {
  return m_loads->refreshDashboard(m_liveTripStore);
}

void ContentView::performDashboardAction(const DashboardActionItem &item) {
  if (const auto *vehicle = std::get_if<DashboardVehicleTarget>(&item.target.value))
    showVehicleTab(vehicle->id, vehicle->destination);
  else
    showDamages(std::get<DashboardDamagesTarget>(item.target.value).vehicleID);
}

// What the live page shows of the window's own trips: the running trips' logbook records,
// today's (or the last day's) finished trips, and where this computer is.
struct ContentView::LivePageData {
  QHash<qint64, Trip> tripDetails;
  FleetFinishedTripsSummary finishedTrips;
  std::optional<MapCoordinate> referenceLocation;
};

DashboardPageModel ContentView::dashboardModel() {
  const DashboardStore &dashboard = m_loads->dashboard();
  const DamageManagementStore &damages = m_loads->dashboardDamages();
  const TripStore &trips = m_loads->trips();
  const EnergyEventStore &energy = m_loads->energyEvents();
  const platform::DayClock &clock = m_environment.clock;

  DashboardPageModel model;
  model.actionItems = dashboardActionItems();
  model.isLoadingActions = m_reminderStore->isLoading() || damages.isLoading();
  if (m_reminderStore->errorMessage()) model.actionErrors << *m_reminderStore->errorMessage();
  if (damages.errorMessage()) model.actionErrors << *damages.errorMessage();
  const bool actNow = std::any_of(
      model.actionItems.cbegin(), model.actionItems.cend(),
      [](const DashboardActionItem &item) { return item.level == DashboardActionLevel::actNow; });

  // Readiness: damages never move a vehicle out of "in order".
  for (const Vehicle &vehicle : trips.vehicles()) {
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
  model.nowBand.remindersKnown =
      !(m_reminderStore->errorMessage() && m_reminderStore->vehicles().isEmpty());
  // A failed load names the list that did not come: the trips may well have loaded.
  if (!trips.hasLoadedTrips())
    model.nowBand.tripsUnknownText = !trips.lastLoadFailed() ? QStringLiteral("Wird geladen …")
                                     : trips.failedList() == TripStore::FailedList::vehicles
                                         ? QStringLiteral("Fahrzeuge nicht verfügbar")
                                         : QStringLiteral("Fahrten nicht verfügbar");
  if (const std::optional<LiveTrip> selected = live.selectedTrip())
    model.nowBand.highlightedVehicleID = selected->vehicle.id;
  model.isRoadEmpty = live.hasLoaded() && live.liveTrips().isEmpty();
  LivePageData liveData = livePageData();
  model.unterwegs.tripDetails = std::move(liveData.tripDetails);
  model.unterwegs.placeNames = dashboardPlaceNameStore().placeNames();
  model.unterwegs.vehicleDayStats = dashboardVehicleDayStats(trips.trips(), clock);
  model.referenceLocation = liveData.referenceLocation;
  if (dashboard.dashboard()) {
    model.nowBand.vehicleTotal = dashboard.dashboard()->vehicles;
    model.summary.append({QStringLiteral("vehicles"), int(dashboard.dashboard()->vehicles),
                          QStringLiteral("Fahrzeug"), QStringLiteral("Fahrzeuge"), std::nullopt});
  }
  if (live.hasLoaded())
    model.summary.append({QStringLiteral("moving"), int(live.liveTrips().size()),
                          QStringLiteral("unterwegs"), QStringLiteral("unterwegs"), std::nullopt});
  if (!(model.isLoadingActions && model.actionItems.isEmpty()))
    model.summary.append({QStringLiteral("actions"), int(model.actionItems.size()),
                          QStringLiteral("Handlungsbedarf"), QStringLiteral("Handlungsbedarf"),
                          actNow ? TelmokarStatus::overdue : TelmokarStatus::warning});

  model.controls = headerControls();
  QPointer<ContentView> self(this);
  model.refresh = {QStringLiteral("Dashboard aktualisieren"),
                   m_loads->isRefreshingDashboard() || dashboard.isLoading(), [self] {
                     if (self) self->refreshDashboard();
                   }};
  model.weather = headerWeather();

  if (!dashboard.dashboard() && !dashboard.isLoading())
    model.analysisStatus =
        dashboard.errorMessage().value_or(QStringLiteral("Dashboard-Daten nicht verfügbar."));
  model.analysisTrips = dashboardAnalysisTrips(trips.trips(), clock);
  model.analysisDamages = dashboardAnalysisDamages(damages.damages(), clock);
  QHash<qint64, DashboardEnergyVehicle> lookup;
  for (const Vehicle &vehicle : trips.vehicles())
    lookup.insert(vehicle.id, {vehicle.name, vehicle.licensePlate});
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

bool ContentView::hasActiveDamage() const {
  return m_damageBadge->hasActiveDamage();
}

// ---- Start-up and reloads -------------------------------------------------------------

// The window awaits no request itself: its loads run in `WindowLoads`, a plain QObject with
// the store guard, and reach the window through signals only.
QCoro::Task<> ContentView::loadInitialData() {
  return m_loads->loadInitialData();
}

void ContentView::notificationPosted(const QString &name, const QVariantMap &userInfo) {
  if (name == notifications::kDamageStatusChanged) {
    m_loads->reloadDamageStatus();
  } else if (name == notifications::kServiceChanged) {
    m_loads->reloadReminders();
  } else if (name == notifications::kVehicleListDataChanged) {
    m_loads->reloadVehiclesAndReminders();
  } else if (name == notifications::kShowCurrentReminder) {
    // A failed load opens the list too: it says why nothing is listed.
    if (!reminderListItems().isEmpty() || m_reminderStore->errorMessage())
      setShowsReminderList(true);
  } else if (name == notifications::kOpenVehicle) {
    const auto vehicleID = integerMember(userInfo, QStringLiteral("vehicle_id"));
    if (!vehicleID) return;
    const QVariant type = userInfo.value(QStringLiteral("reminder_type"));
    openReminder(*vehicleID, type.typeId() == QMetaType::QString ? type.toString()
                                                                 : QStringLiteral("Erinnerung"));
  }
}

// ---- Navigation ---------------------------------------------------------------------

void ContentView::setSelectedSection(std::optional<AppSection> section) {
  if (m_selectedSection == section) return;
  if (!m_startUpLoaded) m_movedOnDuringStartUp = true;
  if (m_selectedSection == AppSection::vehicles) {
    m_requestedVehicleID.reset();
    m_requestedVehicleDestination = VehicleDetailDestination::overview;
  }
  if (m_selectedSection == AppSection::trips)
    m_requestedTripID.reset(); // the trips page disappears
  m_selectedSection = section;
  scheduleRefresh(true);
}

void ContentView::selectSection(AppSection section) {
  m_requestedVehicleID.reset();
  m_requestedVehicleDestination = VehicleDetailDestination::overview;
  m_requestedTripID.reset();
  m_requestedDamageVehicleID.reset();
  m_requestedWorkshopID.reset();
  m_tripsVehicleSearch.clear();
  if (m_selectedSection == section) {
    ++m_sidebarResetToken;
    scheduleRefresh(true);
  } else {
    setSelectedSection(section);
  }
}

void ContentView::openSection(AppSection section) {
  m_tripsVehicleSearch.clear();
  setSelectedSection(section);
}

void ContentView::openVehicle(qint64 vehicleID) {
  showVehicleTab(vehicleID, VehicleDetailDestination::overview);
}

void ContentView::showVehicleTab(qint64 vehicleID, VehicleDetailDestination destination) {
  m_requestedVehicleID = vehicleID;
  m_requestedVehicleDestination = destination;
  // On the vehicles page itself (its header search, say) the page is built anew with the
  // request; elsewhere the change of section builds it.
  ++m_vehicleOpenRequest;
  if (m_selectedSection == AppSection::vehicles)
    scheduleRefresh(true);
  else
    setSelectedSection(AppSection::vehicles);
}

void ContentView::showTrips(const QString &licensePlate) {
  m_tripsVehicleSearch = licensePlate;
  setSelectedSection(AppSection::trips);
}

void ContentView::openTrip(qint64 tripID, const QString &licensePlate) {
  m_tripsVehicleSearch = licensePlate;
  m_requestedTripID = tripID;
  setSelectedSection(AppSection::trips);
}

void ContentView::showDamages(qint64 vehicleID) {
  m_requestedDamageVehicleID = vehicleID;
  setSelectedSection(AppSection::damages);
  scheduleRefresh(false); // an open damages page takes the new vehicle
}

void ContentView::editWorkshop(qint64 workshopID) {
  m_requestedWorkshopID = workshopID;
  setSelectedSection(AppSection::workshops);
}

void ContentView::initialWorkshopHandled() {
  m_requestedWorkshopID.reset();
}

void ContentView::openSearchResult(const FleetSearchResult &result) {
  setDashboardSearchText(QString());
  switch (result.target.kind) {
  case FleetSearchTarget::Kind::liveTrip:
    // The live page's polling then loads the trip's track.
    m_liveTripStore->selectTrip(result.target.id);
    setSelectedSection(AppSection::liveTrips);
    break;
  case FleetSearchTarget::Kind::vehicle:
    openVehicle(result.target.id);
    break;
  case FleetSearchTarget::Kind::trips:
    showTrips(result.target.searchText);
    break;
  }
}

// ---- Reminders ----------------------------------------------------------------------

void ContentView::showNewAutomaticReminders(bool ignoringAcknowledged, bool playSound) {
  if (m_showsReminderList) return;
  const QList<VehicleReminderPreview> due = m_reminderStore->dueVehicles();
  if (due.isEmpty()) return;
  if (!m_reminderTracker.collectNew(due, ignoringAcknowledged, m_environment.clock)) return;
  if (playSound) m_environment.playPing();
  setShowsReminderList(true);
}

void ContentView::acknowledgeReminder(qint64 vehicleID, const QString &type,
                                      std::optional<qint64> days) {
  acknowledgedreminders::add(reminderKey(vehicleID, type, days, m_environment.clock));
  AppNotifications::instance().post(kReminderAcknowledged);
}

void ContentView::openReminder(qint64 vehicleID, const QString &type) {
  const auto days = reminderDays(m_reminderStore->preview(vehicleID), type);
  acknowledgeReminder(vehicleID, type, days);
  m_requestedVehicleDestination = detailDestinationForReminderType(type);
  m_requestedVehicleID = vehicleID;
  ++m_vehicleOpenRequest;
  if (m_selectedSection == AppSection::vehicles)
    scheduleRefresh(true); // a fresh vehicles page with the new request
  else
    setSelectedSection(AppSection::vehicles);
  setShowsReminderList(false);
}

QList<ReminderListItem> ContentView::reminderListItems() const {
  return ::reminderListItems(m_reminderStore->entries());
}

void ContentView::setShowsReminderList(bool shows) {
  if (m_showsReminderList == shows) return;
  m_showsReminderList = shows;
  scheduleRefresh(false);
}

// The dashboard's cards name where each open trip is.
void ContentView::resolveLivePlaceNames() {
  dashboardPlaceNameStore().resolve(fleetPlaceQueries(m_liveTripStore->liveTrips()));
}

// A trip that ends, or one under way that the window's trips do not list as running yet,
// makes the window load its trips again; a mere reordering does not.
void ContentView::liveTripIDsChanged() {
  QList<qint64> ids;
  for (const LiveTrip &trip : m_liveTripStore->liveTrips())
    ids.append(trip.tripID);
  scheduleRefresh(false); // the header search reads the live trips
  if (ids == m_watchedLiveTripIDs) return;
  const QList<qint64> before = std::exchange(m_watchedLiveTripIDs, ids);
  QList<TripFacts> trips;
  for (const Trip &trip : m_loads->trips().trips())
    trips.append(tripFacts(trip));
  const QHash<qint64, TripFacts> active = activeTripsByID(trips);
  const QSet<qint64> running(active.keyBegin(), active.keyEnd());
  // Before the start-up has loaded the trips, that load brings them: no second one beside it.
  if (m_startUpLoaded &&
      liveTripChangeNeedsTripReload(m_liveTripStore->hasLoaded(), before, ids, running))
    m_loads->trips().load();
}

ContentView::LivePageData ContentView::livePageData() const {
  LivePageData data;
  QList<TripFacts> facts;
  const QList<Trip> &trips = m_loads->trips().trips();
  for (const Trip &trip : trips)
    facts.append(tripFacts(trip));
  const QHash<qint64, TripFacts> active = activeTripsByID(facts);
  for (const Trip &trip : trips)
    if (active.contains(trip.id) && !data.tripDetails.contains(trip.id))
      data.tripDetails.insert(trip.id, trip);
  data.finishedTrips = finishedTripsSummary(facts, 5, m_environment.clock);
  data.finishedTrips.state =
      finishedTripsState(m_loads->trips().hasLoadedTrips(), m_loads->trips().lastLoadFailed());
  if (const auto &location = m_locationProvider->currentLocation())
    data.referenceLocation = MapCoordinate{location->latitude(), location->longitude()};
  return data;
}

// ---- Header -------------------------------------------------------------------------

QList<FleetSearchResult> ContentView::fleetSearchResults(int *moreHits) const {
  FleetSearchInput input;
  // Vehicles, drivers and trips come from the window's trip store, the trips under way from
  // the live-trip store.
  for (const LiveTrip &trip : m_liveTripStore->liveTrips())
    input.liveTrips.append(liveTripSearchFacts(trip));
  const TripStore &store = m_loads->trips();
  input.vehicles = vehicleSearchFacts(store.vehicles());
  // Vehicles the window's vehicle list holds beyond those the trips came with: whatever page
  // shows a vehicle, the search finds it too.
  QSet<qint64> listed;
  for (const VehicleSearchFacts &vehicle : std::as_const(input.vehicles))
    listed.insert(vehicle.id);
  for (const VehicleSearchFacts &vehicle : vehicleSearchFacts(m_loads->vehicles().vehicles()))
    if (!listed.contains(vehicle.id)) input.vehicles.append(vehicle);
  input.trips.reserve(store.trips().size());
  for (const Trip &trip : store.trips())
    input.trips.append(tripFacts(trip));
  return ::fleetSearchResults(m_dashboardSearchText, input, moreHits);
}

void ContentView::setDashboardSearchText(const QString &text) {
  if (m_dashboardSearchText == text) return;
  m_dashboardSearchText = text;
  scheduleRefresh(false);
}

FleetHeaderControls ContentView::headerControls() {
  FleetHeaderControls controls;
  QPointer<ContentView> self(this);
  controls.searchText.get = [self] { return self ? self->m_dashboardSearchText : QString(); };
  controls.searchText.set = [self](const QString &text) {
    if (self) self->setDashboardSearchText(text);
  };
  controls.searchResults = fleetSearchResults(&controls.moreSearchResults);
  controls.onSelectSearchResult = [self](const FleetSearchResult &result) {
    if (self) self->openSearchResult(result);
  };
  controls.notificationCount = int(m_reminderStore->entries().size());
  const QList<DashboardActionItem> items = dashboardActionItems();
  controls.notificationStatus = notificationStatus(
      controls.notificationCount,
      std::any_of(items.cbegin(), items.cend(), [](const DashboardActionItem &item) {
        return item.level == DashboardActionLevel::actNow;
      }));
  controls.onShowNotifications = [] { postShowCurrentReminder(); };
  controls.notificationProblem = m_reminderStore->errorMessage();
  // The fate of the last request to the service: until one has ended the header says it is
  // still checking.
  const std::optional<bool> answered =
      platform::ServiceConnection::instance().lastRequestAnswered();
  controls.isSystemConnected = answered.value_or(false);
  controls.isConnectionKnown = answered.has_value();
  return controls;
}

std::optional<QColor> ContentView::dueDatesIndicatorColor() const {
  const auto level = dueIndicatorLevel(*m_dueDatesStore, m_environment.clock);
  if (!level) return std::nullopt;
  switch (*level) {
  case VehicleDueLevel::rot:
    return AppTheme::Colors::systemRed().color();
  case VehicleDueLevel::gelb:
    return AppTheme::Colors::orange().color();
  case VehicleDueLevel::none:
    break;
  }
  return QColor::fromRgbF(0.18f, 0.78f, 0.36f);
}

std::optional<FleetHeaderWeather> ContentView::headerWeather() const {
  if (!m_weatherStore->temperature() && !m_weatherStore->isLoading()) return std::nullopt;
  FleetHeaderWeather weather;
  weather.symbolName = m_weatherStore->symbolName();
  weather.primaryColor = m_weatherStore->primaryColor();
  weather.secondaryColor = m_weatherStore->secondaryColor();
  weather.temperature = m_weatherStore->temperature();
  weather.isLoading = m_weatherStore->isLoading();
  weather.placeName = m_locationProvider->resolvedPlaceName();
  return weather;
}

// ---- Drawing ------------------------------------------------------------------------

void ContentView::scheduleRefresh(bool rebuild) {
  // Deferred: a change may come from inside a widget of the page that it replaces.
  m_rebuildScheduled = m_rebuildScheduled || rebuild;
  if (m_refreshScheduled) return;
  m_refreshScheduled = true;
  QTimer::singleShot(0, this, &ContentView::refresh);
}

void ContentView::refresh() {
  m_refreshScheduled = false;
  const bool identityChanged =
      m_pageSection != m_selectedSection || m_pageResetToken != m_sidebarResetToken ||
      (m_selectedSection == AppSection::vehicles && m_pageVehicleRequest != m_vehicleOpenRequest);
  if (m_rebuildScheduled && identityChanged) rebuildPage();
  m_rebuildScheduled = false;
  if (auto *damages = qobject_cast<DamageManagementView *>(m_page.data()))
    damages->setInitialVehicleID(m_requestedDamageVehicleID);
  if (auto *live = qobject_cast<LiveTripsView *>(m_page.data())) {
    LivePageData data = livePageData();
    live->setWindowData(std::move(data.tripDetails), std::move(data.finishedTrips),
                        data.referenceLocation);
  }
  updateHeader();
  updateSheet();
}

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
    inputs.referenceLocation = data.referenceLocation;
    inputs.clock = m_environment.clock;
    return new LiveTripsView(*m_liveTripStore, &dashboardPlaceNameStore(), std::move(inputs));
  }
  if (shown == AppSection::dashboard) {
    QPointer<ContentView> self(this);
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
                           }},
                          m_environment.clock);
    m_dashboardPage = page;
    page->setModel(dashboardModel());
    // Coming into view: locate the computer, then the damage reports and the energy events.
    connect(page, &DashboardPage::cameIntoView, this, [this] {
      m_locationProvider->requestCurrentLocation();
      resolveLivePlaceNames();
      m_loads->startDashboard();
    });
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

void ContentView::rebuildPage() {
  QWidget *page = makePage(m_selectedSection);
  page->setParent(m_detail->parentWidget());
  m_detail->addWidget(page);
  m_detail->setCurrentWidget(page);
  if (m_page) {
    m_detail->removeWidget(m_page);
    m_page->deleteLater();
  }
  m_page = page;
  m_headerPage = qobject_cast<SectionHeaderPage *>(page);
  m_pageHeaders.clear();
  for (TelmokarHeader *header : page->findChildren<TelmokarHeader *>())
    m_pageHeaders.append(header);
  m_pageSection = m_selectedSection;
  m_pageResetToken = m_sidebarResetToken;
  m_pageVehicleRequest = m_vehicleOpenRequest;
  Q_EMIT pageRebuilt();
}

void ContentView::updateHeader() {
  m_sidebar->setSelectedSection(m_selectedSection);
  m_sidebar->setDamageMark(m_damageBadge->hasActiveDamage(), m_damageBadge->loadFailed());
  m_sidebar->setDueColor(dueDatesIndicatorColor());
  if (!m_pageHeaders.isEmpty()) {
    const FleetHeaderControls controls = headerControls();
    for (const QPointer<TelmokarHeader> &header : std::as_const(m_pageHeaders))
      if (header) header->setControls(controls);
  }
  if (auto *service = qobject_cast<ServiceManagementView *>(m_page))
    service->setHeaderControls(headerControls());
  if (m_dashboardPage && m_page.data() == m_dashboardPage.data())
    m_dashboardPage->setModel(dashboardModel());
}

void ContentView::updateSheet() {
  if (!m_showsReminderList) {
    if (m_sheet) {
      m_sheet->hide();
      m_sheet->deleteLater();
      m_sheet = nullptr;
    }
    return;
  }
  const QList<ReminderListItem> items = reminderListItems();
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
        if (self) self->setShowsReminderList(false);
      },
      this);
  m_sheet->view()->setProblem(m_reminderStore->errorMessage());
  m_sheet->open();
}
