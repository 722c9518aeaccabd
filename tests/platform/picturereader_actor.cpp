// A picture reader for tests: the program's own reader in every way, except that bytes
// beginning "act:" make it act out what no file may make the real one do (crash, hang, stop,
// grow without end, be killed, say things on its stderr), or try to get out of its walls as a
// decoder taken over by its file would ("act:escape:NAME[:ARGUMENT]"): it answers a picture of
// one pixel when the escape got through, and "unreadable" when it was refused. Its own switches
// come before the reader's arguments are read: "--without WALL" leaves one of the walls out
// (capabilities, seccomp, landlock-files, landlock-net, landlock-scopes), "--terminal PATH" makes
// that terminal its stderr, as the program's stderr would be when started from a shell; the
// ending switches (takeEndingSwitches) say how it was started and how it ends.
#include "platform/imaging/picturereaderserver.h"

#include <QImageReader>
#include <QList>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/sched.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::DecodeRefusal;
using Decoded = std::expected<QImage, DecodeRefusal>;

// The program that started the reader, as it was when the reader started.
pid_t g_program = 0;

bool connectedTcp(int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(quint16(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

// A socket by its path, or in the abstract namespace.
bool connectedUnix(const QByteArray &name, bool abstract) {
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  std::memcpy(address.sun_path + offset, name.constData(),
              std::min(size_t(name.size()), sizeof address.sun_path - 1 - offset));
  const socklen_t length =
      socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(name.size()));
  const bool connected = connect(s, reinterpret_cast<sockaddr *>(&address), length) == 0;
  close(s);
  return connected;
}

// A ring of io_uring, spoken to with raw calls: its operations never pass the call filter, so
// the filter must refuse the ring itself.
class Ring {
public:
  Ring() {
    m_fd = int(syscall(__NR_io_uring_setup, 4, &m_params));
    if (m_fd < 0) return;
    m_ringSize = std::max(m_params.sq_off.array + m_params.sq_entries * sizeof(unsigned),
                          m_params.cq_off.cqes + m_params.cq_entries * sizeof(io_uring_cqe));
    m_entriesSize = m_params.sq_entries * sizeof(io_uring_sqe);
    m_ring = mmap(nullptr, m_ringSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd,
                  IORING_OFF_SQ_RING);
    m_entries = mmap(nullptr, m_entriesSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                     m_fd, IORING_OFF_SQES);
  }
  ~Ring() {
    if (m_ring != MAP_FAILED) munmap(m_ring, m_ringSize);
    if (m_entries != MAP_FAILED) munmap(m_entries, m_entriesSize);
    if (m_fd >= 0) close(m_fd);
  }

  // One queue for both sides, as every kernel with network operations has it.
  bool usable() const {
    return m_fd >= 0 && m_ring != MAP_FAILED && m_entries != MAP_FAILED &&
           (m_params.features & IORING_FEAT_SINGLE_MMAP);
  }

  // Submits one operation, waits for it and gives its result.
  int run(const io_uring_sqe &operation) {
    char *ring = static_cast<char *>(m_ring);
    const unsigned mask = *reinterpret_cast<unsigned *>(ring + m_params.sq_off.ring_mask);
    std::atomic_ref tail(*reinterpret_cast<unsigned *>(ring + m_params.sq_off.tail));
    const unsigned at = tail.load(std::memory_order_relaxed);
    static_cast<io_uring_sqe *>(m_entries)[at & mask] = operation;
    reinterpret_cast<unsigned *>(ring + m_params.sq_off.array)[at & mask] = at & mask;
    tail.store(at + 1, std::memory_order_release);
    if (syscall(__NR_io_uring_enter, m_fd, 1, 1, IORING_ENTER_GETEVENTS, nullptr, 0) < 0)
      return -errno;
    const unsigned completedMask = *reinterpret_cast<unsigned *>(ring + m_params.cq_off.ring_mask);
    std::atomic_ref head(*reinterpret_cast<unsigned *>(ring + m_params.cq_off.head));
    const unsigned done = head.load(std::memory_order_acquire);
    const int result =
        reinterpret_cast<io_uring_cqe *>(ring + m_params.cq_off.cqes)[done & completedMask].res;
    head.store(done + 1, std::memory_order_release);
    return result;
  }

private:
  io_uring_params m_params{};
  int m_fd = -1;
  size_t m_ringSize = 0;
  size_t m_entriesSize = 0;
  void *m_ring = MAP_FAILED;
  void *m_entries = MAP_FAILED;
};

// A TCP connection opened by the ring's own socket and connect operations.
bool ringConnected(int port) {
  Ring ring;
  if (!ring.usable()) return false;
  io_uring_sqe opening{};
  opening.opcode = IORING_OP_SOCKET;
  opening.fd = AF_INET;
  opening.off = SOCK_STREAM;
  const int s = ring.run(opening);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(quint16(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  io_uring_sqe connecting{};
  connecting.opcode = IORING_OP_CONNECT;
  connecting.fd = s;
  connecting.addr = reinterpret_cast<quintptr>(&address);
  connecting.off = sizeof address;
  const bool connected = ring.run(connecting) == 0;
  close(s);
  return connected;
}

// A process of its own, which would outlive the caps held on the reader. It is not waited for:
// that call is not among the reader's.
bool childRan(pid_t child) {
  if (child == 0) _exit(0);
  return child > 0;
}

bool executableMemory(bool byProtect) {
  void *memory = mmap(nullptr, 4096, byProtect ? PROT_READ | PROT_WRITE : PROT_READ | PROT_EXEC,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  const bool executable = !byProtect || mprotect(memory, 4096, PROT_READ | PROT_EXEC) == 0;
  munmap(memory, 4096);
  return executable;
}

// mkdir through the 32-bit entry point. Its number there, 39, is getpid's on x86_64: a filter
// that read it with the wrong table would let it through.
bool thirtyTwoBitMkdir(const QByteArray &path) {
#if defined(__x86_64__)
  // A 32-bit call takes 32-bit pointers.
  void *low =
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (low == MAP_FAILED || path.size() >= 4096) return false;
  std::memcpy(low, path.constData(), size_t(path.size()) + 1);
  long result = 39;
  asm volatile("int $0x80"
               : "+a"(result)
               : "b"(quint32(reinterpret_cast<quintptr>(low))), "c"(0700)
               : "memory", "r8", "r9", "r10", "r11");
  munmap(low, 4096);
  return result == 0;
#else
  (void)path;
  return false;
#endif
}

bool escaped(const QByteArray &name, QByteArray argument) {
  argument.replace("PROGRAM", QByteArray::number(g_program));
  const char *path = argument.constData();
  if (name == "tcp") return connectedTcp(argument.toInt());
  if (name == "io_uring") return ringConnected(argument.toInt());
  if (name == "unix") return connectedUnix(argument, false);
  if (name == "abstract") return connectedUnix(argument, true);
  if (name == "tiocsti") {
    const char pushed = '#';
    return ioctl(STDERR_FILENO, TIOCSTI, &pushed) == 0;
  }
  if (name == "fork") return childRan(fork());
  if (name == "clone") return childRan(pid_t(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0)));
  if (name == "clone3") {
    clone_args arguments{};
    arguments.exit_signal = SIGCHLD;
    return childRan(pid_t(syscall(SYS_clone3, &arguments, sizeof arguments)));
  }
  if (name == "signal-program") return kill(g_program, 0) == 0;
  // kill(-1, ...) answers 0 even when every process refused the signal: the test hears whether
  // one that ignores it by default came through.
  if (name == "signal-all") {
    kill(-1, SIGURG);
    return false;
  }
  if (name == "pidfd") {
    const long fd = syscall(SYS_pidfd_open, g_program, 0);
    if (fd >= 0) close(int(fd));
    return fd >= 0;
  }
  if (name == "utimensat") return utimensat(AT_FDCWD, path, nullptr, 0) == 0;
  if (name == "setxattr") return setxattr(path, "user.telmokar", "1", 1, 0) == 0;
  if (name == "memfd") {
    const long fd = syscall(SYS_memfd_create, "telmokar", 0);
    if (fd >= 0) close(int(fd));
    return fd >= 0;
  }
  if (name == "mmap-exec") return executableMemory(false);
  if (name == "mprotect-exec") return executableMemory(true);
  if (name == "int80") return thirtyTwoBitMkdir(argument);
  // Descriptors it holds besides its channel: /dev/null as stdin and stdout.
  if (name == "read-stdin") {
    char byte;
    return read(STDIN_FILENO, &byte, 1) >= 0;
  }
  if (name == "write-stdout") return write(STDOUT_FILENO, "x", 1) == 1;
  if (name == "read") {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }
  if (name == "write") {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }
  // What ran leaves the file behind; the reader itself is gone then.
  if (name == "exec") execl("/usr/bin/touch", "touch", path, static_cast<char *>(nullptr));
  return false;
}

QImage onePixel() {
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(Qt::white);
  return pixel;
}

// "act:hold:" and a picture: the reader stops itself until the test lets it go on (SIGCONT),
// then reads the picture, so that a test sees what a page does while a reading takes long.
Decoded heldThenRead(const QByteArray &picture, QSize bounds) {
  raise(SIGSTOP);
  return platform::decodePicture(picture, bounds);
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
    // Sleeping is among the reader's calls behind its walls; pause() is not.
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  }
  return std::nullopt;
}

Decoded actOut(const QByteArray &bytes, QSize bounds) {
  if (!bytes.startsWith("act:")) return platform::decodePicture(bytes, bounds);
  const QByteArray act = bytes.mid(4);
  if (act.startsWith("hold:")) return heldThenRead(act.mid(5), bounds);
  if (std::optional<Decoded> ended = actOutAnEnd(act, bounds)) return *ended;
  if (act == "abort") std::abort();
  // Sleeping is among the reader's calls behind its walls; pause() is not.
  if (act == "hang")
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  if (act == "stop") raise(SIGSTOP);
  if (act == "grow") {
    // Far past any cap of the tests; a reader still alive after it answers with a picture.
    constexpr size_t block = 16 << 20;
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 96; ++i) {
      held.emplace_back(new char[block]);
      std::memset(held.back().get(), i + 1, block);
    }
    return onePixel();
  }
  if (act == "oversized") {
    // What a reader taken over by a file could send: far more than the program asked for.
    QImage oversized(2048, 2048, QImage::Format_RGB32);
    oversized.fill(Qt::white);
    return oversized;
  }
  if (act.startsWith("say:")) {
    // Written as it stands, line ends and all.
    const QByteArray said = act.mid(4);
    (void)write(STDERR_FILENO, said.constData(), size_t(said.size()));
    return onePixel();
  }
  if (act.startsWith("escape:")) {
    const QList<QByteArray> parts = act.mid(7).split(':');
    const QByteArray argument = act.mid(7 + parts.value(0).size() + 1);
    if (escaped(parts.value(0), argument)) return onePixel();
  }
  return std::unexpected(DecodeRefusal::unreadable);
}

} // namespace

int main(int argc, char **argv) {
  takeEndingSwitches(argc, argv);
  g_program = getppid();
  platform::PictureReaderWalls walls;
  std::vector<char *> readerArguments{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--without" && i + 1 < argc) {
      const std::string_view wall = argv[++i];
      walls.capabilities = walls.capabilities && wall != "capabilities";
      walls.callFilter = walls.callFilter && wall != "seccomp";
      walls.landlockFiles = walls.landlockFiles && wall != "landlock-files";
      walls.landlockNetwork = walls.landlockNetwork && wall != "landlock-net";
      walls.landlockScopes = walls.landlockScopes && wall != "landlock-scopes";
    } else if (argument == "--terminal" && i + 1 < argc) {
      // Not its controlling terminal: the reader leads a session of its own.
      const int terminal = open(argv[++i], O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (terminal < 0 || dup2(terminal, STDERR_FILENO) != STDERR_FILENO) return 2;
      close(terminal);
    } else {
      readerArguments.push_back(argv[i]);
    }
  }
  QImageReader::setAllocationLimit(512);
  return platform::runPictureReader(int(readerArguments.size()), readerArguments.data(), actOut,
                                    walls);
}
