/*
 * Runs the requests and keeps the state behind the settings page: the connection test, the
 * sign-out and a push status made up of the desktop's permission and the service's device list.
 * The asynchronous operations leave their results in members and emit serverTestChanged or
 * pushStateChanged, after which the page reads the getters again. After a co_await they check a
 * QPointer to the model before touching members, because it may have been destroyed during the
 * wait. A push switch starts in setServerPush, which sets the busy flag, and ends in finishSwitch,
 * which clears it.
 */
#include "app/settings/settingsmodel.h"

#include "app/push/pushnotificationmanager.h"
#include "app/session/logingate.h"
#include "app/settings/notificationsettingslauncher.h"
#include "app/settings/pushdevices.h"
#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/httpexchange.h"
#include "platform/networkaccess.h"
#include "platform/resumption.h"
#include "platform/transporterrortext.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QStringDecoder>

using namespace std::chrono_literals;

namespace {

const QString kLoadFailed = QStringLiteral("Push-Status konnte nicht geladen werden.");

// The push device requests send no "Accept".
platform::HttpRequest pushRequest(QByteArray verb, const QUrl &url, const QString &key) {
  platform::HttpRequest request;
  request.verb = std::move(verb);
  request.url = url;
  request.timeout = 60s;
  request.apiKey = key;
  request.accept.reset();
  return request;
}

// The push status as the settings page names it: title and symbol decided together.
struct PushStatusLabel {
  QString title;
  QString symbol;
};

// The desktop's permission outranks the service's answer: denied gives "Nicht erlaubt" even when
// the service lists the device as active. The service's state counts only in the default branch,
// where a status not yet loaded reads "Wird geprüft".
PushStatusLabel pushStatusLabel(platform::NotificationAuthorization authorization,
                                bool serverStatusLoaded, bool serverEnabled) {
  using platform::NotificationAuthorization;
  switch (authorization) {
  case NotificationAuthorization::notDetermined:
    return {QStringLiteral("Nicht eingerichtet"), QStringLiteral("bell.slash.fill")};
  case NotificationAuthorization::denied:
    return {QStringLiteral("Nicht erlaubt"), QStringLiteral("xmark.circle.fill")};
  case NotificationAuthorization::other:
    return {QStringLiteral("Unbekannt"), QStringLiteral("questionmark.circle.fill")};
  default:
    if (!serverStatusLoaded) return {QStringLiteral("Wird geprüft"), QStringLiteral("clock.fill")};
    if (serverEnabled) return {QStringLiteral("Aktiv"), QStringLiteral("checkmark.circle.fill")};
    return {QStringLiteral("Deaktiviert"), QStringLiteral("bell.slash.fill")};
  }
}

// An invalid byte sequence gives an empty text instead of one with replacement characters; the
// connection test then reports only the server as reachable.
QString utf8OrEmpty(const QByteArray &bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  return decoder.hasError() ? QString() : text;
}

} // namespace

// Both references are kept as references, so the login gate and the transport must outlive the
// model.
SettingsModel::SettingsModel(LoginGate &loginGate, platform::PushTransport &transport,
                             QObject *parent)
    : QObject(parent), m_loginGate(loginGate), m_transport(transport),
      m_wait([](std::chrono::milliseconds duration) -> QCoro::Task<> {
        co_await platform::Sleep(duration);
      }),
      m_openSettings(&openDesktopNotificationSettings) {}

QString SettingsModel::serverAddress() {
  return platform::apiBaseUrl();
}

// Each empty part is replaced on its own: "2.0" without a build number gives "Version 2.0 (1)".
QString SettingsModel::versionLine(const QString &appVersion, const QString &buildNumber) {
  return QStringLiteral("Version %1 (%2)")
      .arg(appVersion.isEmpty() ? QStringLiteral("0.1") : appVersion,
           buildNumber.isEmpty() ? QStringLiteral("1") : buildNumber);
}

QString SettingsModel::versionLine() const {
  return versionLine(QCoreApplication::applicationVersion(), QStringLiteral(TELMOKAR_BUILD_NUMBER));
}

