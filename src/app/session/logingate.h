#pragma once

#include <QObject>
#include <QString>
#include <optional>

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
  // The user signs Dovid out.
  void signOut();

  static inline const QString kExpiredNotice =
      QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden.");

Q_SIGNALS:
  void requiresLoginChanged(bool requiresLogin);
  void loginNoticeChanged();

private:
  bool m_requiresLogin = false;
  std::optional<QString> m_loginNotice;
};
