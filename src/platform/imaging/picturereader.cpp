#include "platform/imaging/picturereader.h"

#include "platform/imaging/picturereaderprocess.h"
#include "platform/imaging/picturereaderprogram.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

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

// Readers at most side by side: each may hold up to its memory cap, so a few, not one per
// picture.
constexpr std::size_t kMostReaders = 3;
// A reader this long on one picture is slow: the next picture starts in another reader.
constexpr auto kSlowPicture = 300ms;
// A reader beyond the first that has had nothing to read for this long ends.
constexpr auto kIdleExtraReader = 5s;
// Photos of lists fetched and read at a time.
constexpr int kTurns = 3;

// A coroutine that waits on the service, and the owner it waits for.
struct Waiter {
  virtual ~Waiter() = default;

  QPointer<QObject> owner;
  bool hadOwner = false;
  QMetaObject::Connection ownerWatch;
  std::coroutine_handle<> waiting;

  bool ownerWent() const { return hadOwner && !owner; }
};

struct Reading : Waiter {
  PictureRequest request;
  std::optional<PictureResult> result;
  bool triedAgain = false;
};
using ReadingPointer = std::shared_ptr<Reading>;

struct TurnWait : Waiter {
  bool granted = false;
};
using TurnWaitPointer = std::shared_ptr<TurnWait>;

// Only a reader that ended without passing its caps gets a second try with the same bytes.
bool isTriedAgainAfter(ReaderEnd end) {
  return end == ReaderEnd::ended || end == ReaderEnd::brokeTheExchange;
}

// The turns of the photos being fetched and read: a few out at a time, the others in line in
// the order asked. A wait that ends is handed to `resume`, which resumes it from the event loop.
class PictureTurns {
public:
  PictureTurns(QObject *context, std::function<void(TurnWaitPointer)> resume)
      : m_context(context), m_resume(std::move(resume)) {}

  // True when the turn is given at once.
  bool ask(const TurnWaitPointer &wait) {
    if (m_out < kTurns && m_waiting.empty()) {
      ++m_out;
      wait->granted = true;
      return true;
    }
    if (QObject *owner = wait->owner) {
      wait->ownerWatch = QObject::connect(owner, &QObject::destroyed, m_context,
                                          [this, raw = wait.get()] { ownerGone(raw); });
    }
    m_waiting.push_back(wait);
    return false;
  }

  void giveBack() {
    --m_out;
    while (m_out < kTurns && !m_waiting.empty()) {
      TurnWaitPointer wait = std::move(m_waiting.front());
      m_waiting.pop_front();
      QObject::disconnect(wait->ownerWatch);
      wait->granted = true;
      ++m_out;
      m_resume(std::move(wait));
    }
  }

  // At the program's end: whoever waits gets no turn.
  std::deque<TurnWaitPointer> takeWaiting() { return std::exchange(m_waiting, {}); }

private:
  void ownerGone(TurnWait *gone) {
    const auto wait = std::find_if(m_waiting.begin(), m_waiting.end(),
                                   [gone](const TurnWaitPointer &w) { return w.get() == gone; });
    if (wait == m_waiting.end()) return;
    TurnWaitPointer waiting = *wait;
    m_waiting.erase(wait);
    m_resume(std::move(waiting));
  }

  QObject *m_context;
  std::function<void(TurnWaitPointer)> m_resume;
  int m_out = 0;
  std::deque<TurnWaitPointer> m_waiting;
};

} // namespace

// The readers and their queue, and the turns of the photos being fetched. The window's thread
// only moves bytes, never decodes.
class PictureReaderService final : public QObject {
public:
  static PictureReaderService *instance();
  // The service if there is one, without making one.
  static PictureReaderService *existing() { return s_instance; }
  // After the program's end: no service, every later reading is cancelled.
  static bool isShutDown() { return s_shutDown; }

  ~PictureReaderService() override;

  void enqueue(const ReadingPointer &reading);
  PictureTurns &turns() { return m_turns; }
  void startReader();
  void configure(PictureReaderSetup setup);
  qint64 processId() const;
  // Ends the readers and cancels what waits; with `resume`, the waiting coroutines resume here.
  void stop(bool resume);

private:
  struct Reader {
    PictureReaderProcess *process;
    ReadingPointer reading;
  };

