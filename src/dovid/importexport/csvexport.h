#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The CSV exports: ";"-separated UTF-8 with a byte-order mark, CR LF after every line.

// A cell as written: a text a spreadsheet would run as a formula ("=", "+", "@", a "-" that
// does not begin a plain number, a leading tab or CR) gets a leading "'"; a cell with ";", a
// double quote, a line break or a space at either end is quoted, and so is one that begins
// with a mark or ends with a prepended mark, with a space that keeps the mark off the quote
// (platform::csvCell). The files are written whole (platform::csvText), so that the import
// reads every cell back as it was.
QString csvEscapedCell(const QString &text);
// "yyyy-MM-dd…" → "dd.MM.yyyy"; a missing or short text gives an empty cell.
QString csvExportDate(const std::optional<QString> &text);
// Today as "yyyy-MM-dd", for the proposed file names.
QString exportFileDateStamp();
// The 25 import columns, then "Nächster Service" and "Nächster Service km", one line per
// vehicle in plate order.
QByteArray vehicleCSVData(const QList<Vehicle> &vehicles);

namespace DriverCSVExport {

// One driver as the service lists it; no PIN, nothing else is exported.
struct Driver {
  QString firstName;
  QString lastName;
  bool active = false;
  std::optional<QString> archivedAt;

  static std::optional<Driver> fromJson(const QJsonObject &object);
};

// Last name, then first name; "ja" for an active driver without archive date.
QByteArray csvData(const QList<Driver> &drivers);

} // namespace DriverCSVExport
