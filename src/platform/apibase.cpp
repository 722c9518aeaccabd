#include "platform/apibase.h"

#include "platform/logging.h"

#include <QHostAddress>
#include <QSet>
#include <QtGlobal>

namespace platform {
namespace {

QString withoutTrailingSlash(QString text) {
  while (text.endsWith(QLatin1Char('/')))
    text.chop(1);
  return text;
}

bool isLoopbackHost(const QString &host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// Scheme, host and port only: user info would be sent along, and a path, a query or a fragment
// would be dropped or kept by each client in its own way (the tools client keeps the origin).
bool isBareOrigin(const QUrl &url) {
  return url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
         (url.path().isEmpty() || url.path() == QLatin1String("/"));
}

} // namespace

bool isAcceptableApiBaseOverride(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QString baseUrlWithOverride(const char *variable, const QString &builtIn) {
  const QString override = qEnvironmentVariable(variable).trimmed();
  if (!override.isEmpty()) {
    const QUrl url(override, QUrl::StrictMode);
    if (isAcceptableApiBaseOverride(url) && isBareOrigin(url))
      return withoutTrailingSlash(override);
    static QSet<QByteArray> warned;
    if (!warned.contains(variable)) {
      warned.insert(variable);
      // The name only: the value may hold a password.
      qCWarning(logging::api).noquote()
          << QString::fromLatin1(variable)
          << QStringLiteral("ignored: only an https address, or http on a loopback host, "
                            "without user, path, query or fragment is accepted");
    }
  }
  return withoutTrailingSlash(builtIn);
}

QString apiBaseUrl() {
  return baseUrlWithOverride("TELMOKAR_API_BASE", QStringLiteral(TELMOKAR_API_BASE_URL));
}

std::optional<QUrl> apiUrlOnHost(const QString &path) {
  // "//" would begin an authority of its own wherever the path is read as a reference.
  if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
    return std::nullopt;
  const QString base = apiBaseUrl();
  const QUrl origin(base, QUrl::StrictMode);
  const QUrl url(base + path, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || url.scheme() != origin.scheme() ||
      url.host() != origin.host() || url.port() != origin.port() ||
      url.userInfo() != origin.userInfo())
    return std::nullopt;
  return url;
}

QUrl apiUrl(const QString &path) {
  return apiUrlOnHost(path).value_or(QUrl());
}

} // namespace platform
