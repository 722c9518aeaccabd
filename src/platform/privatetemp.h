#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// A private per-user base folder for our own temporary files: $XDG_RUNTIME_DIR when usable,
// else a 0700 folder of ours under the temporary path that is neither a symlink nor owned by
// someone else. Empty when no such folder can be had.
QString privateTempBase();

// `name` (a fixed folder name such as "TELMOKARExports") inside the private base. The folder
// is not created.
QString privateTempFolder(const QString &name);

// Removes everything inside the private base except the entries named in `keep`; symbolic
// links are removed, never followed. The base itself stays.
void emptyPrivateTempBase(const QStringList &keep = {});

// Reduces a name that came from outside (a server file name) to a safe base name.
QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("Datei"));

} // namespace platform
