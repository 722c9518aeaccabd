#pragma once

#include "dovid/importexport/csvtokenizer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The four columns of a driver file, in the order they are listed everywhere.
enum class DriverCSVField { firstName, lastName, pin, active };

namespace drivercsvfield {
const std::array<DriverCSVField, 4> &allFields();
QString rawValue(DriverCSVField field); // the service's JSON key
std::optional<DriverCSVField> fromRawValue(const QString &value);
QString title(DriverCSVField field);
// The accepted header texts, already normalised.
QStringList headerAliases(DriverCSVField field);
} // namespace drivercsvfield

struct DriverCSVRow {
  int id = 0; // the line: the header record is 1
  QString firstName;
  QString lastName;
  QString pin; // as written: leading zeros stay
  bool isActive = true;
  QStringList issues;

  bool isValid() const { return issues.isEmpty(); }
};

namespace DriverCSVParser {

struct Result {
  QList<DriverCSVRow> rows;
  QList<DriverCSVField> recognizedColumns;
  QStringList ignoredColumns;
  std::optional<QString> fileError;
};

using ColumnMap = QHash<DriverCSVField, qsizetype>;

// Checks every row against the driver API's rules and against duplicates in the file, among
// `existingNameKeys` and among `unclearNameKeys` (drivers sent before whose outcome is unknown).
// With a control, the parse reports its progress and stops when told.
Result parse(const QString &text, const QSet<QString> &existingNameKeys,
             CSVParseControl *control = nullptr, const QSet<QString> &unclearNameKeys = {});
// Both names lower-cased with their white space collapsed, joined by "|".
QString nameKey(const QString &firstName, const QString &lastName);
// Header and two sample rows, each ended by CR LF.
QString templateText();
// The PIN of the second sample row, which shows a leading zero.
QString leadingZeroSamplePIN();
QString cellValue(DriverCSVField field, const ColumnMap &columns, const QStringList &record);

} // namespace DriverCSVParser
