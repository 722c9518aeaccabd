/*
 * Puts the main window together: a sidebar beside a stack of pages, fed by stores that partly live
 * in WindowLoads and partly belong to the window itself. Store signals end in scheduleRefresh,
 * where false refreshes what is open and true also builds the page anew. Navigation first writes
 * its request into members, such as the vehicle, trip or workshop to open, and then changes the
 * section, so the request is in place when the page is built. The header gets a snapshot of search
 * results, reminder count and connection state, with callbacks that lead back into the window.
 * Reminders open their list by themselves after the initial load and after each dashboard refresh,
 * unless the user changed section before the initial load ended.
 */
#include "dovid/mainwindow/contentview.h"

#include "designkit/boxlayouts.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/common/tripsummaries.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/dashboard/actionitems.h"
#include "dovid/dashboard/dashboardpage.h"
#include "dovid/dashboard/dashboardstore.h"
#include "dovid/duedates/duedatesview.h"
#include "dovid/livemap/fleetmaptrips.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/mainwindow/damagebadgestore.h"
#include "dovid/mainwindow/fleetsearch.h"
#include "dovid/mainwindow/reminderlistview.h"
#include "dovid/mainwindow/sectionpage.h"
#include "dovid/mainwindow/sidebar.h"
#include "dovid/mainwindow/weatherstore.h"
#include "dovid/mainwindow/windowloads.h"
#include "dovid/mainwindow/windowvehicles.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/trips/triplocationprovider.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/appnotifications.h"
#include "platform/serviceconnection.h"
#include "platform/strictjson.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStackedLayout>
#include <utility>

namespace {

// Posted app-wide by acknowledgeReminder after the key has been added, so a listener that reads
// the acknowledged keys already finds the new one.
const QString kReminderAcknowledged = QStringLiteral("TELMOKAR.ReminderAcknowledged");

// Fills the callables left empty, so the constructor can call makeLocationProvider and
// showNewAutomaticReminders can call playPing without a check. expireSession gets no default here,
// which is why its caller tests it first.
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

// Members are initialised in the order of their declaration, not of this list. m_environment has
// to come before m_locationProvider, which calls its factory, and m_loads before m_reminderStore,
// m_dueDatesStore and m_damageBadge. Those three are pointers to stores reached through m_loads
// and must not be used once it is deleted.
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
  // headerControls reads the outcome of the last request from this connection, so each change
  // needs a fresh set of controls.
  connect(&platform::ServiceConnection::instance(), &platform::ServiceConnection::changed, this,
          [this] { scheduleRefresh(false); });

  auto *split = rowLayout(this, 0);
  split->addWidget(m_sidebar);
  auto *detailHolder = new QWidget(this);
  m_detail = new QStackedLayout(detailHolder);
  // The stretch of 1 gives the pages the width the sidebar leaves over.
  split->addWidget(detailHolder, 1);

  auto *toasts = new AppToastHost(this);
  toasts->setParent(this);

  // A click goes through selectSection, not setSelectedSection, because it must also drop the
  // requests left by earlier navigation.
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
  // The braced list needs one common type, so the three signals must have the same signature. A
  // signal with other parameters would not compile here and needs its own connect.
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
  // A refresh can bring reminders that were not due before, so they are checked again, with sound.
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
  // Besides the plain refresh connected above, the live trips are compared with the ids seen last,
  // to decide whether the window's own trips must be loaded again.
  connect(m_liveTripStore, &LiveTripStore::liveTripsChanged, this,
          &ContentView::liveTripIDsChanged);
  // The weather has no load of its own at start-up in this class: it follows the location, once
  // showEvent has asked for it and a coordinate arrives.
  connect(m_locationProvider, &TripLocationProvider::currentLocationChanged, this,
          [this](const QGeoCoordinate &coordinate) {
            m_weatherStore->load(coordinate.latitude(), coordinate.longitude());
          });
  connect(m_locationProvider, &TripLocationProvider::resolvedPlaceNameChanged, this,
          [this] { scheduleRefresh(false); });
  connect(&AppNotifications::instance(), &AppNotifications::posted, this,
          &ContentView::notificationPosted);
  // The handle is kept because the destructor has to end this observation before the pages go.
  m_windowRequests = WindowNotifications::instance().observe(
      this, this,
      [this](const QString &name, const QVariantMap &userInfo) { windowRequest(name, userInfo); });
  connect(m_loads, &WindowLoads::sessionRefused, this, [this] {
    if (m_environment.expireSession) m_environment.expireSession();
  });
  // The flag is set first, whatever happens to the reminders: from here on a section change no
  // longer counts as moving on during start-up, and liveTripIDsChanged may reload the trips. A
  // user who has already gone to another section is not interrupted by the list.
  connect(m_loads, &WindowLoads::initialDataLoaded, this, [this] {
    m_startUpLoaded = true;
    if (!m_movedOnDuringStartUp) showNewAutomaticReminders(false, true);
  });

