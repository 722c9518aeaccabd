#include "platform/imaging/picturereaderserver.h"

#include "platform/imaging/picturereaderwarmup.h"
#include "platform/imaging/picturereaderwire.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// In a build with LeakSanitizer, its check at exit starts a tracing process, which the call filter
// refuses by ending the reader. The reader leaves the check out; the tests' own programs keep it.
extern "C" [[gnu::used, gnu::visibility("default")]] int __lsan_is_turned_off() {
  return 1;
}

namespace platform {
namespace {

using namespace std::chrono_literals;

// The channel always lies here once the reader has tidied its descriptors.
constexpr int kChannel = 3;

struct ReaderArguments {
  int channel = -1;
  qint64 memoryCap = 0;
  std::chrono::milliseconds timeCap{0};
};

std::optional<qint64> positiveNumber(const char *text) {
  char *end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value <= 0) return std::nullopt;
  return value;
}

std::optional<ReaderArguments> readerArguments(int argc, char **argv) {
  ReaderArguments arguments;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::optional<qint64> value = positiveNumber(argv[i + 1]);
    if (!value) return std::nullopt;
    if (name == "--channel")
      arguments.channel = int(*value);
    else if (name == "--memory-cap")
      arguments.memoryCap = *value;
    else if (name == "--time-cap")
      arguments.timeCap = std::chrono::milliseconds(*value);
    else
      return std::nullopt;
  }
  if (argc % 2 == 0 || arguments.channel < 0 || arguments.memoryCap <= 0 ||
      arguments.timeCap <= 0ms)
    return std::nullopt;
  return arguments;
}

// The program hands over its channel and nothing else: any other descriptor that slipped
// through (a library's file opened without close-on-exec) is let go before a file is read.
bool keepOnlyChannel(int channel) {
  if (channel != kChannel) {
    if (dup2(channel, kChannel) != kChannel) return false;
    close(channel);
  }
  if (close_range(kChannel + 1, ~0U, 0) != 0) {
    const long highest = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = kChannel + 1; fd < highest; ++fd)
      close(fd);
  }
  return fcntl(kChannel, F_SETFD, FD_CLOEXEC) == 0;
}

bool readFully(int fd, void *target, size_t size, size_t *got = nullptr) {
  auto *bytes = static_cast<char *>(target);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, bytes + done, size - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  if (got) *got = done;
  return done == size;
}

bool writeFully(int fd, const void *source, size_t size) {
  const auto *bytes = static_cast<const char *>(source);
  while (size > 0) {
    // A program that went away must not end the reader with SIGPIPE halfway through a line.
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// Ends the process when one picture takes longer than the time cap or the process's resident
// size goes past the memory cap. Resident size, not address space: a sanitizer reserves
// terabytes of address space that are never used. It only looks while a picture is read, so an
// idle reader costs no wake-ups.
class Watchdog {
public:
  // `statm` is the process's /proc/self/statm, opened before the walls went up.
  Watchdog(qint64 memoryCap, std::chrono::milliseconds timeCap, int statm)
      : m_memoryCap(memoryCap), m_timeCap(timeCap), m_statm(statm),
        m_pageSize(sysconf(_SC_PAGESIZE)) {
    std::thread([this] { watch(); }).detach();
  }

  bool ready() const { return m_statm >= 0 && m_pageSize > 0; }

  void begin() {
    {
      std::lock_guard lock(m_mutex);
      m_busy = true;
      m_since = std::chrono::steady_clock::now();
    }
    m_changed.notify_one();
  }

  void end() {
    std::lock_guard lock(m_mutex);
    m_busy = false;
  }

  qint64 residentBytes() const {
    char text[128];
    if (lseek(m_statm, 0, SEEK_SET) != 0) return 0;
    const ssize_t n = read(m_statm, text, sizeof text - 1);
    if (n <= 0) return 0;
    text[n] = '\0';
    long long pages = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &pages, &resident) != 2) return 0;
    return qint64(resident) * m_pageSize;
  }

private:
  void watch() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_busy; });
      while (m_busy) {
        if (std::chrono::steady_clock::now() - m_since > m_timeCap)
          _exit(picturewire::kExitTimeCap);
        if (residentBytes() > m_memoryCap) _exit(picturewire::kExitMemoryCap);
        // A decoder that fills memory at full speed gains some ten megabytes in this time.
        m_changed.wait_for(lock, 2ms);
      }
    }
  }

  const qint64 m_memoryCap;
  const std::chrono::milliseconds m_timeCap;
  const int m_statm;
  const long m_pageSize;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_busy = false;
  std::chrono::steady_clock::time_point m_since;
};

