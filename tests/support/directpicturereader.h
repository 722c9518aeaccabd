#pragma once

// A picture reader process started by the test itself on a socket pair and spoken to in the
// wire's own terms: what the reader answers, before any check of the program's.
#include "platform/imaging/picturereaderwire.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace telmokar::test {

class DirectPictureReader {
public:
  struct Answer {
    platform::picturewire::AnswerHeader header;
    QByteArray rows;
  };

  // The reader `program` with the program's arguments, then `extra`, in `environment`.
  explicit DirectPictureReader(const QString &program, const QStringList &extra = {},
                               const QProcessEnvironment &environment = minimalEnvironment()) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    m_socket = ends[0];
    // A reader that neither answers nor ends fails the test instead of holding it.
    const timeval patience{20, 0};
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    m_process.setProgram(program);
    m_process.setArguments(QStringList{QStringLiteral("--channel"), QString::number(ends[1]),
                                       QStringLiteral("--memory-cap"), QString::number(768 << 20),
                                       QStringLiteral("--time-cap"), QStringLiteral("10000")} +
                           extra);
    m_process.setProcessEnvironment(environment);
    // As the program starts it: nothing to read, nowhere to write but stderr, which is the
    // test's own here.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setChildProcessModifier([channel = ends[1]] { fcntl(channel, F_SETFD, 0); });
    m_process.start();
    ::close(ends[1]);
    m_process.waitForStarted();
  }
  ~DirectPictureReader() {
    if (m_socket >= 0) ::close(m_socket);
    if (!m_process.waitForFinished(10000)) m_process.kill();
    m_process.waitForFinished();
  }
  DirectPictureReader(const DirectPictureReader &) = delete;
  DirectPictureReader &operator=(const DirectPictureReader &) = delete;

  // What a dynamic loader and a sanitizer build need, as the program hands it on.
  static QProcessEnvironment minimalEnvironment() {
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const QString &name : {QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("ASAN_OPTIONS"),
                                QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS")})
      if (inherited.contains(name)) environment.insert(name, inherited.value(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return environment;
  }

  qint64 processId() const { return m_process.processId(); }

  // Sends one request; its answer, or nothing when the reader ended or broke the exchange.
  std::optional<Answer> ask(const QByteArray &bytes, QSize bounds) {
    platform::picturewire::RequestHeader request;
    request.boundsWidth = bounds.width();
    request.boundsHeight = bounds.height();
    request.byteCount = quint64(bytes.size());
    request.number = ++m_asked;
    if (!sendAll(&request, sizeof request) || !sendAll(bytes.constData(), size_t(bytes.size())))
      return std::nullopt;
    Answer answer;
    if (!receiveAll(&answer.header, sizeof answer.header) ||
        answer.header.magic != platform::picturewire::kAnswerMagic ||
        answer.header.number != request.number || answer.header.byteCount > (1ULL << 30))
      return std::nullopt;
    answer.rows.resize(qsizetype(answer.header.byteCount));
    if (!receiveAll(answer.rows.data(), size_t(answer.rows.size()))) return std::nullopt;
    return answer;
  }

private:
  // Both go on after a signal to the test (a reader ending) cut them short.
  bool sendAll(const void *data, size_t size) {
    const auto *at = static_cast<const char *>(data);
    while (size > 0) {
      const ssize_t sent = ::send(m_socket, at, size, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      at += sent;
      size -= size_t(sent);
    }
    return true;
  }
  bool receiveAll(void *data, size_t size) {
    auto *at = static_cast<char *>(data);
    while (size > 0) {
      const ssize_t received = ::recv(m_socket, at, size, 0);
      if (received < 0 && errno == EINTR) continue;
      if (received <= 0) return false;
      at += received;
      size -= size_t(received);
    }
    return true;
  }

  QProcess m_process;
  int m_socket = -1;
  quint64 m_asked = 0;
};

} // namespace telmokar::test
