#pragma once

#include "designkit/fleetheadercontrols.h"
#include "designkit/pageheader.h"
#include "dovid/common/appsection.h"
#include "dovid/common/vehicledetaildestination.h"
#include "dovid/mainwindow/reminderlistview.h"
#include "dovid/mainwindow/reminderrules.h"
#include "dovid/mainwindow/sectionpage.h"
#include "platform/serverdate.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class DamageManagementStore;
class DashboardPage;
class DashboardStore;
class EnergyEventStore;
struct DashboardActionItem;
struct DashboardPageModel;
class DashboardWeatherStore;
class DovidSidebar;
class LiveTripStore;
class FleetPlaceNameStore;
class QStackedLayout;
class ReminderStore;
class SidebarDamageBadge;
class TripLocationProvider;
class TripStore;
class VehicleStore;
class WindowLoads;

// What the window takes from its surroundings; tests replace the parts that touch the machine.
struct ContentViewEnvironment {
  // Where the computer is, for the header weather and its place name; the default asks the
  // system's positioning (or TELMOKAR_FIXED_LOCATION) and the program's reverse geocoder.
  std::function<TripLocationProvider *(QObject *parent)> makeLocationProvider;
  platform::DayClock clock;
  // The system sound "Ping".
  std::function<void()> playPing;
  // Run the start-up sequence each time the window content appears.
  bool loadOnShow = true;
  // Ends the session when the service refuses the key; the app hands in the sign-in gate's.
  std::function<void()> expireSession;
  // The settings page lives in the app layer, above this window.
  std::function<QWidget *(const FleetHeaderControls &headerControls)> makeSettingsPage;
};

// The content of the window while the Dovid product is shown: the grouped sidebar and the page
// of the selected section. It owns the stores its pages share, the navigation and deep-link
// state, the start-up sequence and the reminder announcements.
class ContentView : public QWidget {
  Q_OBJECT

public:
  explicit ContentView(QWidget *parent = nullptr);
  explicit ContentView(ContentViewEnvironment environment, QWidget *parent = nullptr);
  ~ContentView() override;

  // Shared stores.
  ReminderStore &reminderStore() const { return *m_reminderStore; }
  DashboardWeatherStore &dashboardWeatherStore() const { return *m_weatherStore; }
  TripLocationProvider &dashboardLocationProvider() const { return *m_locationProvider; }
  VehicleStore &dueDatesStore() const { return *m_dueDatesStore; }
  DamageManagementStore &dashboardDamageStore() const;
  // Open or in-progress damages of the dashboard's reports, per vehicle.
  QHash<qint64, int> openDamageCounts() const;
  // The window's own trips and vehicles (header search, dashboard); not the trips page's.
  TripStore &dashboardTripStore() const;
  // The trips under way, shared by the dashboard and the live page.
  LiveTripStore &liveTripStore() const { return *m_liveTripStore; }
  // Place names of the open trips, for the live page and the dashboard.
  FleetPlaceNameStore &dashboardPlaceNameStore() const;
  // The service's snapshot of the fleet's figures.
  DashboardStore &dashboardStore() const;
  // The action centre's entries from the reminders, the dashboard's damages and the trip
  // store's vehicles.
  QList<DashboardActionItem> dashboardActionItems() const;
  // The fleet's fuel and charging events.
  EnergyEventStore &energyEventStore() const;
  // What the dashboard page shows, derived from the stores now.
  DashboardPageModel dashboardModel();
  // The dashboard's refresh sequence; a second call while one runs starts none.
  QCoro::Task<> refreshDashboard();
  void performDashboardAction(const DashboardActionItem &item);

  // Window state.
  std::optional<AppSection> selectedSection() const { return m_selectedSection; }
  QString tripsVehicleSearch() const { return m_tripsVehicleSearch; }
  std::optional<qint64> requestedTripID() const { return m_requestedTripID; }
  QString dashboardSearchText() const { return m_dashboardSearchText; }
  void setDashboardSearchText(const QString &text);
  std::optional<qint64> requestedDamageVehicleID() const { return m_requestedDamageVehicleID; }
  std::optional<qint64> requestedVehicleID() const { return m_requestedVehicleID; }
  VehicleDetailDestination requestedVehicleDestination() const {
    return m_requestedVehicleDestination;
  }
  std::optional<qint64> requestedWorkshopID() const { return m_requestedWorkshopID; }
  bool hasActiveDamage() const;
  bool showsReminderList() const { return m_showsReminderList; }
  int vehicleOpenRequest() const { return m_vehicleOpenRequest; }
  int sidebarResetToken() const { return m_sidebarResetToken; }
  const QSet<QString> &shownAutomaticReminderKeys() const { return m_reminderTracker.shownKeys(); }

