/*
 * Picks a per-user base folder for temporary files, empties it and reduces foreign file names to
 * plain ones. The other folder functions go through privateTempBase(), so an empty base gives an
 * empty path or leaves nothing to remove.
 */
#include "platform/privatetemp.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isPrivateFolder(const QString &path) {
  struct stat info {};
  // lstat does not follow links, so a symlink fails the directory test. The mask refuses group and
  // other rights: 0700 passes, 0750 does not.
  if (lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

} // namespace

QString privateTempBase() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && isPrivateFolder(runtime))
    return QDir(runtime).filePath(QStringLiteral("telmokar-desk"));

  const QString fallback =
      QDir(QDir::tempPath()).filePath(QStringLiteral("telmokar-desk-%1").arg(getuid()));
  const QByteArray encoded = QFile::encodeName(fallback);
  // A folder left from an earlier run is fine here; the check below decides whether it can be
  // used.
  if (mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) return {};
  return isPrivateFolder(fallback) ? fallback : QString();
}

QString privateTempFolder(const QString &name) {
  const QString base = privateTempBase();
  return base.isEmpty() ? QString() : QDir(base).filePath(name);
}

void emptyPrivateTempBase(const QStringList &keep) {
  const QString base = privateTempBase();
  if (base.isEmpty()) return;
  const QDir folder(base);
  const QFileInfoList entries =
      folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &entry : entries) {
    if (keep.contains(entry.fileName())) continue;
    // isDir() is also true for a link to a folder, so links are sent to the plain remove.
    if (entry.isDir() && !entry.isSymLink())
      QDir(entry.absoluteFilePath()).removeRecursively();
    else
      QFile::remove(entry.absoluteFilePath());
  }
}

QString safeFileName(const QString &name, const QString &fallback) {
  // With backslashes turned into slashes, "a\b.txt" also loses its folder and becomes "b.txt".
  QString base = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  static const QRegularExpression unsafe(QStringLiteral("[\\x00-\\x1f/:*?\"<>|]"));
  base.replace(unsafe, QStringLiteral("_"));
  // A name of dots alone, such as "..", ends up empty and gives the fallback.
  while (base.startsWith(QLatin1Char('.')) || base.startsWith(QLatin1Char('-')))
    base.remove(0, 1);
  base = base.trimmed();
  return base.isEmpty() ? fallback : base;
}

} // namespace platform
