#pragma once

#include "platform/imaging/picturereadercallfilter.h"

#include <QByteArray>
#include <QList>

// The picture reader's own walls. They assume that a decoder has been taken over by its file:
// the reader keeps no capability, and once it has loaded what it needs, a list of allowed calls
// (picturereadercallfilter.h) and Landlock (picturereaderlandlock.h) each keep it from the
// network, the session bus, other processes, new programs and the user's files, so that one
// wall alone still holds where the other is missing.
namespace platform {

// Which walls the reader raises. The program's reader raises all of them; a test reader leaves
// some out to show that each one holds alone.
struct PictureReaderWalls {
  bool capabilities = true; // none kept (started by root, it would have every one)
  bool callFilter = true;
  bool landlockFiles = true;
  bool landlockNetwork = true;
  bool landlockScopes = true;
};

// Lets go of the rights the process inherited, first thing: its capabilities (effective,
// permitted, inheritable, ambient and, where it may, the bounding set), and the means to gain
// any (no_new_privs). For each that could not be let go of, why.
QList<QByteArray> leaveInheritedRights(const PictureReaderWalls &walls);

// Raises the walls for every thread of the process: Landlock, then the call filter. For each
// wall asked for that does not stand, which and why.
QList<QByteArray> enterPictureReaderSandbox(const PictureReaderWalls &walls,
                                            const ReaderDescriptors &descriptors);

// The walls that `walls` leaves out, as entries of the missing walls.
QList<QByteArray> wallsLeftOut(const PictureReaderWalls &walls);

// The one console line that names the walls that do not stand, with a line end; empty when all
// stand.
QByteArray missingWallsLine(const QList<QByteArray> &missing);

} // namespace platform
