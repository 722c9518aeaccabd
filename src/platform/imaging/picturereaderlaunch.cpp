#include "platform/imaging/picturereaderlaunch.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <fcntl.h>

namespace platform {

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
  for (const char *name : {"LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const QString key = QString::fromLatin1(name);
    if (inherited.contains(key)) environment.insert(key, inherited.value(key));
  }
  // An empty environment would be taken as "inherit everything".
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  process->setProcessEnvironment(environment);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Runs in the new process before it becomes the reader: its end of the socket stays open
  // across exec, and only that end.
  process->setChildProcessModifier([channel] { fcntl(channel, F_SETFD, 0); });
  return process;
}

} // namespace platform
