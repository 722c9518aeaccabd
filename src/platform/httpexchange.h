#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QUrl>
#include <chrono>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// The one road every request of the program takes: the only place that builds a
// QNetworkRequest. It adds the key, "Accept", the same-origin redirect rule, the time-out and
// a cap on the answer's size, and sends GET through the cache of its network access.
namespace platform {

// Answers larger than this are cut off: a JSON answer far past it is a fault or an attack.
inline constexpr qint64 kDefaultAnswerLimit = 32LL * 1024 * 1024;
// Files (documents, photos, exports) may be much larger than any JSON answer.
inline constexpr qint64 kDownloadAnswerLimit = 512LL * 1024 * 1024;

struct HttpRequest {
  QByteArray verb = QByteArrayLiteral("GET");
  QUrl url; // absolute; for the API host from apiUrl()
  std::chrono::milliseconds timeout{15000};
  // Sent as "X-API-Key" when not empty. Redirects never leave the URL's origin, so the key
  // stays with the host it was meant for.
  QString apiKey;
  // The "Accept" header; none at all for requests that must not send one.
  std::optional<QByteArray> accept = QByteArrayLiteral("application/json");
  QByteArray body;
  QByteArray contentType;                           // "Content-Type" of the body, when there is one
  QList<std::pair<QByteArray, QByteArray>> headers; // further headers
  qint64 answerLimit = kDefaultAnswerLimit;
  bool alwaysNetwork = false; // never answered from the cache (GET only goes through it)
  bool storeInCache = true;
  // Never sent a second time by the transport: a request the service must not carry out twice
  // (creating a record) fails instead when its connection ends before any answer.
  bool sendOnce = false;

  // Sets the JSON body and its content type.
  HttpRequest &withJson(const QJsonObject &object);
};

// What came back for one request: an HTTP status with its body, or a transport failure
// (no connection, time-out, cancellation, an answer past its limit, a redirect to another
// origin: InsecureRedirectError), which carries no status.
struct HttpResult {
  int status = 0;
  QByteArray body;
  QByteArray contentType;
  QNetworkReply::NetworkError transportError = QNetworkReply::NoError;
  bool cancelled = false; // aborted by its owner, or the owner went away
  bool timedOut = false;  // no data arrived within the request's time-out
  bool tooLarge = false;  // the answer went past the request's limit and was cut off
  // The whole request had gone out to the service (or, after a redirect, an earlier one of the
  // chain had): a transfer that failed after it may still have been carried out.
  bool requestSent = false;
  // The reply died with its owner. A widget deletes its children before its QObject part
  // clears QPointers to it, so a QPointer alone cannot tell a half-destroyed widget: a widget
  // that awaits a request checks this first, and returns at once when it is set.
  bool ownerGone = false;

  bool isHttpAnswer() const { return status > 0; }
  bool isSuccess() const { return status >= 200 && status <= 299; }
};

// Sends one request and waits for its answer. The reply is a child of `owner`, so destroying
// the owner aborts the request and the result says `ownerGone`.
//
// Lifetime after co_await: a store (a plain QObject) keeps a QPointer to itself from before
// the co_await and returns when it is null; a widget checks `ownerGone` of the result. An
// answer resumes the caller from the event loop, so the caller may delete the owner at once.
QCoro::Task<HttpResult> send(QNetworkAccessManager &network, HttpRequest request, QObject *owner);

// The body parsed as a JSON object; anything else (array, number, no JSON) is empty.
QJsonObject jsonObjectOrEmpty(const QByteArray &body);

// The text member "error" of a JSON object body, when there is one.
std::optional<QString> serverErrorText(const QByteArray &body);

} // namespace platform
