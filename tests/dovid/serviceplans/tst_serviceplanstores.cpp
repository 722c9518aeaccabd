/*
 * Checks the service plan client and its two stores, one for plan lists and one for notes, against
 * a fake HTTP service. The client tests await a call and then inspect the request the service
 * recorded; the store tests script the next answer, start a load and look at the store's contents,
 * errors and loading ids. For the races an answer is held until heldCount shows that its request
 * has arrived, then a newer load, a reset or a deletion takes place, and the answer is released
 * afterwards. Requests without a script are answered from the demo fleet set up in initTestCase.
 */
#include "accounts.h"
#include "app/session/localdatawipe.h"
#include "dovid/serviceplans/serviceplanapi.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/vehicledata/vehicle.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

namespace {

// Builds one plan as the service lists it. The date is fixed and the note is an explicit null, so
// each plan decoded from here also covers a null optional member.
QJsonObject planJson(qint64 id, qint64 vehicleID, const QString &status,
                     const QString &title = QStringLiteral("Inspektion")) {
  return QJsonObject{{"id", id},         {"vehicle_id", vehicleID},
                     {"title", title},   {"planned_date", "2026-07-01"},
                     {"status", status}, {"note", QJsonValue::Null}};
}

fake::Response plansAnswer(const QJsonArray &plans) {
  return fake::Response::json(200, QJsonObject{{"service_plans", plans}});
}

// The single-plan answer takes any JSON value because the service may send null in place of a
// plan; vehicleWithoutPlanOrFailureIsAskedAgain relies on that.
fake::Response noteAnswer(const QJsonValue &plan) {
  return fake::Response::json(200, QJsonObject{{"service_plan", plan}});
}

// Kept back by the service until the test releases it.
fake::Response held(fake::Response response) {
  response.held = true;
  return response;
}

// The source "plan" is what makes the note store ask for this vehicle at all. Date and mileage are
// parameters because a change in either gives the vehicle a new note signature.
Vehicle planVehicle(qint64 id, const QString &date, qint64 mileage) {
  Vehicle vehicle;
  vehicle.id = id;
  vehicle.name = QStringLiteral("Fahrzeug %1").arg(id);
  vehicle.nextServiceDate = date;
  vehicle.nextServiceMileage = mileage;
  vehicle.nextServiceDateSource = QStringLiteral("plan");
  return vehicle;
}

// The two paths differ in the final s alone: the plural returns the vehicle's list, the singular
// one plan with its note. A script set for the wrong pattern would leave the request to the demo
// data.
const QString kPlansPattern = QStringLiteral("/api/vehicles/\\d+/service-plans");
const QString kNotePattern = QStringLiteral("/api/vehicles/\\d+/service-plan");

// Runs the event loop until the condition holds, for at most 5 seconds. It returns false on
// timeout, so callers wrap it in QVERIFY; otherwise the test would go on with the answer still
// outstanding.
bool waitUntil(const std::function<bool()> &done) {
  return QTest::qWaitFor(done, 5000);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the test of the same name, which then runs once per row.
class ServicePlanStoresTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Declared after the service, so it is destroyed first, while the service still exists. It also
  // outlives the stores that the tests create as locals.
  QNetworkAccessManager m_network;

  // Counts the note requests for one vehicle since init last cleared the record, so the numbers
  // compared below are totals within the running test.
  qsizetype noteRequests(qint64 vehicleID) const {
    return m_service
        .receivedFor("GET", QStringLiteral("/api/vehicles/%1/service-plan").arg(vehicleID))
        .size();
  }

private Q_SLOTS:
  // Test mode comes first so that paths looked up while the demo fleet is set up already point to
  // the test locations and not to the user's own data.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }
  void init() { m_service.clearReceived(); }

  // ---- Client --------------------------------------------------------------------------

  void requestsCarryKeyAndJson() {
    QObject owner;
    const ServicePlanListResult list =
        QCoro::waitFor(ServicePlanAPI::fetchPlans(m_network, 101, &owner));
    QVERIFY(!list.error);
    // last() is the request just awaited. It is copied here, before the next call adds its own
    // entry to the record.
    const fake::Request get = m_service.received().last();
    QCOMPARE(get.path, QStringLiteral("/api/vehicles/101/service-plans"));
    // The expected key is trimmed as well, so blanks around the value in the environment do not
    // count as a difference.
    QCOMPARE(get.apiKey(), QString::fromUtf8(qgetenv("KD_API_KEY")).trimmed());
    QCOMPARE(get.header("accept"), QByteArray("application/json"));

    const QJsonObject body =
        ServicePlanAPI::servicePlanBody(QStringLiteral("Reifen"), std::nullopt, 99000, QString());
    QVERIFY(!QCoro::waitFor(ServicePlanAPI::createPlan(m_network, 102, body, &owner)).error);
    const fake::Request post = m_service.received().last();
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.path, QStringLiteral("/api/vehicles/102/service-plans"));
    QCOMPARE(post.header("content-type"), QByteArray("application/json"));
    QCOMPARE(post.json(), body);

    // The new plan is listed; discarding it sends the status alone.
    const auto after = QCoro::waitFor(ServicePlanAPI::fetchPlans(m_network, 102, &owner));
    QVERIFY(!after.error);
    // The plan just created is the only one: vehicle 102 has none in the demo data. A test placed
    // earlier that adds a plan there would break this count.
    QCOMPARE(after.plans.size(), 1);
    QCOMPARE(after.plans[0].title, QStringLiteral("Reifen"));
    QCOMPARE(after.plans[0].plannedMileage, std::optional<qint64>(99000));
    const QJsonObject discard = ServicePlanAPI::statusBody(kServicePlanCancelled);
    QVERIFY(
        !QCoro::waitFor(ServicePlanAPI::updatePlan(m_network, after.plans[0].id, discard, &owner))
             .error);
    const fake::Request put = m_service.received().last();
    QCOMPARE(put.method, QByteArray("PUT"));
    // An existing plan is addressed by its own id, without the vehicle in the path, unlike listing
    // and creating.
    QCOMPARE(put.path, QStringLiteral("/api/service-plans/%1").arg(after.plans[0].id));
    QCOMPARE(put.json(), (QJsonObject{{"status", "cancelled"}}));
    const auto discarded = QCoro::waitFor(ServicePlanAPI::fetchPlans(m_network, 102, &owner));
    // Discarding is a change of status and not a deletion: the plan stays in the list, which is
    // why the store has to look at the status to find the open one.
    QCOMPARE(discarded.plans[0].status, kServicePlanCancelled);
  }

