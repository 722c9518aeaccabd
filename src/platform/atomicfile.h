#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <functional>
#include <optional>

class QIODevice;

namespace platform {

// Puts `bytes` into the open temporary file; how many went in, or -1. Tests hand in one that
// fails part-way, as a full disk does.
using FileWriter = std::function<qint64(QIODevice &file, const QByteArray &bytes)>;

// Writes all of `bytes` to `path` or nothing: a file already there stays whole until the new
// one is complete. The reason on failure. Without a writer the bytes are written as they are.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                           const FileWriter &writer = {});

// Writes `bytes` atomically as `fileName` into `folder` inside the private base (an empty
// folder name means the base itself), creating the folders for their owner alone. The written
// file's path, or a German reason.
std::expected<QString, QString> writePrivateFile(const QString &folder, const QString &fileName,
                                                 const QByteArray &bytes);

} // namespace platform
