/*
 * Turns reminder previews and damage reports into the sorted rows of the action centre.
 * buildDashboardActionItems pairs a preview with its vehicle, passes it to the inspection, service
 * and leasing builders, appends the damages and sorts the result. A builder returns nothing when
 * its subject needs no attention, so a preview yields at most three items. Level and sortKey, both
 * set by the builders, decide the place of an item. vehicleAttentionLevel runs the same path for a
 * single vehicle, so its answer follows the same limits as the rows.
 */
#include "dovid/dashboard/actionitems.h"

#include "dovid/dashboard/dashboardnumbers.h"
#include "dovid/tripdata/trip.h"
#include "dovid/vehicledata/vehicledue.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace {

// Items without a day count, and the contract-kilometre items, come after every day count.
constexpr qint64 kNoDayKey = (qint64(1) << 62) - 1;
// Level is compared before the key, so this one puts a used-up contract last among the act-now
// items, while the warning key below puts its item last among the review items, even after
// kNoDayKey.
constexpr qint64 kContractReachedKey = qint64(1) << 62;
constexpr qint64 kContractWarningKey = (qint64(1) << 62) + 1;

using dashboardnumbers::negate;

// The prefix in `id` keeps the items of one vehicle apart, e.g. "tuv-7" and "service-7". Level,
// texts and sort key are left for the caller to fill in.
DashboardActionItem previewItem(const VehicleReminderPreview &preview, const QString &id,
                                VehicleDetailDestination destination) {
  DashboardActionItem item;
  item.id = id + QString::number(preview.vehicleID);
  item.vehicleName = preview.vehicleName;
  item.licensePlate = preview.licensePlate;
  item.target = {DashboardActionTarget::Vehicle{preview.vehicleID, destination}};
  return item;
}

void makeActNow(DashboardActionItem &item) {
  item.level = DashboardActionLevel::actNow;
  item.status = TelmokarStatus::overdue;
}

void makeReview(DashboardActionItem &item) {
  item.level = DashboardActionLevel::review;
  item.status = TelmokarStatus::warning;
}

// The fixed German locale groups with dots whatever the system locale is: 12500 becomes "12.500".
QString groupedNumber(qint64 value) {
  return QLocale(QLocale::German, QLocale::Germany).toString(value);
}

} // namespace

namespace actiontexts {

// Dative form, for use after "in" and "seit". A count standing alone needs dayCount, whose plural
// is "Tage".
QString dayPhrase(qint64 days) {
  return days == 1 ? QStringLiteral("1 Tag") : QString::number(days) + QStringLiteral(" Tagen");
}

QString dayCount(qint64 days) {
  return days == 1 ? QStringLiteral("1 Tag") : QString::number(days) + QStringLiteral(" Tage");
}

// Without a day count the text is empty, which leaves the meta of an item blank. Zero is tested
// first, as it would otherwise read "in 0 Tagen".
QString duePhrase(std::optional<qint64> days) {
  if (!days) return {};
  if (*days == 0) return QStringLiteral("heute");
  return QStringLiteral("in ") + dayPhrase(*days);
}

// A missing day count still gives a full sentence, because a reminder can be active without a
// known date: "Hauptuntersuchung: Erinnerung aktiv". With 5 days it reads "Hauptuntersuchung in 5
// Tagen fällig".
QString dueSentence(const QString &subject, std::optional<qint64> days) {
  if (!days) return subject + QStringLiteral(": Erinnerung aktiv");
  if (*days == 0) return subject + QStringLiteral(" heute fällig");
  return subject + QStringLiteral(" in ") + dayPhrase(*days) + QStringLiteral(" fällig");
}

QString kilometreText(qint64 kilometres) {
  return groupedNumber(kilometres) + QStringLiteral(" km");
}

} // namespace actiontexts

using namespace actiontexts;

