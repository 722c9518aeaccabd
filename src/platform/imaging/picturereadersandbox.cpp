#include "platform/imaging/picturereadersandbox.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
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

bool enterPictureReaderSandbox() {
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

} // namespace platform
