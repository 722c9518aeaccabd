#include "dovid/importexport/csvimportrequests.h"

#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/transporterrortext.h"

#include <chrono>

namespace csvimport {

std::optional<platform::HttpRequest> makeRequest(const QByteArray &verb, const QString &path,
                                                 ContentType contentType,
                                                 std::chrono::milliseconds timeout) {
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty()) return std::nullopt;
  const QUrl url = platform::apiUrl(path);
  if (!url.isValid()) return std::nullopt;
  platform::HttpRequest request;
  request.verb = verb;
  request.url = url;
  request.timeout = timeout;
  request.apiKey = key;
  if (contentType == ContentType::json) request.contentType = QByteArrayLiteral("application/json");
  return request;
}

QString serverErrorText(const QByteArray &body, int status) {
  const std::optional<QString> error = platform::serverErrorText(body);
  if (error && !error->trimmed().isEmpty()) return *error;
  return QStringLiteral("Serverfehler %1.").arg(status);
}

QString connectionErrorText(const platform::HttpResult &result) {
  const QNetworkReply::NetworkError error =
      result.timedOut ? QNetworkReply::TimeoutError : result.transportError;
  return QStringLiteral("Keine Verbindung zum Server: ") + transportErrorText(error);
}

QString unansweredText(const QString &what, const QString &list) {
  return QStringLiteral("Zeitüberschreitung: Ob %1 angelegt wurde, ist unbekannt. Vor einem "
                        "erneuten Versuch die %2 neu laden.")
      .arg(what, list);
}

} // namespace csvimport