  PictureReaderService();

  Reader *launchReader();
  std::vector<Reader>::iterator readerOf(const PictureReaderProcess &process);
  void dispatch();
  bool mayAddReader() const;
  void checkBackLater();
  void answered(PictureReaderProcess &process, PictureResult result);
  void ended(PictureReaderProcess &process, ReaderEnd end);
  void retire(std::vector<Reader>::iterator reader);
  void endIdleExtraReaders();
  void finish(ReadingPointer reading, PictureResult result);
  void ownerGone(Reading *gone);
  void scheduleResume(std::shared_ptr<Waiter> waiter);
  void resumeWaiting();

  static inline PictureReaderService *s_instance = nullptr;
  static inline bool s_shutDown = false;

  PictureReaderSetup m_setup;
  std::vector<Reader> m_readers; // the longest-running first
  std::deque<ReadingPointer> m_queue;
  QTimer m_moreReaders;
  QTimer m_idleReaders;

  PictureTurns m_turns{this, [this](TurnWaitPointer wait) { scheduleResume(std::move(wait)); }};

  // Coroutines that resume from the event loop, once the signal that finished their wait (an
  // owner's destruction, a notifier) has returned.
  std::deque<std::shared_ptr<Waiter>> m_resumable;
  bool m_resumeScheduled = false;
};

PictureReaderService::PictureReaderService() {
  m_moreReaders.setSingleShot(true);
  connect(&m_moreReaders, &QTimer::timeout, this, [this] { dispatch(); });
  m_idleReaders.setSingleShot(true);
  m_idleReaders.setInterval(kIdleExtraReader);
  connect(&m_idleReaders, &QTimer::timeout, this, [this] { endIdleExtraReaders(); });
}

PictureReaderService *PictureReaderService::instance() {
  if (s_shutDown) return nullptr;
  if (!s_instance) {
    s_instance = new PictureReaderService;
    // A program that did not stop its readers has them ended while the application object
    // still stands; nothing is resumed inside its destructor.
    qAddPostRoutine([] {
      if (PictureReaderService *service = std::exchange(s_instance, nullptr)) {
        service->stop(false);
        delete service;
      }
    });
  }
  return s_instance;
}

PictureReaderService::~PictureReaderService() {
  if (!s_shutDown) stop(false);
  // Readers just ended are collected here, not left behind.
  for (QProcess *process : findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly))
    process->waitForFinished(5000);
}

void PictureReaderService::stop(bool resume) {
  s_shutDown = true;
  m_moreReaders.stop();
  m_idleReaders.stop();
  std::deque<std::shared_ptr<Waiter>> waiting = std::exchange(m_resumable, {});
  for (Reader &reader : m_readers) {
    reader.process->end();
    reader.process->deleteLater();
    if (reader.reading) waiting.push_back(std::move(reader.reading));
  }
  m_readers.clear();
  for (ReadingPointer &reading : std::exchange(m_queue, {}))
    waiting.push_back(std::move(reading));
  for (TurnWaitPointer &wait : m_turns.takeWaiting())
    waiting.push_back(std::move(wait));
  for (const std::shared_ptr<Waiter> &waiter : waiting) {
    QObject::disconnect(waiter->ownerWatch);
    if (auto *reading = dynamic_cast<Reading *>(waiter.get()); reading && !reading->result)
      reading->result = std::unexpected(PictureFailure::cancelled);
  }
  if (!resume) return;
  for (const std::shared_ptr<Waiter> &waiter : waiting)
    if (auto handle = std::exchange(waiter->waiting, {})) handle.resume();
}

void PictureReaderService::configure(PictureReaderSetup setup) {
  m_setup = std::move(setup);
  m_idleReaders.stop();
  std::vector<Reader> readers = std::exchange(m_readers, {});
  for (Reader &reader : readers) {
    reader.process->end();
    reader.process->deleteLater();
    if (reader.reading)
      finish(std::move(reader.reading), std::unexpected(PictureFailure::readerEnded));
  }
  dispatch();
}

qint64 PictureReaderService::processId() const {
  return m_readers.empty() ? 0 : m_readers.front().process->processId();
}

