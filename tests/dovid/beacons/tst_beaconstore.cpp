/*
 * Drives the beacon assignment store and its text and number helpers against a fake HTTP service
 * in the same process. Network cases seed the service's list or script its next answer, run a
 * coroutine of a new store to its end, then compare the store's state and messages with the
 * requests the service recorded. All cases share one service, one network manager and the process
 * environment, so initTestCase has to start the service and set the API base before any store
 * exists, and init puts the demo list back before each run.
 */
#include "accounts.h"
#include "dovid/beacons/beaconassignmentstore.h"
#include "dovid/beacons/fleetbeacon.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

// QFETCH columns travel through QVariant, which needs these types known to the meta-type system.
Q_DECLARE_METATYPE(fake::Response)
Q_DECLARE_METATYPE(DetectedBeacon)

namespace {

// heard() uses this UUID as it stands while beaconJson() sends it in lower case, so a seeded
// record matches a heard tag only if letter case does not count.
const QString kFleet = FleetBeaconConstants::proximityUUID();

// The content type stays JSON even for the HTML bodies below, so those cases turn on the status
// and the body, not on the header.
fake::Response answer(int status, QByteArray body) {
  return fake::Response::raw(status, std::move(body), "application/json");
}

// The values follow the member order of DetectedBeacon: both times are the same instant, followed
// by a packet count of 1 and one device.
DetectedBeacon heard(int major, int minor, const QString &uuid = kFleet) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  return DetectedBeacon{uuid, major, minor, -60, now, now, 1, {"AA:BB:CC:DD:EE:FF"}};
}

Vehicle vehicle(qint64 id, const QString &name, const QString &plate) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  return v;
}

// An empty vehicleID becomes a JSON null with the key still present, and active goes out as 1 or
// 0, not as true or false.
QJsonObject beaconJson(qint64 id, int major, int minor, std::optional<qint64> vehicleID,
                       bool active, const QString &type = "vehicle") {
  return QJsonObject{{"id", id},
                     {"beacon_uuid", kFleet.toLower()},
                     {"name", QString("Beacon %1").arg(id)},
                     {"beacon_type", type},
                     {"vehicle_id", vehicleID ? QJsonValue(*vehicleID) : QJsonValue()},
                     {"major", major},
                     {"minor", minor},
                     {"active", active ? 1 : 0}};
}

} // namespace

// Members are destroyed in reverse order, so the network manager goes before the service it talks
// to.
class BeaconStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Stores borrow this manager and cannot copy it; each is local to its case and therefore ends
  // first.
  QNetworkAccessManager m_network;
  // The demo answer as it was before any case ran. Assignments and removals change the service's
  // state, so init needs this untouched copy.
  QJsonObject m_beacons;

  // Replaces the whole answer: the demo beacons are gone until the next init.
  void seed(const QJsonArray &list) { m_service.state("beacons") = QJsonObject{{"beacons", list}}; }
  // Keeps the order of arrival and leaves out the GETs, so loads and reloads do not disturb the
  // expected sequences.
  QList<fake::Request> writes() const {
    QList<fake::Request> result;
    for (const fake::Request &r : m_service.received())
      if (r.method != "GET") result << r;
    return result;
  }