// The branches run from most to least urgent and rely on that order: below 0 is overdue, 0 to 10
// is urgent, 11 to 30 is review. Beyond 30 days, or without a date, only the reminder flag brings
// an item. So 10 days gives "TÜV dringend", 11 gives "TÜV bald fällig", and 45 without the flag
// gives nothing.
std::optional<DashboardActionItem> inspectionActionItem(const VehicleReminderPreview &preview) {
  const std::optional<qint64> t = preview.tuvDays;
  const bool reminder = preview.tuvReminderDue;
  DashboardActionItem item =
      previewItem(preview, QStringLiteral("tuv-"), VehicleDetailDestination::inspection);
  item.category = QStringLiteral("TÜV");
  item.systemImage = QStringLiteral("checkmark.seal");
  item.actionTitle = QStringLiteral("Fahrzeug öffnen");
  if (t && *t < 0) {
    makeActNow(item);
    item.title = QStringLiteral("TÜV überfällig");
    item.detail = QStringLiteral("Hauptuntersuchung seit ") + dayPhrase(negate(*t)) +
                  QStringLiteral(" überfällig");
    item.meta = dayCount(negate(*t));
    // The negative count is kept as the key, so the longest overdue comes first: -20 sorts before
    // -3, and both before an item due today.
    item.sortKey = *t;
  } else if (t && *t <= 10) {
    makeActNow(item);
    item.title = QStringLiteral("TÜV dringend");
    item.detail = dueSentence(QStringLiteral("Hauptuntersuchung"), t);
    item.meta = duePhrase(t);
    item.sortKey = *t;
  } else if (t && (*t <= 30 || reminder)) {
    makeReview(item);
    item.title = QStringLiteral("TÜV bald fällig");
    item.detail = dueSentence(QStringLiteral("Hauptuntersuchung"), t);
    item.meta = duePhrase(t);
    item.sortKey = *t;
  } else if (!t && reminder) {
    makeReview(item);
    item.title = QStringLiteral("TÜV bald fällig");
    item.detail = dueSentence(QStringLiteral("Hauptuntersuchung"), std::nullopt);
    // No date means no meta text and a key behind all dated review items.
    item.sortKey = kNoDayKey;
  } else {
    return std::nullopt;
  }
  return item;
}

// Service can fall due by date or by distance. An overrun of either one is handled first and
// returns early, so the later part deals only with values that are missing, zero or positive.
std::optional<DashboardActionItem> serviceActionItem(const VehicleReminderPreview &preview) {
  const std::optional<qint64> d = preview.serviceDateDays;
  const std::optional<qint64> m = preview.serviceRemainingMileage;
  const std::optional<qint64> f = preview.serviceMileageForecastDays;
  DashboardActionItem item =
      previewItem(preview, QStringLiteral("service-"), VehicleDetailDestination::service);
  item.category = QStringLiteral("Service");
  item.systemImage = QStringLiteral("wrench.and.screwdriver");
  item.actionTitle = QStringLiteral("Fahrzeug öffnen");

  const bool daysOver = d && *d < 0;
  const bool kilometresOver = m && *m < 0;
  if (daysOver || kilometresOver) {
    makeActNow(item);
    item.title = QStringLiteral("Service überfällig");
    QStringList parts;
    if (daysOver)
      parts << QStringLiteral("seit ") + dayPhrase(negate(*d)) + QStringLiteral(" überfällig");
    if (kilometresOver)
      parts << QStringLiteral("Intervall um ") + kilometreText(negate(*m)) +
                   QStringLiteral(" überschritten");
    // With -4 days and -1200 km this reads "Service seit 4 Tagen überfällig · Intervall um 1.200
    // km überschritten". At least one part exists here, because one of the two flags is set.
    item.detail = QStringLiteral("Service ") + parts.join(QStringLiteral(" · "));
    item.meta = daysOver ? dayCount(negate(*d)) : kilometreText(negate(*m));
    // A pure distance overrun has no day count. Key 0 ranks it with the items due today, after
    // those already overdue by days.
    item.sortKey = daysOver ? *d : 0;
    return item;
  }
  // A low remaining distance alone does not bring an item; it takes a date within 30 days or the
  // reminder flag.
  if (!((d && *d <= 30) || preview.serviceReminderDue)) return std::nullopt;

  // Date and distance are judged together here, so a review item can move up to act-now because of
  // either value. The title follows this level, not the day count alone.
  const TelmokarStatus urgency = maintenanceDueStatus(d, m);
  if (urgency == TelmokarStatus::critical || urgency == TelmokarStatus::overdue) {
    makeActNow(item);
    item.title = QStringLiteral("Service dringend");
  } else {
    makeReview(item);
    item.title = QStringLiteral("Service bald fällig");
  }
  QStringList parts;
  if (d)
    parts << (*d == 0 ? QStringLiteral("heute fällig")
                      : QStringLiteral("in ") + dayPhrase(*d) + QStringLiteral(" fällig"));
  if (m) parts << QStringLiteral("noch ") + kilometreText(*m);
  // The forecast is not part of the detail. If neither date nor distance is known, the reminder
  // flag must have brought the item, and the text says just that.
  item.detail = parts.isEmpty() ? QStringLiteral("Serviceerinnerung aktiv")
                                : QStringLiteral("Service ") + parts.join(QStringLiteral(" · "));
  // A real date wins over the forecast, and the forecast over the bare distance; "ca." marks the
  // estimate. With no date, a forecast of 12 days and 800 km left, the detail is "Service noch 800
  // km", the meta "ca. in 12 Tagen" and the key 12.
  if (d)
    item.meta = duePhrase(d);
  else if (f)
    item.meta = QStringLiteral("ca. ") + duePhrase(f);
  else if (m)
    item.meta = kilometreText(*m);
  // Same preference as the meta, except that a distance is no day count and must not be used as a
  // key; such an item goes behind the dated ones.
  item.sortKey = d ? *d : f ? *f : kNoDayKey;
  return item;
}

