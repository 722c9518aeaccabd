#include "platform/imaging/picturereaderlaunch.h"

#include "platform/imaging/picturereaderconsole.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Only the absolute folders: a relative one would name whatever folder the reader is started in.
QString absoluteFolders(const QString &path) {
  QStringList folders;
  for (const QString &folder : path.split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(folder)) folders.append(folder);
  return folders.join(u':');
}

} // namespace

QProcess *launchPictureReader(const PictureReaderSetup &setup, const QString &program, int channel,
                              QObject *parent) {
  auto *process = new QProcess(parent);
  process->setProgram(program);
  QStringList arguments{QStringLiteral("--channel"),    QString::number(channel),
                        QStringLiteral("--memory-cap"), QString::number(setup.memoryCap),
                        QStringLiteral("--time-cap"),   QString::number(setup.timeCap.count())};
  arguments += setup.extraArguments;
  process->setArguments(arguments);
  // Nothing of the program's environment: no keys, no session bus, no folders. Only what the
  // dynamic loader and a sanitizer build need.
  const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment environment;
  const QString libraryPath = QStringLiteral("LD_LIBRARY_PATH");
  if (const QString folders = absoluteFolders(inherited.value(libraryPath)); !folders.isEmpty())
    environment.insert(libraryPath, folders);
  for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const QString key = QString::fromLatin1(name);
    if (inherited.contains(key)) environment.insert(key, inherited.value(key));
  }
  // An empty environment would be taken as "inherit everything".
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  process->setProcessEnvironment(environment);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  // Its stderr is a pipe of its own, whose lines the program forwards: never the program's
  // terminal or log file.
  process->setProcessChannelMode(QProcess::SeparateChannels);
  new PictureReaderConsole(process);
  // Runs in the new process before it becomes the reader: its end of the socket stays open
  // across exec, and only that end. A session of its own has no controlling terminal, and the
  // reader leads its own process group, which the program can end as a whole.
  process->setChildProcessModifier([channel] {
    fcntl(channel, F_SETFD, 0);
    setsid();
  });
  return process;
}

} // namespace platform
