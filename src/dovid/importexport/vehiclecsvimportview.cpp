/*
 * Supplies the vehicle-specific parts of the CSV import sheet, while the base class runs the
 * import. The constructor turns the known plates into comparison keys, and parser() hands these to
 * the parser for the duplicate check. sendRow() posts one row; rowCreated() and rowUnclear() then
 * record its plate in one of two key sets, which the next parser() takes along.
 */
#include "dovid/importexport/vehiclecsvimportview.h"

#include "dovid/importexport/vehiclecsvimportapi.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/networkaccess.h"

#include <QLocale>

namespace {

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

// The position in this list is the column number that fieldCell() switches on, counted from 0:
// Fahrzeugname is 2, Kennzeichen 3, Kilometerstand 4. Moving a column here means changing the
// cases there.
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
  // Stored as plateKey() results, the same form rowCreated() and rowUnclear() add, so that plates
  // from each source compare alike. A missing list leaves the set empty; m_existingKnown keeps
  // that apart from a fleet without vehicles.
  for (const QString &plate : existingPlates.value_or(QStringList()))
    m_existingPlateKeys.insert(VehicleCSVParser::plateKey(plate));
  // Called from here because virtual calls made during the base constructor would not reach this
  // class's overrides, and because the plate keys are complete by now.
  render();
}

std::optional<QStringList> VehicleCSVImportView::knownPlates(const VehicleStore &store) {
  if (!store.isVehicleListKnown()) return std::nullopt;
  QStringList plates;
  for (const Vehicle &vehicle : store.vehicles())
    plates << vehicle.licensePlate;
  return plates;
}

// The returned function captures copies of both key sets and no pointer to the view, so it does
// not depend on the view's later state. Plates recorded afterwards take effect with the next call
// of parser().
VehicleCSVImportBase::Parser VehicleCSVImportView::parser() const {
  return [keys = m_existingPlateKeys, unclear = m_unclearPlateKeys](QByteArray utf8,
                                                                    CSVParseControl &control) {
    return VehicleCSVParser::parse(std::move(utf8), keys, &control, unclear);
  };
}

// A known but empty list passes, since then there is nothing to collide with.
std::optional<QString> VehicleCSVImportView::duplicateCheckFailure() const {
  if (m_existingKnown) return std::nullopt;
  return QStringLiteral("Vorhandene Fahrzeuge konnten nicht geladen werden – ohne "
                        "Duplikatprüfung ist kein Import möglich.");
}

// Handles the three data columns; any number other than 2 or 3 gives the mileage cell, so an
// additional data column needs its own case. A mileage of 0 shows as "0 km", a missing one goes to
// orDash() as an empty string.
CSVPreviewCell VehicleCSVImportView::fieldCell(const VehicleCSVRow &row, int column) const {
  switch (column) {
  case 2:
    return {orDash(row.name)};
  case 3: {
    CSVPreviewCell plate{orDash(row.licensePlate)};
    plate.monospace = true;
    return plate;
  }
  default: {
    CSVPreviewCell mileage{
        orDash(row.currentMileage ? QLocale().toString(*row.currentMileage) + QStringLiteral(" km")
                                  : QString())};
    mileage.alignRight = true;
    return mileage;
  }
  }
}

QCoro::Task<CSVImportOutcome> VehicleCSVImportView::sendRow(int line) {
  // The body is built before the coroutine waits, so later changes to the rows do not alter what
  // is sent. Passing `this` as owner ties the request to the view's lifetime.
  const QJsonObject payload = rowOfLine(line).payload.toJson();
  co_return co_await VehicleCSVImportAPI::createVehicle(m_network, payload, this, requestTimeout());
}

void VehicleCSVImportView::rowCreated(int line) {
  m_existingPlateKeys.insert(VehicleCSVParser::plateKey(rowOfLine(line).licensePlate));
}

// Kept apart from the created plates because the vehicle may or may not exist now; the parser
// receives the two sets as separate arguments.
void VehicleCSVImportView::rowUnclear(int line) {
  m_unclearPlateKeys.insert(VehicleCSVParser::plateKey(rowOfLine(line).licensePlate));
}

QString VehicleCSVImportView::templateText() const {
  return VehicleCSVParser::templateCSV();
}
