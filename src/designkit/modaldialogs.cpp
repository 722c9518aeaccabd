/*
 * Runs file panels and confirmation boxes modally and returns their answers as values. The file
 * choosers meet in runFilePanel, which builds the panel, runs it through the installed runner or
 * runModally, and deletes it; confirmations go through runModalDialog. The nested event loop of
 * exec() can destroy the parent and the dialog with it, so a QPointer is checked before a dialog
 * is touched again. Separately, an application-wide event filter gives file dialogs a proxy model
 * that writes dates and sizes in the program's locale.
 */
#include "designkit/modaldialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

// Takes over the dialog, which must be created with new, and deletes it after exec().
std::optional<int> runModalDialog(QDialog *dialog) {
  QPointer<QDialog> guard(dialog);
  const int result = dialog->exec();
  // Deleted with its parent during the nested loop: nobody is left to take the answer.
  if (!guard) return std::nullopt;
  delete guard.data();
  return result;
}

namespace {

FilePanelRunner &installedRunner() {
  // Empty until setFilePanelRunner fills it, and an empty runner means runModally.
  static FilePanelRunner runner;
  return runner;
}

std::optional<QStringList> runModally(QFileDialog *panel) {
  // Read the answer while the panel is still there.
  QStringList files;
  // Capturing the local list by reference works because the signal arrives while exec() is still
  // running in this function.
  QObject::connect(panel, &QDialog::accepted, panel,
                   [&files, panel] { files = panel->selectedFiles(); });
  QPointer<QFileDialog> guard(panel);
  const int result = panel->exec();
  // The panel is not deleted here; runFilePanel does that for either kind of runner.
  if (!guard || result != QDialog::Accepted) return std::nullopt;
  return files;
}

// The file list of a panel with the modification date and the size in the program's locale.
// Qt's file model writes them in the desktop's locale.
class LocalizedFileColumns : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::DisplayRole && index.isValid())
      if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
        // The file model knows only its own indexes, so the proxy's index has to be translated
        // first.
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn)
          return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        // Folders fall through to the model's own text. A file of 1536 bytes reads "1,50 KiB" in
        // German.
        if (index.column() == kSizeColumn && !files->isDir(source))
          return QLocale().formattedDataSize(files->size(source));
      }
    return QIdentityProxyModel::data(index, role);
  }

private:
  // The columns of QFileSystemModel.
  static constexpr int kSizeColumn = 1;
  static constexpr int kDateColumn = 3;
};

// Localizes each panel as it is shown.
class FileDialogLocalizer : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show)
      if (auto *dialog = qobject_cast<QFileDialog *>(watched); dialog && !dialog->proxyModel())
        localizeFileDialog(dialog);
    // The event is only observed; returning true would stop the dialog from receiving it.
    return false;
  }
};

} // namespace

void localizeFileDialog(QFileDialog *dialog) {
  // The dialog is the proxy's parent and deletes it.
  dialog->setProxyModel(new LocalizedFileColumns(dialog));
}

void localizeFileDialogs(QCoreApplication *application) {
  // A filter on the application object sees the events of the other objects as well, so dialogs
  // need no registration.
  application->installEventFilter(new FileDialogLocalizer(application));
}

namespace {

std::optional<QStringList> runFilePanel(QWidget *parent, const FileChoice &choice,
                                        QFileDialog::AcceptMode mode,
                                        QFileDialog::FileMode fileMode) {
  auto *dialog = new QFileDialog(parent, choice.title, choice.directory);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(fileMode);
  // Empty fields of the choice leave Qt's own defaults in place.
  if (!choice.nameFilter.isEmpty()) dialog->setNameFilter(choice.nameFilter);
  if (!choice.acceptLabel.isEmpty()) dialog->setLabelText(QFileDialog::Accept, choice.acceptLabel);
  if (!choice.defaultSuffix.isEmpty()) dialog->setDefaultSuffix(choice.defaultSuffix);
  if (!choice.proposedName.isEmpty()) dialog->selectFile(choice.proposedName);
  dialog->setAccessibleName(choice.title);
  QPointer<QFileDialog> guard(dialog);
  const FilePanelRunner &runner = installedRunner();
  const std::optional<QStringList> files = runner ? runner(dialog) : runModally(dialog);
  // Deleted with its parent meanwhile: nobody is left to take the answer.
  if (!guard) return std::nullopt;
  delete guard.data();
  return files;
}

std::optional<QString> chooseFile(QWidget *parent, const FileChoice &choice,
                                  QFileDialog::AcceptMode mode) {
  // Opening demands a file that exists; saving accepts a new name.
  const std::optional<QStringList> files = runFilePanel(
      parent, choice, mode,
      mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // An installed runner may answer with an empty list or an empty name; both count as cancelled.
  if (!files || files->isEmpty() || files->first().isEmpty()) return std::nullopt;
  return files->first();
}

} // namespace

void setFilePanelRunner(FilePanelRunner runner) {
  // Passing an empty function brings back the normal modal run.
  installedRunner() = std::move(runner);
}

std::optional<QString> chooseFileToOpen(QWidget *parent, const FileChoice &choice) {
  return chooseFile(parent, choice, QFileDialog::AcceptOpen);
}

std::optional<QString> chooseFileToSave(QWidget *parent, const FileChoice &choice) {
  return chooseFile(parent, choice, QFileDialog::AcceptSave);
}

QStringList chooseFilesToOpen(QWidget *parent, const FileChoice &choice) {
  // A cancelled panel and an empty selection both give an empty list.
  return runFilePanel(parent, choice, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles)
      .value_or(QStringList());
}

bool askForConfirmation(QWidget *parent, const ConfirmationQuestion &question) {
  auto *box = new QMessageBox(question.icon, question.title, question.message,
                              QMessageBox::NoButton, parent);
  box->setAccessibleName(question.title);
  QPushButton *confirm =
      box->addButton(question.confirmLabel,
                     question.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
  confirm->setAccessibleName(question.confirmLabel);
  QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Enter and Escape both lead to cancelling, so confirming takes a deliberate choice.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  bool confirmed = false;
  // With custom buttons the result of exec() does not name the button, so the click itself is
  // recorded.
  QObject::connect(
      box, &QMessageBox::buttonClicked, box,
      [&confirmed, confirm](QAbstractButton *clicked) { confirmed = clicked == confirm; });
  // The left side has to run first, since the click is recorded during it. A box destroyed
  // meanwhile counts as not confirmed.
  return runModalDialog(box).has_value() && confirmed;
}