  rebuildPage();
  updateHeader();
}

ContentView::~ContentView() {
  // The stores go while the window is whole: nothing they publish on the way reaches a
  // half-destroyed widget. Nor does a request posted in the window while its pages go, nor an
  // app-wide notice that would start a load on a store already gone.
  disconnect(m_windowRequests);
  // Cuts every connection from the app-wide notifications to this window, whichever signal it was
  // made for.
  disconnect(&AppNotifications::instance(), nullptr, this, nullptr);
  if (m_sheet) delete m_sheet;
  // Deleting a child by hand takes it out of its parent's list, so QWidget's destructor does not
  // delete it a second time. The pages are still alive here, and those holding a store must cope
  // with it vanishing, as the live page can through its QPointer. m_loads goes before
  // m_liveTripStore, which refreshDashboard hands to it.
  delete m_loads;
  delete m_weatherStore;
  delete m_liveTripStore;
}

void ContentView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. They must not start the loads again.
  if (event->spontaneous()) return;
  if (!m_locationStarted) {
    m_locationStarted = true;
    m_locationProvider->requestCurrentLocation();
  }
  // Unlike the location request, this is not limited to the first time: each show made by the
  // program calls it. The returned task is dropped, as the window does not wait for it.
  if (m_environment.loadOnShow) loadInitialData();
}

DamageManagementStore &ContentView::dashboardDamageStore() const {
  return m_loads->dashboardDamages();
}

// Reduces each damage to its status and vehicle and leaves the counting to the free function. The
// leading :: is needed, since the plain name would find this member, which takes no arguments.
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

// The live-trip store belongs to the window and not to m_loads, so it has to be passed in for the
// refresh.
QCoro::Task<> ContentView::refreshDashboard() {
  return m_loads->refreshDashboard(m_liveTripStore);
}

