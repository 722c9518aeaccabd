#pragma once

#include "platform/pushtransport.h"

#include <QTimer>
#include <optional>

// A push transport for tests: answers the permission request as told, hands out `token` (or
// fails with `failure`) when asked for one, and delivers messages on demand.
class FakePushTransport : public platform::PushTransport {
public:
  using PushTransport::PushTransport;

  platform::NotificationAuthorization status = platform::NotificationAuthorization::authorized;
  platform::AuthorizationAnswer answer{true, std::nullopt};
  // What the status becomes once the permission request has been answered.
  std::optional<platform::NotificationAuthorization> statusAfterRequest;
  std::optional<QByteArray> token;
  QString failure = QStringLiteral("kein Token");
  std::optional<QString> entitlement;
  int authorizationRequests = 0;
  int registrations = 0;

  QCoro::Task<platform::AuthorizationAnswer> requestAuthorization() override {
    ++authorizationRequests;
    if (statusAfterRequest) status = *statusAfterRequest;
    co_return answer;
  }
  QCoro::Task<platform::NotificationAuthorization> authorizationStatus() override {
    co_return status;
  }
  void registerForRemoteNotifications() override {
    ++registrations;
    QTimer::singleShot(0, this, [this] {
      if (token)
        Q_EMIT deviceTokenReceived(*token);
      else
        Q_EMIT registrationFailed(failure);
    });
  }
  std::optional<QString> environmentEntitlement() const override { return entitlement; }

  void tap(const QVariantMap &userInfo) { Q_EMIT messageTapped(userInfo); }
  void arrive(const QString &title, const QString &body, const QVariantMap &userInfo) {
    Q_EMIT messageArrived(title, body, userInfo);
  }
};
