#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class DamageManagementStore;
class FleetPlaceNameStore;
class LiveTripStore;
class DashboardStore;
class EnergyEventStore;
class ReminderStore;
class SidebarDamageBadge;
class TripStore;
class VehicleStore;

// The main window's loads over the stores it shares with its pages: the start-up sequence and
// the reloads that notifications ask for. A plain QObject that owns those stores, so a
// sequence ends quietly when it goes (the store guard); the window only reacts to signals.
class WindowLoads : public QObject {
  Q_OBJECT

public:
  explicit WindowLoads(QObject *parent = nullptr);

  // The service's snapshot of the fleet's figures; its presence is the window's connection sign.
  DashboardStore &dashboard() const { return *m_dashboard; }
  ReminderStore &reminders() const { return *m_reminders; }
  // The fuel and charging events of the whole fleet, for the dashboard's cost panel.
  EnergyEventStore &energyEvents() const { return *m_energyEvents; }
  SidebarDamageBadge &damageBadge() const { return *m_damageBadge; }
  VehicleStore &vehicles() const { return *m_vehicles; }
  // The reports the dashboard and the open-damage counts read; reloaded after a status change.
  DamageManagementStore &dashboardDamages() const { return *m_dashboardDamages; }
  // The window's own trips and vehicles, which the header search reads.
  TripStore &trips() const { return *m_trips; }
  // Place names of the open trips, shared by the dashboard and the live page.
  FleetPlaceNameStore &placeNames() const { return *m_placeNames; }

  // Dashboard snapshot, damage mark, trips, reminder previews, vehicles; then `initialDataLoaded`,
  // or `sessionRefused` when the service refused the key on the vehicle list (401). After that,
  // any fleet request answered with 401 says `sessionRefused` too.
  QCoro::Task<> loadInitialData();
  // The sidebar's open-damage mark, then the dashboard's reports.
  QCoro::Task<> reloadDamageStatus();
  // The vehicle list, then the reminder previews.
  QCoro::Task<> reloadVehiclesAndReminders();
  QCoro::Task<> reloadReminders();
  // The dashboard's refresh: snapshot, trips and vehicles, reminder previews, damage reports,
  // energy events, the open trips and the selected trip's track, one after another; then
  // `dashboardRefreshed`. While it runs a second call starts nothing.
  QCoro::Task<> refreshDashboard(LiveTripStore *liveTrips);
  // When the dashboard comes into view: the damage reports, then the energy events.
  QCoro::Task<> startDashboard();
  bool isRefreshingDashboard() const { return m_refreshingDashboard; }

Q_SIGNALS:
  void initialDataLoaded();
  void sessionRefused();
  void dashboardRefreshed();
  void refreshingDashboardChanged();

private:
  void setRefreshingDashboard(bool refreshing);
  // Says `sessionRefused` once, whichever request found the key refused first.
  void refuseSession();

  DashboardStore *m_dashboard;
  EnergyEventStore *m_energyEvents;
  bool m_refreshingDashboard = false;
  bool m_sessionRefused = false;
  // The start-up loads have ended with the key taken.
  bool m_started = false;
  ReminderStore *m_reminders;
  SidebarDamageBadge *m_damageBadge;
  VehicleStore *m_vehicles;
  DamageManagementStore *m_dashboardDamages;
  TripStore *m_trips;
  FleetPlaceNameStore *m_placeNames;
};
