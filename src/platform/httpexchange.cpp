#include "platform/httpexchange.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <coroutine>
#include <memory>

namespace platform {
namespace {

// Resumes the waiting coroutine once, when the reply finishes or is destroyed with its owner.
class ReplyDone {
public:
  explicit ReplyDone(QNetworkReply *reply) : m_reply(reply) {}

  bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }

  void await_suspend(std::coroutine_handle<> waiting) {
    auto resumed = std::make_shared<bool>(false);
    auto resumeOnce = [waiting, resumed] {
      if (*resumed) return;
      *resumed = true;
      waiting.resume();
    };
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resumeOnce);
    QObject::connect(m_reply, &QObject::destroyed, resumeOnce);
  }

  void await_resume() const noexcept {}

private:
  QPointer<QNetworkReply> m_reply;
};

} // namespace

QCoro::Task<HttpResult> exchange(QNetworkAccessManager &network, QNetworkRequest request,
                                 QByteArray verb, QByteArray body, QObject *owner) {
  QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
  QPointer<QNetworkReply> guard(reply);
  if (owner) reply->setParent(owner);
  co_await ReplyDone(reply);

  HttpResult result;
  if (!guard) {
    result.transportError = QNetworkReply::OperationCanceledError;
    result.cancelled = true;
    result.ownerGone = true;
    co_return result;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Errors below 100 are network-layer failures, even when headers had already arrived.
  const bool networkFailure = reply->error() > QNetworkReply::NoError && reply->error() < 100;
  if (!networkFailure && status.isValid() && status.toInt() > 0) {
    result.status = status.toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  } else {
    result.transportError = reply->error() == QNetworkReply::NoError
                                ? QNetworkReply::UnknownNetworkError
                                : reply->error();
    result.cancelled = reply->error() == QNetworkReply::OperationCanceledError;
  }
  reply->deleteLater();
  co_return result;
}

QNetworkRequest apiRequest(const QUrl &url, std::chrono::milliseconds timeout,
                           const QString &apiKey, const QByteArray &accept) {
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(timeout.count()));
  request.setRawHeader("Accept", accept);
  if (!apiKey.isEmpty()) request.setRawHeader("X-API-Key", apiKey.toUtf8());
  return request;
}

QByteArray jsonBody(QNetworkRequest &request, const QJsonObject &object) {
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject jsonObjectOrEmpty(const QByteArray &body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  return document.isObject() ? document.object() : QJsonObject();
}

std::optional<QString> serverErrorText(const QByteArray &body) {
  const QJsonValue error = jsonObjectOrEmpty(body).value(QStringLiteral("error"));
  if (!error.isString()) return std::nullopt;
  return error.toString();
}

} // namespace platform
