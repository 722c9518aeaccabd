#include "platform/imaging/picturereaderprocess.h"

#include "platform/imaging/picturereaderlaunch.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

// How often the program looks at a reader's memory and time while it reads: a reader that fills
// memory at full speed gains a few hundred megabytes past its cap in this time, a reader that
// keeps to its own watchdog nothing. Idle readers are not looked at.
constexpr auto kWatchInterval = 20ms;
// The reader's own watchdog ends it at its time cap; the program does this much later, so that a
// reader that keeps to its caps says so itself.
constexpr auto kOutsideTimeMargin = 1000ms;

// A picture's header as its question allows it: a format the program draws, within the bounds
// asked, rows exactly as QImage lays them out, and no more than the reader itself may hold.
bool isPictureAsAsked(const picturewire::AnswerHeader &answer, QSize bounds, qint64 cap) {
  const std::optional<int> bits = picturewire::drawnBitsPerPixel(answer.format);
  if (!bits || answer.width <= 0 || answer.height <= 0 || answer.width > bounds.width() ||
      answer.height > bounds.height())
    return false;
  // QImage's rows: whole pixels, rounded up to four bytes.
  const qint64 rowBytes = ((qint64(answer.width) * *bits + 31) >> 5) << 2;
  return answer.bytesPerLine == rowBytes &&
         answer.byteCount == quint64(rowBytes) * quint64(answer.height) &&
         answer.byteCount <= quint64(cap);
}

// A number the reader cannot foresee: an answer sent before its question cannot carry it.
quint64 freshNumber() {
  return QRandomGenerator::system()->generate64();
}

} // namespace

PictureReaderProcess::PictureReaderProcess(PictureReaderSetup setup, QString program,
                                           Listener listener, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_program(std::move(program)),
      m_listener(std::move(listener)) {
  m_watch.setInterval(kWatchInterval);
  connect(&m_watch, &QTimer::timeout, this, [this] { watch(); });
}

PictureReaderProcess::~PictureReaderProcess() {
  if (!m_ended) end();
  if (m_statm >= 0) close(m_statm);
}

bool PictureReaderProcess::start() {
  if (m_program.isEmpty() || !QFileInfo(m_program).isExecutable()) return false;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const int theirs = ends[1];
  m_socket = ends[0];
  fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);

  QProcess *process = launchPictureReader(m_setup, m_program, theirs, this);
  connect(
      process, &QProcess::finished, this, [this] { processFinished(); }, Qt::QueuedConnection);
  connect(
      process, &QProcess::errorOccurred, this,
      [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) concludeEnd(ReaderEnd::didNotStart);
      },
      Qt::QueuedConnection);
  m_process = process;
  process->start();
  close(theirs);
  m_pid = pid_t(process->processId());
  if (m_pid > 0) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(m_pid));
    m_statm = open(path, O_RDONLY | O_CLOEXEC);
  }

  m_readable = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
  connect(m_readable, &QSocketNotifier::activated, this, [this] { receive(); });
  m_writable = new QSocketNotifier(m_socket, QSocketNotifier::Write, this);
  m_writable->setEnabled(false);
  connect(m_writable, &QSocketNotifier::activated, this, [this] { sendMore(); });
  return true;
}

qint64 PictureReaderProcess::processId() const {
  return m_process && !m_ended ? m_process->processId() : 0;
}

void PictureReaderProcess::read(QByteArray bytes, QSize bounds) {
  m_busy = true;
  m_since.start();
  m_bytes = std::move(bytes);
  m_bounds = bounds;
  m_request = {};
  m_request.boundsWidth = bounds.width();
  m_request.boundsHeight = bounds.height();
  m_request.byteCount = quint64(m_bytes.size());
  m_request.number = freshNumber();
  m_sent = 0;
  m_answer = {};
  m_answerReceived = 0;
  m_picture = {};
  m_rowsReceived = 0;
  m_watch.start();
  sendMore();
}

void PictureReaderProcess::sendMore() {
  if (!m_busy || !m_writable) return;
  const qint64 total = qint64(sizeof m_request + m_request.byteCount);
  while (m_sent < total) {
    const char *from;
    qint64 left;
    if (m_sent < qint64(sizeof m_request)) {
      from = reinterpret_cast<const char *>(&m_request) + m_sent;
      left = qint64(sizeof m_request) - m_sent;
    } else {
      const qint64 offset = m_sent - qint64(sizeof m_request);
      from = m_bytes.constData() + offset;
      left = m_bytes.size() - offset;
    }
    const ssize_t n = send(m_socket, from, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      m_sent += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      m_writable->setEnabled(true);
      return;
    } else {
      channelLost();
      return;
    }
  }
  m_writable->setEnabled(false);
  // The reader holds them now; whoever asked keeps its own for another try.
  m_bytes = {};
}

