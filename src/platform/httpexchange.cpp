#include "platform/httpexchange.h"

#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/resumption.h"
#include "platform/serviceconnection.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// Resumes the waiting coroutine once: after the reply has finished, or when it is destroyed
// with its owner; either way from the event loop, never from inside the reply's own signals or
// its owner's destructor. The road ends a transfer from its timer and from the reply's progress
// signals, and a resumed coroutine may let go of the request's owner, reply and timer with it;
// a coroutine resumed inside a destructor would run on in an owner whose guard is not yet null.
class ReplyDone {
public:
  explicit ReplyDone(QNetworkReply *reply) : m_reply(reply) {}

  bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }

  void await_suspend(std::coroutine_handle<> waiting) {
    const Resumption resumption(waiting);
    // The queued call goes with the reply when the reply is destroyed before it runs; its
    // destruction then resumes the coroutine, which finds the reply gone.
    QObject::connect(
        m_reply, &QNetworkReply::finished, m_reply, [resumption] { resumption.now(); },
        Qt::QueuedConnection);
    QObject::connect(m_reply, &QObject::destroyed, [resumption] { resumption.later(); });
  }

  void await_resume() const noexcept {}

private:
  QPointer<QNetworkReply> m_reply;
};

// Why the road itself ended a transfer.
struct Interruption {
  bool timedOut = false;
  bool tooLarge = false;
};

// Redirects are followed by send() itself, not by Qt: Qt 6.4 may send the original request a
// second time after a relative "Location" and join both answers into one body.
constexpr int kRedirectLimit = 10;

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port: a redirect within them keeps the key with the host it was meant for.
bool isSameOrigin(const QUrl &a, const QUrl &b) {
  const auto defaultPort = [](const QUrl &url) {
    return url.scheme() == QLatin1String("https") ? 443 : 80;
  };
  return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(defaultPort(a)) == b.port(defaultPort(b)) && a.userInfo().isEmpty();
}

// The next request of a redirect, as browsers do it: 303, and 301/302 after a POST, ask with
// GET and no body; 307 and 308 repeat the request as it was.
void followRedirect(HttpRequest &call, int status, const QUrl &target) {
  if (status == 303 ? call.verb != "HEAD"
                    : (status == 301 || status == 302) && call.verb == "POST") {
    call.verb = QByteArrayLiteral("GET");
    call.body.clear();
    call.contentType.clear();
  }
  call.url = target;
}

QNetworkRequest networkRequest(const HttpRequest &call) {
  QNetworkRequest request(call.url);
  // The network accesses allow the same origin only; the road follows redirects on its own.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  if (call.accept) request.setRawHeader("Accept", *call.accept);
  if (!call.apiKey.isEmpty()) request.setRawHeader("X-API-Key", call.apiKey.toUtf8());
  if (!call.contentType.isEmpty())
    request.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
  for (const auto &[name, value] : call.headers)
    request.setRawHeader(name, value);
  if (call.alwaysNetwork)
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
  if (!call.storeInCache) request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  return request;
}

// A body that is read once from start to end and cannot be rewound.
class OneWayBody : public QIODevice {
public:
  explicit OneWayBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }

  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  qint64 bytesAvailable() const override {
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
  }
  bool atEnd() const override { return m_read == m_bytes.size() && QIODevice::atEnd(); }

protected:
  qint64 readData(char *data, qint64 maxSize) override {
    const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - m_read);
    std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
    m_read += count;
    return count;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  QByteArray m_bytes;
  qint64 m_read = 0;
};

QNetworkReply *start(QNetworkAccessManager &network, const HttpRequest &call) {
  QNetworkRequest request = networkRequest(call);
  // Only get() goes through the cache; a custom verb is neither stored nor served from it.
  if (call.verb == "GET" && call.body.isEmpty()) return network.get(request);
  if (!call.sendOnce) return network.sendCustomRequest(request, call.verb, call.body);
  // Qt sends a request again on a new connection when the old one ends before any answer. With
  // a body it cannot rewind, that second sending fails and the transfer reports the loss.
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  request.setHeader(QNetworkRequest::ContentLengthHeader, call.body.size());
  auto *body = new OneWayBody(call.body);
  QNetworkReply *reply = network.sendCustomRequest(request, call.verb, body);
  body->setParent(reply);
  return reply;
}

