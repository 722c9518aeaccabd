#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCoreApplication;
class QDialog;
class QFileDialog;
class QWidget;

// Dialogs that wait for an answer (exec) while a sheet or page stays open underneath. The page
// under a dialog can be rebuilt during the nested event loop (a section change, a
// notification) and deletes its children, the dialog among them. A dialog on the stack would
// then be deleted twice; these keep it on the heap behind a QPointer and answer "nothing" when
// it went away with its parent.
//
// After any of them returns, the caller checks its own QPointer before it touches itself: the
// parent may be gone.

// Runs `dialog` (made on the heap) modally and deletes it afterwards. The dialog's result, or
// nothing when it was deleted while it ran.
std::optional<int> runModalDialog(QDialog *dialog);

// What an open or save panel shows.
struct FileChoice {
  QString title;
  QString nameFilter;    // "Bilder (*.jpg *.png)"; empty: every file
  QString acceptLabel;   // the label of the accept button; empty: the panel's own
  QString proposedName;  // save panel: the name it starts with
  QString defaultSuffix; // save panel: added when the typed name has none
  // The folder it opens in; empty: the panel's own choice.
  QString directory = {};
};

// Runs an open or save panel set up by the helpers below: the files chosen when it was
// accepted, nothing when it was cancelled. By default the panel runs modally; tests answer in
// the user's place, since a panel that reads its folder in the background cannot be accepted
// reliably from a timer.
using FilePanelRunner = std::function<std::optional<QStringList>(QFileDialog *panel)>;
// Replaces how panels run; an empty runner brings back the modal one.
void setFilePanelRunner(FilePanelRunner runner);

// The chosen existing file; nothing when cancelled or when `parent` went away meanwhile.
std::optional<QString> chooseFileToOpen(QWidget *parent, const FileChoice &choice);
// The chosen place to save; nothing when cancelled or when `parent` went away meanwhile.
std::optional<QString> chooseFileToSave(QWidget *parent, const FileChoice &choice);
// The chosen existing files, one or more; none when cancelled or when `parent` went away
// meanwhile.
QStringList chooseFilesToOpen(QWidget *parent, const FileChoice &choice);

// Makes an open or save panel of Qt's own speak German throughout: its dates and sizes follow
// the program's locale, as its labels follow Qt's German translations, whatever language the
// desktop speaks. (A panel of the desktop's own speaks the desktop's language.)
void localizeFileDialog(QFileDialog *dialog);
// Does so for every panel of Qt's own that `application` shows from now on, those of Qt's
// static functions included.
void localizeFileDialogs(QCoreApplication *application);

// What a confirmation asks.
struct ConfirmationQuestion {
  QString title;
  QString message;
  QString confirmLabel;
  bool destructive = true;
  QMessageBox::Icon icon = QMessageBox::Warning;
};

// True only when the user chose the confirming button; false when declined or when `parent`
// went away meanwhile.
bool askForConfirmation(QWidget *parent, const ConfirmationQuestion &question);
