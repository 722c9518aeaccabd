#pragma once

#include "dovid/importexport/csvtokenizer.h"
#include "dovid/vehicledata/vehicle.h"

#include <QByteArray>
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

class QJsonValue;

// A name or plate of the file, kept as the bytes of its cell until it is read, so that checking a
// large file builds no strings for its rows: it reads as the text it stands for, a plate
// upper-cased.
class VehicleCSVText {
public:
  QString toString() const;
  operator QString() const { return toString(); }
  bool isEmpty() const { return m_span.length == 0; }

  friend bool operator==(const VehicleCSVText &text, const QString &string) {
    return text.toString() == string;
  }

private:
  friend class VehicleCSVRowChecker;

  QByteArray m_file; // the buffer the text is a span of; null for a row of no file
  CSVCellSpan m_span;
  bool m_upperCase = false;
};

// The request body of one row. It keeps the checked values, not JSON: texts stay bytes of the
// file until the body is written, so that checking a large file builds no objects per cell.
class VehicleCSVPayload {
public:
  // The body as it is sent.
  QJsonObject toJson() const;
  operator QJsonObject() const { return toJson(); }
  // The value under an API key; undefined for a key the body leaves out.
  QJsonValue value(const QString &key) const;
  bool contains(const QString &key) const;
  qsizetype size() const;

  friend bool operator==(const VehicleCSVPayload &payload, const QJsonObject &object) {
    return payload.toJson() == object;
  }

private:
  friend class VehicleCSVRowChecker;
  static constexpr int kTexts = 7;
  static constexpr int kIntegers = 8;
  static constexpr int kDates = 6;

  QJsonValue fieldValue(VehicleCSVField field) const;

  QByteArray m_file; // the buffer the texts are spans of
  CSVCellSpan m_name;
  CSVCellSpan m_licensePlate; // upper-cased when it is read
  qint64 m_currentMileage = 0;
  std::array<CSVCellSpan, kTexts> m_texts{};
  // The integers the rules allow all fit 32 bits. A bit per integer: empty cell (JSON null),
  // or an unreadable value (left out).
  std::array<qint32, kIntegers> m_integers{};
  quint8 m_nullIntegers = 0;
  quint8 m_leftOutIntegers = 0;
  std::array<quint32, kDates> m_dates{}; // yyyymmdd; 0: left out
  qint8 m_ownership = 0;                 // owned, leased, rental; -1: left out
};

struct VehicleCSVRow {
  int id = 0; // the line as the import reports it: the header is 1
  VehicleCSVText name;
  VehicleCSVText licensePlate;
  std::optional<qint64> currentMileage;
  VehicleCSVPayload payload;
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

// Checks every row of the UTF-8 text; never stops at a bad row. `existingPlateKeys` holds the
// plate key of every vehicle the account already has, `unclearPlateKeys` those of vehicles sent
// before whose outcome is unknown. With a control, the parse reports its progress and stops
// when told.
Result parse(QByteArray utf8, const QSet<QString> &existingPlateKeys,
             CSVParseControl *control = nullptr, const QSet<QString> &unclearPlateKeys = {});
Result parse(const QString &text, const QSet<QString> &existingPlateKeys);
// The record's cell in the field's column, trimmed; empty without such a column or cell.
QString cellValue(VehicleCSVField field, const ColumnMap &columns, const QStringList &record);
// Upper-cased, letters and numbers only: "HH-AB 123" and "hh ab123" share a key.
QString plateKey(const QString &plate);
// "45.000 km" → 45000, "110 kW" → 110; fractions and words read nothing.
std::optional<qint64> parseInteger(const QString &text);
// "dd.MM.yyyy", "d.M.yyyy" or "yyyy-MM-dd" → "yyyy-MM-dd"; impossible dates read nothing.
std::optional<QString> parseDate(const QString &text);
// The header line and one sample row, LF-separated, without byte-order mark.
QString templateCSV();

} // namespace VehicleCSVParser
