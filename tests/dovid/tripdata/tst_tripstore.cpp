/*
 * Runs a TripStore against a fake service living in the same process and checks both ends: what
 * the store publishes and which requests reached the service. A test may script the next answer
 * for a method and path; later requests fall back to the service's state, which holds four seeded
 * trips. It then runs one of the store's coroutines to its end with QCoro::waitFor and reads the
 * store's getters and sent(). The service, the network manager and the photo directory are shared
 * by the whole run, so init() puts the state back before each test row, while the stores are
 * created per test and carry nothing over.
 */
#include "accounts.h"
#include "dovid/tripdata/tripstore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Numbers follow from the id: trip 2 gets vehicle 102 and start mileage 2000, and when finished
// the end mileage 2042. The finishing tests choose their mileages to fit, such as 2050 for trip 2
// and 4100 for trip 4.
QJsonObject tripJson(qint64 id, const QString &vehicle, const QString &plate, const QString &driver,
                     const QString &started, bool finished) {
  QJsonObject trip{{"id", id},
                   {"vehicle_id", 100 + id},
                   {"driver_name", driver},
                   {"start_mileage", 1000 * id},
                   {"passengers", 0},
                   {"started_at", started},
                   {"damage_reported", false},
                   {"vehicle_name", vehicle},
                   {"license_plate", plate}};
  // A running trip leaves both members out instead of sending them as null.
  if (finished) {
    trip.insert("end_mileage", 1000 * id + 42);
    // The first 11 characters are the date and its separator, so "2025-03-05 08:00:00" ends at
    // "2025-03-05 18:00:00". A start with T and Z keeps the T but loses the zone.
    trip.insert("finished_at", started.left(11) + "18:00:00");
  }
  return trip;
}

// Four trips: two finished, two running, with places and purposes for the search.
QJsonArray seededTrips() {
  // The only trip with a purpose member, which the purpose search relies on. Start times fall from
  // trip 1 to trip 4, so the ids in order are also newest first.
  QJsonObject a = tripJson(1, "Crafter", "M-TK 1001", "Anna Müller", "2025-03-05 08:00:00", true);
  a.insert("start_location", "Betriebshof Moosach");
  a.insert("destination", "Flughafen München");
  a.insert("purpose", "Kundentermin");
  // Has neither start nor destination, so its route text is made of fallbacks. Its stopover and
  // trip purpose occur in no other trip, so a search for them that finds nothing proves those
  // members are not searched.
  QJsonObject b = tripJson(2, "ID.4", "FS-TK 1022", "Jonas Becker", "2025-03-04 09:00:00", false);
  b.insert("stopover", "Freising");
  b.insert("trip_purpose", "Materiallieferung");
  QJsonObject c =
      tripJson(3, "Sprinter", "DAH-TK 1029", "Leonie Schröder", "2025-03-03 10:00:00", true);
  // A start of blanks only must count as missing: the search for "unbekannt" expects this trip
  // although the member is present.
  c.insert("start_location", "  ");
  c.insert("destination", "Garching");
  QJsonObject d = tripJson(4, "Vito", "ED-TK 1043", "Sabine Wagner", "2025-03-02 11:00:00", false);
  d.insert("start_location", "Pasing");
  d.insert("destination", "Ottobrunn");
  return {a, b, c, d};
}

// Reduces a list to its ids, so that one comparison checks members, count and order together.
QList<qint64> ids(const QList<Trip> &trips) {
  QList<qint64> result;
  for (const Trip &trip : trips)
    result << trip.id;
  return result;
}

// Works on its own copy of the response, so it can wrap any of the fake::Response factories in
// place.
fake::Response delayed(fake::Response response, int delayMs) {
  response.delayMs = delayMs;
  return response;
}

// The connection ends without a status or body. The store then has no text from the service to
// show and must supply its own, which the rows using this check.
fake::Response dropped() {
  fake::Response response;
  response.dropConnection = true;
  return response;
}

} // namespace

// Tests share the members below but not a store. Each test makes its own, because the error texts,
// the filter and the loaded flags belong to the store.
class TripStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Declared after the service, so it is destroyed before it and its connections end while the
  // service still exists.
  QNetworkAccessManager m_network;
  QTemporaryDir m_files;

  // Keeps the order of arrival and returns an empty list when nothing matched. Calling first() on
  // an empty list is not allowed, so check the size, or the success of the call, beforehand.
  QList<fake::Request> sent(const QByteArray &method) const {
    QList<fake::Request> result;
    for (const fake::Request &request : m_service.received())
      if (request.method == method) result << request;
    return result;
  }

  // Returns an empty path if the file cannot be opened. The bytes are flushed when the QFile goes
  // out of scope, which is before the caller can use the path; an existing file of that name is
  // overwritten.
  QString photo(const QString &name, const QByteArray &bytes) {
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
  }