// Checks the end of the lease first and the contract kilometres second, and returns the first that
// applies. A vehicle therefore has at most one leasing item, and an end date within 90 days takes
// precedence over the kilometres.
std::optional<DashboardActionItem> leasingActionItem(const VehicleReminderPreview &preview,
                                                     const std::optional<Vehicle> &vehicle) {
  // The dereferences further down depend on this flag: it is true only if the vehicle is known and
  // both the total and the start mileage are present.
  const bool contractKilometres = vehicle && vehicle->leaseTotalMileage &&
                                  *vehicle->leaseTotalMileage > 0 && vehicle->leaseStartMileage;
  // A known vehicle with neither an end date nor contract kilometres gets no leasing item,
  // whatever the preview says. An unknown vehicle passes, and is then judged by the days of the
  // preview alone.
  if (vehicle && !vehicle->leaseEndDate && !contractKilometres) return std::nullopt;

  const std::optional<qint64> l = preview.leaseDays;
  DashboardActionItem item =
      previewItem(preview, QStringLiteral("lease-time-"), VehicleDetailDestination::leasing);
  item.category = QStringLiteral("Leasing");
  item.actionTitle = QStringLiteral("Fahrzeug anzeigen");
  if (l && *l < 0) {
    makeActNow(item);
    item.title = QStringLiteral("Leasing abgelaufen");
    item.detail = QStringLiteral("Leasingende seit ") + dayPhrase(negate(*l)) +
                  QStringLiteral(" überschritten");
    item.meta = dayCount(negate(*l));
    item.systemImage = QStringLiteral("calendar.badge.exclamationmark");
    item.sortKey = *l;
    return item;
  }
  if (l && *l == 0) {
    makeActNow(item);
    item.title = QStringLiteral("Leasing endet heute");
    item.detail = QStringLiteral("Vertragsende heute erreicht");
    item.meta = QStringLiteral("heute");
    item.systemImage = QStringLiteral("calendar.badge.exclamationmark");
    item.sortKey = 0;
    return item;
  }
  // 90 days is still a review item; from 91 days, or without a day count, the contract kilometres
  // decide.
  if (l && *l <= 90) {
    makeReview(item);
    item.title = QStringLiteral("Leasingende naht");
    item.detail = dueSentence(QStringLiteral("Leasingende"), l);
    item.meta = duePhrase(l);
    item.systemImage = QStringLiteral("calendar.badge.clock");
    item.sortKey = *l;
    return item;
  }

  // Must stay ahead of the calculation below, which reads the vehicle and its lease values without
  // further checks.
  if (!contractKilometres) return std::nullopt;
  const qint64 driven =
      dashboardnumbers::subtract(vehicle->currentMileage, *vehicle->leaseStartMileage);
  // Driven distance is floored at 0, so an odometer below the start mileage cannot raise the
  // remainder above the contract total. Example: start 10,000, now 49,200 and total 40,000 give
  // 39,200 driven and 800 remaining, which is a review item.
  const qint64 remaining =
      dashboardnumbers::subtract(*vehicle->leaseTotalMileage, std::max<qint64>(driven, 0));
  if (remaining > 1000) return std::nullopt;
  // Replaces the "lease-time-" id, so a kilometre item is not taken for the date item of the same
  // vehicle.
  item.id = QStringLiteral("lease-km-") + QString::number(preview.vehicleID);
  if (remaining >= 1) {
    makeReview(item);
    item.title = QStringLiteral("Vertrags-km Vorwarnung");
    item.detail = QStringLiteral("noch ") + groupedNumber(remaining) +
                  QStringLiteral(" km bis Vertragslaufleistung");
    // Here the day count is missing or above 90, so the meta is empty or a text such as "in 120
    // Tagen".
    item.meta = duePhrase(l);
    item.systemImage = QStringLiteral("gauge.with.dots.needle.50percent");
    item.sortKey = kContractWarningKey;
  } else {
    makeActNow(item);
    item.title = remaining == 0 ? QStringLiteral("Vertrags-km erreicht")
                                : QStringLiteral("Vertrags-km überschritten");
    item.detail = remaining == 0 ? QStringLiteral("Vertragslaufleistung erreicht")
                                 : QStringLiteral("über Vertragslaufleistung");
    // The remainder is 0 or negative here, so the meta shows the excess: -250 becomes "250 km",
    // and an exactly used-up contract shows "0 km".
    item.meta = kilometreText(negate(remaining));
    item.systemImage = QStringLiteral("gauge.with.dots.needle.67percent");
    item.sortKey = kContractReachedKey;
  }
  return item;
}

