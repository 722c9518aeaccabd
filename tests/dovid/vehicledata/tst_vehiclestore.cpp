/*
 * Drives a VehicleStore against a fake HTTP service and checks the state it publishes, the
 * requests it sends and the German messages it leaves after a failure. The service is started and
 * seeded once, while each test function and data row gets a new store, so what one test writes to
 * the service is still there for the next. Where a test needs a particular answer it scripts one;
 * that answer is used up by the next matching request, and after that the demo data answers again.
 * Store calls are coroutines: a test either waits for them on the spot or holds the tasks to make
 * them overlap. Small scope guards change the server address or the key through the environment
 * and put the old value back when their block ends.
 */
#include "accounts.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "platform/apikey.h"
#include "platform/appnotifications.h"
#include "routes.h"
#include "support/keyringsession.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Points the store at a port where nothing listens: every request fails in transport.
class UnreachableService {
public:
  // The old value is read in the initialiser list, before the body overwrites it. The guard is
  // used on a store that already exists and has already loaded, so it only works because the store
  // looks up the address again for a request.
  UnreachableService() : m_saved(qgetenv("TELMOKAR_API_BASE")) {
    qputenv("TELMOKAR_API_BASE", "http://127.0.0.1:1");
  }
  // initTestCase has set the variable before any guard runs, so there is a real address to put
  // back. Without this, the tests that follow would still talk to the dead port.
  ~UnreachableService() { qputenv("TELMOKAR_API_BASE", m_saved); }

private:
  QByteArray m_saved;
};

// Takes the key out of the environment for one scope. It relies on initTestCase having cleared the
// keychain entry; a key left there would be found instead, and the "no key" cases would send
// requests.
class NoKey {
public:
  NoKey() : m_saved(qgetenv("KD_API_KEY")) { qputenv("KD_API_KEY", ""); }
  ~NoKey() { qputenv("KD_API_KEY", m_saved); }

private:
  QByteArray m_saved;
};

// The text is decoded as UTF-8, so a message with an umlaut such as "Fahrt läuft" can be compared
// unchanged with what the store shows.
fake::Response errorJson(int status, const char *text) {
  return fake::Response::error(status, QString::fromUtf8(text));
}

// One load that a page or a notification can start again while it runs.
struct OverlapCase {
  // Becomes the name of the data row in overlappingLoads_data.
  const char *name;
  QString path; // of its request, as a pattern
  // Returns the task without waiting for it, so that the test can hold two at once. The lambdas
  // capture nothing and are not coroutines themselves; they only hand on the store's task, so
  // nothing of theirs has to outlive the call.
  std::function<QCoro::Task<>(VehicleStore &)> load;
  // Reduced to a count because the lists hold different types; the test only needs to know whether
  // entries are shown.
  std::function<qsizetype(const VehicleStore &)> shown;
  std::function<std::optional<QString>(const VehicleStore &)> error;
  // An empty std::function tests as false, which is how the tire case skips the flag checks.
  std::function<bool(const VehicleStore &)> busy; // none: the load has no busy flag
};

