/*
 * Builds one Landlock ruleset from the parts asked for and binds the calling thread to it.
 * limitWithLandlock() asks the kernel for its version, fills in what that version knows, creates
 * the ruleset, opens readableFolders() for reading in it and then enforces it. A part the kernel
 * is too old for is reported and the others go on; a failure of the ruleset as a whole reports
 * every part asked for. It has to run while the process has a single thread.
 */
#include "platform/imaging/picturereaderlandlock.h"

#include <QLibraryInfo>
#include <QString>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/types.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// Landlock's interface as the kernel defines it; the system's headers may be older than the
// kernel the reader runs on.
constexpr __u32 kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;
// A rule may allow only rights the ruleset handles; these two bits are in fileRights() for every
// version.
constexpr __u64 kReadFile = 1ULL << 2;
constexpr __u64 kReadDirectory = 1ULL << 3;
// Every right to files a kernel of each version knows: run, write, read, list, remove, make
// (Landlock 1), link or rename across folders (2), truncate (3), ioctl on devices (5).
constexpr __u64 fileRights(long version) {
  // Bits 0 to 12, then one more for versions 2, 3 and 5: version 4 gives 0x7fff, version 5 gives
  // 0xffff. The kernel refuses a ruleset that names a right it does not know, hence the steps.
  __u64 rights = (1ULL << 13) - 1;
  if (version >= 2) rights |= 1ULL << 13;
  if (version >= 3) rights |= 1ULL << 14;
  if (version >= 5) rights |= 1ULL << 15;
  return rights;
}
constexpr __u64 kBindAndConnectTcp = (1ULL << 0) | (1ULL << 1);             // Landlock 4
constexpr __u64 kAbstractUnixSocketsAndSignals = (1ULL << 0) | (1ULL << 1); // Landlock 6

// Field order and sizes are the kernel's, which is told how many bytes of it to read.
struct RulesetAttributes {
  __u64 handledAccessFs = 0;
  __u64 handledAccessNet = 0; // read by kernels of Landlock 4 and later
  __u64 scoped = 0;           // read by kernels of Landlock 6 and later
};

// Packed as in the kernel's interface: 12 bytes, without padding at the end.
struct [[gnu::packed]] PathBeneath {
  __u64 allowedAccess = 0;
  __s32 parentFd = -1;
};

QByteArray versionTooOld(long version, int needed) {
  return "the kernel's Landlock is version " + QByteArray::number(version) + ", this needs " +
         QByteArray::number(needed);
}

// Threads that run when the rules go up keep running without them.
int otherThreads() {
  DIR *tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  int count = 0;
  while (const dirent *entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  // The calling thread has an entry too and is not counted.
  return count - 1;
}

} // namespace

QList<QByteArray> readableFolders() {
  QList<QByteArray> folders{"/usr", "/lib", "/lib64", "/etc/ld.so.cache"};
  for (const QLibraryInfo::LibraryPath path :
       {QLibraryInfo::LibrariesPath, QLibraryInfo::PluginsPath})
    folders.append(QLibraryInfo::path(path).toLocal8Bit());
  // An unset variable or an empty entry adds nothing.
  for (const QByteArray &folder : qgetenv("LD_LIBRARY_PATH").split(':'))
    if (folder.startsWith('/')) folders.append(folder);
  return folders;
}

QList<QByteArray> limitWithLandlock(const LandlockParts &parts) {
  QList<QByteArray> missing;
  // Drops the lines gathered so far, so that each part asked for is named once, with the reason
  // that stopped them all.
  const auto allMissing = [&](const QByteArray &why) {
    missing.clear();
    if (parts.files) missing.append("Landlock's file rules: " + why);
    if (parts.network) missing.append("Landlock's network rules: " + why);
    if (parts.scopes) missing.append("Landlock's scopes: " + why);
    return missing;
  };
  if (!parts.files && !parts.network && !parts.scopes) return missing;
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_add_rule) &&                      \
    defined(SYS_landlock_restrict_self)
  // With this flag the call returns the version number and creates no descriptor.
  const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
  if (version < 1) {
    if (errno == ENOSYS) return allMissing("the kernel has no Landlock");
    if (errno == EOPNOTSUPP) return allMissing("Landlock is switched off in this kernel");
    return allMissing(QByteArray("Landlock answers ") + std::strerror(errno));
  }
  if (const int others = otherThreads(); others > 0)
    return allMissing(QByteArray::number(others) + " other threads run, which it would not hold");

  RulesetAttributes attributes;
  // Grows with the last field in use: 8 bytes for files, 16 with network, 24 with scopes.
  size_t attributesSize = sizeof attributes.handledAccessFs;
  if (parts.files) attributes.handledAccessFs = fileRights(version);
  if (parts.network) {
    if (version >= 4) {
      attributes.handledAccessNet = kBindAndConnectTcp;
      attributesSize = offsetof(RulesetAttributes, scoped);
    } else {
      missing.append("Landlock's network rules: " + versionTooOld(version, 4));
    }
  }
  if (parts.scopes) {
    if (version >= 6) {
      attributes.scoped = kAbstractUnixSocketsAndSignals;
      attributesSize = sizeof attributes;
    } else {
      missing.append("Landlock's scopes: " + versionTooOld(version, 6));
    }
  }
  // The kernel refuses a ruleset that handles nothing; missing already says why each part fell
  // away.
  if (!attributes.handledAccessFs && !attributes.handledAccessNet && !attributes.scoped)
    return missing;
  const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, attributesSize, 0));
  if (ruleset < 0)
    return allMissing(QByteArray("the kernel refused the rules: ") + std::strerror(errno));
  if (parts.files) {
    for (const QByteArray &folder : readableFolders()) {
      const int fd = open(folder.constData(), O_PATH | O_CLOEXEC);
      // A folder this system lacks needs no rule.
      if (fd < 0) continue;
      PathBeneath beneath;
      beneath.parentFd = fd;
      beneath.allowedAccess = kReadFile;
      // A file of its own (the loader's cache) takes only the rights of a file.
      if (struct stat info; fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
        beneath.allowedAccess |= kReadDirectory;
      // Handled rights are denied wherever no rule grants them, so a rule that is not added leaves
      // its folder closed. Overlapping folders do no harm, as their rights add up.
      syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &beneath, 0);
      close(fd);
    }
  }
  // Without extra privileges the kernel enforces a ruleset only after no_new_privs is set, so the
  // order matters. Neither step can be undone.
  const bool limited = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                       syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  // Kept before close(), which may overwrite errno.
  const int error = errno;
  close(ruleset);
  if (!limited)
    return allMissing(QByteArray("the kernel refused the rules: ") + std::strerror(error));
  return missing;
#else
  return allMissing("the reader was built without Landlock's calls");
#endif
}

} // namespace platform