// Only the states "open" and "in_progress" give an item. Its level is review in both cases, so a
// damage does not appear among the act-now rows.
std::optional<DashboardActionItem> damageActionItem(const DamageManagementItem &damage,
                                                    const QTimeZone &zone) {
  const bool open = damage.status == QStringLiteral("open");
  if (!open && damage.status != QStringLiteral("in_progress")) return std::nullopt;
  DashboardActionItem item;
  item.id = QStringLiteral("damage-") + QString::number(damage.id);
  item.level = DashboardActionLevel::review;
  item.actionTitle = QStringLiteral("Schäden anzeigen");
  item.target = {DashboardActionTarget::Damages{damage.vehicleID}};
  item.vehicleName = damage.vehicleName;
  item.licensePlate = damage.licensePlate;
  if (damage.damageType == QStringLiteral("exterior"))
    item.category = QStringLiteral("Außenschaden");
  else if (damage.damageType == QStringLiteral("technical"))
    item.category = QStringLiteral("Technischer Schaden");
  else
    item.category = QStringLiteral("Schaden");
  item.title = open ? QStringLiteral("Schaden offen") : QStringLiteral("Schaden in Bearbeitung");
  item.status = open ? TelmokarStatus::open : TelmokarStatus::inProgress;
  // These are ranks, not days: open damages come before those in progress, both after review items
  // due in under 1000 days and ahead of kNoDayKey.
  item.sortKey = open ? 1000 : 2000;
  // Without a usable description the text is made from the category and the report date, so the
  // category must be set before this step.
  item.detail =
      damage.trimmedDescription().value_or(item.category + QStringLiteral(" gemeldet am ") +
                                           formatServerDateTime(damage.createdAt, zone));
  item.meta = damage.statusText();
  item.systemImage = damage.damageType == QStringLiteral("technical")
                         ? QStringLiteral("wrench.and.screwdriver.fill")
                         : QStringLiteral("car.side.rear.open");
  return item;
}

QList<DashboardActionItem> buildDashboardActionItems(const QList<VehicleReminderPreview> &previews,
                                                     const QList<DamageManagementItem> &damages,
                                                     const QList<Vehicle> &vehicles,
                                                     const QTimeZone &zone) {
  // Maps a vehicle id to its index, which avoids a search of the list for each preview. The
  // contains check keeps the first entry when an id repeats.
  QHash<qint64, qsizetype> vehicleAt;
  for (qsizetype i = 0; i < vehicles.size(); ++i)
    if (!vehicleAt.contains(vehicles[i].id)) vehicleAt.insert(vehicles[i].id, i);

  QList<DashboardActionItem> items;
  for (const VehicleReminderPreview &preview : previews) {
    // Stays empty when the preview names a vehicle that is not in the list; leasingActionItem
    // accepts that.
    std::optional<Vehicle> vehicle;
    if (const auto it = vehicleAt.constFind(preview.vehicleID); it != vehicleAt.cend())
      vehicle = vehicles[*it];
    // The order in this list is the order shown for equal keys, since the sort below is stable.
    for (auto item : {inspectionActionItem(preview), serviceActionItem(preview),
                      leasingActionItem(preview, vehicle)})
      if (item) items.append(std::move(*item));
  }
  for (const DamageManagementItem &damage : damages)
    if (auto item = damageActionItem(damage, zone)) items.append(std::move(*item));

  std::stable_sort(items.begin(), items.end(),
                   [](const DashboardActionItem &a, const DashboardActionItem &b) {
                     // Keys count only within one level: an act-now item with kContractReachedKey
                     // still precedes a review item with key 11.
                     if (a.level != b.level) return a.level == DashboardActionLevel::actNow;
                     return a.sortKey < b.sortKey;
                   });
  return items;
}

// Passes only the previews of this vehicle through the builder. One act-now item is enough for
// actNow; otherwise the presence of an item means review.
VehicleAttentionLevel vehicleAttentionLevel(const Vehicle &vehicle,
                                            const QList<VehicleReminderPreview> &previews) {
  QList<VehicleReminderPreview> own;
  for (const VehicleReminderPreview &preview : previews)
    if (preview.vehicleID == vehicle.id) own.append(preview);
  const QList<DashboardActionItem> items = buildDashboardActionItems(own, {}, {vehicle});
  if (items.isEmpty()) return VehicleAttentionLevel::none;
  const bool actNow =
      std::any_of(items.cbegin(), items.cend(), [](const DashboardActionItem &item) {
        return item.level == DashboardActionLevel::actNow;
      });
  return actNow ? VehicleAttentionLevel::actNow : VehicleAttentionLevel::review;
}