QCoro::Task<> SettingsModel::testServerConnection() {
  QPointer<SettingsModel> self(this);
  QSettings().remove(QStringLiteral("ServerURL")); // a leftover that nothing reads any more
  // Clearing both results first makes the page hide the previous outcome while the new test runs.
  m_serverTestMessage.reset();
  m_serverTestSucceeded.reset();
  m_isTestingServer = true;
  Q_EMIT serverTestChanged();

  // Without a key: the test works before anyone has signed in.
  platform::HttpRequest request;
  request.url = QUrl(serverAddress() + "/health");
  request.timeout = 12s;
  request.alwaysNetwork = true; // a test of the connection, never of the cache
  const platform::HttpResult result =
      co_await platform::send(platform::sharedNetworkAccess(), request, this);
  if (!self) co_return;

  if (result.isSuccess()) {
    m_serverTestSucceeded = true;
    m_serverTestMessage =
        utf8OrEmpty(result.body).contains(QLatin1String("connected"), Qt::CaseInsensitive)
            ? QStringLiteral("Server und Datenbank sind erreichbar.")
            : QStringLiteral("Server ist erreichbar.");
  } else if (result.isHttpAnswer()) {
    // An error status still proves that a server answered, so the message names the status and not
    // a transport error.
    m_serverTestSucceeded = false;
    m_serverTestMessage = QStringLiteral("Server antwortet mit Status %1.").arg(result.status);
  } else {
    m_serverTestSucceeded = false;
    m_serverTestMessage =
        QStringLiteral("Keine Verbindung: ") + transportErrorText(result.transportError);
  }
  m_isTestingServer = false;
  Q_EMIT serverTestChanged();
}

void SettingsModel::signOut() {
  m_loginGate.signOut();
}

void SettingsModel::accountDeleted() {
  signOut();
  // After the sign-out, which clears the notice; set before it, the raised gate would read as
  // an expiry that keeps the suite signed in.
  m_loginGate.setLoginNotice(kAccountDeletedNotice);
}

QCoro::Task<> SettingsModel::loadOnAppear() {
  QPointer<SettingsModel> self(this);
  const std::chrono::milliseconds yield = 0ms;
  co_await platform::Sleep(yield); // lets the page draw first
  if (!self) co_return;
  // The steps run one after the other, so the page first shows the new permission and then the
  // service's answer.
  co_await refreshNotificationAuthorization();
  if (!self) co_return;
  co_await loadServerPushStatus();
}

QCoro::Task<> SettingsModel::refreshNotificationAuthorization() {
  QPointer<SettingsModel> self(this);
  const platform::NotificationAuthorization status = co_await m_transport.authorizationStatus();
  if (!self) co_return;
  m_authorization = status;
  Q_EMIT pushStateChanged();
}

QCoro::Task<> SettingsModel::loadServerPushStatus() {
  QPointer<SettingsModel> self(this);
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty()) {
    // Without a key no request is made; marking the status as not loaded keeps the switch on the
    // page disabled.
    m_serverPushStatusLoaded = false;
    Q_EMIT pushStateChanged();
    co_return;
  }
  const platform::HttpRequest request =
      pushRequest(QByteArrayLiteral("GET"), platform::apiUrl("/api/push/devices"), key);
  const platform::HttpResult result =
      co_await platform::send(platform::sharedNetworkAccess(), request, this);
  if (!self) co_return;

  // No HTTP answer and an unreadable body both set the load message, while an error status leaves
  // the message as it was. A failed load keeps the last m_serverPushEnabled, which is why the
  // status title and colour also look at the loaded flag.
  if (!result.isHttpAnswer()) {
    m_serverPushStatusLoaded = false;
    m_pushStatusMessage = kLoadFailed;
  } else if (!result.isSuccess()) {
    m_serverPushStatusLoaded = false;
  } else if (const auto response = PushDeviceResponse::fromJson(result.body)) {
    m_serverPushEnabled = response->isActive(PushNotificationManager::deviceUUID());
    m_serverPushStatusLoaded = true;
    m_pushStatusMessage.reset();
  } else {
    m_serverPushStatusLoaded = false;
    m_pushStatusMessage = kLoadFailed;
  }
  Q_EMIT pushStateChanged();
}

QCoro::Task<> SettingsModel::requestNotificationPermission() {
  QPointer<SettingsModel> self(this);
  co_await m_transport.requestAuthorization(); // the answer itself is not shown
  if (!self) co_return;
  // Reads the permission back from the transport, so that the check below and the page work with
  // the same fresh value.
  co_await refreshNotificationAuthorization();
  if (!self) co_return;
  if (m_authorization == platform::NotificationAuthorization::authorized)
    m_transport.registerForRemoteNotifications();
}

