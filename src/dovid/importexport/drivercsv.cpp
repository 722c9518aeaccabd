/*
 * Turns the text of a driver CSV file into rows that carry their own list of problems. The header
 * record is matched to fields first, and each later record is then read through that column map
 * and checked. A bad cell adds an issue to its row and parsing goes on, while an empty file, a
 * missing name column or a file without data rows sets fileError. Header cells and active cells
 * pass through the same folding, so the words they are compared with must be in folded form.
 */
#include "dovid/importexport/drivercsv.h"

#include "dovid/importexport/csvtokenizer.h"

#include <QRegularExpression>

namespace {

QString quoted(const QString &text) {
  return QStringLiteral("„") + text + QStringLiteral("“");
}

// Normalised active cell → flag; nothing for a value that is not understood.
std::optional<bool> activeValue(const QString &normalised) {
  // The empty string makes a blank cell, a record that ends early and an absent column all count
  // as active.
  static const QSet<QString> yes{QString(),
                                 QStringLiteral("ja"),
                                 QStringLiteral("j"),
                                 QStringLiteral("1"),
                                 QStringLiteral("aktiv"),
                                 QStringLiteral("true"),
                                 QStringLiteral("wahr"),
                                 QStringLiteral("x"),
                                 QStringLiteral("yes"),
                                 QStringLiteral("active")};
  static const QSet<QString> no{QStringLiteral("nein"),  QStringLiteral("n"),
                                QStringLiteral("0"),     QStringLiteral("inaktiv"),
                                QStringLiteral("false"), QStringLiteral("falsch"),
                                QStringLiteral("no"),    QStringLiteral("inactive")};
  if (yes.contains(normalised)) return true;
  if (no.contains(normalised)) return false;
  return std::nullopt;
}

} // namespace

namespace drivercsvfield {

// This order decides the order of recognizedColumns and of the alias search, whatever order the
// file uses.
const std::array<DriverCSVField, 4> &allFields() {
  static const std::array<DriverCSVField, 4> fields{DriverCSVField::firstName,
                                                    DriverCSVField::lastName, DriverCSVField::pin,
                                                    DriverCSVField::active};
  return fields;
}

QString rawValue(DriverCSVField field) {
  switch (field) {
  case DriverCSVField::firstName:
    return QStringLiteral("first_name");
  case DriverCSVField::lastName:
    return QStringLiteral("last_name");
  case DriverCSVField::pin:
    return QStringLiteral("pin");
  case DriverCSVField::active:
    return QStringLiteral("active");
  }
  return QString();
}

std::optional<DriverCSVField> fromRawValue(const QString &value) {
  for (const DriverCSVField field : allFields())
    if (rawValue(field) == value) return field;
  return std::nullopt;
}

QString title(DriverCSVField field) {
  switch (field) {
  case DriverCSVField::firstName:
    return QStringLiteral("Vorname");
  case DriverCSVField::lastName:
    return QStringLiteral("Nachname");
  case DriverCSVField::pin:
    return QStringLiteral("PIN");
  case DriverCSVField::active:
    return QStringLiteral("Aktiv");
  }
  return QString();
}

// Title and raw value are folded like the header cells, so "first_name" becomes "firstname". The
// words added below are compared as they stand and must already be folded: a header
// "Aktiv/Inaktiv" is found as "aktivinaktiv".
QStringList headerAliases(DriverCSVField field) {
  QStringList aliases{normalizeCSVHeader(title(field)), normalizeCSVHeader(rawValue(field))};
  switch (field) {
  case DriverCSVField::firstName:
    aliases << QStringLiteral("rufname");
    break;
  case DriverCSVField::lastName:
    aliases << QStringLiteral("familienname") << QStringLiteral("zuname");
    break;
  case DriverCSVField::pin:
    aliases << QStringLiteral("fahrerpin") << QStringLiteral("pincode")
            << QStringLiteral("anmeldepin");
    break;
  case DriverCSVField::active:
    aliases << QStringLiteral("aktivstatus") << QStringLiteral("status")
            << QStringLiteral("aktivinaktiv");
    break;
  }
  // For the PIN field, title and raw value both fold to "pin".
  aliases.removeDuplicates();
  return aliases;
}

} // namespace drivercsvfield

