#pragma once

#include "dovid/drivers/driver.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

// The four chips above the driver table. "Alle" leaves archived drivers out: they are reached
// only through "Archiviert".
enum class DriverFilter { all, active, inactive, archived };

namespace driverfilter {

QList<DriverFilter> allFilters();
QString rawValue(DriverFilter filter);
std::optional<DriverFilter> fromRawValue(const QString &raw);
QString title(DriverFilter filter);

bool passes(const Driver &driver, DriverFilter filter);
// The filter, then the trimmed query against "first last" or "last first", case-insensitive
// but with accents significant.
bool matchesFilterAndSearch(const Driver &driver, DriverFilter filter, const QString &searchText);
QList<Driver> filtered(const QList<Driver> &drivers, DriverFilter filter, const QString &search);
int count(const QList<Driver> &drivers, DriverFilter filter);
// "1 Fahrer", "0 Fahrer", "12 Fahrer": the non-archived drivers.
QString driverCountText(const QList<Driver> &drivers);

// The last-login cell: "Noch keine Anmeldung", "05.03.2025 · 14:07 Uhr" in `zone` (where times
// without an offset are read too), or the server's text unchanged when it is no time stamp.
QString lastLoginText(const std::optional<QString> &value,
                      const QTimeZone &zone = QTimeZone::systemTimeZone());

// "A" + "M" from " anna " and "müller"; "?" when neither name gives a letter.
QString initials(const QString &firstName, const QString &lastName);

} // namespace driverfilter
