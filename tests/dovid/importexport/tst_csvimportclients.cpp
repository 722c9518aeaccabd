// The requests of the CSV imports and of the driver export, against the fake service.
#include "accounts.h"
#include "dovid/importexport/csvexport.h"
#include "dovid/importexport/drivercsvimportapi.h"
#include "dovid/importexport/driverexportapi.h"
#include "dovid/importexport/vehiclecsv.h"
#include "dovid/importexport/vehiclecsvimportapi.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

// QTest::addColumn and QFETCH carry their values through Qt's meta-type system, and the data
// functions below use both types as columns. The macro specialises a template, so it has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(fake::Response)
Q_DECLARE_METATYPE(std::optional<fake::Response>)

namespace {

using Kind = CSVImportOutcome::Kind;

// Sets only the four fields the tests vary; the rest of the row keeps its defaults. With active
// false, createDriver() needs a second request after the create, so this flag decides whether a
// PATCH is expected.
DriverCSVRow driverRow(const QString &first, const QString &last, const QString &pin, bool active) {
  DriverCSVRow row;
  row.firstName = first;
  row.lastName = last;
  row.pin = pin;
  row.isActive = active;
  return row;
}

// The body of the template's sample vehicle, with another plate.
QJsonObject vehiclePayload(const QString &plate) {
  // Only the first parsed row is used, and first() needs a list that isn't empty, so the template
  // must keep at least one sample row. Going through the parser gives the tests a payload of the
  // same shape an import would send.
  QJsonObject payload =
      VehicleCSVParser::parse(VehicleCSVParser::templateCSV(), {}).rows.first().payload;
  payload.insert("license_plate", plate);
  return payload;
}

} // namespace

// Runs each client call to its end against one fake service that lives as long as the test object.
// A test either lets the service answer from its stored state or scripts the next answer, then
// checks both the outcome and the requests received. init() clears requests and scripts but
// restores no fleet, so tests that create something use plates and PINs of their own.
class CSVImportClientsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // Owner for the calls that should run to their end: it lives as long as the test object, so it
  // can't vanish while a request is under way. ownerGoneEndsQuietly() makes a separate owner for
  // the opposite case.
  QObject m_owner;

  CSVImportOutcome createVehicle(const QJsonObject &payload) {
    // waitFor() spins an event loop until the coroutine has finished, so timers and network
    // replies are still handled while the test reads like blocking code.
    return QCoro::waitFor(VehicleCSVImportAPI::createVehicle(m_network, payload, &m_owner));
  }
  CSVImportOutcome createDriver(const DriverCSVRow &row) {
    return QCoro::waitFor(DriverCSVImportAPI::createDriver(m_network, row, &m_owner));
  }
  // Copies the requests with this method in the order the service recorded them, counted since the
  // last clearReceived().
  QList<fake::Request> received(const QByteArray &method) const {
    QList<fake::Request> result;
    for (const fake::Request &request : m_service.received())
      if (request.method == method) result << request;
    return result;
  }

