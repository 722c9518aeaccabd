#include "platform/pushtransport.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

bool isGranted(NotificationAuthorization status) {
  return status == NotificationAuthorization::authorized ||
         status == NotificationAuthorization::provisional ||
         status == NotificationAuthorization::ephemeral;
}

QCoro::Task<AuthorizationAnswer> DesktopPushTransport::requestAuthorization() {
  // Desktop notifications need no permission of their own.
  co_return AuthorizationAnswer{true, std::nullopt};
}

QCoro::Task<NotificationAuthorization> DesktopPushTransport::authorizationStatus() {
  co_return NotificationAuthorization::authorized;
}

void DesktopPushTransport::registerForRemoteNotifications() {
  // Answered later, as a platform callback would be, never inside the caller's stack.
  QTimer::singleShot(0, this, [this] { Q_EMIT registrationFailed(kNoPushServiceText); });
}

PushTransport &systemPushTransport() {
  static PushTransport *transport = new DesktopPushTransport(QCoreApplication::instance());
  return *transport;
}

} // namespace platform
