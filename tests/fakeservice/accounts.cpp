/*
 * Issues, resolves and revokes the API tokens of the fake service, and finds the account behind a
 * request. The "auth" state maps tokens to e-mail addresses, and the "accounts" state holds the
 * records with those addresses. A lookup goes from prefix to token to address to record and gives
 * nothing as soon as one step fails. Fleet and tools tokens share the one map, so only the prefix
 * tells them apart.
 */
#include "accounts.h"

#include "platform/tokenkinds.h"
#include "routes.h"

#include <QJsonArray>
#include <QUuid>

namespace fake {
namespace {

// Gives 32 hex digits without braces or hyphens.
QString randomPart() {
  return QUuid::createUuid().toString(QUuid::Id128);
}

QJsonObject accountByEmail(Service &service, const QString &email) {
  const QJsonArray accounts =
      service.state(QStringLiteral("accounts")).value(QStringLiteral("accounts")).toArray();
  for (const QJsonValue &account : accounts)
    if (account[QStringLiteral("email")].toString() == email) return account.toObject();
  return {};
}

} // namespace

void useDemoFleetKey(Service &service) {
  qputenv("KD_API_KEY",
          issueToken(service, QStringLiteral("demo@telmokar.example"), TokenKind::Fleet).toUtf8());
}

// Listening comes first: if it fails, no demo data is set up and neither environment variable is
// touched.
bool serveDemoFleet(Service &service) {
  if (!service.listen()) return false;
  setUpDemo(service);
  qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
  useDemoFleetKey(service);
  return true;
}

// Adds a token beside the existing ones, so older tokens of the account stay valid. The address is
// not checked here; one without a record fails later in accountForToken.
QString issueToken(Service &service, const QString &email, TokenKind kind) {
  const QString prefix =
      kind == TokenKind::Fleet ? platform::kDovidTokenPrefix : platform::kToolsTokenPrefix;
  const QString token = prefix + randomPart();
  QJsonObject &auth = service.state(QStringLiteral("auth"));
  QJsonObject tokens = auth.value(QStringLiteral("tokens")).toObject();
  tokens.insert(token, email);
  auth.insert(QStringLiteral("tokens"), tokens);
  return token;
}

std::optional<QJsonObject> accountForToken(Service &service, const QString &token, TokenKind kind) {
  const QString prefix =
      kind == TokenKind::Fleet ? platform::kDovidTokenPrefix : platform::kToolsTokenPrefix;
  if (!token.startsWith(prefix)) return std::nullopt;
  const QJsonObject tokens =
      service.state(QStringLiteral("auth")).value(QStringLiteral("tokens")).toObject();
  const QString email = tokens.value(token).toString();
  if (email.isEmpty()) return std::nullopt;
  const QJsonObject account = accountByEmail(service, email);
  if (account.isEmpty()) return std::nullopt;
  return account;
}

std::optional<QJsonObject> fleetAccount(Service &service, const Request &request) {
  return accountForToken(service, request.apiKey(), TokenKind::Fleet);
}

std::optional<QJsonObject> toolsAccount(Service &service, const Request &request) {
  return accountForToken(service, request.apiKey(), TokenKind::Tools);
}

bool revokeAccountTokens(Service &service, const QString &token) {
  QJsonObject &auth = service.state(QStringLiteral("auth"));
  QJsonObject tokens = auth.value(QStringLiteral("tokens")).toObject();
  const QString email = tokens.value(token).toString();
  if (email.isEmpty()) return false;
  // keys() returns a separate list, so removing entries does not disturb the loop.
  for (const QString &key : tokens.keys())
    if (tokens.value(key).toString() == email) tokens.remove(key);
  auth.insert(QStringLiteral("tokens"), tokens);
  return true;
}

Response unauthorized() {
  return Response::error(401, QStringLiteral("Der API-Schlüssel ist ungültig oder abgelaufen."));
}

} // namespace fake
