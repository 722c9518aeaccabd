#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The 25 columns a vehicle file may carry, in the order of the template, the export and the
// recognised-columns list.
enum class VehicleCSVField {
  name,
  licensePlate,
  currentMileage,
  manufacturer,
  model,
  modelYear,
  fuelType,
  transmission,
  powerKW,
  vehicleType,
  authorizedWorkshop,
  serviceIntervalMonths,
  serviceIntervalMileage,
  lastServiceDate,
  lastServiceMileage,
  inspectionDate,
  inspectionMileage,
  tuvDueDate,
  tuvAppointmentDate,
  leaseStartDate,
  leaseEndDate,
  leaseStartMileage,
  leaseTotalMileage,
  reminderEmail,
  reminderSMS,
};

namespace vehiclecsvfield {
inline constexpr int kCount = 25;
const std::array<VehicleCSVField, kCount> &allFields();
// The German column title.
QString header(VehicleCSVField field);
// The API key, which is also the field's raw value.
QString apiKey(VehicleCSVField field);
// The field of an API key; nothing for any other text.
std::optional<VehicleCSVField> fromAPIKey(const QString &key);
// The normalised title, the normalised API key, then the further header forms.
QStringList aliases(VehicleCSVField field);
bool isRequired(VehicleCSVField field);
// The cell of the vehicle export for this column.
QString exportValue(VehicleCSVField field, const Vehicle &vehicle);
} // namespace vehiclecsvfield

struct VehicleCSVRow {
  int id = 0; // the line as the import reports it: the header is 1
  QString name;
  QString licensePlate;
  std::optional<qint64> currentMileage;
  QJsonObject payload;
  QStringList issues;

  bool isValid() const { return issues.isEmpty(); }
};

namespace VehicleCSVParser {

struct Result {
  QList<VehicleCSVRow> rows;
  QList<VehicleCSVField> recognizedColumns;
  QStringList ignoredColumns;
  std::optional<QString> fileError;
};

// Field → position of its column in the header.
using ColumnMap = QHash<VehicleCSVField, qsizetype>;

// Checks every row of the decoded file; never stops at a bad row. `existingPlateKeys` holds
// the plate key of every vehicle the account already has.
Result parse(const QString &text, const QSet<QString> &existingPlateKeys);
// Upper-cased, letters and numbers only: "HH-AB 123" and "hh ab123" share a key.
QString plateKey(const QString &plate);
// The record's cell in the field's column, trimmed; empty without such a column or cell.
QString cellValue(VehicleCSVField field, const ColumnMap &columns, const QStringList &record);
// "45.000 km" → 45000, "110 kW" → 110; fractions and words read nothing.
std::optional<qint64> parseInteger(const QString &text);
// "dd.MM.yyyy", "d.M.yyyy" or "yyyy-MM-dd" → "yyyy-MM-dd"; impossible dates read nothing.
std::optional<QString> parseDate(const QString &text);
// The header line and one sample row, LF-separated, without byte-order mark.
QString templateCSV();

} // namespace VehicleCSVParser
