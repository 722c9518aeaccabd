#pragma once

#include "dovid/importexport/drivercsv.h"
#include "dovid/importexport/parsedcsvimportsheet.h"

#include <QSet>

class QNetworkAccessManager;

using DriverCSVImportBase = ParsedCSVImportSheet<DriverCSVParser::Result, &drivercsvfield::title>;

// The sheet "Fahrer aus CSV importieren": loads the drivers that exist for the duplicate check,
// reads a driver file and creates the valid rows one after another. The PIN is never shown.
class DriverCSVImportView : public DriverCSVImportBase {
  Q_OBJECT

public:
  explicit DriverCSVImportView(ImportedAction onImported, QWidget *parent = nullptr);
  DriverCSVImportView(ImportedAction onImported, QNetworkAccessManager &network,
                      QWidget *parent = nullptr);

  bool isLoadingExisting() const { return m_isLoadingExisting; }
  const std::optional<QString> &existingError() const { return m_existingError; }
  const QSet<QString> &existingNames() const { return m_existingNames; }

  // Loads the existing drivers; the sheet starts it when it is created.
  QCoro::Task<> loadExistingDrivers();

protected:
  Parser parser() const override;
  CSVPreviewCell fieldCell(const DriverCSVRow &row, int column) const override;
  QCoro::Task<CSVImportOutcome> sendRow(int line) override;
  void rowCreated(int line) override;
  void rowUnclear(int line) override;
  QString templateText() const override;
  std::optional<QString> duplicateCheckFailure() const override { return m_existingError; }
  std::optional<QString> busyText() const override;
  std::optional<QString> chooseBlockedReason() const override;

private:
  QNetworkAccessManager &m_network;
  QSet<QString> m_existingNames;
  QSet<QString> m_unclearNames;
  bool m_isLoadingExisting = true;
  std::optional<QString> m_existingError;
};
