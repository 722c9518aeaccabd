#include "dovid/importexport/vehiclecsvimportview.h"

#include "dovid/importexport/vehiclecsvimportapi.h"
#include "platform/networkaccess.h"

#include <QLocale>

namespace {

const QString kDash = QStringLiteral("–");

CSVImportSheetTexts texts() {
  return {
      QStringLiteral("Fahrzeuge aus CSV importieren"),
      QStringLiteral("tablecells.badge.ellipsis"),
      QStringLiteral("CSV-Datei mit Fahrzeugen wählen"),
      QStringLiteral("TELMOKAR-Fahrzeugimport-Vorlage.csv"),
      {QStringLiteral("Pflichtspalten: Fahrzeugname, Kennzeichen, Kilometerstand. Weitere Spalten "
                      "wie in „Fahrzeug hinzufügen“ sind optional – die Vorlage enthält alle "
                      "Überschriften."),
       QStringLiteral("Trennzeichen Semikolon oder Komma, Datum als TT.MM.JJJJ. Doppelte oder "
                      "bereits angelegte Kennzeichen sowie fehlerhafte Zeilen werden nicht "
                      "importiert.")},
      QStringLiteral("1 Fahrzeug"),
      QStringLiteral(" Fahrzeuge")};
}

QList<CSVPreviewColumn> columns() {
  return {{QStringLiteral("Zeile"), 44},           {QStringLiteral("Status"), 130},
          {QStringLiteral("Fahrzeugname"), 0},     {QStringLiteral("Kennzeichen"), 120},
          {QStringLiteral("Kilometerstand"), 120}, {QStringLiteral("Hinweis"), 0}};
}

} // namespace

VehicleCSVImportView::VehicleCSVImportView(const QStringList &existingPlates,
                                           ImportedAction onImported, QWidget *parent)
    : VehicleCSVImportView(existingPlates, std::move(onImported), platform::sharedNetworkAccess(),
                           parent) {}

VehicleCSVImportView::VehicleCSVImportView(const QStringList &existingPlates,
                                           ImportedAction onImported,
                                           QNetworkAccessManager &network, QWidget *parent)
    : VehicleCSVImportBase(texts(), columns(), std::move(onImported), parent), m_network(network) {
  for (const QString &plate : existingPlates)
    m_existingPlateKeys.insert(VehicleCSVParser::plateKey(plate));
  render();
}

void VehicleCSVImportView::parse(const QString &text) {
  keepResult(VehicleCSVParser::parse(text, m_existingPlateKeys));
}

CSVPreviewCell VehicleCSVImportView::cell(int rowIndex, int column) const {
  const VehicleCSVRow &row = result()->rows[rowIndex];
  switch (column) {
  case 0:
    return {QString::number(row.id), std::nullopt, QString(), QString(), true, true};
  case 1:
    return statusCell(row.id, !row.isValid());
  case 2:
    return {row.name.isEmpty() ? kDash : row.name};
  case 3: {
    CSVPreviewCell plate{row.licensePlate.isEmpty() ? kDash : row.licensePlate};
    plate.monospace = true;
    return plate;
  }
  case 4: {
    CSVPreviewCell mileage{row.currentMileage
                               ? QLocale().toString(*row.currentMileage) + QStringLiteral(" km")
                               : kDash};
    mileage.alignRight = true;
    return mileage;
  }
  default:
    return hintCell(row.id, row.issues);
  }
}

QCoro::Task<CSVImportOutcome> VehicleCSVImportView::sendRow(int line) {
  const QJsonObject payload = rowOfLine(line).payload;
  co_return co_await VehicleCSVImportAPI::createVehicle(m_network, payload, this);
}

QByteArray VehicleCSVImportView::templateBytes() const {
  return QByteArrayLiteral("\xEF\xBB\xBF") + VehicleCSVParser::templateCSV().toUtf8();
}
