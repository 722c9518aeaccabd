#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The open and save panels of the CSV sheets and the page, handed in as functions so that
// tests give a path. Both answer nothing when the user cancels.
struct CSVFileDialogs {
  using OpenChooser =
      std::function<std::optional<QString>(QWidget *parent, const QString &message)>;
  using SaveChooser = std::function<std::optional<QString>(QWidget *parent, const QString &message,
                                                           const QString &proposedName)>;
  OpenChooser chooseOpenPath;
  SaveChooser chooseSavePath;
};

// The platform's panels: CSV or plain text to open, CSV to save (replacing a file, folders may
// be created).
CSVFileDialogs platformCSVFileDialogs();
