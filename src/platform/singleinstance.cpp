#include "platform/singleinstance.h"

#include "platform/privatetemp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QString kLockName = QStringLiteral("instance.lock");
const QString kSocketName = QStringLiteral("instance.socket");
// A process that has just taken the lock needs a moment before its socket listens.
constexpr int kHandOverMilliseconds = 3000;
constexpr int kSocketMilliseconds = 1000;

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() {
  if (m_lock >= 0) close(m_lock);
}

QString SingleInstance::defaultFolder() {
  const QString base = privateTempBase();
  if (base.isEmpty()) return {};
  // The base lies in a folder that only the user can write to, so making it here is safe.
  const QByteArray encoded = QFile::encodeName(base);
  if (mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) return {};
  return base;
}

QStringList SingleInstance::fileNames() {
  return {kLockName, kSocketName};
}

SingleInstance::Start SingleInstance::start() {
  const Start result = claim();
  if (result == Start::first) listen();
  return result;
}

SingleInstance::Start SingleInstance::claim() {
  if (m_lock >= 0) return Start::first;
  // Without a private folder there is nowhere safe for the lock: run rather than refuse.
  if (m_folder.isEmpty()) return Start::first;

  // A lock of the system on the open file rather than a lock file's contents: nothing is written
  // or flushed to disk at start, and a crashed holder leaves no lock behind.
  const QByteArray file = QFile::encodeName(QDir(m_folder).filePath(kLockName));
  const int lock = open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A folder we cannot write to keeps no lock for anyone: run rather than refuse.
  if (lock < 0) return Start::first;

  const QDeadlineTimer deadline(kHandOverMilliseconds);
  while (true) {
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
      m_lock = lock;
      return Start::first;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      close(lock);
      return Start::first;
    }
    Start outcome;
    if (askRunningInstance()) {
      outcome = Start::handedOver;
    } else if (deadline.hasExpired()) {
      outcome = Start::noAnswer;
    } else {
      QThread::msleep(100);
      continue;
    }
    close(lock);
    return outcome;
  }
}

bool SingleInstance::listen() {
  if (m_server) return m_server->isListening();
  // Only the holder of the lock may replace the socket file.
  if (m_lock < 0) return false;
  const QString name = QDir(m_folder).filePath(kSocketName);
  // We hold the lock, so a socket file left there belongs to a process that is gone.
  QLocalServer::removeServer(name);
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
  return m_server->listen(name);
}

bool SingleInstance::askRunningInstance() const {
  QLocalSocket socket;
  socket.connectToServer(QDir(m_folder).filePath(kSocketName));
  if (!socket.waitForConnected(kSocketMilliseconds)) return false;
  socket.write(kActivate);
  const bool sent = socket.waitForBytesWritten(kSocketMilliseconds);
  socket.disconnectFromServer();
  return sent;
}

void SingleInstance::readRequest() {
  while (QLocalSocket *socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto handle = [this, socket] {
      // Only the one fixed request is understood; anything longer or different is dropped.
      if (socket->bytesAvailable() < kActivate.size()) return;
      const QByteArray request = socket->read(kActivate.size());
      socket->disconnectFromServer();
      if (request == kActivate) Q_EMIT activationRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, handle);
    handle();
  }
}

} // namespace platform
