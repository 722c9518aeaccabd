// A picture reader for tests: the program's own reader in every way, except that bytes
// beginning "act:" make it act out what no file may make the real one do (crash, hang, stop,
// grow without end, be killed) or try a wall of its sandbox, aborting when the wall let it
// through. Switches of its own (takeEndingSwitches) say how it was started and how it ends.
#include "platform/imaging/picturereaderserver.h"

#include <QImageReader>
#include <QList>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using platform::DecodeRefusal;
using Decoded = std::expected<QImage, DecodeRefusal>;

// What went through a wall ends the reader, which the test sees as readerEnded.
Decoded refusedOrAbort(bool gotThrough) {
  if (gotThrough) std::abort();
  return std::unexpected(DecodeRefusal::unreadable);
}

bool onlyAllowedEnvironment() {
  const char *allowed[] = {
      "LD_LIBRARY_PATH=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=", "LC_ALL="};
  for (char **entry = environ; *entry; ++entry) {
    bool known = false;
    for (const char *prefix : allowed)
      known = known || std::strncmp(*entry, prefix, std::strlen(prefix)) == 0;
    if (!known) return false;
  }
  return true;
}

// The standard streams, the channel and what the reader opens itself (its watchdog's view of
// its memory, and this listing): nothing the program had open.
bool onlyOwnDescriptors() {
  DIR *listing = opendir("/proc/self/fd");
  if (!listing) return false;
  bool own = true;
  while (const dirent *entry = readdir(listing)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd <= 3 || fd == dirfd(listing)) continue;
    char target[256] = {};
    readlink((std::string("/proc/self/fd/") + entry->d_name).c_str(), target, sizeof target - 1);
    own = own && std::string_view(target).ends_with("/statm");
  }
  closedir(listing);
  return own;
}

// The first reader started with --kill-first finds no marker yet.
bool killedOnce = false;

// Takes the ending switches out of the arguments before the reader reads them:
//   --start-log FILE   appends the reader's process id to FILE as it starts, before its walls;
//   --kill-first FILE  the first reader to start, the one that makes FILE, is killed on
//                      "act:killed-once:"; every later one reads the bytes after it;
//   --own-caps-off     its own watchdog gets caps it never reaches, as if it had been stopped:
//                      only the program's caps hold.
void takeEndingSwitches(int &argc, char **argv) {
  QList<char *> kept{argv[0]};
  bool ownCapsOff = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if ((name == "--start-log" || name == "--kill-first") && i + 1 < argc) {
      const int fd = name == "--start-log"
                         ? open(argv[i + 1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)
                         : open(argv[i + 1], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (name == "--kill-first") killedOnce = fd >= 0;
      if (name == "--start-log" && fd >= 0) {
        const std::string line = std::to_string(getpid()) + '\n';
        (void)!write(fd, line.data(), line.size());
      }
      if (fd >= 0) close(fd);
      ++i;
    } else if (name == "--own-caps-off") {
      ownCapsOff = true;
    } else {
      kept.append(argv[i]);
    }
  }
  static char farMemory[] = "1125899906842624"; // 1 PiB
  static char farTime[] = "86400000";           // a day
  for (qsizetype i = 1; ownCapsOff && i + 1 < kept.size(); ++i) {
    if (std::string_view(kept[i]) == "--memory-cap") kept[i + 1] = farMemory;
    if (std::string_view(kept[i]) == "--time-cap") kept[i + 1] = farTime;
  }
  argc = int(kept.size());
  for (int i = 0; i < argc; ++i)
    argv[i] = kept[i];
  argv[argc] = nullptr;
}

// How a reader ends that the program did not end: killed as the system kills for memory,
// killed once only, or grown past any cap and then waiting.
std::optional<Decoded> actOutAnEnd(const QByteArray &act, QSize bounds) {
  if (act == "killed") raise(SIGKILL);
  if (act.startsWith("killed-once:")) {
    if (killedOnce) raise(SIGKILL);
    return platform::decodePicture(act.mid(12), bounds);
  }
  if (act == "grow-then-hang") {
    constexpr size_t block = 16 << 20;
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 96; ++i) {
      held.emplace_back(new char[block]);
      std::memset(held.back().get(), i + 1, block);
    }
    for (;;)
      pause();
  }
  return std::nullopt;
}

Decoded actOut(const QByteArray &bytes, QSize bounds) {
  if (!bytes.startsWith("act:")) return platform::decodePicture(bytes, bounds);
  const QByteArray act = bytes.mid(4);
  if (std::optional<Decoded> ended = actOutAnEnd(act, bounds)) return *ended;
  if (act == "abort") std::abort();
  if (act == "hang")
    for (;;)
      pause();
  if (act == "stop") raise(SIGSTOP);
  if (act == "grow") {
    // Far past any cap of the tests; a reader still alive after it answers with a picture.
    constexpr size_t block = 16 << 20;
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 96; ++i) {
      held.emplace_back(new char[block]);
      std::memset(held.back().get(), i + 1, block);
    }
    QImage survived(1, 1, QImage::Format_RGB32);
    survived.fill(Qt::white);
    return survived;
  }
  if (act == "oversized") {
    // What a reader taken over by a file could send: far more than the program asked for.
    QImage oversized(2048, 2048, QImage::Format_RGB32);
    oversized.fill(Qt::white);
    return oversized;
  }
  if (act.startsWith("write:")) {
    const int fd = open(act.mid(6).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return refusedOrAbort(fd >= 0);
  }
  if (act.startsWith("read:")) {
    QByteArray path = act.mid(5);
    path.replace("PARENT", QByteArray::number(getppid()));
    const int fd = open(path.constData(), O_RDONLY);
    return refusedOrAbort(fd >= 0);
  }
  if (act == "socket") return refusedOrAbort(socket(AF_INET, SOCK_STREAM, 0) >= 0);
  if (act == "exec") {
    // Taking the process over ends the reader as surely as an abort.
    execl("/bin/true", "true", static_cast<char *>(nullptr));
    return refusedOrAbort(false);
  }
  if (act == "environment") return refusedOrAbort(!onlyAllowedEnvironment());
  if (act == "descriptors") return refusedOrAbort(!onlyOwnDescriptors());
  return std::unexpected(DecodeRefusal::unreadable);
}

} // namespace

int main(int argc, char **argv) {
  takeEndingSwitches(argc, argv);
  QImageReader::setAllocationLimit(512);
  return platform::runPictureReader(argc, argv, actOut);
}
