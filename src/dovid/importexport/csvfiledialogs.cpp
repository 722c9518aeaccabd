#include "dovid/importexport/csvfiledialogs.h"

#include <QFileDialog>
#include <QPointer>

namespace {

// On the heap: a sheet closed while the panel is open deletes the panel with it.
std::optional<QString> runPanel(QWidget *parent, const QString &message,
                                QFileDialog::AcceptMode mode, const QString &proposedName) {
  QPointer<QFileDialog> dialog = new QFileDialog(parent, message);
  dialog->setAcceptMode(mode);
  if (mode == QFileDialog::AcceptSave) {
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("CSV-Dateien (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(proposedName);
  } else {
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(
        {QStringLiteral("CSV- und Textdateien (*.csv *.txt)"), QStringLiteral("Alle Dateien (*)")});
  }
  const int result = dialog->exec();
  if (!dialog) return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  delete dialog.data();
  if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
    return std::nullopt;
  return files.first();
}

} // namespace

CSVFileDialogs platformCSVFileDialogs() {
  return {[](QWidget *parent, const QString &message) {
            return runPanel(parent, message, QFileDialog::AcceptOpen, QString());
          },
          [](QWidget *parent, const QString &message, const QString &proposedName) {
            return runPanel(parent, message, QFileDialog::AcceptSave, proposedName);
          }};
}
