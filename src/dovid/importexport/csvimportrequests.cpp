/*
 * Builds an import's requests and puts the ways they can end badly into words. For a request
 * without an answer, mayHaveArrived draws the line: where it is true the record may exist and
 * unansweredText says so, otherwise connectionErrorText fits. No state is kept between calls.
 */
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
  // A row created twice would be a duplicate the user never sees: what the connection loses
  // stays lost, and the row's outcome unknown.
  request.sendOnce = verb != "GET";
  if (contentType == ContentType::json) request.contentType = QByteArrayLiteral("application/json");
  return request;
}

QString serverErrorText(const QByteArray &body, int status) {
  const std::optional<QString> error = platform::serverErrorText(body);
  // A service text of blanks alone counts as none, so that the user reads "Serverfehler 502."
  // instead of an empty message.
  if (error && !error->trimmed().isEmpty()) return *error;
  return QStringLiteral("Serverfehler %1.").arg(status);
}

QString connectionErrorText(const platform::HttpResult &result) {
  // The time-out flag outweighs the transport error, whatever error the transfer itself ended
  // with.
  const QNetworkReply::NetworkError error =
      result.timedOut ? QNetworkReply::TimeoutError : result.transportError;
  return QStringLiteral("Keine Verbindung zum Server: ") + transportErrorText(error);
}

bool mayHaveArrived(const platform::HttpResult &result) {
  return result.timedOut || result.requestSent;
}

QString unansweredText(const platform::HttpResult &result, const QString &what,
                       const QString &list) {
  const QString why = result.timedOut ? QStringLiteral("Zeitüberschreitung:")
                                      : QStringLiteral("Verbindung unterbrochen: ") +
                                            transportErrorText(result.transportError);
  // The arg call binds to this literal alone, so a percent sign in the transport text is not taken
  // for a place marker.
  return why + QStringLiteral(" Ob %1 angelegt wurde, ist unbekannt. Vor einem erneuten Versuch "
                              "die %2 neu laden.")
                   .arg(what, list);
}

} // namespace csvimport
