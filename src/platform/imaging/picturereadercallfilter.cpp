#include "platform/imaging/picturereadercallfilter.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// Present only in a build with a sanitizer, whose runtime defines it.
extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void *fd);

namespace platform {

#if defined(__x86_64__)
#define TELMOKAR_CALL_FILTER_ARCHITECTURE AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define TELMOKAR_CALL_FILTER_ARCHITECTURE AUDIT_ARCH_AARCH64
#endif

#ifdef TELMOKAR_CALL_FILTER_ARCHITECTURE

namespace {

constexpr __u32 kAllow = SECCOMP_RET_ALLOW;
constexpr __u32 kEnd = SECCOMP_RET_KILL_PROCESS;

constexpr __u32 refusal(int error) {
  return SECCOMP_RET_ERRNO | (__u32(error) & SECCOMP_RET_DATA);
}

// Namespaces a thread must never open; most need privileges the reader has dropped, all are
// refused anyway.
constexpr __u32 kNewNamespaces = CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC |
                                 CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;

// The low 32 bits of an argument: all the kernel takes of a descriptor, an int or the flags of
// these calls.
constexpr __u32 lowWord(unsigned argument) {
  return __u32(offsetof(seccomp_data, args) + argument * sizeof(__u64)
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
               + sizeof(__u32)
#endif
  );
}

// A filter program: one rule for each call that is not ended, the end for all others. Each
// rule's body runs with the call's number loaded and ends in a return.
class CallFilter {
public:
  CallFilter() {
    load(offsetof(seccomp_data, arch));
    // Calls of another machine type would be read with the numbers below.
    m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TELMOKAR_CALL_FILTER_ARCHITECTURE, 1, 0));
    ret(kEnd);
    load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    // The x32 entry points share the machine type and take numbers from this bit up.
    m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1));
    ret(kEnd);
#endif
  }

  void allow(long call) {
    answer(call, kAllow);
  }

  void answer(long call, __u32 action) {
    rule(call, [&] { ret(action); });
  }

  // Allowed when the argument is one of `values`; otherwise `otherwise`.
  void allowOn(long call, unsigned argument, std::initializer_list<__u32> values, __u32 otherwise) {
    rule(call, [&] {
      load(lowWord(argument));
      __u8 left = __u8(values.size());
      for (const __u32 value : values)
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, left--, 0));
      ret(otherwise);
      ret(kAllow);
    });
  }

  // Allowed when the argument has every bit of `required` and none of `forbidden`.
  void allowWithBits(long call, unsigned argument, __u32 required, __u32 forbidden,
                     __u32 otherwise) {
    rule(call, [&] {
      load(lowWord(argument));
      if (required != 0) // to the refusal when a bit is missing
        m_code.push_back(
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, required, 0, __u8(forbidden ? 2 : 1)));
      if (forbidden != 0) m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, forbidden, 1, 0));
      ret(kAllow);
      ret(otherwise);
    });
  }

  std::vector<sock_filter> finish() {
    ret(kEnd);
    return std::move(m_code);
  }

private:
  void load(__u32 offset) {
    m_code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset));
  }
  void ret(__u32 action) {
    m_code.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  }

  template <typename Body> void rule(long call, Body body) {
    const size_t at = m_code.size();
    m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), 0, 0));
    body();
    // Past the body to the next rule; bodies are a few instructions long.
    m_code[at].jf = __u8(m_code.size() - at - 1);
  }

  std::vector<sock_filter> m_code;
};

