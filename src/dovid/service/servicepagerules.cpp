/*
 * Decides which vehicles the service page shows and how their service state reads in German. The
 * functions keep no state and work only on the values passed in. remainingKilometres is the base:
 * keeps turns its result into a filter decision, which filteredVehicles and count apply to a list,
 * and kilometreLine turns the same result into text and urgency.
 */
#include "dovid/service/servicepagerules.h"

#include "designkit/knowncount.h"
#include "dovid/vehicledata/vehicledue.h"

#include <QLocale>

namespace servicepage {

namespace {
// Uses the default locale's separators: 12500 reads "12.500" under a German one and "12,500" under
// a US English one.
QString grouped(qint64 number) {
  return QLocale().toString(number);
}

bool containsText(const QString &haystack, const QString &query) {
  // Both sides are brought to the composed form, so an "ü" typed as one character also finds one
  // stored as "u" plus a combining mark.
  return haystack.normalized(QString::NormalizationForm_C)
      .contains(query.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}
} // namespace

QList<ServiceFilter> allFilters() {
  return {ServiceFilter::all, ServiceFilter::dueSoon, ServiceFilter::overdue,
          ServiceFilter::missing};
}

QString chipLabel(ServiceFilter filter) {
  switch (filter) {
  case ServiceFilter::all:
    return QStringLiteral("Alle");
  case ServiceFilter::dueSoon:
    return QStringLiteral("Bald");
  case ServiceFilter::overdue:
    return QStringLiteral("Überfällig");
  case ServiceFilter::missing:
    return QStringLiteral("Ohne Intervall");
  }
  return {};
}

// Negative once the target is passed: a target of 30000 gives 1500 at 28500 km and -1000 at 31000
// km. Empty without a target, or when the subtraction does not fit into 64 bits.
std::optional<qint64> remainingKilometres(const Vehicle &vehicle) {
  if (!vehicle.nextServiceMileage) return std::nullopt;
  qint64 remaining = 0;
  if (__builtin_sub_overflow(*vehicle.nextServiceMileage, vehicle.currentMileage, &remaining))
    return std::nullopt;
  return remaining;
}

bool keeps(ServiceFilter filter, const Vehicle &vehicle) {
  const auto remaining = remainingKilometres(vehicle);
  switch (filter) {
  case ServiceFilter::all:
    return true;
  case ServiceFilter::dueSoon:
    // Both ends count: 0 and 2000 km left are due soon, -1 is overdue, and 2001 is kept by the
    // "all" filter alone.
    return remaining && *remaining >= 0 && *remaining <= 2000;
  case ServiceFilter::overdue:
    return remaining && *remaining < 0;
  case ServiceFilter::missing:
    return !vehicle.nextServiceMileage.has_value();
  }
  return false;
}

QList<Vehicle> filteredVehicles(const QList<Vehicle> &vehicles, const QString &searchText,
                                ServiceFilter filter) {
  // Trimming makes a query of blanks the same as no query. Otherwise a match in either name or
  // plate is enough, and the filter must agree as well; the order of the input is kept.
  const QString query = searchText.trimmed();
  QList<Vehicle> result;
  for (const Vehicle &v : vehicles) {
    if (!query.isEmpty() && !containsText(v.name, query) && !containsText(v.licensePlate, query))
      continue;
    if (keeps(filter, v)) result << v;
  }
  return result;
}

// Counts by filter alone; a search text plays no part here.
int count(const QList<Vehicle> &vehicles, ServiceFilter filter) {
  int n = 0;
  for (const Vehicle &v : vehicles)
    if (keeps(filter, v)) ++n;
  return n;
}

QString workshopText(const Vehicle &vehicle) {
  // A missing workshop and one made of blanks both end as the empty name and get the same
  // placeholder.
  const QString name = vehicle.authorizedWorkshop.value_or(QString()).trimmed();
  return name.isEmpty() ? QStringLiteral("Noch keine Werkstatt hinterlegt") : name;
}

KilometreLine kilometreLine(const Vehicle &vehicle) {
  const auto remaining = remainingKilometres(vehicle);
  if (!remaining) return {QStringLiteral("Kein Intervall"), Urgency::secondary};
  if (*remaining < 0)
    return {grouped(-*remaining) + QStringLiteral(" km überfällig"), Urgency::red};
  return {QStringLiteral("noch ") + grouped(*remaining) + QStringLiteral(" km"),
          *remaining <= 2000 ? Urgency::orange : Urgency::secondary};
}

QString nextServiceValue(const Vehicle &vehicle) {
  return vehicle.nextServiceDate ? formatAPIDateGerman(*vehicle.nextServiceDate)
                                 : QStringLiteral("Nicht hinterlegt");
}

QString nextServiceDetail(const Vehicle &vehicle) {
  // The concrete target wins; the interval is shown only when no target is stored.
  if (vehicle.nextServiceMileage)
    return QStringLiteral("bei ") + grouped(*vehicle.nextServiceMileage) + QStringLiteral(" km");
  if (vehicle.serviceIntervalMileage)
    return QStringLiteral("Intervall: ") + grouped(*vehicle.serviceIntervalMileage) +
           QStringLiteral(" km");
  return QStringLiteral("Kein Kilometerziel");
}

QString lastServiceValue(const Vehicle &vehicle) {
  return vehicle.lastServiceDate ? formatAPIDateGerman(*vehicle.lastServiceDate)
                                 : QStringLiteral("Noch kein Eintrag");
}

QString lastServiceDetail(const Vehicle &vehicle) {
  return vehicle.lastServiceMileage ? grouped(*vehicle.lastServiceMileage) + QStringLiteral(" km")
                                    : QStringLiteral("Kein Kilometerstand");
}

QString vehicleCountText(std::optional<qint64> count) {
  // An empty count does not equal 1, so it takes the plural branch, and countText words the
  // unknown number.
  return count == 1 ? QStringLiteral("1 Fahrzeug")
                    : countText(count) + QStringLiteral(" Fahrzeuge");
}

QString headerDateText(const QDateTime &now) {
  return QLocale(QLocale::German, QLocale::Germany)
      .toString(now, QStringLiteral("dd.MM.yyyy · HH:mm"));
}

} // namespace servicepage
