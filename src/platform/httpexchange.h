#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace platform {

// What came back for one request: an HTTP status with its body, or a transport failure
// (no connection, time-out, cancellation), which carries no status.
struct HttpResult {
  int status = 0;
  QByteArray body;
  QByteArray contentType;
  QNetworkReply::NetworkError transportError = QNetworkReply::NoError;
  bool cancelled = false; // the owner went away or the request was aborted
  // The reply died with its owner. A widget owner deletes its children before its QObject part
  // clears QPointers to it, so a QPointer alone cannot tell a half-destroyed widget: check this.
  bool ownerGone = false;

  bool isHttpAnswer() const { return status > 0; }
  bool isSuccess() const { return status >= 200 && status <= 299; }
};

// Sends one request and waits for its answer. The reply is a child of `owner`, so destroying
// the owner aborts the request; the caller must check its own QPointer after co_await.
QCoro::Task<HttpResult> exchange(QNetworkAccessManager &network, QNetworkRequest request,
                                 QByteArray verb, QByteArray body, QObject *owner);

// A request for the API host: timeout, "Accept", and "X-API-Key" when a key is given.
QNetworkRequest apiRequest(const QUrl &url, std::chrono::milliseconds timeout,
                           const QString &apiKey = {},
                           const QByteArray &accept = QByteArrayLiteral("application/json"));

// Adds "Content-Type: application/json" and returns the compact body.
QByteArray jsonBody(QNetworkRequest &request, const QJsonObject &object);

// The body parsed as a JSON object; anything else (array, number, no JSON) is empty.
QJsonObject jsonObjectOrEmpty(const QByteArray &body);

// The text member "error" of a JSON object body, when there is one.
std::optional<QString> serverErrorText(const QByteArray &body);

} // namespace platform
