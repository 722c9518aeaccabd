/*
 * Turns a granted permission into a device registration and a tapped message into an opened
 * vehicle. Permission and sign-in may come in either order: both paths end in
 * registerWhenSignedIn, which asks the transport for a token once both hold. The token comes back
 * by signal, and each delivery becomes one POST whose outcome goes to the console. Taps reported
 * by the transport and clicks on messages shown by the presenter share one path, which reads the
 * vehicle id and posts it to a single window.
 */
#include "app/push/pushnotificationmanager.h"

#include "designkit/windownotifications.h"
#include "platform/apikey.h"
#include "platform/apirequest.h"
#include "platform/httpexchange.h"
#include "platform/logging.h"
#include "platform/networkaccess.h"
#include "platform/strictjson.h"
#include "platform/transporterrortext.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>
#include <QWidget>
#include <chrono>
#include <limits>

using namespace std::chrono_literals;

namespace {

const QString kPrefix = QStringLiteral("TELMOKAR Push: ");

bool isUuidText(const QString &text) {
  // Compiled once, at the first call. A UUID in braces or without hyphens does not match, and
  // deviceUUID then replaces it.
  static const QRegularExpression pattern(QStringLiteral(
      "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
  return pattern.match(text).hasMatch();
}

QString lastCharacters(const QString &text, qsizetype count) {
  return text.size() <= count ? text : text.right(count);
}

// The service's answer may echo what it was sent; neither the token nor the key reaches the
// console in full. The token is hexadecimal, so an echo in capitals is the same token.
QString withoutSecrets(QString text, const QString &token, const QString &key) {
  // The test for an empty text is needed: replacing an empty text would insert the ellipsis around
  // every character of the answer.
  if (!token.isEmpty())
    text.replace(token, QStringLiteral("…") + lastCharacters(token, 8), Qt::CaseInsensitive);
  if (!key.isEmpty()) text.replace(key, QStringLiteral("…"));
  return text;
}

QString bundleIdentifier() {
  const QString name = QGuiApplication::desktopFileName();
  return name.isEmpty() ? PushNotificationManager::kBundleIdentifier : name;
}

void bringToFront(QWidget *window) {
  // Only the minimized bit is cleared, so a window that was maximized before it was minimized
  // comes back maximized.
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

} // namespace

void pushConsoleLine(const QString &text) {
  qCInfo(platform::logging::push).noquote() << kPrefix + text;
}

// The transport is held by reference and must outlive this object. Each connection has this object
// as its context, so Qt drops it when the object is destroyed.
PushNotificationManager::PushNotificationManager(platform::PushTransport &transport,
                                                 QObject *parent)
    : QObject(parent), m_transport(transport), m_activate(&bringToFront),
      m_signedIn([] { return !currentAPIKey().trimmed().isEmpty(); }) {
  connect(&m_transport, &platform::PushTransport::deviceTokenReceived, this,
          &PushNotificationManager::onDeviceToken);
  connect(&m_transport, &platform::PushTransport::registrationFailed, this,
          [](const QString &description) {
            // There is no APNs here: the line names the push service in general.
            pushConsoleLine(QStringLiteral("Push-Registrierung fehlgeschlagen: ") + description);
          });
  // A message in front is shown whatever it carries.
  connect(&m_transport, &platform::PushTransport::messageArrived, this,
          [this](const QString &title, const QString &body, const QVariantMap &userInfo) {
            m_presenter.show(title, body, userInfo);
          });
  connect(&m_transport, &platform::PushTransport::messageTapped, this,
          &PushNotificationManager::onMessageTapped);
  connect(&m_presenter, &platform::DesktopNotifications::clicked, this,
          &PushNotificationManager::onMessageTapped);
}

QCoro::Task<> PushNotificationManager::applicationDidFinishLaunching() {
  // The user may take any time to answer. If this object is destroyed meanwhile, the coroutine
  // ends before it touches a member.
  QPointer<PushNotificationManager> self(this);
  const platform::AuthorizationAnswer answer = co_await m_transport.requestAuthorization();
  if (!self) co_return;
  if (answer.error) {
    pushConsoleLine(QStringLiteral("Berechtigung fehlgeschlagen: ") + *answer.error);
    co_return;
  }
  if (!answer.granted) {
    pushConsoleLine(QStringLiteral("Mitteilungen wurden nicht erlaubt."));
    co_return;
  }
  // Nothing resets this: a sign-out clears only m_registrationAsked, so the next sign-in registers
  // without asking for permission again.
  m_permitted = true;
  registerWhenSignedIn();
}

void PushNotificationManager::signInChanged() {
  if (m_signedIn && !m_signedIn()) {
    m_registrationAsked = false; // the next sign-in announces this computer again
    return;
  }
  registerWhenSignedIn();
}

void PushNotificationManager::registerWhenSignedIn() {
  // If permission comes first, the sign-in test stops here and signInChanged calls again later; if
  // the sign-in comes first, m_permitted stops it until the answer arrives. Without a test
  // function the user counts as signed in.
  if (!m_permitted || m_registrationAsked || (m_signedIn && !m_signedIn())) return;
  // Set before the request, so that a sign-in change arriving during the call does not ask a
  // second time.
  m_registrationAsked = true;
  m_transport.registerForRemoteNotifications();
}

void PushNotificationManager::onDeviceToken(const QByteArray &token) {
  const QString text = deviceTokenText(token);
  pushConsoleLine(QStringLiteral("APNs-Token erhalten: ") + lastCharacters(text, 8));
  registerDevice(text); // each delivery is its own registration; nothing waits for it
}

// sendRegistration returns early at several points; this wrapper gives them all the same closing
// signal. The token is taken by value because a reference could dangle once the coroutine is
// suspended.
QCoro::Task<> PushNotificationManager::registerDevice(QString token) {
  QPointer<PushNotificationManager> self(this);
  co_await sendRegistration(token);
  if (self) Q_EMIT registrationFinished();
}

QCoro::Task<> PushNotificationManager::sendRegistration(QString token) {
  QPointer<PushNotificationManager> self(this);
  auto request =
      platform::apiRequest(QByteArrayLiteral("POST"), QStringLiteral("/api/push/devices"), 60s);
  if (!request) {
    pushConsoleLine(request.error() == platform::ApiRequestProblem::missingAPIKey
                        ? QStringLiteral("Kein API-Key vorhanden.")
                        : QStringLiteral("Ungültige Server-URL."));
    co_return;
  }
  const QJsonObject body{
      {QStringLiteral("device_uuid"), deviceUUID()},
      {QStringLiteral("platform"), QStringLiteral("macos")}, // the value the service expects
      {QStringLiteral("bundle_id"), bundleIdentifier()},
      {QStringLiteral("environment"), pushEnvironment()},
      {QStringLiteral("device_token"), token},
  };
  // The registration sends no "Accept".
  request->accept.reset();
  request->withJson(body);

  const platform::HttpResult result =
      co_await platform::send(platform::sharedNetworkAccess(), *request, this);
  if (!self) co_return;
  // Three outcomes are told apart: success, an HTTP answer with another status, and no HTTP answer
  // at all, where only the transport error is left to report.
  if (result.isSuccess()) {
    pushConsoleLine(QStringLiteral("Mac erfolgreich registriert."));
  } else if (result.isHttpAnswer()) {
    const QString answer = withoutSecrets(QString::fromUtf8(result.body), token, request->apiKey);
    // The answer is filled in last, so a "%1" inside it stays as it is instead of being taken for
    // a placeholder.
    pushConsoleLine(QStringLiteral("Serverfehler %1 %2").arg(result.status).arg(answer));
  } else {
    pushConsoleLine(QStringLiteral("Serverregistrierung fehlgeschlagen: ") +
                    transportErrorText(result.transportError));
  }
}

QString PushNotificationManager::pushEnvironment() const {
  // APNs issues separate tokens for its sandbox and its production service, so the environment has
  // to match the token. A missing entitlement counts as production.
  const std::optional<QString> entitlement = m_transport.environmentEntitlement();
  return entitlement && *entitlement == QLatin1String("development") ? QStringLiteral("sandbox")
                                                                     : QStringLiteral("production");
}

void PushNotificationManager::onMessageTapped(const QVariantMap &userInfo) {
  // A message without a readable id does nothing here, and no window is brought forward.
  if (const std::optional<qint64> id = vehicleId(userInfo)) openVehicle(*id);
}

void PushNotificationManager::openVehicle(qint64 id) {
  // One window opens the vehicle, not every window.
  QWidget *window = m_chooseWindow ? m_chooseWindow() : nullptr;
  if (!window) return;
  WindowNotifications::instance().post(window, notifications::kOpenVehicle,
                                       {{QStringLiteral("vehicle_id"), QVariant::fromValue(id)}});
  if (m_activate) m_activate(window);
}

QString PushNotificationManager::deviceUUID() {
  QSettings settings;
  const QString stored = settings.value(kDeviceUUIDKey).toString();
  // The stored text may be in capitals; only the returned one is lowered. Anything that is not a
  // UUID is overwritten below, and the computer then registers under a new one.
  if (isUuidText(stored)) return stored.toLower();
  const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
  settings.setValue(kDeviceUUIDKey, created);
  // Written out at once, so that a crash shortly after the registration does not lose the UUID the
  // service was given.
  settings.sync();
  return created;
}

QString PushNotificationManager::deviceTokenText(const QByteArray &token) {
  // Each byte gives two digits, leading zero included: the bytes 0x0A 0xFF become "0aff".
  return QString::fromLatin1(token.toHex());
}

std::optional<qint64> PushNotificationManager::vehicleId(const QVariantMap &userInfo) {
  const auto member = userInfo.constFind(QStringLiteral("vehicle_id"));
  if (member == userInfo.constEnd()) return std::nullopt;
  const QVariant &value = *member;
  // The type decides before any conversion, because converting a floating-point value would round
  // 12.7 to an id. A Double holding 12.0 is refused as well.
  switch (value.metaType().id()) {
  case QMetaType::Double:
  case QMetaType::Float:
    return std::nullopt; // a payload number with a fraction part is no vehicle id
  case QMetaType::QString: {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = value.toString();
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern has already refused surrounding spaces, which toLongLong alone would accept. It
    // sets no limit on length, so ok catches the overflow: "+42" gives 42, while
    // "9223372036854775808" matches the pattern but is one too large and names no vehicle.
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
  }
  default:
    return platform::json::wholeNumber(value);
  }
}
