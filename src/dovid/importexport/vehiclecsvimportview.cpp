#include "dovid/importexport/vehiclecsvimportview.h"

#include "dovid/importexport/vehiclecsvimportapi.h"
#include "dovid/vehicledata/vehiclestore.h"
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

VehicleCSVImportView::VehicleCSVImportView(const std::optional<QStringList> &existingPlates,
                                           ImportedAction onImported, QWidget *parent)
    : VehicleCSVImportView(existingPlates, std::move(onImported), platform::sharedNetworkAccess(),
                           parent) {}

VehicleCSVImportView::VehicleCSVImportView(const std::optional<QStringList> &existingPlates,
                                           ImportedAction onImported,
                                           QNetworkAccessManager &network, QWidget *parent)
    : VehicleCSVImportBase(texts(), columns(), std::move(onImported), parent), m_network(network),
      m_existingKnown(existingPlates.has_value()) {
  for (const QString &plate : existingPlates.value_or(QStringList()))
    m_existingPlateKeys.insert(VehicleCSVParser::plateKey(plate));
  render();
}

std::optional<QStringList> VehicleCSVImportView::knownPlates(const VehicleStore &store) {
  if (!store.isVehicleListKnown()) return std::nullopt;
  QStringList plates;
  for (const Vehicle &vehicle : store.vehicles())
    plates << vehicle.licensePlate;
  return plates;
}

VehicleCSVImportBase::Parser VehicleCSVImportView::parser() const {
  return [keys = m_existingPlateKeys](QByteArray utf8, CSVParseControl &control) {
    return VehicleCSVParser::parse(std::move(utf8), keys, &control);
  };
}

std::optional<QString> VehicleCSVImportView::blockingMessage() const {
  if (m_existingKnown) return std::nullopt;
  return QStringLiteral("Vorhandene Fahrzeuge konnten nicht geladen werden – ohne "
                        "Duplikatprüfung ist kein Import möglich.");
}

std::optional<QString> VehicleCSVImportView::importBlockedReason() const {
  if (!m_existingKnown) return QStringLiteral("Ohne Duplikatprüfung ist kein Import möglich.");
  return VehicleCSVImportBase::importBlockedReason();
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
  const QJsonObject payload = rowOfLine(line).payload.toJson();
  co_return co_await VehicleCSVImportAPI::createVehicle(m_network, payload, this, requestTimeout());
}

void VehicleCSVImportView::rowCreated(int line) {
  m_existingPlateKeys.insert(VehicleCSVParser::plateKey(rowOfLine(line).licensePlate));
}

QByteArray VehicleCSVImportView::templateBytes() const {
  return QByteArrayLiteral("\xEF\xBB\xBF") + VehicleCSVParser::templateCSV().toUtf8();
}