private Q_SLOTS:
  // The order counts: baseUrl is read once the service listens, and the list is copied only after
  // the demo data is in.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    m_beacons = m_service.state("beacons");
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
  }
  // Qt Test calls this before each data row too, so an unused scripted answer or an old request
  // cannot leak from one row into the next.
  void init() {
    m_service.state("beacons") = m_beacons;
    m_service.clearScripts();
    m_service.clearReceived();
  }

  void decodesLeniently_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("error"); // empty: decodes
    QTest::addColumn<bool>("active");
    QTest::newRow("active true") << QByteArray(R"("active": true)") << "" << true;
    QTest::newRow("active 1") << QByteArray(R"("active": 1)") << "" << true;
    QTest::newRow("active text 1") << QByteArray(R"("active": "1")") << "" << true;
    QTest::newRow("active 0") << QByteArray(R"("active": 0)") << "" << false;
    QTest::newRow("active null") << QByteArray(R"("active": null)") << "" << false;
    QTest::newRow("active text ja")
        << QByteArray(R"("active": "ja")") << "Keine gültige Ganzzahl." << false;
    // The null overwrites the id "17" of the base object; a required value that is null is
    // reported as missing.
    QTest::newRow("id missing") << QByteArray(R"("id": null)") << "Pflichtwert fehlt." << false;
  }
  void decodesLeniently() {
    QFETCH(QByteArray, member);
    QFETCH(QString, error);
    QFETCH(bool, active);
    // The base object is odd on purpose: the id is text, major has a fraction, and minor and name
    // are absent. All of that must still decode.
    QJsonObject object{{"id", "17"}, {"major", 3.9}, {"beacon_uuid", "abc"}};
    // Parsing the row as JSON text keeps its type, so true, 1 and "1" reach the decoder as three
    // different kinds of value.
    const QJsonObject change = QJsonDocument::fromJson("{" + member + "}").object();
    for (auto it = change.begin(); it != change.end(); ++it)
      object.insert(it.key(), it.value());
    const auto beacon = FleetBeacon::fromJson(object);
    if (!error.isEmpty()) {
      QVERIFY(!beacon);
      QCOMPARE(beaconDecodeErrorText(beacon.error()), error);
      return;
    }
    QVERIFY(beacon);
    QCOMPARE(beacon->id, 17);
    // 3.9 is cut to 3, not rounded to 4.
    QCOMPARE(beacon->major, std::optional<qint64>(3));
    QCOMPARE(beacon->minor, std::nullopt);
    QCOMPARE(beacon->active, active);
    QCOMPARE(beacon->name, QString());
  }

  void texts() {
    FleetBeacon b;
    // Without a name or plate the text falls back to the plain word.
    QCOMPARE(b.assignedVehicleText(), "Fahrzeug");
    b.vehicleName = "Transporter";
    b.licensePlate = " M-AB 12\t";
    QCOMPARE(b.assignedVehicleText(), "Transporter · M-AB 12");

    // A plate of blanks counts as none, so the name is used; in the next line the trimmed plate
    // wins over the name.
    QCOMPARE(vehicleBeaconName(vehicle(1, "Pritsche 3", "  ")), "Fahrzeug Pritsche 3");
    QCOMPARE(vehicleBeaconName(vehicle(1, "Pritsche 3", " M-X 1 ")), "Fahrzeug M-X 1");
    // 190 characters, never cut inside one: a flag is two code points of one character.
    const QString flags = QString("🇩🇪").repeated(200);
    const QString cut = vehicleBeaconName(vehicle(1, flags, ""));
    // "Fahrzeug " takes 9 of the 190 characters, which leaves 181 flags. Each flag is 4 UTF-16
    // units, so a cut by QString length would keep 45 flags and a broken piece.
    QCOMPARE(cut, "Fahrzeug " + QString("🇩🇪").repeated(181));

    QCOMPARE(beaconLastSeenText(std::nullopt), "Noch nie");
    QCOMPARE(beaconLastSeenText(QString()), "Noch nie");
    // Only the form with a blank between date and time is rewritten, dropping the seconds; the ISO
    // form in the next line comes back unchanged.
    QCOMPARE(beaconLastSeenText(QString("2025-03-05 14:07:09")), "05.03.2025, 14:07");
    QCOMPARE(beaconLastSeenText(QString("2025-03-05T14:07:09Z")), "2025-03-05T14:07:09Z");

    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0, 10), Qt::UTC);
    DetectedBeacon d{kFleet, 1, 2, -60, now.addMSecs(-2700), now, 27, {"A"}};
    // 2700 ms count as 2 full seconds, and 400 ms below as 0. The current time is passed in, so
    // the result does not depend on the clock.
    QCOMPARE(beaconActivityText(d, now), "Paket vor 2 s · 27 Pakete · 1 Gerät");
    d.lastSeen = now.addMSecs(-400);
    d.peripheralIDs = {"A", "B"};
    QCOMPARE(beaconActivityText(d, now), "Paket vor 0 s · 27 Pakete · 2 Geräte");
    d.lastSeen = now.addSecs(3); // the clock went back
    QCOMPARE(beaconActivityText(d, now), "Paket vor 0 s · 27 Pakete · 2 Geräte");
  }

  // Accepted are decimal numbers up to 65535, the largest 16-bit value. Blanks are dropped at the
  // ends only, so "4 2" is refused.
  void parsesTypedNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: none
    QTest::newRow("blanks around") << " 42\t" << 42;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("largest") << "65535" << 65535;
    QTest::newRow("too large") << "65536" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("inner blank") << "4 2" << -1;
    QTest::newRow("hex") << "0x10" << -1;
    QTest::newRow("empty") << "" << -1;
    // Too long even for a 64-bit integer: it must give no value, not a wrapped one.
    QTest::newRow("huge") << "99999999999999999999999" << -1;
  }
  void parsesTypedNumbers() {
    QFETCH(QString, text);
    QFETCH(int, value);
    const auto parsed = parseBeaconNumber(text);
    QCOMPARE(parsed.value_or(-1), value);
  }

  void checksAHeardBeacon() {
    BeaconAssignmentStore store(m_network);
    seed({beaconJson(1, 1, 1, 101, true), beaconJson(2, 1, 2, 102, true),
          beaconJson(3, 1, 3, std::nullopt, true), beaconJson(4, 1, 4, 103, false),
          beaconJson(5, 1, 5, std::nullopt, true, "tool"), beaconJson(6, 1, 6, 101, true)});
    // assignmentStatus answers at once from the list in memory, so the list has to be loaded
    // first.
    QCoro::waitFor(store.loadBeacons());
    using Kind = BeaconAssignmentStatus::Kind;
    QCOMPARE(store.assignmentStatus(heard(1, 1), 101).kind, Kind::assignedToThisVehicle);
    const auto elsewhere = store.assignmentStatus(heard(1, 2), 101);
    QCOMPARE(elsewhere.kind, Kind::assignedElsewhere);
    // The seeded record holds only vehicle_id 102; the name and plate in this text are added from
    // elsewhere.
    QCOMPARE(elsewhere.assignedVehicleText, "Volkswagen ID.4 · M-TK 1008");
    QCOMPARE(store.assignmentStatus(heard(1, 3), 101).kind, Kind::free);
    // Record 4 still names vehicle 103 but is inactive, so its tag is free to take.
    QCOMPARE(store.assignmentStatus(heard(1, 4), 101).kind, Kind::free);
    // Like record 3 this one has no vehicle, yet its type keeps it from counting as free.
    QCOMPARE(store.assignmentStatus(heard(1, 5), 101).kind, Kind::toolBeacon);
    QCOMPARE(store.assignmentStatus(heard(9, 9), 101).kind, Kind::free);
    // Major and minor match record 1 of this very vehicle, but the foreign UUID decides.
    QCOMPARE(store.assignmentStatus(heard(1, 1, "11111111-2222-3333-4444-555555555555"), 101).kind,
             Kind::foreignUUID);
    // Two active beacons of one vehicle: the first in the service's order counts.
    QCOMPARE(store.assignedBeacon(101)->id, 1);
    QVERIFY(!store.assignedBeacon(103)); // inactive
  }

  void assigns_data() {
    QTest::addColumn<QJsonArray>("seeded");
    QTest::addColumn<int>("minor"); // of the heard tag; every test tag has major 5
    QTest::addColumn<QStringList>("expectedWrites");
    QTest::addColumn<int>("activeMinor"); // the vehicle's beacon afterwards
    QTest::newRow("new tag, no beacon yet")
        << QJsonArray{} << 7 << QStringList{"POST /api/beacons"} << 7;
    // The vehicle's own record is rewritten to the new tag, minor 1 becoming 8, so no second
    // record appears.
    QTest::newRow("new tag for a vehicle with a beacon")
        << QJsonArray{beaconJson(1, 5, 1, 104, true)} << 8 << QStringList{"PUT /api/beacons/1"}
        << 8;
    QTest::newRow("registered spare") << QJsonArray{beaconJson(2, 5, 9, std::nullopt, false)} << 9
                                      << QStringList{"PUT /api/beacons/2"} << 9;
    // The old record is switched off before the spare is switched on, so the vehicle does not have
    // two active beacons in between.
    QTest::newRow("swap to a registered spare")
        << QJsonArray{beaconJson(1, 5, 1, 104, true), beaconJson(2, 5, 9, std::nullopt, false)} << 9
        << QStringList{"PUT /api/beacons/1", "PUT /api/beacons/2"} << 9;
    // Nothing to change still counts as success.
    QTest::newRow("already this vehicle's")
        << QJsonArray{beaconJson(1, 5, 1, 104, true)} << 1 << QStringList{} << 1;
  }
  void assigns() {
    QFETCH(QJsonArray, seeded);
    QFETCH(int, minor);
    QFETCH(QStringList, expectedWrites);
    QFETCH(int, activeMinor);
    seed(seeded);
    BeaconAssignmentStore store(m_network);
    const Vehicle mercedes = vehicle(104, "Mercedes Vito", "FS-TK 1022");
    // No load comes before this call, so the choice between POST, PUT and no write rests on a list
    // that assignBeacon fetches itself.
    QVERIFY(QCoro::waitFor(store.assignBeacon(heard(5, minor), mercedes)));
    QStringList sent;
    for (const fake::Request &r : writes())
      sent << QString::fromLatin1(r.method) + " " + r.path;
    QCOMPARE(sent, expectedWrites);
    QCOMPARE(store.assignedBeacon(104)->minor, std::optional<qint64>(activeMinor));
    QVERIFY(!store.isSaving());
    QVERIFY(!store.errorMessage());
    if (expectedWrites == QStringList{"POST /api/beacons"}) {
      // Only the POST row is sure to have a first write; in the last row the list is empty.
      const QJsonObject body = writes().first().json();
      QCOMPARE(body.value("beacon_uuid"), QJsonValue(kFleet.toLower()));
      QCOMPARE(body.value("name"), QJsonValue("Fahrzeug FS-TK 1022"));
      QCOMPARE(body.value("beacon_type"), QJsonValue("vehicle"));
      QCOMPARE(body.value("vehicle_id"), QJsonValue(104));
      // The new record is sent without the member and still comes back as the vehicle's active
      // beacon.
      QVERIFY(!body.contains("active"));
    }
    // isDouble holds only for a JSON number, so an update that sends true or false fails here.
    for (const fake::Request &r : writes())
      if (r.method == "PUT") QVERIFY(r.json().value("active").isDouble());
  }

  // The new tag is refused: the old one is switched on again, and the refusal is shown after
  // the reload.
  void failedSwapIsUndone() {
    seed({beaconJson(1, 5, 1, 104, true), beaconJson(2, 5, 9, std::nullopt, false)});
    BeaconAssignmentStore store(m_network);
    // Only the write to record 2 is refused; both writes to record 1 reach the service and change
    // its state.
    m_service.scriptNext("PUT", "/api/beacons/2", answer(409, R"({"error": "Beacon gesperrt"})"));
    QVERIFY(!QCoro::waitFor(store.assignBeacon(heard(5, 9), vehicle(104, "Vito", ""))));
    QStringList sent;
    for (const fake::Request &r : writes())
      sent << QString::fromLatin1(r.method) + " " + r.path +
                  " active=" + QString::number(r.json().value("active").toInt());
    // The third write takes back the first: active goes from 1 to 0 and back to 1 for the old
    // beacon.
    QCOMPARE(sent, (QStringList{"PUT /api/beacons/1 active=0", "PUT /api/beacons/2 active=1",
                                "PUT /api/beacons/1 active=1"}));
    QCOMPARE(store.errorMessage(), std::optional<QString>("Beacon gesperrt"));
    QCOMPARE(store.assignedBeacon(104)->id, 1);
    QVERIFY(!store.isSaving());
  }

  // The tags in the first two rows belong to the demo list that init restored, so nothing is
  // seeded here.
  void refusesWithoutWriting_data() {
    QTest::addColumn<DetectedBeacon>("beacon");
    QTest::addColumn<QString>("message");
    QTest::newRow("tool beacon") << heard(200, 1)
                                 << "Dieser Beacon ist als Werkzeug-Beacon registriert.";
    QTest::newRow("other vehicle's")
        << heard(100, 2) << "Dieser Beacon ist bereits zugeordnet: Volkswagen ID.4 · M-TK 1008";
    QTest::newRow("foreign uuid")
        << heard(1, 1, "11111111-2222-3333-4444-555555555555")
        << "Dieser Beacon hat nicht die TELMOKAR-UUID und wird vom iPhone nicht erkannt.";
  }
  void refusesWithoutWriting() {
    QFETCH(DetectedBeacon, beacon);
    QFETCH(QString, message);
    BeaconAssignmentStore store(m_network);
    QVERIFY(!QCoro::waitFor(store.assignBeacon(beacon, vehicle(104, "Vito", ""))));
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QVERIFY(writes().isEmpty());
    // A refusal must also end the saving state, or the store would look busy for good.
    QVERIFY(!store.isSaving());
  }

  void removes() {
    BeaconAssignmentStore store(m_network);
    QCoro::waitFor(store.loadBeacons());
    // A copy, because the removal replaces the list this beacon was read from.
    const FleetBeacon beacon = *store.assignedBeacon(101);
    QVERIFY(QCoro::waitFor(store.removeBeacon(beacon)));
    QVERIFY(!store.assignedBeacon(101));
    QCOMPARE(writes().size(), 1);
    QCOMPARE(writes().first().method, QByteArray("DELETE"));

    // A refused removal keeps the list and reloads nothing.
    const FleetBeacon other = *store.assignedBeacon(102);
    // Drops the requests of the first removal, so the count of GETs at the end covers the refused
    // one alone.
    m_service.clearReceived();
    // The path is a pattern, so the script fits whichever id the demo beacon has.
    m_service.scriptNext("DELETE", "/api/beacons/\\d+", answer(502, "<html>bad gateway</html>"));
    QVERIFY(!QCoro::waitFor(store.removeBeacon(other)));
    // The HTML body offers no error text, so the message is built from the status.
    QCOMPARE(store.errorMessage(), std::optional<QString>("Serverfehler 502."));
    QVERIFY(store.assignedBeacon(102));
    QCOMPARE(m_service.receivedFor("GET", "/api/beacons").size(), 0);
  }

  void failedLoadsKeepTheList_data() {
    QTest::addColumn<fake::Response>("response");
    QTest::addColumn<QString>("message");
    QTest::newRow("refusal with text")
        << answer(409, R"({"error": "Beacon gesperrt"})") << "Beacon gesperrt";
    // An empty text counts as no text, and the status is shown instead.
    QTest::newRow("refusal with empty text")
        << answer(409, R"({"error": ""})") << "Serverfehler 409.";
    QTest::newRow("html") << answer(502, "<html>") << "Serverfehler 502.";
    // The status is 200, but one record that cannot be decoded fails the whole load; it is not
    // skipped.
    QTest::newRow("bad record") << answer(200, R"({"beacons": [{"id": 1, "active": "ja"}]})")
                                << "Keine gültige Ganzzahl.";
  }
  void failedLoadsKeepTheList() {
    QFETCH(fake::Response, response);
    QFETCH(QString, message);
    BeaconAssignmentStore store(m_network);
    // The first load succeeds and fills the list; without it, keeping the list would prove
    // nothing.
    QCoro::waitFor(store.loadBeacons());
    const QList<FleetBeacon> before = store.beacons();
    QVERIFY(!before.isEmpty());
    m_service.scriptNext("GET", "/api/beacons", response);
    QCoro::waitFor(store.loadBeacons());
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(store.beacons(), before);
    QVERIFY(!store.isLoading());
  }

  // A slow load started before an assignment cannot replace the list the assignment reloaded.
  void lateLoadDoesNotReplaceTheAssignment() {
    BeaconAssignmentStore store(m_network);
    fake::Response empty = answer(200, R"({"beacons": []})");
    // The service keeps this answer back until releaseHeld, which makes the overtaking certain
    // instead of a matter of timing.
    empty.held = true;
    m_service.scriptNext("GET", "/api/beacons", empty);
    // The task starts at the call, so the request goes out without being awaited.
    auto slow = store.loadBeacons();
    // The assignment may start only once the scripted answer is used up by the slow load;
    // otherwise its own GET would get the empty list.
    QVERIFY(QTest::qWaitFor([&] { return m_service.heldCount() == 1; }, 5000));
    QVERIFY(QCoro::waitFor(store.assignBeacon(heard(100, 9), vehicle(104, "Vito", "FS-TK 1022"))));
    QCOMPARE(m_service.releaseHeld(), 1);
    // Waiting for the slow load to end makes sure the late answer was handled before the list is
    // checked.
    QCoro::waitFor(std::move(slow));
    QVERIFY(store.assignedBeacon(104));
    // Had the late answer been taken, the list would be empty.
    QCOMPARE(store.beacons().size(), 5);
    QVERIFY(!store.isLoading());
  }

  void requestsCarryKeyAndNoCache() {
    BeaconAssignmentStore store(m_network);
    QCoro::waitFor(store.loadBeacons());
    QCoro::waitFor(store.loadBeacons());
    const auto gets = m_service.receivedFor("GET", "/api/beacons");
    QCOMPARE(gets.size(), 2); // the second is not answered from the cache
    QVERIFY(!gets.first().header("x-api-key").isEmpty());
    QCOMPARE(gets.first().header("accept"), QByteArray("application/json"));

    // A key made only of blanks counts as not set.
    EnvValue blank("KD_API_KEY", "  ");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    m_service.clearReceived();
    QCoro::waitFor(store.loadBeacons());
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der API-Schlüssel wurde nicht gesetzt."));
    // The missing key is noticed before anything is sent, so the service sees no request at all.
    QVERIFY(m_service.received().isEmpty());
  }
};

// A core application is enough here: the cases need an event loop for the network but no widgets.
QTEST_GUILESS_MAIN(BeaconStoreTest)
#include "tst_beaconstore.moc"