const QList<OverlapCase> &overlapCases() {
  // Built on the first call and kept until the program ends, so a test may hold a reference to one
  // case while its loads are still running.
  static const QList<OverlapCase> cases = {
      {"vehicle list", QStringLiteral("/api/vehicles"),
       [](VehicleStore &s) { return s.loadVehicles(); },
       [](const VehicleStore &s) { return s.vehicles().size(); },
       [](const VehicleStore &s) { return s.errorMessage(); },
       [](const VehicleStore &s) { return s.isLoading(); }},
      {"service history", QStringLiteral("/api/vehicles/104/service-history"),
       [](VehicleStore &s) { return s.loadServiceHistory(104); },
       [](const VehicleStore &s) { return s.serviceRecords().size(); },
       [](const VehicleStore &s) { return s.serviceErrorMessage(); },
       [](const VehicleStore &s) { return s.isLoadingServiceHistory(); }},
      {"tire sets",
       QStringLiteral("/api/vehicles/104/tires"),
       [](VehicleStore &s) { return s.loadTireRecords(104); },
       [](const VehicleStore &s) { return s.tireRecords().size(); },
       [](const VehicleStore &s) { return s.errorMessage(); },
       {}},
      {"documents", QStringLiteral("/api/vehicles/101/documents"),
       [](VehicleStore &s) { return s.loadVehicleDocuments(101); },
       [](const VehicleStore &s) { return s.vehicleDocuments().size(); },
       [](const VehicleStore &s) { return s.documentErrorMessage(); },
       [](const VehicleStore &s) { return s.isLoadingVehicleDocuments(); }},
  };
  return cases;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, calls init before each test
// function and each data row, and takes rows from the slot with the same name plus _data. The demo
// data is shared by all of them, so a test that changes it should undo the change or touch
// something no later test counts on: vehicleWrites, for example, deletes the vehicle it created.
class VehicleStoreTest : public QObject {
  Q_OBJECT

  fake::Service m_service;
  // Declared before m_store, so it is destroyed after it. A QObject cannot be copied, which means
  // the store works with this very manager and needs it to live longer.
  QNetworkAccessManager m_network;
  // Replaced by init, so a reference taken through store() must not be kept from one test to the
  // next.
  std::unique_ptr<VehicleStore> m_store;

  VehicleStore &store() { return *m_store; }
  // Counts what has reached the service since the last clearReceived. Comparing the count before
  // and after a call proves that a refusal happened without any request.
  qsizetype requests() const { return m_service.received().size(); }
  // Needs at least one recorded request. After a write that reloads, the last request is the GET
  // of the reload, so such tests pick out the POST with receivedFor instead.
  fake::Request lastRequest() const { return m_service.received().last(); }

private Q_SLOTS:
  // The order matters: the service has to listen before its base address is read, and address and
  // key must be in place before the first store call.
  void initTestCase() {
    // Moves the QStandardPaths locations to separate test directories, so a run does not touch the
    // user's own files.
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QVERIFY(m_service.listen());
    // Seeded once and not per test. The fixed ids and counts used below, such as 24 vehicles, two
    // tire sets for 104 and two documents for 101, come from here.
    fake::setUpDemo(m_service);
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    // Without the environment key the keychain is asked: it must hold none.
    storeAPIKey(QString());
    fake::useDemoFleetKey(m_service);
  }

  // A new store starts with no lists and no errors, so nothing shown in a test can stem from an
  // earlier one. Clearing the log makes requests() start at 0, which overlappingLoads needs when
  // it waits for exactly 1.
  void init() {
    m_store = std::make_unique<VehicleStore>(m_network);
    m_service.clearReceived();
  }

  void loadsTheFleet() {
    // The spy has to exist before the load starts, since it records only signals sent after its
    // creation.
    QSignalSpy changed(&store(), &VehicleStore::vehiclesChanged);
    // waitFor runs an event loop until the task has ended. The network replies are handled inside
    // that loop, so the checks below see the finished state.
    QCoro::waitFor(store().loadVehicles());
    QCOMPARE(store().vehicles().size(), 24);
    QVERIFY(!store().errorMessage());
    QVERIFY(!store().isLoading());
    // A load publishes the list once, not once to clear it and again to fill it.
    QCOMPARE(changed.count(), 1);
    const fake::Request sent = lastRequest();
    QCOMPARE(sent.path, QStringLiteral("/api/vehicles"));
    QCOMPARE(sent.header("accept"), QByteArray("application/json"));
    QCOMPARE(sent.apiKey(), qEnvironmentVariable("KD_API_KEY"));
    // Seeded dates were made relative to today.
    QVERIFY(!store().vehicles().first().nextServiceDate->startsWith(QLatin1String("today")));
  }

  // The rows pin down which failure gets which text. 401 and 403 share the message about the key,
  // other statuses are reported by number whatever the body says, and a body that cannot be read
  // has a message of its own.
  void listFailures_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("401") << errorJson(401, "nein") << "Der API-Schlüssel wurde nicht akzeptiert.";
    QTest::newRow("403") << errorJson(403, "nein") << "Der API-Schlüssel wurde nicht akzeptiert.";
    QTest::newRow("404 ignores body")
        << errorJson(404, "weg") << "Der Server antwortete mit Status 404.";
    // The first status past the accepted range: listEdgeCases shows that 299 still counts as
    // success, while 300 is a failure.
    QTest::newRow("300") << fake::Response::raw(300, "") << "Der Server antwortete mit Status 300.";
    QTest::newRow("malformed") << fake::Response::raw(200, "{\"vehicles\":[", "application/json")
                               << "Die Fahrzeugdaten konnten nicht gelesen werden.";
    // Valid JSON without the "vehicles" member is an unreadable answer, not an empty fleet. An
    // empty fleet is an empty array, as in listEdgeCases.
    QTest::newRow("no member") << fake::Response::json(200, QJsonObject{})
                               << "Die Fahrzeugdaten konnten nicht gelesen werden.";
  }

  // A failed load after a good one empties the list and says why.
  void listFailures() {
    QFETCH(fake::Response, answer);
    QFETCH(QString, message);
    // The good load comes first so that there is a list to lose; on a new store the check for an
    // empty list would pass without proving anything.
    QCoro::waitFor(store().loadVehicles());
    QVERIFY(!store().vehicles().isEmpty());
    // Scripted only after the good load, because the next matching GET uses it up.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles"), answer);
    QCoro::waitFor(store().loadVehicles());
    QVERIFY(store().vehicles().isEmpty());
    QCOMPARE(store().errorMessage(), message);
    QVERIFY(!store().isLoading());
  }

  void listEdgeCases() {
    // 299 is the highest status still accepted. The empty array gives an empty list without an
    // error, which sets it apart from a failed load.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles"),
                         fake::Response::raw(299, R"({"vehicles":[]})", "application/json"));
    QCoro::waitFor(store().loadVehicles());
    QVERIFY(store().vehicles().isEmpty());
    QVERIFY(!store().errorMessage());

    {
      // The same store, now without a server. The message shows that a failure in transport is
      // told apart from an answer with a bad status.
      UnreachableService down;
      QCoro::waitFor(store().loadVehicles());
      QCOMPARE(store().errorMessage(), QStringLiteral("Der TELMOKAR Server ist nicht erreichbar."));
    }
    {
      NoKey none;
      // Without a key the load gives up before it raises the busy flag, so a page sees no flicker:
      // the signal is not sent even once.
      QSignalSpy loading(&store(), &VehicleStore::isLoadingChanged);
      // This is 1 rather than 2: of the two loads above, only the one answered with 299 reached
      // the service.
      const qsizetype before = requests();
      QCoro::waitFor(store().loadVehicles());
      QCOMPARE(store().errorMessage(), QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
      QCOMPARE(requests(), before);
      QCOMPARE(loading.count(), 0);
    }
  }

  void search() {
    QCoro::waitFor(store().loadVehicles());
    // White space alone, line breaks included, counts as no search and shows the whole list.
    store().setSearchText(QStringLiteral(" \n "));
    QCOMPARE(store().filteredVehicles().size(), store().vehicles().size());
    // The text is trimmed at both ends and compared without regard to case; the inner space stays,
    // so "m-tk 1001" finds a single vehicle.
    store().setSearchText(QStringLiteral("  m-tk 1001 "));
    QCOMPARE(store().filteredVehicles().size(), 1);
    // Punctuation is not skipped: "MTK" does not match plates written "M-TK".
    store().setSearchText(QStringLiteral("MTK"));
    QVERIFY(store().filteredVehicles().isEmpty());
    store().setSearchText(QStringLiteral("crafter"));
    QCOMPARE(store().filteredVehicles().size(), 2);
  }

  // Two loads of one kind overlap and the older one answers last, with a failure. Only the
  // newer answer is published, and the busy flag stays up until both have ended.
  void overlappingLoads_data() {
    // The row carries only the position. The case itself stays in the static list, so its
    // functions need not be stored as test data.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(overlapCases().size()); ++i)
      QTest::newRow(overlapCases().at(i).name) << i;
  }
  void overlappingLoads() {
    QFETCH(int, index);
    const OverlapCase &c = overlapCases().at(index);
    // The last value holds the answer back long enough for the newer load to finish first. The
    // script is used up by the older request, so the newer one gets the demo data.
    m_service.scriptNext("GET", c.path,
                         fake::Response{500, R"({"error":"alt"})", "application/json", 400});
    // A QCoro task starts running when it is called, not when it is awaited, so the request is
    // already on its way here. The task is kept to be awaited at the end.
    auto older = c.load(store());
    QTRY_COMPARE(requests(), 1); // the slow answer belongs to the older load
    auto newer = c.load(store());
    // Tasks can only be moved, hence the std::move. This wait ends with the newer load while the
    // older answer is still held back.
    QCoro::waitFor(std::move(newer));
    QVERIFY(c.shown(store()) > 0);
    QVERIFY(!c.error(store()));
    // A plain flag that the first finished load lowers would fail here; the store has to keep
    // track of both loads.
    if (c.busy) QVERIFY(c.busy(store())); // the older load still runs
    QCoro::waitFor(std::move(older));
    // The second call sent a request of its own; it was neither dropped nor joined to the running
    // one.
    QCOMPARE(requests(), 2);
    // The late 500 must change nothing. On its own, such a failure would leave an error and, for
    // the vehicle list, empty it as listFailures shows.
    QVERIFY(c.shown(store()) > 0);
    QVERIFY(!c.error(store()));
    if (c.busy) QVERIFY(!c.busy(store()));
  }

  // The store goes away while its answers are still on the way: no crash, nothing published.
  // It holds a loaded list when it dies, so a resumed load that wrote into the dead store
  // would free that list a second time.
  void destroyedDuringRequest() {
    // Made apart from m_store so that it can be deleted in the middle of the test. The QPointer
    // below turns null when that happens.
    auto *doomed = new VehicleStore(m_network);
    QPointer<VehicleStore> guard(doomed);
    QCoro::waitFor(doomed->loadVehicles());
    QCOMPARE(doomed->vehicles().size(), 24);
    // Drops the GET of the first load, so the count of 2 further down means exactly the second
    // load and the delete.
    m_service.clearReceived();
    // A successful answer with an empty list is the telling one: if it were still applied, it
    // would replace the 24 vehicles and send a change signal.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles"),
                         fake::Response{200, R"({"vehicles":[]})", "application/json", 300});
    auto load = doomed->loadVehicles();
    // The scripted 204 lets the delete succeed without the demo vehicle being removed; later tests
    // still work with 101.
    m_service.scriptNext("DELETE", QStringLiteral("/api/vehicles/\\d+"),
                         fake::Response{204, {}, {}, 300});
    auto write = doomed->deleteVehicle(101);
    int published = 0;
    // Connected only after both calls have started, so signals sent while starting are not
    // counted. The connections last until the store's QObject part is destroyed, so a signal sent
    // from its destructor would count too.
    for (auto signal : {&VehicleStore::vehiclesChanged, &VehicleStore::errorMessageChanged,
                        &VehicleStore::isLoadingChanged})
      connect(doomed, signal, this, [&published] { ++published; });
    QTRY_COMPARE(m_service.received().size(), 2); // both answers are on their way
    delete doomed;
    // Longer than the 300 both answers are held back, so both would have arrived by now. The wait
    // keeps the event loop running, which gives the suspended coroutines their chance to resume.
    QTest::qWait(600); // the answers are sent after the store died
    QVERIFY(!guard);
    QCOMPARE(published, 0);
    // Both tasks must end although their store is gone; one that never finished would leave
    // whoever awaits it hanging.
    QVERIFY(load.isReady());
    QVERIFY(write.isReady());
  }

  void vehicleWrites() {
    QCoro::waitFor(store().loadVehicles());
    const QJsonObject body{{QStringLiteral("name"), QStringLiteral("Neuer Caddy")},
                           {QStringLiteral("license_plate"), QStringLiteral("M-TK 9000")},
                           {QStringLiteral("current_mileage"), 12}};
    // The store returns the id from the answer and reloads the list before the task ends, so the
    // new vehicle can be looked up right away.
    const auto id = QCoro::waitFor(store().createVehicle(body));
    QVERIFY(id);
    QCOMPARE(store().vehicles().last().id, *id);
    QCOMPARE(lastRequest().path, QStringLiteral("/api/vehicles")); // the reload came last
    const auto posted = m_service.receivedFor("POST", QStringLiteral("/api/vehicles")).last();
    QCOMPARE(posted.header("content-type"), QByteArray("application/json"));
    // The body goes out as the caller built it, with nothing added or renamed.
    QCOMPARE(posted.json(), body);

    // A partial body is enough: only the name is sent, and the reload brings the new name into the
    // list.
    QVERIFY(QCoro::waitFor(
        store().updateVehicle(*id, {{QStringLiteral("name"), QStringLiteral("Caddy")}})));
    QCOMPARE(store().vehicles().last().name, QStringLiteral("Caddy"));

    // A success status is not enough for a create. Without an id there is nothing to return to the
    // caller, so the call fails even though the status is 201.
    m_service.scriptNext(
        "POST", QStringLiteral("/api/vehicles"),
        fake::Response::json(201, QJsonObject{{QStringLiteral("message"), QStringLiteral("ok")}}));
    QVERIFY(!QCoro::waitFor(store().createVehicle(body)));
    QCOMPARE(store().errorMessage(),
             QStringLiteral("Die Antwort des NAS konnte nicht gelesen werden."));

    // The body is HTML, so no error text can be read from it and the message falls back to the
    // bare status number.
    m_service.scriptNext("PUT", QStringLiteral("/api/vehicles/\\d+"),
                         fake::Response::raw(500, "<html>"));
    QVERIFY(!QCoro::waitFor(store().updateVehicle(*id, body)));
    QCOMPARE(store().errorMessage(), QStringLiteral("Serverfehler 500."));

    QVERIFY(QCoro::waitFor(store().deleteVehicle(*id)));
    QVERIFY(std::none_of(store().vehicles().begin(), store().vehicles().end(),
                         [&](const Vehicle &v) { return v.id == *id; }));
  }

  // The server's own text comes first. Without one, 409 means a trip is still active, and other
  // statuses get a general sentence rather than the number that updateVehicle shows.
  void deleteFailures_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("409 text") << errorJson(409, "Fahrt läuft") << "Fahrt läuft";
    QTest::newRow("409 bare") << fake::Response::raw(409, "")
                              << "Das Fahrzeug hat noch eine aktive Fahrt.";
    QTest::newRow("500 bare") << fake::Response::raw(500, "")
                              << "Das Fahrzeug konnte nicht entfernt werden.";
  }

  void deleteFailures() {
    QFETCH(fake::Response, answer);
    QFETCH(QString, message);
    m_service.scriptNext("DELETE", QStringLiteral("/api/vehicles/\\d+"), answer);
    QVERIFY(!QCoro::waitFor(store().deleteVehicle(101)));
    QCOMPARE(store().errorMessage(), message);
    // A refused delete does not reload. This test loads nothing itself and the log starts empty,
    // so a recorded GET could only come from the delete.
    QVERIFY(m_service.receivedFor("GET", QStringLiteral("/api/vehicles")).isEmpty());
  }

  // A write that worked but whose reload failed keeps the reload's message next to the
  // emptied list.
  void writeWithFailedReloadKeepsItsMessage() {
    // The script waits for a GET, so the PUT passes it by and succeeds. Only the reload that
    // follows runs into the 503.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles"), fake::Response::raw(503, ""));
    // The result speaks for the write alone. Reporting false here would invite the user to repeat
    // a change that has already been stored.
    QVERIFY(QCoro::waitFor(
        store().updateVehicle(102, {{QStringLiteral("name"), QStringLiteral("X")}})));
    QVERIFY(store().vehicles().isEmpty());
    QCOMPARE(store().errorMessage(), QStringLiteral("Der Server antwortete mit Status 503."));

    // Scripted again because the reload above used up the first one.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles"), fake::Response::raw(503, ""));
    QVERIFY(QCoro::waitFor(
        store().uploadLegacyInspectionReport(102, "%PDF-1.4", QStringLiteral("application/pdf"))));
    QCOMPARE(store().errorMessage(), QStringLiteral("Der Server antwortete mit Status 503."));
    const auto upload =
        m_service.receivedFor("POST", QStringLiteral("/api/vehicles/102/inspection-report")).last();
    QCOMPARE(upload.header("content-type"), QByteArray("application/pdf"));
    // This upload sends the file as the plain body under its own content type, unlike the document
    // upload, which wraps it in form parts.
    QCOMPARE(upload.body, QByteArray("%PDF-1.4"));

    m_service.scriptNext("GET", QStringLiteral("/api/vehicles/\\d+/service-history"),
                         fake::Response::raw(500, ""));
    // The id is read from the service's current state rather than written down, so the test does
    // not depend on how the demo data numbers its records.
    const qint64 record =
        m_service
            .state(QStringLiteral(
                "vehicles"))[QStringLiteral("service_records")][0][QStringLiteral("id")]
            .toInteger();
    QVERIFY(QCoro::waitFor(store().deleteServiceRecord(record, 101)));
    QVERIFY(store().serviceRecords().isEmpty());
    // Failures of the service history have their own message, separate from that of the vehicle
    // list.
    QCOMPARE(store().serviceErrorMessage(),
             QStringLiteral("Der Server antwortete mit Status 500."));
  }

  void vehicleImage() {
    // The notifications object is shared by the whole program, so the spy is created here to count
    // only what this test causes.
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    // Exactly the permitted size, which must pass. The next upload is one byte longer and must be
    // refused, which fixes the limit as inclusive.
    const QByteArray limit(VehicleStore::kMaxVehicleImageBytes, 'j');
    QVERIFY(QCoro::waitFor(store().uploadVehicleImage(103, limit)));
    QCOMPARE(lastRequest().body.size(), limit.size());
    QCOMPARE(lastRequest().header("content-type"), QByteArray("image/jpeg"));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first().at(0).toString(), QStringLiteral("TELMOKARVehicleImageDidChange"));
    // The notification names the vehicle, so a listener can refresh the one picture concerned.
    QCOMPARE(posted.first().at(1).toMap().value(QStringLiteral("vehicleID")).toLongLong(), 103);

    const qsizetype before = requests();
    QVERIFY(!QCoro::waitFor(store().uploadVehicleImage(103, limit + "j")));
    QCOMPARE(store().errorMessage(),
             QStringLiteral("Das Fahrzeugbild darf höchstens 10 MB groß sein."));
    {
      NoKey none;
      // The data is empty as well, yet the missing key is what gets reported: the key is checked
      // before the content.
      QVERIFY(!QCoro::waitFor(store().uploadVehicleImage(103, {})));
      QCOMPARE(store().errorMessage(), QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
    }
    // Covers both refusals above: neither the oversized image nor the missing key led to a
    // request.
    QCOMPARE(requests(), before);

    QVERIFY(QCoro::waitFor(store().deleteVehicleImage(103)));
    // The service answers the second delete with a text, and that text is shown as it is.
    QVERIFY(!QCoro::waitFor(store().deleteVehicleImage(103))); // already gone: 404 with text
    QCOMPARE(store().errorMessage(), QStringLiteral("Nicht gefunden."));
  }

  void serviceRecordsAndTires() {
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    m_service.scriptNext(
        "POST", QStringLiteral("/api/vehicles/\\d+/service"),
        fake::Response::json(201, QJsonObject{{QStringLiteral("message"), QStringLiteral("ok")},
                                              {QStringLiteral("service_record_id"), 57}}));
    // The new record can affect more than the history, so the store loads vehicles, history and
    // tires afterwards. None of them was loaded before in this test, so the filled lists below
    // prove all three reloads.
    const auto id = QCoro::waitFor(store().createServiceRecord(
        104, {{QStringLiteral("service_type"), QStringLiteral("Inspektion")}}));
    QCOMPARE(id, 57);
    QVERIFY(!store().vehicles().isEmpty());
    QVERIFY(!store().serviceRecords().isEmpty());
    QCOMPARE(store().tireRecords().size(), 2);
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first().at(0).toString(), QStringLiteral("TELMOKAR.ServiceChanged"));
    QCOMPARE(posted.first().at(1).toMap().value(QStringLiteral("vehicleID")).toLongLong(), 104);

    m_service.scriptNext(
        "POST", QStringLiteral("/api/vehicles/\\d+/service"),
        fake::Response::json(201, QJsonObject{{QStringLiteral("message"), QStringLiteral("ok")}}));
    // Without an id in the answer the create counts as failed and no notification goes out, so the
    // count below is still 1.
    QVERIFY(!QCoro::waitFor(store().createServiceRecord(104, {})));
    QCOMPARE(store().serviceSaveErrorMessage(),
             QStringLiteral("Die Antwort des NAS konnte nicht gelesen werden."));
    QCOMPARE(posted.count(), 1);

    // Unlike the vehicle list, the history has no special wording for 401; it reports the status
    // number.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles/\\d+/service-history"),
                         errorJson(401, "nein"));
    QCoro::waitFor(store().loadServiceHistory(104));
    QCOMPARE(store().serviceErrorMessage(),
             QStringLiteral("Der Server antwortete mit Status 401."));
    QVERIFY(store().serviceRecords().isEmpty());

    // A failed tire load keeps the shown sets and says so in the tires' own error; the vehicle
    // list's error is not the tires' to set or clear.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles"),
                         fake::Response::error(500, QStringLiteral("Liste kaputt")));
    QCoro::waitFor(store().loadVehicles());
    const auto listError = store().errorMessage();
    QVERIFY(listError);
    // The set has an id but lacks its other members, so the answer cannot be decoded even though
    // status and JSON are fine.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles/\\d+/tires"),
                         fake::Response::raw(200, R"({"tires":[{"id":1}]})", "application/json"));
    QCoro::waitFor(store().loadTireRecords(104));
    QCOMPARE(store().tireRecords().size(), 2);
    QCOMPARE(store().tireErrorMessage(),
             QStringLiteral("Die Reifendaten konnten nicht geladen werden."));
    // The error is remembered together with its vehicle: asked about 104 it is there, asked about
    // 101 it is not. A page can therefore avoid showing a failure that belongs to another vehicle.
    QCOMPARE(store().tireErrorMessageOf(104), store().tireErrorMessage());
    QVERIFY(!store().tireErrorMessageOf(101));
    QCOMPARE(store().errorMessage(), listError);

    QVERIFY(QCoro::waitFor(
        store().createTireRecord(104, {{QStringLiteral("season"), QStringLiteral("winter")}})));
    // A successful create clears the tires' old error. The vehicle list's error must survive this
    // and the steps that follow.
    QVERIFY(!store().tireErrorMessage());
    QCOMPARE(store().errorMessage(), listError);
    QVERIFY(!QCoro::waitFor(store().createTireRecord(104, {})));
    QCOMPARE(store().tireErrorMessage(), QStringLiteral("Die Saison fehlt."));
    QCOMPARE(store().errorMessage(), listError);
    // A successful load also clears the tires' error, in this case the one about the missing
    // season.
    QCoro::waitFor(store().loadTireRecords(104));
    QVERIFY(!store().tireErrorMessage());
    QCOMPARE(store().errorMessage(), listError);
    {
      NoKey none;
      QVERIFY(!QCoro::waitFor(store().createTireRecord(104, {})));
      QCOMPARE(store().tireErrorMessage(),
               QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
      // The message must land only with the tires. Without this check, a missing key that was also
      // written to the service form's error would go unnoticed.
      QVERIFY(!store().serviceSaveErrorMessage() ||
              *store().serviceSaveErrorMessage() !=
                  QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
    }
  }

  void documents() {
    QCoro::waitFor(store().loadVehicleDocuments(101));
    QCOMPARE(store().vehicleDocuments().size(), 2);
    // The store remembers which vehicle its documents belong to, so a page can tell whether the
    // list is its own.
    QCOMPARE(store().vehicleDocumentsVehicleID(), 101);

    // 200 letters, but 400 bytes in UTF-8, which shows that the limit counts characters. With the
    // spaces added below the text is 203 long, so it fits only because it is trimmed before it is
    // counted.
    const QString title200(200, QChar(u'ä'));
    QVERIFY(QCoro::waitFor(store().uploadVehicleDocument(
        101, VehicleDocumentCategory::insurance,
        QStringLiteral("  ") + title200 + QStringLiteral(" "), QStringLiteral(" "),
        QStringLiteral("2026-01-31"), "%PDF", QStringLiteral("police.pdf"),
        QStringLiteral("application/pdf"))));
    QCOMPARE(store().vehicleDocuments().size(), 3);
    const auto upload =
        m_service.receivedFor("POST", QStringLiteral("/api/vehicles/101/documents")).last();
    const QByteArray type = upload.header("content-type");
    QVERIFY(type.startsWith("multipart/form-data; boundary=Boundary-"));
    // The boundary is taken from the request itself, so the expected body can be built without
    // knowing it beforehand.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // Compared byte for byte, because multipart depends on exact line ends and on the closing
    // "--". The blank argument after the title gets no part at all, while the date does, and the
    // file comes last.
    QCOMPARE(
        upload.body,
        "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"category\"\r\n\r\ninsurance\r\n"
            "--" +
            boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" +
            title200.toUtf8() +
            "\r\n"
            "--" +
            boundary +
            "\r\nContent-Disposition: form-data; name=\"valid_until\"\r\n\r\n2026-01-31\r\n"
            "--" +
            boundary +
            "\r\nContent-Disposition: form-data; name=\"document\"; filename=\"police.pdf\"\r\n"
            "Content-Type: application/pdf\r\n\r\n%PDF\r\n--" +
            boundary + "--\r\n");

    // From here on nothing may be sent: a title of 201 characters and a file one byte over the
    // limit are both refused locally.
    const qsizetype before = requests();
    QVERIFY(!QCoro::waitFor(store().uploadVehicleDocument(
        101, VehicleDocumentCategory::other, title200 + "a", {}, {}, "x", QStringLiteral("a.pdf"),
        QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Der Titel ist erforderlich (maximal 200 Zeichen)."));
    QVERIFY(!QCoro::waitFor(
        store().uploadVehicleDocument(101, VehicleDocumentCategory::other, QStringLiteral("T"), {},
                                      {}, QByteArray(VehicleStore::kMaxUploadBytes + 1, 'x'),
                                      QStringLiteral("a.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Das Dokument darf höchstens 15 MB groß sein."));
    QCOMPARE(requests(), before);

    // An upload is confirmed only by 201. Here the id is fine but the status is 200, so the
    // message names the status.
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::json(200, QJsonObject{{QStringLiteral("id"), 5}}));
    QVERIFY(!QCoro::waitFor(store().uploadVehicleDocument(
        101, VehicleDocumentCategory::other, QStringLiteral("T"), {}, {}, "x",
        QStringLiteral("a.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Das Dokument wurde vom Server nicht bestätigt (HTTP 200)."));
    // Now the status is right but 0 is not a usable id. The message leaves out the status because
    // it was not the problem.
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::json(201, QJsonObject{{QStringLiteral("id"), 0}}));
    QVERIFY(!QCoro::waitFor(store().uploadVehicleDocument(
        101, VehicleDocumentCategory::other, QStringLiteral("T"), {}, {}, "x",
        QStringLiteral("a.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Das Dokument wurde vom Server nicht bestätigt."));

    // Stored, but the list did not reload: say both, keep the old list.
    m_service.scriptNext("GET", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::raw(500, ""));
    // True because the document is stored; only the list is out of date, and the message says so.
    QVERIFY(QCoro::waitFor(store().uploadVehicleDocument(
        101, VehicleDocumentCategory::other, QStringLiteral("T"), {}, {}, "x",
        QStringLiteral("a.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Das Dokument wurde gespeichert, die Dokumentliste konnte aber nicht "
                            "aktualisiert werden."));
    QCOMPARE(store().vehicleDocumentsVehicleID(), 101);
    // The flag must be down again after all the refusals and failures above, or the page would
    // stay locked.
    QVERIFY(!store().isProcessingDocument());

    const qint64 first = store().vehicleDocuments().first().id;
    const auto bytes = QCoro::waitFor(store().downloadVehicleDocument(first));
    QVERIFY(bytes && bytes->startsWith("%PDF"));
    QCOMPARE(lastRequest().header("accept"), QByteArray("application/pdf,image/jpeg,image/png"));
    // A delete reloads the documents, so the last request is the GET and the removed id is gone
    // from the list.
    QVERIFY(QCoro::waitFor(store().deleteVehicleDocument(first, 101)));
    QCOMPARE(lastRequest().path, QStringLiteral("/api/vehicles/101/documents"));
    QVERIFY(std::none_of(store().vehicleDocuments().begin(), store().vehicleDocuments().end(),
                         [&](const VehicleDocument &d) { return d.id == first; }));
  }

  // The server's text is used when something is left of it after trimming, otherwise a fixed
  // sentence. Only 200 with the exact word "completed" is accepted: "Completed" is refused, and so
  // is 201, whose number is added to the message.
  void documentAnalysis_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("failed blank")
        << fake::Response::json(200,
                                QJsonObject{{QStringLiteral("status"), QStringLiteral("failed")},
                                            {QStringLiteral("error"), QStringLiteral("  ")}})
        << "Das Dokument konnte nicht automatisch analysiert werden.";
    QTest::newRow("failed trimmed")
        << fake::Response::json(
               200, QJsonObject{{QStringLiteral("status"), QStringLiteral("failed")},
                                {QStringLiteral("error"), QStringLiteral(" Unlesbar ")}})
        << "Unlesbar";
    QTest::newRow("case differs") << fake::Response::json(
                                         200, QJsonObject{{QStringLiteral("status"),
                                                           QStringLiteral("Completed")}})
                                  << "Die KI-Analyse wurde vom Server nicht bestätigt.";
    QTest::newRow("201") << fake::Response::json(201, QJsonObject{{QStringLiteral("status"),
                                                                   QStringLiteral("completed")}})
                         << "Die KI-Analyse wurde vom Server nicht bestätigt (HTTP 201).";
    QTest::newRow("undecodable") << fake::Response::raw(200, "nope", "text/plain")
                                 << "Die KI-Analyse wurde vom Server nicht bestätigt.";
  }

  void documentAnalysis() {
    QFETCH(fake::Response, answer);
    QFETCH(QString, message);
    // The first call gets the demo answer and must succeed, so the failure that follows can only
    // come from the scripted answer.
    const auto good = QCoro::waitFor(store().analyzeVehicleDocument(
        101, "%PDF", QStringLiteral("a.pdf"), QStringLiteral("application/pdf")));
    QVERIFY(good);
    QCOMPARE(good->vehicleMatch, QStringLiteral("match"));
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents/analyze"), answer);
    QVERIFY(!QCoro::waitFor(store().analyzeVehicleDocument(101, "%PDF", QStringLiteral("a.pdf"),
                                                           QStringLiteral("application/pdf"))));
    QCOMPARE(store().vehicleDocumentAnalysisErrorMessage(), message);
    // Analysis failures have their own message and must not show up as an error of the document
    // list.
    QVERIFY(!store().documentErrorMessage() || *store().documentErrorMessage() != message);
  }

  void serviceInspectionReport() {
    const qint64 record =
        m_service
            .state(QStringLiteral(
                "vehicles"))[QStringLiteral("service_records")][0][QStringLiteral("id")]
            .toInteger();
    // Taken from the same record as the id above, so the two belong together and the history
    // reloaded later contains the record.
    const qint64 vehicle =
        m_service
            .state(QStringLiteral(
                "vehicles"))[QStringLiteral("service_records")][0][QStringLiteral("vehicle_id")]
            .toInteger();
    QVERIFY(QCoro::waitFor(store().uploadServiceInspectionReport(
        record, vehicle, "%PDF", QStringLiteral("hu.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(lastRequest().path, QStringLiteral("/api/vehicles/%1/service-history").arg(vehicle));
    // The path comes from the reloaded history, which is how the store learns that a report now
    // exists.
    QVERIFY(store().serviceRecords().first().inspectionReportPath);
    const auto report = QCoro::waitFor(store().downloadServiceInspectionReport(record));
    QVERIFY(report && report->startsWith("%PDF"));

    // The status is right but the answer names the next record. The store compares the id with the
    // one it sent, so a confirmation for another record does not count.
    m_service.scriptNext(
        "POST", QStringLiteral("/api/service-records/\\d+/inspection-report"),
        fake::Response::json(
            200, QJsonObject{{QStringLiteral("service_record_id"), record + 1},
                             {QStringLiteral("inspection_report_path"), QStringLiteral("x.pdf")}}));
    QVERIFY(!QCoro::waitFor(store().uploadServiceInspectionReport(
        record, vehicle, "%PDF", QStringLiteral("hu.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Der Prüfbericht wurde vom Server nicht bestätigt."));
    // Here 200 is the expected status and 201 is refused, the reverse of the document upload.
    m_service.scriptNext("POST", QStringLiteral("/api/service-records/\\d+/inspection-report"),
                         fake::Response::json(201, QJsonObject{}));
    QVERIFY(!QCoro::waitFor(store().uploadServiceInspectionReport(
        record, vehicle, "%PDF", QStringLiteral("hu.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Der Prüfbericht wurde vom Server nicht bestätigt (HTTP 201)."));
    // An empty file is turned down with a message of its own.
    QVERIFY(!QCoro::waitFor(store().uploadServiceInspectionReport(
        record, vehicle, {}, QStringLiteral("hu.pdf"), QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(), QStringLiteral("Die ausgewählte Datei ist leer."));

    QVERIFY(QCoro::waitFor(store().deleteServiceInspectionReport(record, vehicle)));
    // The successful delete has cleared the message about the empty file.
    QVERIFY(!store().documentErrorMessage());
  }

  // Goes through the life of one event: create, attach a receipt, fetch it, remove it, remove the
  // event. Two answers follow that look successful but do not confirm the right thing.
  void energyEvents() {
    EnergyEventInput input;
    input.vehicleID = 102;
    input.eventType = QStringLiteral("fuel");
    input.occurredAt = QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9));
    // Set although this kind of event does not send it; the check further down makes sure the body
    // has no "mileage".
    input.mileage = 50123;
    input.energyType = QStringLiteral("diesel");
    // parsePlain returns an optional. The quantity is required and therefore unwrapped, while the
    // total may be missing and takes the optional as it is.
    input.quantity = *platform::Decimal::parsePlain(u"42.5");
    input.unit = QStringLiteral("l");
    input.totalCost = platform::Decimal::parsePlain(u"83.26");
    input.isFull = true;
    input.archiveReceipt = true;
    const auto id = QCoro::waitFor(store().createEnergyEvent(input));
    QVERIFY(id);
    // Amounts go out as JSON numbers with exactly the digits given.
    QVERIFY(lastRequest().body.contains("\"quantity\":42.5"));
    QVERIFY(lastRequest().body.contains("\"total_cost\":83.26"));
    const QJsonObject sent = lastRequest().json();
    QCOMPARE(sent.value(QStringLiteral("occurred_at")).toString(),
             QStringLiteral("2025-03-03 14:05:09"));
    // Both flags travel as the number 1, not as JSON true.
    QCOMPARE(sent.value(QStringLiteral("is_full")).toInt(), 1);
    QCOMPARE(sent.value(QStringLiteral("archive_receipt")).toInt(), 1);
    QVERIFY(!sent.contains(QStringLiteral("mileage")));
    // A price that was not given is sent as null. The second half of the check is needed because
    // value() gives a non-null "undefined" only for an absent key, and the key has to be there.
    QVERIFY(sent.value(QStringLiteral("unit_price")).isNull() &&
            sent.contains(QStringLiteral("unit_price")));

    // The hex escape ends at the P, which is not a hex digit, so the data is one byte 0x89
    // followed by "PNG".
    QVERIFY(QCoro::waitFor(store().uploadEnergyReceipt(*id, "\x89PNG", QStringLiteral("beleg.png"),
                                                       QStringLiteral("image/png"), true)));
    // The last argument of the upload, true, becomes a form part with the value 1.
    QVERIFY(lastRequest().body.contains("name=\"skip_analysis\"\r\n\r\n1\r\n"));
    QVERIFY(QCoro::waitFor(store().downloadEnergyReceipt(*id)));
    QVERIFY(QCoro::waitFor(store().deleteEnergyReceipt(*id)));
    QVERIFY(QCoro::waitFor(store().deleteEnergyEvent(*id)));

    // Id and type are fine, but creating an event must be answered with 201, so 200 is refused.
    m_service.scriptNext(
        "POST", QStringLiteral("/api/energy-events"),
        fake::Response::json(200,
                             QJsonObject{{QStringLiteral("energy_event_id"), 5},
                                         {QStringLiteral("event_type"), QStringLiteral("fuel")}}));
    QVERIFY(!QCoro::waitFor(store().createEnergyEvent(input)));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Der Energievorgang wurde vom Server nicht bestätigt (HTTP 200)."));
    // The receipt was sent for event 2 and the answer names event 1, so it does not confirm this
    // upload.
    m_service.scriptNext(
        "POST", QStringLiteral("/api/energy-events/\\d+/receipt"),
        fake::Response::json(200,
                             QJsonObject{{QStringLiteral("energy_event_id"), 1},
                                         {QStringLiteral("receipt_path"), QStringLiteral("a")}}));
    QVERIFY(!QCoro::waitFor(store().uploadEnergyReceipt(2, "x", QStringLiteral("b.png"),
                                                        QStringLiteral("image/png"), false)));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Der Energiebeleg wurde vom Server nicht bestätigt."));
  }

  // The body carries each figure as a JSON number with exactly the digits given; a figure a
  // JSON number cannot carry is refused before anything is sent, never rounded.
  void energyFiguresAreSentExactly_data() {
    QTest::addColumn<QString>("figure");
    // Left empty in a row where the figure must be refused; the test branches on that.
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("cents") << QStringLiteral("83.26") << QByteArray("83.26");
    // 0.1 has no exact binary form, so a detour through a double could show up as extra digits.
    QTest::newRow("not binary") << QStringLiteral("0.1") << QByteArray("0.1");
    QTest::newRow("price per litre") << QStringLiteral("1.959") << QByteArray("1.959");
    // Zeros at the end carry no value and are dropped: 42.000 goes out as 42.
    QTest::newRow("whole") << QStringLiteral("42.000") << QByteArray("42");
    // 13 digits before the point and 2 after it make 15, which is still sent in full.
    QTest::newRow("fifteen digits")
        << QStringLiteral("1234567890123.45") << QByteArray("1234567890123.45");
    // 18 significant digits, too many to be sent exactly. The next row also has 18, but 17 of them
    // stand before the point, so the limit applies to all digits and not just to the decimals.
    QTest::newRow("too many digits") << QStringLiteral("1.23456789012345678") << QByteArray();
    QTest::newRow("too many digits, large")
        << QStringLiteral("12345678901234567.8") << QByteArray();
  }
  void energyFiguresAreSentExactly() {
    QFETCH(QString, figure);
    QFETCH(QByteArray, written);
    const platform::Decimal amount = *platform::Decimal::parsePlain(figure);
    // The same figure is tried in each of the three amount fields, so none of them can have a
    // looser rule than the others.
    for (const QByteArray key :
         {QByteArray("quantity"), QByteArray("unit_price"), QByteArray("total_cost")}) {
      EnergyEventInput input;
      input.vehicleID = 102;
      input.eventType = QStringLiteral("fuel");
      input.occurredAt = QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9));
      input.energyType = QStringLiteral("diesel");
      // A plain quantity for the rounds that test a price or a total; the round for "quantity"
      // replaces it.
      input.quantity = platform::Decimal::fromInt(10);
      input.unit = QStringLiteral("l");
      if (key == "quantity") input.quantity = amount;
      if (key == "unit_price") input.unitPrice = amount;
      if (key == "total_cost") input.totalCost = amount;
      const qsizetype before = requests();
      const auto id = QCoro::waitFor(store().createEnergyEvent(input));
      if (written.isEmpty()) {
        QVERIFY2(!id, key.constData());
        QCOMPARE(store().documentErrorMessage(),
                 QStringLiteral("Menge, Preis oder Betrag hat zu viele Stellen."));
        QCOMPARE(requests(), before);
        // Nothing was created in this case, so there is no event to delete.
        continue;
      }
      QVERIFY2(id, key.constData());
      // The comma marks the end of the number. Without it, 83.26 would also match a body that says
      // 83.261.
      QVERIFY2(lastRequest().body.contains("\"" + key + "\":" + written + ","),
               lastRequest().body.constData());
      // Removes the event again, so the rounds leave the demo data as they found it.
      QVERIFY(QCoro::waitFor(store().deleteEnergyEvent(*id)));
    }
  }

  void receiptAnalysis() {
    const qsizetype before = requests();
    // A PDF is allowed as a stored document but not for receipt recognition, and it is refused
    // before anything is sent.
    QVERIFY(!QCoro::waitFor(store().analyzeEnergyReceipt("%PDF", QStringLiteral("a.pdf"),
                                                         QStringLiteral("application/pdf"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Für die Belegerkennung sind nur JPEG und PNG zulässig."));
    QCOMPARE(requests(), before);

    // The type is matched without regard to case and written in lower case into the form part, as
    // the check on the body shows.
    const auto analysis = QCoro::waitFor(store().analyzeEnergyReceipt(
        "\xFF\xD8", QStringLiteral("b.jpg"), QStringLiteral("IMAGE/JPEG")));
    QVERIFY(analysis);
    // Compared as decimals, so the digits must agree exactly. The figures fit together: 648.62
    // times 1.689 is 1095.51918, rounded 1095.52.
    QCOMPARE(analysis->quantity, platform::Decimal::parsePlain(u"648.62"));
    QCOMPARE(analysis->unitPrice, platform::Decimal::parsePlain(u"1.689"));
    QCOMPARE(analysis->totalCost, platform::Decimal::parsePlain(u"1095.52"));
    QVERIFY(lastRequest().body.contains("Content-Type: image/jpeg\r\n"));

    m_service.scriptNext(
        "POST", QStringLiteral("/api/energy-events/receipt-analysis"),
        fake::Response::json(202, QJsonObject{{QStringLiteral("status"), QStringLiteral("failed")},
                                              {QStringLiteral("error"), QString()}}));
    QVERIFY(!QCoro::waitFor(
        store().analyzeEnergyReceipt("x", QStringLiteral("b.png"), QStringLiteral("image/png"))));
    QCOMPARE(store().documentErrorMessage(), QString()); // the empty text as sent
    // With no error member at all, the store falls back to its own sentence.
    m_service.scriptNext("POST", QStringLiteral("/api/energy-events/receipt-analysis"),
                         fake::Response::json(200, QJsonObject{{QStringLiteral("status"),
                                                                QStringLiteral("failed")}}));
    QVERIFY(!QCoro::waitFor(
        store().analyzeEnergyReceipt("x", QStringLiteral("b.png"), QStringLiteral("image/png"))));
    QCOMPARE(store().documentErrorMessage(),
             QStringLiteral("Der Beleg konnte nicht automatisch gelesen werden."));
  }

  void downloads() {
    // Photo 41 is only read here; the deletions test removes 42, so the two do not get in each
    // other's way.
    const auto photo = QCoro::waitFor(store().downloadDamagePhoto(41));
    QVERIFY(photo && photo->startsWith("\x89PNG"));
    QCOMPARE(lastRequest().header("accept"), QByteArray("image/jpeg,image/png"));
    QVERIFY(QCoro::waitFor(store().downloadLegacyInspectionReportFile(101)));
    QVERIFY(QCoro::waitFor(store().downloadLegacyInspectionReport(101)));

    m_service.scriptNext("GET", QStringLiteral("/api/service-records/\\d+/receipt"),
                         fake::Response::raw(200, "", "application/pdf"));
    // An empty file is a successful download. The optional tells the two apart: it holds zero
    // bytes here and holds nothing after a failure.
    const auto empty = QCoro::waitFor(store().downloadServiceReceipt(1));
    QVERIFY(empty && empty->isEmpty());

    // The HTML body gives no usable text, so the number is shown. The unknown photo 999 below also
    // ends in 404, but with a text from the service, which is shown instead.
    m_service.scriptNext("GET", QStringLiteral("/api/damages/\\d+/photo"),
                         fake::Response::raw(404, "<html>"));
    QVERIFY(!QCoro::waitFor(store().downloadDamagePhoto(41)));
    QCOMPARE(store().documentErrorMessage(), QStringLiteral("Serverfehler 404."));
    QVERIFY(!QCoro::waitFor(store().downloadDamagePhoto(999)));
    QCOMPARE(store().documentErrorMessage(), QStringLiteral("Nicht gefunden."));
    {
      UnreachableService down;
      // No answer means neither a status nor a text, so the message names the thing that could not
      // be loaded.
      QVERIFY(!QCoro::waitFor(store().downloadDamagePhoto(41)));
      QCOMPARE(store().documentErrorMessage(),
               QStringLiteral("Das Schadensfoto konnte nicht geladen werden."));
    }
    QVERIFY(!store().isProcessingDocument());

    // A path that would carry the key to another host is refused without a request.
    const qsizetype before = requests();
    // Put straight after a base address with host and port, the @ would turn that part into user
    // information and make the text behind it the host.
    QVERIFY(!QCoro::waitFor(store().downloadFile(QStringLiteral("@evil.example/api/x"),
                                                 "application/pdf", QStringLiteral("x"))));
    QCOMPARE(store().documentErrorMessage(), QStringLiteral("Die Serveradresse ist ungültig."));
    QCOMPARE(requests(), before);
  }

  void deletions() {
    QVERIFY(QCoro::waitFor(store().deleteDamagePhoto(42)));
    QVERIFY(!QCoro::waitFor(store().deleteDamagePhoto(42)));
    QCOMPARE(store().documentErrorMessage(), QStringLiteral("Nicht gefunden."));
    // The scripted 404 answers in place of the demo data, so export 61 is still there and the
    // second delete succeeds.
    m_service.scriptNext("DELETE", QStringLiteral("/api/exports/\\d+"),
                         fake::Response::raw(404, ""));
    QVERIFY(!QCoro::waitFor(store().deleteExport(61)));
    QCOMPARE(store().documentErrorMessage(), QStringLiteral("Serverfehler 404."));
    QVERIFY(QCoro::waitFor(store().deleteExport(61)));
    {
      UnreachableService down;
      QVERIFY(!QCoro::waitFor(store().deleteServiceReceipt(1, 101)));
      QCOMPARE(store().documentErrorMessage(),
               QStringLiteral("Der Werkstattbeleg konnte nicht gelöscht werden."));
    }
    {
      NoKey none;
      // As with the vehicle list, a missing key ends the call before the busy flag is raised, so
      // no signal is sent.
      QSignalSpy busy(&store(), &VehicleStore::isProcessingDocumentChanged);
      QVERIFY(!QCoro::waitFor(store().deleteEnergyReceipt(1)));
      QCOMPARE(busy.count(), 0);
      QCOMPARE(store().documentErrorMessage(),
               QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."));
    }
    // Old inspection reports hang on the vehicle itself, so deleting one reloads the vehicle list.
    // The list was not loaded before in this test, so entries in it prove the reload.
    QVERIFY(QCoro::waitFor(store().deleteLegacyInspectionReport(101)));
    QVERIFY(!store().vehicles().isEmpty());
    QVERIFY(!store().vehicles().first().inspectionReportPath);
  }
};

// Creates a QCoreApplication, whose event loop the network and waitFor need, without requiring a
// display. The .moc include below is needed because the class with Q_OBJECT is defined in a source
// file.
QTEST_GUILESS_MAIN(VehicleStoreTest)
#include "tst_vehiclestore.moc"
