#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <utility>

// The Dovid side's sign-in state: raising `requiresLogin` asks the root view for a new
// sign-in, and `loginNotice` tells the sign-in screen why. Every assignment publishes, also
// one that does not change the value.
class LoginGate : public QObject {
  Q_OBJECT

public:
  explicit LoginGate(QObject *parent = nullptr);

  static LoginGate &shared();

  bool requiresLogin() const { return m_requiresLogin; }
  void setRequiresLogin(bool requiresLogin);

  const std::optional<QString> &loginNotice() const { return m_loginNotice; }
  void setLoginNotice(const std::optional<QString> &notice);

  // The service no longer accepts the fleet key.
  void expireSession();
  // The user signs Dovid out. The removed fleet key is kept in memory until the root view
  // takes it for the service's sign-out: removed first, it would otherwise never reach the
  // service, which would keep it valid.
  void signOut();
  // The fleet key the last sign-out removed, once; none after an expiry or when it was taken.
  std::optional<QString> takeSignedOutKey() { return std::exchange(m_signedOutKey, std::nullopt); }

  static inline const QString kExpiredNotice =
      QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden.");

Q_SIGNALS:
  void requiresLoginChanged(bool requiresLogin);
  void loginNoticeChanged();

private:
  bool m_requiresLogin = false;
  std::optional<QString> m_loginNotice;
  std::optional<QString> m_signedOutKey;
};