void PictureReaderProcess::receive() {
  while (m_socket >= 0) {
    if (!m_busy || m_sent < qint64(sizeof m_request + m_request.byteCount)) {
      // The reader speaks only when asked and after the whole request: anything else breaks
      // the exchange, and its end means it is gone.
      char probe;
      const ssize_t n = recv(m_socket, &probe, 1, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      if (n > 0)
        endBecause(ReaderEnd::brokeTheExchange);
      else
        channelLost();
      return;
    }
    const bool more = m_answerReceived < qint64(sizeof m_answer) ? takeHeader() : takeRows();
    if (!more) return;
  }
}

bool PictureReaderProcess::takeHeader() {
  char *into = reinterpret_cast<char *>(&m_answer) + m_answerReceived;
  const ssize_t n = recv(m_socket, into, sizeof m_answer - size_t(m_answerReceived), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (n <= 0) {
    channelLost();
    return false;
  }
  m_answerReceived += n;
  if (m_answerReceived < qint64(sizeof m_answer)) return true;

  if (m_answer.magic != picturewire::kAnswerMagic || m_answer.number != m_request.number) {
    endBecause(ReaderEnd::brokeTheExchange);
    return false;
  }
  switch (picturewire::Outcome(m_answer.outcome)) {
  case picturewire::Outcome::unreadable:
    answer(std::unexpected(PictureFailure::unreadable));
    return false;
  case picturewire::Outcome::tooLarge:
    answer(std::unexpected(PictureFailure::tooLarge));
    return false;
  case picturewire::Outcome::picture:
    break;
  default:
    endBecause(ReaderEnd::brokeTheExchange);
    return false;
  }
  // The program's memory grows by the picture it asked for and no more, whatever the reader
  // says: checked before the picture is allocated.
  if (!isPictureAsAsked(m_answer, m_bounds, m_setup.memoryCap)) {
    endBecause(ReaderEnd::brokeTheExchange);
    return false;
  }
  m_picture = QImage(m_answer.width, m_answer.height, QImage::Format(m_answer.format));
  if (m_picture.isNull() || m_picture.bytesPerLine() != m_answer.bytesPerLine) {
    m_picture = {};
    endBecause(ReaderEnd::brokeTheExchange);
    return false;
  }
  return true;
}

bool PictureReaderProcess::takeRows() {
  const qint64 total = qint64(m_answer.byteCount);
  const ssize_t n = recv(m_socket, m_picture.bits() + m_rowsReceived,
                         size_t(total - m_rowsReceived), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (n <= 0) {
    channelLost();
    return false;
  }
  m_rowsReceived += n;
  if (m_rowsReceived < total) return true;
  answer(std::exchange(m_picture, {}));
  return false;
}

void PictureReaderProcess::answer(PictureResult result) {
  m_busy = false;
  m_watch.stop();
  m_bytes = {};
  // The listener may hand over the next picture at once.
  m_listener.answered(*this, std::move(result));
}

void PictureReaderProcess::watch() {
  if (!m_busy) {
    m_watch.stop();
    return;
  }
  if (m_since.elapsed() > (m_setup.timeCap + kOutsideTimeMargin).count() ||
      residentBytes() > m_setup.memoryCap)
    endBecause(ReaderEnd::pastTheProgramsCap);
}

qint64 PictureReaderProcess::residentBytes() const {
  if (m_statm < 0) return 0;
  char text[128];
  const ssize_t n = pread(m_statm, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  text[n] = '\0';
  long long pages = 0, resident = 0;
  if (std::sscanf(text, "%lld %lld", &pages, &resident) != 2) return 0;
  static const long pageSize = sysconf(_SC_PAGESIZE);
  return qint64(resident) * pageSize;
}

// The channel closed or failed: the process is gone or going. Whatever it started goes with it,
// and how it ended is known once it has finished.
void PictureReaderProcess::channelLost() {
  closeChannel();
  killGroup();
  if (m_finished && !m_ended) {
    const bool ownCap = m_process && m_process->exitStatus() == QProcess::NormalExit &&
                        (m_process->exitCode() == picturewire::kExitMemoryCap ||
                         m_process->exitCode() == picturewire::kExitTimeCap);
    concludeEnd(ownCap ? ReaderEnd::pastItsCap : ReaderEnd::ended);
  }
}

void PictureReaderProcess::processFinished() {
  m_finished = true;
  if (m_ended) return;
  // An answer it sent before it went is still taken; its end shows once all of it is read.
  if (m_socket >= 0) {
    receive();
    if (m_ended) return;
  }
  // Its end of the channel is still open: something it started holds it, in its group, which
  // keeps the group's number from being given to anyone else.
  if (m_socket >= 0 && m_pid > 0) ::kill(-m_pid, SIGKILL);
  channelLost();
}

void PictureReaderProcess::endBecause(ReaderEnd end) {
  killGroup();
  handOver();
  concludeEnd(end);
}

void PictureReaderProcess::concludeEnd(ReaderEnd end) {
  if (!letGo()) return;
  m_listener.ended(*this, end);
}

void PictureReaderProcess::end() {
  if (!letGo()) return;
  killGroup();
  handOver();
}

bool PictureReaderProcess::letGo() {
  if (m_ended) return false;
  m_ended = true;
  m_busy = false;
  m_watch.stop();
  m_bytes = {};
  m_picture = {};
  closeChannel();
  return true;
}

void PictureReaderProcess::closeChannel() {
  // Often called from a notifier's own signal: it goes once that has returned.
  for (QSocketNotifier *notifier :
       {std::exchange(m_readable, nullptr), std::exchange(m_writable, nullptr)}) {
    if (!notifier) continue;
    notifier->setEnabled(false);
    notifier->disconnect(this);
    notifier->deleteLater();
  }
  if (m_socket >= 0) close(std::exchange(m_socket, -1));
}

// The reader leads a process group of its own: the group's end takes whatever it started. Only
// while the process is not yet collected, so that its number still names it and its group.
void PictureReaderProcess::killGroup() {
  if (!m_process || m_process->state() == QProcess::NotRunning) return;
  const auto pid = pid_t(m_process->processId());
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

void PictureReaderProcess::handOver() {
  QProcess *process = m_process.data();
  if (!process || process->state() == QProcess::NotRunning || !parent()) return;
  process->disconnect(this);
  process->setParent(parent());
  connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

} // namespace platform
