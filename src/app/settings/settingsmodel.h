#pragma once

#include "designkit/apptheme.h"
#include "platform/pushtransport.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class LoginGate;

// The state and the operations of the settings page: the connection test, the sign-out and
// the push card (permission, this computer's registration, the switch). Requests and waits
// stop quietly when the model goes away.
class SettingsModel : public QObject {
  Q_OBJECT

public:
  // A wait of the push switch; the default sleeps on the event loop, tests replace it.
  using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

  SettingsModel(LoginGate &loginGate, platform::PushTransport &transport,
                QObject *parent = nullptr);

  void setWait(Wait wait) { m_wait = std::move(wait); }
  // Replaces the opening of the desktop's notification settings (tests).
  void setNotificationSettingsOpener(std::function<bool()> opener) {
    m_openSettings = std::move(opener);
  }

  // The built-in API base address that the page shows and tests.
  static QString serverAddress();
  // "Version <appVersion> (<buildNumber>)".
  static QString versionLine(const QString &appVersion, const QString &buildNumber);
  QString versionLine() const;

  // Connection test
  bool isTestingServer() const { return m_isTestingServer; }
  const std::optional<QString> &serverTestMessage() const { return m_serverTestMessage; }
  std::optional<bool> serverTestSucceeded() const { return m_serverTestSucceeded; }
  QCoro::Task<> testServerConnection();

  // Signs Dovid out through the login gate, at once.
  void signOut();
  // The account is gone: signs out like signOut and leaves the sign-in screen a notice that
  // says why.
  void accountDeleted();
  static inline const QString kAccountDeletedNotice =
      QStringLiteral("Dein TELMOKAR-Konto wurde gelöscht.");

  // What the page does when it appears and whenever the application becomes active.
  QCoro::Task<> loadOnAppear();

  // Push card
  platform::NotificationAuthorization notificationAuthorizationStatus() const {
    return m_authorization;
  }
  bool serverPushEnabled() const { return m_serverPushEnabled; }
  bool serverPushStatusLoaded() const { return m_serverPushStatusLoaded; }
  bool isUpdatingServerPush() const { return m_isUpdatingServerPush; }
  const std::optional<QString> &pushStatusMessage() const { return m_pushStatusMessage; }
  // Set when the desktop's notification settings could not be opened: where they are.
  const std::optional<QString> &notificationSettingsHint() const { return m_settingsHint; }

  QCoro::Task<> refreshNotificationAuthorization();
  QCoro::Task<> loadServerPushStatus();
  QCoro::Task<> requestNotificationPermission();
  void openNotificationSettings();
  QCoro::Task<> setServerPush(bool enabled);

  QString pushStatusTitle() const;
  QString pushStatusSymbol() const;
  ThemeColor pushStatusColor() const;

Q_SIGNALS:
  void serverTestChanged();
  void pushStateChanged();

private:
  QCoro::Task<> switchOn();
  QCoro::Task<> switchOff();
  void finishSwitch(const QString &message);

  LoginGate &m_loginGate;
  platform::PushTransport &m_transport;
  Wait m_wait;
  std::function<bool()> m_openSettings;

  bool m_isTestingServer = false;
  std::optional<QString> m_serverTestMessage;
  std::optional<bool> m_serverTestSucceeded;

  platform::NotificationAuthorization m_authorization =
      platform::NotificationAuthorization::notDetermined;
  bool m_serverPushEnabled = false;
  bool m_serverPushStatusLoaded = false;
  bool m_isUpdatingServerPush = false;
  std::optional<QString> m_pushStatusMessage;
  std::optional<QString> m_settingsHint;
};
