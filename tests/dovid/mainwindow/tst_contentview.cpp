#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/fleetsearchfield.h"
#include "designkit/pageheader.h"
#include "designkit/windownotifications.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/dashboard/actioncenter.h"
#include "dovid/dashboard/dashboardpage.h"
#include "dovid/dashboard/dashboardpanels.h"
#include "dovid/dashboard/dashboardstore.h"
#include "dovid/dashboard/nowband.h"
#include "dovid/dashboard/usagepanel.h"
#include "dovid/livemap/fleetdaytimelineview.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/livetrips/livetripsview.h"
#include "dovid/mainwindow/contentview.h"
#include "dovid/mainwindow/reminderlistview.h"
#include "dovid/mainwindow/sectionpage.h"
#include "dovid/mainwindow/sidebar.h"
#include "dovid/mainwindow/weatherstore.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/trips/tripdetailpage.h"
#include "dovid/trips/triplocationprovider.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/vehicles/vehiclesview.h"
#include "dovid/workshoppages/workshopeditorview.h"
#include "dovid/workshoppages/workshopmanagementview.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "platform/reversegeocoder.h"
#include "platform/serviceconnection.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/keyringsession.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtTest>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QJsonObject preview(qint64 id, const QString &name, std::optional<int> tuvDays,
                    bool serviceDue = false) {
  QJsonObject p{{"vehicle_id", id},
                {"vehicle_name", name},
                {"license_plate", QStringLiteral("M-TK %1").arg(id)},
                {"plausible_trip_count", 5},
                {"service_reminder_due", serviceDue},
                {"tuv_reminder_due", tuvDays.has_value()},
                {"lease_reminder_due", false}};
  if (tuvDays) p["tuv_days"] = *tuvDays;
  if (serviceDue) p["service_date_days"] = -2;
  return p;
}

QStringList paths(const QList<fake::Request> &requests) {
  QStringList list;
  for (const fake::Request &request : requests)
    list << request.path;
  return list;
}

// The start-up sequence: damage mark, the trip store's trips and vehicles (sent together, so
// in either order), reminder previews, the window's vehicle list.
const QStringList kStartupPaths{"/api/dashboard", "/api/damages",           "/api/trips",
                                "/api/vehicles",  "/api/reminders/preview", "/api/vehicles"};

QStringList startupPaths(const QList<fake::Request> &requests) {
  QStringList list = paths(requests);
  // The trip store asks for its trips and vehicles at once.
  if (list.size() >= 4) std::sort(list.begin() + 2, list.begin() + 4);
  return list;
}

// The due dot of a fleet with a vehicle overdue, and of one with nothing due.
std::optional<QColor> redDot() {
  return AppTheme::Colors::systemRed().color();
}
std::optional<QColor> greenDot() {
  return QColor::fromRgbF(0.18f, 0.78f, 0.36f);
}

} // namespace

class ContentViewTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_geocoderNetwork;
  // The window's place names come from the fake service's geocoding route.
  std::unique_ptr<platform::HttpReverseGeocoder> m_geocoder;
  int m_pings = 0;
  bool m_slowReminders = false;
  // Routes that give one failure for the whole case, whoever asks: a request left over from the
  // case before must not take an answer scripted for this one.
  QHash<QString, fake::Response> m_failingRoutes;
  // Every answer of this route is kept back until the test releases it.
  QString m_heldRoute;
  int m_expiries = 0;

  std::unique_ptr<ContentView> makeView() {
    ContentViewEnvironment environment;
    environment.makeLocationProvider = [this](QObject *parent) {
      return new TripLocationProvider(new FixedPositioningService(QGeoCoordinate(52.52, 13.405)),
                                      *m_geocoder, parent);
    };
    environment.clock =
        platform::DayClock(kBerlin, QDateTime(QDate(2025, 6, 10), QTime(9, 0), kBerlin));
    environment.playPing = [this] { ++m_pings; };
    environment.loadOnShow = false;
    environment.expireSession = [this] { ++m_expiries; };
    // The app hands in its settings page; any page with the common header stands in for it.
    environment.makeSettingsPage = [](const FleetHeaderControls &controls) -> QWidget * {
      auto *page = new QWidget;
      page->setObjectName(QStringLiteral("settingsPage"));
      new SectionHeaderPage(QStringLiteral("Einstellungen"), controls, nullptr, page);
      return page;
    };
    auto view = std::make_unique<ContentView>(environment);
    view->resize(1360, 780);
    return view;
  }

  void setReminders(const QJsonArray &vehicles) {
    m_service.state(QStringLiteral("reminders"))[QStringLiteral("vehicles")] = vehicles;
  }

  // What the header's status line of the shown page reads.
  static QString statusText(ContentView &view) {
    auto *header = view.currentPage() ? view.currentPage()->findChild<TelmokarHeader *>() : nullptr;
    return header ? header->statusLine()->variantText(false) : QString();
  }

  // The texts a card shows: its labels and its text actions, once rebuilt content has come.
  static QStringList shownTexts(QWidget *root) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
      if (label->isVisibleTo(root)) texts << label->text();
    for (TelmokarTextAction *action : root->findChildren<TelmokarTextAction *>())
      if (action->isVisibleTo(root)) texts << action->title();
    return texts;
  }

  static QString pageTitle(ContentView &view) {
    auto *page = qobject_cast<SectionHeaderPage *>(view.currentPage());
    return page ? page->findChild<TelmokarHeader *>()->property("title").toString() : QString();
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_contentview"));
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    m_geocoder = std::make_unique<platform::HttpReverseGeocoder>(
        QUrl(m_service.baseUrl() + QStringLiteral("/geocoding/reverse")), m_geocoderNetwork);
    m_geocoder->setMinimumInterval(std::chrono::milliseconds(0));
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    qputenv("TELMOKAR_FORECAST_BASE", m_service.baseUrl().toUtf8());
    m_service.alterAnswers(QStringLiteral("/api/reminders/preview"), [this](fake::Response answer) {
      if (m_slowReminders) answer.delayMs = 400;
      return answer;
    });
    for (const QString &route :
         {QStringLiteral("/api/vehicles"), QStringLiteral("/api/trips"),
          QStringLiteral("/api/reminders/preview"), QStringLiteral("/api/damages")})
      m_service.alterAnswers(route, [this, route](fake::Response answer) {
        if (const auto failing = m_failingRoutes.constFind(route);
            failing != m_failingRoutes.cend())
          return *failing;
        answer.held = answer.held || m_heldRoute == route;
        return answer;
      });
  }

  void init() {
    // The 401 case clears the key; every case starts with a fresh one.
    fake::useDemoFleetKey(m_service);
    QSettings().clear();
    m_pings = 0;
    m_slowReminders = false;
    m_failingRoutes.clear();
    m_heldRoute.clear();
    m_service.releaseHeld();
    m_service.clearReceived();
    m_service.clearScripts(); // a case may leave answers its page did not ask for
    setReminders({preview(101, QStringLiteral("Volkswagen Crafter"), 5),
                  preview(103, QStringLiteral("Mercedes Sprinter"), std::nullopt, true),
                  preview(104, QStringLiteral("Mercedes Vito"), std::nullopt)});
    m_expiries = 0;
    platform::ServiceConnection::instance().reset(); // as at the program's start
  }

  void startupLoadsInOrderAndAnnouncesOnce() {
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    QCOMPARE(startupPaths(m_service.received()), kStartupPaths);
    QVERIFY(view->hasActiveDamage()); // the demo has open damages
    QVERIFY(view->headerControls().isSystemConnected);
    QCOMPARE(view->reminderStore().entries().size(), 2);
    QCOMPARE(m_pings, 1);
    QVERIFY(view->showsReminderList());
    QTRY_VERIFY(view->reminderSheet());
    QCOMPARE(view->reminderSheet()->view()->rows().size(), 2);
    QCOMPARE(view->reminderSheet()->view()->summaryText(),
             QStringLiteral("2 offene Meldungen · 2 dringend"));

    // Closed by the user; a later check finds nothing new: no sound, the list stays closed.
    view->setShowsReminderList(false);
    view->showNewAutomaticReminders(false, true);
    QCOMPARE(m_pings, 1);
    QVERIFY(!view->showsReminderList());
    QTRY_VERIFY(!view->reminderSheet());
    QCOMPARE(m_expiries, 0);
  }

  void startupGoesOnAfterFailures() {
    fake::Response failure;
    failure.status = 500;
    failure.body = "{}";
    m_service.scriptNext("GET", "/api/damages", failure);
    m_service.scriptNext("GET", "/api/reminders/preview", failure);
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    QCOMPARE(startupPaths(m_service.received()), kStartupPaths);
    QVERIFY(!view->hasActiveDamage());
    QVERIFY(view->reminderStore().errorMessage());
    QCOMPARE(m_pings, 0);
    QVERIFY(!view->showsReminderList());
    QVERIFY(view->dueDatesIndicatorColor().has_value());
  }

  // During the start only the vehicle list decides: a 401 on another start-up request leaves
  // the session and the start's requests as they are. After a good start, a 401 on any later
  // fleet request ends the session, once.
  void laterRefusalOfTheKeyExpiresTheSession() {
    m_service.clearReceived();
    m_service.scriptNext("GET", "/api/damages", fake::Response::error(401, QStringLiteral("x")));
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    QCOMPARE(startupPaths(m_service.received()), kStartupPaths);
    QCOMPARE(m_expiries, 0);
    m_service.scriptNext("GET", "/api/damages", fake::Response::error(401, QStringLiteral("x")));
    m_service.scriptNext("GET", "/api/damages", fake::Response::error(401, QStringLiteral("x")));
    QCoro::waitFor(view->refreshDashboard());
    QCOMPARE(m_expiries, 1);
  }

  void vehicleListStatusDecidesTheSession_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("expires");
    QTest::newRow("401 expires") << 401 << true;
    QTest::newRow("403 keeps") << 403 << false;
    QTest::newRow("500 keeps") << 500 << false;
  }
  void vehicleListStatusDecidesTheSession() {
    QFETCH(int, status);
    QFETCH(bool, expires);
    fake::Response answer;
    answer.status = status;
    answer.body = R"({"error":"nein"})";
    // The trip store's vehicles come first, then the window's own list.
    m_service.scriptNext("GET", "/api/vehicles", answer);
    m_service.scriptNext("GET", "/api/vehicles", answer);
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    QCOMPARE(m_expiries, expires ? 1 : 0);
    if (expires) {
      QCOMPARE(m_pings, 0); // nothing announced into a closing window
    } else {
      QCOMPARE(m_pings, 1);
      // A failed list hides the due dot.
      QVERIFY(!view->dueDatesIndicatorColor());
      QVERIFY(view->headerControls().isSystemConnected); // the dashboard data came
      QCoreApplication::processEvents(); // the window's pending refresh of its sidebar
      SidebarRow *due = view->sidebar()->row(AppSection::dueDates);
      QCOMPARE(due->dot(), std::nullopt);
      QVERIFY(due->accessibleDescription().isEmpty());
      QVERIFY(due->toolTip().isEmpty());
    }
  }

  // The due dot follows the window's vehicle list: a good load shows the fleet's worst level,
  // green when nothing is due (an empty list included); a failed reload hides the level shown
  // before instead of keeping it, and the next good load brings the dot back. Each case
  // starts from a dot other than the one it expects.
  void dueDotFollowsTheVehicleLoad_data() {
    QTest::addColumn<bool>("fromEmptyList");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<QColor>>("dot");
    QTest::newRow("good load, a vehicle due") << true << "fleet" << redDot();
    QTest::newRow("good load, empty list") << false << "empty" << greenDot();
    QTest::newRow("failed load") << false << "failed" << std::optional<QColor>();
  }
  void dueDotFollowsTheVehicleLoad() {
    QFETCH(bool, fromEmptyList);
    QFETCH(QString, answer);
    QFETCH(std::optional<QColor>, dot);
    const auto emptyList = fake::Response::json(200, QJsonObject{{"vehicles", QJsonArray{}}});
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    SidebarRow *due = view->sidebar()->row(AppSection::dueDates);
    QTRY_COMPARE(due->dot(), redDot());
    if (fromEmptyList) {
      m_service.scriptNext("GET", "/api/vehicles", emptyList);
      AppNotifications::instance().post(notifications::kVehicleListDataChanged);
      QTRY_COMPARE(due->dot(), greenDot());
    }

    // The window's next vehicle load gets the case's answer; "fleet" is the demo's own list.
    if (answer == QLatin1String("empty"))
      m_service.scriptNext("GET", "/api/vehicles", emptyList);
    else if (answer == QLatin1String("failed"))
      m_service.scriptNext("GET", "/api/vehicles",
                           fake::Response::error(500, QStringLiteral("kaputt")));
    AppNotifications::instance().post(notifications::kVehicleListDataChanged);
    // While loading there is no dot either: the case is decided once the answer is in.
    QTRY_VERIFY(!view->dueDatesStore().isLoading() &&
                view->dueDatesStore().errorMessage().has_value() == !dot);
    QTRY_COMPARE(due->dot(), dot);
    QCOMPARE(view->dueDatesIndicatorColor(), dot);
    if (!dot) {
      QVERIFY(due->accessibleDescription().isEmpty());
      QVERIFY(due->toolTip().isEmpty());
      AppNotifications::instance().post(notifications::kVehicleListDataChanged);
      QTRY_COMPARE(due->dot(), redDot());
    }
  }

  // A slow service: nothing has answered yet, so nothing may read as all clear or as a
  // connection failure.
  void unknownStateBeforeTheFirstAnswers() {
    fake::Response slow;
    slow.body = R"({"damages":[]})";
    slow.held = true;
    m_service.scriptNext("GET", "/api/damages", slow);
    fake::Response slowVehicles =
        fake::Response::json(200, QJsonObject{{"vehicles", QJsonArray{}}});
    slowVehicles.held = true;
    m_service.scriptNext("GET", "/api/vehicles", slowVehicles);
    auto view = makeView();
    view->show();
    auto startup = view->loadInitialData();
    QTRY_VERIFY(!m_service.receivedFor("GET", QStringLiteral("/api/damages")).isEmpty() &&
                !m_service.receivedFor("GET", QStringLiteral("/api/vehicles")).isEmpty());
    QCoreApplication::processEvents(); // the window draws its state
    QVERIFY(!view->dueDatesIndicatorColor());
    QVERIFY(!view->sidebar()->row(AppSection::dueDates)->dot());
    QVERIFY(!statusText(*view).contains(QStringLiteral("nicht erreichbar")));
    QTRY_VERIFY((m_service.releaseHeld(), startup.isReady()));
    m_service.clearScripts();
    // The held answer was an empty fleet; the service's own list has vehicles due.
    AppNotifications::instance().post(notifications::kVehicleListDataChanged);
    QTRY_COMPARE(view->sidebar()->row(AppSection::dueDates)->dot(),
                 std::optional<QColor>(AppTheme::Colors::systemRed().color()));
    QTRY_VERIFY(statusText(*view).contains(QStringLiteral("Online")));
  }

  // The damages and reminders loads fail at start-up: the mark and the bell say so, and the
  // bell opens the list with the reason.
  void failedLoadsSaySo_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("reminderText");
    fake::Response refused;
    refused.status = 401;
    refused.body = R"({"error":"nein"})";
    fake::Response broken;
    broken.status = 500;
    broken.body = "<html>";
    fake::Response garbage;
    garbage.body = R"({"damages":[{"status":)";
    const QString notLoaded =
        QStringLiteral("Die Erinnerungen konnten nicht vom NAS geladen werden.");
    QTest::newRow("401") << refused << notLoaded;
    QTest::newRow("500") << broken << notLoaded;
    QTest::newRow("garbage") << garbage
                             << QStringLiteral(
                                    "Die Erinnerungsdaten konnten nicht gelesen werden.");
  }
  void failedLoadsSaySo() {
    QFETCH(fake::Response, answer);
    QFETCH(QString, reminderText);
    // Every damage and reminder load of the start-up fails: the dashboard's own, as often as
    // its page comes into view, and the mark's, in whatever order they go out.
    m_failingRoutes.insert(QStringLiteral("/api/damages"), answer);
    m_failingRoutes.insert(QStringLiteral("/api/reminders/preview"), answer);
    auto view = makeView();
    view->show();
    QCoro::waitFor(view->loadInitialData());

    SidebarRow *damages = view->sidebar()->row(AppSection::damages);
    QTRY_VERIFY(damages->dot().has_value());
    QCOMPARE(damages->toolTip(), QStringLiteral("Der Schadensstatus konnte nicht geladen werden."));
    // Without the reminders no vehicle is counted as in order.
    QVERIFY(!view->dashboardModel().nowBand.remindersKnown);
    QCOMPARE(damages->accessibleDescription(), damages->toolTip());

    auto *bell = view->currentPage()->findChild<TelmokarHeaderBellButton *>();
    QVERIFY(bell);
    QTRY_COMPARE(bell->badgeText(), QStringLiteral("!"));
    QCOMPARE(bell->toolTip(), reminderText);
    QTest::mouseClick(bell, Qt::LeftButton);
    QVERIFY(view->showsReminderList());
    QTRY_VERIFY(view->reminderSheet());
    QCOMPARE(view->reminderSheet()->view()->summaryText(), reminderText);
    view->setShowsReminderList(false);

    // The next good answer clears the mark's failure.
    m_failingRoutes.clear();
    AppNotifications::instance().post(notifications::kDamageStatusChanged);
    QTRY_COMPARE(damages->accessibleDescription(), QStringLiteral("Offene Schäden"));
    QVERIFY(damages->toolTip().isEmpty());
  }

  // The sign follows the fate of the last request to the service: grey before any has ended,
  // "Online" after any answer (an error status or an unreadable body too), and "Server nicht
  // erreichbar" when the last one got none, also after an earlier good dashboard load.
  void connectionSignFollowsTheLastRequest_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<bool>("reachable");
    fake::Response broken;
    broken.status = 500;
    broken.body = "<html>";
    fake::Response garbage;
    garbage.body = R"({"dashboard":{"vehicles":)";
    fake::Response dropped;
    dropped.dropConnection = true;
    QTest::newRow("500") << broken << true;
    QTest::newRow("garbage") << garbage << true;
    QTest::newRow("no answer") << dropped << false;
  }
  void connectionSignFollowsTheLastRequest() {
    QFETCH(fake::Response, answer);
    QFETCH(bool, reachable);
    auto view = makeView();
    view->show();
    QVERIFY(!view->headerControls().isSystemConnected);
    QVERIFY(!view->headerControls().isConnectionKnown);
    QTRY_VERIFY(statusText(*view).contains(QStringLiteral("Verbindung wird geprüft …")));
    QCoro::waitFor(view->loadInitialData());
    QVERIFY(view->headerControls().isConnectionKnown);
    QVERIFY(view->headerControls().isSystemConnected);
    QTRY_VERIFY(statusText(*view).contains(QStringLiteral("Online")));

    m_service.scriptNext("GET", "/api/dashboard", answer);
    QCoro::waitFor(view->dashboardStore().load());
    QVERIFY(view->dashboardStore().dashboard()); // the snapshot stays, the sign does not
    QVERIFY(view->headerControls().isConnectionKnown);
    QCOMPARE(view->headerControls().isSystemConnected, reachable);
    QTRY_VERIFY(statusText(*view).contains(reachable ? QStringLiteral("Online")
                                                     : QStringLiteral("Server nicht erreichbar")));

    // The next answer brings it back.
    QCoro::waitFor(view->dashboardStore().load());
    QVERIFY(view->headerControls().isSystemConnected);
    QTRY_VERIFY(statusText(*view).contains(QStringLiteral("Online")));
  }

  // The header's refresh runs the dashboard's loads one after another and shows running until
  // the last has ended; a second press meanwhile starts nothing.
  void dashboardRefreshRunsOnceInOrder() {
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    view->setShowsReminderList(false);
    m_service.clearReceived();
    const int pingsBefore = m_pings;
    fake::Response slowEnergy;
    slowEnergy.body = R"({"energy_events":[]})";
    slowEnergy.delayMs = 300;
    m_service.scriptNext("GET", "/api/energy-events", slowEnergy);
    QCoro::waitFor(view->liveTripStore().refresh());
    QVERIFY(!view->liveTripStore().liveTrips().isEmpty());
    const qint64 selected = view->liveTripStore().liveTrips().constFirst().tripID;
    view->liveTripStore().selectTrip(selected);
    m_service.clearReceived();
    auto refresh = view->refreshDashboard();
    auto second = view->refreshDashboard();
    QTRY_VERIFY(!m_service.receivedFor("GET", QStringLiteral("/api/energy-events")).isEmpty());
    QVERIFY(!view->dashboardStore().isLoading());
    QVERIFY(view->dashboardModel().refresh.isRunning);
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(refresh));
    QVERIFY(!view->dashboardModel().refresh.isRunning);
    QStringList list = paths(m_service.received());
    std::sort(list.begin() + 1, list.begin() + 3); // trips and vehicles go out together
    QCOMPARE(list,
             (QStringList{"/api/dashboard", "/api/trips", "/api/vehicles", "/api/reminders/preview",
                          "/api/damages", "/api/energy-events", "/api/live-trips",
                          QStringLiteral("/api/trips/%1/locations").arg(selected)}));
    QCOMPARE(m_pings, pingsBefore); // nothing new to announce, but it was asked
    QVERIFY(view->energyEventStore().hasLoaded());
  }

  // Readiness counts by each vehicle's own reminders; an open damage never moves a vehicle.
  void dashboardCountsReadinessAndActions() {
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    QCoro::waitFor(view->dashboardDamageStore().loadDamages());
    const DashboardPageModel model = view->dashboardModel();
    const qsizetype vehicles = view->dashboardTripStore().vehicles().size();
    // TÜV in 5 days (101), service 2 days over (103), past its contract kilometres (104).
    QCOMPARE(model.nowBand.overdueCount, 3);
    QCOMPARE(model.nowBand.dueSoonCount, 0);
    QCOMPARE(model.nowBand.okayCount, vehicles - 3);
    QCOMPARE(model.nowBand.vehicleTotal, std::optional<qint64>(24));
    QCOMPARE(model.summary.size(), 2);
    QCOMPARE(model.summary.at(0).id, QStringLiteral("vehicles"));
    QCOMPARE(model.summary.at(1).id, QStringLiteral("actions"));
    QCOMPARE(model.summary.at(1).status, std::optional(TelmokarStatus::overdue));
    // The demo's open damages add review items beyond the three act-now items.
    QVERIFY(model.summary.at(1).count > 3);
    QVERIFY(!model.analysisStatus);
  }

  // Each card and count of the dashboard stands on the lists it is drawn from: a list that did
  // not come (a server error, an unreadable or an empty answer) is named where its figures would
  // show, with its reason and "Erneut versuchen", never as 0 or "none"; what the other lists
  // brought stays. Trips and vehicles come together: when one of them fails, the cards of the
  // other name the list that failed.
  void dashboardSaysWhichListDidNotCome_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<fake::Response>("answer");
    const fake::Response broken = fake::Response::raw(500, "kaputt");
    const fake::Response garbage = fake::Response::raw(200, "{\"x\": [", "application/json");
    const fake::Response empty = fake::Response::raw(200, "", "application/json");
    for (const QString &path : {QStringLiteral("/api/trips"), QStringLiteral("/api/vehicles"),
                                QStringLiteral("/api/damages")}) {
      const QByteArray name = path.mid(5).toUtf8();
      QTest::newRow(name + " 500") << path << broken;
      QTest::newRow(name + " malformed") << path << garbage;
      QTest::newRow(name + " empty body") << path << empty;
    }
  }
  void dashboardSaysWhichListDidNotCome() {
    QFETCH(QString, path);
    QFETCH(fake::Response, answer);
    const bool tripsFail = path == QStringLiteral("/api/trips");
    const bool vehiclesFail = path == QStringLiteral("/api/vehicles");
    const bool tripsKnown = !tripsFail && !vehiclesFail;
    const bool vehiclesKnown = tripsKnown;
    const bool damagesKnown = path != QStringLiteral("/api/damages");
    for (int load = 0; load < 12; ++load)
      m_service.scriptNext("GET", path, answer);
    auto view = makeView();
    view->show();
    QCoro::waitFor(view->loadInitialData());
    auto *page = qobject_cast<DashboardPage *>(view->currentPage());
    QVERIFY(page);
    QTRY_VERIFY(view->dashboardTripStore().lastLoadFailed() ||
                view->dashboardDamageStore().errorMessage());
    QTRY_VERIFY(
        !view->dashboardDamageStore().isLoading() &&
        (view->dashboardDamageStore().hasLoaded() || view->dashboardDamageStore().errorMessage()));
    const DashboardPageModel model = view->dashboardModel();
    QCOMPARE(model.tripsSource.isLoaded(), tripsKnown);
    QCOMPARE(model.vehiclesSource.isLoaded(), vehiclesKnown);
    QCOMPARE(model.damagesSource.isLoaded(), damagesKnown);
    page->setModel(model);

    // Usage: the figures need the trips alone.
    const QStringList usage = shownTexts(page->usagePanel());
    QCOMPARE(usage.contains(QStringLiteral("Fahrten nicht verfügbar")), !tripsKnown);
    bool dashes = false;
    for (QWidget *item : page->usagePanel()->findChildren<QWidget *>())
      dashes = dashes || (item->isVisibleTo(page) && item->accessibleName() == "– Fahrten");
    QCOMPARE(dashes, !tripsKnown);
    QVERIFY(!usage.contains(QStringLiteral("Keine abgeschlossenen Fahrten im Zeitraum")));
    // Activity: trips and damage reports; the one that came is listed.
    const QStringList activity = shownTexts(page->activityCard());
    QCOMPARE(activity.contains(QStringLiteral("Fahrten nicht verfügbar")), !tripsKnown);
    QCOMPARE(activity.contains(QStringLiteral("Schadenmeldungen nicht verfügbar")), !damagesKnown);
    QVERIFY(!activity.contains(QStringLiteral("Noch keine Aktivitäten")));
    // Upcoming events: the vehicles' dates.
    const QStringList events = shownTexts(page->upcomingEventsPanel());
    QCOMPARE(events.contains(QStringLiteral("Fahrzeuge nicht verfügbar")), !vehiclesKnown);
    QVERIFY(!events.contains(QStringLiteral("Keine Termine hinterlegt")));
    // Each failure says why and offers to try again.
    for (const QStringList &card : {usage, activity, events})
      QCOMPARE(card.contains(QStringLiteral("Erneut versuchen")),
               card.contains(QStringLiteral("Fahrten nicht verfügbar")) ||
                   card.contains(QStringLiteral("Schadenmeldungen nicht verfügbar")) ||
                   card.contains(QStringLiteral("Fahrzeuge nicht verfügbar")));
    const TripStore &trips = view->dashboardTripStore();
    if (tripsFail) {
      QVERIFY(usage.contains(*trips.tripsFailure()));
      QVERIFY2(
          events.contains(QStringLiteral("Fahrtenliste nicht geladen: ") + *trips.tripsFailure()),
          qPrintable(events.join(" | ")));
    }
    if (vehiclesFail) {
      QVERIFY(events.contains(*trips.vehiclesFailure()));
      QVERIFY2(usage.contains(QStringLiteral("Fahrzeugliste nicht geladen: ") +
                              *trips.vehiclesFailure()),
               qPrintable(usage.join(" | ")));
    }
    if (!damagesKnown) QVERIFY(activity.contains(*view->dashboardDamageStore().errorMessage()));

    // Now band: the day's trips need the trips, the readiness counts the vehicles.
    DashboardNowBand band({});
    band.setInputs(model.nowBand);
    QCOMPARE(band.timeline()->summaryText() == QStringLiteral("Fahrten nicht verfügbar"),
             !tripsKnown);
    QCOMPARE(band.vehiclesButton()->accessibleName() ==
                 QStringLiteral("Fahrzeuge öffnen: – dringend, – bald fällig, – in Ordnung"),
             !vehiclesKnown);
    // The action items need the damage reports and the vehicles: without one their number is
    // not known.
    const auto actions = std::find_if(
        model.summary.cbegin(), model.summary.cend(),
        [](const TelmokarHeaderSummaryItem &item) { return item.id == QStringLiteral("actions"); });
    QVERIFY(actions != model.summary.cend());
    QCOMPARE(actions->known, vehiclesKnown && damagesKnown);

    // "Erneut versuchen" runs the dashboard's loads again; with good answers every card fills.
    m_service.clearScripts();
    TelmokarTextAction *again = nullptr;
    for (TelmokarTextAction *action : page->findChildren<TelmokarTextAction *>())
      if (action->title() == QStringLiteral("Erneut versuchen") && action->isVisibleTo(page))
        again = action;
    QVERIFY(again);
    again->click();
    QTRY_VERIFY(!view->dashboardModel().refresh.isRunning &&
                view->dashboardModel().tripsSource.isLoaded() &&
                view->dashboardModel().vehiclesSource.isLoaded() &&
                view->dashboardModel().damagesSource.isLoaded());
    const DashboardPageModel after = view->dashboardModel();
    QCOMPARE(after.nowBand.tripsUnknownText, std::nullopt);
    band.setInputs(after.nowBand);
    QVERIFY(!band.vehiclesButton()->accessibleName().contains(QStringLiteral("–")));
  }

  // The number of action items stands on the reminders, the damage reports and the vehicle
  // list: while one of them is still on its way or failed, the header and the action centre
  // count "–", not the items the others brought; once all have come, the full number shows.
  // The vehicles come with the trips or not at all, so a slow or failing trips answer leaves
  // the number unknown as well.
  void actionCountWaitsForEveryList_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("slow");
    for (const QString &path :
         {QStringLiteral("/api/vehicles"), QStringLiteral("/api/trips"),
          QStringLiteral("/api/reminders/preview"), QStringLiteral("/api/damages")}) {
      const QByteArray name = path.mid(5).toUtf8();
      QTest::newRow(name + " slow") << path << true;
      QTest::newRow(name + " failing") << path << false;
    }
  }
  void actionCountWaitsForEveryList() {
    QFETCH(QString, path);
    QFETCH(bool, slow);
    if (slow)
      m_heldRoute = path;
    else
      for (int request = 0; request < 3; ++request)
        m_service.scriptNext("GET", path, fake::Response::raw(500, "kaputt"));
    auto view = makeView();
    view->show(); // the dashboard loads its damage reports as it comes into view
    auto *page = qobject_cast<DashboardPage *>(view->currentPage());
    QVERIFY(page);
    TripStore &trips = view->dashboardTripStore();
    ReminderStore &reminders = view->reminderStore();
    const DamageManagementStore &damages = view->dashboardDamageStore();
    auto tripsLoad = trips.load();
    auto remindersLoad = reminders.load();
    // Every other list has come; the scripted one waits for its answer or has failed. The trip
    // store brings trips and vehicles together.
    auto settled = [&](const QStringList &routes, bool arrived, bool loading, bool failed) {
      if (!routes.contains(path)) return arrived;
      return slow ? loading && m_service.heldCount() > 0 : failed && !arrived;
    };
    QTRY_VERIFY(settled({QStringLiteral("/api/vehicles"), QStringLiteral("/api/trips")},
                        trips.hasLoaded(), trips.isLoading(), trips.lastLoadFailed()) &&
                settled({QStringLiteral("/api/reminders/preview")}, reminders.hasLoaded(),
                        reminders.isLoading(), reminders.errorMessage().has_value()) &&
                settled({QStringLiteral("/api/damages")}, damages.hasLoaded(), damages.isLoading(),
                        damages.errorMessage().has_value()));

    auto actionsItem = [](const DashboardPageModel &model) {
      for (const TelmokarHeaderSummaryItem &item : model.summary)
        if (item.id == QStringLiteral("actions")) return std::optional(item);
      return std::optional<TelmokarHeaderSummaryItem>();
    };
    const QRegularExpression counted(QStringLiteral("^\\d+ offen$"));
    auto centreCount = [&] {
      QWidget *centre = page->actionCenter();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      for (const DesignText *text : centre->findChildren<DesignText *>())
        if (text->isVisibleTo(centre) && text->text().endsWith(QStringLiteral(" offen")))
          return text->text();
      return QString();
    };
    const DashboardPageModel model = view->dashboardModel();
    QVERIFY(!model.actionItems.isEmpty()); // the other lists brought items
    const auto item = actionsItem(model);
    QVERIFY(item);
    QVERIFY(!item->known);
    QTRY_COMPARE(centreCount(), QStringLiteral("– offen"));
    // A failed vehicle or trip list is named beside the reminders' and damage reports' own
    // texts.
    if (!slow && path == QStringLiteral("/api/vehicles"))
      QCOMPARE(model.actionErrors,
               QStringList{QStringLiteral("Fahrzeugliste nicht geladen: Serverfehler 500.")});
    if (!slow && path == QStringLiteral("/api/trips"))
      QCOMPARE(model.actionErrors,
               QStringList{QStringLiteral("Fahrtenliste nicht geladen: Serverfehler 500.")});

    m_service.clearScripts();
    m_heldRoute.clear();
    m_service.releaseHeld();
    QCoro::waitFor(std::move(tripsLoad));
    QCoro::waitFor(std::move(remindersLoad));
    QCoro::waitFor(view->refreshDashboard());
    const DashboardPageModel after = view->dashboardModel();
    const auto full = actionsItem(after);
    QVERIFY(full);
    QVERIFY(full->known);
    QCOMPARE(full->count, int(after.actionItems.size()));
    QTRY_COMPARE(centreCount(),
                 QString::number(after.actionItems.size()) + QStringLiteral(" offen"));
    QVERIFY(centreCount().contains(counted));
  }

  // The reminders of a slow start-up do not pop up over a page the user has gone to meanwhile;
  // on the page where the start-up began they do.
  void lateRemindersStayOffAPageTheUserChose_data() {
    QTest::addColumn<bool>("movesOn");
    QTest::newRow("stays") << false;
    QTest::newRow("moves on") << true;
  }
  void lateRemindersStayOffAPageTheUserChose() {
    QFETCH(bool, movesOn);
    m_slowReminders = true; // the route's own answer, late
    auto view = makeView();
    view->show();
    auto startup = view->loadInitialData();
    QTest::qWait(100);
    if (movesOn) view->openSection(AppSection::trips);
    QCoro::waitFor(std::move(startup));
    QTest::qWait(50);
    QCOMPARE(view->showsReminderList(), !movesOn);
    // The bell still counts them either way.
    QVERIFY(view->headerControls().notificationCount > 0);
  }

  void acknowledgedRemindersStayQuietAfterARestart() {
    {
      auto view = makeView();
      QCoro::waitFor(view->loadInitialData());
      QTRY_VERIFY(view->reminderSheet());
      const auto rows = view->reminderSheet()->view()->rows();
      auto *tuvRow = rows.first();
      QCOMPARE(tuvRow->reminder().vehicleID, 101);
      QTest::mouseClick(tuvRow, Qt::LeftButton);
      QCOMPARE(view->requestedVehicleID(), std::optional<qint64>(101));
      QCOMPARE(view->requestedVehicleDestination(), VehicleDetailDestination::inspection);
      QCOMPARE(view->selectedSection(), std::optional<AppSection>(AppSection::vehicles));
      QCOMPARE(view->vehicleOpenRequest(), 1);
      QVERIFY(!view->showsReminderList());
      QTRY_VERIFY(!view->reminderSheet());
      QCOMPARE(
          QSettings().value(QStringLiteral("TELMOKAR.acknowledgedReminderKeys")).toStringList(),
          QStringList{QStringLiteral("101|TÜV|2025-06-15")});
      // Another section drops the vehicle request.
      view->openSection(AppSection::trips);
      QVERIFY(!view->requestedVehicleID());
      QCOMPARE(view->requestedVehicleDestination(), VehicleDetailDestination::overview);
    }
    QSettings().sync();
    // Next launch: only the acknowledged reminder is due.
    setReminders({preview(101, QStringLiteral("Volkswagen Crafter"), 5)});
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    QCOMPARE(view->reminderStore().entries().size(), 1);
    QCOMPARE(m_pings, 1); // from the first window only
    QVERIFY(!view->showsReminderList());
    // The bell still counts it and opens the list on request, without a sound.
    QCOMPARE(view->headerControls().notificationCount, 1);
    // HU/TÜV in five days is an act-now item of the action centre: the bell turns red.
    QCOMPARE(view->headerControls().notificationStatus, TelmokarStatus::overdue);
    view->headerControls().onShowNotifications();
    QVERIFY(view->showsReminderList());
    QCOMPARE(m_pings, 1);
  }

  // The longest status texts fit their column; the header's column lines up with it.
  void reminderRowsShowTheWholeStatus() {
    for (const QString type : {QStringLiteral("Service"), QStringLiteral("Leasing")}) {
      PushReminder reminder{101,
                            type,
                            QStringLiteral("Volkswagen Crafter"),
                            QStringLiteral("M-TK 1001"),
                            QStringLiteral("3 Tage überfällig"),
                            true,
                            true};
      TelmokarReminderListRow row(reminder, TelmokarReminderGroup::urgent, {});
      const auto texts = row.findChildren<QLabel *>();
      const auto status = std::find_if(texts.begin(), texts.end(), [&type](QLabel *text) {
        return text->text().startsWith(type);
      });
      QVERIFY(status != texts.end());
      QCOMPARE((*status)->text(), type + QStringLiteral(" überfällig"));
      QVERIFY((*status)->fontMetrics().horizontalAdvance((*status)->text()) <= (*status)->width());
    }
  }

  void showCurrentReminderNeedsRows() {
    setReminders({});
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    WindowNotifications::instance().post(view.get(), notifications::kShowCurrentReminder);
    QVERIFY(!view->showsReminderList());
    QCOMPARE(view->headerControls().notificationStatus, TelmokarStatus::neutral);
  }

  void openVehicleNotification_data() {
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<std::optional<qint64>>("vehicle");
    QTest::addColumn<VehicleDetailDestination>("tab");
    QTest::addColumn<QString>("storedKey");
    using V = std::optional<qint64>;
    QTest::newRow("push tap") << QVariantMap{{"vehicle_id", 17}} << V(17)
                              << VehicleDetailDestination::overview << "17|Erinnerung|unknown";
    QTest::newRow("with type") << QVariantMap{{"vehicle_id", qint64(101)},
                                              {"reminder_type", QStringLiteral("TÜV")}}
                               << V(101) << VehicleDetailDestination::inspection
                               << "101|TÜV|2025-06-15";
    QTest::newRow("lower-case type")
        << QVariantMap{{"vehicle_id", 101}, {"reminder_type", "tüv"}} << V(101)
        << VehicleDetailDestination::inspection << "101|tüv|unknown";
    QTest::newRow("id as text") << QVariantMap{{"vehicle_id", "17"}} << V()
                                << VehicleDetailDestination::overview << "";
    QTest::newRow("no id") << QVariantMap{{"reminder_type", "TÜV"}} << V()
                           << VehicleDetailDestination::overview << "";
  }
  void openVehicleNotification() {
    QFETCH(QVariantMap, userInfo);
    QFETCH(std::optional<qint64>, vehicle);
    QFETCH(VehicleDetailDestination, tab);
    QFETCH(QString, storedKey);
    auto view = makeView();
    QCoro::waitFor(view->reminderStore().load());
    view->showVehicleTab(3, VehicleDetailDestination::leasing); // the vehicles page shows vehicle 3
    const int request = view->vehicleOpenRequest();
    WindowNotifications::instance().post(view.get(), notifications::kOpenVehicle, userInfo);
    if (!vehicle) {
      QCOMPARE(view->requestedVehicleID(), std::optional<qint64>(3));
      QCOMPARE(view->vehicleOpenRequest(), request);
      QVERIFY(!QSettings().contains(QStringLiteral("TELMOKAR.acknowledgedReminderKeys")));
      return;
    }
    QCOMPARE(view->requestedVehicleID(), vehicle);
    QCOMPARE(view->requestedVehicleDestination(), tab);
    QCOMPARE(view->vehicleOpenRequest(), request + 1); // a fresh vehicles page
    QCOMPARE(view->selectedSection(), std::optional<AppSection>(AppSection::vehicles));
    QCOMPARE(QSettings().value(QStringLiteral("TELMOKAR.acknowledgedReminderKeys")).toStringList(),
             QStringList{storedKey});
  }

  // A request made in one window acts there alone: the bell of a page header opens that
  // window's reminder list, a vehicle opened in a window opens there. The other window keeps
  // its page and shows no list.
  void requestsActOnlyInTheirWindow_data() {
    QTest::addColumn<QString>("request");
    QTest::newRow("page header bell") << QStringLiteral("bell");
    QTest::newRow("open a vehicle") << QStringLiteral("vehicle");
  }
  void requestsActOnlyInTheirWindow() {
    QFETCH(QString, request);
    auto first = makeView();
    auto second = makeView();
    for (ContentView *view : {first.get(), second.get()}) {
      QCoro::waitFor(view->reminderStore().load());
      view->show();
    }
    const int firstRequest = first->vehicleOpenRequest();
    const std::optional<AppSection> firstSection = first->selectedSection();
    if (request == QLatin1String("bell")) {
      TelmokarHeader *header = nullptr;
      QTRY_VERIFY((header = second->currentPage()->findChild<TelmokarHeader *>()) &&
                  header->bellButton()->count() > 0);
      header->bellButton()->click();
      QVERIFY(second->showsReminderList());
    } else {
      WindowNotifications::instance().post(second->currentPage(), notifications::kOpenVehicle,
                                           {{QStringLiteral("vehicle_id"), 101}});
      QCOMPARE(second->requestedVehicleID(), std::optional<qint64>(101));
    }
    QVERIFY(!first->showsReminderList());
    QCOMPARE(first->vehicleOpenRequest(), firstRequest);
    QCOMPARE(first->selectedSection(), firstSection);
  }

  // Screen readers and our UI checks read the window through the accessibility interface:
  // every control a user can reach on every page carries a name.
  void everyReachableControlHasAName() {
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    DovidSidebar *sidebar = view->sidebar();
    QStringList unnamed;
    for (AppSection section : sidebar->rowSections()) {
      view->openSection(section);
      QTRY_VERIFY(view->currentPage() && view->currentPage()->findChild<TelmokarHeader *>());
      QTest::qWait(300); // pages fill from their first loads
      for (const QString &control : controlsWithoutName(view.get()))
        unnamed << sidebar->row(section)->accessibleName() + QStringLiteral(": ") + control;
    }
    unnamed.removeDuplicates();
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
  }

  void sidebarRowsAndRouting() {
    auto view = makeView();
    DovidSidebar *sidebar = view->sidebar();
    QCOMPARE(sidebar->groupTitles(),
             (QStringList{"ÜBERSICHT", "FUHRPARK", "FÄLLIGKEITEN", "VERWALTUNG"}));
    QCOMPARE(sidebar->rowSections(),
             (QList<AppSection>{AppSection::dashboard, AppSection::liveTrips, AppSection::vehicles,
                                AppSection::trips, AppSection::damages, AppSection::drivers,
                                AppSection::dueDates, AppSection::workshops, AppSection::exports,
                                AppSection::importExport, AppSection::settings}));
    // At start the dashboard page shows, but no row is highlighted.
    QVERIFY(!view->selectedSection());
    QVERIFY(view->currentPage()->findChild<TelmokarHeader *>()->searchField());
    for (AppSection section : sidebar->rowSections())
      QVERIFY(!sidebar->row(section)->isSelected());

    // Every row routes to its section's page.
    for (AppSection section : sidebar->rowSections()) {
      QTest::mouseClick(sidebar->row(section), Qt::LeftButton);
      QCOMPARE(view->selectedSection(), std::optional<AppSection>(section));
      QTRY_VERIFY(sidebar->row(section)->isSelected());
      // Pages not built yet show the header alone; the settings page is the app's.
      QTRY_VERIFY(view->currentPage() && view->currentPage()->findChild<TelmokarHeader *>());
      QCOMPARE(view->currentPage()->objectName() == QStringLiteral("settingsPage"),
               section == AppSection::settings);
    }
    view->openSection(AppSection::statistics);
    QTRY_VERIFY(view->currentPage() && !qobject_cast<SectionHeaderPage *>(view->currentPage()));

    // A deep link into the damages page, then the sidebar row clears it.
    view->showDamages(4);
    QCOMPARE(view->requestedDamageVehicleID(), std::optional<qint64>(4));
    view->editWorkshop(9);
    view->showTrips(QStringLiteral("M-TK 1001"));
    QTest::mouseClick(sidebar->row(AppSection::damages), Qt::LeftButton);
    QVERIFY(!view->requestedDamageVehicleID());
    QVERIFY(!view->requestedWorkshopID());
    QVERIFY(view->tripsVehicleSearch().isEmpty());

    // A click on the selected row builds its page anew.
    QTRY_COMPARE(view->selectedSection(), std::optional<AppSection>(AppSection::damages));
    QSignalSpy rebuilt(view.get(), &ContentView::pageRebuilt);
    QPointer<QWidget> before = view->currentPage();
    QTest::mouseClick(sidebar->row(AppSection::damages), Qt::LeftButton);
    QCOMPARE(view->sidebarResetToken(), 1);
    QTRY_COMPARE(rebuilt.count(), 1);
    QVERIFY(view->currentPage() != before.data());
  }

  // Assistive technology reads the rows as page tabs of one tab list, the chosen one selected.
  void sidebarRowsArePageTabs() {
    auto view = makeView();
    view->show();
    DovidSidebar *sidebar = view->sidebar();
    SidebarRow *damages = sidebar->row(AppSection::damages);
    QTest::mouseClick(damages, Qt::LeftButton);
    QTRY_VERIFY(damages->isSelected());
    for (AppSection section : sidebar->rowSections()) {
      SidebarRow *row = sidebar->row(section);
      QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(row);
      QCOMPARE(tab->role(), QAccessible::PageTab);
      QCOMPARE(tab->text(QAccessible::Name), row->text());
      QCOMPARE(tab->state().selected, section == AppSection::damages);
      QVERIFY(!tab->state().checked);
      QCOMPARE(tab->parent()->role(), QAccessible::PageTabList);
    }
  }

  void headerSearchOpensAVehicle() {
    auto view = makeView();
    view->show();
    QCoro::waitFor(view->loadInitialData());
    view->setShowsReminderList(false);
    auto *header = view->currentPage()->findChild<TelmokarHeader *>();
    QVERIFY(header);
    QLineEdit *field = header->searchField()->lineEdit();
    QTest::keyClicks(field, QStringLiteral("tk 1008"));
    QCOMPARE(view->dashboardSearchText(), QStringLiteral("tk 1008"));
    const QList<FleetSearchResult> results = view->fleetSearchResults();
    // The vehicle, then its trips as the trips page would list them.
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.first().id, QStringLiteral("vehicle-102"));
    QCOMPARE(results.last().id, QStringLiteral("trips-tk 1008"));
    QVERIFY(results.last().subtitle.endsWith(QStringLiteral(" (Fahrzeug, Route oder Zweck)")));
    QTRY_COMPARE(header->searchField()->resultsPanel()->rowCount(), 2);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(view->selectedSection(), std::optional<AppSection>(AppSection::vehicles));
    QCOMPARE(view->requestedVehicleID(), std::optional<qint64>(102));
    QCOMPARE(view->requestedVehicleDestination(), VehicleDetailDestination::overview);
    QVERIFY(view->dashboardSearchText().isEmpty());
  }

  // The panel lists the eight hits it is given and says nothing of hits beyond them.
  void headerSearchListsTheHitsAndNothingMore() {
    auto view = makeView();
    view->show();
    QCoro::waitFor(view->loadInitialData());
    view->setShowsReminderList(false);
    auto *header = view->currentPage()->findChild<TelmokarHeader *>();
    QVERIFY(header);
    QLineEdit *field = header->searchField()->lineEdit();
    QTest::keyClicks(field, QStringLiteral("e"));
    QCOMPARE(view->fleetSearchResults().size(), 8); // more match, eight are listed
    FleetSearchResultsPanel *panel = header->searchField()->resultsPanel();
    QTRY_VERIFY(panel && panel->isVisible() && panel->rowCount() == 8);
    QCoreApplication::processEvents(); // the panel shows its new lines on its next turn
    for (const DesignText *line : panel->findChildren<DesignText *>())
      QVERIFY2(!line->isVisibleTo(panel), qPrintable(line->text()));
  }

  void headerSearchIsTheSameOnEveryPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("tripDetail");
    QTest::newRow("Übersicht") << int(AppSection::dashboard) << false;
    QTest::newRow("Fahrten") << int(AppSection::trips) << false;
    QTest::newRow("Fahrtdetail") << int(AppSection::trips) << true;
    QTest::newRow("Fahrzeuge") << int(AppSection::vehicles) << false;
    QTest::newRow("Live") << int(AppSection::liveTrips) << false;
    QTest::newRow("Schäden") << int(AppSection::damages) << false;
    QTest::newRow("Fahrer") << int(AppSection::drivers) << false;
    QTest::newRow("Fälligkeiten") << int(AppSection::dueDates) << false;
  }

  // Whatever page is open, the header search reads the window's loaded data and lists the same
  // hits; the arrow keys choose none of them and Return opens the first.
  void headerSearchIsTheSameOnEveryPage() {
    QFETCH(int, page);
    QFETCH(bool, tripDetail);
    const auto section = static_cast<AppSection>(page);
    auto view = makeView();
    view->show();
    // The field takes the focus for real, as a user's click gives it: a page that comes into
    // view keeps the results closed for a field without it.
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QCoro::waitFor(view->loadInitialData());
    view->setShowsReminderList(false);
    // The window builds the page it opens on its next turn; typing goes into that page.
    QSignalSpy rebuilt(view.get(), &ContentView::pageRebuilt);
    if (tripDetail)
      view->openTrip(3048, QStringLiteral("M-TK 1001"));
    else
      view->openSection(section);
    QTRY_COMPARE(rebuilt.size(), 1);
    QCOMPARE(view->selectedSection(), std::optional<AppSection>(section));
    const auto shownHeader = [&view, tripDetail]() -> TelmokarHeader * {
      for (TelmokarHeader *header : view->currentPage()->findChildren<TelmokarHeader *>())
        if (header->isVisible() && header->searchField() &&
            bool(qobject_cast<TripDetailPage *>(header->parentWidget())) == tripDetail)
          return header;
      return nullptr;
    };
    QTRY_VERIFY(shownHeader());
    QPointer<TelmokarHeader> header = shownHeader();
    QLineEdit *field = header->searchField()->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("tk 1008"));
    const QList<FleetSearchResult> expected = view->fleetSearchResults();
    QVERIFY(expected.size() >= 2);
    QTRY_VERIFY(header->searchField()->isResultsPanelVisible() &&
                header->searchField()->resultsPanel()->rowCount() == expected.size());
    // Typing keeps the page: the field, its text and its focus stay.
    QCOMPARE(rebuilt.size(), 1);
    QCOMPARE(shownHeader(), header.data());
    QVERIFY(field->hasFocus());
    QCOMPARE(field->text(), QStringLiteral("tk 1008"));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    const FleetSearchResult &chosen = expected.first();
    QCOMPARE(chosen.target.kind, FleetSearchTarget::Kind::vehicle);
    QTRY_COMPARE(view->selectedSection(), std::optional<AppSection>(AppSection::vehicles));
    QCOMPARE(view->requestedVehicleID(), std::optional<qint64>(chosen.target.id));
    QVERIFY(view->dashboardSearchText().isEmpty());
    // The vehicle opens, also when the search was typed on the vehicles page itself.
    const auto openedVehicle = [&view]() -> std::optional<qint64> {
      auto *vehicles = qobject_cast<VehiclesView *>(view->currentPage());
      if (!vehicles || vehicles->pane() != VehiclesView::Pane::vehicle) return std::nullopt;
      return vehicles->selectedVehicleID();
    };
    QTRY_COMPARE(openedVehicle(), std::optional<qint64>(chosen.target.id));
  }

  // The header search finds trips under way and opens the live page with the trip selected;
  // a trip that ends, or one the window's trips do not know as running, reloads those trips.
  void liveTripsFeedSearchAndTripReloads() {
    auto view = makeView();
    QCoro::waitFor(view->loadInitialData());
    auto liveTrip = [](qint64 id, const QString &driver) {
      return QJsonObject{{"trip_id", id},
                         {"vehicle", QJsonObject{{"id", 101}, {"name", "Volkswagen Crafter"}}},
                         {"driver_name", driver},
                         {"status", "waiting"}};
    };
    auto listLive = [&](const QJsonArray &trips) {
      m_service.state(QStringLiteral("livetrips")) = QJsonObject{{"live_trips", trips}};
      m_service.clearReceived();
      QCoro::waitFor(view->liveTripStore().refresh());
    };
    auto tripReloads = [&] { return m_service.receivedFor("GET", "/api/trips").size(); };

    listLive({liveTrip(3048, "Anna Müller")}); // running in the window's trips
    QTest::qWait(50);
    QCOMPARE(tripReloads(), 0);
    listLive({liveTrip(3048, "Anna Müller"), liveTrip(9001, "Zora Zielinski")});
    QTRY_COMPARE(tripReloads(), 1);
    listLive({liveTrip(9001, "Zora Zielinski"), liveTrip(3048, "Anna Müller")});
    QTest::qWait(50);
    QCOMPARE(tripReloads(), 0); // reordered only
    listLive({liveTrip(9001, "Zora Zielinski")});
    QTRY_COMPARE(tripReloads(), 1); // 3048 ended

    view->setDashboardSearchText(QStringLiteral("zora"));
    const QList<FleetSearchResult> results = view->fleetSearchResults();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().id, QStringLiteral("live-9001"));
    QCOMPARE(results.first().subtitle, QStringLiteral("Warte auf Positionsdaten"));
    view->liveTripStore().selectTrip(std::nullopt);
    view->openSearchResult(results.first());
    QCOMPARE(view->liveTripStore().selectedTripID(), std::optional<qint64>(9001));
    QTRY_COMPARE(view->selectedSection(), std::optional<AppSection>(AppSection::liveTrips));
    QTRY_VERIFY(qobject_cast<LiveTripsView *>(view->currentPage()));
  }

  // The live page's finished-trips card follows the window's trips: loading before their first
  // answer, the failure after a failed load, and only then whether a trip ended today.
  void livePageTellsWhetherTheWindowsTripsAnswered() {
    // Nothing under way: the page shows the finished trips.
    const QJsonObject live = m_service.state(QStringLiteral("livetrips"));
    m_service.state(QStringLiteral("livetrips")) = QJsonObject{{"live_trips", QJsonArray{}}};
    auto view = makeView();
    view->show();
    view->openSection(AppSection::liveTrips);
    QTRY_VERIFY(qobject_cast<LiveTripsView *>(view->currentPage()));
    QTRY_VERIFY(view->liveTripStore().hasLoaded());
    auto shows = [&view](const QString &text) {
      for (const DesignText *line : view->currentPage()->findChildren<DesignText *>())
        if (line->isVisibleTo(view->currentPage()) && line->text() == text) return true;
      return false;
    };
    const QString loading = QStringLiteral("Fahrten werden geladen …");
    const QString failed = QStringLiteral("Die Fahrten konnten nicht geladen werden.");
    QTRY_VERIFY(shows(loading));

    m_service.scriptNext("GET", QStringLiteral("/api/trips"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    QCoro::waitFor(view->dashboardTripStore().load());
    QTRY_VERIFY(shows(failed));
    QVERIFY(!shows(loading));

    QCoro::waitFor(view->dashboardTripStore().load());
    QTRY_VERIFY(!shows(failed));
    m_service.state(QStringLiteral("livetrips")) = live;
  }

  // The dashboard counts the trips under way, so the open trips are polled while it shows and
  // no longer once another section replaces it.
  void theShownDashboardPollsTheOpenTrips() {
    auto view = makeView();
    view->liveTripStore().setPollInterval(std::chrono::milliseconds(50));
    view->show();
    QTRY_VERIFY(qobject_cast<DashboardPage *>(view->currentPage()));
    QTRY_VERIFY(m_service.receivedFor("GET", "/api/live-trips").size() >= 3);
    QVERIFY(view->liveTripStore().hasLoaded());
    view->openSection(AppSection::drivers);
    QTRY_VERIFY(!qobject_cast<DashboardPage *>(view->currentPage()));
    QTest::qWait(100); // a pass under way ends
    m_service.clearReceived();
    QTest::qWait(400);
    QCOMPARE(m_service.receivedFor("GET", "/api/live-trips").size(), 0);
  }

  void weatherChipShowsTheTemperature() {
    m_service.state(QStringLiteral("weather")) =
        QJsonObject{{"temperature_2m", 18.6}, {"weather_code", 0}};
    auto view = makeView();
    view->show();
    QTRY_COMPARE(view->dashboardWeatherStore().temperature(), std::optional<int>(19));
    auto *header = view->currentPage()->findChild<TelmokarHeader *>();
    QVERIFY(header);
    QTRY_VERIFY(header->statusLine()->variantText(false).contains(QStringLiteral("19")));
    // The chip names the town the provider resolved for the computer's position.
    QTRY_COMPARE(view->dashboardLocationProvider().resolvedPlaceName(),
                 std::optional(QStringLiteral("Berlin")));
    QCOMPARE(view->dashboardLocationProvider().resolvedAddress(),
             std::optional(QStringLiteral("Unter den Linden 1, 10117 Berlin, Deutschland")));
    QTRY_VERIFY(header->statusLine()->variantText(false).contains(QStringLiteral("Berlin")));
  }

  void rendersTheWindow() {
    m_service.state(QStringLiteral("weather")) =
        QJsonObject{{"temperature_2m", 14.2}, {"weather_code", 2}};
    auto view = makeView();
    view->show();
    QCoro::waitFor(view->loadInitialData());
    QTRY_VERIFY(view->reminderSheet() && view->reminderSheet()->isVisible());
    QTRY_VERIFY(view->dashboardWeatherStore().temperature());
    QTest::qWait(50);
    const QString dir = QDir::temp().filePath(QStringLiteral("telmokar-mainwindow"));
    QDir().mkpath(dir);
    const QImage window = view->grab().toImage();
    QVERIFY(window.save(dir + QStringLiteral("/contentview.png")));
    QVERIFY(view->reminderSheet()->grab().save(dir + QStringLiteral("/reminders.png")));
    // The sidebar is navy.
    const QColor sidebar =
        window.pixelColor(int(5 * window.devicePixelRatio()), window.height() - 5);
    QCOMPARE(sidebar.rgb(), AppTheme::Colors::navy().color().rgb());
  }

  void windowDestroyedDuringStartup() {
    fake::Response slow;
    slow.body = R"({"damages":[]})";
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/damages", slow);
    auto view = makeView();
    auto task = view->loadInitialData();
    view.reset();
    QCoro::waitFor(std::move(task));
    QTest::qWait(350);
    QCOMPARE(m_pings, 0);
    QVERIFY(!paths(m_service.received()).contains(QStringLiteral("/api/reminders/preview")));
  }

  // The damages page's request to edit a workshop opens the workshop page with its editor once,
  // and the request is withdrawn when the page has carried it out.
  void workshopRequestOpensItsEditor() {
    auto view = makeView();
    view->show();
    view->editWorkshop(3);
    QTRY_VERIFY(qobject_cast<WorkshopManagementView *>(view->currentPage()));
    auto *page = qobject_cast<WorkshopManagementView *>(view->currentPage());
    QTRY_VERIFY(!view->requestedWorkshopID());
    auto *editor = qobject_cast<WorkshopEditorView *>(page->openSheet());
    QVERIFY(editor);
    QCOMPARE(editor->subtitleText(), QStringLiteral("Autozentrum Nord"));
    QCOMPARE(page->header(), page->findChild<TelmokarHeader *>());
  }
};

QTEST_MAIN(ContentViewTest)
#include "tst_contentview.moc"
