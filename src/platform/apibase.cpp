#include "platform/apibase.h"

#include <QHostAddress>
#include <QSet>
#include <QtGlobal>
#include <cstdio>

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

} // namespace

bool isAcceptableApiBaseOverride(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QString baseUrlWithOverride(const char *variable, const QString &builtIn) {
  const QString override = qEnvironmentVariable(variable).trimmed();
  if (!override.isEmpty()) {
    if (isAcceptableApiBaseOverride(QUrl(override))) return withoutTrailingSlash(override);
    static QSet<QByteArray> warned;
    if (!warned.contains(variable)) {
      warned.insert(variable);
      std::fprintf(stderr, "%s ignored: only https, or http on a loopback host, is accepted\n",
                   variable);
    }
  }
  return withoutTrailingSlash(builtIn);
}

QString apiBaseUrl() {
  return baseUrlWithOverride("TELMOKAR_API_BASE", QStringLiteral(TELMOKAR_API_BASE_URL));
}

QUrl apiUrl(const QString &path) {
  const QUrl url(apiBaseUrl() + path, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return {};
  return url;
}

} // namespace platform