namespace DriverCSVParser {

Result parse(const QString &text, const QSet<QString> &existingNameKeys, CSVParseControl *control,
             const QSet<QString> &unclearNameKeys) {
  // Cells are trimmed before the match, so no line break is left at the end for "$" to overlook.
  // "0815" passes, "123" does not.
  static const QRegularExpression pinFormat(QStringLiteral("^[0-9]{4,6}$"));
  Result result;
  const QList<QStringList> records = splitCSVRecords(text, control);
  // A cancelled split returns no records, so this test must come before the one for an empty file,
  // or a cancelled parse would report that the file holds no data.
  if (control && control->isCancelled()) return result;
  if (records.isEmpty()) {
    result.fileError = QStringLiteral("Die Datei enthält keine Daten.");
    return result;
  }

  ColumnMap columns;
  const QStringList &header = records.first();
  for (qsizetype position = 0; position < header.size(); ++position) {
    if (control && control->isCancelled()) return {};
    const QString normalised = normalizeCSVHeader(header[position]);
    if (normalised.isEmpty()) continue;
    std::optional<DriverCSVField> match;
    for (const DriverCSVField field : drivercsvfield::allFields())
      if (drivercsvfield::headerAliases(field).contains(normalised)) {
        match = field;
        break;
      }
    // The first column for a field wins. With "Vorname;Nachname;Rufname" the third cell also means
    // the first name, but position 0 is kept and "Rufname" is listed as ignored.
    if (match && !columns.contains(*match))
      columns.insert(*match, position);
    else
      result.ignoredColumns << trimmedCSVHeaderCell(header[position]);
  }
  for (const DriverCSVField field : drivercsvfield::allFields())
    if (columns.contains(field)) result.recognizedColumns << field;

  QStringList missing;
  // Only the two names are required of the header. Without a PIN column the parse goes on and each
  // row gets the missing-PIN issue instead.
  for (const DriverCSVField field : {DriverCSVField::firstName, DriverCSVField::lastName})
    if (!columns.contains(field)) missing << drivercsvfield::title(field);
  if (!missing.isEmpty()) {
    result.fileError = QStringLiteral("Pflichtspalte fehlt: ") + missing.join(QStringLiteral(", "));
    return result;
  }

  QHash<QString, int> firstLineOfPIN;
  QHash<QString, int> firstLineOfName;
  if (control) control->rowCount = records.size() - 1;
  for (qsizetype index = 1; index < records.size(); ++index) {
    // Progress and cancellation are handled once per 1024 records. At index 1024 the rows 1 to
    // 1023 are done, hence index - 1. A cancelled parse returns an empty result, not the rows read
    // so far.
    if (control && index % 1024 == 0) {
      control->rowsChecked = index - 1;
      if (control->isCancelled()) return {};
    }
    const QStringList &record = records[index];
    DriverCSVRow row;
    // The header counts as 1, so the first data record, at index 1, gets 2. Blank records were
    // dropped by the tokenizer and are not counted.
    row.id = static_cast<int>(index + 1);
    row.firstName = cellValue(DriverCSVField::firstName, columns, record);
    row.lastName = cellValue(DriverCSVField::lastName, columns, record);
    row.pin = cellValue(DriverCSVField::pin, columns, record);

    if (row.firstName.isEmpty()) row.issues << QStringLiteral("Vorname fehlt");
    if (row.lastName.isEmpty()) row.issues << QStringLiteral("Nachname fehlt");
    if (csvCharacterCount(row.firstName) > 120 || csvCharacterCount(row.lastName) > 120)
      row.issues << QStringLiteral("Name zu lang (max. 120 Zeichen)");

    // The chain gives a row at most one PIN issue and records only well-formed PINs. Later
    // duplicates all point to the first use: with the same PIN in rows 2, 5 and 7, both 5 and 7
    // name row 2.
    if (row.pin.isEmpty()) {
      row.issues << QStringLiteral(
          "PIN fehlt – die Fahrer-API legt Fahrer nur mit 4–6-stelliger PIN an");
    } else if (!pinFormat.match(row.pin).hasMatch()) {
      row.issues << QStringLiteral("PIN ungültig: 4 bis 6 Ziffern erforderlich");
    } else if (const auto earlier = firstLineOfPIN.constFind(row.pin);
               earlier != firstLineOfPIN.constEnd()) {
      row.issues << QStringLiteral("PIN doppelt in der Datei (wie Zeile %1)").arg(*earlier);
    } else {
      firstLineOfPIN.insert(row.pin, row.id);
    }

    const QString activeCell = cellValue(DriverCSVField::active, columns, record);
    const std::optional<bool> active = activeValue(normalizeCSVHeader(activeCell));
    // A value that is not understood leaves the row marked active, but the issue added below makes
    // isValid() false.
    row.isActive = active.value_or(true);
    if (!active)
      row.issues << QStringLiteral("Aktiv ungültig: ") + quoted(activeCell) +
                        QStringLiteral(" (ja/nein, 1/0, aktiv/inaktiv)");

    // With one name missing the key would be only half filled, and unrelated rows would be
    // reported as duplicates of each other.
    if (!row.firstName.isEmpty() && !row.lastName.isEmpty()) {
      const QString key = nameKey(row.firstName, row.lastName);
      if (existingNameKeys.contains(key))
        row.issues << QStringLiteral("Fahrer mit diesem Namen ist bereits angelegt");
      else if (unclearNameKeys.contains(key))
        row.issues << QStringLiteral("Fahrer wurde bereits gesendet, Status unbekannt – vor "
                                     "einem erneuten Versuch die Fahrerliste neu laden");
      // Checked apart from the two sets above, so a row can be reported both as already known and
      // as a duplicate within the file.
      if (const auto earlier = firstLineOfName.constFind(key);
          earlier != firstLineOfName.constEnd())
        row.issues << QStringLiteral("Fahrer doppelt in der Datei (wie Zeile %1)").arg(*earlier);
      else
        firstLineOfName.insert(key, row.id);
    }
    result.rows.append(std::move(row));
  }
  // The loop reports only at multiples of 1024, so the final count is set here to match rowCount.
  if (control) control->rowsChecked = records.size() - 1;
  if (result.rows.isEmpty())
    result.fileError = QStringLiteral("Die Datei enthält keine Fahrerzeilen.");
  return result;
}

// The duplicate checks rely on file rows and the service's drivers getting their keys from this
// one function; a change here affects both. " Anna  Maria" and "Berg" give "anna maria|berg".
// Umlauts are not written out, so "Müller" and "Mueller" stay different.
QString nameKey(const QString &firstName, const QString &lastName) {
  return firstName.toLower().simplified() + QLatin1Char('|') + lastName.toLower().simplified();
}

QString leadingZeroSamplePIN() {
  return QStringLiteral("0815");
}

// The header holds semicolons and no comma, so the tokenizer picks ";" when the template is read
// back, and its titles are among the accepted aliases.
QString templateText() {
  const QString end = QStringLiteral("\r\n");
  return QStringLiteral("Vorname;Nachname;PIN;Aktiv") + end +
         QStringLiteral("Max;Mustermann;4711;ja") + end + QStringLiteral("Erika;Beispiel;") +
         leadingZeroSamplePIN() + QStringLiteral(";nein") + end;
}

// Records may be shorter than the header. If the PIN is column 2 and the record has two cells, 2
// >= 2 yields an empty text, the same as for an absent column.
QString cellValue(DriverCSVField field, const ColumnMap &columns, const QStringList &record) {
  const auto column = columns.constFind(field);
  if (column == columns.constEnd() || *column >= record.size()) return QString();
  return trimmedCSVCell(record[*column]);
}

} // namespace DriverCSVParser
