/*
 * Checks the settings page and its model against a fake service and a fake push transport. Tests
 * of the model call its coroutines and run them to the end with waitFor(); tests of the page click
 * or press keys and read the widgets by object name. Many of them also look at the service's
 * request log, because the number of requests and their headers are part of the behaviour fixed
 * here. init() builds a new transport, gate and model for every row and seeds the service again,
 * so rows do not depend on each other's accounts or devices.
 */
#include "accounts.h"
#include "app/push/pushnotificationmanager.h"
#include "app/session/logingate.h"
#include "app/settings/accountdeletionsheet.h"
#include "app/settings/settingsmodel.h"
#include "app/settings/settingsview.h"
#include "designkit/buttons.h"
#include "designkit/pageheader.h"
#include "fakepushtransport.h"
#include "platform/apikey.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/keyringsession.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;
using platform::NotificationAuthorization;

// Lets addColumn() and QFETCH carry the enum in a QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(NotificationAuthorization)

namespace {

const QString kDevices = QStringLiteral("/api/push/devices");

fake::Response devicesAnswer(const QJsonArray &devices) {
  return fake::Response::json(200, QJsonObject{{"devices", devices}});
}

// active is a QJsonValue and not an int so that rows can also send true or 1.5, which the model
// has to refuse.
QJsonObject device(const QString &uuid, const QJsonValue &active) {
  return QJsonObject{{"device_uuid", uuid}, {"active", active}, {"platform", "macos"}};
}

} // namespace

class SettingsViewTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The organization and application names decide where a default-constructed QSettings stores its
  // values. Together with the test mode they keep the ServerURL written in connectionTest() away
  // from the settings of an installed application.
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_settingsview"));
    QVERIFY(m_service.listen(0));
    fake::setUpDemo(m_service);
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    m_uuid = PushNotificationManager::deviceUUID();
  }

  // The model is built last because it works on the gate and the transport.
  void init() {
    fake::useDemoFleetKey(m_service);
    fake::seedFromFixtures(m_service, fake::defaultFixturesDir());
    m_service.clearReceived();
    m_transport = std::make_unique<FakePushTransport>();
    m_gate = std::make_unique<LoginGate>();
    m_model = std::make_unique<SettingsModel>(*m_gate, *m_transport);
    m_waits.clear();
    // The model's pauses are noted in m_waits and end at once. Tests can check their lengths, such
    // as 800 and 1200 ms, without spending that time.
    m_model->setWait([this](std::chrono::milliseconds duration) -> QCoro::Task<> {
      m_waits << duration.count();
      co_return;
    });
  }

  // The model goes before init() replaces the gate and the transport it was built on. Views are
  // locals of their tests, so they are already gone at this point.
  void cleanup() { m_model.reset(); }

  // A 2xx status alone makes the test succeed; the body only decides whether the database is
  // mentioned. CONNECTED in capitals counts, while the same word after two bytes that are not
  // UTF-8 does not. With 503 the word no longer helps.
  void connectionTest_data() {
    QTest::addColumn<int>("status"); // -1: the connection drops
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("message");
    QTest::newRow("database too") << 200 << QByteArray(R"({"database":"CONNECTED"})") << true
                                  << QStringLiteral("Server und Datenbank sind erreichbar.");
    QTest::newRow("empty body") << 200 << QByteArray() << true
                                << QStringLiteral("Server ist erreichbar.");
    QTest::newRow("not utf-8") << 204 << QByteArray("\xff\xfe connected") << true
                               << QStringLiteral("Server ist erreichbar.");
    QTest::newRow("503") << 503 << QByteArray("connected") << false
                         << QStringLiteral("Server antwortet mit Status 503.");
    QTest::newRow("no connection")
        << -1 << QByteArray() << false
        << QStringLiteral("Keine Verbindung: Der Server hat die Verbindung vorzeitig geschlossen.");
  }
  void connectionTest() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeded);
    QFETCH(QString, message);
    // A stored server address from earlier use must have no effect: the request still has to reach
    // the fake service, and the key has to be gone afterwards.
    QSettings().setValue(QStringLiteral("ServerURL"), QStringLiteral("https://alt.example"));
    m_service.scriptNext("GET", QStringLiteral("/health"),
                         status < 0 ? fake::Response{0, {}, {}, 0, true}
                                    : fake::Response::raw(status, body, "application/json"));

    // The coroutine runs up to its first wait before it returns, so the state in between can be
    // checked here without the event loop.
    auto test = m_model->testServerConnection();
    // Under way: no outcome, no message.
    QVERIFY(m_model->isTestingServer());
    QVERIFY(!m_model->serverTestSucceeded().has_value());
    QVERIFY(!m_model->serverTestMessage().has_value());
    QCoro::waitFor(std::move(test));

    QVERIFY(!m_model->isTestingServer());
    QCOMPARE(m_model->serverTestSucceeded(), std::optional<bool>(succeeded));
    QCOMPARE(m_model->serverTestMessage(), std::optional<QString>(message));
    QVERIFY(!QSettings().contains(QStringLiteral("ServerURL")));
    // Exactly one request, and without the fleet key: the health check has to work for a user
    // whose key is missing or wrong.
    const auto requests = m_service.receivedFor("GET", QStringLiteral("/health"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().header("accept"), QByteArray("application/json"));
    QVERIFY(!requests.first().headers.contains("x-api-key"));
  }

  // Only a whole number 1 means on; 0 and 2 both mean off. A value of the wrong type makes the
  // entire list count as not loaded, with a message. A 401 also leaves it not loaded, but without
  // a message.
  void deviceList_data() {
    QTest::addColumn<QString>("kind"); // how the answer is built
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString failed = QStringLiteral("Push-Status konnte nicht geladen werden.");
    QTest::newRow("upper-case uuid, active") << "upper" << true << true << QString() << "Aktiv";
    QTest::newRow("active 0") << "zero" << true << false << QString() << "Deaktiviert";
    QTest::newRow("active 2") << "two" << true << false << QString() << "Deaktiviert";
    QTest::newRow("not listed") << "other" << true << false << QString() << "Deaktiviert";
    // The own device is listed twice, first with 0 and then in capitals with 1. Both entries
    // match, so the result of off shows that the search ends at the first.
    QTest::newRow("first entry decides") << "twice" << true << false << QString() << "Deaktiviert";
    QTest::newRow("boolean active") << "bool" << false << false << failed << "Wird geprüft";
    QTest::newRow("fractional active") << "fraction" << false << false << failed << "Wird geprüft";
    QTest::newRow("401") << "401" << false << false << QString() << "Wird geprüft";
    QTest::newRow("dropped") << "drop" << false << false << failed << "Wird geprüft";
  }
  void deviceList() {
    QFETCH(QString, kind);
    QFETCH(bool, loaded);
    QFETCH(bool, enabled);
    QFETCH(QString, message);
    QFETCH(QString, title);
    const QString upper = m_uuid.toUpper();
    fake::Response answer;
    if (kind == "upper")
      answer = devicesAnswer({device(upper, 1)});
    else if (kind == "zero")
      answer = devicesAnswer({device(m_uuid, 0)});
    else if (kind == "two")
      answer = devicesAnswer({device(m_uuid, 2)});
    else if (kind == "other")
      answer = devicesAnswer({device("3f2b8c1e-7a4d-4e0f-9b6a-2c5d8e1f0a47", 1)});
    else if (kind == "twice")
      answer = devicesAnswer({device(m_uuid, 0), device(upper, 1)});
    else if (kind == "bool")
      answer = devicesAnswer({device(m_uuid, true)});
    else if (kind == "fraction")
      answer = devicesAnswer({device(m_uuid, 1.5)});
    else if (kind == "401")
      answer = fake::unauthorized();
    else
      answer = fake::Response{0, {}, {}, 0, true};
    m_service.scriptNext("GET", kDevices, answer);

    // The title depends on the system's permission as well as on the list. Without the first call
    // the model would not know the permission, and the title would not speak of the service's
    // state.
    QCoro::waitFor(m_model->refreshNotificationAuthorization());
    QCoro::waitFor(m_model->loadServerPushStatus());
    QCOMPARE(m_model->serverPushStatusLoaded(), loaded);
    QCOMPARE(m_model->serverPushEnabled(), enabled);
    QCOMPARE(m_model->pushStatusMessage().value_or(QString()), message);
    QCOMPARE(m_model->pushStatusTitle(), title);

    const auto requests = m_service.receivedFor("GET", kDevices);
    QCOMPARE(requests.size(), 1);
    QVERIFY(!requests.first().headers.contains("accept"));
    // The list request carries the key from the environment, in contrast to the health check.
    QCOMPARE(requests.first().apiKey(), qEnvironmentVariable("KD_API_KEY"));
  }

  // A key made of blanks and a line break counts as no key. Loading then ends quietly, while
  // switching off reports a failure; neither sends a request.
  void noKeyNoRequest() {
    qputenv("KD_API_KEY", " \n");
    // With the environment key blank, a key stored in the keyring may be used instead. Requests
    // would then be correct, so the test cannot say anything on such a machine.
    if (!currentAPIKey().isEmpty()) QSKIP("a fleet key is stored in this keyring");
    QCoro::waitFor(m_model->loadServerPushStatus());
    QVERIFY(!m_model->serverPushStatusLoaded());
    QVERIFY(m_service.receivedFor("GET", kDevices).isEmpty());
    QCoro::waitFor(m_model->setServerPush(false));
    QCOMPARE(*m_model->pushStatusMessage(),
             QStringLiteral("Mitteilungen konnten nicht ausgeschaltet werden."));
    QVERIFY(m_service.received().isEmpty());
  }

  // An empty visibleButton means that none of the three buttons is shown and the switch takes
  // their place. Provisional permission belongs to that case: its title follows the service's
  // list, which is not loaded here.
  void statusLabel_data() {
    QTest::addColumn<NotificationAuthorization>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("visibleButton");
    QTest::newRow("not determined")
        << NotificationAuthorization::notDetermined << "Nicht eingerichtet"
        << "bell.slash.fill"
        << "mitteilungenErlauben";
    QTest::newRow("denied") << NotificationAuthorization::denied << "Nicht erlaubt"
                            << "xmark.circle.fill"
                            << "mitteilungenOeffnenHervorgehoben";
    QTest::newRow("unknown value") << NotificationAuthorization::other << "Unbekannt"
                                   << "questionmark.circle.fill"
                                   << "mitteilungenOeffnenUmrandet";
    QTest::newRow("provisional, not loaded")
        << NotificationAuthorization::provisional << "Wird geprüft"
        << "clock.fill"
        << "";
  }
  void statusLabel() {
    QFETCH(NotificationAuthorization, status);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(QString, visibleButton);
    m_transport->status = status;
    // Must be set before the view is shown, since showing it starts the first read of the list.
    qputenv("KD_API_KEY", "tk_web_unbekannt"); // the list answers 401: not loaded
    SettingsView view(std::nullopt, m_model.get());
    view.resize(900, 900);
    view.show();
    QTRY_COMPARE(m_model->notificationAuthorizationStatus(), status);
    // Shown and, with it, the application became active: each reads the list once.
    QTRY_VERIFY(!m_service.receivedFor("GET", kDevices).isEmpty());
    // Gives a second read time to finish before the title, symbol and buttons are compared.
    QTest::qWait(100);
    QCOMPARE(m_model->pushStatusTitle(), title);
    QCOMPARE(m_model->pushStatusSymbol(), symbol);
    for (const QString name : {"mitteilungenErlauben", "mitteilungenOeffnenHervorgehoben",
                               "mitteilungenOeffnenUmrandet"}) {
      // All three buttons exist in every state and only their visibility changes, so a missing one
      // is an error and not a hidden button.
      auto *button = view.findChild<TelmokarButton *>(name);
      QVERIFY(button);
      QCOMPARE(button->isVisible(), name == visibleButton);
    }
    auto *pushSwitch = view.findChild<QCheckBox *>(QStringLiteral("pushSchalter"));
    QCOMPARE(pushSwitch->isVisible(), visibleButton.isEmpty());
    // Without a loaded list the switch has no state to show, so it stays off limits even where it
    // is visible.
    QVERIFY(!pushSwitch->isEnabled());
    QVERIFY(!view.findChild<QLabel *>(QStringLiteral("pushMeldung"))->isVisible());
  }

  // Full permission alone leads to a registration with the transport; provisional permission does
  // not.
  void permissionRequest_data() {
    QTest::addColumn<NotificationAuthorization>("after");
    QTest::addColumn<int>("registrations");
    QTest::newRow("authorized") << NotificationAuthorization::authorized << 1;
    QTest::newRow("provisional") << NotificationAuthorization::provisional << 0;
    QTest::newRow("denied") << NotificationAuthorization::denied << 0;
  }
  void permissionRequest() {
    QFETCH(NotificationAuthorization, after);
    QFETCH(int, registrations);
    m_transport->status = NotificationAuthorization::notDetermined;
    m_transport->statusAfterRequest = after;
    // The answer is a refusal in all rows, even where the status afterwards is authorized. The
    // model therefore has to read the status again and cannot go by the answer.
    m_transport->answer = {false, QStringLiteral("abgelehnt")};
    QCoro::waitFor(m_model->requestNotificationPermission());
    QCOMPARE(m_model->notificationAuthorizationStatus(), after);
    QCOMPARE(m_transport->registrations, registrations);
    QVERIFY(m_service.receivedFor("GET", kDevices).isEmpty());
  }

  // The opener is replaced so that no system settings window appears. A failed attempt leaves a
  // hint, and the next successful one has to take it away.
  void openingNotificationSettings() {
    m_model->setNotificationSettingsOpener([] { return false; });
    m_model->openNotificationSettings();
    QVERIFY(m_model->notificationSettingsHint().has_value());
    m_model->setNotificationSettingsOpener([] { return true; });
    m_model->openNotificationSettings();
    QVERIFY(!m_model->notificationSettingsHint().has_value());
  }

  // Switching on: the transport's token is registered by the push manager, and the page finds
  // it at its first look.
  void switchOnFindsRegistration() {
    m_transport->token = QByteArray::fromHex("0123456789abcdef");
    // Has to exist before the switch is turned on, because it is what turns the transport's token
    // into the POST to the service.
    PushNotificationManager manager(*m_transport);
    bool registered = false;
    connect(&manager, &PushNotificationManager::registrationFinished, this,
            [&registered] { registered = true; });
    // Here the pause lasts until the registration is through, at most 5 s, so the first look at
    // the list comes after the POST. The flag covers a signal that arrives before the pause
    // begins; waiting for it then would run into the timeout.
    m_model->setWait([&](std::chrono::milliseconds duration) -> QCoro::Task<> {
      m_waits << duration.count();
      if (!registered) co_await qCoro(&manager, &PushNotificationManager::registrationFinished, 5s);
    });
    QCoro::waitFor(m_model->refreshNotificationAuthorization());

    auto change = m_model->setServerPush(true);
    QVERIFY(m_model->isUpdatingServerPush());
    // The second call returns without effect. If it were carried out, the DELETE checked at the
    // end would appear in the log.
    QCoro::waitFor(m_model->setServerPush(false)); // ignored while one is under way
    QCoro::waitFor(std::move(change));

    // A single pause of 800 ms: the device was found at the first look, so the longer second pause
    // is not needed.
    QCOMPARE(m_waits, QList<qint64>{800});
    QVERIFY(m_model->serverPushEnabled());
    QCOMPARE(*m_model->pushStatusMessage(),
             QStringLiteral("TELMOKAR-Mitteilungen sind eingeschaltet."));
    QCOMPARE(m_model->pushStatusTitle(), QStringLiteral("Aktiv"));
    QVERIFY(!m_model->isUpdatingServerPush());
    QCOMPARE(m_service.receivedFor("POST", kDevices).size(), 1);
    QCOMPARE(m_service.receivedFor("GET", kDevices).size(), 1);
    QVERIFY(m_service.receivedFor("DELETE", kDevices + "/" + m_uuid).isEmpty());
  }

  // The desktop backend hands out no token: two looks, then the failure.
  void switchOnWithoutToken() {
    QCoro::waitFor(m_model->refreshNotificationAuthorization());
    QCoro::waitFor(m_model->setServerPush(true));
    QCOMPARE(m_waits, (QList<qint64>{800, 1200}));
    QVERIFY(!m_model->serverPushEnabled());
    // The two looks did read the list, so the state is known and off, not unknown, although
    // switching on failed.
    QVERIFY(m_model->serverPushStatusLoaded());
    QCOMPARE(*m_model->pushStatusMessage(),
             QStringLiteral("Mitteilungen konnten nicht eingeschaltet werden."));
    QCOMPARE(m_service.receivedFor("GET", kDevices).size(), 2);
  }

  // After a successful removal the model knows the new state and reads nothing. After a failure it
  // reads the list once, finds the device still there and stays on.
  void switchOff_data() {
    QTest::addColumn<int>("status"); // 0: the fake's own route
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("reloads");
    QTest::newRow("removed") << 0 << QStringLiteral("TELMOKAR-Mitteilungen sind ausgeschaltet.")
                             << 0;
    QTest::newRow("404") << 404
                         << QStringLiteral("Mitteilungen konnten nicht ausgeschaltet werden.") << 1;
  }
  void switchOff() {
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, reloads);
    // value() returns a copy, so the extended array has to be put back into the service's state.
    QJsonArray devices = m_service.state("push").value("devices").toArray();
    devices.append(
        QJsonObject{{"device_uuid", m_uuid}, {"email", "demo@telmokar.example"}, {"active", 1}});
    m_service.state("push").insert("devices", devices);
    const QString path = kDevices + "/" + m_uuid;
    if (status)
      m_service.scriptNext("DELETE", path, fake::Response::error(status, "nicht gefunden"));
    QCoro::waitFor(m_model->refreshNotificationAuthorization());
    QCoro::waitFor(m_model->loadServerPushStatus());
    QVERIFY(m_model->serverPushEnabled());
    // The GET that loaded the starting state must not count among the reloads.
    m_service.clearReceived();

    QCoro::waitFor(m_model->setServerPush(false));
    QCOMPARE(*m_model->pushStatusMessage(), message);
    // Off for status 0, where the service removed the device; still on for 404, where the scripted
    // answer left its list untouched.
    QCOMPARE(m_model->serverPushEnabled(), status != 0);
    QVERIFY(m_model->serverPushStatusLoaded());
    const auto removals = m_service.receivedFor("DELETE", path);
    QCOMPARE(removals.size(), 1);
    QVERIFY(!removals.first().headers.contains("accept"));
    QCOMPARE(m_service.receivedFor("GET", kDevices).size(), reloads);
    QVERIFY(m_waits.isEmpty());
  }

  // Destroys the model while its coroutine waits for an answer. The task still has to finish, and
  // it must not touch the deleted model.
  void modelGoneMidRequest() {
    m_service.scriptNext("GET", QStringLiteral("/health"),
                         fake::Response{200, "connected", "text/plain", 300, false});
    QSignalSpy changes(m_model.get(), &SettingsModel::serverTestChanged);
    auto test = m_model->testServerConnection();
    QCOMPARE(changes.count(), 1);
    // Once the request has arrived, the 300 ms delay keeps the answer open while the model is
    // deleted.
    QTRY_COMPARE(m_service.receivedFor("GET", QStringLiteral("/health")).size(), 1);
    m_model.reset();
    QCoro::waitFor(std::move(test));
    // Outlasts that delay, so a late answer would still be handled within this test.
    QTest::qWait(400);
  }

  // Disabling a pressed button must not hand the focus to the next one: after the connection
  // test that was "Abmelden", and the next Space signed out.
  void focusStaysOnThePressedButton() {
    SettingsView view(std::nullopt, m_model.get());
    view.resize(1000, 1150);
    view.show();
    // focusWidget() belongs to the active window, so the focus checks below need the window to be
    // active first.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTRY_VERIFY(m_model->serverPushStatusLoaded());
    QSignalSpy gate(m_gate.get(), &LoginGate::requiresLoginChanged);

    auto *test = view.findChild<QPushButton *>(QStringLiteral("verbindungTesten"));
    // A delay of 150 ms keeps the button disabled long enough to look at the focus in between.
    m_service.scriptNext("GET", QStringLiteral("/health"),
                         fake::Response{200, "connected", "text/plain", 150, false});
    test->setFocus();
    QTest::keyClick(test, Qt::Key_Space);
    QVERIFY(m_model->isTestingServer());
    QVERIFY(!test->isEnabled());
    QVERIFY(QApplication::focusWidget() !=
            view.findChild<QPushButton *>(QStringLiteral("abmelden")));
    QTRY_VERIFY(!m_model->isTestingServer());
    QCOMPARE(QApplication::focusWidget(), test);
    // The key goes to whatever holds the focus, as it would for a user, and not to the button by
    // name. Had the focus moved to "Abmelden", the gate's signal would be counted below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(m_model->isTestingServer()); // the test again, not a sign-out
    QTRY_VERIFY(!m_model->isTestingServer());
    QCOMPARE(gate.count(), 0);

    // The switch is disabled during its change in the same way, so it needs the same care.
    auto *pushSwitch = view.findChild<QCheckBox *>(QStringLiteral("pushSchalter"));
    pushSwitch->setFocus();
    QTest::keyClick(pushSwitch, Qt::Key_Space);
    QVERIFY(m_model->isUpdatingServerPush());
    QTRY_VERIFY(!m_model->isUpdatingServerPush());
    QCOMPARE(QApplication::focusWidget(), pushSwitch);
    QCOMPARE(gate.count(), 0);
  }

  void everyControlHasAName() {
    // Built with header controls so that the header's own buttons are searched too.
    SettingsView view(FleetHeaderControls{}, m_model.get());
    view.resize(1000, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(200); // the push card fills from its first answers
    const QStringList unnamed = controlsWithoutName(&view);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
  }

  void pageButtons() {
    // Header only with header controls.
    QVERIFY(!SettingsView(std::nullopt, m_model.get()).findChild<TelmokarHeader *>());
    SettingsView view(FleetHeaderControls{}, m_model.get());
    QVERIFY(view.findChild<TelmokarHeader *>());
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("versionszeile"))->text(),
             SettingsModel::versionLine(QCoreApplication::applicationVersion(),
                                        QStringLiteral(TELMOKAR_BUILD_NUMBER)));
    view.resize(1000, 1150);
    view.show();
    // The switch can be used once the list is loaded; before that the checks on it would fail.
    QTRY_VERIFY(m_model->serverPushStatusLoaded());

    // The connection test from its button.
    view.findChild<QPushButton *>(QStringLiteral("verbindungTesten"))->click();
    QVERIFY(!view.findChild<QPushButton *>(QStringLiteral("verbindungTesten"))->isEnabled());
    QTRY_VERIFY(m_model->serverTestSucceeded().has_value());
    QVERIFY(view.findChild<QPushButton *>(QStringLiteral("verbindungTesten"))->isEnabled());
    QVERIFY(view.findChild<QWidget *>(QStringLiteral("serverStatus"))->isVisible());

    // The switch shows the service's state until the change has gone through.
    auto *pushSwitch = view.findChild<QCheckBox *>(QStringLiteral("pushSchalter"));
    QVERIFY(pushSwitch->isEnabled());
    QVERIFY(!pushSwitch->isChecked());
    pushSwitch->click();
    // The click asks for a change but does not tick the box itself, so a failed change never looks
    // like a success.
    QVERIFY(!pushSwitch->isChecked());
    QTRY_VERIFY(!m_model->isUpdatingServerPush());
    QTRY_VERIFY(view.findChild<QLabel *>(QStringLiteral("pushMeldung"))->isVisible());

    view.grab().save(QStringLiteral("settingsview.png"));

    // Account deletion opens its sheet; "Abmelden" signs out at once, without a question.
    view.findChild<QPushButton *>(QStringLiteral("kontoLoeschenOeffnen"))->click();
    QVERIFY(view.accountDeletionSheet());
    QTRY_VERIFY(view.accountDeletionSheet()->preview().has_value());
    view.accountDeletionSheet()->grab().save(QStringLiteral("accountdeletion.png"));
    // Close the sheet without deleting, so that the following sign-out starts from the plain page.
    view.accountDeletionSheet()->reject();
    // Created just before the click, so the count of 1 stands for this sign-out alone.
    QSignalSpy gate(m_gate.get(), &LoginGate::requiresLoginChanged);
    view.findChild<QPushButton *>(QStringLiteral("abmelden"))->click();
    QCOMPARE(gate.count(), 1);
    QVERIFY(m_gate->requiresLogin());
    // A notice would suggest that the login was forced; a sign-out by the user carries none.
    QVERIFY(!m_gate->loginNotice().has_value());
  }

private:
  fake::Service m_service;
  QString m_uuid;
  // Members are destroyed in reverse order, so the model, declared after both, goes before the
  // gate and the transport.
  std::unique_ptr<FakePushTransport> m_transport;
  std::unique_ptr<LoginGate> m_gate;
  std::unique_ptr<SettingsModel> m_model;
  QList<qint64> m_waits;
};

QTEST_MAIN(SettingsViewTest)
#include "tst_settingsview.moc"
