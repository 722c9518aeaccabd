#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;
class QNetworkAccessManager;

namespace fake {

struct Request {
  QByteArray method;
  QString path; // decoded path without the query
  QUrlQuery query;
  QMap<QByteArray, QByteArray> headers; // names lower-cased
  QByteArray body;
  QStringList captures; // groups of the route's pattern

  QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
  QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
  QString apiKey() const { return QString::fromUtf8(header("x-api-key")); }
};

struct Response {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  int delayMs = 0;
  bool dropConnection = false; // close without any answer: a transport failure
  // Ends the connection without a byte of answer once the request is in: `close` as a server
  // that shuts it, `reset` as one that aborts it (a TCP reset). The client cannot tell whether
  // the request was carried out.
  enum class Hangup { none, close, reset };
  Hangup hangup = Hangup::none;
  // Further answer headers ("Location", "Cache-Control", ...). Without a "Cache-Control" of
  // its own an answer says "no-store"; a "Content-Length" of its own replaces the body's true
  // length (an answer that promises more than it sends).
  QList<std::pair<QByteArray, QByteArray>> headers = {};
  // Kept back until the test calls `Service::releaseHeld`: the test, not a delay, decides when
  // this answer arrives.
  bool held = false;

  static Response json(int status, const QJsonObject &object);
  static Response json(int status, const QJsonDocument &document);
  static Response error(int status, const QString &message);
  static Response raw(int status, QByteArray body, QByteArray contentType = "text/html");
  // A redirect to `location` (an absolute address or a path).
  static Response redirect(int status, const QByteArray &location);

  Response &withHeader(QByteArray name, QByteArray value);
};

using Handler = std::function<Response(const Request &)>;

class Service;
using Seeder = std::function<void(Service &)>;

// The fake of the service: an HTTP/1.1 server on a loopback port with in-memory data. Each
// area registers its routes; a test can script the next answer of any route.
class Service : public QObject {
  Q_OBJECT

public:
  explicit Service(QObject *parent = nullptr);
  ~Service() override;

  bool listen(quint16 port = 0);
  QString baseUrl() const; // "http://127.0.0.1:<port>"
  quint16 port() const;

  // `pattern` is a regular expression matched against the whole path.
  void route(const QByteArray &method, const QString &pattern, Handler handler);

  // The next request that matches method and pattern (and `when`, if given: the query, say)
  // gets this answer instead of the route's.
  void scriptNext(const QByteArray &method, const QString &pattern, Response response,
                  std::function<bool(const Request &)> when = {});
  // Forgets the scripted answers no request has taken yet.
  void clearScripts() { m_scripts.clear(); }

  // Every answer to a path that matches `pattern` (any method) goes through `change`, for as
  // long as the service runs: how the demo shows a service that refuses, fails or hangs.
  void alterAnswers(const QString &pattern, std::function<Response(Response)> change);
  // Forgets every change of `alterAnswers`.
  void clearAlterations() { m_alterations.clear(); }

  // Sends the answers kept back (`Response::held`), oldest first; how many went out.
  int releaseHeld();
  int heldCount() const { return int(m_held.size()); }
  // The paths of the answers kept back, oldest first.
  QStringList heldPaths() const;
  // Sends the answers kept back and waits until `client` has finished each of their requests,
  // so the code that awaited them has run. False when that takes longer than `timeoutMs`.
  bool releaseHeldTo(QNetworkAccessManager &client, int timeoutMs = 5000);
  // The same for the oldest answer kept back alone; the others stay held.
  bool releaseOldestHeldTo(QNetworkAccessManager &client, int timeoutMs = 5000);
  // Connections a client holds open. Once a client has closed its own, every request it sent
  // has been received.
  int openConnections() const { return m_openConnections; }

  const QList<Request> &received() const { return m_received; }
  QList<Request> receivedFor(const QByteArray &method, const QString &path) const;
  void clearReceived() { m_received.clear(); }

  // Areas keep their in-memory state here, keyed by area name.
  QJsonObject &state(const QString &area) { return m_state[area]; }

private:
  struct Route {
    QByteArray method;
    QRegularExpression pattern;
    Handler handler;
  };
  struct Script {
    QByteArray method;
    QRegularExpression pattern;
    Response response;
    std::function<bool(const Request &)> when;
  };
  struct Connection;

  void onNewConnection();
  void onReadyRead(QTcpSocket *socket);
  void serve(QTcpSocket *socket, Request request);
  Response dispatch(Request &request);
  void write(QTcpSocket *socket, const Response &response, bool keepAlive);
  // Sends the oldest `count` answers kept back, all of them when `count` is negative.
  int sendHeld(qsizetype count);
  bool sendHeldTo(QNetworkAccessManager &client, qsizetype count, int timeoutMs);

  QTcpServer *m_server = nullptr;
  QList<Route> m_routes;
  QList<Script> m_scripts;
  QList<std::pair<QRegularExpression, std::function<Response(Response)>>> m_alterations;
  QList<Request> m_received;
  QHash<QTcpSocket *, QByteArray> m_buffers;
  struct Held {
    QPointer<QTcpSocket> socket;
    Response response;
    QString path;
  };
  QList<Held> m_held;
  int m_openConnections = 0;
  QHash<QString, QJsonObject> m_state;
};

} // namespace fake
