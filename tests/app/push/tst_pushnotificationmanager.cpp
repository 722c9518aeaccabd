/*
 * Drives `PushNotificationManager` between a scripted transport and a fake service on this
 * machine. One path runs from the permission request at launch over the device token to the POST
 * on `/api/push/devices`, the other from a tapped message to the window that opens the vehicle.
 * Results are read from outside: the requests the service received, the signals emitted and the
 * console lines. The tests share one service, the settings and the `KD_API_KEY` variable, so
 * `init()` puts these back before each run, and answers must be scripted before the manager sends.
 */
#include "accounts.h"
#include "app/push/pushnotificationmanager.h"
#include "consolecapture.h"
#include "designkit/windownotifications.h"
#include "fakepushtransport.h"
#include "platform/logging.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "support/nostoredkey.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {
// The same 32 bytes as `kTokenText`, raw here and as 64 lower-case hex digits there. Their last
// eight digits, ccddeeff, are the part the console lines may show.
const QByteArray kToken =
    QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
const QString kTokenText =
    QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
} // namespace

// A slot ending in `_data` supplies the rows for the slot named before it. Qt Test calls `init()`
// before every row, so rows do not inherit a stored UUID or a changed key from each other.
class PushNotificationManagerTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QStandardPaths::setTestModeEnabled(true);
    // Organisation and application name decide which store a plain `QSettings()` opens, so they
    // are set before any test touches the settings.
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_pushnotificationmanager"));
    QVERIFY(m_service.listen(0));
    fake::setUpDemo(m_service);
    // The address is known only once the service listens, so this has to follow `listen`.
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
  }

  // Some tests overwrite the key variable with padded or blank text and others leave a UUID in the
  // settings; both are undone here.
  void init() {
    QSettings().remove(PushNotificationManager::kDeviceUUIDKey);
    m_key = fake::issueToken(m_service, QStringLiteral("demo@telmokar.example"),
                             fake::TokenKind::Fleet);
    qputenv("KD_API_KEY", m_key.toUtf8());
    // The tests compare exact numbers of received requests, which holds only if each starts
    // counting at zero.
    m_service.clearReceived();
  }

  void deviceUUID_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("keepsStored");
    QTest::newRow("none") << QVariant() << false;
    // Valid in either case: the stored spelling stays as it is and only the returned text is
    // lowered.
    QTest::newRow("upper case") << QVariant(QStringLiteral("3F2B8C1E-7A4D-4E0F-9B6A-2C5D8E1F0A47"))
                                << true;
    QTest::newRow("not a uuid") << QVariant(QStringLiteral("mein-mac")) << false;
    // `QUuid` would read this form, but with its braces it has 38 characters instead of 36, so it
    // must be replaced.
    QTest::newRow("braces") << QVariant(QStringLiteral("{3f2b8c1e-7a4d-4e0f-9b6a-2c5d8e1f0a47}"))
                            << false;
  }
  // Checks that a usable stored value is kept and anything else is replaced by a new one that is
  // stored in turn.
  void deviceUUID() {
    QFETCH(QVariant, stored);
    QFETCH(bool, keepsStored);
    if (stored.isValid()) QSettings().setValue(PushNotificationManager::kDeviceUUIDKey, stored);

    const QString first = PushNotificationManager::deviceUUID();
    // Thirty-two hex digits and four hyphens, without braces.
    QCOMPARE(first.size(), 36);
    QCOMPARE(first, first.toLower());
    // A second call must find what the first one settled on, not draw another UUID.
    QCOMPARE(PushNotificationManager::deviceUUID(), first);
    const QString nowStored = QSettings().value(PushNotificationManager::kDeviceUUIDKey).toString();
    if (keepsStored) {
      QCOMPARE(nowStored, stored.toString());
      QCOMPARE(first, stored.toString().toLower());
    } else {
      QCOMPARE(nowStored, first);
    }
  }

  void tokenText() {
    QCOMPARE(PushNotificationManager::deviceTokenText(kToken), kTokenText);
    // Each byte has to give two digits: 0x0a becomes "0a", not "a", and 0xff must not be widened
    // as a negative char. The length is given so that both bytes are taken as they stand.
    QCOMPARE(PushNotificationManager::deviceTokenText(QByteArray("\x0a\xff", 2)),
             QStringLiteral("0aff"));
  }

  void vehicleId_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("names");
    QTest::addColumn<qint64>("id");
    QTest::newRow("int") << QVariant(42) << true << qint64(42);
    // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double would
    // end in 992.
    QTest::newRow("int64") << QVariant(qint64(9007199254740993)) << true
                           << qint64(9007199254740993);
    QTest::newRow("text") << QVariant(QStringLiteral("42")) << true << qint64(42);
    QTest::newRow("plus") << QVariant(QStringLiteral("+42")) << true << qint64(42);
    QTest::newRow("minus") << QVariant(QStringLiteral("-7")) << true << qint64(-7);
    QTest::newRow("blank inside") << QVariant(QStringLiteral("4 2")) << false << qint64(0);
    QTest::newRow("leading blank") << QVariant(QStringLiteral(" 42")) << false << qint64(0);
    QTest::newRow("letter after") << QVariant(QStringLiteral("42a")) << false << qint64(0);
    QTest::newRow("empty text") << QVariant(QString()) << false << qint64(0);
    // One above the largest `qint64`, so the conversion must fail rather than wrap or clamp.
    QTest::newRow("too large") << QVariant(QStringLiteral("9223372036854775808")) << false
                               << qint64(0);
    // Must be refused, not cut down to vehicle 42.
    QTest::newRow("fraction") << QVariant(42.5) << false << qint64(0);
    // A `QVariant` holding true converts to the number 1, so the value's type has to be looked at
    // before converting.
    QTest::newRow("boolean") << QVariant(true) << false << qint64(0);
    // An invalid variant makes `vehicleId()` leave the key out of the message altogether.
    QTest::newRow("missing") << QVariant() << false << qint64(0);
  }
  // Everything is compared straight after `tap()` with no wait, so the manager has to act inside
  // the signal and not in a later turn of the event loop.
  void vehicleId() {
    QFETCH(QVariant, value);
    QFETCH(bool, names);
    QFETCH(qint64, id);
    // The title is there to be dropped: further down the posted map may hold nothing but
    // `vehicle_id`.
    QVariantMap userInfo{{QStringLiteral("title"), QStringLiteral("HU fällig")}};
    if (value.isValid()) userInfo.insert(QStringLiteral("vehicle_id"), value);

    FakePushTransport transport;
    PushNotificationManager manager(transport);
    QWidget used;
    manager.setWindowChoice([&used] { return &used; });
    QList<QWidget *> activated;
    manager.setActivation([&activated](QWidget *window) { activated << window; });
    // The notification object is shared by the whole program; a spy made for this row counts only
    // what this row posts.
    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);

    transport.tap(userInfo);

    if (!names) {
      QCOMPARE(posted.count(), 0);
      QVERIFY(activated.isEmpty());
      return;
    }
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted[0][0].toString(), QStringLiteral("TELMOKAR.OpenVehicle"));
    const QVariantMap info = posted[0][1].toMap();
    QCOMPARE(info.keys(), QStringList{QStringLiteral("vehicle_id")});
    // `toLongLong()` alone would also accept the text "42", so the type check is what proves that
    // the id was turned into a number.
    QCOMPARE(info.value(QStringLiteral("vehicle_id")).metaType(), QMetaType::fromType<qint64>());
    QCOMPARE(info.value(QStringLiteral("vehicle_id")).toLongLong(), id);
    // One window opens the vehicle and comes forward: the chosen one.
    QCOMPARE(posted[0][2].value<QWidget *>(), &used);
    QCOMPARE(activated, QList<QWidget *>{&used});
  }

  // With no window open a tap has nowhere to open its vehicle.
  void tapWithoutAWindowOpensNothing() {
    FakePushTransport transport;
    PushNotificationManager manager(transport);
    manager.setWindowChoice([]() -> QWidget * { return nullptr; });
    int activations = 0;
    manager.setActivation([&activations](QWidget *) { ++activations; });
    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
    // `vehicleId()` shows that 42 is accepted, so only the missing window can be what stops this
    // tap.
    transport.tap({{QStringLiteral("vehicle_id"), 42}});
    QCOMPARE(posted.count(), 0);
    QCOMPARE(activations, 0);
  }

  void pushEnvironment_data() {
    QTest::addColumn<std::optional<QString>>("entitlement");
    QTest::addColumn<QString>("environment");
    QTest::newRow("development") << std::optional<QString>(QStringLiteral("development"))
                                 << QStringLiteral("sandbox");
    QTest::newRow("production") << std::optional<QString>(QStringLiteral("production"))
                                << QStringLiteral("production");
    // Without an entitlement the environment counts as production, not as sandbox.
    QTest::newRow("missing") << std::optional<QString>() << QStringLiteral("production");
  }
  void pushEnvironment() {
    QFETCH(std::optional<QString>, entitlement);
    QFETCH(QString, environment);
    FakePushTransport transport;
    transport.entitlement = entitlement;
    QCOMPARE(PushNotificationManager(transport).pushEnvironment(), environment);
  }

  // Launch with permission: the token delivered by the transport is announced to the service.
  void launchRegistersTheDeliveredToken() {
    // Declared first and therefore destroyed last, so lines written while the manager goes away
    // are still caught here and the old handler returns after that.
    ConsoleCapture console;
    FakePushTransport transport;
    transport.token = kToken;
    transport.entitlement = QStringLiteral("development");
    // Blanks and a line break around the key must not reach the request: the header is compared
    // with the bare key below.
    qputenv("KD_API_KEY", ("  " + m_key + "\n").toUtf8());
    PushNotificationManager manager(transport);
    QSignalSpy finished(&manager, &PushNotificationManager::registrationFinished);

    QCoro::waitFor(manager.applicationDidFinishLaunching());
    // The fake hands out the token from a timer and the POST follows over the network, so the end
    // of the launch task is not yet the end of the registration.
    QVERIFY(finished.wait(5000));

    const auto requests = m_service.receivedFor("POST", QStringLiteral("/api/push/devices"));
    QCOMPARE(requests.size(), 1);
    const fake::Request &request = requests.first();
    QCOMPARE(request.header("x-api-key"), m_key.toUtf8());
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    QVERIFY(!request.headers.contains("accept"));
    const QJsonObject body = request.json();
    // `keys()` comes sorted, so the list is alphabetical, and the comparison also fails on any
    // additional field.
    QCOMPARE(body.keys(),
             (QStringList{"bundle_id", "device_token", "device_uuid", "environment", "platform"}));
    QCOMPARE(body.value("platform").toString(), QStringLiteral("macos"));
    QCOMPARE(body.value("device_uuid").toString(), PushNotificationManager::deviceUUID());
    QCOMPARE(body.value("device_token").toString(), kTokenText);
    // Follows from the "development" entitlement given to the transport above.
    QCOMPARE(body.value("environment").toString(), QStringLiteral("sandbox"));
    QVERIFY(!body.value("bundle_id").toString().isEmpty());

    QCOMPARE(console.pushLines(),
             (QStringList{QStringLiteral("TELMOKAR Push: APNs-Token erhalten: ccddeeff"),
                          QStringLiteral("TELMOKAR Push: Mac erfolgreich registriert.")}));
    // Looks through the lines of every category, not just the push ones, for the full token and
    // the key.
    QVERIFY(!console.all().contains(kTokenText));
    QVERIFY(!console.all().contains(m_key));

    // The service now lists this computer as an active device.
    const QJsonArray devices =
        m_service.state(QStringLiteral("push")).value(QStringLiteral("devices")).toArray();
    // Other devices may be listed as well; one entry with this UUID that is also active is enough.
    bool listed = false;
    for (const QJsonValue &device : devices)
      listed |= device["device_uuid"].toString() == PushNotificationManager::deviceUUID() &&
                device["active"].toInt() == 1;
    QVERIFY(listed);
  }

  void launchWithoutPermission_data() {
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("line");
    QTest::newRow("refused") << false << QString()
                             << QStringLiteral("TELMOKAR Push: Mitteilungen wurden nicht erlaubt.");
    QTest::newRow("failed") << false << QStringLiteral("Dienst fehlt")
                            << QStringLiteral(
                                   "TELMOKAR Push: Berechtigung fehlgeschlagen: Dienst fehlt");
  }
  // An empty `error` column becomes no error at all, which separates a refusal from a request that
  // failed; each has its own console line.
  void launchWithoutPermission() {
    QFETCH(bool, granted);
    QFETCH(QString, error);
    QFETCH(QString, line);
    ConsoleCapture console;
    FakePushTransport transport;
    // A token lies ready, so a registration started by mistake would go through instead of failing
    // for another reason.
    transport.token = kToken;
    transport.answer = {granted, error.isEmpty() ? std::nullopt : std::optional<QString>(error)};
    PushNotificationManager manager(transport);
    QCoro::waitFor(manager.applicationDidFinishLaunching());
    // Gives a registration that starts late the time to show up before the count is read.
    QTest::qWait(50);
    QCOMPARE(transport.registrations, 0);
    QCOMPARE(console.pushLines(), QStringList{line});
  }

  // The real desktop backend: no token can be had, which only the console reports, without
  // naming a platform service that is not there.
  void desktopBackendReportsNoPushService() {
    ConsoleCapture console;
    platform::DesktopPushTransport transport;
    PushNotificationManager manager(transport);
    QCoro::waitFor(manager.applicationDidFinishLaunching());
    // Retried because the transport's failure may be reported after the launch task has ended.
    QTRY_COMPARE(console.pushLines().size(), 1);
    QCOMPARE(console.pushLines().first(),
             QStringLiteral("TELMOKAR Push: Push-Registrierung fehlgeschlagen: ") +
                 platform::DesktopPushTransport::kNoPushServiceText);
    QVERIFY(!console.all().contains(QStringLiteral("APNs")));
    QTest::qWait(50);
    QVERIFY(m_service.receivedFor("POST", QStringLiteral("/api/push/devices")).isEmpty());
  }

  // Before anyone signs in there is nothing to register: permission is asked at launch, the
  // device token only after the sign-in, once per sign-in.
  void registrationWaitsForTheSignIn() {
    ConsoleCapture console;
    FakePushTransport transport;
    transport.token = kToken;
    bool signedIn = false;
    PushNotificationManager manager(transport);
    // The test reads the variable by reference, so flipping it tells the manager nothing until
    // `signInChanged()` is called.
    manager.setSignedInTest([&signedIn] { return signedIn; });
    QSignalSpy finished(&manager, &PushNotificationManager::registrationFinished);

    QCoro::waitFor(manager.applicationDidFinishLaunching());
    // A change that still finds nobody signed in must not ask for a token.
    manager.signInChanged();
    QTest::qWait(50);
    QCOMPARE(transport.authorizationRequests, 1);
    QCOMPARE(transport.registrations, 0);
    QVERIFY(console.pushLines().isEmpty());

    signedIn = true;
    manager.signInChanged();
    QVERIFY(finished.wait(5000));
    QCOMPARE(transport.registrations, 1);
    QCOMPARE(m_service.receivedFor("POST", QStringLiteral("/api/push/devices")).size(), 1);
    manager.signInChanged(); // another change while still signed in
    QTest::qWait(50);
    QCOMPARE(transport.registrations, 1);

    // Signed out and in again: the computer is announced under the new sign-in.
    signedIn = false;
    // Without this call the manager would be told "signed in" twice in a row, the case just shown
    // to register nothing.
    manager.signInChanged();
    signedIn = true;
    manager.signInChanged();
    // `wait` looks for a new emission from here on, so the signal of the first registration cannot
    // satisfy it.
    QVERIFY(finished.wait(5000));
    QCOMPARE(transport.registrations, 2);
  }

  void registrationOutcomes_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("status"); // -1: no answer, 0: the fake's own route
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("requests");
    // A null key means that the one set by `init()` stays in use; a key that is not null replaces
    // it.
    QTest::newRow("created") << QString() << 0 << QByteArray()
                             << QStringLiteral("TELMOKAR Push: Mac erfolgreich registriert.") << 1;
    QTest::newRow("200") << QString() << 200 << QByteArray()
                         << QStringLiteral("TELMOKAR Push: Mac erfolgreich registriert.") << 1;
    QTest::newRow("404") << QString() << 404 << QByteArray(R"({"error":"nicht gefunden"})")
                         << QStringLiteral(
                                R"(TELMOKAR Push: Serverfehler 404 {"error":"nicht gefunden"})")
                         << 1;
    // An answer that echoes the token does not put it on the console in full.
    QTest::newRow("echoed token") << QString() << 422 << ("token " + kTokenText.toUtf8())
                                  << QStringLiteral(
                                         "TELMOKAR Push: Serverfehler 422 token …ccddeeff")
                                  << 1;
    QTest::newRow("no answer") << QString() << -1 << QByteArray()
                               << QStringLiteral(
                                      "TELMOKAR Push: Serverregistrierung fehlgeschlagen: "
                                      "Der Server hat die Verbindung vorzeitig geschlossen.")
                               << 1;
    // Blanks alone count as no key, so the attempt ends before any request is sent.
    QTest::newRow("blank key") << QStringLiteral("   ") << 0 << QByteArray()
                               << QStringLiteral("TELMOKAR Push: Kein API-Key vorhanden.") << 0;
  }
  // Calls `registerDevice` directly, past permission and transport, so the outcome is the single
  // push line to expect.
  void registrationOutcomes() {
    QFETCH(QString, key);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, line);
    QFETCH(int, requests);
    if (!key.isNull()) qputenv("KD_API_KEY", key.toUtf8());
    // Applies to the blank row alone, the one that expects no key to be found.
    if (!key.isNull() && key.trimmed().isEmpty()) TELMOKAR_REQUIRE_NO_STORED_KEY();
    // Scripted for the next POST only and before the manager exists; a status of 0 scripts nothing
    // and leaves the answer to the fake's own route.
    if (status == -1)
      m_service.scriptNext("POST", QStringLiteral("/api/push/devices"),
                           fake::Response{0, {}, {}, 0, true});
    else if (status > 0)
      m_service.scriptNext("POST", QStringLiteral("/api/push/devices"),
                           fake::Response::raw(status, answer, "text/plain"));
    ConsoleCapture console;
    FakePushTransport transport;
    PushNotificationManager manager(transport);
    QCoro::waitFor(manager.registerDevice(kTokenText));
    QCOMPARE(console.pushLines(), QStringList{line});
    QCOMPARE(m_service.receivedFor("POST", QStringLiteral("/api/push/devices")).size(), requests);
  }

  // A server answer that echoes the device token or the API key keeps both off the console.
  // In the answers, {TOKEN}, {TOKEN_CAPITALS} and {KEY} stand for the secrets that were sent.
  void consoleLineMasksEchoedSecrets_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("token") << QByteArray(R"({"error":"device_token {TOKEN} unbekannt"})")
                           << QStringLiteral(R"({"error":"device_token …ccddeeff unbekannt"})");
    // A server may echo the hex digits in another case, so the search must ignore case; the part
    // shown stays lower-case.
    QTest::newRow("token in capitals")
        << QByteArray(R"({"error":"device_token {TOKEN_CAPITALS} unbekannt"})")
        << QStringLiteral(R"({"error":"device_token …ccddeeff unbekannt"})");
    // Unlike the token, the key leaves no trailing characters, just the ellipsis.
    QTest::newRow("key") << QByteArray(R"({"error":"Schlüssel {KEY} ungültig"})")
                         << QStringLiteral(R"({"error":"Schlüssel … ungültig"})");
    // Every occurrence has to go, also behind a line break, while the text between them stays.
    QTest::newRow("both, twice") << QByteArray("{KEY} {TOKEN}\n{KEY}:{TOKEN}")
                                 << QStringLiteral("… …ccddeeff\n…:…ccddeeff");
  }
  void consoleLineMasksEchoedSecrets() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    // The placeholders are filled here because Qt Test calls the `_data` slot before `init()` has
    // issued the key for the row.
    answer.replace("{TOKEN_CAPITALS}", kTokenText.toUpper().toUtf8())
        .replace("{TOKEN}", kTokenText.toUtf8())
        .replace("{KEY}", m_key.toUtf8());
    m_service.scriptNext("POST", QStringLiteral("/api/push/devices"),
                         fake::Response::raw(422, answer, "application/json"));
    ConsoleCapture console;
    FakePushTransport transport;
    PushNotificationManager manager(transport);
    QCoro::waitFor(manager.registerDevice(kTokenText));

    const auto sent = m_service.receivedFor("POST", QStringLiteral("/api/push/devices"));
    QCOMPARE(sent.size(), 1);
    // Proves that the echoed key is the one really sent; masking some other text would say
    // nothing.
    QCOMPARE(sent.first().apiKey(), m_key);
    QCOMPARE(console.pushLines(),
             QStringList{QStringLiteral("TELMOKAR Push: Serverfehler 422 ") + shown});
    // Ignoring case matters for the row in capitals, whose echo would slip past an exact
    // comparison.
    QVERIFY(!console.all().contains(kTokenText, Qt::CaseInsensitive));
    QVERIFY(!console.all().contains(m_key));
  }

  // The push lines are on by default; their category has no debug output.
  void pushCategoryIsOnByDefault() {
    // Were the category off, `ConsoleCapture` would get none of its lines, and the tests that
    // expect no push lines would pass without proving anything.
    QVERIFY(platform::logging::push().isInfoEnabled());
    QVERIFY(!platform::logging::push().isDebugEnabled());
  }

  // Destroys the manager between its request and the answer, then lets the coroutine run out: it
  // must end without emitting the signal or writing a line.
  void managerGoneMidRequest() {
    m_service.scriptNext("POST", QStringLiteral("/api/push/devices"),
                         fake::Response{201, "{}", "application/json", 400, false});
    ConsoleCapture console;
    FakePushTransport transport;
    auto manager = std::make_unique<PushNotificationManager>(transport);
    QSignalSpy finished(manager.get(), &PushNotificationManager::registrationFinished);
    auto task = manager->registerDevice(kTokenText);
    // The request has to be at the service before the manager goes, otherwise nothing would be
    // under way to interrupt.
    QTRY_COMPARE(m_service.receivedFor("POST", QStringLiteral("/api/push/devices")).size(), 1);
    manager.reset();
    // The task belongs to the test, so it can still be awaited after its manager is gone.
    QCoro::waitFor(std::move(task));
    // Leaves time for a late answer to do something it should not, before the two checks for
    // silence.
    QTest::qWait(500);
    QCOMPARE(finished.count(), 0);
    QVERIFY(console.pushLines().isEmpty());
  }

private:
  // Lives as long as the test object, since its address is put into the environment just once.
  fake::Service m_service;
  // The key `init()` issued last; expected headers and the searches for leaked text are built from
  // it.
  QString m_key;
};

// The tests create a `QWidget`, which needs a `QApplication`; this macro provides one when Qt
// Widgets is part of the build.
QTEST_MAIN(PushNotificationManagerTest)
#include "tst_pushnotificationmanager.moc"
