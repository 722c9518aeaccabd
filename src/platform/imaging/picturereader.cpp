#include "platform/imaging/picturereader.h"

#include "platform/imaging/picturereaderlaunch.h"
#include "platform/imaging/picturereaderprogram.h"
#include "platform/imaging/picturereaderwire.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <coroutine>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <type_traits>
#include <unistd.h>

namespace platform {

static_assert(
    !std::is_aggregate_v<PictureRequest>,
    "callers write PictureRequest{...} inside co_await, which GCC 12 breaks for aggregates");

QString pictureFailureText(PictureFailure failure) {
  switch (failure) {
  case PictureFailure::unreadable:
    return QStringLiteral("Das Bild ist nicht lesbar.");
  case PictureFailure::tooLarge:
    return QStringLiteral("Das Bild ist zu groß (zu viele Bildpunkte).");
  case PictureFailure::readerEnded:
    return QStringLiteral("Das Bild konnte nicht gelesen werden: Es ist zu groß oder beschädigt.");
  case PictureFailure::cancelled:
    break;
  }
  return {};
}

namespace {

using namespace std::chrono_literals;

// The program's own timer ends a reader whose watchdog did not: this long past the time cap.
constexpr auto kBackstopMargin = 2000ms;

struct Reading {
  PictureRequest request;
  QPointer<QObject> owner;
  bool hadOwner = false;
  QMetaObject::Connection ownerWatch;
  std::coroutine_handle<> waiting;
  std::optional<PictureResult> result;
};
using ReadingPointer = std::shared_ptr<Reading>;

bool isSendableFormat(qint32 format) {
  return format > QImage::Format_Invalid && format < QImage::NImageFormats &&
         format != QImage::Format_Mono && format != QImage::Format_MonoLSB &&
         format != QImage::Format_Indexed8;
}

// The one reader process and its queue. Readings are served in turn; the window's thread only
// moves bytes, never decodes.
class PictureReaderService final : public QObject {
public:
  static PictureReaderService *instance();
  // After the application's end: no service, every later reading is cancelled.
  static bool isShutDown() { return s_shutDown; }

  ~PictureReaderService() override;

  void enqueue(const ReadingPointer &reading);
  void ensureReader();
  void configure(PictureReaderSetup setup);
  qint64 processId() const { return m_process ? m_process->processId() : 0; }

private:
  PictureReaderService() {
    m_backstop.setSingleShot(true);
    connect(&m_backstop, &QTimer::timeout, this, [this] { readerGone(); });
  }

  void next();
  void sendMore();
  void receive();
  // What arrived completes the answer's header, or the picture's rows.
  bool takeHeader();
  bool takeRows();
  void finish(ReadingPointer reading, PictureResult result);
  void ownerGone(Reading *reading);
  void readerGone();
  void endReader();
  void scheduleResume();
  void resumeFinished();

  static inline PictureReaderService *s_instance = nullptr;
  static inline bool s_shutDown = false;

  PictureReaderSetup m_setup;
  QPointer<QProcess> m_process;
  int m_socket = -1;
  QSocketNotifier *m_readable = nullptr;
  QSocketNotifier *m_writable = nullptr;
  QTimer m_backstop;

  std::deque<ReadingPointer> m_queue;
  ReadingPointer m_current;
  picturewire::RequestHeader m_request;
  quint64 m_requestsSent = 0;
  qint64 m_sent = 0;
  picturewire::AnswerHeader m_answer;
  qint64 m_answerReceived = 0;
  QImage m_picture;
  qint64 m_rowsReceived = 0;

