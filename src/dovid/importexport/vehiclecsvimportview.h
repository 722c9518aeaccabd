#pragma once

#include "dovid/importexport/parsedcsvimportsheet.h"
#include "dovid/importexport/vehiclecsv.h"

#include <QSet>
#include <optional>

class QNetworkAccessManager;
class VehicleStore;

using VehicleCSVImportBase =
    ParsedCSVImportSheet<VehicleCSVParser::Result, &vehiclecsvfield::header>;

// The sheet "Fahrzeuge aus CSV importieren": reads a vehicle file, checks every row against the
// plates the caller already knows and those it created itself, and creates the valid rows one
// after another. Without the caller's list (`existingPlates` is nothing: it could not be
// loaded) the duplicate check cannot run, and nothing is imported.
class VehicleCSVImportView : public VehicleCSVImportBase {
  Q_OBJECT

public:
  VehicleCSVImportView(const std::optional<QStringList> &existingPlates, ImportedAction onImported,
                       QWidget *parent = nullptr);
  VehicleCSVImportView(const std::optional<QStringList> &existingPlates, ImportedAction onImported,
                       QNetworkAccessManager &network, QWidget *parent = nullptr);

  // The plates of the store's vehicles; nothing while its list is not known (not loaded yet,
  // or failed), which is no empty fleet.
  static std::optional<QStringList> knownPlates(const VehicleStore &store);

protected:
  Parser parser() const override;
  CSVPreviewCell fieldCell(const VehicleCSVRow &row, int column) const override;
  QCoro::Task<CSVImportOutcome> sendRow(int line) override;
  void rowCreated(int line) override;
  void rowUnclear(int line) override;
  QString templateText() const override;
  std::optional<QString> duplicateCheckFailure() const override;

private:
  QNetworkAccessManager &m_network;
  QSet<QString> m_existingPlateKeys;
  QSet<QString> m_unclearPlateKeys;
  bool m_existingKnown = true;
};