// Ends the transfer when no data moved for the time-out, or when the answer passes its limit.
void watch(QNetworkReply *reply, const HttpRequest &call,
           const std::shared_ptr<Interruption> &interruption) {
  auto *idle = new QTimer(reply);
  idle->setSingleShot(true);
  idle->setInterval(call.timeout);
  QObject::connect(idle, &QTimer::timeout, reply, [reply, interruption] {
    interruption->timedOut = true;
    reply->abort();
  });
  const auto moved = [idle] {
    if (idle->isActive()) idle->start();
  };
  QObject::connect(reply, &QNetworkReply::uploadProgress, idle, moved);
  const qint64 limit = call.answerLimit;
  // An answer that announces more than the limit ends at its headers, before any of its body.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, interruption] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limit) {
      interruption->tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply, idle, limit, interruption](qint64 received, qint64 total) {
                     if (received > limit || total > limit) {
                       interruption->tooLarge = true;
                       reply->abort();
                       return;
                     }
                     if (idle->isActive()) idle->start();
                   });
  QObject::connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
  idle->start();
}

} // namespace

HttpRequest &HttpRequest::withJson(const QJsonObject &object) {
  body = QJsonDocument(object).toJson(QJsonDocument::Compact);
  contentType = QByteArrayLiteral("application/json");
  return *this;
}

namespace {

QCoro::Task<HttpResult> exchange(QNetworkAccessManager &network, HttpRequest call, QObject *owner) {
  // Once a request of the chain has gone out, the service may have acted on it.
  auto sent = std::make_shared<bool>(false);
  for (int redirects = 0;; ++redirects) {
    QNetworkReply *reply = start(network, call);
    QPointer<QNetworkReply> guard(reply);
    if (owner) reply->setParent(owner);
    auto interruption = std::make_shared<Interruption>();
    watch(reply, call, interruption);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [sent] { *sent = true; });
    co_await ReplyDone(reply);

    HttpResult result;
    result.requestSent = *sent;
    if (!guard) {
      result.transportError = QNetworkReply::OperationCanceledError;
      result.cancelled = true;
      result.ownerGone = true;
      co_return result;
    }
    reply->deleteLater();
    if (interruption->timedOut) {
      result.transportError = QNetworkReply::TimeoutError;
      result.timedOut = true;
      co_return result;
    }
    if (interruption->tooLarge) {
      result.transportError = QNetworkReply::UnknownContentError;
      result.tooLarge = true;
      co_return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are network-layer failures, even when headers had already arrived.
    const bool networkFailure = reply->error() > QNetworkReply::NoError && reply->error() < 100;
    if (networkFailure || !status.isValid() || status.toInt() <= 0) {
      result.transportError = reply->error() == QNetworkReply::NoError
                                  ? QNetworkReply::UnknownNetworkError
                                  : reply->error();
      result.cancelled = reply->error() == QNetworkReply::OperationCanceledError;
      co_return result;
    }
    result.status = status.toInt();

    const QByteArray location = reply->rawHeader("Location");
    if (isRedirect(result.status) && !location.isEmpty()) {
      const QUrl target = call.url.resolved(QUrl(QString::fromUtf8(location), QUrl::StrictMode));
      if (!target.isValid() || !isSameOrigin(target, call.url)) {
        result = HttpResult();
        result.requestSent = *sent;
        result.transportError = QNetworkReply::InsecureRedirectError;
        co_return result;
      }
      if (redirects >= kRedirectLimit) {
        result = HttpResult();
        result.requestSent = *sent;
        result.transportError = QNetworkReply::TooManyRedirectsError;
        co_return result;
      }
      followRedirect(call, result.status, target);
      continue;
    }

    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (result.body.size() > call.answerLimit) {
      result = HttpResult();
      result.requestSent = *sent;
      result.transportError = QNetworkReply::UnknownContentError;
      result.tooLarge = true;
    }
    co_return result;
  }
}

} // namespace

QCoro::Task<HttpResult> send(QNetworkAccessManager &network, HttpRequest call, QObject *owner) {
  const bool toService = isSameOrigin(call.url, QUrl(apiBaseUrl()));
  const QString key = call.apiKey.trimmed();
  HttpResult result = co_await exchange(network, std::move(call), owner);
  // The header's connection sign: an answer, even one cut off for its size, came from the
  // service; a request cancelled by its owner tells nothing.
  if (toService && !result.cancelled && !result.ownerGone)
    ServiceConnection::instance().requestEnded(result.isHttpAnswer() || result.tooLarge);
  // Compared when the answer arrives: a late 401 for a key replaced since says nothing about the
  // current one, and the tools token never matches the fleet key.
  if (toService && result.status == 401 && !key.isEmpty() && key == currentAPIKey().trimmed())
    ServiceConnection::instance().fleetKeyRefusedBy401();
  co_return result;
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
