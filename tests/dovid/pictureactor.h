#pragma once

// The platform tests' picture reader, which acts out on bytes beginning "act:" what no file may
// make the program's reader do: "act:abort" crashes it, "act:hang" holds it until its time cap,
// "act:hold:" holds it until the test lets it go on. A test that uses it calls
// telmokar_use_picture_actor in its CMake file.
#include "platform/imaging/picturereader.h"
#include "support/jpegfixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTest>
#include <chrono>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace telmokar::test {

inline platform::PictureReaderSetup
pictureActor(std::chrono::milliseconds timeCap = std::chrono::milliseconds(10000)) {
  platform::PictureReaderSetup setup;
  setup.program = QStringLiteral(TELMOKAR_PICTURE_ACTOR);
  setup.timeCap = timeCap;
  return setup;
}

inline QByteArray crashingPicture() {
  return QByteArrayLiteral("act:abort");
}

inline QByteArray hangingPicture() {
  return QByteArrayLiteral("act:hang");
}

// The rows of a table of bytes and the reason a site may name for them, for the three ways the
// reader gives no picture: bytes that are no picture, a picture too large, a reader that crashes.
inline void addRowsWithoutAPicture() {
  using platform::PictureFailure;
  QTest::newRow("no picture") << QByteArray("kein Bild")
                              << platform::pictureFailureText(PictureFailure::unreadable);
  QTest::newRow("too large") << progressiveJpegDeclaring(8193, 60000)
                             << platform::pictureFailureText(PictureFailure::tooLarge);
  QTest::newRow("the reader crashes")
      << crashingPicture() << platform::pictureFailureText(PictureFailure::readerEnded);
}

// Bytes that the actor reads as `picture`, once releaseHeldPictures lets it go on.
inline QByteArray heldPicture(const QByteArray &picture) {
  return QByteArrayLiteral("act:hold:") + picture;
}

namespace detail {

// The command name, state and parent of a process, as /proc/<pid>/stat gives them.
struct ProcessStat {
  QByteArray name;
  char state = 0;
  qint64 parent = 0;
};

inline std::optional<ProcessStat> processStat(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = file.readAll();
  // "<pid> (<name>) <state> <parent> ...": the name may hold blanks and brackets itself.
  const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
  if (open < 0 || close < open) return std::nullopt;
  const QList<QByteArray> rest = line.mid(close + 2).split(' ');
  if (rest.size() < 2 || rest.at(0).isEmpty()) return std::nullopt;
  return ProcessStat{line.mid(open + 1, close - open - 1), rest.at(0).at(0),
                     rest.at(1).toLongLong()};
}

inline bool descendsFromThisTest(qint64 pid) {
  for (int depth = 0; depth < 4 && pid > 1; ++depth) {
    const auto stat = processStat(pid);
    if (!stat) return false;
    if (stat->parent == getpid()) return true;
    pid = stat->parent;
  }
  return false;
}

} // namespace detail

// The actor readers of this test that stopped on a held picture.
inline QList<qint64> heldPictureReaders() {
  QList<qint64> held;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString &entry : entries) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    const auto stat = detail::processStat(pid);
    // The kernel keeps the first 15 characters of the program's name.
    if (stat && stat->state == 'T' && QByteArray("picturereader_actor").startsWith(stat->name) &&
        !stat->name.isEmpty() && detail::descendsFromThisTest(pid))
      held.append(pid);
  }
  return held;
}

// Lets every held reading of this test go on.
inline void releaseHeldPictures() {
  for (const qint64 pid : heldPictureReaders())
    kill(pid_t(pid), SIGCONT);
}

} // namespace telmokar::test
