#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// What the Tools window takes from the application around it: the version texts and the
// help addresses, and how a web or mail address is opened.
struct ToolsUmgebung {
  std::optional<QString> kurzVersion; // e.g. "1.0.0"
  std::optional<QString> build;       // e.g. "1"
  QUrl webseite;
  QString supportAdresse;
  std::function<bool(const QUrl &)> openURL;
};