void SettingsModel::openNotificationSettings() {
  // An empty function counts as a failed attempt, since calling it would throw. A success clears
  // the hint of an earlier failure.
  if (m_openSettings && m_openSettings())
    m_settingsHint.reset();
  else
    m_settingsHint = kNotificationSettingsHint;
  Q_EMIT pushStateChanged();
}

QCoro::Task<> SettingsModel::setServerPush(bool enabled) {
  // A call during a running switch has no effect. No co_await stands between this check and
  // setting the flag, so two quick clicks cannot both get through.
  if (m_isUpdatingServerPush) co_return;
  m_isUpdatingServerPush = true;
  m_pushStatusMessage.reset();
  Q_EMIT pushStateChanged();
  if (enabled)
    co_await switchOn();
  else
    co_await switchOff();
}

QCoro::Task<> SettingsModel::switchOn() {
  QPointer<SettingsModel> self(this);
  // The registration itself goes out from the push manager once a device token arrives; the
  // page only looks whether the service has it, twice at most.
  m_transport.registerForRemoteNotifications();
  const std::chrono::milliseconds firstLook = 800ms;
  const std::chrono::milliseconds secondLook = 1200ms;
  co_await m_wait(firstLook);
  if (!self) co_return;
  co_await loadServerPushStatus();
  if (!self) co_return;
  // The second look is skipped when the first found the device active. Otherwise it starts at
  // least 800 + 1200 = 2000 ms after the registration call.
  if (!m_serverPushEnabled) {
    co_await m_wait(secondLook);
    if (!self) co_return;
    co_await loadServerPushStatus();
    if (!self) co_return;
  }
  finishSwitch(m_serverPushEnabled
                   ? QStringLiteral("TELMOKAR-Mitteilungen sind eingeschaltet.")
                   : QStringLiteral("Mitteilungen konnten nicht eingeschaltet werden."));
}

QCoro::Task<> SettingsModel::switchOff() {
  QPointer<SettingsModel> self(this);
  const QString failed = QStringLiteral("Mitteilungen konnten nicht ausgeschaltet werden.");
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty()) {
    finishSwitch(failed);
    co_return;
  }
  const platform::HttpRequest request =
      pushRequest(QByteArrayLiteral("DELETE"),
                  platform::apiUrl(QStringLiteral("/api/push/devices/") +
                                   PushNotificationManager::deviceUUID()),
                  key);
  const platform::HttpResult result =
      co_await platform::send(platform::sharedNetworkAccess(), request, this);
  if (!self) co_return;
  if (result.isSuccess()) {
    // A successful deletion is taken as the new state directly, without asking for the device list
    // again.
    m_serverPushEnabled = false;
    m_serverPushStatusLoaded = true;
    finishSwitch(QStringLiteral("TELMOKAR-Mitteilungen sind ausgeschaltet."));
    co_return;
  }
  // Reads back what the service holds now. The failure text is set after this, because the load
  // may clear or replace the message.
  co_await loadServerPushStatus();
  if (!self) co_return;
  finishSwitch(failed);
}

// Message and busy flag change before the single signal, so the page shows the result and releases
// the switch in one redraw.
void SettingsModel::finishSwitch(const QString &message) {
  m_pushStatusMessage = message;
  m_isUpdatingServerPush = false;
  Q_EMIT pushStateChanged();
}

QString SettingsModel::pushStatusTitle() const {
  return pushStatusLabel(m_authorization, m_serverPushStatusLoaded, m_serverPushEnabled).title;
}

QString SettingsModel::pushStatusSymbol() const {
  return pushStatusLabel(m_authorization, m_serverPushStatusLoaded, m_serverPushEnabled).symbol;
}

// Green needs the permission, a loaded status and an active device together. A status that is not
// loaded gets the neutral colour even if the last known value was active.
ThemeColor SettingsModel::pushStatusColor() const {
  if (m_authorization == platform::NotificationAuthorization::denied)
    return AppTheme::Colors::red();
  if (platform::isGranted(m_authorization) && m_serverPushStatusLoaded && m_serverPushEnabled)
    return AppTheme::Colors::green();
  return AppTheme::Colors::secondary();
}
