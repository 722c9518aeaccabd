#pragma once

#include "dovid/importexport/parsedcsvimportsheet.h"
#include "dovid/importexport/vehiclecsv.h"

#include <QSet>

class QNetworkAccessManager;

using VehicleCSVImportBase =
    ParsedCSVImportSheet<VehicleCSVParser::Result, &vehiclecsvfield::header>;

// The sheet "Fahrzeuge aus CSV importieren": reads a vehicle file, checks every row against the
// plates the caller already knows, and creates the valid rows one after another.
class VehicleCSVImportView : public VehicleCSVImportBase {
  Q_OBJECT

public:
  VehicleCSVImportView(const QStringList &existingPlates, ImportedAction onImported,
                       QWidget *parent = nullptr);
  VehicleCSVImportView(const QStringList &existingPlates, ImportedAction onImported,
                       QNetworkAccessManager &network, QWidget *parent = nullptr);

protected:
  void parse(const QString &text) override;
  CSVPreviewCell cell(int row, int column) const override;
  QCoro::Task<CSVImportOutcome> sendRow(int line) override;
  QByteArray templateBytes() const override;

private:
  QNetworkAccessManager &m_network;
  QSet<QString> m_existingPlateKeys;
};
