/*
 * Answers HTTP requests on the local host with canned or computed responses and records what it
 * received. Incoming bytes are gathered per socket until a request is complete; serve() then has
 * dispatch() choose a one-time script or a registered route, applies the alterations, and writes,
 * delays, holds or breaks off the answer. Held answers wait in a queue until a test releases them.
 * Everything runs from Qt signals and timers, so an event loop must be running.
 */
#include "fakeservice.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QtCore/qtestsupport_core.h>
#include <algorithm>
#include <sys/socket.h>

namespace fake {

Response Response::json(int status, const QJsonObject &object) {
  return json(status, QJsonDocument(object));
}

Response Response::json(int status, const QJsonDocument &document) {
  Response r;
  r.status = status;
  r.body = document.toJson(QJsonDocument::Compact);
  return r;
}

Response Response::error(int status, const QString &message) {
  return json(status, QJsonObject{{QStringLiteral("error"), message}});
}

Response Response::raw(int status, QByteArray body, QByteArray contentType) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}

Response Response::redirect(int status, const QByteArray &location) {
  Response r;
  r.status = status;
  r.contentType = "text/plain";
  r.headers.append({QByteArrayLiteral("Location"), location});
  return r;
}

// Returns the response itself so that calls can be chained. Headers are appended, so the same name
// given twice is sent twice.
Response &Response::withHeader(QByteArray name, QByteArray value) {
  headers.append({std::move(name), std::move(value)});
  return *this;
}

Service::Service(QObject *parent) : QObject(parent), m_server(new QTcpServer(this)) {
  connect(m_server, &QTcpServer::newConnection, this, &Service::onNewConnection);
}

Service::~Service() = default;

bool Service::listen(quint16 port) {
  // With port 0 the system picks a free one, which port() and baseUrl() report afterwards.
  return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 Service::port() const {
  return m_server->serverPort();
}

QString Service::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void Service::route(const QByteArray &method, const QString &pattern, Handler handler) {
  // The anchors make the pattern cover the whole path: "/api/drivers" does not match
  // "/api/drivers/7/photo". Where two routes fit, the one registered first answers.
  m_routes.append(
      {method, QRegularExpression(QStringLiteral("^%1$").arg(pattern)), std::move(handler)});
}

void Service::scriptNext(const QByteArray &method, const QString &pattern, Response response,
                         std::function<bool(const Request &)> when) {
  // A script is used up by the first request that fits it, unlike an alteration, which stays in
  // force.
  m_scripts.append({method, QRegularExpression(QStringLiteral("^%1$").arg(pattern)),
                    std::move(response), std::move(when)});
}

void Service::alterAnswers(const QString &pattern, std::function<Response(Response)> change) {
  m_alterations.append(
      {QRegularExpression(QStringLiteral("^%1$").arg(pattern)), std::move(change)});
}

QList<Request> Service::receivedFor(const QByteArray &method, const QString &path) const {
  QList<Request> matching;
  // The path is compared exactly, in decoded form and without the query.
  for (const Request &r : m_received)
    if (r.method == method && r.path == path) matching.append(r);
  return matching;
}

void Service::onNewConnection() {
  while (QTcpSocket *socket = m_server->nextPendingConnection()) {
    socket->setParent(this);
    ++m_openConnections;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // Data that came before the close is read first.
      if (socket->bytesAvailable() > 0) onReadyRead(socket);
      --m_openConnections;
      // Must follow the last read above, because onReadyRead() would create the buffer entry anew.
      m_buffers.remove(socket);
      socket->deleteLater();
    });
  }
}

void Service::onReadyRead(QTcpSocket *socket) {
  // A request may arrive in pieces, so unread bytes stay here for the next call.
  QByteArray &buffer = m_buffers[socket];
  buffer.append(socket->readAll());
  // One read may also bring several requests; the loop serves them in turn until the rest is
  // incomplete.
  for (;;) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    // The request line holds just path and query; scheme and host are put in front to make it a
    // full URL.
    const QUrl target(QStringLiteral("http://fake") + QString::fromUtf8(requestLine.value(1)));
    request.path = target.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(target);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines.at(i).trimmed();
      // Cutting at the first colon keeps later ones in the value, as in "Host: localhost:8080".
      // Names are lowered so that lookups need a single spelling.
      const qsizetype colon = line.indexOf(':');
      if (colon > 0)
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A length that is not a number reads as 0, meaning no body. With the head ending at 100 and a
    // length of 20, 124 bytes must be there, 4 of them for the blank line.
    const qsizetype length = request.header("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    serve(socket, std::move(request));
  }
}

