#pragma once

#include "platform/imaging/picturereader.h"

#include <QString>

class QObject;
class QProcess;

namespace platform {

// Starts one reader process on its end of the private channel, with nothing of the program's
// own: no environment beyond what the loader needs, no terminal, no descriptor but the
// channel. The process is a child of `parent`; the caller watches it.
QProcess *launchPictureReader(const PictureReaderSetup &setup, const QString &program, int channel,
                              QObject *parent);

} // namespace platform
