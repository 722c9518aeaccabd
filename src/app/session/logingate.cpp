#include "app/session/logingate.h"

#include "app/session/localdatawipe.h"
#include "platform/apikey.h"
#include "platform/networkaccess.h"

#include <QCoreApplication>

LoginGate::LoginGate(QObject *parent) : QObject(parent) {}

LoginGate &LoginGate::shared() {
  static LoginGate *gate = new LoginGate(QCoreApplication::instance());
  return *gate;
}

void LoginGate::setRequiresLogin(bool requiresLogin) {
  m_requiresLogin = requiresLogin;
  Q_EMIT requiresLoginChanged(m_requiresLogin);
}

void LoginGate::setLoginNotice(const std::optional<QString> &notice) {
  m_loginNotice = notice;
  Q_EMIT loginNoticeChanged();
}

void LoginGate::expireSession() {
  // The service has refused the key: there is nothing left to sign out.
  m_signedOutKey.reset();
  storeAPIKey(QString());
  // The next sign-in may be another account's, and the URL cache is keyed by address alone.
  platform::clearSharedNetworkCache();
  setLoginNotice(kExpiredNotice);
  setRequiresLogin(true);
}

void LoginGate::signOut() {
  const QString key = readStoredAPIKey();
  m_signedOutKey = key.isEmpty() ? std::nullopt : std::optional(key);
  storeAPIKey(QString());
  wipeLocalData();
  setLoginNotice(std::nullopt);
  setRequiresLogin(true);
}
