/*
 * Supplies two lambdas that each fill a FileChoice, with the caller's message as its title, and
 * pass it to the shared open or save chooser; only the save side carries a proposed name and the
 * default suffix "csv".
 */
#include "dovid/importexport/csvfiledialogs.h"

#include "designkit/modaldialogs.h"

CSVFileDialogs platformCSVFileDialogs() {
  return {[](QWidget *parent, const QString &message) {
            FileChoice choice;
            choice.title = message;
            choice.nameFilter =
                QStringLiteral("CSV- und Textdateien (*.csv *.txt);;Alle Dateien (*)");
            return chooseFileToOpen(parent, choice);
          },
          [](QWidget *parent, const QString &message, const QString &proposedName) {
            FileChoice choice;
            choice.title = message;
            choice.nameFilter = QStringLiteral("CSV-Dateien (*.csv)");
            choice.proposedName = proposedName;
            choice.defaultSuffix = QStringLiteral("csv");
            return chooseFileToSave(parent, choice);
          }};
}