// Qt's own stride for a picture of this format and width.
qint64 rowBytes(const QImage &image) {
  return ((qint64(image.width()) * image.depth() + 31) >> 5) << 2;
}

bool sendAnswer(quint64 number, const std::expected<QImage, DecodeRefusal> &decoded) {
  picturewire::AnswerHeader answer;
  answer.number = number;
  if (!decoded) {
    answer.outcome =
        quint32(decoded.error() == DecodeRefusal::tooLarge ? picturewire::Outcome::tooLarge
                                                           : picturewire::Outcome::unreadable);
    return writeFully(kChannel, &answer, sizeof answer);
  }
  QImage image = *decoded;
  // Any other format comes as one of the two the program draws fastest.
  if (!picturewire::drawnBitsPerPixel(image.format()))
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
  const qint64 stride = rowBytes(image);
  answer.outcome = quint32(picturewire::Outcome::picture);
  answer.format = image.format();
  answer.width = image.width();
  answer.height = image.height();
  answer.bytesPerLine = int(stride);
  answer.byteCount = quint64(stride) * quint64(image.height());
  if (!writeFully(kChannel, &answer, sizeof answer)) return false;
  if (image.bytesPerLine() == stride)
    return writeFully(kChannel, image.constBits(), size_t(answer.byteCount));
  for (int y = 0; y < image.height(); ++y)
    if (!writeFully(kChannel, image.constScanLine(y), size_t(stride))) return false;
  return true;
}

} // namespace

int runPictureReader(int argc, char **argv, const PictureDecoding &decode,
                     const PictureReaderWalls &walls) {
  const std::optional<ReaderArguments> arguments = readerArguments(argc, argv);
  if (!arguments || !keepOnlyChannel(arguments->channel)) return 2;
  // A reader that dies past a cap or in a decoder leaves no core file of hundreds of megabytes.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // Nobody else reads its answers: it goes with the program.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  QList<QByteArray> missing = leaveInheritedRights(walls);

  // What the reader reads behind its walls is opened before them.
  const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) return 2;
  warmUpPictureReader();
  missing += enterPictureReaderSandbox(walls, {.channel = kChannel, .statm = statm});
  missing += wallsLeftOut(walls);
  // One line at the start, which the program shows on its console: the reader still reads, and
  // says what holds it less than it should.
  if (const QByteArray line = missingWallsLine(missing); !line.isEmpty())
    (void)write(STDERR_FILENO, line.constData(), size_t(line.size()));
  // Never destroyed: its thread waits on it until the process ends.
  Watchdog &watchdog = *new Watchdog(arguments->memoryCap, arguments->timeCap, statm);
  if (!watchdog.ready()) return 2;

  for (;;) {
    picturewire::RequestHeader request;
    size_t got = 0;
    if (!readFully(kChannel, &request, sizeof request, &got)) return got == 0 ? 0 : 1;
    if (request.magic != picturewire::kRequestMagic ||
        request.byteCount > quint64(arguments->memoryCap))
      return 1;
    watchdog.begin();
    QByteArray bytes(qsizetype(request.byteCount), Qt::Uninitialized);
    if (!readFully(kChannel, bytes.data(), size_t(bytes.size()))) return 1;
    // Every request names the size it is shown at; without it, the whole picture would be
    // handed back, however large.
    const QSize bounds(request.boundsWidth, request.boundsHeight);
    std::expected<QImage, DecodeRefusal> decoded = std::unexpected(DecodeRefusal::unreadable);
    if (!bounds.isEmpty()) decoded = decode(bytes, bounds);
    bytes = {};
    watchdog.end();
    if (!sendAnswer(request.number, decoded)) return 1;
    decoded = std::unexpected(DecodeRefusal::unreadable);
    // What a large picture took goes back to the system, so that the next one starts low.
    if (watchdog.residentBytes() > arguments->memoryCap / 4) malloc_trim(0);
  }
}

} // namespace platform
