/*
 * Runs DamageManagementStore and the damage report decoder against a fake HTTP service inside the
 * test process. Each slot that talks to the service builds its own store, waits for its coroutines
 * with QCoro::waitFor, and then compares the list held, the German error message and the requests
 * the service received. An answer set with scriptNext replaces the one to the next matching
 * request; otherwise the service replies from its own state. The service, the network manager and
 * the seed list are shared, so init puts the seed back and empties the request log before each
 * test function and each data row.
 */
#include "accounts.h"
#include "dovid/damages/damagemanagementitem.h"
#include "dovid/damages/damagemanagementstore.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

// QTest data tables store their cells through the meta-type system, and both of these types are
// used as columns below.
Q_DECLARE_METATYPE(fake::Response)
Q_DECLARE_METATYPE(DamageStatusColor)

namespace {

// A report with the required members only.
QJsonObject minimalReport(qint64 id, const QString &status = QStringLiteral("open")) {
  // Cases for optional members insert them on top of this object, and the cases for bad answers
  // change one member of it, so a failing row points at that member.
  return QJsonObject{{"id", id},
                     {"damage_type", "exterior"},
                     {"status", status},
                     {"created_at", "2025-03-14 09:12:00"},
                     {"updated_at", "2025-03-14 09:12:00"},
                     {"vehicle_id", 101},
                     {"vehicle_name", "Volkswagen Crafter"},
                     {"license_plate", "M-TK 1001"}};
}

// The list travels inside an object under "damages"; a bare array is not what the decoder reads.
// Envelopes of the wrong shape are written as raw text in their own rows.
QByteArray listBody(const QJsonArray &damages) {
  return QJsonDocument(QJsonObject{{"damages", damages}}).toJson(QJsonDocument::Compact);
}

// A delay keeps the request open for that many milliseconds, which gives a test time to act while
// the store is still waiting.
fake::Response answer(int status, QByteArray body, int delayMs = 0) {
  fake::Response response = fake::Response::raw(status, std::move(body), "application/json");
  response.delayMs = delayMs;
  return response;
}

// Keeps the list's order, so comparing two results checks the order of the reports as well as
// their presence.
QList<qint64> ids(const QList<DamageManagementItem> &damages) {
  QList<qint64> result;
  for (const auto &damage : damages)
    result << damage.id;
  return result;
}

} // namespace

// Several tests change the service's reports: 41 becomes repaired and 45 is deleted. They stay
// independent of one another only because init restores the list.
class DamageStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Handed to the stores by reference. As a member it outlives them, including the one that is
  // deleted while its requests are still open.
  QNetworkAccessManager m_network;
  // The demo reports as they stood right after setup. QJsonArray shares its data until one side
  // writes, so later changes in the service do not reach this copy.
  QJsonArray m_seed;

  // Counts list requests since the last clearReceived. Tests that load first and then want to
  // count a reload must clear the log in between.
  qsizetype listLoads() const { return m_service.receivedFor("GET", "/api/damages").size(); }
  // Reads the status from the service and not from a store, which tells an accepted change apart
  // from a list that was merely refreshed. The const_cast lets this reader stay const; it changes
  // nothing.
  QString statusOf(qint64 id) const {
    for (const QJsonValue &value :
         const_cast<fake::Service &>(m_service).state("damages").value("damages").toArray())
      if (value["id"].toInteger() == id) return value["status"].toString();
    // An id that is not in the list gives an empty string, so a comparison with a real status
    // fails.
    return {};
  }