// Handles two kinds of target. std::get throws std::bad_variant_access when the variant holds
// something else, so a new kind of target needs its own branch here.
void ContentView::performDashboardAction(const DashboardActionItem &item) {
  if (const auto *vehicle = std::get_if<DashboardVehicleTarget>(&item.target.value))
    showVehicleTab(vehicle->id, vehicle->destination);
  else
    showDamages(std::get<DashboardDamagesTarget>(item.target.value).vehicleID);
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

// Maps each known notice to the smallest reload that covers it. Other names are ignored, and the
// user info is not read.
void ContentView::notificationPosted(const QString &name, const QVariantMap &) {
  if (name == notifications::kDamageStatusChanged) {
    m_loads->reloadDamageStatus();
  } else if (name == notifications::kServiceChanged) {
    m_loads->reloadReminders();
  } else if (name == notifications::kVehicleListDataChanged) {
    m_loads->reloadVehiclesAndReminders();
  }
}

void ContentView::windowRequest(const QString &name, const QVariantMap &userInfo) {
  if (name == notifications::kShowCurrentReminder) {
    // A failed load opens the list too: it says why nothing is listed.
    if (!reminderListItems().isEmpty() || m_reminderStore->errorMessage())
      setShowsReminderList(true);
  } else if (name == notifications::kOpenVehicle) {
    // Without a usable vehicle id there is nothing to open, and the request is dropped. A missing
    // type is less serious and gets a general text.
    const auto vehicleID = integerMember(userInfo, QStringLiteral("vehicle_id"));
    if (!vehicleID) return;
    const QVariant type = userInfo.value(QStringLiteral("reminder_type"));
    // The type is checked because toString would also convert other values: a number 30 would
    // become the reminder type "30" instead of falling back to the general text.
    openReminder(*vehicleID, type.typeId() == QMetaType::QString ? type.toString()
                                                                 : QStringLiteral("Erinnerung"));
  }
}

// ---- Navigation ---------------------------------------------------------------------

void ContentView::setSelectedSection(std::optional<AppSection> section) {
  // Choosing the open section again does nothing, not even a refresh. Callers that must update a
  // page already open schedule that themselves, as showDamages and showVehicleTab do.
  if (m_selectedSection == section) return;
  if (!m_startUpLoaded) m_movedOnDuringStartUp = true;
  // m_selectedSection still holds the section being left. Its requests are cleared so that a later
  // visit does not open the same vehicle or trip again. A request for the section being entered,
  // written just before this call, is kept.
  if (m_selectedSection == AppSection::vehicles) {
    m_requestedVehicleID.reset();
    m_requestedVehicleDestination = VehicleDetailDestination::overview;
  }
  if (m_selectedSection == AppSection::trips)
    m_requestedTripID.reset(); // the trips page disappears
  m_selectedSection = section;
  scheduleRefresh(true);
}

// Starts the section afresh by dropping every pending request and the plate search. If trips is
// open and filtered by a plate, clicking trips again raises the reset token and builds the page
// anew without the filter. Any other section goes through setSelectedSection.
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

// Milder than selectSection: only the plate search is dropped, and a section already open is not
// built anew.
void ContentView::openSection(AppSection section) {
  m_tripsVehicleSearch.clear();
  setSelectedSection(section);
}

void ContentView::openVehicle(qint64 vehicleID) {
  showVehicleTab(vehicleID, VehicleDetailDestination::overview);
}

void ContentView::showVehicleTab(qint64 vehicleID, VehicleDetailDestination destination) {
  // Both members are written before the section changes. setSelectedSection clears them only when
  // the vehicles section is being left, which cannot happen in the branch that calls it.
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

// The requested trip stays set until the trips section is left or a sidebar click drops it.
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

// Leaving the workshops section does not clear this request, so it has to be dropped here once it
// is dealt with. Otherwise a page built later would be given the same workshop again.
void ContentView::initialWorkshopHandled() {
  m_requestedWorkshopID.reset();
}

// The search text is emptied first, so the header no longer searches for it on the page that
// opens. Live trips and vehicles are found by id, while a trips result carries a search text that
// becomes the plate filter.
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
  // While the list is open the tracker is not asked at all, so reminders that become due meanwhile
  // are left for a later check. The sound plays only when the tracker reports something new, and
  // always before the list is opened.
  if (m_showsReminderList) return;
  const QList<VehicleReminderPreview> due = m_reminderStore->dueVehicles();
  if (due.isEmpty()) return;
  if (!m_reminderTracker.collectNew(due, ignoringAcknowledged, m_environment.clock)) return;
  if (playSound) m_environment.playPing();
  setShowsReminderList(true);
}

void ContentView::acknowledgeReminder(qint64 vehicleID, const QString &type,
                                      std::optional<qint64> days) {
  // The key is made from the vehicle, the type, the days and the window's clock, so callers must
  // pass the days that belong to this very reminder.
  acknowledgedreminders::add(reminderKey(vehicleID, type, days, m_environment.clock));
  AppNotifications::instance().post(kReminderAcknowledged);
}

void ContentView::openReminder(qint64 vehicleID, const QString &type) {
  // The request names only the vehicle and the type. The days are looked up in the store because
  // the acknowledgement key needs them.
  const auto days = reminderDays(m_reminderStore->preview(vehicleID), type);
  acknowledgeReminder(vehicleID, type, days);
  m_requestedVehicleDestination = detailDestinationForReminderType(type);
  m_requestedVehicleID = vehicleID;
  ++m_vehicleOpenRequest;
  if (m_selectedSection == AppSection::vehicles)
    scheduleRefresh(true); // a fresh vehicles page with the new request
  else
    setSelectedSection(AppSection::vehicles);
  // Has no effect when the list is not showing, as when the reminder was opened from elsewhere.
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
  // Comes before the comparison of ids, because a trip's data can change while the set of trips
  // stays the same.
  scheduleRefresh(false); // the header search reads the live trips
  // Compares the order too. Going from 7, 9 to 9, 7 passes this line and is remembered, and
  // liveTripChangeNeedsTripReload then decides whether a load is due.
  if (ids == m_watchedLiveTripIDs) return;
  // Remembers the new ids even when no load follows, also during start-up, so the next change is
  // measured against the latest list and not an older one.
  const QList<qint64> before = std::exchange(m_watchedLiveTripIDs, ids);
  QList<TripFacts> trips;
  for (const Trip &trip : m_loads->trips().trips())
    trips.append(tripFacts(trip));
  // Only the keys are needed: the ids of the trips that the window's own store lists as running.
  const QHash<qint64, TripFacts> active = activeTripsByID(trips);
  const QSet<qint64> running(active.keyBegin(), active.keyEnd());
  // Before the start-up has loaded the trips, that load brings them: no second one beside it.
  if (m_startUpLoaded &&
      liveTripChangeNeedsTripReload(m_liveTripStore->hasLoaded(), before, ids, running))
    m_loads->trips().load();
}

// ---- Header -------------------------------------------------------------------------

QList<FleetSearchResult> ContentView::fleetSearchResults() const {
  // Gathers the facts anew on each call, so the result fits the stores as they are now.
  // headerControls calls it each time it builds the controls.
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
  // The ids of the trip store's vehicles keep a vehicle known to both stores from being listed
  // twice: with 1, 2 there and 2, 3 in the vehicle list, the search gets 1, 2, 3. std::as_const
  // keeps the loop from detaching the list, which would copy it if it is shared.
  for (const VehicleSearchFacts &vehicle : std::as_const(input.vehicles))
    listed.insert(vehicle.id);
  for (const VehicleSearchFacts &vehicle : vehicleSearchFacts(m_loads->vehicles().vehicles()))
    if (!listed.contains(vehicle.id)) input.vehicles.append(vehicle);
  input.trips.reserve(store.trips().size());
  for (const Trip &trip : store.trips())
    input.trips.append(tripFacts(trip));
  return ::fleetSearchResults(m_dashboardSearchText, input);
}

void ContentView::setDashboardSearchText(const QString &text) {
  // Stops the round trip when the search field reports back the text it was just given.
  if (m_dashboardSearchText == text) return;
  m_dashboardSearchText = text;
  scheduleRefresh(false);
}

FleetHeaderControls ContentView::headerControls() {
  FleetHeaderControls controls;
  // Pages keep copies of these controls, so the callbacks hold a guarded pointer and do nothing
  // once the window is gone.
  QPointer<ContentView> self(this);
  // The text is read from the window at each call, whereas the results, the count and the status
  // below are fixed when the controls are built. They stay current only because store changes
  // schedule a refresh.
  controls.searchText.get = [self] { return self ? self->m_dashboardSearchText : QString(); };
  controls.searchText.set = [self](const QString &text) {
    if (self) self->setDashboardSearchText(text);
  };
  controls.searchResults = fleetSearchResults();
  controls.onSelectSearchResult = [self](const FleetSearchResult &result) {
    if (self) self->openSearchResult(result);
  };
  controls.notificationCount = int(m_reminderStore->entries().size());
  const QList<DashboardActionItem> items = dashboardActionItems();
  // The status depends on the number of reminders and on whether at least one dashboard item calls
  // for action now. One such item is enough, however many milder ones there are.
  controls.notificationStatus = notificationStatus(
      controls.notificationCount,
      std::any_of(items.cbegin(), items.cend(), [](const DashboardActionItem &item) {
        return item.level == DashboardActionLevel::actNow;
      }));
  controls.onShowNotifications = [self] {
    if (self) postShowCurrentReminder(self);
  };
  controls.notificationProblem = m_reminderStore->errorMessage();
  // The fate of the last request to the service: until one has ended the header says it is
  // still checking.
  const std::optional<bool> answered =
      platform::ServiceConnection::instance().lastRequestAnswered();
  // The two flags belong together: no answer yet gives false and false, a failed request false and
  // true, an answered one true and true. isSystemConnected alone cannot tell a failure from a
  // check still running.
  controls.isSystemConnected = answered.value_or(false);
  controls.isConnectionKnown = answered.has_value();
  return controls;
}

std::optional<QColor> ContentView::dueDatesIndicatorColor() const {
  const auto level = dueIndicatorLevel(*m_dueDatesStore, m_environment.clock);
  // No level means no indicator at all. A level of none is different: it leaves the switch and
  // gets the green below.
  if (!level) return std::nullopt;
  switch (*level) {
  case VehicleDueLevel::rot:
    return AppTheme::Colors::systemRed().color();
  case VehicleDueLevel::gelb:
    return AppTheme::Colors::orange().color();
  case VehicleDueLevel::none:
    break;
  }
  // About 46, 199, 92 on the scale to 255.
  return QColor::fromRgbF(0.18f, 0.78f, 0.36f);
}

std::optional<FleetHeaderWeather> ContentView::headerWeather() const {
  // Nothing is shown only when there is neither a temperature nor a load under way. A first load
  // gives weather without a temperature and with isLoading set, and a later load can keep showing
  // the temperature already held.
  if (!m_weatherStore->temperature() && !m_weatherStore->isLoading()) return std::nullopt;
  FleetHeaderWeather weather;
  weather.symbolName = m_weatherStore->symbolName();
  weather.primaryColor = m_weatherStore->primaryColor();
  weather.secondaryColor = m_weatherStore->secondaryColor();
  weather.temperature = m_weatherStore->temperature();
  weather.isLoading = m_weatherStore->isLoading();
  // The place name comes from the location provider and not from the weather store, so it can
  // arrive later than the temperature. Its own signal schedules the refresh.
  weather.placeName = m_locationProvider->resolvedPlaceName();
  return weather;
}
