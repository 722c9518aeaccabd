/*
 * Builds the common part of an API request and words the two reasons for which it can fail.
 */
#include "platform/apirequest.h"

#include "platform/apibase.h"
#include "platform/apikey.h"

namespace platform {

// The key is checked before the path, so with both wrong the caller hears `missingAPIKey`. The key
// is attached only after `apiUrlOnHost` has accepted the path.
std::expected<HttpRequest, ApiRequestProblem>
apiRequest(const QByteArray &verb, const QString &path, std::chrono::milliseconds timeout) {
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty()) return std::unexpected(ApiRequestProblem::missingAPIKey);
  const std::optional<QUrl> url = apiUrlOnHost(path);
  if (!url) return std::unexpected(ApiRequestProblem::invalidURL);
  HttpRequest request;
  request.verb = verb;
  request.url = *url;
  request.timeout = timeout;
  request.apiKey = key;
  return request;
}

QString apiRequestProblemText(ApiRequestProblem problem) {
  return problem == ApiRequestProblem::missingAPIKey
             ? QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.")
             : QStringLiteral("Die Serveradresse ist ungültig.");
}

} // namespace platform
