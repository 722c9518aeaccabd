#include "platform/desktopnotifications.h"
#include "platform/pushtransport.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// A notification server on its own bus connection: records Notify calls and can report a click.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  struct Shown {
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };
  QList<Shown> shown;

public Q_SLOTS:
  // QtDBus picks the slot by name and argument types, so the unnamed parameters must stay although
  // nothing reads them.
  uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
              const QStringList &actions, const QVariantMap &hints, int) {
    shown.append({summary, body, actions, hints});
    // Counted after the append: the first banner gets 1 + 100 = 101, the id the click below has to
    // name.
    return uint(shown.size()) + 100;
  }
};

class PushTransportTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void desktopBackendHasNoToken() {
    platform::DesktopPushTransport transport;
    QCOMPARE(QCoro::waitFor(transport.authorizationStatus()),
             platform::NotificationAuthorization::authorized);
    QVERIFY(QCoro::waitFor(transport.requestAuthorization()).granted);
    // Both spies are attached before the registration, so no early signal is missed.
    QSignalSpy tokens(&transport, &platform::PushTransport::deviceTokenReceived);
    QSignalSpy failures(&transport, &platform::PushTransport::registrationFailed);
    transport.registerForRemoteNotifications();
    QCOMPARE(failures.count(), 0); // answered later, like a platform callback
    QVERIFY(failures.wait(1000));
    QCOMPARE(failures.first().first().toString(),
             platform::DesktopPushTransport::kNoPushServiceText);
    // Checked only once the failure has arrived, when a token sent before it would have been
    // counted.
    QCOMPARE(tokens.count(), 0);
  }

  void withoutServerNothingHappens() {
    // No connection was opened under this name, so QtDBus hands back a disconnected one.
    platform::DesktopNotifications notifications(QDBusConnection(QStringLiteral("none")), nullptr);
    QSignalSpy clicked(&notifications, &platform::DesktopNotifications::clicked);
    notifications.show(QStringLiteral("HU fällig"), QStringLiteral("B-TK 100"), {});
    QTest::qWait(50);
    QCOMPARE(clicked.count(), 0);
  }

  // Shown over D-Bus; a click on the banner hands back the message's user info.
  void showsAndReportsClick() {
    QDBusConnection server =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server"));
    if (!server.isConnected()) QSKIP("no session bus");
    if (server.interface()->isServiceRegistered(platform::DesktopNotifications::kService))
      QSKIP("a real notification server runs on this bus");
    FakeNotificationServer fake;
    QVERIFY(server.registerObject(platform::DesktopNotifications::kPath, &fake,
                                  QDBusConnection::ExportAllSlots));
    // The name is taken before the notifications object exists, so its call finds the fake as the
    // owner.
    QVERIFY(server.registerService(platform::DesktopNotifications::kService));

    platform::DesktopNotifications notifications;
    QSignalSpy clicked(&notifications, &platform::DesktopNotifications::clicked);
    const QVariantMap userInfo{{QStringLiteral("vehicle_id"), 42}};
    notifications.show(QStringLiteral("HU fällig"), QStringLiteral("B-TK 100"), userInfo);
    QTRY_COMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown.first().summary, QStringLiteral("HU fällig"));
    QCOMPARE(fake.shown.first().body, QStringLiteral("B-TK 100"));
    QVERIFY(fake.shown.first().actions.contains(QStringLiteral("default")));
    QVERIFY(fake.shown.first().hints.contains(QStringLiteral("sound-name")));
    // The id arrives with the reply: a click before it cannot be matched. The pending call's
    // watcher goes once the reply is in.
    QTRY_VERIFY(notifications.findChildren<QDBusPendingCallWatcher *>(Qt::FindDirectChildrenOnly)
                    .isEmpty());

    // Sent from the connection that owns the service name, so a receiver that matches on that
    // sender gets it.
    const auto emitSignal = [&server](const QString &name, const QVariantList &arguments) {
      QDBusMessage signal = QDBusMessage::createSignal(
          platform::DesktopNotifications::kPath, platform::DesktopNotifications::kService, name);
      signal.setArguments(arguments);
      server.send(signal);
    };
    // No banner has the id 999, so this click must be ignored; 101 is the one shown above.
    emitSignal(QStringLiteral("ActionInvoked"), {uint(999), QStringLiteral("default")});
    emitSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("default")});
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toMap(), userInfo);

    server.unregisterService(platform::DesktopNotifications::kService);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-server"));
  }
};

QTEST_GUILESS_MAIN(PushTransportTest)
#include "tst_pushtransport.moc"
