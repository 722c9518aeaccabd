#include "dovid/mainwindow/windowloads.h"

#include "dovid/damages/damagemanagementstore.h"
#include "dovid/dashboard/dashboardstore.h"
#include "dovid/livemap/fleetplacenamestore.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/mainwindow/damagebadgestore.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/networkaccess.h"
#include "platform/reversegeocoder.h"
#include "platform/serviceconnection.h"

#include <QPointer>
#include <utility>

WindowLoads::WindowLoads(QObject *parent)
    : QObject(parent), m_dashboard(new DashboardStore(platform::sharedNetworkAccess(), this)),
      m_energyEvents(new EnergyEventStore(platform::sharedNetworkAccess(), this)),
      m_reminders(new ReminderStore(platform::sharedNetworkAccess(), this)),
      m_damageBadge(new SidebarDamageBadge(platform::sharedNetworkAccess(), this)),
      m_vehicles(new VehicleStore(platform::sharedNetworkAccess(), this)),
      m_dashboardDamages(new DamageManagementStore(platform::sharedNetworkAccess(), this)),
      m_trips(new TripStore(platform::sharedNetworkAccess(), this)),
      m_placeNames(new FleetPlaceNameStore(platform::sharedReverseGeocoder(), this)) {
  // Once started, whichever page's request meets the refused key, the window goes back to the
  // sign-in. During the start only the vehicle list decides, so the start's requests run as
  // they always do.
  connect(&platform::ServiceConnection::instance(), &platform::ServiceConnection::fleetKeyRefused,
          this, [this] {
            if (m_started) refuseSession();
          });
}

// Lifetime: a plain QObject checks a QPointer to itself after every co_await. The stores are
// its children and die after that pointer has cleared, so no step runs on a dead store.

QCoro::Task<> WindowLoads::loadInitialData() {
  QPointer<WindowLoads> self(this);
  co_await m_dashboard->load();
  if (!self) co_return;
  co_await m_damageBadge->loadSidebarDamageStatus();
  if (!self) co_return;
  co_await m_trips->load();
  if (!self) co_return;
  co_await m_reminders->load();
  if (!self) co_return;
  co_await m_vehicles->loadVehicles();
  if (!self) co_return;
  if (m_vehicles->vehicleListStatus() == 401) {
    // The service no longer takes the key: back to the sign-in, with nothing announced.
    refuseSession();
    co_return;
  }
  m_started = true;
  Q_EMIT initialDataLoaded();
}

QCoro::Task<> WindowLoads::reloadDamageStatus() {
  QPointer<WindowLoads> self(this);
  co_await m_damageBadge->loadSidebarDamageStatus();
  if (!self) co_return;
  co_await m_dashboardDamages->loadDamages();
}

QCoro::Task<> WindowLoads::reloadVehiclesAndReminders() {
  QPointer<WindowLoads> self(this);
  co_await m_vehicles->loadVehicles();
  if (!self) co_return;
  co_await m_reminders->load();
}

QCoro::Task<> WindowLoads::reloadReminders() {
  co_await m_reminders->load();
}

void WindowLoads::refuseSession() {
  if (std::exchange(m_sessionRefused, true)) return;
  Q_EMIT sessionRefused();
}

void WindowLoads::setRefreshingDashboard(bool refreshing) {
  if (m_refreshingDashboard == refreshing) return;
  m_refreshingDashboard = refreshing;
  Q_EMIT refreshingDashboardChanged();
}

QCoro::Task<> WindowLoads::refreshDashboard(LiveTripStore *liveTrips) {
  if (m_refreshingDashboard) co_return;
  QPointer<WindowLoads> self(this);
  QPointer<LiveTripStore> live(liveTrips);
  setRefreshingDashboard(true);
  // Each store publishes its own failure; none stops the sequence.
  co_await m_dashboard->load();
  if (!self) co_return;
  co_await m_trips->load();
  if (!self) co_return;
  co_await m_reminders->load();
  if (!self) co_return;
  co_await m_dashboardDamages->loadDamages();
  if (!self) co_return;
  co_await m_energyEvents->load(std::nullopt);
  if (!self) co_return;
  if (live) co_await live->refresh();
  if (!self) co_return;
  if (live) co_await live->loadSelectedRoute();
  if (!self) co_return;
  Q_EMIT dashboardRefreshed();
  if (!self) co_return;
  setRefreshingDashboard(false);
}

QCoro::Task<> WindowLoads::startDashboard() {
  QPointer<WindowLoads> self(this);
  co_await m_dashboardDamages->loadDamages();
  if (!self) co_return;
  co_await m_energyEvents->load(std::nullopt);
}
