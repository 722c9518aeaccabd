/*
 * Runs the live trip store against a local fake service and checks what it publishes for the trip
 * list, the selected trip's track and the polling that drives both. Test data goes in through
 * listTrips and setTrack, which set what the service answers by default, while scriptNext replaces
 * the next answer on one path with an error or a slow one. The tests then await the store's
 * coroutines and compare its state and the number of requests received. The slow answers open a
 * window in which a second call, a new selection or a deletion can happen while a request is still
 * running.
 */
#include "accounts.h"
#include "dovid/livetripdata/livetripstore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kTripsPath = QStringLiteral("/api/live-trips");

// The vehicle's id is 100 above the trip's, so taking one for the other would show in the ids the
// tests compare.
QJsonObject liveTripJson(qint64 id, const QString &status = QStringLiteral("live")) {
  return QJsonObject{
      {"trip_id", id},
      {"vehicle", QJsonObject{{"id", 100 + id}, {"name", QStringLiteral("Wagen %1").arg(id)}}},
      {"driver_name", "Anna Müller"},
      {"started_at", "2025-03-05T08:00:00Z"},
      {"status", status},
      {"location", QJsonObject{{"latitude", 48.1}, {"longitude", 11.5}, {"age_seconds", 12}}}};
}

// Latitude is sent as a number and longitude as a string, so each track loaded from these points
// also needs the store to read a number written as text.
QJsonObject pointJson(qint64 sequence) {
  return QJsonObject{
      {"sequence_no", sequence}, {"latitude", 48.0 + sequence / 100.0}, {"longitude", "11.5"}};
}

// The order of the list is kept, so comparing the result checks the order as well as the content.
QList<qint64> tripIDs(const QList<LiveTrip> &trips) {
  QList<qint64> ids;
  for (const LiveTrip &trip : trips)
    ids << trip.tripID;
  return ids;
}

QList<qint64> sequence(const QList<TripLocationPoint> &points) {
  QList<qint64> numbers;
  for (const TripLocationPoint &point : points)
    numbers << point.sequenceNo;
  return numbers;
}

// The response is taken by value, so the delay is set on a copy and the caller's object stays as
// it was.
fake::Response delayed(fake::Response response, int delayMs) {
  response.delayMs = delayMs;
  return response;
}

} // namespace

