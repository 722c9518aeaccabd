/*
 * Runs the drivers store against a fake HTTP service and checks both the requests that arrive
 * there and the state the store shows afterwards. One service and one network manager serve the
 * whole run, while the tests build their own stores, so data changed at the service can outlast a
 * test but store state does not. A test usually scripts the next answer for a method and path,
 * waits for the store's coroutine, then compares the recorded requests with the list, flags and
 * messages. Unscripted requests get the demo fleet's own answers. The record of received requests
 * is emptied before each test, which is what lets tests count requests or require that none was
 * sent.
 */
#include "accounts.h"
#include "dovid/drivers/driver.h"
#include "dovid/drivers/driverrequests.h"
#include "dovid/drivers/driversstore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/envvalue.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

namespace {

// Builds a record the list load accepts. `active` is a number on purpose: a JSON Boolean there
// makes the whole list unreadable, as the "active as Boolean" row shows.
QJsonObject driverJson(qint64 id, const QString &first, const QString &last, int active = 1) {
  return QJsonObject{{"id", id},
                     {"user_uuid", QStringLiteral("u-%1").arg(id)},
                     {"first_name", first},
                     {"last_name", last},
                     {"active", active},
                     {"pin_configured", 1}};
}

// A delay keeps the request open at the service, which is how tests get two loads to overlap or
// delete a store before its answer is due.
fake::Response listAnswer(const QJsonArray &drivers, int delayMs = 0) {
  fake::Response response = fake::Response::json(200, QJsonObject{{"drivers", drivers}});
  response.delayMs = delayMs;
  return response;
}

// Comparing the joined names checks content and order of a list in one step.
QStringList names(const QList<Driver> &drivers) {
  QStringList result;
  for (const Driver &driver : drivers)
    result << driver.fullName();
  return result;
}

// Runs the event loop until `done` is true or a few seconds passed.
bool waitUntil(const std::function<bool()> &done) {
  return QTest::qWaitFor(done, 5000);
}

} // namespace

class DriversStoreTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Shared by the stores of all tests and owned by the fixture, so it outlives them, including the
  // one deleted in the middle of a load.
  QNetworkAccessManager m_network;

  // Filters the service's record down to changes, so the reload that follows a flag change does
  // not disturb the count or the index.
  QList<fake::Request> patches() const {
    QList<fake::Request> result;
    for (const fake::Request &request : m_service.received())
      if (request.method == "PATCH") result << request;
    return result;
  }
  // Counts list requests that have arrived at the service, not loads that have finished, so it can
  // also tell when a delayed load is under way.
  qsizetype listLoads() const { return m_service.receivedFor("GET", "/api/drivers").size(); }