  // Each row pairs an answer with the text shown to the user. The service's own error text wins;
  // without a readable one, the general text names the HTTP status.
  void failureTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("text");
    QTest::newRow("server text") << 422 << QByteArray(R"({"error": "Titel zu lang"})") << false
                                 << QStringLiteral("Titel zu lang");
    QTest::newRow("status only") << 500 << QByteArray("<html>") << false
                                 << QStringLiteral(
                                        "Die Serviceplanung konnte nicht verarbeitet werden "
                                        "(HTTP 500).");
    QTest::newRow("401") << 401 << QByteArray() << false
                         << QStringLiteral(
                                "Die Serviceplanung konnte nicht verarbeitet werden (HTTP 401).");
    // The status is 200, but a number stands where the list belongs. That is a failure to read the
    // answer, with a text of its own and no status in it.
    QTest::newRow("undecodable") << 200 << QByteArray(R"({"service_plans": 3})") << false
                                 << QStringLiteral(
                                        "Die Serviceplanung konnte nicht gelesen werden.");
    QTest::newRow("connection dropped") << 200 << QByteArray() << true
                                        << QStringLiteral("Der Server hat die Verbindung vorzeitig "
                                                          "geschlossen.");
  }

  void failureTexts() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(QString, text);
    fake::Response response = fake::Response::raw(status, body, "application/json");
    // With the connection dropped, the status 200 of that row no longer matters: the expected text
    // speaks of the closed connection.
    response.dropConnection = drop;
    m_service.scriptNext("GET", kPlansPattern, response);
    QObject owner;
    const auto result = QCoro::waitFor(ServicePlanAPI::fetchPlans(m_network, 101, &owner));
    QVERIFY(result.error);
    QCOMPARE(result.error->text(), text);
  }

  void noKeySendsNothing() {
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    EnvValue blank("KD_API_KEY", "  ");
    // The key may still be cached from an earlier test, so the cache is dropped after the variable
    // has been set to blanks. The other way round, a lookup in between could cache the old key
    // again.
    dropCachedAPIKey();
    QObject owner;
    const auto result = QCoro::waitFor(ServicePlanAPI::fetchPlans(m_network, 101, &owner));
    QVERIFY(result.error);
    QCOMPARE(result.error->kind, ServicePlanError::Kind::notConfigured);
    QCOMPARE(result.error->text(),
             QStringLiteral("Server oder API-Zugang ist nicht konfiguriert."));
    // The missing key is noticed before anything is sent, so the service has recorded no request
    // since init.
    QVERIFY(m_service.received().isEmpty());

    // The store reports the same state under the vehicle's id, with its own text constant. The
    // loading mark must go too, although no request was ever made.
    ServicePlanListStore store(m_network);
    QCoro::waitFor(store.load(101));
    QCOMPARE(store.errors().value(101), kServicePlanNotConfiguredText);
    QVERIFY(store.loadingIDs().isEmpty());
  }

  // ---- List store ----------------------------------------------------------------------

  void listStoreLoadsAndFindsTheOpenPlan() {
    ServicePlanListStore store(m_network);
    // Before the first load the result is nullopt and not an empty list, so a caller can tell "not
    // loaded yet" from "has no plans".
    QCOMPARE(store.plansForVehicle(7), std::nullopt);
    QCOMPARE(store.openPlan(7), std::nullopt);
    m_service.scriptNext(
        "GET", kPlansPattern,
        plansAnswer({planJson(1, 7, "cancelled"), planJson(2, 7, "Open"),
                     planJson(3, 7, "open", "Erste offene"), planJson(4, 7, "open")}));
    QSignalSpy loading(&store, &ServicePlanListStore::loadingIDsChanged);
    auto task = store.load(7);
    // Checked before the event loop runs again: load marks the vehicle at once, so a view can show
    // progress from the moment of the call.
    QVERIFY(store.loadingIDs().contains(7));
    QCoro::waitFor(std::move(task));
    QVERIFY(store.loadingIDs().isEmpty());
    // One signal for adding vehicle 7 and one for removing it.
    QCOMPARE(loading.size(), 2);
    QCOMPARE(store.plansForVehicle(7)->size(), 4);
    // Exactly "open": neither the discarded plan nor the differently spelled status.
    QCOMPARE(store.openPlan(7)->id, 3);
  }

  void failedLoadKeepsPlansUntilTheNextSuccess() {
    ServicePlanListStore store(m_network);
    m_service.scriptNext("GET", kPlansPattern, plansAnswer({planJson(1, 7, "open")}));
    QCoro::waitFor(store.load(7));
    m_service.scriptNext("GET", kPlansPattern,
                         fake::Response::error(500, QStringLiteral("kaputt")));
    QCoro::waitFor(store.load(7));
    // The error is kept beside the plans of the last good load, so a short outage does not empty
    // what is shown.
    QCOMPARE(store.errors().value(7), QStringLiteral("kaputt"));
    QCOMPARE(store.plansForVehicle(7)->size(), 1);
    // An empty list is a success like any other: it clears the error and replaces the old plan,
    // leaving a list of size 0 and not nullopt.
    m_service.scriptNext("GET", kPlansPattern, plansAnswer({}));
    QCoro::waitFor(store.load(7));
    QVERIFY(!store.errors().contains(7));
    QCOMPARE(store.plansForVehicle(7)->size(), 0);
  }

  // In both rows the older load finishes last. Neither its plans nor its error may replace what
  // the newer load has stored.
  void overlappingLoadsNewestDecides_data() {
    QTest::addColumn<bool>("olderFails");
    QTest::newRow("older answer has other plans") << false;
    QTest::newRow("older answer fails") << true;
  }

  void overlappingLoadsNewestDecides() {
    QFETCH(bool, olderFails);
    ServicePlanListStore store(m_network);
    fake::Response older = olderFails ? fake::Response::error(500, QStringLiteral("alt"))
                                      : plansAnswer({planJson(1, 7, "open")});
    m_service.scriptNext("GET", kPlansPattern, held(older));
    auto slow = store.load(7);
    // Once the answer is held, the first script has been used up. Without this wait the second
    // script could be set while the older request is still on its way, and which load gets which
    // answer would be open.
    QVERIFY(waitUntil([&] { return m_service.heldCount() == 1; }));
    m_service.scriptNext("GET", kPlansPattern, plansAnswer({planJson(2, 7, "open")}));
    QCoro::waitFor(store.load(7));
    QCOMPARE(store.plansForVehicle(7)->first().id, 2);
    // The older load still runs: the vehicle is still loading.
    QVERIFY(store.loadingIDs().contains(7));

    QCOMPARE(m_service.releaseHeld(), 1);
    // Awaiting the older load to its end makes sure its answer has been handled before the checks;
    // plan 2 must still be there and not plan 1.
    QCoro::waitFor(std::move(slow));
    QCOMPARE(store.plansForVehicle(7)->size(), 1);
    QCOMPARE(store.plansForVehicle(7)->first().id, 2);
    QVERIFY(store.errors().isEmpty());
    QVERIFY(store.loadingIDs().isEmpty());
  }

  void resetDropsAnswersOfTheSignedOutAccount() {
    ServicePlanListStore store(m_network);
    m_service.scriptNext("GET", kPlansPattern, plansAnswer({planJson(1, 7, "open")}));
    QCoro::waitFor(store.load(7));
    m_service.scriptNext("GET", kPlansPattern, held(plansAnswer({planJson(9, 7, "open")})));
    auto late = store.load(7);
    QVERIFY(waitUntil([&] { return m_service.heldCount() == 1; }));
    store.reset();
    QVERIFY(store.plans().isEmpty());
    // The loading mark goes with the reset, although the request is still waiting at the service.
    QVERIFY(store.loadingIDs().isEmpty());
    QCOMPARE(m_service.releaseHeld(), 1);
    // The late answer carries plan 9. The load ends normally, but its result belongs to the state
    // before the reset and is dropped without an error or a loading mark.
    QCoro::waitFor(std::move(late));
    QVERIFY(store.plans().isEmpty());
    QVERIFY(store.errors().isEmpty());
    QVERIFY(store.loadingIDs().isEmpty());
  }

  void storeDeletedDuringLoadIsLeftAlone() {
    // Created with new so that it can be deleted in the middle of a load.
    auto *store = new ServicePlanListStore(m_network);
    m_service.scriptNext("GET", kPlansPattern, held(plansAnswer({planJson(1, 7, "open")})));
    // The returned task is discarded and the load goes on regardless, as the held answer shows.
    store->load(7);
    QVERIFY(waitUntil([&] { return m_service.heldCount() == 1; }));
    delete store;
    // The store's request went with it: once every connection is closed, its answer can reach
    // no one.
    m_service.releaseHeld();
    // Kept-alive connections would otherwise stay open for reuse, and the count might not reach
    // zero within the wait.
    m_network.clearConnectionCache();
    QVERIFY(waitUntil([&] { return m_service.openConnections() == 0; }));
  }

  // ---- Note store ----------------------------------------------------------------------

  void notesAreLoadedOncePerSignature() {
    ServicePlanNoteStore store(m_network);
    // No source is set for the next service date, so refresh has to pass over this vehicle.
    Vehicle plain;
    plain.id = 102;
    plain.name = QStringLiteral("Ohne Plan");
    QList<Vehicle> fleet{planVehicle(101, QStringLiteral("2026-06-01"), 92490), plain};

    store.refresh(fleet);
    QVERIFY(store.loadingIDs().contains(101));
    // The test has no task to await for refresh, so the end of the work is read from the loading
    // ids becoming empty.
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QCOMPARE(noteRequests(101), 1);
    QCOMPARE(noteRequests(102), 0); // not a plan vehicle
    QCOMPARE(store.noteForVehicle(fleet[0]), QStringLiteral("Bremsflüssigkeit mitwechseln"));
    QCOMPARE(store.noteForVehicle(plain), std::nullopt);

    store.refresh(fleet); // unchanged: nothing asked
    QVERIFY(store.loadingIDs().isEmpty());
    QCOMPARE(noteRequests(101), 1);

    // The mileage goes from 92490 to 93000, which changes the signature, so the second request is
    // expected although the vehicle is the same.
    fleet[0].nextServiceMileage = 93000; // the driving plan may have changed
    store.refresh(fleet);
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QCOMPARE(noteRequests(101), 2);

    // No longer driven by a plan: note and signature go.
    fleet[0].nextServiceDateSource.reset();
    store.refresh(fleet);
    QVERIFY(store.notes().isEmpty());
    QVERIFY(store.loadedSignatures().isEmpty());
    QCOMPARE(noteRequests(101), 2);
  }

  void forgottenVehicleIsAskedAgain() {
    ServicePlanNoteStore store(m_network);
    const QList<Vehicle> fleet{planVehicle(7, QStringLiteral("2026-06-01"), 1)};
    m_service.scriptNext("GET", kNotePattern, noteAnswer(QJsonObject{{"note", "alt"}}));
    store.refresh(fleet);
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QSignalSpy changed(&store, &ServicePlanNoteStore::notesChanged);
    // Forgetting removes the note together with its signature. If the signature stayed, the next
    // refresh would take the vehicle as up to date and "neu" would not be fetched.
    store.forgetVehicle(7);
    QCOMPARE(changed.size(), 1);
    QVERIFY(store.notes().isEmpty());
    QVERIFY(store.loadedSignatures().isEmpty());
    m_service.scriptNext("GET", kNotePattern, noteAnswer(QJsonObject{{"note", "neu"}}));
    store.refresh(fleet); // same signature, asked again
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QCOMPARE(noteRequests(7), 2);
    QCOMPARE(store.notes().value(7), QStringLiteral("neu"));
  }

  void refreshWhileLoadingAsksOnce() {
    ServicePlanNoteStore store(m_network);
    m_service.scriptNext("GET", kNotePattern, held(noteAnswer(QJsonObject{{"note", "x"}})));
    const QList<Vehicle> fleet{planVehicle(7, QStringLiteral("2026-06-01"), 1)};
    store.refresh(fleet);
    // The first request has reached the service and cannot finish, so the second refresh certainly
    // runs during the load.
    QVERIFY(waitUntil([&] { return m_service.heldCount() == 1; }));
    store.refresh(fleet);
    QCOMPARE(m_service.releaseHeld(), 1);
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QCOMPARE(noteRequests(7), 1);
  }

  void vehicleWithoutPlanOrFailureIsAskedAgain_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("plan null") << false;
    QTest::newRow("request fails") << true;
  }

  // Three requests in all: the first brings "alt", the second has the changed date and brings no
  // plan or an error, the third repeats the second's signature and is still sent.
  void vehicleWithoutPlanOrFailureIsAskedAgain() {
    QFETCH(bool, fails);
    ServicePlanNoteStore store(m_network);
    const QList<Vehicle> fleet{planVehicle(7, QStringLiteral("2026-06-01"), 1)};
    m_service.scriptNext("GET", kNotePattern, noteAnswer(QJsonObject{{"note", "alt"}}));
    store.refresh(fleet);
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QCOMPARE(store.notes().value(7), QStringLiteral("alt"));

    // The signature changes, and the next answer has no plan or fails: the old note goes and
    // no signature is kept, so the refresh after that asks again.
    const QList<Vehicle> changed{planVehicle(7, QStringLiteral("2026-06-02"), 1)};
    m_service.scriptNext("GET", kNotePattern,
                         fails ? fake::Response::error(500, QStringLiteral("x"))
                               : noteAnswer(QJsonValue::Null));
    store.refresh(changed);
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QVERIFY(store.notes().isEmpty());
    // value(7) gives a default when nothing is stored, so this holds if the entry is gone and
    // fails if the new signature was recorded.
    QVERIFY(store.loadedSignatures().value(7) !=
            ServicePlanNoteStore::noteSignature(changed.first()));
    m_service.scriptNext("GET", kNotePattern, noteAnswer(QJsonValue::Null));
    store.refresh(changed);
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QCOMPARE(noteRequests(7), 3);
  }

  void blankNoteIsNoNote() {
    ServicePlanNoteStore store(m_network);
    const Vehicle vehicle = planVehicle(7, QStringLiteral("2026-06-01"), 1);
    m_service.scriptNext("GET", kNotePattern, noteAnswer(QJsonObject{{"note", "   \n"}}));
    store.refresh({vehicle});
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    // The blank text is stored as it came, so the vehicle counts as answered; noteForVehicle is
    // the place that turns it into no note.
    QVERIFY(store.notes().contains(7));
    QCOMPARE(store.noteForVehicle(vehicle), std::nullopt);
  }

  void noteResetDropsLateAnswers() {
    ServicePlanNoteStore store(m_network);
    const QList<Vehicle> fleet{planVehicle(7, QStringLiteral("2026-06-01"), 1)};
    m_service.scriptNext("GET", kNotePattern, held(noteAnswer(QJsonObject{{"note", "alt"}})));
    store.refresh(fleet);
    QVERIFY(waitUntil([&] { return m_service.heldCount() == 1; }));
    store.reset();
    QVERIFY(m_service.releaseHeldTo(m_network));
    // The late "alt" may leave neither a note nor a signature. A leftover signature would make the
    // refresh below skip the vehicle.
    QVERIFY(store.notes().isEmpty());
    QVERIFY(store.loadedSignatures().isEmpty());
    // A refresh after the reset asks anew.
    store.refresh(fleet);
    QVERIFY(waitUntil([&] { return store.loadingIDs().isEmpty(); }));
    QCOMPARE(noteRequests(7), 2);
  }

  // ---- Sign-out ------------------------------------------------------------------------

  void signOutWipeEmptiesBothSharedStores() {
    ServicePlanListStore &plans = ServicePlanListStore::shared();
    ServicePlanNoteStore &notes = ServicePlanNoteStore::shared();
    // Both calls must give the same object, otherwise the wipe would empty a different store from
    // the one filled here.
    QCOMPARE(&plans, &ServicePlanListStore::shared());
    QCoro::waitFor(plans.load(101));
    // The failing load for 105 puts an entry into errors, while 101 fills the plans from the demo
    // data.
    m_service.scriptNext("GET", kPlansPattern, fake::Response::error(500, QStringLiteral("x")));
    QCoro::waitFor(plans.load(105));
    notes.refresh({planVehicle(101, QStringLiteral("2026-06-01"), 92490)});
    QVERIFY(waitUntil([&] { return notes.loadingIDs().isEmpty(); }));
    // Shows that the stores hold something before the wipe; without this the checks for emptiness
    // afterwards would prove nothing.
    QVERIFY(!plans.plans().isEmpty());
    QVERIFY(!plans.errors().isEmpty());
    QVERIFY(!notes.notes().isEmpty());

    // A load still running at sign-out must not fill the emptied store.
    m_service.scriptNext("GET", kPlansPattern, held(plansAnswer({planJson(1, 109, "open")})));
    auto late = plans.load(109);
    QVERIFY(waitUntil([&] { return m_service.heldCount() == 1; }));
    wipeLocalData();
    fake::useDemoFleetKey(m_service);
    QVERIFY(plans.plans().isEmpty());
    QVERIFY(plans.errors().isEmpty());
    QVERIFY(plans.loadingIDs().isEmpty());
    QVERIFY(notes.notes().isEmpty());
    QVERIFY(notes.loadedSignatures().isEmpty());
    m_service.releaseHeld();
    // The plan for 109 arrives after the wipe, and the load is awaited so that the last check sees
    // its final effect.
    QCoro::waitFor(std::move(late));
    QVERIFY(plans.plans().isEmpty());
  }
};

// Runs with a core application and no GUI; its event loop is all that the network and the
// coroutines need here.
QTEST_GUILESS_MAIN(ServicePlanStoresTest)
#include "tst_serviceplanstores.moc"