void PictureReaderService::enqueue(const ReadingPointer &reading) {
  const QSize bounds = reading->request.bounds;
  if (!bounds.isValid() || bounds.isEmpty()) {
    finish(reading, std::unexpected(PictureFailure::unreadable));
    return;
  }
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
  dispatch();
}

void PictureReaderService::startReader() {
  if (m_readers.empty()) launchReader();
}

PictureReaderService::Reader *PictureReaderService::launchReader() {
  const QString program = m_setup.program.isEmpty() ? pictureReaderProgram() : m_setup.program;
  PictureReaderProcess::Listener listener{
      [this](PictureReaderProcess &process, PictureResult result) {
        answered(process, std::move(result));
      },
      [this](PictureReaderProcess &process, ReaderEnd end) { ended(process, end); }};
  auto *process = new PictureReaderProcess(m_setup, program, std::move(listener), this);
  if (!process->start()) {
    delete process;
    return nullptr;
  }
  m_readers.push_back({process, {}});
  return &m_readers.back();
}

std::vector<PictureReaderService::Reader>::iterator
PictureReaderService::readerOf(const PictureReaderProcess &process) {
  return std::find_if(m_readers.begin(), m_readers.end(),
                      [&process](const Reader &reader) { return reader.process == &process; });
}

void PictureReaderService::dispatch() {
  while (!m_queue.empty()) {
    auto free = std::find_if(m_readers.begin(), m_readers.end(),
                             [](const Reader &reader) { return !reader.reading; });
    Reader *reader = free != m_readers.end() ? &*free : nullptr;
    if (!reader) {
      if (!m_readers.empty() && !mayAddReader()) {
        checkBackLater();
        return;
      }
      reader = launchReader();
    }
    if (!reader && !m_readers.empty()) {
      // None more could be started: the waiting pictures go to the running readers.
      m_moreReaders.start(int(kSlowPicture.count()));
      return;
    }
    if (!reader) {
      // No reader to start: every waiting picture fails now instead of waiting for nothing.
      for (ReadingPointer &reading : std::exchange(m_queue, {}))
        finish(std::move(reading), std::unexpected(PictureFailure::readerEnded));
      return;
    }
    reader->reading = m_queue.front();
    m_queue.pop_front();
    reader->process->read(reader->reading->request.bytes, reader->reading->request.bounds);
  }
}

// Every reader is busy here.
bool PictureReaderService::mayAddReader() const {
  if (m_readers.size() >= kMostReaders) return false;
  return std::any_of(m_readers.begin(), m_readers.end(), [](const Reader &reader) {
    return reader.process->busyMilliseconds() >= kSlowPicture.count();
  });
}

// When the reader longest on its picture becomes slow, another one may start.
void PictureReaderService::checkBackLater() {
  if (m_readers.size() >= kMostReaders) return;
  qint64 longest = 0;
  for (const Reader &reader : m_readers)
    longest = std::max(longest, reader.process->busyMilliseconds());
  m_moreReaders.start(int(std::max<qint64>(1, kSlowPicture.count() - longest)));
}

void PictureReaderService::answered(PictureReaderProcess &process, PictureResult result) {
  const auto reader = readerOf(process);
  if (reader == m_readers.end()) return;
  if (ReadingPointer reading = std::exchange(reader->reading, {}))
    finish(std::move(reading), std::move(result));
  dispatch();
  if (m_queue.empty() && m_readers.size() > 1) m_idleReaders.start();
}

void PictureReaderService::ended(PictureReaderProcess &process, ReaderEnd end) {
  const auto reader = readerOf(process);
  if (reader == m_readers.end()) return;
  ReadingPointer reading = std::exchange(reader->reading, {});
  retire(reader);
  if (reading) {
    if (isTriedAgainAfter(end) && !reading->triedAgain) {
      // First in line again: it was asked for before the others waiting.
      reading->triedAgain = true;
      m_queue.push_front(std::move(reading));
    } else {
      finish(std::move(reading), std::unexpected(PictureFailure::readerEnded));
    }
  }
  dispatch();
}

void PictureReaderService::retire(std::vector<Reader>::iterator reader) {
  PictureReaderProcess *process = reader->process;
  m_readers.erase(reader);
  process->end();
  // Often called from inside its own signals: it goes once they have returned.
  process->deleteLater();
}