// All tests share one service and one network manager, while each test makes its own store. State
// left in the service would therefore reach the next test unless init resets it.
class LiveTripStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Stores take the manager by reference; as a member it outlives each store made inside a test.
  QNetworkAccessManager m_network;

  // Replaces the whole list. The service answers from it until the next call, except where a
  // scripted answer comes first.
  void listTrips(const QJsonArray &trips) {
    m_service.state("livetrips") = QJsonObject{{"live_trips", trips}};
  }
  // JSON objects are values, so the locations are copied out, changed and put back; without the
  // last insert the service would not see the new track. Tracks of other trips are kept.
  void setTrack(qint64 tripID, const QJsonArray &points) {
    QJsonObject locations = m_service.state("trips").value("locations").toObject();
    locations.insert(QString::number(tripID), points);
    m_service.state("trips").insert("locations", locations);
  }
  // Counts since the last clearReceived, which init calls, so each test starts from zero.
  qsizetype tripRequests() const { return m_service.receivedFor("GET", kTripsPath).size(); }
  qsizetype trackRequests(qint64 tripID) const {
    return m_service.receivedFor("GET", QStringLiteral("/api/trips/%1/locations").arg(tripID))
        .size();
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  // Runs before each test and each data row. Two trips are the starting point because a single
  // listed trip would be selected by the store itself.
  void init() {
    listTrips({liveTripJson(1), liveTripJson(2)});
    m_service.state("trips").insert("locations", QJsonObject{});
    m_service.clearReceived();
  }

  // ---- Refresh ------------------------------------------------------------------------

  void refreshPublishesTheAnswerAtTheClocksTime() {
    LiveTripStore store(m_network);
    const QDateTime fixed(QDate(2025, 3, 5), QTime(10, 0), QTimeZone::utc());
    // The store reads the time from this function, so the refresh time can be compared exactly
    // instead of within a tolerance.
    store.setClock([fixed] { return fixed; });
    QSignalSpy loading(&store, &LiveTripStore::loadingChanged);
    // waitFor runs the event loop until the coroutine has finished, so the answer has been handled
    // when the checks start.
    QCoro::waitFor(store.refresh());
    QCOMPARE(tripIDs(store.liveTrips()), (QList<qint64>{1, 2}));
    QVERIFY(store.hasLoaded());
    QVERIFY(store.generatedAt());
    QCOMPARE(store.lastSuccessfulRefresh(), fixed);
    QVERIFY(!store.isLoading());
    QCOMPARE(loading.size(), 2);      // up, then down
    QVERIFY(!store.selectedTripID()); // two trips: nothing picked for the user

    const auto requests = m_service.receivedFor("GET", kTripsPath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().apiKey(), qEnvironmentVariable("KD_API_KEY"));
    QCOMPARE(requests.first().header("accept"), QByteArray("application/json"));
  }

  void failedRefreshKeepsTheLastGoodList_data() {
    using Kind = LiveTripLoadFailure::Kind;
    QTest::addColumn<fake::Response>("answer");
    // The kind travels as an int, which test columns handle without registering the enum, and is
    // cast back when compared.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("401") << fake::Response::error(401, "nein") << int(Kind::auth) << 401
                         << "Der API-Schlüssel wurde nicht akzeptiert.";
    QTest::newRow("403") << fake::Response::error(403, "nein") << int(Kind::auth) << 403
                         << "Der API-Schlüssel wurde nicht akzeptiert.";
    QTest::newRow("500") << fake::Response::raw(500, "kaputt") << int(Kind::http) << 500
                         << "Serverfehler 500.";
    // The HTTP status was 200, but the failure carries 0: a status is kept for answers that failed
    // by their status, not for a body that cannot be read.
    QTest::newRow("garbage") << fake::Response::raw(200, "{\"live_trips\": [", "application/json")
                             << int(Kind::decoding) << 0
                             << "Die Live-Daten konnten nicht gelesen werden.";
    QJsonObject badTrip = liveTripJson(3);
    // One unreadable trip spoils the whole answer. The list is not shown without it, so the last
    // good list stays, trip 1 of the bad answer included in what is thrown away.
    badTrip.insert("trip_id", "abc");
    QTest::newRow("one bad trip") << fake::Response::json(
                                         200, QJsonObject{{"live_trips",
                                                           QJsonArray{liveTripJson(1), badTrip}}})
                                  << int(Kind::decoding) << 0
                                  << "Die Live-Daten konnten nicht gelesen werden.";
    fake::Response dropped;
    dropped.dropConnection = true;
    QTest::newRow("no answer") << dropped << int(Kind::network) << 0
                               << "Live-Daten konnten nicht geladen werden.";
  }
  void failedRefreshKeepsTheLastGoodList() {
    QFETCH(fake::Response, answer);
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    LiveTripStore store(m_network);
    QDateTime now(QDate(2025, 3, 5), QTime(10, 0), QTimeZone::utc());
    // The clock captures the variable by reference, so moving "now" forward later also moves the
    // store's time.
    store.setClock([&now] { return now; });
    QCoro::waitFor(store.refresh());
    const QList<LiveTrip> good = store.liveTrips();
    const auto goodGeneratedAt = store.generatedAt();

    // The 10 s step makes the two refreshes distinguishable: after the failure the last success
    // must still be at 10:00:00, not 10:00:10.
    now = now.addSecs(10);
    // The script covers one request. The refresh after it gets the normal list again, which is how
    // the recovery below works.
    m_service.scriptNext("GET", kTripsPath, answer);
    QCoro::waitFor(store.refresh());
    QCOMPARE(store.errorMessage(), message);
    QCOMPARE(store.lastFailure(), (LiveTripLoadFailure{LiveTripLoadFailure::Kind(kind), status}));
    QCOMPARE(store.liveTrips(), good);
    QCOMPARE(store.generatedAt(), goodGeneratedAt);
    QCOMPARE(store.lastSuccessfulRefresh(), now.addSecs(-10));
    QVERIFY(store.hasLoaded());
    QVERIFY(!store.isLoading());

    // The next good answer clears the failure.
    listTrips({liveTripJson(2)});
    QCoro::waitFor(store.refresh());
    QVERIFY(!store.errorMessage());
    QVERIFY(!store.lastFailure());
    QCOMPARE(tripIDs(store.liveTrips()), (QList<qint64>{2}));
    QCOMPARE(store.lastSuccessfulRefresh(), now);
  }

  void failureBeforeTheFirstSuccessLeavesItUnloaded() {
    LiveTripStore store(m_network);
    m_service.scriptNext("GET", kTripsPath, fake::Response::error(401, "nein"));
    QCoro::waitFor(store.refresh());
    QVERIFY(!store.hasLoaded());
    QVERIFY(store.liveTrips().isEmpty());
    // No success means no time at all, rather than the time of the failed attempt.
    QVERIFY(!store.lastSuccessfulRefresh());
    QCOMPARE(store.errorMessage(), QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert."));
  }

  void refreshWithoutKeySendsNothing() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    const QList<LiveTrip> before = store.liveTrips();
    // A key made of blanks and line breaks counts as not set, so it ends as a configuration
    // failure and not as a rejected request.
    EnvValue blank("KD_API_KEY", " \n ");
    // The first refresh did send a request; it is cleared so that the empty list at the end speaks
    // for the second refresh alone.
    m_service.clearReceived();
    QCoro::waitFor(store.refresh());
    QCOMPARE(store.errorMessage(), QStringLiteral("Der API-Schlüssel wurde noch nicht gesetzt."));
    QCOMPARE(store.lastFailure(),
             (LiveTripLoadFailure{LiveTripLoadFailure::Kind::configuration, 0}));
    QCOMPARE(store.liveTrips(), before);
    QVERIFY(m_service.received().isEmpty());
  }

  void overlappingRefreshReturnsAtOnce() {
    LiveTripStore store(m_network);
    m_service.scriptNext(
        "GET", kTripsPath,
        delayed(fake::Response::json(200, QJsonObject{{"live_trips", QJsonArray{liveTripJson(5)}}}),
                300));
    // The task starts running at once and is kept so it can be awaited later. Its answer, trip 5,
    // is held back for 300 ms.
    auto first = store.refresh();
    QTRY_VERIFY(store.isLoading());
    // The service now lists trip 6. Had the second refresh sent a request, that trip would show up
    // in the store.
    listTrips({liveTripJson(6)});
    QCoro::waitFor(store.refresh()); // returns at once, loads nothing
    QVERIFY(store.isLoading());
    QVERIFY(store.liveTrips().isEmpty());
    QCoro::waitFor(std::move(first));
    QCOMPARE(tripIDs(store.liveTrips()), (QList<qint64>{5}));
    QCOMPARE(tripRequests(), 1);
    QVERIFY(!store.isLoading());
  }

  // A store that goes away while its request runs neither crashes nor publishes.
  void storeDeletedMidRequest() {
    // Held by pointer so that the store can be destroyed while its coroutine is still suspended.
    auto store = std::make_unique<LiveTripStore>(m_network);
    QSignalSpy changes(store.get(), &LiveTripStore::liveTripsChanged);
    m_service.scriptNext(
        "GET", kTripsPath,
        delayed(fake::Response::json(200, QJsonObject{{"live_trips", QJsonArray{liveTripJson(5)}}}),
                200));
    auto pending = store->refresh();
    // Waits until the request has reached the service; destroying the store earlier would test a
    // call that had not been sent yet.
    QTRY_COMPARE(tripRequests(), 1);
    store.reset();
    // The task must still come to an end after its store is gone, otherwise this wait would not
    // return.
    QCoro::waitFor(std::move(pending));
    QCOMPARE(changes.size(), 0);
  }

  // ---- Selection and track ------------------------------------------------------------

  void reconciliationFollowsTheList() {
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    // With two trips listed the selection is the user's, so it has to be made by hand before a
    // track can load.
    store.selectTrip(2);
    setTrack(2, {pointJson(1)});
    QCoro::waitFor(store.loadSelectedRoute());
    QCOMPARE(store.routeTripID(), 2);
    QCOMPARE(store.selectedTrip()->tripID, 2);

    // Trip 2 ends: selection, track and track error go; trip 1 is then the only one.
    listTrips({liveTripJson(1)});
    QCoro::waitFor(store.refresh());
    // Trip 1 is picked because it is the only one left. Its track is not loaded by the refresh, so
    // the route stays empty until someone asks for it.
    QCOMPARE(store.selectedTripID(), 1);
    QVERIFY(!store.routeTripID());
    QVERIFY(store.routePoints().isEmpty());

    // With two trips again nothing changes the user's choice.
    listTrips({liveTripJson(1), liveTripJson(3)});
    QCoro::waitFor(store.refresh());
    QCOMPARE(store.selectedTripID(), 1);
    // An emptied selection also survives a refresh as long as more than one trip is listed.
    store.selectTrip(std::nullopt);
    QCoro::waitFor(store.refresh());
    QVERIFY(!store.selectedTripID());
  }

  void trackIsSortedAndBelongsToItsTrip() {
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    // The service sends the points as 3, 1, 2; the store has to put them in order of their
    // sequence numbers.
    setTrack(1, {pointJson(3), pointJson(1), pointJson(2)});
    store.selectTrip(1);
    QCoro::waitFor(store.loadSelectedRoute());
    QCOMPARE(sequence(store.routePoints()), (QList<qint64>{1, 2, 3}));
    QCOMPARE(store.routeTripID(), 1);

    // Selecting the trip whose track is shown keeps it; another trip clears it.
    store.selectTrip(1);
    QCOMPARE(store.routePoints().size(), 3);
    store.selectTrip(2);
    // The points go as soon as the selection changes, before any new track is requested, so one
    // trip's line is not shown for another.
    QVERIFY(store.routePoints().isEmpty());
    QVERIFY(!store.routeTripID());
  }

  void earlierSelectionsTrackIsDropped() {
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    setTrack(1, {pointJson(1), pointJson(2)});
    setTrack(2, {pointJson(7)});
    m_service.scriptNext(
        "GET", "/api/trips/1/locations",
        delayed(fake::Response::json(200, QJsonObject{{"points", QJsonArray{pointJson(1)}}}), 300));
    store.selectTrip(1);
    auto first = store.loadSelectedRoute();
    // The selection changes only after trip 1's request has arrived, which makes sure its slow
    // answer is still on the way.
    QTRY_COMPARE(trackRequests(1), 1);
    store.selectTrip(2);
    QCoro::waitFor(store.loadSelectedRoute()); // another trip's load does not block this one
    QCOMPARE(sequence(store.routePoints()), (QList<qint64>{7}));
    QCoro::waitFor(std::move(first));
    // Trip 1's answer came last, but it belongs to an earlier selection, so trip 2's track must
    // remain.
    QCOMPARE(store.routeTripID(), 2);
    QCOMPARE(sequence(store.routePoints()), (QList<qint64>{7}));
  }

  void secondLoadOfTheSameTrackWaits() {
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    setTrack(1, {pointJson(1)});
    m_service.scriptNext(
        "GET", "/api/trips/1/locations",
        delayed(fake::Response::json(200, QJsonObject{{"points", QJsonArray{pointJson(1)}}}), 200));
    store.selectTrip(1);
    auto first = store.loadSelectedRoute();
    QCoro::waitFor(store.loadSelectedRoute());
    QCoro::waitFor(std::move(first));
    // Both calls are finished and the service saw one request: the second call for the same trip
    // sent none of its own.
    QCOMPARE(trackRequests(1), 1);
    // Done: the next load asks again for the whole track.
    QCoro::waitFor(store.loadSelectedRoute());
    QCOMPARE(trackRequests(1), 2);
  }

  void failedTrackKeepsThePointsShown_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("500") << fake::Response::raw(500, "x") << "Serverfehler 500.";
    QTest::newRow("401") << fake::Response::error(401, "x")
                         << "Der API-Schlüssel wurde nicht akzeptiert.";
    // As with the trip list, one point without a latitude makes the whole track unreadable.
    QTest::newRow("point without latitude")
        << fake::Response::json(
               200, QJsonObject{{"points",
                                 QJsonArray{QJsonObject{{"sequence_no", 1}, {"longitude", 11.5}}}}})
        << "Die Live-Daten konnten nicht gelesen werden.";
  }
  void failedTrackKeepsThePointsShown() {
    QFETCH(fake::Response, answer);
    QFETCH(QString, message);
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    setTrack(1, {pointJson(1), pointJson(2)});
    store.selectTrip(1);
    QCoro::waitFor(store.loadSelectedRoute());
    // Scripted after the first load, since that load has to succeed and leave two points to be
    // kept.
    m_service.scriptNext("GET", "/api/trips/1/locations", answer);
    QCoro::waitFor(store.loadSelectedRoute());
    QCOMPARE(store.routeErrorMessage(), message);
    QCOMPARE(sequence(store.routePoints()), (QList<qint64>{1, 2}));
    QCOMPARE(store.routeTripID(), 1);
    QVERIFY(!store.errorMessage()); // the list's state is not the track's

    // The track error belongs to the trip it was raised for and goes when another one is selected.
    store.selectTrip(2);
    QVERIFY(!store.routeErrorMessage());
  }

  void nothingSelectedLoadsNoTrack() {
    LiveTripStore store(m_network);
    QCoro::waitFor(store.loadSelectedRoute());
    // This store has not loaded a list, so no id can be found in it; the selection leads to no
    // request.
    store.selectTrip(99); // not listed
    QCoro::waitFor(store.loadSelectedRoute());
    QVERIFY(m_service.received().isEmpty());
  }

  // ---- Polling ------------------------------------------------------------------------

  void pollingLoadsAtOnceAndRepeats() {
    LiveTripStore store(m_network);
    // Set before the poller is created, because creating it starts the first pass.
    store.setPollInterval(150ms);
    listTrips({liveTripJson(4)});
    setTrack(4, {pointJson(2), pointJson(1)});
    auto polling = std::make_unique<LiveTripPolling>(store);
    // One trip listed: it is selected and its track loads in the same pass.
    QTRY_COMPARE(store.routeTripID(), 4);
    // Still one list request when the track is there: the track was fetched right after the list,
    // not one interval later.
    QCOMPARE(tripRequests(), 1);
    QCOMPARE(sequence(store.routePoints()), (QList<qint64>{1, 2}));
    QTRY_VERIFY(tripRequests() >= 3);
    // By the third list request two passes are complete, and each of them loads the track again.
    QVERIFY(trackRequests(4) >= 2);

    // Destroying the object is what stops the polling. The 400 ms wait below covers more than two
    // intervals of 150 ms, so a timer left running would show up in the count.
    polling.reset();
    const qsizetype after = tripRequests();
    QTest::qWait(400);
    QCOMPARE(tripRequests(), after);
  }

  // Leaving the page during a refresh ends quietly: no message, no loading flag.
  void stoppingDuringARefreshIsSilent() {
    LiveTripStore store(m_network);
    m_service.scriptNext("GET", kTripsPath, delayed(fake::Response::raw(500, "x"), 300));
    auto polling = std::make_unique<LiveTripPolling>(store);
    QTRY_VERIFY(store.isLoading());
    polling.reset();
    // The flag must drop once polling stops, although the service still holds its answer back.
    QTRY_VERIFY(!store.isLoading());
    QTest::qWait(400); // the answer would have arrived by now
    // The scripted answer was a 500, so a message here would mean that the abandoned request had
    // still been evaluated.
    QVERIFY(!store.errorMessage());
    QVERIFY(!store.lastFailure());
    QVERIFY(!store.hasLoaded());
    // The guard is free again.
    QCoro::waitFor(store.refresh());
    QVERIFY(store.hasLoaded());
  }

  void pollsOnlyWhileTheViewIsShown() {
    LiveTripStore store(m_network);
    store.setPollInterval(100ms);
    QObject view;
    // With false nothing is polled until the view receives a Show event. A plain QObject will do
    // as the view, since only its events matter.
    LiveTripPolling::whileShown(store, &view, false);
    QTest::qWait(250);
    QCOMPARE(tripRequests(), 0);

    QEvent show(QEvent::Show);
    QCoreApplication::sendEvent(&view, &show);
    QTRY_VERIFY(tripRequests() >= 2);

    QEvent hide(QEvent::Hide);
    QCoreApplication::sendEvent(&view, &hide);
    // A request may be under way when the view is hidden. The count is taken after loading has
    // ended, so that request cannot look like a new one.
    QTRY_VERIFY(!store.isLoading());
    const qsizetype after = tripRequests();
    QTest::qWait(300);
    QCOMPARE(tripRequests(), after);

    // Two pollers (page and dashboard) share the guard: their passes never overlap.
    QCoreApplication::sendEvent(&view, &show);
    // Declared after the store and so destroyed before it; a poller must not outlive the store it
    // drives.
    LiveTripPolling second(store);
    QTRY_VERIFY(tripRequests() >= after + 3);
  }

  void failureTable_data() {
    using E = LiveTripRequestError::Kind;
    using F = LiveTripLoadFailure::Kind;
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("no key") << int(E::missingAPIKey) << 0 << int(F::configuration)
                            << "Der API-Schlüssel wurde noch nicht gesetzt.";
    QTest::newRow("bad url") << int(E::invalidURL) << 0 << int(F::configuration)
                             << "Die Serveradresse ist ungültig.";
    // An answer that is not HTTP is grouped with network failures, though it has a text of its
    // own.
    QTest::newRow("not http") << int(E::invalidResponse) << 0 << int(F::network)
                              << "Der Server hat ungültig geantwortet.";
    // The status is put into the text, so one row stands for other codes as well.
    QTest::newRow("404") << int(E::http) << 404 << int(F::http) << "Serverfehler 404.";
  }
  void failureTable() {
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(int, failure);
    QFETCH(QString, text);
    const LiveTripRequestError e{LiveTripRequestError::Kind(error), status};
    // Kind and text come from two separate functions, so each row checks that they agree about the
    // same error.
    QCOMPARE(liveTripFailure(e).kind, LiveTripLoadFailure::Kind(failure));
    QCOMPARE(liveTripErrorText(e), text);
  }
};

QTEST_GUILESS_MAIN(LiveTripStoreTest)
#include "tst_livetripstore.moc"
