/*
 * Turns the due dates stored on vehicles into a sorted list and picks from it the earliest one of
 * each kind. parseDueDate() decides which texts count as dates, dashboardDueItems() builds and
 * sorts the items, and upcomingEvents() adds the wording and the status, both worked out from the
 * days left on the given clock. No state is kept between calls.
 */
#include "dovid/dashboard/operationsevents.h"

#include "platform/serverdate.h"

#include <QTimeZone>
#include <algorithm>

std::optional<QDateTime> parseDueDate(const std::optional<QString> &text) {
  if (!text || text->isEmpty()) return std::nullopt;
  // Narrower than the service's reader: seconds without a fraction, and an offset only as
  // "Z" (20 characters) or "+01:00" (25).
  const qsizetype size = text->size();
  // Index 19 is the first character after the seconds, and the size test before it keeps the
  // access in range. "2025-06-01T10:00:00.5Z" fails on the dot, and an offset written "+0100"
  // fails on its length of 24.
  if (size > 19 && (text->at(19) == u'.' || (size != 20 && size != 25))) return std::nullopt;
  return platform::parseServerDate(*text, QTimeZone::utc());
}

QList<DashboardDueItem> dashboardDueItems(const QList<Vehicle> &vehicles) {
  QList<DashboardDueItem> items;
  for (const Vehicle &vehicle : vehicles) {
    // The fields are references into the current vehicle, so the table must not outlive this pass
    // of the loop.
    const struct {
      const std::optional<QString> &field;
      const char *prefix;
      QString type;
      AppSection section;
    } kinds[] = {
        {vehicle.nextServiceDate, "service-", QStringLiteral("Service"), AppSection::service},
        {vehicle.tuvDueDate, "tuv-", QStringLiteral("TÜV"), AppSection::inspection},
        {vehicle.leaseEndDate, "lease-", QStringLiteral("Leasing"), AppSection::leasing},
    };
    for (const auto &kind : kinds) {
      const std::optional<QDateTime> date = parseDueDate(kind.field);
      // A missing or unreadable date yields no item. This check also makes it valid to dereference
      // the field for the id below.
      if (!date) continue;
      items.append({QString::fromLatin1(kind.prefix) + QString::number(vehicle.id) +
                        QLatin1Char('-') + *kind.field,
                    kind.type, vehicle.id, vehicle.name, vehicle.licensePlate, *date,
                    kind.section});
    }
  }
  // Items with the same date keep the order of the vehicles and, within one vehicle, service, TÜV,
  // leasing.
  std::stable_sort(
      items.begin(), items.end(),
      [](const DashboardDueItem &a, const DashboardDueItem &b) { return a.date < b.date; });
  return items;
}

qint64 daysUntilDue(const DashboardDueItem &item, const platform::DayClock &clock) {
  return clock.daysUntil(item.date);
}

QString dueText(qint64 days) {
  if (days <= -2) return QString::number(-days) + QStringLiteral(" Tage überfällig");
  if (days == -1) return QStringLiteral("1 Tag überfällig");
  if (days == 0) return QStringLiteral("Heute fällig");
  if (days == 1) return QStringLiteral("in 1 Tag");
  if (days <= 30) return QStringLiteral("in ") + QString::number(days) + QStringLiteral(" Tagen");
  return QStringLiteral("in ") + QString::number(days / 30) + QStringLiteral(" Monaten");
}

// The limits are inclusive and depend on the section. With 10 days left an inspection is already
// overdue while a service is a warning; with 60 days left a leasing end is a warning and a service
// still okay.
TelmokarStatus dueStatus(AppSection section, qint64 days) {
  const qint64 overdueUpTo = section == AppSection::inspection ? 10 : 0;
  const qint64 warningUpTo = section == AppSection::leasing ? 90 : 30;
  if (days <= overdueUpTo) return TelmokarStatus::overdue;
  if (days <= warningUpTo) return TelmokarStatus::warning;
  return TelmokarStatus::okay;
}

VehicleDetailDestination dueDestination(AppSection section) {
  switch (section) {
  case AppSection::leasing:
    return VehicleDetailDestination::leasing;
  case AppSection::inspection:
    return VehicleDetailDestination::inspection;
  case AppSection::service:
    return VehicleDetailDestination::service;
  default:
    return VehicleDetailDestination::overview;
  }
}

QList<OperationsEvent> upcomingEvents(const QList<Vehicle> &vehicles,
                                      const platform::DayClock &clock) {
  const QList<DashboardDueItem> items = dashboardDueItems(vehicles);
  QList<DashboardDueItem> chosen;
  // These strings must equal the types set in dashboardDueItems(), or a kind silently drops out.
  // Past dates are not filtered, so an overdue item is the earliest of its kind.
  for (const QString &type :
       {QStringLiteral("Service"), QStringLiteral("TÜV"), QStringLiteral("Leasing")}) {
    // The due items are sorted already: the first of a type is its earliest.
    const auto it = std::find_if(items.cbegin(), items.cend(),
                                 [&](const DashboardDueItem &item) { return item.type == type; });
    if (it != items.cend()) chosen.append(*it);
  }
  // The items were gathered kind by kind, so they have to be put in order of date again.
  std::stable_sort(
      chosen.begin(), chosen.end(),
      [](const DashboardDueItem &a, const DashboardDueItem &b) { return a.date < b.date; });
  QList<OperationsEvent> events;
  for (const DashboardDueItem &item : chosen) {
    const qint64 days = daysUntilDue(item, clock);
    events.append({item, dueText(days), dueStatus(item.section, days)});
  }
  return events;
}
