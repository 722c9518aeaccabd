/*
 * Plugs drivers into the generic CSV import sheet by supplying its German texts, the preview
 * columns, the parser and the request that creates one row. Construction starts a load of the
 * existing drivers' name keys, which go into each parser made later for the duplicate check. Rows
 * that were created, and rows whose outcome is unclear, add their key to one of two sets, and
 * later parsers receive both. While the load runs, the overrides give the base class a busy text
 * and a reason why no file can be chosen.
 */
#include "dovid/importexport/drivercsvimportview.h"

#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/drivercsvimportapi.h"
#include "platform/networkaccess.h"

namespace {

CSVImportSheetTexts texts() {
  return {
      QStringLiteral("Fahrer aus CSV importieren"),
      QStringLiteral("person.2.badge.plus"),
      QStringLiteral("CSV-Datei mit Fahrern wählen"),
      QStringLiteral("TELMOKAR-Fahrerimport-Vorlage.csv"),
      {QStringLiteral("Pflichtspalten: Vorname, Nachname. Optional: PIN und Aktiv (ja/nein). Die "
                      "Vorlage enthält alle Überschriften."),
       QStringLiteral("Die bestehende Fahrer-API legt Fahrer nur mit einer 4–6-stelligen PIN an, "
                      "die im Konto eindeutig ist. Zeilen ohne PIN werden angezeigt, aber nicht "
                      "importiert. Doppelte oder bereits angelegte Fahrer werden nicht "
                      "importiert."),
       QStringLiteral("Tipp: In Excel die PIN-Spalte als Text formatieren, damit führende Nullen "
                      "(z. B. ") +
           DriverCSVParser::leadingZeroSamplePIN() + QStringLiteral(") erhalten bleiben.")},
      QStringLiteral("1 Fahrer"),
      QStringLiteral(" Fahrer")};
}

QList<CSVPreviewColumn> columns() {
  return {{QStringLiteral("Zeile"), 44},  {QStringLiteral("Status"), 130},
          {QStringLiteral("Vorname"), 0}, {QStringLiteral("Nachname"), 0},
          {QStringLiteral("PIN"), 60},    {QStringLiteral("Aktiv"), 50},
          {QStringLiteral("Hinweis"), 0}};
}

} // namespace

DriverCSVImportView::DriverCSVImportView(ImportedAction onImported, QWidget *parent)
    : DriverCSVImportView(std::move(onImported), platform::sharedNetworkAccess(), parent) {}

DriverCSVImportView::DriverCSVImportView(ImportedAction onImported, QNetworkAccessManager &network,
                                         QWidget *parent)
    : DriverCSVImportBase(texts(), columns(), std::move(onImported), parent), m_network(network) {
  render();
  loadExistingDrivers();
}

QCoro::Task<> DriverCSVImportView::loadExistingDrivers() {
  m_isLoadingExisting = true;
  m_existingError.reset();
  render();
  const DriverCSVImportAPI::ExistingNames names =
      co_await DriverCSVImportAPI::fetchExistingNameKeys(m_network, this);
  // The view itself is the owner of the fetch, so once it is gone no member may be touched; this
  // must stay ahead of the writes below.
  if (names.ownerGone) co_return;
  // A failed load leaves the set as it was and fills the error that duplicateCheckFailure() hands
  // to the base class.
  if (names.keys)
    m_existingNames = *names.keys;
  else
    m_existingError = QStringLiteral(
        "Vorhandene Fahrer konnten nicht geladen werden – ohne Duplikatprüfung ist kein Import "
        "möglich.");
  m_isLoadingExisting = false;
  render();
}

DriverCSVImportBase::Parser DriverCSVImportView::parser() const {
  // Captures copies of both sets instead of `this`, so the function does not depend on the view's
  // lifetime. Names added later are not seen by it; they need a new call of parser().
  return [names = m_existingNames, unclear = m_unclearNames](QByteArray utf8,
                                                             CSVParseControl &control) {
    return DriverCSVParser::parse(csvCellText(utf8), names, &control, unclear);
  };
}

CSVPreviewCell DriverCSVImportView::fieldCell(const DriverCSVRow &row, int column) const {
  // The numbers are positions in columns(): 2 is Vorname, 4 is PIN, and 5, Aktiv, falls to the
  // default. A change of order there needs the same change here.
  switch (column) {
  case 2:
    return {orDash(row.firstName)};
  case 3:
    return {orDash(row.lastName)};
  case 4: {
    // One bullet per character: the PIN itself is never shown.
    CSVPreviewCell pin{orDash(QString(csvCharacterCount(row.pin), QChar(0x2022)))};
    pin.monospace = true;
    return pin;
  }
  default:
    return {row.isActive ? QStringLiteral("Ja") : QStringLiteral("Nein")};
  }
}

QCoro::Task<CSVImportOutcome> DriverCSVImportView::sendRow(int line) {
  // A copy in the coroutine frame, valid through the wait whatever happens to the sheet's rows
  // meanwhile.
  const DriverCSVRow row = rowOfLine(line);
  co_return co_await DriverCSVImportAPI::createDriver(m_network, row, this, requestTimeout());
}

void DriverCSVImportView::rowCreated(int line) {
  const DriverCSVRow &row = rowOfLine(line);
  // Joins the loaded names, so a parser made after this knows the new driver without another
  // fetch.
  m_existingNames.insert(DriverCSVParser::nameKey(row.firstName, row.lastName));
}

void DriverCSVImportView::rowUnclear(int line) {
  const DriverCSVRow &row = rowOfLine(line);
  m_unclearNames.insert(DriverCSVParser::nameKey(row.firstName, row.lastName));
}

QString DriverCSVImportView::templateText() const {
  return DriverCSVParser::templateText();
}

std::optional<QString> DriverCSVImportView::busyText() const {
  if (!m_isLoadingExisting) return std::nullopt;
  return QStringLiteral("Vorhandene Fahrer werden für die Duplikatprüfung geladen …");
}

std::optional<QString> DriverCSVImportView::chooseBlockedReason() const {
  if (m_isLoadingExisting) return QStringLiteral("Vorhandene Fahrer werden noch geladen.");
  return CSVImportSheet::chooseBlockedReason();
}
