/*
 * Runs the reminder store, the damage badge and the weather store against a local fake HTTP
 * service, and tests the forecast functions on their own. Start-up opens the service first and
 * then puts its address into the environment. A test scripts the next answer for a path, awaits
 * the load coroutine, and compares the state of the store as well as the requests the service
 * recorded. The service and the network manager are shared by the tests, while stores are made
 * anew in each test that needs one.
 */
#include "accounts.h"
#include "dovid/mainwindow/damagebadgestore.h"
#include "dovid/mainwindow/weatherstore.h"
#include "dovid/reminders/reminderstore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a preview that decodes, with the TÜV flag as the one a caller chooses; tests change or
// remove single members from there. It has no lease_days and a null average, so a load that takes
// it accepts both.
QJsonObject previewJson(qint64 id, bool tuvDue) {
  return QJsonObject{{"vehicle_id", id},
                     {"vehicle_name", QStringLiteral("Fahrzeug %1").arg(id)},
                     {"license_plate", QStringLiteral("M-TK %1").arg(id)},
                     {"plausible_trip_count", 4},
                     {"average_km_per_day", QJsonValue::Null},
                     {"tuv_days", 7},
                     {"service_reminder_due", false},
                     {"tuv_reminder_due", tuvDue},
                     {"lease_reminder_due", false}};
}

// The window of 14 differs from the 10 a new store starts with and from the 5 of the late answer
// in the overlap test, so the value shows which answer was used.
QByteArray envelope(const QJsonArray &vehicles, int window = 14) {
  return QJsonDocument(QJsonObject{{"generated_at", "2025-06-10T08:00:00Z"},
                                   {"reminder_window_days", window},
                                   {"minimum_plausible_trips", 3},
                                   {"vehicles", vehicles}})
      .toJson();
}

// Tests of HTTP errors set the status on the returned value. A delay holds the request open while
// the test starts a second load or deletes the store.
fake::Response jsonBody(QByteArray body, int delayMs = 0) {
  fake::Response response;
  response.body = std::move(body);
  response.delayMs = delayMs;
  return response;
}

} // namespace

class MainWindowStoresTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Members are destroyed in reverse order, so the network manager goes before the service it
  // talks to.
  QNetworkAccessManager m_network;

  // Counts the GET requests for a path since init() last cleared the record, so an expected 0 or 1
  // speaks of the current test alone.
  qsizetype requestsTo(const char *path) const {
    return m_service.receivedFor("GET", QString::fromLatin1(path)).size();
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // The base URL is read below, so the service has to be listening by then. If this check fails,
    // Qt Test skips the tests that follow.
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    qputenv("TELMOKAR_FORECAST_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
  }
  // Qt Test calls this before each test and each data row, so one row does not see the requests of
  // another.
  void init() { m_service.clearReceived(); }

  // ---- Reminder store --------------------------------------------------------------

  void reminderStoreLoadsAndDerivesEntries() {
    ReminderStore store(m_network);
    QCOMPARE(store.reminderWindowDays(), 10);
    QJsonObject all = previewJson(5, true);
    all["service_reminder_due"] = true;
    all["lease_reminder_due"] = true;
    all["lease_days"] = 0;
    // Five previews for three vehicles: 3 is not due, 4 comes first without and later with a flag,
    // and 5 comes with all three flags and later with one.
    m_service.scriptNext("GET", "/api/reminders/preview",
                         jsonBody(envelope({previewJson(3, false), previewJson(4, false), all,
                                            previewJson(4, true), previewJson(5, true)})));
    QCoro::waitFor(store.load());
    // The list keeps repeated vehicles as they were sent; merging them is left to dueVehicles().
    QCOMPARE(store.vehicles().size(), 5);
    QCOMPARE(store.reminderWindowDays(), 14);
    QVERIFY(!store.errorMessage());
    QVERIFY(!store.isLoading());
    const fake::Request sent = m_service.received().last();
    QCOMPARE(sent.header("accept"), QByteArray("application/json"));
    QCOMPARE(sent.apiKey(), qEnvironmentVariable("KD_API_KEY"));

    // Vehicle 4: its first preview has no due flag, the second one is taken.
    const QList<VehicleReminderPreview> due = store.dueVehicles();
    QCOMPARE(due.size(), 2);
    QCOMPARE(due[0].vehicleID, 5);
    // Vehicle 5 is due in two previews and the first one is used. The later one has the service
    // flag off, so taking it would fail here.
    QCOMPARE(due[0].serviceReminderDue, true);
    QCOMPARE(due[1].vehicleID, 4);
    QStringList ids;
    for (const ReminderEntry &entry : store.entries())
      ids << entry.id();
    // Each raised flag gives one entry, in the order TÜV, Service, Leasing within a vehicle: three
    // for vehicle 5 and one for vehicle 4. The id joins vehicle and kind, which keeps the entries
    // of one vehicle apart.
    QCOMPARE(ids, (QStringList{"5|TÜV", "5|Service", "5|Leasing", "4|TÜV"}));
    // A day count of 0 is a value and must not be taken for a missing one.
    QCOMPARE(store.entries()[2].days, std::optional<qint64>(0));
    // The lookup covers vehicles that are not due as well, and is empty for an unknown id.
    QCOMPARE(store.preview(3)->vehicleName, QStringLiteral("Fahrzeug 3"));
    QVERIFY(!store.preview(99));
  }

  void reminderStoreFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString unreadable = QStringLiteral("Die Erinnerungsdaten konnten nicht gelesen werden.");
    const QString unreachable =
        QStringLiteral("Die Erinnerungen konnten nicht vom NAS geladen werden.");
    // Each body from here on spoils one member and is sent with status 200, so the error has to
    // come from decoding. The rows also show that numbers are not converted: 2.5 is no day count
    // and "8" is no vehicle id.
    QJsonObject noFlag = previewJson(8, true);
    noFlag.remove("tuv_reminder_due");
    QJsonObject fraction = previewJson(8, true);
    fraction["tuv_days"] = 2.5;
    QJsonObject stringID = previewJson(8, true);
    stringID["vehicle_id"] = "8";
    QByteArray noGenerated = envelope({});
    // Renaming the key in the finished text leaves valid JSON that lacks the required member.
    noGenerated.replace("generated_at", "generated");
    QByteArray noMinimum = envelope({});
    noMinimum.replace("minimum_plausible_trips", "minimum");
    QTest::newRow("missing due flag") << 200 << envelope({noFlag}) << unreadable;
    QTest::newRow("fractional day count") << 200 << envelope({fraction}) << unreadable;
    QTest::newRow("vehicle id as text") << 200 << envelope({stringID}) << unreadable;
    QTest::newRow("no generated_at") << 200 << noGenerated << unreadable;
    QTest::newRow("no minimum_plausible_trips") << 200 << noMinimum << unreadable;
    QTest::newRow("not json") << 200 << QByteArray("<html>") << unreadable;
    // A 401 is reported like the 500. The key must still be set afterwards, which the test checks
    // at its end.
    QTest::newRow("401 keeps the session") << 401 << QByteArray("{}") << unreachable;
    QTest::newRow("500") << 500 << QByteArray("{}") << unreachable;
  }
  void reminderStoreFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    ReminderStore store(m_network);
    // A good load puts vehicle 1 into the store first, since keeping the old previews can be seen
    // only if there are some. The spoiled bodies use vehicle 8, so a partly applied answer would
    // show.
    m_service.scriptNext("GET", "/api/reminders/preview",
                         jsonBody(envelope({previewJson(1, true)})));
    QCoro::waitFor(store.load());
    QCOMPARE(store.vehicles().size(), 1);

    fake::Response failing = jsonBody(body);
    failing.status = status;
    m_service.scriptNext("GET", "/api/reminders/preview", failing);
    QCoro::waitFor(store.load());
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(store.vehicles().size(), 1); // the previous previews stay
    QCOMPARE(store.vehicles().first().vehicleID, 1);
    QVERIFY(!store.isLoading());
    QVERIFY(!qEnvironmentVariable("KD_API_KEY").isEmpty());
  }

  void reminderStoreTransportFailure() {
    ReminderStore store(m_network);
    fake::Response drop;
    // The connection ends without any HTTP answer, which gives the same message as an error
    // status.
    drop.dropConnection = true;
    m_service.scriptNext("GET", "/api/reminders/preview", drop);
    QCoro::waitFor(store.load());
    QCOMPARE(store.errorMessage(), std::optional<QString>(QStringLiteral(
                                       "Die Erinnerungen konnten nicht vom NAS geladen werden.")));
  }

  void reminderStoreWithoutKeySendsNothing() {
    // A key made of blanks counts as not set, so the load ends with the message before anything is
    // sent.
    const EnvValue blank("KD_API_KEY", "   ");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    ReminderStore store(m_network);
    QSignalSpy loading(&store, &ReminderStore::isLoadingChanged);
    QCoro::waitFor(store.load());
    QCOMPARE(store.errorMessage(),
             std::optional<QString>(QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.")));
    // Connected before the load, the spy would catch even a short switch to busy and back. A load
    // that sends nothing must not show as loading.
    QCOMPARE(loading.count(), 0);
    QCOMPARE(requestsTo("/api/reminders/preview"), 0);
  }

  // A notification reloads while the start-up load still waits: the older answer, arriving
  // last, must not replace the newer previews, and the store stays busy until both ended.
  void reminderStoreOverlappingLoads() {
    ReminderStore store(m_network);
    m_service.scriptNext("GET", "/api/reminders/preview",
                         jsonBody(envelope({previewJson(1, true)}, 5), 400));
    auto older = store.load();
    // Waits until the first request has arrived and so taken the delayed answer. Scripting the
    // second answer earlier would leave open which load receives which.
    QTRY_COMPARE(requestsTo("/api/reminders/preview"), 1);
    m_service.scriptNext("GET", "/api/reminders/preview",
                         jsonBody(envelope({previewJson(2, true), previewJson(3, false)})));
    auto newer = store.load();
    QCoro::waitFor(std::move(newer));
    QCOMPARE(store.vehicles().size(), 2);
    // The newer load is done but the older one still runs, so the busy state has to follow both
    // loads and not the last one started.
    QVERIFY(store.isLoading());
    QCoro::waitFor(std::move(older));
    QCOMPARE(store.vehicles().size(), 2);
    // The late answer carried one vehicle and a window of 5. Both must be ignored, so the window
    // stays at 14.
    QCOMPARE(store.reminderWindowDays(), 14);
    QVERIFY(!store.isLoading());
  }

  void reminderStoreDestroyedMidRequest() {
    auto *store = new ReminderStore(m_network);
    QSignalSpy changed(store, &ReminderStore::vehiclesChanged);
    // The delay makes the answer come after the store is deleted.
    m_service.scriptNext("GET", "/api/reminders/preview",
                         jsonBody(envelope({previewJson(1, true)}), 300));
    auto task = store->load();
    // The store is busy as soon as load() returns, which shows that the coroutine has started and
    // that the delete falls in the middle of it.
    QVERIFY(store->isLoading());
    delete store;
    // The task outlives the store and must still finish. Touching the store after the wait would
    // be a use after free, so the coroutine has to notice that it is gone.
    QCoro::waitFor(std::move(task));
    QCOMPARE(changed.count(), 0);
  }

  // ---- Open-damage mark ------------------------------------------------------------

  void damageBadge_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    const QByteArray inProgress =
        R"({"damages":[{"status":"completed"},{"status":"in_progress","id":3}]})";
    // An empty list is a valid answer and clears the mark, unlike the later row without a damages
    // member, which says nothing about damages and keeps it.
    QTest::newRow("empty list clears") << 200 << QByteArray(R"({"damages":[]})") << true << false;
    QTest::newRow("in_progress sets") << 200 << inProgress << false << true;
    // Status texts are compared exactly, as in openDamageCounts(): another case or a blank for the
    // underscore is not active. Both rows start with the mark set, so they show it being cleared.
    QTest::newRow("Open does not count")
        << 200 << QByteArray(R"({"damages":[{"status":"Open"}]})") << true << false;
    QTest::newRow("blank for underscore")
        << 200 << QByteArray(R"({"damages":[{"status":"in progress"}]})") << true << false;
    QTest::newRow("no damages member keeps")
        << 200 << QByteArray(R"({"items":[]})") << true << true;
    // One damage without a status makes the whole answer unreadable. The open damage before it
    // must not set the mark, which is why this row starts from false.
    QTest::newRow("damage without status keeps")
        << 200 << QByteArray(R"({"damages":[{"status":"open"},{"id":1}]})") << false << false;
    QTest::newRow("500 keeps") << 500 << QByteArray("{}") << true << true;
  }
  void damageBadge() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, before);
    QFETCH(bool, after);
    SidebarDamageBadge badge(m_network);
    // A new badge starts without the mark, so the rows that begin with it set get there through a
    // real load.
    if (before) {
      m_service.scriptNext("GET", "/api/damages", jsonBody(R"({"damages":[{"status":"open"}]})"));
      QCoro::waitFor(badge.loadSidebarDamageStatus());
    }
    QCOMPARE(badge.hasActiveDamage(), before);
    fake::Response answer = jsonBody(body);
    answer.status = status;
    m_service.scriptNext("GET", "/api/damages", answer);
    QCoro::waitFor(badge.loadSidebarDamageStatus());
    QCOMPARE(badge.hasActiveDamage(), after);
    const fake::Request sent = m_service.received().last();
    QCOMPARE(sent.path, QStringLiteral("/api/damages"));
    QCOMPARE(sent.apiKey(), qEnvironmentVariable("KD_API_KEY"));
  }

  // Start-up and a notification overlap; the older answer arrives last and is not used.
  void damageBadgeOverlappingLoads() {
    SidebarDamageBadge badge(m_network);
    m_service.scriptNext("GET", "/api/damages",
                         jsonBody(R"({"damages":[{"status":"open"}]})", 400));
    auto older = badge.loadSidebarDamageStatus();
    // The open damage must belong to the first request, so the second answer is scripted after
    // that request has arrived.
    QTRY_COMPARE(requestsTo("/api/damages"), 1);
    m_service.scriptNext("GET", "/api/damages", jsonBody(R"({"damages":[]})"));
    QSignalSpy changed(&badge, &SidebarDamageBadge::hasActiveDamageChanged);
    QCoro::waitFor(badge.loadSidebarDamageStatus());
    QCoro::waitFor(std::move(older));
    QCOMPARE(requestsTo("/api/damages"), 2);
    QVERIFY(!badge.hasActiveDamage());
    // The newer answer finds no damage and leaves the mark at false, so no signal is due. Using
    // the older one would switch the mark on and be counted here, even if it were switched off
    // again later.
    QCOMPARE(changed.count(), 0);
  }

  void damageBadgeWithoutKeySendsNothing() {
    const EnvValue none("KD_API_KEY", "");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    SidebarDamageBadge badge(m_network);
    QCoro::waitFor(badge.loadSidebarDamageStatus());
    // The load ends normally without a key; the empty record shows that nothing was sent.
    QCOMPARE(requestsTo("/api/damages"), 0);
  }

  // ---- Weather -----------------------------------------------------------------------

  void forecastQueryIsLocaleIndependent() {
    // In German a decimal comma is usual, and 52,52 in the query would not be the latitude meant.
    // The URL must keep the point and six decimals whatever the default locale, so 13.405 becomes
    // 13.405000.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QUrl url = forecastUrl(QStringLiteral("https://forecast.example"), 52.52, 13.405);
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             QStringLiteral("https://forecast.example/v1/forecast?latitude=52.520000&longitude=13."
                            "405000&current=temperature_2m,weather_code&timezone=Europe%2FBerlin"));
  }

  void forecastBaseAcceptsOnlySafeOverrides_data() {
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<QString>("base");
    // Plain http is accepted for the loopback address, and the trailing slash is cut so that a
    // path can be appended without doubling it.
    QTest::newRow("loopback http") << QByteArray("http://127.0.0.1:9/") << "http://127.0.0.1:9";
    QTest::newRow("https") << QByteArray("https://wetter.example") << "https://wetter.example";
    // Plain http to another host is passed over without an error, and the built-in address is used
    // instead.
    QTest::newRow("remote http ignored")
        << QByteArray("http://wetter.example") << TELMOKAR_FORECAST_URL;
    QTest::newRow("unset") << QByteArray() << TELMOKAR_FORECAST_URL;
  }
  void forecastBaseAcceptsOnlySafeOverrides() {
    QFETCH(QByteArray, override);
    QFETCH(QString, base);
    const EnvValue value("TELMOKAR_FORECAST_BASE", override);
    QCOMPARE(forecastBaseUrl(), base);
  }

  void weatherDecoding_data() {
    QTest::addColumn<QByteArray>("body");
    // A row value must have exactly the column's type, so the rows wrap their numbers in the
    // optional. An empty one stands for a body that is refused.
    QTest::addColumn<std::optional<int>>("temperature");
    using T = std::optional<int>;
    // Halves round away from zero: -0.5 gives -1 and 2.5 gives 3, while 21.49 gives 21 and -0.4
    // gives 0.
    QTest::newRow("-0.5 rounds away")
        << QByteArray(R"({"current":{"temperature_2m":-0.5,"weather_code":3}})") << T(-1);
    QTest::newRow("21.49") << QByteArray(R"({"current":{"temperature_2m":21.49,"weather_code":3}})")
                           << T(21);
    QTest::newRow("2.5") << QByteArray(R"({"current":{"temperature_2m":2.5,"weather_code":3}})")
                         << T(3);
    QTest::newRow("-0.4") << QByteArray(R"({"current":{"temperature_2m":-0.4,"weather_code":3}})")
                          << T(0);
    // Both members are required and must be of the right type; a good temperature without a
    // whole-number code is refused too.
    QTest::newRow("no weather_code") << QByteArray(R"({"current":{"temperature_2m":20}})") << T();
    QTest::newRow("fractional code")
        << QByteArray(R"({"current":{"temperature_2m":20,"weather_code":2.5}})") << T();
    QTest::newRow("temperature as text")
        << QByteArray(R"({"current":{"temperature_2m":"20","weather_code":2}})") << T();
    // Converting 1e300 to int is undefined in C++, so the range has to be checked before the
    // conversion.
    QTest::newRow("out of range") << QByteArray(
                                         R"({"current":{"temperature_2m":1e300,"weather_code":2}})")
                                  << T();
  }
  void weatherDecoding() {
    QFETCH(QByteArray, body);
    QFETCH(std::optional<int>, temperature);
    const auto decoded = decodeForecast(body);
    // Compares the temperature alone; the code is covered by the store test.
    QCOMPARE(decoded ? std::optional<int>(decoded->temperature) : std::nullopt, temperature);
  }

  void weatherSymbols_data() {
    QTest::addColumn<std::optional<qint64>>("code");
    QTest::addColumn<QString>("symbol");
    using C = std::optional<qint64>;
    // The symbol for a missing code is also the one for 2 and for the unknown code -1, so the
    // function has an answer for odd input as well.
    QTest::newRow("none") << C() << "cloud.sun.fill";
    QTest::newRow("0") << C(0) << "sun.max.fill";
    QTest::newRow("2") << C(2) << "cloud.sun.fill";
    QTest::newRow("-1") << C(-1) << "cloud.sun.fill";
    QTest::newRow("48") << C(48) << "cloud.fog.fill";
    QTest::newRow("57") << C(57) << "cloud.drizzle.fill";
    QTest::newRow("82") << C(82) << "cloud.rain.fill";
    QTest::newRow("77") << C(77) << "cloud.snow.fill";
    QTest::newRow("99") << C(99) << "cloud.bolt.rain.fill";
  }
  void weatherSymbols() {
    QFETCH(std::optional<qint64>, code);
    QFETCH(QString, symbol);
    QCOMPARE(weatherSymbolName(code), symbol);
  }

  void weatherColours() {
    // The colour depends on the code and on the appearance it is resolved for. The comparison is
    // exact, so a changed channel in the palette has to be changed here too.
    QCOMPARE(weatherPrimaryColor(2).resolve(Appearance::light),
             QColor::fromRgbF(0.20f, 0.55f, 0.92f));
    QCOMPARE(weatherSecondaryColor(2).resolve(Appearance::dark),
             QColor::fromRgbF(1.00f, 0.72f, 0.05f));
    QCOMPARE(weatherSecondaryColor(71).resolve(Appearance::dark),
             QColor::fromRgbF(0.80f, 0.89f, 0.99f));
    QCOMPARE(weatherPrimaryColor(95).resolve(Appearance::light),
             QColor::fromRgbF(0.16f, 0.40f, 0.78f));
  }

  void weatherStoreLoadsAndKeepsValuesOnFailure() {
    DashboardWeatherStore store(m_network);
    // Sets the weather the fake service reports when no answer is scripted. 17.5 is a half and
    // reaches the store as 18.
    m_service.state(QStringLiteral("weather")) =
        QJsonObject{{"temperature_2m", 17.5}, {"weather_code", 61}};
    QCoro::waitFor(store.load(52.52, 13.405));
    QCOMPARE(store.temperature(), std::optional<int>(18));
    QCOMPARE(store.weatherCode(), std::optional<qint64>(61));
    QCOMPARE(store.symbolName(), QStringLiteral("cloud.rain.fill"));
    const fake::Request sent = m_service.received().last();
    QCOMPARE(sent.path, QStringLiteral("/v1/forecast"));
    QCOMPARE(sent.query.queryItemValue("latitude"), QStringLiteral("52.520000"));
    QCOMPARE(sent.query.queryItemValue("current"), QStringLiteral("temperature_2m,weather_code"));
    // The slash in the zone name travels as %2F, so the value is read fully decoded.
    QCOMPARE(sent.query.queryItemValue("timezone", QUrl::FullyDecoded),
             QStringLiteral("Europe/Berlin"));
    QVERIFY(sent.header("x-api-key").isEmpty()); // no key goes to the weather host

    // The temperature of 3 is readable but the code is missing, so the answer is refused as a
    // whole and 18 stays. Taking the 3 alone would pair it with the code of an earlier load.
    m_service.scriptNext("GET", "/v1/forecast", jsonBody(R"({"current":{"temperature_2m":3}})"));
    QCoro::waitFor(store.load(52.52, 13.405));
    QCOMPARE(store.temperature(), std::optional<int>(18));
    fake::Response error = jsonBody("{}");
    error.status = 503;
    m_service.scriptNext("GET", "/v1/forecast", error);
    QCoro::waitFor(store.load(52.52, 13.405));
    // After an error status the old code stays as well, and the store is no longer busy, so a
    // later load can run.
    QCOMPARE(store.weatherCode(), std::optional<qint64>(61));
    QVERIFY(!store.isLoading());
  }

  void weatherStoreDropsALoadWhileOneRuns() {
    DashboardWeatherStore store(m_network);
    // The delay keeps the first load running while the second one is started.
    m_service.scriptNext("GET", "/v1/forecast",
                         jsonBody(R"({"current":{"temperature_2m":9,"weather_code":0}})", 200));
    auto first = store.load(48.1, 11.6);
    // Unlike the reminder store, this one drops a load while another runs. The new coordinates are
    // neither sent nor queued, so a caller that needs them has to load again later.
    auto second = store.load(48.2, 11.7);
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(first));
    QCOMPARE(requestsTo("/v1/forecast"), 1);
    QCOMPARE(store.temperature(), std::optional<int>(9));
  }

  void weatherStoreDestroyedMidRequest() {
    auto *store = new DashboardWeatherStore(m_network);
    QSignalSpy changed(store, &DashboardWeatherStore::weatherChanged);
    // The answer arrives after the delete, so the coroutine resumes without its store. It must end
    // without a signal, as in the reminder store's test.
    m_service.scriptNext("GET", "/v1/forecast",
                         jsonBody(R"({"current":{"temperature_2m":9,"weather_code":0}})", 300));
    auto task = store->load(48.1, 11.6);
    delete store;
    QCoro::waitFor(std::move(task));
    QCOMPARE(changed.count(), 0);
  }
};

// The QCoreApplication made here supplies the event loop that QCoro::waitFor and the network
// requests run on.
QTEST_GUILESS_MAIN(MainWindowStoresTest)
#include "tst_mainwindowstores.moc"
