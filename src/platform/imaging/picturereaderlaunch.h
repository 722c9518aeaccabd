#pragma once

#include "platform/imaging/picturereader.h"

#include <QString>

class QObject;
class QProcess;

namespace platform {

// Starts one reader process on its end of the private channel, with nothing of the program's
// own: no environment beyond what the loader needs (LD_LIBRARY_PATH with its absolute folders
// only), no descriptor but the channel, a stderr of its own whose lines reach the program's
// console (picturereaderconsole.h), a session of its own without a terminal. The reader leads
// its own process group: kill(-pid, SIGKILL) ends it with anything it may have started. The
// process is a child of `parent`; the caller watches it.
QProcess *launchPictureReader(const PictureReaderSetup &setup, const QString &program, int channel,
                              QObject *parent);

} // namespace platform