void PictureReaderService::endIdleExtraReaders() {
  for (std::size_t index = m_readers.size(); index-- > 1;)
    if (!m_readers[index].reading) retire(m_readers.begin() + std::ptrdiff_t(index));
}

void PictureReaderService::finish(ReadingPointer reading, PictureResult result) {
  QObject::disconnect(reading->ownerWatch);
  reading->request.bytes = {};
  reading->result = std::move(result);
  scheduleResume(std::move(reading));
}

void PictureReaderService::ownerGone(Reading *gone) {
  const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                   [gone](const ReadingPointer &r) { return r.get() == gone; });
  if (queued != m_queue.end()) {
    ReadingPointer reading = *queued;
    m_queue.erase(queued);
    finish(std::move(reading), std::unexpected(PictureFailure::cancelled));
    return;
  }
  const auto reader = std::find_if(m_readers.begin(), m_readers.end(),
                                   [gone](const Reader &r) { return r.reading.get() == gone; });
  if (reader != m_readers.end()) {
    // Its answer is of no use any more; a fresh reader serves the next picture sooner than
    // this one would finish.
    ReadingPointer reading = std::exchange(reader->reading, {});
    retire(reader);
    finish(std::move(reading), std::unexpected(PictureFailure::cancelled));
    dispatch();
  }
  // A reading already finished hears of its owner when it resumes.
}

void PictureReaderService::scheduleResume(std::shared_ptr<Waiter> waiter) {
  m_resumable.push_back(std::move(waiter));
  if (m_resumeScheduled) return;
  m_resumeScheduled = true;
  QMetaObject::invokeMethod(
      this, [this] { resumeWaiting(); }, Qt::QueuedConnection);
}

void PictureReaderService::resumeWaiting() {
  m_resumeScheduled = false;
  while (!m_resumable.empty()) {
    const std::shared_ptr<Waiter> waiter = std::move(m_resumable.front());
    m_resumable.pop_front();
    if (auto handle = std::exchange(waiter->waiting, {})) handle.resume();
  }
}

namespace {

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
    if (!m_reading->result || m_reading->ownerWent())
      return std::unexpected(PictureFailure::cancelled);
    return std::move(*m_reading->result);
  }

private:
  ReadingPointer m_reading;
};

} // namespace

class PictureTurnWait {
public:
  explicit PictureTurnWait(TurnWaitPointer wait) : m_wait(std::move(wait)) {}

  bool await_ready() const noexcept { return PictureReaderService::isShutDown(); }

  bool await_suspend(std::coroutine_handle<> waiting) {
    m_wait->waiting = waiting;
    return !PictureReaderService::instance()->turns().ask(m_wait);
  }

  PictureTurn await_resume() {
    if (!m_wait->granted) return PictureTurn(false);
    // Given after its owner went, before the resume ran: it goes to the next one.
    if (m_wait->ownerWent() || PictureReaderService::isShutDown()) {
      if (PictureReaderService *service = PictureReaderService::existing())
        service->turns().giveBack();
      return PictureTurn(false);
    }
    return PictureTurn(true);
  }

private:
  TurnWaitPointer m_wait;
};

PictureTurn &PictureTurn::operator=(PictureTurn &&other) noexcept {
  if (this != &other) {
    PictureTurn released(std::exchange(m_held, false));
    m_held = std::exchange(other.m_held, false);
  }
  return *this;
}

PictureTurn::~PictureTurn() {
  if (!m_held) return;
  if (PictureReaderService *service = PictureReaderService::existing()) service->turns().giveBack();
}

QCoro::Task<PictureResult> readPicture(PictureRequest request, QObject *owner) {
  auto reading = std::make_shared<Reading>();
  reading->request = std::move(request);
  reading->owner = owner;
  reading->hadOwner = owner != nullptr;
  co_return co_await PictureReading(reading);
}

QCoro::Task<PictureTurn> awaitPictureTurn(QObject *owner) {
  auto wait = std::make_shared<TurnWait>();
  wait->owner = owner;
  wait->hadOwner = owner != nullptr;
  co_return co_await PictureTurnWait(wait);
}

void startPictureReader() {
  if (PictureReaderService *service = PictureReaderService::instance()) service->startReader();
}

void stopPictureReaders() {
  if (PictureReaderService *service = PictureReaderService::instance()) service->stop(true);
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