  // Finished readings whose coroutines resume from the event loop, once the signal that
  // finished them (an owner's destruction, the socket's notifier) has returned.
  std::deque<ReadingPointer> m_finished;
  bool m_resumeScheduled = false;
};

PictureReaderService *PictureReaderService::instance() {
  if (s_shutDown) return nullptr;
  if (!s_instance) {
    s_instance = new PictureReaderService;
    // Ends the reader and resumes what still waits while the application object still stands.
    qAddPostRoutine([] {
      s_shutDown = true;
      delete std::exchange(s_instance, nullptr);
    });
  }
  return s_instance;
}

PictureReaderService::~PictureReaderService() {
  endReader();
  // Readers just ended are collected here, not left behind.
  for (QProcess *process : findChildren<QProcess *>())
    process->waitForFinished(5000);
  std::deque<ReadingPointer> waiting = std::move(m_finished);
  if (m_current) waiting.push_back(std::exchange(m_current, {}));
  for (ReadingPointer &reading : m_queue)
    waiting.push_back(std::move(reading));
  m_queue.clear();
  for (const ReadingPointer &reading : waiting) {
    QObject::disconnect(reading->ownerWatch);
    if (!reading->result) reading->result = std::unexpected(PictureFailure::cancelled);
    if (auto handle = std::exchange(reading->waiting, {})) handle.resume();
  }
}

void PictureReaderService::configure(PictureReaderSetup setup) {
  m_setup = std::move(setup);
  if (m_process) readerGone();
}

void PictureReaderService::enqueue(const ReadingPointer &reading) {
  // Bytes alone past the memory cap cannot be read within it.
  if (reading->request.bytes.size() > m_setup.memoryCap) {
    finish(reading, std::unexpected(PictureFailure::tooLarge));
    return;
  }
  if (QObject *owner = reading->owner) {
    reading->ownerWatch =
        connect(owner, &QObject::destroyed, this, [this, raw = reading.get()] { ownerGone(raw); });
  }
  m_queue.push_back(reading);
  next();
}

void PictureReaderService::ensureReader() {
  if (m_process) return;
  const QString program = m_setup.program.isEmpty() ? pictureReaderProgram() : m_setup.program;
  if (program.isEmpty() || !QFileInfo(program).isExecutable()) return;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  const int theirs = ends[1];
  m_socket = ends[0];
  fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);

  auto *process = launchPictureReader(m_setup, program, theirs, this);
  connect(
      process, &QProcess::finished, this,
      [this, process] {
        if (process == m_process) readerGone();
      },
      Qt::QueuedConnection);
  connect(
      process, &QProcess::errorOccurred, this,
      [this, process](QProcess::ProcessError error) {
        if (process == m_process && error == QProcess::FailedToStart) readerGone();
      },
      Qt::QueuedConnection);
  m_process = process;
  process->start();
  close(theirs);