std::vector<sock_filter> readerFilter(const ReaderDescriptors &descriptors) {
  const __u32 channel = __u32(descriptors.channel);
  const __u32 statm = __u32(descriptors.statm);
  const __u32 console = STDERR_FILENO;
  const __u32 self = __u32(getpid());
  const __u32 lookRefused = refusal(EPERM);
  CallFilter filter;

  // The channel, its memory figures and its console line: nothing else is read or written.
  filter.allowOn(__NR_read, 0, {channel, statm}, kEnd);
  filter.allowOn(__NR_pread64, 0, {statm}, kEnd);
  filter.allowOn(__NR_lseek, 0, {statm}, kEnd);
  filter.allowOn(__NR_recvfrom, 0, {channel}, kEnd);
  // A sanitizer's runtime tells whether memory may be read by writing it into a pipe of its
  // own. Behind the walls the reader opens nothing else it could write to.
  const bool sanitized = &__sanitizer_set_report_fd != nullptr;
  if (sanitized)
    filter.allow(__NR_write);
  else
    filter.allowOn(__NR_write, 0, {console, channel}, kEnd);
  filter.answer(__NR_pipe2, sanitized ? kAllow : lookRefused);
#ifdef __NR_pipe
  filter.answer(__NR_pipe, sanitized ? kAllow : lookRefused);
#endif
  filter.allowOn(__NR_writev, 0, {console}, kEnd); // the C library's last words before an abort
  filter.allowOn(__NR_sendto, 0, {channel}, kEnd);
  filter.allow(__NR_close);

  // Memory, never executable: no code can be brought in.
  filter.allowWithBits(__NR_mmap, 2, 0, PROT_EXEC, kEnd);
  filter.allowWithBits(__NR_mprotect, 2, 0, PROT_EXEC, kEnd);
  filter.allow(__NR_munmap);
  filter.allow(__NR_mremap);
  filter.allow(__NR_brk);
  filter.allow(__NR_madvise);

  // Threads of this process only: a process of its own would outlive the caps and the program.
  // Without clone3, whose flags lie in memory the filter cannot read, the C library uses clone.
  filter.allowWithBits(__NR_clone, 0, CLONE_THREAD, kNewNamespaces, kEnd);
  filter.answer(__NR_clone3, refusal(ENOSYS));
  filter.allow(__NR_futex);
  filter.allow(__NR_set_robust_list);
  filter.allow(__NR_rseq);
  filter.allow(__NR_gettid);
  filter.allow(__NR_getpid);
  filter.allow(__NR_sched_yield);
  filter.allow(__NR_sched_getaffinity);
  filter.allow(__NR_eventfd2); // a thread's wake-up of Qt's, reaching nothing
  filter.allowOn(__NR_prctl, 0, {PR_SET_NAME}, lookRefused);
  filter.allow(__NR_getrandom);
  filter.allow(__NR_exit);
  filter.allow(__NR_exit_group);

  filter.allow(__NR_clock_gettime);
  filter.allow(__NR_clock_getres);
  filter.allow(__NR_clock_nanosleep);
  filter.allow(__NR_nanosleep);
  filter.allow(__NR_gettimeofday);
#ifdef __NR_time
  filter.allow(__NR_time);
#endif

  // Signals within the process: its masks, its handlers, an abort.
  filter.allow(__NR_rt_sigprocmask);
  filter.allow(__NR_rt_sigreturn);
  filter.allow(__NR_rt_sigaction);
  filter.allow(__NR_sigaltstack);
  filter.allow(__NR_restart_syscall);
  filter.allowOn(__NR_kill, 0, {self}, kEnd);
  filter.allowOn(__NR_tgkill, 0, {self}, kEnd);

  // Libraries that look for a file or a terminal hear that they may not.
  for (const long call :
       {long(__NR_openat), long(__NR_newfstatat), long(__NR_fstat), long(__NR_statx),
        long(__NR_ioctl), long(__NR_readlinkat), long(__NR_faccessat)})
    filter.answer(call, lookRefused);
#ifdef __NR_faccessat2
  filter.answer(__NR_faccessat2, lookRefused);
#endif
#ifdef __NR_open
  for (const long call :
       {long(__NR_open), long(__NR_stat), long(__NR_lstat), long(__NR_access), long(__NR_readlink)})
    filter.answer(call, lookRefused);
#endif
  return filter.finish();
}

} // namespace

std::optional<QByteArray> installPictureReaderCallFilter(const ReaderDescriptors &descriptors) {
  // Required to install a filter without privileges; it also keeps set-id programs from
  // gaining rights, which the reader never needs.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return QByteArray("the kernel refused no_new_privs (") + std::strerror(errno) + ")";
  std::vector<sock_filter> instructions = readerFilter(descriptors);
  const sock_fprog program{static_cast<unsigned short>(instructions.size()), instructions.data()};
  // Every thread at once, should one run already.
  if (syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) != 0)
    return QByteArray("the kernel refused it (") + std::strerror(errno) + ")";
  return std::nullopt;
}

#else

std::optional<QByteArray> installPictureReaderCallFilter(const ReaderDescriptors &) {
  return QByteArray("no filter is built for this machine type");
}

#endif

} // namespace platform
