/*
 * Sends a message as an asynchronous Notify call and, once the server answers with an id, keeps
 * its userInfo in m_shown under that id. The server's signals use up that entry: the default
 * action takes it out and emits clicked, a close drops it. Signals for other ids have no effect.
 */
#include "platform/desktopnotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {

DesktopNotifications::DesktopNotifications(QObject *parent)
    : DesktopNotifications(QDBusConnection::sessionBus(), parent) {}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus) {
  if (!m_bus.isConnected()) return;
  m_bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
  m_bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifications::show(const QString &title, const QString &body,
                                const QVariantMap &userInfo) {
  if (!m_bus.isConnected()) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  const QString appName = QCoreApplication::applicationName();
  QVariantMap hints;
  hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("de.telmokar.desk"));
  // "default" is the action a click on the banner invokes.
  const QStringList actions{QStringLiteral("default"), QStringLiteral("Öffnen")};
  // Notify reads its arguments by position and type: uint(0) asks for a new notification instead
  // of replacing one, and -1 leaves the display time to the server.
  call << appName << uint(0) << QString() << title << body << actions << hints << int(-1);

  auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
  // The reply arrives after show() has returned, so the lambda holds its own copy of userInfo.
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, userInfo](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) return; // no notification server: nothing is shown
            m_shown.insert(reply.value(), userInfo);
          });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey) {
  if (actionKey != QLatin1String("default") || !m_shown.contains(id)) return;
  // take() removes the entry before the signal goes out, so a second action for the same id emits
  // nothing.
  Q_EMIT clicked(m_shown.take(id));
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
  m_shown.remove(id);
}

} // namespace platform
