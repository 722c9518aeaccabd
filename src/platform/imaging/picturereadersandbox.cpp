#include "platform/imaging/picturereadersandbox.h"

#include "platform/imaging/picturereaderlandlock.h"

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

QList<QByteArray> leaveInheritedRights(const PictureReaderWalls &walls) {
  QList<QByteArray> missing;
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    missing.append(QByteArray("no_new_privs: ") + std::strerror(errno));
  if (!walls.capabilities) return missing;
  // The bounding set first: dropping from it needs CAP_SETPCAP, which goes below. A process
  // without that capability has none to lose.
  for (int capability = 0; prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capset, &header, none) != 0)
    missing.append(QByteArray("dropping its capabilities: ") + std::strerror(errno));
  return missing;
}

QList<QByteArray> enterPictureReaderSandbox(const PictureReaderWalls &walls,
                                            const ReaderDescriptors &descriptors) {
  // Landlock holds the thread that puts it up and the threads it starts later, so it goes up
  // while the reader runs on one thread; the filter then holds every thread.
  QList<QByteArray> missing = limitWithLandlock({.files = walls.landlockFiles,
                                                 .network = walls.landlockNetwork,
                                                 .scopes = walls.landlockScopes});
  if (walls.callFilter)
    if (const std::optional<QByteArray> why = installPictureReaderCallFilter(descriptors))
      missing.append("the call filter: " + *why);
  return missing;
}

QList<QByteArray> wallsLeftOut(const PictureReaderWalls &walls) {
  QList<QByteArray> left;
  const QByteArray why = ": left out by the reader's caller";
  if (!walls.capabilities) left.append("dropping its capabilities" + why);
  if (!walls.callFilter) left.append("the call filter" + why);
  if (!walls.landlockFiles) left.append("Landlock's file rules" + why);
  if (!walls.landlockNetwork) left.append("Landlock's network rules" + why);
  if (!walls.landlockScopes) left.append("Landlock's scopes" + why);
  return left;
}

QByteArray missingWallsLine(const QList<QByteArray> &missing) {
  if (missing.isEmpty()) return {};
  return "The picture reader reads without some of its walls: " + missing.join("; ") + ".\n";
}

} // namespace platform
