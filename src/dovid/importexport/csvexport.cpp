/*
 * Turns vehicles and drivers into the bytes of a CSV file. Both exports take the same path: they
 * sort a copy of the list with one German collator, build a header record and one record of cells
 * per entry, and hand the lot to fileBytes, which adds the byte-order mark and leaves the quoting
 * to platform::csvText. Cells therefore go into the records raw; escaping them beforehand would
 * escape them twice. Drivers are first decoded by Driver::fromJson, which refuses an object
 * without both names.
 */
#include "dovid/importexport/csvexport.h"

#include "dovid/importexport/vehiclecsv.h"
#include "platform/csvcell.h"

#include <QCollator>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// The order a file browser uses for names: case-insensitive, digit runs by value.
QCollator standardOrder() {
  QCollator collator(QLocale(QLocale::German, QLocale::Germany));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  return collator;
}

// What the fleet import reads back cell for cell, with a byte-order mark for spreadsheets.
QByteArray fileBytes(const QList<QStringList> &records) {
  return kByteOrderMark + platform::csvText(records, platform::CSVCellStyle::reimportable).toUtf8();
}

// "active" never fails the decoding: a Boolean, a non-zero integer, or "1"/"true" as text.
bool activeFlag(const QJsonValue &value) {
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) {
    const double number = value.toDouble();
    // The cast to an integer and back drops a fraction: 2.0 survives it and counts as active,
    // while 0.5 becomes 0, no longer equals itself and counts as inactive.
    return number == static_cast<double>(static_cast<qint64>(number)) && number != 0;
  }
  if (value.isString())
    return value.toString() == QStringLiteral("1") ||
           value.toString().toLower() == QStringLiteral("true");
  return false;
}

} // namespace

QString csvEscapedCell(const QString &text) {
  return platform::csvCell(text, platform::CSVCellStyle::reimportable);
}

QString csvExportDate(const std::optional<QString> &text) {
  // Ten characters are the length of "yyyy-MM-dd"; what follows them, such as a time, is cut off
  // below.
  if (!text || text->size() < 10) return QString();
  const QStringList pieces = text->left(10).split(QLatin1Char('-'), Qt::SkipEmptyParts);
  // "2024-05-01T08:00" gives three pieces and becomes "01.05.2024". "2024/05/01" has no hyphen,
  // gives one piece and goes out whole and unchanged.
  if (pieces.size() != 3) return *text;
  return pieces[2] + QLatin1Char('.') + pieces[1] + QLatin1Char('.') + pieces[0];
}

QString exportFileDateStamp() {
  // The local date, not the UTC one.
  return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QByteArray vehicleCSVData(const QList<Vehicle> &vehicles) {
  QStringList header;
  // Titles here and cells below both walk allFields, which keeps each column's title and values in
  // step.
  for (const VehicleCSVField field : vehiclecsvfield::allFields())
    header << vehiclecsvfield::header(field);
  header << QStringLiteral("Nächster Service") << QStringLiteral("Nächster Service km");

  QList<Vehicle> sorted = vehicles;
  const QCollator collator = standardOrder();
  // Stable, so that vehicles whose plates compare equal, such as two that differ only in case,
  // keep the order of the given list.
  std::stable_sort(sorted.begin(), sorted.end(), [&collator](const Vehicle &a, const Vehicle &b) {
    return collator.compare(a.licensePlate, b.licensePlate) < 0;
  });

  QList<QStringList> records{header};
  for (const Vehicle &vehicle : sorted) {
    QStringList cells;
    for (const VehicleCSVField field : vehiclecsvfield::allFields())
      cells << vehiclecsvfield::exportValue(field, vehicle);
    // These two cells must stay in the order of the two titles added to the header. A vehicle
    // without a value still gets an empty cell, so no line is shorter than the header.
    cells << csvExportDate(vehicle.nextServiceDate)
          << (vehicle.nextServiceMileage ? QString::number(*vehicle.nextServiceMileage)
                                         : QString());
    records << cells;
  }
  return fileBytes(records);
}

namespace DriverCSVExport {

std::optional<Driver> Driver::fromJson(const QJsonObject &object) {
  const QJsonValue first = object.value(QStringLiteral("first_name"));
  const QJsonValue last = object.value(QStringLiteral("last_name"));
  const QJsonValue archived = object.value(QStringLiteral("archived_at"));
  if (!first.isString() || !last.isString()) return std::nullopt;
  Driver driver;
  driver.firstName = first.toString();
  driver.lastName = last.toString();
  driver.active = activeFlag(object.value(QStringLiteral("active")));
  // Absent and null both mean "not archived"; a value of another type refuses the whole driver.
  if (archived.isString())
    driver.archivedAt = archived.toString();
  else if (!archived.isNull() && !archived.isUndefined())
    return std::nullopt;
  return driver;
}

QByteArray csvData(const QList<Driver> &drivers) {
  QList<Driver> sorted = drivers;
  const QCollator collator = standardOrder();
  std::stable_sort(sorted.begin(), sorted.end(), [&collator](const Driver &a, const Driver &b) {
    const int byLast = collator.compare(a.lastName, b.lastName);
    if (byLast != 0) return byLast < 0;
    return collator.compare(a.firstName, b.firstName) < 0;
  });
  QList<QStringList> records{
      {QStringLiteral("Vorname"), QStringLiteral("Nachname"), QStringLiteral("Aktiv")}};
  for (const Driver &driver : sorted) {
    const bool active = driver.active && !driver.archivedAt;
    records << QStringList{driver.firstName, driver.lastName,
                           active ? QStringLiteral("ja") : QStringLiteral("nein")};
  }
  return fileBytes(records);
}

} // namespace DriverCSVExport