  // The start-up sequence: dashboard snapshot, damage mark, trips, reminder previews, vehicles,
  // then new reminders.
  QCoro::Task<> loadInitialData();

  // Navigation.
  void selectSection(AppSection section); // a sidebar row
  void openSection(AppSection section);
  void openVehicle(qint64 vehicleID);
  void openSearchResult(const FleetSearchResult &result);
  void showVehicleTab(qint64 vehicleID, VehicleDetailDestination destination);
  void showTrips(const QString &licensePlate);
  // The trips page with one trip opened: its plate as the search, the trip requested.
  void openTrip(qint64 tripID, const QString &licensePlate);
  void showDamages(qint64 vehicleID);
  void editWorkshop(qint64 workshopID);
  void initialWorkshopHandled();

  // Reminders.
  void showNewAutomaticReminders(bool ignoringAcknowledged, bool playSound);
  void acknowledgeReminder(qint64 vehicleID, const QString &type, std::optional<qint64> days);
  void openReminder(qint64 vehicleID, const QString &type);
  QList<ReminderListItem> reminderListItems() const;
  void setShowsReminderList(bool shows);

  // Header.
  FleetHeaderControls headerControls();
  QList<FleetSearchResult> fleetSearchResults() const;
  std::optional<QColor> dueDatesIndicatorColor() const;

  DovidSidebar *sidebar() const { return m_sidebar; }
  QWidget *currentPage() const { return m_page; }
  ReminderListSheet *reminderSheet() const { return m_sheet; }

  QSize sizeHint() const override { return QSize(1360, 780); }

Q_SIGNALS:
  // The page of the detail column was built anew.
  void pageRebuilt();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void setSelectedSection(std::optional<AppSection> section);
  // What every window hears: changed data.
  void notificationPosted(const QString &name, const QVariantMap &userInfo);
  // What was asked in this window: the reminder list, a vehicle.
  void windowRequest(const QString &name, const QVariantMap &userInfo);
  void scheduleRefresh(bool rebuildPage);
  void refresh();
  void rebuildPage();
  QWidget *makePage(std::optional<AppSection> section);
  void updateHeader();
  std::optional<FleetHeaderWeather> headerWeather() const;
  void updateSheet();
  void liveTripIDsChanged();
  void resolveLivePlaceNames();
  struct LivePageData;
  LivePageData livePageData() const;

  ContentViewEnvironment m_environment;
  WindowLoads *m_loads;
  ReminderStore *m_reminderStore;
  DashboardWeatherStore *m_weatherStore;
  VehicleStore *m_dueDatesStore;
  SidebarDamageBadge *m_damageBadge;
  TripLocationProvider *m_locationProvider;
  LiveTripStore *m_liveTripStore;
  QList<qint64> m_watchedLiveTripIDs;
  bool m_startUpLoaded = false; // the start-up loads have ended with the vehicle list
  // The user chose another page while the start-up loads ran: the reminders do not pop up
  // over it when they end.
  bool m_movedOnDuringStartUp = false;

  std::optional<AppSection> m_selectedSection;
  QString m_tripsVehicleSearch;
  std::optional<qint64> m_requestedTripID;
  QString m_dashboardSearchText;
  std::optional<qint64> m_requestedDamageVehicleID;
  std::optional<qint64> m_requestedVehicleID;
  VehicleDetailDestination m_requestedVehicleDestination = VehicleDetailDestination::overview;
  std::optional<qint64> m_requestedWorkshopID;
  bool m_showsReminderList = false;
  int m_vehicleOpenRequest = 0;
  int m_sidebarResetToken = 0;
  AutomaticReminderTracker m_reminderTracker;

  DovidSidebar *m_sidebar;
  QStackedLayout *m_detail;
  QPointer<QWidget> m_page;
  QPointer<SectionHeaderPage> m_headerPage;
  // A page may hold several headers (a list and its detail); each shows the window's state.
  QList<QPointer<TelmokarHeader>> m_pageHeaders;
  std::optional<AppSection> m_pageSection;
  int m_pageResetToken = 0;
  int m_pageVehicleRequest = 0;
  QPointer<ReminderListSheet> m_sheet;
  bool m_refreshScheduled = false;
  bool m_rebuildScheduled = false;
  bool m_locationStarted = false;
  QMetaObject::Connection m_windowRequests;
  QPointer<DashboardPage> m_dashboardPage;
};