void Service::serve(QTcpSocket *socket, Request request) {
  Response response = dispatch(request);
  // Scripted answers and the 404 and 405 errors pass through here too. Several matching changes
  // run in the order they were added, each on the result of the one before.
  for (const auto &[pattern, change] : std::as_const(m_alterations))
    if (pattern.match(request.path).hasMatch()) response = change(std::move(response));
  if (response.dropConnection) {
    // Headers promise a body that never comes: a connection lost mid-answer, which the
    // client cannot mistake for an answer or quietly retry.
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{");
    socket->flush();
    socket->abort();
    return;
  }
  // Held and delayed answers can outlive their connection; the guard turns null once the socket is
  // deleted.
  QPointer<QTcpSocket> guard(socket);
  if (response.hangup != Response::Hangup::none) {
    // After the reading loop that served this request.
    QTimer::singleShot(0, socket, [socket, reset = response.hangup == Response::Hangup::reset] {
      if (reset) {
        // Without lingering, closing sends a reset instead of the orderly end.
        const linger none{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &none, sizeof none);
        socket->abort();
      } else {
        socket->disconnectFromHost();
      }
    });
    return;
  }
  if (response.held) {
    m_held.append({guard, response, request.path});
    return;
  }
  if (response.delayMs > 0) {
    QTimer::singleShot(response.delayMs, this, [this, guard, response] {
      // If the client has gone by the time the delay ends, the answer is dropped.
      if (guard && guard->state() == QAbstractSocket::ConnectedState) write(guard, response, true);
    });
    return;
  }
  write(socket, response, true);
}

int Service::releaseHeld() {
  return sendHeld(-1);
}

int Service::sendHeld(qsizetype count) {
  // A negative count means all. Asking for 3 with 2 held takes 2, the oldest first.
  const qsizetype taken = count < 0 ? m_held.size() : std::min(count, m_held.size());
  const QList<Held> held = m_held.first(taken);
  m_held.remove(0, taken);
  int sent = 0;
  for (const Held &h : held) {
    // An answer whose connection is gone has already left the queue and is not counted, so the
    // result can be smaller than the number taken.
    if (!h.socket || h.socket->state() != QAbstractSocket::ConnectedState) continue;
    write(h.socket, h.response, true);
    ++sent;
  }
  return sent;
}

QStringList Service::heldPaths() const {
  QStringList paths;
  for (const Held &h : m_held)
    paths << h.path;
  return paths;
}

bool Service::releaseHeldTo(QNetworkAccessManager &client, int timeoutMs) {
  return sendHeldTo(client, -1, timeoutMs);
}

bool Service::releaseOldestHeldTo(QNetworkAccessManager &client, int timeoutMs) {
  return sendHeldTo(client, 1, timeoutMs);
}

bool Service::sendHeldTo(QNetworkAccessManager &client, qsizetype count, int timeoutMs) {
  QStringList waiting;
  // Has to select the same answers as sendHeld(), and before it runs, as it empties the queue.
  // Closed connections are left out, since their replies would never finish through this release
  // and the wait would run into the timeout.
  for (const Held &h : m_held.first(count < 0 ? m_held.size() : std::min(count, m_held.size())))
    if (h.socket && h.socket->state() == QAbstractSocket::ConnectedState) waiting << h.path;
  // The manager reports a reply finished within the signal that queues the resumption of its
  // awaiter; once every reply is in, the queued calls are delivered, so the awaiting code has
  // run by the return.
  const QMetaObject::Connection taken =
      connect(&client, &QNetworkAccessManager::finished, this, [&waiting](QNetworkReply *reply) {
        // Removes one occurrence per reply, so two answers held for the same path need two
        // finished replies.
        waiting.removeOne(reply->url().path(QUrl::FullyDecoded));
      });
  sendHeld(count);
  const bool done = QTest::qWaitFor([&waiting] { return waiting.isEmpty(); }, timeoutMs);
  // The connected function refers to the local list, so the connection must end before this method
  // returns.
  disconnect(taken);
  if (done) QCoreApplication::sendPostedEvents();
  return done;
}

Response Service::dispatch(Request &request) {
  // Recorded before anything is chosen, so requests that no route answers are listed too.
  m_received.append(request);
  for (qsizetype i = 0; i < m_scripts.size(); ++i) {
    const Script &script = m_scripts.at(i);
    if (script.method == request.method && script.pattern.match(request.path).hasMatch() &&
        (!script.when || script.when(request))) {
      // Copied first, because removing the script from the list ends the reference to it.
      Response response = script.response;
      m_scripts.removeAt(i);
      return response;
    }
  }
  // Tells a known path with the wrong method, answered with 405, from an unknown path, answered
  // with 404.
  bool pathKnown = false;
  for (const Route &route : std::as_const(m_routes)) {
    const QRegularExpressionMatch match = route.pattern.match(request.path);
    if (!match.hasMatch()) continue;
    pathKnown = true;
    if (route.method != request.method) continue;
    // Drops the whole match, so index 0 is the first group: "/api/exports/12" gives "12". The
    // recorded request was stored without captures and gets them on the next line.
    request.captures = match.capturedTexts().mid(1);
    m_received.last().captures = request.captures;
    return route.handler(request);
  }
  return pathKnown ? Response::error(405, QStringLiteral("Methode nicht erlaubt."))
                   : Response::error(404, QStringLiteral("Nicht gefunden."));
}

void Service::write(QTcpSocket *socket, const Response &response, bool keepAlive) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
  head += "Content-Type: " + response.contentType + "\r\n";
  head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  bool cacheControl = false;
  bool length = false;
  for (const auto &[name, value] : response.headers) {
    head += name + ": " + value + "\r\n";
    cacheControl |= name.compare("Cache-Control", Qt::CaseInsensitive) == 0;
    length |= name.compare("Content-Length", Qt::CaseInsensitive) == 0;
  }
  // The defaults are added just where the response has not set the header itself. A Content-Length
  // of its own is sent as given, even if it differs from the body's size.
  if (!cacheControl) head += "Cache-Control: no-store\r\n";
  if (!length) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  head += "\r\n";
  socket->write(head + response.body);
}

} // namespace fake
