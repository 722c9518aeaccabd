#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace platform {

// The notification permission as the platform reports it. Values outside the five known ones
// are carried as `other`.
enum class NotificationAuthorization {
  notDetermined,
  denied,
  authorized,
  provisional,
  ephemeral,
  other
};

// True for the three values that let notifications through.
bool isGranted(NotificationAuthorization status);

// The answer to a permission request: granted or not, or the request failed.
struct AuthorizationAnswer {
  bool granted = false;
  std::optional<QString> error; // a description when the request itself failed
};

// The platform side of push messages: permission, the device token and delivered messages.
// Answers arrive as signals, as the platform's callbacks do, always on the main thread.
class PushTransport : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  virtual QCoro::Task<AuthorizationAnswer> requestAuthorization() = 0;
  virtual QCoro::Task<NotificationAuthorization> authorizationStatus() = 0;

  // Asks for a device token: the answer is `deviceTokenReceived` or `registrationFailed`.
  virtual void registerForRemoteNotifications() = 0;

  // The push environment this build is entitled to ("development" or "production"), if any.
  virtual std::optional<QString> environmentEntitlement() const { return std::nullopt; }

Q_SIGNALS:
  void deviceTokenReceived(const QByteArray &token);
  void registrationFailed(const QString &description);
  // A message arrived while the application is in front.
  void messageArrived(const QString &title, const QString &body, const QVariantMap &userInfo);
  // The user clicked a message.
  void messageTapped(const QVariantMap &userInfo);
};

// Linux desktops have no push service: permission needs no asking, and every request for a
// device token fails with `kNoPushServiceText`.
class DesktopPushTransport : public PushTransport {
  Q_OBJECT

public:
  using PushTransport::PushTransport;

  QCoro::Task<AuthorizationAnswer> requestAuthorization() override;
  QCoro::Task<NotificationAuthorization> authorizationStatus() override;
  void registerForRemoteNotifications() override;

  static inline const QString kNoPushServiceText =
      QStringLiteral("Auf diesem System gibt es keinen Push-Dienst; ein Geräte-Token ist nicht "
                     "verfügbar.");
};

// The process-wide transport of the running application.
PushTransport &systemPushTransport();

} // namespace platform
