/*
 * Sorts drivers into the status filters, matches them against the search text and words the texts
 * of their table cells. The status test in passes() underlies the list and the counts alike, so a
 * count equals the length of its list while the search is blank. The functions keep no state: each
 * result follows from the arguments, plus the system zone where the caller names none.
 */
#include "dovid/drivers/driverfilter.h"

#include "platform/serverdate.h"
#include "platform/usertext.h"

#include <QLocale>

namespace driverfilter {

QList<DriverFilter> allFilters() {
  return {DriverFilter::all, DriverFilter::active, DriverFilter::inactive, DriverFilter::archived};
}

// `all` leaves the switch and shares the final return, which also covers a value outside the enum.
QString rawValue(DriverFilter filter) {
  switch (filter) {
  case DriverFilter::active:
    return QStringLiteral("active");
  case DriverFilter::inactive:
    return QStringLiteral("inactive");
  case DriverFilter::archived:
    return QStringLiteral("archived");
  case DriverFilter::all:
    break;
  }
  return QStringLiteral("all");
}

// Reverses rawValue() by trying the entries of allFilters(), so a filter missing from that list
// cannot be read back. The comparison is exact: "Active" gives nullopt.
std::optional<DriverFilter> fromRawValue(const QString &raw) {
  for (DriverFilter filter : allFilters())
    if (rawValue(filter) == raw) return filter;
  return std::nullopt;
}

QString title(DriverFilter filter) {
  switch (filter) {
  case DriverFilter::active:
    return QStringLiteral("Aktiv");
  case DriverFilter::inactive:
    return QStringLiteral("Inaktiv");
  case DriverFilter::archived:
    return QStringLiteral("Archiviert");
  case DriverFilter::all:
    break;
  }
  return QStringLiteral("Alle");
}

// Archiving outranks activity: a driver who is archived and still active passes `archived` alone.
bool passes(const Driver &driver, DriverFilter filter) {
  switch (filter) {
  case DriverFilter::active:
    return !driver.isArchived() && driver.isActive();
  case DriverFilter::inactive:
    return !driver.isArchived() && !driver.isActive();
  case DriverFilter::archived:
    return driver.isArchived();
  case DriverFilter::all:
    break;
  }
  return !driver.isArchived();
}

namespace {

// Composes accents, so "u" plus a combining diaeresis equals a single "ü". Query and name must
// both go through here, or the same visible text could fail to match.
QString normalised(const QString &text) {
  return text.normalized(QString::NormalizationForm_C);
}

} // namespace

bool matchesFilterAndSearch(const Driver &driver, DriverFilter filter, const QString &searchText) {
  if (!passes(driver, filter)) return false;
  const QString query = normalised(searchText.trimmed());
  if (query.isEmpty()) return true;
  // Each order is searched as one string, so a query may span both names: "anna mü" hits this one,
  // "müller a" the reversed one.
  const QString firstLast = normalised(driver.firstName + QLatin1Char(' ') + driver.lastName);
  if (firstLast.contains(query, Qt::CaseInsensitive)) return true;
  const QString lastFirst = normalised(driver.lastName + QLatin1Char(' ') + driver.firstName);
  return lastFirst.contains(query, Qt::CaseInsensitive);
}

QList<Driver> filtered(const QList<Driver> &drivers, DriverFilter filter, const QString &search) {
  QList<Driver> result;
  for (const Driver &driver : drivers)
    if (matchesFilterAndSearch(driver, filter, search)) result.append(driver);
  return result;
}

int count(const QList<Driver> &drivers, DriverFilter filter) {
  int n = 0;
  for (const Driver &driver : drivers)
    if (passes(driver, filter)) ++n;
  return n;
}

QString driverCountText(const QList<Driver> &drivers) {
  return QString::number(count(drivers, DriverFilter::all)) + QStringLiteral(" Fahrer");
}

QString lastLoginText(const std::optional<QString> &value, const QTimeZone &zone) {
  if (!value || value->isEmpty()) return QStringLiteral("Noch keine Anmeldung");
  const std::optional<QDateTime> date = platform::parseServerTimestamp(*value, zone);
  if (!date) return *value;
  // The format's month and day order is fixed and the quotes keep "Uhr" literal. With a Berlin
  // zone, 13:07 UTC on 5 March 2025 reads "05.03.2025 · 14:07 Uhr".
  return QLocale(QLocale::German, QLocale::Germany)
      .toString(date->toTimeZone(zone), QStringLiteral("dd.MM.yyyy · HH:mm 'Uhr'"));
}

namespace {

// Takes a whole grapheme, so a letter keeps its combining accent. A blank name gives an empty
// string, which leaves initials() with the other name's letter.
QString firstCharacter(const QString &text) {
  return platform::leadingGraphemes(text.trimmed(), 1).toUpper();
}

} // namespace

QString initials(const QString &firstName, const QString &lastName) {
  const QString result = firstCharacter(firstName) + firstCharacter(lastName);
  return result.isEmpty() ? QStringLiteral("?") : result;
}

} // namespace driverfilter
