#pragma once

#include <QUrl>
#include <functional>

class DirektUpdater;
class QAction;
class QWidget;

// The menu command "Nach Updates suchen …": enabled exactly while the updater can check;
// choosing it runs the check and reports the outcome in a window-modal message on `window`.
// A newer version's page is handed to `openPage` (the desktop's browser by default).
void installDirektUpdaterBefehle(QAction &action, DirektUpdater &updater, QWidget *window,
                                 std::function<bool(const QUrl &)> openPage = {});
