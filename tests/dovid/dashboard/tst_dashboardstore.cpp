/*
 * Runs a DashboardStore against a scripted local HTTP service and checks what it publishes after
 * good, broken, refused, overlapping and abandoned loads. The service's address and the key reach
 * the store through the environment, so both are set before a test creates its store. Answers
 * scripted for /api/dashboard are used up in order, one per request; after that the service
 * answers from its demo fleet of 24 vehicles. The snapshots scripted here carry other vehicle
 * counts, so the count tells which answer a store holds. The decoder is also tested directly,
 * without a request.
 */
#include "accounts.h"
#include "dovid/dashboard/dashboarddata.h"
#include "dovid/dashboard/dashboardstore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds the inner object with every member the decoder wants. The rows below change one member of
// a copy, so a row that fails to decode points at that member alone.
QJsonObject snapshot(qint64 vehicles) {
  return QJsonObject{{"vehicles", vehicles},    {"active_trips", 2},
                     {"today_trips", 5},        {"today_distance", 312},
                     {"service_due", 1},        {"tuv_due", 0},
                     {"lease_due", 3},          {"critical", 1},
                     {"monthly_costs", 1234.5}, {"generated_at", "2026-12-16T08:00:00Z"}};
}

// Wraps the object as {"dashboard": {...}}, the form decodeDashboardEnvelope() reads; a bare
// snapshot is refused, as the row "no envelope" shows.
QByteArray body(const QJsonObject &inner) {
  return QJsonDocument(QJsonObject{{"dashboard", inner}}).toJson();
}

// The delay lets a test order two answers or keep a request waiting; with 0 no extra wait is asked
// for.
fake::Response answer(int status, QByteArray content, int delayMs = 0) {
  fake::Response response;
  response.status = status;
  response.body = std::move(content);
  response.delayMs = delayMs;
  return response;
}

} // namespace

class DashboardStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;

  // A store that holds the snapshot with `vehicles` vehicles.
  std::unique_ptr<DashboardStore> loadedStore(qint64 vehicles) {
    // This script serves one request only. The next load gets whatever is scripted after it, or
    // the demo fleet.
    m_service.scriptNext("GET", "/api/dashboard", answer(200, body(snapshot(vehicles))));
    auto store = std::make_unique<DashboardStore>(m_network);
    // waitFor() runs a local event loop until the task ends, so the caller receives a store whose
    // load is over.
    QCoro::waitFor(store->load());
    return store;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    // Stores are created only after this, inside the test functions, so they find the fake
    // service's address in the environment.
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
  }
  // Qt Test calls this before each test function and each data row. The key is set anew and the
  // request log emptied, so counts of received requests start at zero.
  void init() {
    fake::useDemoFleetKey(m_service);
    m_service.clearReceived();
  }

  void decodesTheSnapshot_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QJsonObject extra = snapshot(7);
    extra.insert("weather", "sonnig");
    QJsonObject noCritical = snapshot(7);
    noCritical.remove("critical");
    QJsonObject nullDate = snapshot(7);
    nullDate.insert("generated_at", QJsonValue::Null);
    QJsonObject zeroCosts = snapshot(7);
    // A whole 0 has no decimal point in JSON, unlike 1234.5 in the snapshot; costs must accept
    // both forms.
    zeroCosts.insert("monthly_costs", 0);
    QJsonObject textCount = snapshot(7);
    textCount.insert("vehicles", "7");
    // Counts are whole numbers: 2.5 trips must fail the decoding, not be cut to 2.
    QJsonObject fraction = snapshot(7);
    fraction.insert("today_trips", 2.5);
    QJsonObject numberDate = snapshot(7);
    numberDate.insert("generated_at", 20261216);
    QTest::newRow("all members") << body(snapshot(7)) << true;
    QTest::newRow("further members are ignored") << body(extra) << true;
    QTest::newRow("monthly costs 0 as an integer") << body(zeroCosts) << true;
    QTest::newRow("critical missing") << body(noCritical) << false;
    QTest::newRow("generated_at null") << body(nullDate) << false;
    QTest::newRow("count as text") << body(textCount) << false;
    QTest::newRow("count with a fraction") << body(fraction) << false;
    QTest::newRow("generated_at as a number") << body(numberDate) << false;
    QTest::newRow("no envelope") << QJsonDocument(snapshot(7)).toJson() << false;
    QTest::newRow("envelope holds a list") << QByteArray(R"({"dashboard":[]})") << false;
    QTest::newRow("not JSON") << QByteArray("<html>") << false;
    QTest::newRow("cut off") << QByteArray(R"({"dashboard":{"vehicles":)") << false;
  }
  void decodesTheSnapshot() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    const Decoded<DashboardData> data = decodeDashboardEnvelope(body);
    QCOMPARE(data.has_value(), decodes);
    // A refused body leaves no data to look at, so those rows end here.
    if (!decodes) return;
    QCOMPARE(data->vehicles, 7);
    QCOMPARE(data->leaseDue, 3);
    QCOMPARE(data->generatedAt, QStringLiteral("2026-12-16T08:00:00Z"));
  }

  void loadPublishesTheSnapshot() {
    auto store = std::make_unique<DashboardStore>(m_network);
    QSignalSpy loading(store.get(), &DashboardStore::isLoadingChanged);
    QCoro::waitFor(store->load());
    QVERIFY(store->dashboard());
    // The fake counts the demo's vehicles.
    QCOMPARE(store->dashboard()->vehicles, 24);
    QVERIFY(!store->errorMessage());
    QVERIFY(!store->isLoading());
    // One change when the flag goes up and one when it comes down.
    QCOMPARE(loading.count(), 2);
    const QList<fake::Request> requests = m_service.receivedFor("GET", "/api/dashboard");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().headers.value("accept"), QByteArray("application/json"));
  }

  // Every failure keeps the snapshot that was there and says why; the body of a refused or
  // failed answer is not read.
  void failuresKeepTheSnapshot_data() {
    QTest::addColumn<fake::Response>("failure");
    QTest::addColumn<QString>("message");
    fake::Response dropped;
    dropped.dropConnection = true;
    QTest::newRow("401") << answer(401, R"({"error":"x"})")
                         << QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert.");
    // The body's text resembles the server error message; the expected key message shows that the
    // status alone decides.
    QTest::newRow("403") << answer(403, R"({"error":"Serverfehler"})")
                         << QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert.");
    // The body is a valid snapshot with 99 vehicles. If the store read it despite the status, the
    // count would turn from 11 to 99.
    QTest::newRow("500") << answer(500, body(snapshot(99))) << QStringLiteral("Serverfehler 500.");
    QTest::newRow("garbage") << answer(200, R"({"dashboard":{"vehicles":)")
                             << QStringLiteral("Die Dashboard-Daten konnten nicht gelesen werden.");
    QTest::newRow("critical missing")
        << answer(200, R"({"dashboard":{"vehicles":3}})")
        << QStringLiteral("Die Dashboard-Daten konnten nicht gelesen werden.");
    // The trailing space marks this text as a beginning only, because the rest of a transport
    // failure's message varies.
    QTest::newRow("no answer") << dropped << QStringLiteral("Serverfehler ");
  }
  void failuresKeepTheSnapshot() {
    QFETCH(fake::Response, failure);
    QFETCH(QString, message);
    // 11 occurs in none of the failing bodies, nor is it the demo's 24, so finding it again proves
    // the old snapshot stayed.
    auto store = loadedStore(11);
    m_service.scriptNext("GET", "/api/dashboard", failure);
    QCoro::waitFor(store->load());
    QVERIFY(store->dashboard());
    QCOMPARE(store->dashboard()->vehicles, 11);
    QVERIFY(store->errorMessage());
    if (message.endsWith(QLatin1Char(' ')))
      QVERIFY2(store->errorMessage()->startsWith(message) &&
                   store->errorMessage()->contains(QStringLiteral(": ")),
               qPrintable(*store->errorMessage()));
    else
      QCOMPARE(*store->errorMessage(), message);
    QVERIFY(!store->isLoading());

    // The next good answer clears the error.
    QCoro::waitFor(store->load());
    // Nothing is scripted any more, so this load got the demo fleet with its 24 vehicles.
    QVERIFY(!store->errorMessage());
    QCOMPARE(store->dashboard()->vehicles, 24);
  }

  // A transport failure is reported on the console without any request header or the key.
  void transportReportNamesNoHeader() {
    auto store = std::make_unique<DashboardStore>(m_network);
    fake::Response dropped;
    dropped.dropConnection = true;
    m_service.scriptNext("GET", "/api/dashboard", dropped);
    const QString key = QString::fromUtf8(qgetenv("KD_API_KEY"));
    // Every string contains the empty string, so with an empty key the search through the lines
    // below would prove nothing about the key.
    QVERIFY(!key.isEmpty());
    // A message handler is a plain function pointer and its lambda can't capture, so the list is
    // static. It outlives the call and is therefore emptied first.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &context, const QString &text) {
          // Other categories are dropped, so messages from Qt itself can't change the line count.
          if (QByteArray(context.category) == "telmokar.dashboard") lines << text;
        });
    QCoro::waitFor(store->load());
    // The old handler returns before the first check, because a failing check leaves the function
    // at once and would keep this one installed.
    qInstallMessageHandler(previous);
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(0), QString(40, QLatin1Char('=')));
    QCOMPARE(lines.at(1), QStringLiteral("TELMOKAR DASHBOARD NETWORK ERROR"));
    QVERIFY(lines.at(8).startsWith(QStringLiteral("FAILING URL: ")));
    QVERIFY(lines.at(8).endsWith(QStringLiteral("/api/dashboard")));
    for (const QString &line : std::as_const(lines)) {
      QVERIFY2(!line.contains(key), qPrintable(line));
      QVERIFY2(!line.contains(QStringLiteral("X-API-Key"), Qt::CaseInsensitive), qPrintable(line));
    }
  }

  void missingKeyClearsTheSnapshotAndSendsNothing() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    auto store = loadedStore(11);
    // Forgets the request made by loadedStore(), so the empty log at the end speaks for the second
    // load alone.
    m_service.clearReceived();
    // A key made of white space counts as no key.
    EnvValue blank("KD_API_KEY", " \n");
    QSignalSpy loading(store.get(), &DashboardStore::isLoadingChanged);
    QCoro::waitFor(store->load());
    QVERIFY(!store->dashboard());
    QCOMPARE(store->errorMessage(),
             std::optional<QString>(QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.")));
    // The load ends before the loading flag goes up, so no view flickers for a request that isn't
    // sent.
    QCOMPARE(loading.count(), 0);
    QVERIFY(m_service.receivedFor("GET", "/api/dashboard").isEmpty());
  }

  // Two overlapping loads: the slower, older answer arrives last and must not replace the
  // newer one; the loading flag stays up until both have ended.
  void newestLoadWins() {
    auto store = std::make_unique<DashboardStore>(m_network);
    m_service.scriptNext("GET", "/api/dashboard", answer(200, body(snapshot(1)), 400));
    m_service.scriptNext("GET", "/api/dashboard", answer(200, body(snapshot(2))));
    auto older = store->load();
    // Waits until the first request has reached the service, so that it takes the slow answer with
    // 1 vehicle and the second load the quick one with 2.
    QTRY_COMPARE(m_service.receivedFor("GET", "/api/dashboard").size(), 1);
    auto newer = store->load();
    QCoro::waitFor(std::move(newer));
    QCOMPARE(store->dashboard()->vehicles, 2);
    QVERIFY(store->isLoading()); // the older request still runs
    QCoro::waitFor(std::move(older));
    QCOMPARE(store->dashboard()->vehicles, 2);
    QVERIFY(!store->isLoading());
    QVERIFY(!store->errorMessage());
  }

  // The store goes while its request waits: nothing is published and nothing crashes.
  void storeGoneMidRequest() {
    auto store = std::make_unique<DashboardStore>(m_network);
    m_service.scriptNext("GET", "/api/dashboard", answer(200, body(snapshot(5)), 200));
    QSignalSpy changed(store.get(), &DashboardStore::dashboardChanged);
    auto load = store->load();
    // The request must be under way before the store goes; otherwise its end in the middle of a
    // request would not be tested.
    QTRY_COMPARE(m_service.receivedFor("GET", "/api/dashboard").size(), 1);
    store.reset();
    // The task outlives its store and still has to finish, or this wait would hang. The spy can be
    // read after its sender is gone.
    QCoro::waitFor(std::move(load));
    QCOMPARE(changed.count(), 0);
  }
};

QTEST_GUILESS_MAIN(DashboardStoreTest)
#include "tst_dashboardstore.moc"
