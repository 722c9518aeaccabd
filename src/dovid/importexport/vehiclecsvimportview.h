#pragma once

#include "dovid/importexport/csvimportsheet.h"
#include "dovid/importexport/vehiclecsv.h"

#include <QSet>

class QNetworkAccessManager;

// The sheet "Fahrzeuge aus CSV importieren": reads a vehicle file, checks every row against the
// plates the caller already knows, and creates the valid rows one after another.
class VehicleCSVImportView : public CSVImportSheet {
  Q_OBJECT

public:
  VehicleCSVImportView(const QStringList &existingPlates, ImportedAction onImported,
                       QWidget *parent = nullptr);
  VehicleCSVImportView(const QStringList &existingPlates, ImportedAction onImported,
                       QNetworkAccessManager &network, QWidget *parent = nullptr);

  const std::optional<VehicleCSVParser::Result> &result() const { return m_result; }

protected:
  void parse(const QString &text) override;
  void clearResult() override { m_result.reset(); }
  bool hasResult() const override { return m_result.has_value(); }
  std::optional<QString> fileError() const override;
  QStringList recognizedColumnTitles() const override;
  QStringList ignoredColumns() const override;
  int rowCount() const override;
  QList<int> validLines() const override;
  CSVPreviewCell cell(int row, int column) const override;
  QCoro::Task<CSVImportOutcome> sendRow(int line) override;
  QByteArray templateBytes() const override;

private:
  QNetworkAccessManager &m_network;
  QSet<QString> m_existingPlateKeys;
  std::optional<VehicleCSVParser::Result> m_result;
  QHash<int, qsizetype> m_rowOfLine;
};