private Q_SLOTS:
  void initTestCase() {
    // Points QStandardPaths at its test locations, so the run stays away from the user's own
    // files. It comes first, before the service or a client can look up a path.
    QStandardPaths::setTestModeEnabled(true);
    // A failure here stops the whole run, because Qt Test calls no test function after
    // initTestCase() has failed.
    QVERIFY(fake::serveDemoFleet(m_service));
  }
  // Qt Test calls this before each test function and again before each data row. Without it, a
  // scripted answer left unused by one row could answer a request of the next, and the request
  // counts would add up across rows.
  void init() {
    m_service.clearReceived();
    m_service.clearScripts();
  }

  // ---- Vehicles --------------------------------------------------------------------

  void createsVehicleWithAllColumns() {
    QJsonObject payload = vehiclePayload("HH-CSV 1");
    // The key is taken out so that the check on the sent body shows the client filling it in.
    payload.remove("reminder_sms");
    const CSVImportOutcome outcome = createVehicle(payload);
    QCOMPARE(outcome.kind, Kind::created);
    const QList<fake::Request> posts = received("POST");
    // The size is checked before indexing: a failed QCOMPARE returns from the test, so posts[0] is
    // never read from an empty list.
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].path, QStringLiteral("/api/vehicles"));
    QCOMPARE(posts[0].header("content-type"), QByteArray("application/json"));
    QCOMPARE(posts[0].header("accept"), QByteArray("application/json"));
    const QJsonObject sent = posts[0].json();
    // A missing key would give an undefined value, which differs from an empty string, so this
    // also proves that the key was sent.
    QCOMPARE(sent.value("reminder_sms"), QJsonValue(""));
    // toInteger() returns 0 for a JSON string, so the year passes only if it was sent as a number,
    // not as "2022".
    QCOMPARE(sent.value("model_year").toInteger(), 2022);
    QVERIFY(!sent.contains("lease_start_date"));
    // The service keeps it: the list now holds the plate.
    bool listed = false;
    for (const QJsonValue &vehicle : m_service.state("vehicles").value("vehicles").toArray())
      listed = listed || vehicle["license_plate"] == QJsonValue("HH-CSV 1");
    QVERIFY(listed);
    // A second vehicle with that plate, written differently, is refused.
    const CSVImportOutcome again = createVehicle(vehiclePayload("hh csv1"));
    // "HH-CSV 1" and "hh csv1" both come to hhcsv1 once case, hyphen and spaces are set aside, and
    // that is enough for a refusal.
    QCOMPARE(again.kind, Kind::notCreated);
    QCOMPARE(again.message,
             QStringLiteral("Ein Fahrzeug mit diesem Kennzeichen existiert bereits."));
  }

  // A new vehicle is judged by the fleet as it is stored now, however the list was changed
  // since the service last created one.
  void judgesPlatesByTheStoredFleet() {
    QCOMPARE(createVehicle(vehiclePayload("B-FL 1")).kind, Kind::created);
    // A copy of the list that already holds "B-FL 1"; it is put back further down to undo the edit
    // by hand.
    const QJsonArray before = m_service.state("vehicles").value("vehicles").toArray();
    QJsonArray vehicles = before;
    // Walks backwards because removeAt() shifts the later entries down; going forwards would skip
    // the entry after each removed one.
    for (qsizetype i = vehicles.size() - 1; i >= 0; --i)
      if (vehicles.at(i)["license_plate"] == QJsonValue("B-FL 1")) vehicles.removeAt(i);
    vehicles.append(QJsonObject{
        {"id", 90000}, {"name", "Von Hand"}, {"license_plate", "B-FL 2"}, {"current_mileage", 0}});
    // Replaces the stored array directly, without a request, so the service gets no create or
    // delete from which it could update anything it remembers about plates or ids.
    m_service.state("vehicles").insert("vehicles", vehicles);

    // The plate that left the list is free again, the one that came in is taken, and the next
    // id follows the highest one stored.
    QCOMPARE(createVehicle(vehiclePayload("b-fl 1")).kind, Kind::created);
    const CSVImportOutcome taken = createVehicle(vehiclePayload("B FL 2"));
    QCOMPARE(taken.kind, Kind::notCreated);
    QCOMPARE(taken.message,
             QStringLiteral("Ein Fahrzeug mit diesem Kennzeichen existiert bereits."));
    const QJsonArray after = m_service.state("vehicles").value("vehicles").toArray();
    // One entry more than the edited list: the create of "b-fl 1" added it, and the refused "B FL
    // 2" added nothing.
    QCOMPARE(after.size(), vehicles.size() + 1);
    // The plate is stored as it was sent; the looser spelling counts only when plates are
    // compared.
    QCOMPARE(after.last()["license_plate"], QJsonValue("b-fl 1"));
    // The entry added by hand has id 90000, so the next one is 90001.
    QCOMPARE(after.last()["id"].toInteger(), 90001);

    // Back to the list before: "B-FL 1" is taken again, "B-FL 2" is free.
    m_service.state("vehicles").insert("vehicles", before);
    QCOMPARE(createVehicle(vehiclePayload("B-FL 1")).kind, Kind::notCreated);
    QCOMPARE(createVehicle(vehiclePayload("B-FL 2")).kind, Kind::created);
    const QJsonArray restored = m_service.state("vehicles").value("vehicles").toArray();
    // The id follows the restored list again, not the 90001 given out in between. This relies on
    // the last entry of that list having the highest id.
    QCOMPARE(restored.last()["id"].toInteger(), before.last()["id"].toInteger() + 1);
  }

  // The first row has a usable reason, which must come through word for word. In the others the
  // body isn't JSON, or its error is empty, blank or a number, and the message falls back to the
  // status code, as in "Serverfehler 409.".
  void reportsVehicleRejections_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("422 with error")
        << 422 << QByteArray(R"({"error":"Kennzeichen ungültig."})") << "Kennzeichen ungültig.";
    QTest::newRow("500 html") << 500 << QByteArray("<html>kaputt</html>") << "Serverfehler 500.";
    QTest::newRow("empty error") << 409 << QByteArray(R"({"error":""})") << "Serverfehler 409.";
    QTest::newRow("blank error") << 400 << QByteArray(R"({"error":"  "})") << "Serverfehler 400.";
    QTest::newRow("error not text") << 422 << QByteArray(R"({"error":7})") << "Serverfehler 422.";
  }
  void reportsVehicleRejections() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // The body goes out labelled application/json in every row, the HTML one included, so the
    // client can't tell a bad body from its content type.
    m_service.scriptNext("POST", "/api/vehicles",
                         fake::Response::raw(status, body, "application/json"));
    const CSVImportOutcome outcome = createVehicle(vehiclePayload("B-REJ 1"));
    QCOMPARE(outcome.kind, Kind::notCreated);
    QCOMPARE(outcome.message, message);
  }

  // A request that went out and got no answer may still have been carried out: neither
  // created nor refused, whether its time ran out or the connection was lost after it.
  void unansweredCreateIsUnknown_data() {
    QTest::addColumn<bool>("driver");
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("why");
    // A valid success answer that comes too late: it is held back for 2000 ms while the call below
    // waits only 200 ms. The client must not report a creation it never heard of.
    fake::Response late =
        fake::Response::json(201, QJsonObject{{"driver", QJsonObject{{"id", 99}}}});
    late.delayMs = 2000;
    fake::Response closed;
    closed.hangup = fake::Response::Hangup::close;
    fake::Response reset;
    reset.hangup = fake::Response::Hangup::reset;
    fake::Response cutOff;
    cutOff.dropConnection = true;
    const QString lost = QStringLiteral("Verbindung unterbrochen: ");
    // Each of the four ways to lose an answer is tried for both clients, which makes eight rows.
    // Only the path, the call and the closing sentence differ between them.
    for (const bool driver : {false, true}) {
      const char *kind = driver ? "driver" : "vehicle";
      QTest::addRow("%s, time-out", kind)
          << driver << late << QStringLiteral("Zeitüberschreitung:");
      QTest::addRow("%s, closed without answer", kind) << driver << closed << lost;
      QTest::addRow("%s, reset without answer", kind) << driver << reset << lost;
      QTest::addRow("%s, cut off mid-answer", kind) << driver << cutOff << lost;
    }
  }
  void unansweredCreateIsUnknown() {
    QFETCH(bool, driver);
    QFETCH(fake::Response, answer);
    QFETCH(QString, why);
    m_service.scriptNext("POST", driver ? "/api/drivers" : "/api/vehicles", answer);
    const std::chrono::milliseconds timeout(200);
    const CSVImportOutcome outcome =
        driver ? QCoro::waitFor(DriverCSVImportAPI::createDriver(
                     m_network, driverRow("Zeit", "Los", "8642", true), &m_owner, timeout))
               : QCoro::waitFor(VehicleCSVImportAPI::createVehicle(
                     m_network, vehiclePayload("B-ZEIT 9"), &m_owner, timeout));
    QCOMPARE(outcome.kind, Kind::unknown);
    // Unknown must not count as created either, so a caller that asks only wasCreated() doesn't
    // take the row as done.
    QVERIFY(!outcome.wasCreated());
    // The service got the request exactly once: nothing was sent again.
    QCOMPARE(received("POST").size(), 1);
    // The reason first (the transport's words for a lost connection vary), then what to do.
    QVERIFY2(outcome.message.startsWith(why), qPrintable(outcome.message));
    QVERIFY2(outcome.message.endsWith(
                 driver ? QStringLiteral(" Ob der Fahrer angelegt wurde, ist unbekannt. Vor einem "
                                         "erneuten Versuch die Fahrerliste neu laden.")
                        : QStringLiteral(" Ob das Fahrzeug angelegt wurde, ist unbekannt. Vor "
                                         "einem erneuten Versuch die Fahrzeugliste neu laden.")),
             qPrintable(outcome.message));
  }

  // A request that never went out was not carried out: refused, with why.
  void unsentCreateIsRefused() {
    // listen() without a port lets the system choose a free one. Once the server is closed nothing
    // listens there, so a connection is refused at once instead of running into a time-out.
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(gone.serverPort());
    gone.close();
    const EnvValue closedPort("TELMOKAR_API_BASE", base);
    const QString refused =
        QStringLiteral("Keine Verbindung zum Server: Die Verbindung wurde vom Server abgelehnt.");
    const CSVImportOutcome vehicle = createVehicle(vehiclePayload("B-ZU 1"));
    // The counterpart to unansweredCreateIsUnknown(): no connection means the request can't have
    // been carried out, so the row is plainly notCreated and the message carries no advice to
    // reload the list.
    QCOMPARE(vehicle.kind, Kind::notCreated);
    QCOMPARE(vehicle.message, refused);
    const CSVImportOutcome driver = createDriver(driverRow("Zu", "Spät", "8643", true));
    QCOMPARE(driver.kind, Kind::notCreated);
    QCOMPARE(driver.message, refused);
  }

  void sendsNothingWithoutKey() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    // A key of blanks only counts as no key, so the clients must treat it like a missing one.
    const EnvValue noKey("KD_API_KEY", "   ");
    const CSVImportOutcome vehicle = createVehicle(vehiclePayload("B-NOKEY 1"));
    QCOMPARE(vehicle.kind, Kind::notCreated);
    QCOMPARE(vehicle.message, QStringLiteral("Server oder API-Zugang ist nicht konfiguriert."));
    const CSVImportOutcome driver = createDriver(driverRow("Ohne", "Schlüssel", "9999", true));
    QCOMPARE(driver.kind, Kind::notCreated);
    QCOMPARE(driver.message, QStringLiteral("Server oder API-Zugang ist nicht konfiguriert."));
    // Both fetches report failure by leaving the optional unset. An empty result would instead say
    // that there are no drivers.
    QVERIFY(!QCoro::waitFor(DriverCSVImportAPI::fetchExistingNameKeys(m_network, &m_owner)).keys);
    QVERIFY(!QCoro::waitFor(DriverCSVExport::fetchDrivers(m_network, &m_owner)).drivers);
    // Covers the four calls above together: each has to stop before it reaches the network.
    QVERIFY(m_service.received().isEmpty());
  }

  // A sheet closed while its row is on the way ends the run quietly.
  void ownerGoneEndsQuietly() {
    fake::Response slow = fake::Response::json(201, QJsonObject{});
    // The answer takes 400 ms and the owner is deleted after 50 ms, so the deletion falls while
    // the call is still waiting.
    slow.delayMs = 400;
    m_service.scriptNext("POST", "/api/vehicles", slow);
    auto *owner = new QObject;
    bool done = false;
    CSVImportOutcome outcome;
    // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
    // named variable that outlives the run. Called as a temporary, it would be gone by the time
    // the coroutine resumes.
    auto run = [&]() -> QCoro::Task<> {
      outcome =
          co_await VehicleCSVImportAPI::createVehicle(m_network, vehiclePayload("B-GONE 1"), owner);
      done = true;
    };
    // A QCoro task starts running when it is called, so the request is already under way when the
    // timer is set.
    auto task = run();
    QTimer::singleShot(50, owner, [owner] { delete owner; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
    QVERIFY(outcome.ownerGone);
    // kind alone would look like an ordinary refusal here; ownerGone is what tells the two apart,
    // so a caller has to look at it first.
    QCOMPARE(outcome.kind, Kind::notCreated);
  }

  // ---- Drivers -----------------------------------------------------------------------

  void fetchesExistingNames() {
    const DriverCSVImportAPI::ExistingNames names =
        QCoro::waitFor(DriverCSVImportAPI::fetchExistingNameKeys(m_network, &m_owner));
    // Tests that the optional is set, which means the fetch succeeded; the names are looked at
    // only after that. Each key is the first and last name in lower case, joined by "|".
    QVERIFY(names.keys);
    // Every listed driver counts, the archived one too.
    QVERIFY(names.keys->contains("anna|müller"));
    QVERIFY(names.keys->contains("sabine|wagner"));
    const fake::Request get = m_service.receivedFor("GET", "/api/drivers").first();
    QCOMPARE(get.header("content-type"), QByteArray("application/json"));
    QCOMPARE(get.header("accept"), QByteArray("application/json"));

    m_service.scriptNext("GET", "/api/drivers",
                         fake::Response::json(200, QJsonObject{{"drivers", QJsonArray{}}}));
    const auto empty =
        QCoro::waitFor(DriverCSVImportAPI::fetchExistingNameKeys(m_network, &m_owner));
    // An empty driver list is a success with no names. An answer without "drivers", as in the next
    // step, is a failure, so the two must stay distinguishable.
    QVERIFY(empty.keys && empty.keys->isEmpty());
    m_service.scriptNext("GET", "/api/drivers",
                         fake::Response::json(200, QJsonObject{{"fahrer", QJsonArray{}}}));
    QVERIFY(!QCoro::waitFor(DriverCSVImportAPI::fetchExistingNameKeys(m_network, &m_owner)).keys);
    m_service.scriptNext(
        "GET", "/api/drivers",
        fake::Response::json(
            200, QJsonObject{{"drivers", QJsonArray{QJsonObject{{"first_name", "A"}}}}}));
    // One incomplete record fails the whole fetch instead of being skipped. Otherwise a name could
    // be missing from the keys without the caller knowing.
    QVERIFY(!QCoro::waitFor(DriverCSVImportAPI::fetchExistingNameKeys(m_network, &m_owner)).keys);
    m_service.scriptNext("GET", "/api/drivers", fake::Response::error(500, "kaputt"));
    QVERIFY(!QCoro::waitFor(DriverCSVImportAPI::fetchExistingNameKeys(m_network, &m_owner)).keys);
  }

  void createsActiveAndInactiveDrivers() {
    const CSVImportOutcome active = createDriver(driverRow("Clara", "Aktiv", "0042", true));
    QCOMPARE(active.kind, Kind::created);
    // Compares the whole body, so an extra field would fail too. The PIN stays text, which keeps
    // the leading zeros of "0042".
    QCOMPARE(received("POST").first().json(),
             (QJsonObject{{"first_name", "Clara"}, {"last_name", "Aktiv"}, {"pin", "0042"}}));
    QVERIFY(received("PATCH").isEmpty());

    // Drops Clara's request, so the PATCH counted below can only belong to the inactive driver.
    m_service.clearReceived();
    const CSVImportOutcome inactive = createDriver(driverRow("Ida", "Inaktiv", "0043", false));
    QCOMPARE(inactive.kind, Kind::created);
    const QList<fake::Request> patches = received("PATCH");
    QCOMPARE(patches.size(), 1);
    // The service chose the id, so only the start of the path is fixed here;
    // reportsDriverOutcomes() checks the full path with a scripted id.
    QVERIFY(patches[0].path.startsWith("/api/drivers/"));
    QCOMPARE(patches[0].body, QByteArray(R"({"active":false})"));
    QCOMPARE(patches[0].header("content-type"), QByteArray("application/json"));
    bool stored = false;
    for (const QJsonValue &driver : m_service.state("drivers").value("drivers").toArray())
      if (driver["last_name"] == QJsonValue("Inaktiv")) stored = driver["active"].toInteger() == 0;
    QVERIFY(stored);

    // The service keeps PINs unique: the same PIN again is refused with its reason.
    const CSVImportOutcome taken = createDriver(driverRow("Paul", "Doppelt", "0042", true));
    QCOMPARE(taken.kind, Kind::notCreated);
    QCOMPARE(taken.message, QStringLiteral("Diese PIN ist bereits vergeben."));
  }

  // Each row scripts the create and, where one is expected, the PATCH after it. The kind travels
  // as an int, so the enum needs no meta-type declaration, and the last column says how many PATCH
  // requests may go out.
  void reportsDriverOutcomes_data() {
    QTest::addColumn<fake::Response>("create");
    QTest::addColumn<std::optional<fake::Response>>("patch");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("patches");
    // The 201 says the driver exists, but without a body there is no id to address, so no PATCH is
    // sent and the driver stays active.
    QTest::newRow("201 empty body, inactive")
        << fake::Response::raw(201, "", "application/json") << std::optional<fake::Response>()
        << int(Kind::createdStillActive)
        << "Angelegt, aber Status „inaktiv“ konnte nicht gesetzt werden." << 0;
    // An id sent as the text "17" is not taken for the number 17, so it ends like a missing id,
    // with no PATCH.
    QTest::newRow("id as text") << fake::Response::json(
                                       201, QJsonObject{{"driver", QJsonObject{{"id", "17"}}}})
                                << std::optional<fake::Response>() << int(Kind::createdStillActive)
                                << "Angelegt, aber Status „inaktiv“ konnte nicht gesetzt werden."
                                << 0;
    // Here the id is usable and one PATCH goes out, but it fails. The outcome still has to say
    // that the driver exists, with the reason for the failed step added.
    QTest::newRow("deactivation 404")
        << fake::Response::json(201, QJsonObject{{"driver", QJsonObject{{"id", 17}}}})
        << std::optional<fake::Response>(fake::Response::raw(404, "", "text/plain"))
        << int(Kind::createdStillActive)
        << "Angelegt, aber Status „inaktiv“ nicht gesetzt: Serverfehler 404." << 1;
    QTest::newRow("deactivation 200")
        << fake::Response::json(201, QJsonObject{{"driver", QJsonObject{{"id", 17}}}})
        << std::optional<fake::Response>(fake::Response::json(200, QJsonObject{}))
        << int(Kind::created) << "" << 1;
    QTest::newRow("rejected with text")
        << fake::Response::error(422, "Name unzulässig.") << std::optional<fake::Response>()
        << int(Kind::notCreated) << "Name unzulässig." << 0;
    QTest::newRow("rejected, html")
        << fake::Response::raw(422, "<html/>") << std::optional<fake::Response>()
        << int(Kind::notCreated) << "Serverfehler 422." << 0;
    // An empty reason must not read as success.
    QTest::newRow("rejected, empty error")
        << fake::Response::raw(409, R"({"error":""})", "application/json")
        << std::optional<fake::Response>() << int(Kind::notCreated) << "Serverfehler 409." << 0;
  }
  void reportsDriverOutcomes() {
    QFETCH(fake::Response, create);
    QFETCH(std::optional<fake::Response>, patch);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(int, patches);
    m_service.scriptNext("POST", "/api/drivers", create);
    if (patch) m_service.scriptNext("PATCH", "/api/drivers/17", *patch);
    // The row is inactive in every case, so each successful create moves on to the deactivation
    // step.
    const CSVImportOutcome outcome = createDriver(driverRow("Olaf", "Skript", "7777", false));
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.message, message);
    QCOMPARE(received("PATCH").size(), patches);
    if (patches) QCOMPARE(received("PATCH").first().path, QStringLiteral("/api/drivers/17"));
    // Every message of a driver that exists begins "Angelegt"; none of one that does not.
    QCOMPARE(outcome.message.startsWith("Angelegt"), outcome.kind == Kind::createdStillActive);
  }

  void fetchesDriversForExport() {
    const DriverCSVExport::FetchResult fetched =
        QCoro::waitFor(DriverCSVExport::fetchDrivers(m_network, &m_owner));
    QVERIFY(fetched.drivers);
    // Makes sure there is real data behind the PIN check below, which an empty export would pass
    // as well.
    QVERIFY(fetched.drivers->size() >= 5);
    const fake::Request get = m_service.receivedFor("GET", "/api/drivers").first();
    // Unlike the GET in fetchesExistingNames(), this one carries no content type; the two clients
    // build their headers differently.
    QVERIFY(get.header("content-type").isEmpty());
    QCOMPARE(get.header("accept"), QByteArray("application/json"));
    // The PIN never reaches the file.
    QVERIFY(!DriverCSVExport::csvData(*fetched.drivers).contains("4711"));

    m_service.scriptNext("GET", "/api/drivers", fake::Response::error(503, "Wartung"));
    QVERIFY(!QCoro::waitFor(DriverCSVExport::fetchDrivers(m_network, &m_owner)).drivers);
    m_service.scriptNext("GET", "/api/drivers", fake::Response::raw(200, "[]", "application/json"));
    // A bare array is valid JSON with status 200, yet it isn't an object with a "drivers" list, so
    // it must count as a failed fetch and not as an empty one.
    QVERIFY(!QCoro::waitFor(DriverCSVExport::fetchDrivers(m_network, &m_owner)).drivers);
  }
};

// Creates a QCoreApplication, which is enough for the event loop and networking, so the test runs
// without a display.
QTEST_GUILESS_MAIN(CSVImportClientsTest)
#include "tst_csvimportclients.moc"