private Q_SLOTS:
  // Test mode comes first, so that standard paths asked for later point to test locations and not
  // to the user's own data. If a check fails here, Qt Test runs none of the tests.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_files.isValid());
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  // Qt Test calls this before each test function and again before each data row. It resets state
  // and received requests but clears no scripts, so a test that may leave a scripted answer unused
  // has to clear it itself.
  void init() {
    m_service.state("trips") = QJsonObject{{"trips", seededTrips()}};
    m_service.state("damages") = QJsonObject{{"damages", QJsonArray{}}};
    m_service.clearReceived();
  }

  // ---- Loading -----------------------------------------------------------------------

  void loadPublishesTripsAndVehicles() {
    TripStore store(m_network);
    QVERIFY(!store.hasLoaded());
    QCoro::waitFor(store.load());
    QVERIFY(store.hasLoaded());
    QVERIFY(!store.lastLoadFailed());
    // The store keeps the order in which the service sent the trips.
    QCOMPARE(ids(store.trips()), (QList<qint64>{1, 2, 3, 4}));
    QVERIFY(!store.vehicles().isEmpty());
    QVERIFY(!store.errorMessage());
    QVERIFY(!store.isLoading());
    const auto gets = sent("GET");
    // One request for the trips and one for the vehicles; a retry or an extra request would show
    // here.
    QCOMPARE(gets.size(), 2);
    for (const fake::Request &request : gets) {
      QCOMPARE(request.apiKey(), qEnvironmentVariable("KD_API_KEY"));
      QCOMPARE(request.header("accept"), QByteArray("application/json"));
    }
  }

  // Trips and vehicles are published together or not at all: a failure of either keeps both
  // lists as they were, the trips already received are dropped, and the message says why. The
  // list that failed keeps its own reason; when both fail, the trips' failure is the one
  // reported, even when the vehicles' came first.
  void failedLoadKeepsTheLists_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("listReason");
    QTest::addColumn<bool>("vehiclesFailToo");
    QTest::newRow("401 with error")
        << "/api/trips" << fake::Response::error(401, "Schlüssel ungültig") << "Schlüssel ungültig"
        << "Schlüssel ungültig" << false;
    // The body is not JSON and so offers no error text; the message is then built from the status
    // code alone.
    QTest::newRow("500 without error")
        << "/api/trips" << fake::Response::raw(500, "kaputt") << "Serverfehler 500."
        << "Serverfehler 500." << false;
    // One trip lacking required members refuses the whole list instead of being skipped.
    QTest::newRow("trips undecodable")
        << "/api/trips"
        << fake::Response::json(200, QJsonObject{{"trips", QJsonArray{QJsonObject{{"id", 1}}}}})
        << "Die Fahrtdaten konnten nicht gelesen werden."
        << "Die Fahrtdaten konnten nicht gelesen werden." << false;
    // The reason these rows need two texts: the overall message speaks of the trip data whichever
    // list could not be read, while the list's own reason names the vehicles.
    QTest::newRow("vehicles undecodable")
        << "/api/vehicles" << fake::Response::raw(200, "{", "application/json")
        << "Die Fahrtdaten konnten nicht gelesen werden."
        << "Die Fahrzeugdaten konnten nicht gelesen werden." << false;
    // An empty body with status 200 is a decoding failure, not an empty fleet.
    QTest::newRow("vehicles empty body")
        << "/api/vehicles" << fake::Response::raw(200, "", "application/json")
        << "Die Fahrtdaten konnten nicht gelesen werden."
        << "Die Fahrzeugdaten konnten nicht gelesen werden." << false;
    QTest::newRow("vehicles 500") << "/api/vehicles" << fake::Response::raw(500, "kaputt")
                                  << "Serverfehler 500."
                                  << "Serverfehler 500." << false;
    QTest::newRow("vehicles 403 with error")
        << "/api/vehicles" << fake::Response::error(403, "Kein Zugriff") << "Kein Zugriff"
        << "Kein Zugriff" << false;
    QTest::newRow("trips no answer")
        << "/api/trips" << dropped() << "Der TELMOKAR Server ist nicht erreichbar."
        << "Der TELMOKAR Server ist nicht erreichbar." << false;
    QTest::newRow("vehicles no answer")
        << "/api/vehicles" << dropped() << "Der TELMOKAR Server ist nicht erreichbar."
        << "Der TELMOKAR Server ist nicht erreichbar." << false;
    // The 200 ms delay lets the vehicles' 403 arrive first, yet the trips' 401 must win.
    QTest::newRow("trips and vehicles failing")
        << "/api/trips" << delayed(fake::Response::error(401, "Schlüssel ungültig"), 200)
        << "Schlüssel ungültig"
        << "Schlüssel ungültig" << true;
  }
  // Each row runs three loads: a failing one on an empty store, a good one, and a failing one on a
  // filled store. The same failure is thus checked both with nothing to keep and with lists to
  // keep.
  void failedLoadKeepsTheLists() {
    QFETCH(QString, path);
    QFETCH(fake::Response, answer);
    QFETCH(QString, message);
    QFETCH(QString, listReason);
    QFETCH(bool, vehiclesFailToo);
    const bool vehiclesFail = path == QStringLiteral("/api/vehicles");
    // Without a delay of its own, the vehicles' failure is in before the trips'.
    const fake::Response vehiclesFailure = fake::Response::error(403, "Kein Zugriff");
    TripStore store(m_network);
    // The first load already fails: neither list is loaded, and the failure says so.
    m_service.scriptNext("GET", path, answer);
    if (vehiclesFailToo) m_service.scriptNext("GET", "/api/vehicles", vehiclesFailure);
    QCoro::waitFor(store.load());
    QVERIFY(!store.hasLoaded());
    QVERIFY(store.trips().isEmpty());
    QVERIFY(store.vehicles().isEmpty());
    QCOMPARE(store.errorMessage(), message);
    QVERIFY(store.lastLoadFailed());
    QCOMPARE(store.failedList(),
             vehiclesFail ? TripStore::FailedList::vehicles : TripStore::FailedList::trips);
    QCOMPARE(vehiclesFail ? store.vehiclesFailure() : store.tripsFailure(), listReason);
    // The other list must carry no reason. This also holds in the row where both fail: the
    // vehicles' 403 came first, but only the trips' reason is kept.
    QCOMPARE(vehiclesFail ? store.tripsFailure() : store.vehiclesFailure(), std::nullopt);
    // The scripted answers are used up, so this load gets the seeded trips and clears the failure.
    QCoro::waitFor(store.load());
    QVERIFY(store.hasLoaded());
    QVERIFY(!store.lastLoadFailed());
    const QList<Trip> before = store.trips();
    const qsizetype vehicles = store.vehicles().size();
    QVERIFY(vehicles > 0);
    // The service now has other trips; a load that fails brings none of them.
    m_service.state("trips").insert("trips", QJsonArray{seededTrips().at(0)});
    m_service.scriptNext("GET", path, answer);
    if (vehiclesFailToo) m_service.scriptNext("GET", "/api/vehicles", vehiclesFailure);
    QCoro::waitFor(store.load());
    QCOMPARE(store.errorMessage(), message);
    QVERIFY(store.lastLoadFailed());
    // Having loaded once and the last load having failed are separate facts, and both are true
    // here.
    QVERIFY(store.hasLoaded());
    // Four trips are expected although the service now holds one. In the rows where only the
    // vehicles fail, that one trip did arrive and had to be dropped.
    QCOMPARE(store.trips(), before);
    QCOMPARE(store.vehicles().size(), vehicles);
    QVERIFY(!store.isLoading());
    // A refused key stays set: not even the 401 rows may clear the variable.
    QVERIFY(!qEnvironmentVariable("KD_API_KEY").isEmpty());
  }

  // A failed trips answer ends the load at once: the vehicles request, still waiting for its
  // answer, is cancelled.
  void failedTripsCancelTheVehicles() {
    TripStore store(m_network);
    fake::Response late;
    // The answer is withheld until releaseHeld(), which comes after the checks. A load that waited
    // for both requests could therefore not end in time.
    late.held = true;
    m_service.scriptNext("GET", "/api/vehicles", late);
    m_service.scriptNext("GET", "/api/trips", fake::Response::error(500, "Wartung"));
    // The returned task is dropped on purpose to let the load run on by itself; QTRY_VERIFY turns
    // the event loop until it is over.
    store.load();
    QTRY_VERIFY(!store.isLoading());
    QCOMPARE(store.errorMessage(), QStringLiteral("Wartung"));
    QCOMPARE(store.failedList(), TripStore::FailedList::trips);
    QCOMPARE(store.vehiclesFailure(), std::nullopt);
    QVERIFY(store.vehicles().isEmpty());
    QVERIFY(!store.hasLoaded());
    m_service.releaseHeld();
    // The vehicles request is cancelled and might not have used its script, which would then
    // answer a later test's load.
    m_service.clearScripts();
  }

  void loadWithoutKeySendsNothing() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    // A key made of blanks and line breaks counts as not set.
    EnvValue blank("KD_API_KEY", " \n ");
    TripStore store(m_network);
    QCoro::waitFor(store.load());
    QCOMPARE(store.errorMessage(), QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
    QVERIFY(m_service.received().isEmpty());

    // Starts with the opposite of the expected result, so the check passes only if the store's
    // answer was really assigned. Other refusal tests do the same.
    bool deleted = true;
    // The coroutine uses the lambda's captures after it suspends. The temporary lambda lives to
    // the end of this statement and waitFor() returns only once the coroutine is done, so they
    // stay valid.
    QCoro::waitFor([&]() -> QCoro::Task<> { deleted = co_await store.deleteTrip(1); }());
    QVERIFY(!deleted);
    QCOMPARE(store.errorMessage(), QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
    QCoro::waitFor(store.loadDamages(1));
    // Damage reports have an error text of their own, apart from errorMessage().
    QCOMPARE(store.damageErrorMessage(), QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
    QVERIFY(m_service.received().isEmpty());
  }

  // A slow first load that ends after a newer one must not put back its older list.
  void olderLoadDoesNotOverwriteNewer() {
    TripStore store(m_network);
    // The late answer holds only trip 4, so an older load that still published would leave a list
    // of one instead of four.
    m_service.scriptNext(
        "GET", "/api/trips",
        delayed(fake::Response::json(200, QJsonObject{{"trips", QJsonArray{seededTrips().at(3)}}}),
                400));
    auto first = store.load();
    // Gives the first request time to reach the service and take the scripted answer; without the
    // pause the second load could take it.
    QTest::qWait(50);
    auto second = store.load();
    QVERIFY(store.isLoading());
    QCoro::waitFor(std::move(second));
    // The first load is waited for as well, since its late answer is what could do the damage. The
    // list is checked only after that.
    QCoro::waitFor(std::move(first));
    QCOMPARE(ids(store.trips()), (QList<qint64>{1, 2, 3, 4}));
    QVERIFY(!store.isLoading());
  }

  // Deleting the store while its requests run neither crashes nor publishes.
  void storeGoneMidLoad() {
    auto *store = new TripStore(m_network);
    int changes = 0;
    connect(store, &TripStore::changed, [&] { ++changes; });
    m_service.scriptNext(
        "GET", "/api/trips",
        delayed(fake::Response::json(200, QJsonObject{{"trips", QJsonArray{}}}), 200));
    auto load = store->load();
    // Counted after the start, because starting a load may itself signal a change. Only signals
    // from here on count.
    const int before = changes;
    delete store;
    // Twice the delay of the answer, so that it has time to arrive after the store is gone.
    QTest::qWait(400);
    QCOMPARE(changes, before);
  }

  // ---- Filter and search -------------------------------------------------------------

  void filterAndSearch_data() {
    QTest::addColumn<TripFilter>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("all") << TripFilter::all << "" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("active") << TripFilter::active << "" << QList<qint64>{2, 4};
    QTest::newRow("finished") << TripFilter::finished << "" << QList<qint64>{1, 3};
    // Blanks and line breaks around the search are ignored, so this is the same as no search.
    QTest::newRow("blanks") << TripFilter::all << " \n " << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("plate lower case") << TripFilter::all << "fs-tk" << QList<qint64>{2};
    QTest::newRow("driver") << TripFilter::all << "schröder" << QList<qint64>{3};
    QTest::newRow("no diacritic folding") << TripFilter::all << "Schroder" << QList<qint64>{};
    // Stands in for a missing place: trip 2 has no places at all, and trip 3 has a blank start.
    QTest::newRow("route fallback") << TripFilter::all << "unbekannt" << QList<qint64>{2, 3};
    // The arrow belongs to the route text that is searched, and even a trip without places has
    // one.
    QTest::newRow("arrow") << TripFilter::all << "→" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("purpose") << TripFilter::all << "kunden" << QList<qint64>{1};
    QTest::newRow("stopover not searched") << TripFilter::all << "Freising" << QList<qint64>{};
    QTest::newRow("trip purpose not searched") << TripFilter::all << "Material" << QList<qint64>{};
    // The search is typed as u plus a combining diaeresis, while the trip holds the single
    // character. Both forms must match, although a plain u does not match an umlaut.
    QTest::newRow("decomposed umlaut")
        << TripFilter::all << QString::fromUtf8("Mu\u0308ller") << QList<qint64>{1};
    QTest::newRow("active and place") << TripFilter::active << "pasing" << QList<qint64>{4};
  }
  void filterAndSearch() {
    QFETCH(TripFilter, filter);
    QFETCH(QString, search);
    QFETCH(QList<qint64>, expected);
    TripStore store(m_network);
    QCoro::waitFor(store.load());
    // Filter and search are set after the load, so filteredTrips() must follow them without
    // another request.
    store.setFilter(filter);
    store.setSearchText(search);
    QCOMPARE(ids(store.filteredTrips()), expected);
  }

  // ---- Finishing ---------------------------------------------------------------------

  void plainFinishSendsThreeMembersAndReloads() {
    // The store has not loaded anything yet: finishing needs only the trip's id, and the reload
    // afterwards fills the lists.
    TripStore store(m_network);
    TripFinishDraft draft;
    draft.endMileage = 2050;
    draft.fueled = true;
    draft.damageType = QStringLiteral("exterior"); // left over in the sheet; not sent
    draft.damagePhotoPath = photo("left.jpg", "jpeg");
    bool finished = false;
    QCoro::waitFor([&]() -> QCoro::Task<> { finished = co_await store.finishTrip(2, draft); }());
    QVERIFY(finished);
    const auto posts = sent("POST");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().path, QStringLiteral("/api/trips/2/finish"));
    QCOMPARE(posts.first().header("content-type"), QByteArray("application/json"));
    // Comparing whole objects also catches members too many, such as the damage type left in the
    // draft. Member order plays no part.
    QCOMPARE(posts.first().json(),
             (QJsonObject{{"end_mileage", 2050}, {"fueled", true}, {"damage_reported", false}}));
    // The reload ran before the answer: the trip is finished in the store's list.
    QCOMPARE(store.trips().at(1).endMileage, 2050);
    QVERIFY(!store.trips().at(1).isRunning());
  }

  void technicalDamageGoesAsJson_data() {
    QTest::addColumn<QString>("type");
    QTest::newRow("technical") << "technical";
    // The type is compared with case: "Exterior" is not "exterior", so it needs no photo, goes as
    // JSON and is sent unchanged.
    QTest::newRow("capital Exterior") << "Exterior";
  }
  void technicalDamageGoesAsJson() {
    QFETCH(QString, type);
    TripStore store(m_network);
    TripFinishDraft draft;
    draft.endMileage = 4100;
    draft.damageReported = true;
    draft.damageType = type;
    bool finished = false;
    QCoro::waitFor([&]() -> QCoro::Task<> { finished = co_await store.finishTrip(4, draft); }());
    QVERIFY(finished);
    const auto posts = sent("POST");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().path, QStringLiteral("/api/trips/4/finish-with-damage"));
    // A missing description is sent as empty text, not left out or null.
    QCOMPARE(posts.first().json(), (QJsonObject{{"end_mileage", 4100},
                                                {"fueled", false},
                                                {"damage_type", type},
                                                {"damage_description", ""}}));
  }

  void exteriorDamageSendsMultipart_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("partName");
    QTest::addColumn<QByteArray>("mediaType");
    // The extension is recognised without regard to case. The part gets a fixed name, so the name
    // of the user's file is not sent.
    QTest::newRow("PNG in capitals")
        << "Foto.PNG" << QByteArray("damage.png") << QByteArray("image/png");
    QTest::newRow("jpeg") << "foto.jpeg" << QByteArray("damage.jpg") << QByteArray("image/jpeg");
    QTest::newRow("heic") << "foto.heic" << QByteArray("damage.jpg") << QByteArray("image/jpeg");
    QTest::newRow("no extension") << "foto" << QByteArray("damage.jpg") << QByteArray("image/jpeg");
  }
  void exteriorDamageSendsMultipart() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, partName);
    QFETCH(QByteArray, mediaType);
    static const char raw[] = "\x89PNG\r\n\x1a\n\0\xff raw"; // a zero byte inside
    // The length is given because the text constructor would stop at the zero byte after 8 bytes.
    // The array has 15 elements with its terminator, so 14 bytes are sent.
    const QByteArray bytes(raw, sizeof raw - 1);
    TripStore store(m_network);
    TripFinishDraft draft;
    draft.endMileage = 2075;
    draft.fueled = true;
    draft.damageReported = true;
    draft.damageType = QStringLiteral("exterior");
    draft.damageDescription = QStringLiteral("Delle hinten – „links“");
    draft.damagePhotoPath = photo(fileName, bytes);
    bool finished = false;
    QCoro::waitFor([&]() -> QCoro::Task<> { finished = co_await store.finishTrip(2, draft); }());
    QVERIFY(finished);

    const auto posts = sent("POST");
    QCOMPARE(posts.size(), 1);
    const fake::Request &request = posts.first();
    QCOMPARE(request.path, QStringLiteral("/api/trips/2/finish-with-damage"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    const QByteArray type = request.header("content-type");
    // Anchored at both ends, so quotes around the boundary or a further parameter fail. The
    // boundary is an upper-case UUID after a fixed prefix.
    static const QRegularExpression form(QStringLiteral(
        "^multipart/form-data; "
        "boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
    const auto match = form.match(QString::fromLatin1(type));
    QVERIFY2(match.hasMatch(), type.constData());
    // The boundary is not known in advance, so it is taken from the header and built into the
    // expected body. This also proves that header and body use the same one.
    const QByteArray b = match.captured(1).toLatin1();
    // Compared byte for byte: the order of the parts, the CRLF line ends, the blank line before
    // each value and the closing "--" all count. The flag goes as 1, unlike the JSON form, which
    // sends true.
    const QByteArray expected =
        "--" + b +
        "\r\nContent-Disposition: form-data; name=\"end_mileage\"\r\n\r\n2075\r\n"
        "--" +
        b +
        "\r\nContent-Disposition: form-data; name=\"fueled\"\r\n\r\n1\r\n"
        "--" +
        b +
        "\r\nContent-Disposition: form-data; name=\"damage_type\"\r\n\r\nexterior\r\n"
        "--" +
        b + "\r\nContent-Disposition: form-data; name=\"damage_description\"\r\n\r\n" +
        QStringLiteral("Delle hinten – „links“").toUtf8() +
        "\r\n"
        "--" +
        b + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" + partName +
        "\"\r\nContent-Type: " + mediaType + "\r\n\r\n" + bytes +
        "\r\n"
        "--" +
        b + "--\r\n";
    QCOMPARE(request.body, expected);
  }

  void finishRefusedWithoutRequest_data() {
    QTest::addColumn<std::optional<QString>>("type");
    QTest::addColumn<bool>("withPhoto");
    QTest::addColumn<QString>("message");
    // A photo is given, so the missing type is the only possible reason for the refusal.
    QTest::newRow("no damage type")
        << std::optional<QString>() << true << "Die Schadenart wurde nicht angegeben.";
    QTest::newRow("exterior without photo") << std::optional<QString>("exterior") << false
                                            << "Bei einem Außenschaden ist ein Foto erforderlich.";
  }
  void finishRefusedWithoutRequest() {
    QFETCH(std::optional<QString>, type);
    QFETCH(bool, withPhoto);
    QFETCH(QString, message);
    TripStore store(m_network);
    TripFinishDraft draft;
    draft.endMileage = 2050;
    draft.damageReported = true;
    draft.damageType = type;
    if (withPhoto) draft.damagePhotoPath = photo("a.jpg", "x");
    bool finished = true;
    QCoro::waitFor([&]() -> QCoro::Task<> { finished = co_await store.finishTrip(2, draft); }());
    QVERIFY(!finished);
    QCOMPARE(store.errorMessage(), message);
    // No request of any kind, so a refused draft does not cause a reload either.
    QVERIFY(m_service.received().isEmpty());
  }

  void unreadablePhotoIsReported() {
    TripStore store(m_network);
    TripFinishDraft draft;
    draft.endMileage = 2050;
    draft.damageReported = true;
    draft.damageType = QStringLiteral("exterior");
    // The path lies in the test directory but no file is ever written there. The draft therefore
    // passes the check for a photo and fails only on reading it.
    draft.damagePhotoPath = m_files.filePath("verschwunden.jpg");
    bool finished = true;
    QCoro::waitFor([&]() -> QCoro::Task<> { finished = co_await store.finishTrip(2, draft); }());
    QVERIFY(!finished);
    QVERIFY(store.errorMessage()->contains(QStringLiteral("verschwunden.jpg")));
    QVERIFY(sent("POST").isEmpty());
  }

  void refusedFinishAndDelete_data() {
    QTest::addColumn<bool>("isDelete");
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("finish 409") << false
                                << fake::Response::error(409, "Die Fahrt ist bereits beendet.")
                                << "Die Fahrt ist bereits beendet.";
    // Without an answer the text names the action that failed, unlike a load, which says that the
    // server cannot be reached.
    QTest::newRow("finish dropped")
        << false << dropped() << "Die Fahrt konnte nicht beendet werden.";
    QTest::newRow("delete 409") << true << fake::Response::error(409, "Fahrt ist exportiert.")
                                << "Fahrt ist exportiert.";
    QTest::newRow("delete 500") << true << fake::Response::raw(500, "") << "Serverfehler 500.";
    QTest::newRow("delete dropped")
        << true << dropped() << "Die Fahrt konnte nicht gelöscht werden.";
  }
  void refusedFinishAndDelete() {
    QFETCH(bool, isDelete);
    QFETCH(fake::Response, answer);
    QFETCH(QString, message);
    TripStore store(m_network);
    QCoro::waitFor(store.load());
    const QList<Trip> before = store.trips();
    // The path is a pattern; this one matches whatever path the action uses, so the same line
    // serves both actions.
    m_service.scriptNext(isDelete ? "DELETE" : "POST", ".*", answer);
    bool done = true;
    TripFinishDraft draft;
    draft.endMileage = 2050;
    QCoro::waitFor([&]() -> QCoro::Task<> {
      // Only the chosen branch is awaited, so each row sends just one of the two requests.
      done = isDelete ? co_await store.deleteTrip(1) : co_await store.finishTrip(2, draft);
    }());
    QVERIFY(!done);
    QCOMPARE(store.errorMessage(), message);
    QCOMPARE(store.trips(), before);
    // The lists themselves are still as loaded.
    QVERIFY(!store.lastLoadFailed());
  }

  void deleteReloadsBeforeAnswering() {
    TripStore store(m_network);
    QCoro::waitFor(store.load());
    bool deleted = false;
    QCoro::waitFor([&]() -> QCoro::Task<> { deleted = co_await store.deleteTrip(3); }());
    QVERIFY(deleted);
    QCOMPARE(sent("DELETE").first().path, QStringLiteral("/api/trips/3"));
    // The list already lacks trip 3 when the call returns, without a load by the caller.
    QCOMPARE(ids(store.trips()), (QList<qint64>{1, 2, 4}));
  }

  // ---- Damage reports ----------------------------------------------------------------

  void damagesLoad() {
    m_service.state("damages").insert(
        "damages", QJsonArray{QJsonObject{{"id", 501},
                                          {"trip_id", 1},
                                          {"damage_type", "exterior"},
                                          {"status", "open"},
                                          {"created_at", "2025-03-05 18:00:00"},
                                          {"updated_at", "2025-03-05 18:00:00"}}});
    TripStore store(m_network);
    QCoro::waitFor(store.loadDamages(1));
    QCOMPARE(store.selectedTripDamages().size(), 1);
    QCOMPARE(store.damagesTripID(), 1);
    QVERIFY(!store.isLoadingDamages());

    m_service.scriptNext(
        "GET", "/api/trips/1/damages",
        fake::Response::json(200, QJsonObject{{"damages", QJsonArray{QJsonObject{{"id", 1}}}}}));
    // The first load left one report. A failed load for the same trip empties the list, whereas a
    // failed trips load keeps its lists.
    QCoro::waitFor(store.loadDamages(1));
    QVERIFY(store.selectedTripDamages().isEmpty());
    QCOMPARE(store.damageErrorMessage(),
             QStringLiteral("Die Schadenmeldungen konnten nicht gelesen werden."));

    m_service.scriptNext("GET", "/api/trips/1/damages", dropped());
    QCoro::waitFor(store.loadDamages(1));
    // An answer that does not arrive and one that cannot be read have different texts.
    QCOMPARE(store.damageErrorMessage(),
             QStringLiteral("Die Schadenmeldungen konnten nicht geladen werden."));
  }

  // The answer for an earlier selection arrives after the newer one: neither its error nor
  // its list may show under the newly selected trip.
  void overtakenDamagesLoadWritesNothing() {
    TripStore store(m_network);
    m_service.scriptNext("GET", "/api/trips/1/damages",
                         delayed(fake::Response::error(500, "Alt und falsch"), 300));
    auto first = store.loadDamages(1);
    // Lets the first request take its delayed answer before the selection changes.
    QTest::qWait(50);
    QCoro::waitFor(store.loadDamages(2));
    QCOMPARE(store.damagesTripID(), 2);
    QVERIFY(!store.damageErrorMessage());
    QVERIFY(!store.isLoadingDamages());
    // Only now does the old error arrive; the checks made before it are repeated to show that
    // nothing moved.
    QCoro::waitFor(std::move(first));
    QCOMPARE(store.damagesTripID(), 2);
    QVERIFY(!store.damageErrorMessage());
    QVERIFY(!store.isLoadingDamages());
  }

  // ---- Logbook query -----------------------------------------------------------------

  // Only the vehicle's finished trips that started within the days make the logbook, in the
  // order of their start instants, whatever the service lets through and in which form.
  void finishedTripsOfAVehicle() {
    auto trip = [](qint64 id, qint64 vehicleID, const QString &started, bool finished = true) {
      QJsonObject json = tripJson(id, "Crafter", "M", "A", started, finished);
      json.insert("vehicle_id", vehicleID);
      return json;
    };
    // Has an end time but no end mileage. It starts within the days and is still left out, so an
    // end time alone does not make a trip finished here.
    QJsonObject noEnd = trip(9, 7, "2025-03-01 08:00:00");
    noEnd.remove("end_mileage");
    const QJsonArray trips{
        trip(5, 7, "2025-03-20 08:00:00"),
        // 07:30 in Berlin: before trip 8, although its text sorts after it.
        trip(6, 7, "2025-03-02T06:30:00Z"), trip(7, 7, "2025-03-10 08:00:00", false),
        trip(8, 7, "2025-03-02 08:00:00"), noEnd,
        trip(10, 8, "2025-03-05 08:00:00"),       // another vehicle
        trip(11, 7, "2025-02-28 23:30:00"),       // the day before
        trip(12, 7, "2025-03-31T22:30:00Z"),      // 00:30 on 1 April in Berlin
        trip(13, 7, "2025-03-31T23:30:00+02:00"), // the last day, late
        trip(14, 7, "gestern"),                   // cannot be placed
    };
    m_service.scriptNext("GET", "/api/trips",
                         fake::Response::json(200, QJsonObject{{"trips", trips}}));
    TripStore store(m_network);
    int changes = 0;
    connect(&store, &TripStore::changed, [&] { ++changes; });
    FinishedTripsResult result;
    QCoro::waitFor([&]() -> QCoro::Task<> {
      result = co_await store.fetchFinishedTrips(7, QDate(2025, 3, 1), QDate(2025, 3, 31));
    }());
    QVERIFY(!result.errorMessage);
    // Sorted by instant: 07:30 and 08:00 on 2 March, then 20 March, then 23:30 on 31 March, all in
    // Berlin time. Trips 7, 9, 10, 11, 12 and 14 each drop out for one reason.
    QCOMPARE(ids(result.trips), (QList<qint64>{6, 8, 5, 13}));
    // The query hands its trips to the caller and leaves the store's published state alone, so no
    // change is signalled.
    QCOMPARE(changes, 0);
    const fake::Request request = sent("GET").first();
    // Both days are sent as ISO dates and both belong to the range. The store still filters the
    // answer itself, as the scripted trips outside it show.
    QCOMPARE(request.query.toString(),
             QStringLiteral("vehicle_id=7&from=2025-03-01&to=2025-03-31"));

    m_service.scriptNext("GET", "/api/trips", dropped());
    QCoro::waitFor([&]() -> QCoro::Task<> {
      result = co_await store.fetchFinishedTrips(7, QDate(2025, 3, 1), QDate(2025, 3, 31));
    }());
    QCOMPARE(result.errorMessage, QStringLiteral("Der Server ist nicht erreichbar."));
    m_service.scriptNext("GET", "/api/trips", fake::Response::raw(200, "nein"));
    QCoro::waitFor([&]() -> QCoro::Task<> {
      result = co_await store.fetchFinishedTrips(7, QDate(2025, 3, 1), QDate(2025, 3, 31));
    }());
    QCOMPARE(result.errorMessage, QStringLiteral("Die Fahrtdaten konnten nicht gelesen werden."));
  }
};

// Needs no GUI: a core application gives the event loop that the network and the coroutines run
// on. The moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TripStoreTest)
#include "tst_tripstore.moc"
