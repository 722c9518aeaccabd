#include "platform/imaging/picturereadersandbox.h"

#include <QByteArray>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform {

#if defined(__x86_64__)
#define TELMOKAR_SANDBOX_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define TELMOKAR_SANDBOX_ARCH AUDIT_ARCH_AARCH64
#endif

#ifdef TELMOKAR_SANDBOX_ARCH

namespace {

// Calls refused outright: networking, other programs, tracing, and changes to the file system.
// The reader keeps the socket it was given; it never needs a new one.
constexpr long kRefusedCalls[] = {
    __NR_socket,   __NR_connect,   __NR_bind,     __NR_listen,   __NR_accept,    __NR_accept4,
    __NR_execve,   __NR_execveat,  __NR_ptrace,   __NR_unlinkat, __NR_renameat2, __NR_mkdirat,
    __NR_linkat,   __NR_symlinkat, __NR_fchmodat, __NR_fchownat, __NR_truncate,  __NR_mknodat,
    __NR_openat2,
#ifdef __NR_renameat
    __NR_renameat,
#endif
#ifdef __NR_open
    __NR_creat,    __NR_unlink,    __NR_rename,   __NR_mkdir,    __NR_rmdir,     __NR_link,
    __NR_symlink,  __NR_chmod,     __NR_chown,    __NR_lchown,   __NR_mknod,
#endif
};

// Calls that open a file: allowed for reading only. The number is the argument that holds the
// flags.
struct OpeningCall {
  long number;
  unsigned argument;
};
constexpr OpeningCall kOpeningCalls[] = {
    {__NR_openat, 2},
#ifdef __NR_open
    {__NR_open, 1},
#endif
};

constexpr unsigned kWritingFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

sock_filter statement(unsigned short code, unsigned value) {
  return BPF_STMT(code, value);
}

sock_filter jump(unsigned short code, unsigned value, unsigned char ifTrue, unsigned char ifFalse) {
  return BPF_JUMP(code, value, ifTrue, ifFalse);
}

// The low half of an argument: flags are an int, and the machines above are little-endian.
unsigned argumentOffset(unsigned argument) {
  return offsetof(seccomp_data, args) + argument * sizeof(__u64);
}

std::vector<sock_filter> filter() {
  constexpr unsigned refuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  std::vector<sock_filter> program{
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      // Calls of another machine type (32-bit entry points) would bypass the numbers below.
      jump(BPF_JMP | BPF_JEQ | BPF_K, TELMOKAR_SANDBOX_ARCH, 1, 0),
      statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
#if defined(__x86_64__)
  program.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000 /* x32 */, 0, 1));
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
#endif
  for (const long call : kRefusedCalls) {
    program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call), 0, 1));
    program.push_back(statement(BPF_RET | BPF_K, refuse));
  }
  // Each opening call ends the filter either way, so the call number need not be loaded again.
  for (const OpeningCall &call : kOpeningCalls) {
    program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call.number), 0, 4));
    program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, argumentOffset(call.argument)));
    program.push_back(jump(BPF_JMP | BPF_JSET | BPF_K, kWritingFlags, 0, 1));
    program.push_back(statement(BPF_RET | BPF_K, refuse));
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return program;
}

} // namespace

static bool refuseCalls() {
  // Required to install a filter without privileges; it also keeps set-id programs from
  // gaining rights, which the reader never needs.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  std::vector<sock_filter> instructions = filter();
  sock_fprog program{static_cast<unsigned short>(instructions.size()), instructions.data()};
  // Every thread at once: a decoder's helper threads may already be running.
  if (syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0)
    return true;
  return errno == ENOSYS && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

#else

bool enterPictureReaderSandbox() {
  return false;
}

#endif

namespace {

// The folders the reader may read from: the system's libraries and the decoders' plugins, and
// its own entry under /proc. Not the user's files, nor the program's entry under /proc.
QList<QByteArray> readableFolders() {
  QList<QByteArray> folders{"/usr", "/lib", "/lib64", "/etc/ld.so.cache"};
  for (const QLibraryInfo::LibraryPath path :
       {QLibraryInfo::LibrariesPath, QLibraryInfo::PluginsPath})
    folders.append(QLibraryInfo::path(path).toLocal8Bit());
  for (const QByteArray &folder : qgetenv("LD_LIBRARY_PATH").split(':'))
    if (!folder.isEmpty()) folders.append(folder);
  folders.append("/proc/" + QByteArray::number(getpid()));
  return folders;
}

// Landlock: a kernel that lacks it (before 5.13, or not switched on) leaves reading open.
bool limitReading() {
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_add_rule) &&                      \
    defined(SYS_landlock_restrict_self)
  const long abi =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  landlock_ruleset_attr attributes{};
  attributes.handled_access_fs =
      LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
      LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
      LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
      LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
      LANDLOCK_ACCESS_FS_MAKE_SYM;
  const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
  if (ruleset < 0) return false;
  for (const QByteArray &folder : readableFolders()) {
    const int fd = open(folder.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) continue;
    landlock_path_beneath_attr beneath{};
    beneath.parent_fd = fd;
    beneath.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
    // A file of its own (the loader's cache) takes only the rights of a file.
    if (struct stat info; fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
      beneath.allowed_access |= LANDLOCK_ACCESS_FS_READ_DIR;
    syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
    close(fd);
  }
  const bool limited = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                       syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(ruleset);
  return limited;
#else
  return false;
#endif
}

} // namespace

bool enterPictureReaderSandbox() {
  // Both hold for this thread and every thread it starts from now on: they go up before the
  // watchdog starts.
  const bool reading = limitReading();
  const bool calls = refuseCalls();
  return reading && calls;
}

} // namespace platform
