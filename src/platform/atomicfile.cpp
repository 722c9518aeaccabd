/*
 * Writes whole files through QSaveFile, which collects the bytes in a temporary file and puts it
 * at the target path on commit. writePrivateFile prepares owner-only folders from the private base
 * down, then writes through writeFileAtomically and turns its failure text into the error value.
 */
#include "platform/atomicfile.h"

#include "platform/privatetemp.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace platform {
namespace {

// mkpath also succeeds for a folder that exists, so the permissions are set again on each call.
bool makeOwnerOnlyFolder(const QString &path) {
  return QDir().mkpath(path) &&
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                           const FileWriter &writer) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  const qint64 written = writer ? writer(file, bytes) : file.write(bytes);
  // A short count fails just like -1.
  if (written != bytes.size()) {
    // Copied first, because cancelWriting puts its own text in place of the write error.
    const QString error = file.errorString();
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

std::expected<QString, QString> writePrivateFile(const QString &folder, const QString &fileName,
                                                 const QByteArray &bytes) {
  const QString base = privateTempBase();
  if (base.isEmpty())
    return std::unexpected(QStringLiteral("Kein privater temporärer Ordner verfügbar."));
  const QString target = folder.isEmpty() ? base : QDir(base).filePath(folder);
  // The base inside the runtime folder is created on first use.
  if (!makeOwnerOnlyFolder(base) || !makeOwnerOnlyFolder(target))
    return std::unexpected(QStringLiteral("Der temporäre Ordner konnte nicht angelegt werden."));
  const QString path = QDir(target).filePath(fileName);
  if (const std::optional<QString> failure = writeFileAtomically(path, bytes))
    return std::unexpected(*failure);
  return path;
}

} // namespace platform