private Q_SLOTS:
  void initTestCase() {
    // Redirects the standard paths to test locations, so the run does not touch the user's own
    // files.
    QStandardPaths::setTestModeEnabled(true);
    // Has to come before baseUrl is read below, as the service must be listening for its address
    // to be usable.
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    // Taken after setUpDemo has filled the state; any earlier the seed would lack the demo
    // reports.
    m_seed = m_service.state("damages").value("damages").toArray();
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
  }
  void init() {
    // Replaces just this one member; the rest of the service's damages state is left as it is.
    m_service.state("damages").insert("damages", m_seed);
    m_service.clearReceived();
  }

  // ---- Record --------------------------------------------------------------------------

  void decodesEveryField() {
    // The times are the plain marks t1 to t5, so the test shows that they pass through as text and
    // that no two of them are swapped. The last member is unknown to the record and must not make
    // decoding fail.
    const QByteArray body = R"({"damages": [{
      "id": 9007199254740993, "trip_id": 12, "damage_type": "technical",
      "description": "Licht", "photo_path": "damages/1/a.jpg", "reported_by": "Jonas",
      "status": "in_progress", "ai_analysis_status": "completed", "ai_estimate_min": 100,
      "ai_estimate_max": 250, "ai_estimate_summary": "Scheinwerfer", "ai_estimated_at": "t1",
      "created_at": "t2", "updated_at": "t3", "vehicle_id": 101, "driver_name": "Jonas Weber",
      "start_location": "Hof", "destination": "Kunde", "purpose": "Termin",
      "started_at": "t4", "finished_at": "t5", "vehicle_name": "Crafter",
      "license_plate": "M-TK 1", "unknown": [1, 2]}]})";
    const auto list = decodeDamageManagementEnvelope(body);
    QVERIFY(list);
    QCOMPARE(list->size(), 1);
    const DamageManagementItem &d = list->first();
    // This id is 2^53 + 1. A double cannot hold it and would round it to 9007199254740992, so the
    // comparison fails if the id is ever read through a floating-point number.
    QCOMPARE(d.id, Q_INT64_C(9007199254740993));
    QCOMPARE(d.tripID, std::optional<qint64>(12));
    QCOMPARE(d.damageType, "technical");
    QCOMPARE(d.description, std::optional<QString>("Licht"));
    QCOMPARE(d.photoPath, std::optional<QString>("damages/1/a.jpg"));
    QCOMPARE(d.reportedBy, std::optional<QString>("Jonas"));
    QCOMPARE(d.status, "in_progress");
    QCOMPARE(d.aiAnalysisStatus, std::optional<QString>("completed"));
    QCOMPARE(d.aiEstimateMin, std::optional<qint64>(100));
    QCOMPARE(d.aiEstimateMax, std::optional<qint64>(250));
    QCOMPARE(d.aiEstimateSummary, std::optional<QString>("Scheinwerfer"));
    QCOMPARE(d.aiEstimatedAt, std::optional<QString>("t1"));
    QCOMPARE(d.createdAt, "t2");
    QCOMPARE(d.updatedAt, "t3");
    QCOMPARE(d.vehicleID, 101);
    QCOMPARE(d.driverName, std::optional<QString>("Jonas Weber"));
    QCOMPARE(d.startLocation, std::optional<QString>("Hof"));
    QCOMPARE(d.destination, std::optional<QString>("Kunde"));
    QCOMPARE(d.purpose, std::optional<QString>("Termin"));
    QCOMPARE(d.startedAt, std::optional<QString>("t4"));
    QCOMPARE(d.finishedAt, std::optional<QString>("t5"));
    QCOMPARE(d.vehicleName, "Crafter");
    QCOMPARE(d.licensePlate, "M-TK 1");
  }

  void optionalMembersMayBeNullOrMissing() {
    // Six optional members are set to null and the other nine are left out; both forms must end as
    // an empty optional.
    QJsonObject report = minimalReport(5);
    for (const char *key : {"trip_id", "description", "photo_path", "ai_estimate_min",
                            "ai_estimated_at", "finished_at"})
      report.insert(QLatin1String(key), QJsonValue::Null);
    const auto list = decodeDamageManagementEnvelope(listBody({report}));
    QVERIFY(list);
    const DamageManagementItem &d = list->first();
    QVERIFY(!d.tripID && !d.description && !d.photoPath && !d.reportedBy && !d.aiAnalysisStatus &&
            !d.aiEstimateMin && !d.aiEstimateMax && !d.aiEstimateSummary && !d.aiEstimatedAt &&
            !d.driverName && !d.startLocation && !d.destination && !d.purpose && !d.startedAt &&
            !d.finishedAt);
    QVERIFY(!d.hasPhoto());
  }

  void badAnswersFailTheLoadAndKeepTheList_data() {
    // Each body is sent with status 200, so the load can fail only in decoding.
    QTest::addColumn<QByteArray>("body");
    QJsonObject noPlate = minimalReport(2);
    noPlate.remove("license_plate");
    QJsonObject nullStatus = minimalReport(2);
    nullStatus.insert("status", QJsonValue::Null);
    QJsonObject textID = minimalReport(2);
    textID.insert("id", "2");
    // 2.5 is a JSON number but no integer; it must be refused and not cut down to 2.
    QJsonObject fractionID = minimalReport(2);
    fractionID.insert("id", 2.5);
    // Being optional excuses null and absence, not a wrong type. This row and the two after it in
    // the variants check that for an id, a text and an amount.
    QJsonObject textTrip = minimalReport(2);
    textTrip.insert("trip_id", "7");
    QJsonObject numberDescription = minimalReport(2);
    numberDescription.insert("description", 5);
    QJsonObject boolEstimate = minimalReport(2);
    boolEstimate.insert("ai_estimate_max", true);
    QTest::newRow("no damages member") << QByteArray(R"({"items": []})");
    QTest::newRow("damages not a list") << QByteArray(R"({"damages": {}})");
    QTest::newRow("not JSON") << QByteArray("<html>");
    // The first report is complete and the second is not. One bad entry rejects the whole answer,
    // so no shortened list is shown as if it were complete.
    QTest::newRow("report without plate") << listBody({minimalReport(1), noPlate});
    QTest::newRow("status null") << listBody({nullStatus});
    QTest::newRow("id as text") << listBody({textID});
    QTest::newRow("fractional id") << listBody({fractionID});
    QTest::newRow("optional trip id as text") << listBody({textTrip});
    QTest::newRow("optional description as number") << listBody({numberDescription});
    QTest::newRow("optional estimate as boolean") << listBody({boolEstimate});
  }
  void badAnswersFailTheLoadAndKeepTheList() {
    QFETCH(QByteArray, body);
    DamageManagementStore store(m_network);
    // This first load gets the demo reports. Without it the list would be empty and keeping it
    // would prove nothing.
    QCoro::waitFor(store.loadDamages());
    const QList<qint64> before = ids(store.damages());
    QVERIFY(!before.isEmpty());
    m_service.scriptNext("GET", "/api/damages", answer(200, body));
    QCoro::waitFor(store.loadDamages());
    QVERIFY(store.errorMessage());
    QVERIFY2(store.errorMessage()->startsWith(
                 QStringLiteral("Die Schadenmeldungen konnten nicht geladen werden: ")),
             qPrintable(*store.errorMessage()));
    // Longer than the fixed sentence means that a reason follows the colon. Its wording is left
    // open because it differs from row to row.
    QVERIFY(store.errorMessage()->size() >
            QStringLiteral("Die Schadenmeldungen konnten nicht geladen werden: ").size());
    QCOMPARE(ids(store.damages()), before);
    // The flag must fall on the failing path too, since a store that still counts as loading sends
    // no further load.
    QVERIFY(!store.isLoading());
  }

  void statusTextAndColour_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DamageStatusColor>("colour");
    // True for just "open" and "in_progress", the two states that still need work.
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << "open"
                          << "Offen" << DamageStatusColor::orange << true;
    QTest::newRow("in_progress") << "in_progress"
                                 << "In Bearbeitung" << DamageStatusColor::blue << true;
    QTest::newRow("repaired") << "repaired"
                              << "Erledigt" << DamageStatusColor::green << false;
    QTest::newRow("closed") << "closed"
                            << "Erledigt" << DamageStatusColor::green << false;
    // Matching is exact, including upper case. "Open" counts as an unknown status: the raw text is
    // shown in the secondary colour and the report is not open.
    QTest::newRow("Open") << "Open"
                          << "Open" << DamageStatusColor::secondary << false;
    QTest::newRow("in progress") << "in progress"
                                 << "in progress" << DamageStatusColor::secondary << false;
    // An empty status takes the same path as an unknown one and yields an empty text.
    QTest::newRow("empty") << ""
                           << "" << DamageStatusColor::secondary << false;
  }
  void statusTextAndColour() {
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(DamageStatusColor, colour);
    QFETCH(bool, open);
    DamageManagementItem item;
    item.status = status;
    QCOMPARE(item.statusText(), text);
    QCOMPARE(item.statusColor(), colour);
    QCOMPARE(item.isOpen(), open);
  }

  void trimmedDescription_data() {
    QTest::addColumn<std::optional<QString>>("description");
    QTest::addColumn<std::optional<QString>>("trimmed");
    // Absent stays absent. The next row shows that text made of blanks alone also becomes an empty
    // optional and not an empty string, so callers need one check only.
    QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("blanks and breaks")
        << std::optional<QString>(" \n\t \r\n ") << std::optional<QString>();
    // Trimming stops at the first and last visible character: the break and the blank between
    // "Delle" and "hinten" survive.
    QTest::newRow("surrounded") << std::optional<QString>("\n  Delle\n hinten \n")
                                << std::optional<QString>("Delle\n hinten");
  }
  void trimmedDescription() {
    QFETCH(std::optional<QString>, description);
    QFETCH(std::optional<QString>, trimmed);
    DamageManagementItem item;
    item.description = description;
    QCOMPARE(item.trimmedDescription(), trimmed);
  }

  // ---- Loading -------------------------------------------------------------------------

  void loadsTheDemoReportsInServerOrder() {
    DamageManagementStore store(m_network);
    QSignalSpy loading(&store, &DamageManagementStore::isLoadingChanged);
    QCoro::waitFor(store.loadDamages());
    QCOMPARE(ids(store.damages()), (QList<qint64>{41, 42, 43, 44, 45, 46, 47, 501, 502, 503}));
    QVERIFY(!store.errorMessage());
    // A third signal would mean that the flag flickers during a single load.
    QCOMPARE(loading.size(), 2); // up, then down
    const fake::Request sent = m_service.receivedFor("GET", "/api/damages").first();
    QCOMPARE(sent.apiKey(), qEnvironmentVariable("KD_API_KEY"));
    QCOMPARE(sent.header("accept"), QByteArray("application/json"));

    // An empty list is a valid answer. It replaces the ten reports, unlike a failure, which keeps
    // them.
    m_service.scriptNext("GET", "/api/damages", answer(200, R"({"damages": []})"));
    QCoro::waitFor(store.loadDamages());
    QVERIFY(store.damages().isEmpty());
    QVERIFY(!store.errorMessage());
  }

  void failedLoadsKeepTheList_data() {
    QTest::addColumn<fake::Response>("response");
    QTest::addColumn<QString>("message");
    // For an HTTP error the message carries the status code; the server's own "error" text is not
    // shown.
    QTest::newRow("401") << answer(401, R"({"error": "Ungültiger Schlüssel"})")
                         << "Schadenmeldungen konnten nicht geladen werden (HTTP 401).";
    QTest::newRow("403") << answer(403, "{}")
                         << "Schadenmeldungen konnten nicht geladen werden (HTTP 403).";
    QTest::newRow("500") << answer(500, "oops")
                         << "Schadenmeldungen konnten nicht geladen werden (HTTP 500).";
    // Without an answer there is no status code, so the message uses another sentence and ends in
    // the reason for the broken connection.
    fake::Response drop;
    drop.dropConnection = true;
    QTest::newRow("no answer") << drop
                               << "Die Schadenmeldungen konnten nicht geladen werden: Der Server "
                                  "hat die Verbindung vorzeitig geschlossen.";
  }
  void failedLoadsKeepTheList() {
    QFETCH(fake::Response, response);
    QFETCH(QString, message);
    DamageManagementStore store(m_network);
    QCoro::waitFor(store.loadDamages());
    // Ten is the number of demo reports; the same number after the failure shows that the list was
    // kept.
    QCOMPARE(store.damages().size(), 10);
    m_service.scriptNext("GET", "/api/damages", response);
    QCoro::waitFor(store.loadDamages());
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(store.damages().size(), 10);
    QVERIFY(!store.isLoading());
    // The next success clears the message.
    QCoro::waitFor(store.loadDamages());
    QVERIFY(!store.errorMessage());
  }

  void aSecondLoadWhileOneRunsSendsNothing() {
    DamageManagementStore store(m_network);
    // The 300 ms delay keeps the first load open while the second one is tried.
    m_service.scriptNext("GET", "/api/damages", answer(200, listBody({minimalReport(1)}), 300));
    // The coroutine runs up to its first suspension inside this call, which is why isLoading can
    // be checked before the event loop has turned.
    auto first = store.loadDamages();
    QVERIFY(store.isLoading());
    QCoro::waitFor(store.loadDamages()); // returns at once
    // The second call must not lower the flag on its way out, because the first load is still
    // running.
    QVERIFY(store.isLoading());
    QCoro::waitFor(std::move(first));
    QCOMPARE(listLoads(), 1);
    QCOMPARE(ids(store.damages()), QList<qint64>{1});
  }

  void withoutKeyNothingIsSent() {
    DamageManagementStore store(m_network);
    // Loads with a valid key first, so that there is a list to keep once the key is gone.
    QCoro::waitFor(store.loadDamages());
    m_service.clearReceived();
    // A key made of white space counts as no key.
    EnvValue blank("KD_API_KEY", " \n ");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    QCoro::waitFor(store.loadDamages());
    QVERIFY(!QCoro::waitFor(store.updateStatus(41, "repaired")));
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der API-Schlüssel wurde nicht gesetzt."));
    // 45 is a finished report and could otherwise be deleted, so this refusal comes from the
    // missing key and not from the rule about open reports.
    QVERIFY(!QCoro::waitFor(store.deleteDamage(45)));
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Der API-Schlüssel wurde nicht gesetzt."));
    // Asks for requests of every kind, which covers the load, the status change and the deletion
    // at once.
    QCOMPARE(m_service.received().size(), 0);
    QCOMPARE(store.damages().size(), 10);
    QVERIFY(!store.isLoading());
  }

  // ---- Status change and deletion ------------------------------------------------------

  void statusChangeReloadsAndAnnounces() {
    DamageManagementStore store(m_network);
    QCoro::waitFor(store.loadDamages());
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    // Drops the first load from the log, so that the count of one below stands for the reload
    // alone.
    m_service.clearReceived();
    QVERIFY(QCoro::waitFor(store.updateStatus(41, "repaired")));
    const auto patches = m_service.receivedFor("PATCH", "/api/damages/41");
    QCOMPARE(patches.size(), 1);
    // Compares the whole body: the change sends the status and no other member.
    QCOMPARE(patches.first().json(), (QJsonObject{{"status", "repaired"}}));
    QCOMPARE(patches.first().header("content-type"), QByteArray("application/json"));
    // Checked straight after the wait, so updateStatus finishes only once the reload has gone out
    // and its list is in place.
    QCOMPARE(listLoads(), 1);
    QCOMPARE(store.damages().first().status, "repaired");
    QVERIFY(!store.errorMessage());
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first().first().toString(), notifications::kDamageStatusChanged);
  }

  void refusedStatusChanges_data() {
    QTest::addColumn<fake::Response>("response");
    QTest::addColumn<QString>("message");
    // A refused permission has its own sentence; other codes are named by number. The server's
    // text appears in neither.
    QTest::newRow("403") << answer(403, R"({"error": "nein"})")
                         << "Für diese Änderung fehlt die Berechtigung.";
    QTest::newRow("422") << answer(422, R"({"error": "Unbekannt"})")
                         << "Schadenstatus konnte nicht geändert werden (HTTP 422).";
    QTest::newRow("409") << answer(409, "")
                         << "Schadenstatus konnte nicht geändert werden (HTTP 409).";
    fake::Response drop;
    drop.dropConnection = true;
    QTest::newRow("no answer") << drop
                               << "Schadenstatus konnte nicht geändert werden: Der Server hat die "
                                  "Verbindung vorzeitig geschlossen.";
  }
  void refusedStatusChanges() {
    QFETCH(fake::Response, response);
    QFETCH(QString, message);
    DamageManagementStore store(m_network);
    QCoro::waitFor(store.loadDamages());
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    m_service.clearReceived();
    // The path is a pattern, so this answer goes to a change of whichever report comes next.
    m_service.scriptNext("PATCH", "/api/damages/\\d+", response);
    QVERIFY(!QCoro::waitFor(store.updateStatus(41, "repaired")));
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    // A refused change leads to no reload and no announcement, and the row on display keeps its
    // old status.
    QCOMPARE(listLoads(), 0);
    QCOMPARE(store.damages().first().status, "open");
    QCOMPARE(posted.size(), 0);
  }

  void onlyFinishedReportsCanBeDeleted() {
    DamageManagementStore store(m_network);
    QCoro::waitFor(store.loadDamages());
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    // Report 41 is open, so the store refuses with its own message and announces nothing.
    QVERIFY(!QCoro::waitFor(store.deleteDamage(41)));
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Nur erledigte Schadenmeldungen können gelöscht werden."));
    QVERIFY(ids(store.damages()).contains(41));
    QCOMPARE(posted.size(), 0);

    m_service.clearReceived();
    // Report 45 is finished. Success means one DELETE, one reload and one announcement, and the
    // message of the refusal above is cleared.
    QVERIFY(QCoro::waitFor(store.deleteDamage(45)));
    QCOMPARE(m_service.receivedFor("DELETE", "/api/damages/45").size(), 1);
    QCOMPARE(listLoads(), 1);
    QVERIFY(!ids(store.damages()).contains(45));
    QVERIFY(!store.errorMessage());
    QCOMPARE(posted.size(), 1);

    // Report 46 serves for both refused deletions, as the first refusal leaves it in place.
    m_service.scriptNext("DELETE", "/api/damages/\\d+", answer(403, "{}"));
    QVERIFY(!QCoro::waitFor(store.deleteDamage(46)));
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Für das Löschen fehlt die Berechtigung."));
    m_service.scriptNext("DELETE", "/api/damages/\\d+", answer(500, "{}"));
    QVERIFY(!QCoro::waitFor(store.deleteDamage(46)));
    QCOMPARE(store.errorMessage(),
             std::optional<QString>("Schadenmeldung konnte nicht gelöscht werden (HTTP 500)."));
  }

  // A change accepted while a load runs must not leave the list of that older load standing.
  void aChangeDuringALoadIsFollowedByAnotherLoad() {
    DamageManagementStore store(m_network);
    // The list as it was before the change, fixed now as text. The service sends exactly this even
    // though its state changes in the meantime.
    const QByteArray before = listBody(m_seed);
    m_service.scriptNext("GET", "/api/damages", answer(200, before, 400));
    auto load = store.loadDamages();
    // Finishes while the first load is still held back by its 400 ms, so the load's answer is
    // already outdated when it arrives.
    QVERIFY(QCoro::waitFor(store.updateStatus(41, "repaired")));
    QCOMPARE(statusOf(41), "repaired");
    QCoro::waitFor(std::move(load));
    // Being idle is not enough as a condition, because the store may be idle between the two
    // loads; the second request must also have reached the service.
    QVERIFY(QTest::qWaitFor([&] { return !store.isLoading() && listLoads() == 2; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !store.isLoading(); }, 5000));
    // The delayed answer still said "open" for 41, so "repaired" can only come from the second
    // load.
    QCOMPARE(store.damages().first().status, "repaired");
  }

  void aStoreDestroyedMidRequestPublishesNothing() {
    // Held by a plain pointer because the test itself ends the store's life while both coroutines
    // are suspended.
    auto *store = new DamageManagementStore(m_network);
    QSignalSpy changed(store, &DamageManagementStore::damagesChanged);
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    m_service.scriptNext("GET", "/api/damages", answer(200, listBody({minimalReport(1)}), 200));
    auto load = store->loadDamages();
    m_service.scriptNext("PATCH", "/api/damages/\\d+", answer(204, "", 200));
    auto change = store->updateStatus(41, "repaired");
    // Both answers are still 200 ms away. From here on the coroutines must not touch the store
    // when they resume.
    delete store;
    // The task has to finish even though its store is gone; otherwise this wait would not return.
    QCoro::waitFor(std::move(load));
    // The caller gets false although the service answers 204, since no store is left to take the
    // result.
    QVERIFY(!QCoro::waitFor(std::move(change)));
    // Longer than the 200 ms delays, so a late answer would have had time to set off a signal.
    QTest::qWait(400);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(posted.size(), 0);
  }
};

// No widgets are involved, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(DamageStoreTest)
#include "tst_damagestore.moc"
