#pragma once

#include "tools/common/toolsbereich.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace platform {
class LocalReminders;
}

// What the Tools window takes from the application around it: the version texts and the
// help addresses, how a web or mail address is opened, and the section pages, which stand
// above the window in the layers and so are handed in.
struct ToolsUmgebung {
  std::optional<QString> kurzVersion; // e.g. "1.0.0"
  std::optional<QString> build;       // e.g. "1"
  QUrl webseite;
  QString supportAdresse;
  std::function<bool(const QUrl &)> openURL;

  // The page of a section (the whole `ToolsSeite`), or nullptr where none has been built: the
  // window then shows the section's frame with its title.
  std::function<QWidget *(ToolsBereich)> bereichSeite;
  // The archive's two lists (archived tools, archived cases); unset shows their frames.
  std::function<QWidget *()> archivWerkzeugListe;
  std::function<QWidget *()> archivKofferListe;
  // The desktop's reminders of due maintenance; none where the desktop cannot show them.
  platform::LocalReminders *erinnerungen = nullptr;
};
