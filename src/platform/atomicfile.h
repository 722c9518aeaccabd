#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <optional>

namespace platform {

// Writes all of `bytes` to `path` or nothing: a file already there stays whole until the new
// one is complete. The reason on failure.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes);

// Writes `bytes` atomically as `fileName` into `folder` inside the private base (an empty
// folder name means the base itself), creating the folders for their owner alone. The written
// file's path, or a German reason.
std::expected<QString, QString> writePrivateFile(const QString &folder, const QString &fileName,
                                                 const QByteArray &bytes);

} // namespace platform
