#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {

// Shows messages as freedesktop notifications (org.freedesktop.Notifications over D-Bus) and
// reports a click on one of them. Without a session bus or a notification server nothing is
// shown and nothing is reported.
class DesktopNotifications : public QObject {
  Q_OBJECT

public:
  explicit DesktopNotifications(QObject *parent = nullptr);
  DesktopNotifications(const QDBusConnection &bus, QObject *parent);

  // A banner with sound; `userInfo` comes back with `clicked`.
  void show(const QString &title, const QString &body, const QVariantMap &userInfo);

  static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

Q_SIGNALS:
  void clicked(const QVariantMap &userInfo);

private Q_SLOTS:
  void onActionInvoked(uint id, const QString &actionKey);
  void onNotificationClosed(uint id, uint reason);

private:
  QDBusConnection m_bus;
  QHash<uint, QVariantMap> m_shown;
};

} // namespace platform
