#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Writes the bytes through a temporary file that replaces `path` only once all of it is
// written, so a failed write never leaves half a file; the error text when that failed.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes);