private Q_SLOTS:
  void initTestCase() {
    // Must come before anything looks up a standard path, so that settings and data of the real
    // user account are neither read nor written.
    QStandardPaths::setTestModeEnabled(true);
    // A failure here makes Qt Test skip all test functions, since none of them can work without
    // the service.
    QVERIFY(fake::serveDemoFleet(m_service));
  }
  // Qt Test calls this before each test function and again before each data row, so every row
  // starts with an empty record.
  void init() { m_service.clearReceived(); }

  // ---- Records ---------------------------------------------------------------------

  void flexibleBool_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("value");
    QTest::newRow("true") << QByteArray("true") << true << true;
    QTest::newRow("1") << QByteArray("1") << true << true;
    QTest::newRow("2") << QByteArray("2") << true << true;
    QTest::newRow("-1") << QByteArray("-1") << true << true;
    QTest::newRow("text 1") << QByteArray("\"1\"") << true << true;
    QTest::newRow("TRUE") << QByteArray("\"TRUE\"") << true << true;
    QTest::newRow("Yes") << QByteArray("\"Yes\"") << true << true;
    QTest::newRow("false") << QByteArray("false") << true << false;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("text 0") << QByteArray("\"0\"") << true << false;
    QTest::newRow("no") << QByteArray("\"no\"") << true << false;
    // Text is compared without trimming: "Yes" counts as true in any case, but " yes" does not.
    QTest::newRow("leading blank") << QByteArray("\" yes\"") << true << false;
    QTest::newRow("empty text") << QByteArray("\"\"") << true << false;
    // Only whole numbers other than 0 are true: 2 and -1 are, 1.5 is not. Like an array or an
    // object, 1.5 still yields a flag that is present and false, and does not cause the record to
    // be refused.
    QTest::newRow("fraction") << QByteArray("1.5") << true << false;
    QTest::newRow("array") << QByteArray("[]") << true << false;
    QTest::newRow("object") << QByteArray("{}") << true << false;
    // Null is treated like a missing field: the optional stays empty, which differs from a present
    // false.
    QTest::newRow("null") << QByteArray("null") << false << false;
    QTest::newRow("absent") << QByteArray() << false << false;
  }
  void flexibleBool() {
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(bool, value);
    // The record is assembled as text so that a row can insert any raw JSON value. The object
    // stays open here; an empty `json` adds no field, and the brace is appended afterwards.
    QByteArray object = R"({"id": 7, "user_uuid": "u", "first_name": "A", "last_name": "B",
                            "active": 1, "pin_configured": 0)";
    if (!json.isEmpty()) object += R"(, "has_photo": )" + json;
    object += "}";
    const auto driver = Driver::fromJson(QJsonDocument::fromJson(object).object());
    QVERIFY(driver);
    QCOMPARE(driver->hasPhotoFlag.has_value(), present);
    if (present) QCOMPARE(driver->hasPhotoFlag->value, value);
    // Without a flag hasPhoto() is false, which is why the null and absent rows carry false as
    // their value.
    QCOMPARE(driver->hasPhoto(), value);
  }

  void derivedRules() {
    Driver driver;
    driver.firstName = QStringLiteral(" Anna");
    driver.lastName = QStringLiteral("Müller ");
    // Names are joined exactly as stored; the outer blanks survive, because trimming happens when
    // a name is sent, not when it is shown.
    QCOMPARE(driver.fullName(), QStringLiteral(" Anna Müller "));
    // Active is not a "non-zero" test: 2 and -1 count as inactive just as 0 does.
    for (qint64 active : {0, 2, -1}) {
      driver.active = active;
      QVERIFY(!driver.isActive());
    }
    // The optional holds a value here, but an empty one, so isArchived() has to look at the text
    // as well as at its presence. A single blank is already enough to count as archived.
    driver.archivedAt = QString();
    QVERIFY(!driver.isArchived());
    driver.archivedAt = QStringLiteral(" ");
    QVERIFY(driver.isArchived());
  }

  // ---- List load -------------------------------------------------------------------

  void loadSendsNoAcceptAndPublishesTheList() {
    DriversStore store(m_network);
    QJsonObject withTimes = driverJson(3, "Vuze", "Müller");
    withTimes["archived_at"] = QJsonValue::Null;
    withTimes["last_pin_login_at"] = "2025-03-05 14:07:00";
    withTimes["extra"] = "ignored";
    // Id 3 comes before id 1, and the second driver is inactive, so the name comparison below
    // shows that the store neither sorts nor filters what the service sends.
    m_service.scriptNext("GET", "/api/drivers",
                         listAnswer({withTimes, driverJson(1, "Anna", "Berg", 0)}));
    QCoro::waitFor(store.loadDrivers());
    QVERIFY(!store.errorMessage());
    QVERIFY(!store.isLoading());
    QCOMPARE(names(store.drivers()), (QStringList{"Vuze Müller", "Anna Berg"}));
    QCOMPARE(store.drivers()[0].lastPinLoginAt, std::optional<QString>("2025-03-05 14:07:00"));
    // JSON null for archived_at leaves the optional empty and does not produce an empty string.
    QVERIFY(!store.drivers()[0].archivedAt);
    const fake::Request sent = m_service.received().last();
    QVERIFY(!sent.headers.contains("accept"));
    QCOMPARE(sent.apiKey(), qEnvironmentVariable("KD_API_KEY"));
  }

  void loadFailuresKeepTheList_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // A failed list load ignores the body's error text and reports the status alone. Changes
    // behave differently: changeFailureTexts expects the server's text there.
    QTest::newRow("500 with error text")
        << 500 << QByteArray(R"({"error": "Kaputt"})") << QStringLiteral("HTTP 500");
    QTest::newRow("401") << 401 << QByteArray("{}") << QStringLiteral("HTTP 401");
    // One record without a required field makes the entire list unreadable; the store does not
    // publish the remaining drivers.
    QTest::newRow("driver without user_uuid")
        << 200 << QByteArray(R"({"drivers": [{"id": 1, "first_name": "A", "last_name": "B",
                          "active": 1, "pin_configured": 1}]})")
        << driverapi::kUnreadableListText;
    QTest::newRow("active as Boolean")
        << 200 << QByteArray(R"({"drivers": [{"id": 1, "user_uuid": "u", "first_name": "A",
                          "last_name": "B", "active": true, "pin_configured": 1}]})")
        << driverapi::kUnreadableListText;
    QTest::newRow("no JSON") << 200 << QByteArray("<html>") << driverapi::kUnreadableListText;
  }
  void loadFailuresKeepTheList() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    DriversStore store(m_network);
    // A good load comes first, so that there is a list for the failing load to leave untouched.
    m_service.scriptNext("GET", "/api/drivers", listAnswer({driverJson(1, "Anna", "Berg")}));
    QCoro::waitFor(store.loadDrivers());
    QCOMPARE(store.drivers().size(), 1);
    m_service.scriptNext("GET", "/api/drivers",
                         fake::Response::raw(status, body, "application/json"));
    QCoro::waitFor(store.loadDrivers());
    QCOMPARE(store.errorMessage(), std::optional<QString>(message));
    QCOMPARE(names(store.drivers()), QStringList{"Anna Berg"});
    // The next load clears the error as it starts.
    QCoro::waitFor(store.loadDrivers());
    QVERIFY(!store.errorMessage());
  }

  void transferFailureHasAText() {
    DriversStore store(m_network);
    fake::Response dropped;
    dropped.dropConnection = true;
    m_service.scriptNext("GET", "/api/drivers", dropped);
    QCoro::waitFor(store.loadDrivers());
    QVERIFY(store.errorMessage());
    // A dropped connection has no HTTP status, so the message must come from the transfer error
    // and not take the "HTTP 500" form.
    QVERIFY(!store.errorMessage()->startsWith(QLatin1String("HTTP")));
  }

  // A reload started while an older load still runs must not be lost, nor overwritten by the
  // older answer that arrives later.
  void overlappingLoadsPublishTheNewestAnswer() {
    DriversStore store(m_network);
    // The 600 ms delay makes the older answer arrive after the newer one, which is sent without
    // delay.
    m_service.scriptNext("GET", "/api/drivers", listAnswer({driverJson(1, "Alt", "Stand")}, 600));
    auto first = store.loadDrivers();
    // The first request must have reached the service before the second answer is scripted;
    // otherwise it is not certain which load receives which answer.
    QVERIFY(waitUntil([&] { return listLoads() == 1; }));
    m_service.scriptNext("GET", "/api/drivers", listAnswer({driverJson(1, "Neu", "Stand")}));
    auto second = store.loadDrivers();
    // The store starts with an empty list, so the first non-empty list is the first one published,
    // and it has to be the newer answer.
    QVERIFY(waitUntil([&] { return !store.drivers().isEmpty(); }));
    QCOMPARE(names(store.drivers()), QStringList{"Neu Stand"});
    QVERIFY(store.isLoading()); // the older request still runs
    // QCoro tasks can only be moved, hence std::move. Waiting for both lets the late "Alt Stand"
    // answer arrive before the final check that it did not replace the newer list.
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    QVERIFY(!store.isLoading());
    QCOMPARE(names(store.drivers()), QStringList{"Neu Stand"});
  }

  void storeDestroyedMidLoadPublishesNothing() {
    auto *store = new DriversStore(m_network);
    bool changedAfterDelete = false;
    m_service.scriptNext("GET", "/api/drivers", listAnswer({driverJson(1, "A", "B")}, 300));
    auto task = store->loadDrivers();
    // Deleting the store only makes sense once the request is in flight, so this waits for its
    // arrival.
    QVERIFY(waitUntil([&] { return listLoads() == 1; }));
    QObject::connect(store, &DriversStore::changed, [&] { changedAfterDelete = true; });
    delete store;
    // Outlasts the 300 ms delay, so the answer comes due while the store no longer exists.
    QTest::qWait(500);
    QVERIFY(!changedAfterDelete);
  }

  // ---- Status and archive ----------------------------------------------------------

  void statusChangeSendsTheFlagAndReloads_data() {
    QTest::addColumn<bool>("active");
    QTest::newRow("activate") << true;
    QTest::newRow("deactivate") << false;
  }
  void statusChangeSendsTheFlagAndReloads() {
    QFETCH(bool, active);
    DriversStore store(m_network);
    QCoro::waitFor(store.loadDrivers());
    // A copy, since the reload after the change replaces the store's list. Index 3 holds the
    // driver with id 4, as the path check below confirms.
    const Driver driver = store.drivers().at(3); // Mehmet, inactive
    // Drops the initial load from the record, so that the single list load counted below is the
    // reload.
    m_service.clearReceived();
    QCoro::waitFor(store.setDriverActive(driver, active));
    QCOMPARE(patches().size(), 1);
    QCOMPARE(patches()[0].path, QStringLiteral("/api/drivers/4"));
    QCOMPARE(patches()[0].json(), (QJsonObject{{"active", active}}));
    QCOMPARE(patches()[0].header("content-type"), QByteArray("application/json"));
    QVERIFY(!patches()[0].headers.contains("accept"));
    QCOMPARE(listLoads(), 1);
    // The PATCH is not scripted, so this state comes from the service by way of the reload.
    QCOMPARE(store.drivers().at(3).isActive(), active);
    QVERIFY(!store.actionErrorMessage());
  }

  void changeFailureTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("server text") << 500 << QByteArray(R"({"error": "Nicht erlaubt"})")
                                 << QStringLiteral("Nicht erlaubt");
    // An empty error text is taken as it is, giving a message that is present but empty. Only a
    // missing, null or unreadable error falls back to the status, as in the rows below.
    QTest::newRow("empty server text") << 422 << QByteArray(R"({"error": ""})") << QString();
    QTest::newRow("null error") << 500 << QByteArray(R"({"error": null})")
                                << QStringLiteral("HTTP 500");
    QTest::newRow("web page") << 500 << QByteArray("<html>Fehler</html>")
                              << QStringLiteral("HTTP 500");
    QTest::newRow("403 is shown like any status")
        << 403 << QByteArray("{}") << QStringLiteral("HTTP 403");
  }
  void changeFailureTexts() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    DriversStore store(m_network);
    QCoro::waitFor(store.loadDrivers());
    const Driver driver = store.drivers().first();

    // A flag change puts the text into the alert and still reloads.
    m_service.clearReceived();
    // The path is a pattern, so the scripted answer fits whichever driver id is patched.
    m_service.scriptNext("PATCH", "/api/drivers/\\d+", fake::Response::raw(status, body));
    QCoro::waitFor(store.setDriverActive(driver, false));
    QCOMPARE(store.actionErrorMessage(), std::optional<QString>(message));
    // The reload takes place even though the change was refused, and its success leaves
    // errorMessage() empty while the refusal stays in actionErrorMessage().
    QCOMPARE(listLoads(), 1);
    QVERIFY(!store.errorMessage());

    // A sheet's change hands the text back.
    m_service.scriptNext("PATCH", "/api/drivers/\\d+", fake::Response::raw(status, body));
    const DriverChangeOutcome outcome =
        QCoro::waitFor(store.saveName(driver.id, QStringLiteral("A"), QStringLiteral("B")));
    // `sent` and `accepted` are separate: here the request reached the service and was refused,
    // whereas a failed local check leaves `sent` false.
    QVERIFY(outcome.sent);
    QVERIFY(!outcome.accepted);
    QCOMPARE(outcome.message, std::optional<QString>(message));
  }

  void archiveChangeIsGuardedUntilTheReloadEnds() {
    DriversStore store(m_network);
    QCoro::waitFor(store.loadDrivers());
    const Driver driver = store.drivers().at(1);
    m_service.clearReceived();
    fake::Response slow = fake::Response::json(200, QJsonObject{});
    // Holds the first change open long enough for the second call to run into the guard.
    slow.delayMs = 300;
    m_service.scriptNext("PATCH", "/api/drivers/\\d+", slow);
    auto first = store.setDriverArchived(driver, true);
    // True straight after the call, before the event loop runs again, so a second call made at
    // once already finds the guard set.
    QVERIFY(store.isChangingArchive());
    QCoro::waitFor(store.setDriverArchived(driver, false)); // ignored while the first runs
    bool sawReloadWhileChanging = false;
    QObject::connect(&store, &DriversStore::changed, [&] {
      // Both flags must be seen together at least once. That shows the guard covers the reload as
      // well and is not released when the PATCH is answered.
      if (store.isLoading() && store.isChangingArchive()) sawReloadWhileChanging = true;
    });
    QCoro::waitFor(std::move(first));
    QVERIFY(!store.isChangingArchive());
    QVERIFY(sawReloadWhileChanging);
    QCOMPARE(patches().size(), 1);
    // The one request carries true, so it is the first call's; the ignored false was not queued
    // for later.
    QCOMPARE(patches()[0].json(), (QJsonObject{{"archived", true}}));

    // Unscripted, the service archives and restores; the reload shows each state.
    QCoro::waitFor(store.setDriverArchived(driver, true));
    QVERIFY(store.drivers().at(1).isArchived());
    // Takes the driver from the reloaded list, because `driver` still holds the state from before
    // archiving.
    QCoro::waitFor(store.setDriverArchived(store.drivers().at(1), false));
    QVERIFY(!store.drivers().at(1).isArchived());
  }

  // ---- Sheet requests --------------------------------------------------------------

  void pinChecks_data() {
    QTest::addColumn<QString>("newPIN");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    const QString format = driverapi::kPINFormatText;
    // Three and seven digits are refused, while other tests have "0042" and "007123" accepted, so
    // both four and six digits are within the limits.
    QTest::newRow("three digits") << "123"
                                  << "123" << format;
    QTest::newRow("seven digits") << "1234567"
                                  << "1234567" << format;
    QTest::newRow("letter") << "12a4"
                            << "12a4" << format;
    // Unicode counts these and the Arabic-Indic characters as digits too, so the check has to ask
    // for 0 to 9 and cannot rely on a general digit test such as QChar::isDigit().
    QTest::newRow("full-width digits") << "１２３４"
                                       << "１２３４" << format;
    QTest::newRow("Arabic-Indic digits") << "٠١٢٣"
                                         << "٠١٢٣" << format;
    QTest::newRow("blanks only") << "   "
                                 << "   " << format;
    // Breaks both rules and expects the format text, which fixes the order: format first, then the
    // comparison of the two entries.
    QTest::newRow("short and different") << "12"
                                         << "99" << format;
    QTest::newRow("different") << "1234"
                               << "1235" << driverapi::kPINMismatchText;
  }
  void pinChecks() {
    QFETCH(QString, newPIN);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    DriversStore store(m_network);
    // No list is loaded beforehand; changePIN() needs only the id, and the checks finish without
    // any request.
    const DriverChangeOutcome outcome = QCoro::waitFor(store.changePIN(2, newPIN, repeated));
    QVERIFY(!outcome.sent);
    QCOMPARE(outcome.message, std::optional<QString>(message));
    QVERIFY(m_service.received().isEmpty());
  }

  void pinIsSentTrimmedAsText() {
    DriversStore store(m_network);
    const DriverChangeOutcome outcome =
        QCoro::waitFor(store.changePIN(1, QStringLiteral(" 0042 \n"), QStringLiteral("0042")));
    QVERIFY(outcome.accepted);
    QCOMPARE(patches().size(), 1);
    QCOMPARE(patches()[0].path, QStringLiteral("/api/drivers/1"));
    // Compares the raw body because the PIN must stay a JSON string: as a number, 0042 would lose
    // its leading zeros and become 42.
    QCOMPARE(patches()[0].body, QByteArray(R"({"pin":"0042"})"));
  }

  void nameLength_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("accepted");
    // 120 is the longest accepted name and 121 is refused, for the first and the last name alike.
    // Blanks around it do not count: the row with 123 characters passes because 120 remain after
    // trimming.
    QTest::newRow("120") << QString(120, QLatin1Char('a')) << "B" << true;
    QTest::newRow("121 first") << QString(121, QLatin1Char('a')) << "B" << false;
    QTest::newRow("121 last") << "A" << QString(121, QLatin1Char('b')) << false;
    QTest::newRow("120 with blanks around") << "  " + QString(120, QLatin1Char('a')) + " "
                                            << "B" << true;
    // e + combining acute accent: two code units, one letter.
    QTest::newRow("combining marks")
        << QString(120, QLatin1Char('x')).replace(QLatin1String("x"), QStringLiteral("e\u0301"))
        << "B" << true;
  }
  void nameLength() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, accepted);
    DriversStore store(m_network);
    m_service.scriptNext("PATCH", "/api/drivers/\\d+", fake::Response::json(200, QJsonObject{}));
    const DriverChangeOutcome outcome = QCoro::waitFor(store.saveName(2, first, last));
    QCOMPARE(outcome.accepted, accepted);
    if (!accepted) {
      QCOMPARE(outcome.message, std::optional<QString>(driverapi::kNameTooLongText));
      // The length check runs before sending, so a name that is too long causes no request at all.
      QVERIFY(m_service.received().isEmpty());
    } else {
      QCOMPARE(patches()[0].json(),
               (QJsonObject{{"first_name", first.trimmed()}, {"last_name", last.trimmed()}}));
    }
  }

  void createSendsTrimmedTexts() {
    DriversStore store(m_network);
    const DriverChangeOutcome outcome = QCoro::waitFor(store.createDriver(
        QStringLiteral(" Vuze "), QStringLiteral("Müller\n"), QStringLiteral(" 007123 ")));
    QVERIFY(outcome.accepted);
    const fake::Request sent = m_service.received().last();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.json(),
             (QJsonObject{{"first_name", "Vuze"}, {"last_name", "Müller"}, {"pin", "007123"}}));
    QVERIFY(!sent.headers.contains("accept"));
    // A second store has no state from the first, so finding the new name here shows that the
    // service kept the driver.
    DriversStore reader(m_network);
    QCoro::waitFor(reader.loadDrivers());
    QVERIFY(names(reader.drivers()).contains(QStringLiteral("Vuze Müller")));
  }

  // ---- No key ----------------------------------------------------------------------

  void withoutKeyNothingIsSent() {
    // A key made of white space alone counts as no key.
    EnvValue blank("KD_API_KEY", " \n ");
    TELMOKAR_REQUIRE_NO_STORED_KEY();
    // The flag and archive changes below use stores of their own, so that a message left by one
    // call cannot satisfy the check for another.
    DriversStore store(m_network);
    Driver driver;
    driver.id = 1;
    QCoro::waitFor(store.loadDrivers());
    QCOMPARE(store.errorMessage(), std::optional<QString>(driverapi::kNotConfiguredText));
    QVERIFY(!store.isLoading());

    DriversStore status(m_network);
    QCoro::waitFor(status.setDriverActive(driver, true));
    // For a flag change the missing key shows up as the list's error and not in the alert; the
    // archive change below does the reverse.
    QCOMPARE(status.errorMessage(), std::optional<QString>(driverapi::kNotConfiguredText));
    QVERIFY(!status.actionErrorMessage());

    DriversStore archive(m_network);
    QCoro::waitFor(archive.setDriverArchived(driver, true));
    QCOMPARE(archive.actionErrorMessage(), std::optional<QString>(driverapi::kNotConfiguredText));
    QVERIFY(!archive.errorMessage());
    // The early exit must release the guard too, or later archive changes on this store would be
    // ignored.
    QVERIFY(!archive.isChangingArchive());

    const DriverChangeOutcome created = QCoro::waitFor(
        store.createDriver(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1234")));
    // Sheet requests report through the returned outcome, and `sent` stays false because the key
    // is checked before anything goes out.
    QVERIFY(!created.sent);
    QCOMPARE(created.message, std::optional<QString>(driverapi::kNotConfiguredText));
    QVERIFY(m_service.received().isEmpty());
  }
};

QTEST_GUILESS_MAIN(DriversStoreTest)
#include "tst_driversstore.moc"