  m_readable = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
  connect(m_readable, &QSocketNotifier::activated, this, [this] { receive(); });
  m_writable = new QSocketNotifier(m_socket, QSocketNotifier::Write, this);
  m_writable->setEnabled(false);
  connect(m_writable, &QSocketNotifier::activated, this, [this] { sendMore(); });
}

void PictureReaderService::next() {
  if (m_current || m_queue.empty()) return;
  ensureReader();
  if (!m_process) {
    // No reader to start: every waiting picture fails now instead of waiting for nothing.
    std::deque<ReadingPointer> failed = std::move(m_queue);
    m_queue.clear();
    for (const ReadingPointer &reading : failed)
      finish(reading, std::unexpected(PictureFailure::readerEnded));
    return;
  }
  m_current = m_queue.front();
  m_queue.pop_front();
  const QSize bounds = m_current->request.bounds;
  m_request = {};
  m_request.boundsWidth = bounds.isValid() ? bounds.width() : -1;
  m_request.boundsHeight = bounds.isValid() ? bounds.height() : -1;
  m_request.byteCount = quint64(m_current->request.bytes.size());
  m_request.number = ++m_requestsSent;
  m_sent = 0;
  m_answer = {};
  m_answerReceived = 0;
  m_picture = {};
  m_rowsReceived = 0;
  m_backstop.start(m_setup.timeCap + kBackstopMargin);
  sendMore();
}

void PictureReaderService::sendMore() {
  if (!m_current || !m_writable) return;
  const qint64 total = qint64(sizeof m_request + m_request.byteCount);
  while (m_sent < total) {
    const char *from;
    qint64 left;
    if (m_sent < qint64(sizeof m_request)) {
      from = reinterpret_cast<const char *>(&m_request) + m_sent;
      left = qint64(sizeof m_request) - m_sent;
    } else {
      const qint64 offset = m_sent - qint64(sizeof m_request);
      from = m_current->request.bytes.constData() + offset;
      left = m_current->request.bytes.size() - offset;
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
      readerGone();
      return;
    }
  }
  m_writable->setEnabled(false);
  // The reader holds them now; the program keeps only what it gets back.
  m_current->request.bytes = {};
}

void PictureReaderService::receive() {
  for (;;) {
    if (!m_current || m_sent < qint64(sizeof m_request + m_request.byteCount)) {
      // The reader speaks only when asked and after the whole request: anything else, or its
      // end, means it is gone.
      char probe;
      const ssize_t n = recv(m_socket, &probe, 1, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      readerGone();
      return;
    }
    const bool done = m_answerReceived < qint64(sizeof m_answer) ? takeHeader() : takeRows();
    if (!done) return;
  }
}

// True when more may be read at once.
bool PictureReaderService::takeHeader() {
  char *into = reinterpret_cast<char *>(&m_answer) + m_answerReceived;
  const ssize_t n = recv(m_socket, into, sizeof m_answer - size_t(m_answerReceived), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (n <= 0) {
    readerGone();
    return false;
  }
  m_answerReceived += n;
  if (m_answerReceived < qint64(sizeof m_answer)) return true;

  if (m_answer.magic != picturewire::kAnswerMagic || m_answer.number != m_request.number) {
    readerGone();
    return false;
  }
  switch (picturewire::Outcome(m_answer.outcome)) {
  case picturewire::Outcome::unreadable:
    finish(m_current, std::unexpected(PictureFailure::unreadable));
    return false;
  case picturewire::Outcome::tooLarge:
    finish(m_current, std::unexpected(PictureFailure::tooLarge));
    return false;
  case picturewire::Outcome::picture:
    break;
  default:
    readerGone();
    return false;
  }
  // The program's memory grows by the picture it asked for and no more, whatever the reader
  // says: within the bounds asked, and never past what the reader itself may hold.
  const QSize bounds = m_current->request.bounds;
  const bool withinBounds =
      !bounds.isValid() || bounds.isEmpty() ||
      (m_answer.width <= bounds.width() && m_answer.height <= bounds.height());
  if (!isSendableFormat(m_answer.format) || m_answer.width <= 0 || m_answer.height <= 0 ||
      !withinBounds || m_answer.bytesPerLine <= 0 ||
      m_answer.byteCount != quint64(m_answer.bytesPerLine) * quint64(m_answer.height) ||
      m_answer.byteCount > quint64(m_setup.memoryCap)) {
    readerGone();
    return false;
  }
  m_picture = QImage(m_answer.width, m_answer.height, QImage::Format(m_answer.format));
  if (m_picture.isNull() || m_picture.bytesPerLine() != m_answer.bytesPerLine ||
      quint64(m_picture.sizeInBytes()) != m_answer.byteCount) {
    m_picture = {};
    readerGone();
    return false;
  }
  return true;
}

bool PictureReaderService::takeRows() {
  const qint64 total = qint64(m_answer.byteCount);
  const ssize_t n = recv(m_socket, m_picture.bits() + m_rowsReceived,
                         size_t(total - m_rowsReceived), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (n <= 0) {
    readerGone();
    return false;
  }
  m_rowsReceived += n;
  if (m_rowsReceived < total) return true;
  finish(m_current, std::exchange(m_picture, {}));
  return false;
}

void PictureReaderService::finish(ReadingPointer reading, PictureResult result) {
  QObject::disconnect(reading->ownerWatch);
  reading->result = std::move(result);
  m_finished.push_back(reading);
  scheduleResume();
  if (reading == m_current) {
    m_current = {};
    m_backstop.stop();
    next();
  }
}

void PictureReaderService::ownerGone(Reading *gone) {
  for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
    if (it->get() == gone) {
      const ReadingPointer reading = *it;
      m_queue.erase(it);
      finish(reading, std::unexpected(PictureFailure::cancelled));
      return;
    }
  }
  if (m_current.get() == gone) {
    // Its answer is of no use any more; a fresh reader serves the next picture sooner than
    // this one would finish.
    endReader();
    finish(m_current, std::unexpected(PictureFailure::cancelled));
    QTimer::singleShot(0, this, [this] { ensureReader(); });
    return;
  }
  for (const ReadingPointer &reading : m_finished)
    if (reading.get() == gone) reading->result = std::unexpected(PictureFailure::cancelled);
}

// The reader crashed, went past a cap, broke the exchange or was ended: the picture it was
// reading fails, and a fresh reader takes the next one.
void PictureReaderService::readerGone() {
  endReader();
  if (m_current) {
    finish(m_current, std::unexpected(PictureFailure::readerEnded));
    ensureReader();
  }
}

void PictureReaderService::endReader() {
  m_backstop.stop();
  // Often called from a notifier's own signal: it goes once that has returned.
  for (QSocketNotifier *notifier :
       {std::exchange(m_readable, nullptr), std::exchange(m_writable, nullptr)}) {
    if (!notifier) continue;
    notifier->setEnabled(false);
    notifier->disconnect(this);
    notifier->deleteLater();
  }
  if (m_socket >= 0) close(std::exchange(m_socket, -1));
  if (QProcess *process = m_process.data()) {
    m_process = nullptr;
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
      process->deleteLater();
    } else {
      process->kill();
      // Collected once it is gone, without waiting for its memory to be freed here.
      connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
  }
}

void PictureReaderService::scheduleResume() {
  if (m_resumeScheduled) return;
  m_resumeScheduled = true;
  QMetaObject::invokeMethod(
      this, [this] { resumeFinished(); }, Qt::QueuedConnection);
}

void PictureReaderService::resumeFinished() {
  m_resumeScheduled = false;
  while (!m_finished.empty()) {
    const ReadingPointer reading = m_finished.front();
    m_finished.pop_front();
    if (auto handle = std::exchange(reading->waiting, {})) handle.resume();
  }
}

class PictureReading {
public:
  explicit PictureReading(ReadingPointer reading) : m_reading(std::move(reading)) {}

  bool await_ready() const noexcept { return PictureReaderService::isShutDown(); }

  void await_suspend(std::coroutine_handle<> waiting) {
    m_reading->waiting = waiting;
    PictureReaderService::instance()->enqueue(m_reading);
  }

  PictureResult await_resume() {
    // An owner destroyed after its reading finished, before the resume ran, no longer hears
    // the picture either.
    if (!m_reading->result || (m_reading->hadOwner && !m_reading->owner))
      return std::unexpected(PictureFailure::cancelled);
    return std::move(*m_reading->result);
  }

private:
  ReadingPointer m_reading;
};

} // namespace

QCoro::Task<PictureResult> readPicture(PictureRequest request, QObject *owner) {
  auto reading = std::make_shared<Reading>();
  reading->request = std::move(request);
  reading->owner = owner;
  reading->hadOwner = owner != nullptr;
  co_return co_await PictureReading(reading);
}

void startPictureReader() {
  if (PictureReaderService *service = PictureReaderService::instance()) service->ensureReader();
}

void setPictureReaderSetup(PictureReaderSetup setup) {
  if (PictureReaderService *service = PictureReaderService::instance())
    service->configure(std::move(setup));
}

qint64 pictureReaderProcessId() {
  const PictureReaderService *service = PictureReaderService::instance();
  return service ? service->processId() : 0;
}

} // namespace platform
