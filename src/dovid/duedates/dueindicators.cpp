/*
 * Decides which vehicles need attention for service, inspection or leasing, and how urgently.
 * Dates and mileages are first turned into separate findings with a level, a text and an overdue
 * flag; these are then merged into at most one indicator per vehicle and category, and green
 * results are dropped. The page's list and the fleet level both come from indicatorsOf, so they
 * follow the same rules. The last functions rank indicators and rows by level, then overdue, then
 * category or name. Nothing is stored between calls; today's date comes from the clock passed in.
 */
#include "dovid/duedates/dueindicators.h"

#include "dovid/vehicledata/vehicledue.h"

#include <QLocale>
#include <algorithm>
#include <limits>

// The one place that fixes the category order; the table's columns and the tie rule in
// mostUrgentIndicator follow it.
QList<DueCategory> allDueCategories() {
  return {DueCategory::service, DueCategory::inspection, DueCategory::leasing};
}

QString rawValue(DueCategory category) {
  switch (category) {
  case DueCategory::service:
    return QStringLiteral("service");
  case DueCategory::inspection:
    return QStringLiteral("inspection");
  case DueCategory::leasing:
    return QStringLiteral("leasing");
  }
  return {};
}

// The comparison is exact, including case; an unknown text gives no value.
std::optional<DueCategory> dueCategoryFromRaw(const QString &raw) {
  for (DueCategory category : allDueCategories())
    if (rawValue(category) == raw) return category;
  return std::nullopt;
}

std::optional<DueIndicatorStufe> dueIndicatorStufeFromRaw(int raw) {
  // Checked before the cast, which would accept any number: 2 passes, 3 and -1 give no value.
  if (raw < 0 || raw > 2) return std::nullopt;
  return DueIndicatorStufe(raw);
}

// Vehicle 7 with an inspection gives "7-inspection". This is unique within a list because a
// vehicle has at most one indicator per category.
QString DueIndicator::id() const {
  return QString::number(vehicle.id) + QLatin1Char('-') + rawValue(category);
}

namespace {

using Stufe = DueIndicatorStufe;

// Relies on the enum's numbers rising with urgency, as do the comparisons further down.
Stufe higher(Stufe a, Stufe b) {
  return int(b) > int(a) ? b : a;
}

// Kilometres as the user's locale writes them; the magnitude so that the lowest 64-bit value
// has no overflow on negation.
QString groupedMagnitude(qint64 value) {
  const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
  return QLocale().toString(magnitude);
}

// The finding for the kilometres left to the target.
MileageDue mileageFromLeft(qint64 left, qint64 limit, bool leasing) {
  if (left < 0)
    return {Stufe::rot, groupedMagnitude(left) + QStringLiteral(" km überschritten"), true};
  // Reaching the target exactly already counts as overdue, unlike a date, which is overdue only
  // from the day after.
  if (left == 0)
    return {Stufe::rot,
            leasing ? QStringLiteral("Kilometergrenze erreicht")
                    : QStringLiteral("Kilometerziel erreicht"),
            true};
  const QString text =
      leasing ? QStringLiteral("noch ") + groupedMagnitude(left) + QStringLiteral(" Restkilometer")
              : QStringLiteral("noch ") + groupedMagnitude(left) + QStringLiteral(" km");
  // The limit itself is still yellow: with 2000, 2000 km left is gelb and 2001 is grün.
  return {left <= limit ? Stufe::gelb : Stufe::grün, text, false};
}

// No text gives no finding. An unreadable text gives a finding without days, so callers must check
// days before using the level.
std::optional<DateDue> dateFinding(const std::optional<QString> &text, DueCategory category,
                                   const platform::DayClock &clock) {
  if (!text) return std::nullopt;
  DateDue due;
  due.dateText = *text;
  due.days = daysUntilAPIDate(*text, clock);
  if (due.days) {
    const qint64 d = *due.days;
    // Service and leasing turn red on the day itself, inspection already 10 days ahead. Yellow
    // reaches to 30 days, for leasing to 90: with 45 days left, service is green and leasing
    // yellow.
    switch (category) {
    case DueCategory::service:
      due.stufe = d <= 0 ? Stufe::rot : d <= 30 ? Stufe::gelb : Stufe::grün;
      break;
    case DueCategory::inspection:
      due.stufe = d <= 10 ? Stufe::rot : d <= 30 ? Stufe::gelb : Stufe::grün;
      break;
    case DueCategory::leasing:
      due.stufe = d <= 0 ? Stufe::rot : d <= 90 ? Stufe::gelb : Stufe::grün;
      break;
    }
  }
  return due;
}

std::optional<DueIndicator> inspectionIndicator(const Vehicle &vehicle,
                                                const platform::DayClock &clock) {
  const auto date = dateFinding(vehicle.tuvDueDate, DueCategory::inspection, clock);
  // Inspection has no mileage, so the date alone decides: 30 days left gives an indicator, 31
  // none, and neither does a missing or unreadable date.
  if (!date || !date->days || *date->days >= 31) return std::nullopt;
  DueIndicator indicator;
  indicator.vehicle = vehicle;
  indicator.category = DueCategory::inspection;
  indicator.stufe = date->stufe;
  indicator.dueText = formatAPIDateGerman(date->dateText);
  indicator.detail = dueDayText(*date->days);
  indicator.isOverdue = *date->days < 0;
  return indicator;
}

// The indicators of one vehicle, in category order.
QList<DueIndicator> indicatorsOf(const Vehicle &vehicle, const platform::DayClock &clock) {
  QList<DueIndicator> found;
  if (auto service =
          makeDueIndicator(vehicle, DueCategory::service,
                           dateFinding(serviceDueDateText(vehicle), DueCategory::service, clock),
                           serviceMileageDue(vehicle)))
    found.append(std::move(*service));
  if (auto inspection = inspectionIndicator(vehicle, clock)) found.append(std::move(*inspection));
  if (auto leasing = makeDueIndicator(
          vehicle, DueCategory::leasing,
          dateFinding(vehicle.leaseEndDate, DueCategory::leasing, clock), leaseMileageDue(vehicle)))
    found.append(std::move(*leasing));
  return found;
}

} // namespace

std::optional<QString> serviceDueDateText(const Vehicle &vehicle) {
  // A stored date counts as it is, readable or not: it is never replaced by a derived one.
  if (vehicle.nextServiceDate) return vehicle.nextServiceDate;
  // Both values are needed to derive a date. The upper bound protects the cast to int below; zero
  // or negative intervals count as not set.
  if (!vehicle.lastServiceDate || !vehicle.serviceIntervalMonths ||
      *vehicle.serviceIntervalMonths <= 0 ||
      *vehicle.serviceIntervalMonths > std::numeric_limits<int>::max())
    return std::nullopt;
  const auto last = parseAPIDate(*vehicle.lastServiceDate);
  if (!last) return std::nullopt;
  // addMonths falls back to the last day of a shorter month: 31 January plus one month gives the
  // end of February.
  const QDate next = last->date().addMonths(int(*vehicle.serviceIntervalMonths));
  if (!next.isValid()) return std::nullopt;
  // Written in the form of a stored date, such as 2031-03-07, because dateFinding reads it back as
  // text.
  return QString::asprintf("%04d-%02d-%02d", next.year(), next.month(), next.day());
}

std::optional<MileageDue> serviceMileageDue(const Vehicle &vehicle) {
  qint64 target = 0;
  // A positive stored target wins; zero or less falls through to last service plus interval. With
  // 45000 + 15000 = 60000 and 58500 driven, 1500 km are left, which is yellow.
  if (vehicle.nextServiceMileage && *vehicle.nextServiceMileage > 0) {
    target = *vehicle.nextServiceMileage;
  } else if (vehicle.lastServiceMileage && *vehicle.lastServiceMileage >= 0 &&
             vehicle.serviceIntervalMileage && *vehicle.serviceIntervalMileage > 0) {
    // A sum beyond 64 bits gives no finding instead of a wrapped target.
    if (__builtin_add_overflow(*vehicle.lastServiceMileage, *vehicle.serviceIntervalMileage,
                               &target))
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  qint64 left = 0;
  if (__builtin_sub_overflow(target, vehicle.currentMileage, &left)) return std::nullopt;
  return mileageFromLeft(left, 2000, false);
}

std::optional<MileageDue> leaseMileageDue(const Vehicle &vehicle) {
  if (!vehicle.leaseStartMileage || !vehicle.leaseTotalMileage || *vehicle.leaseTotalMileage <= 0)
    return std::nullopt;
  qint64 driven = 0;
  if (__builtin_sub_overflow(vehicle.currentMileage, *vehicle.leaseStartMileage, &driven))
    return std::nullopt;
  // A current mileage below the starting one counts as nothing driven. Otherwise, start 20000,
  // total 60000 and current 79500 give 59500 driven and 500 left, which is yellow.
  driven = std::max<qint64>(0, driven);
  qint64 left = 0;
  if (__builtin_sub_overflow(*vehicle.leaseTotalMileage, driven, &left)) return std::nullopt;
  return mileageFromLeft(left, 1000, true);
}

QString dueDayText(qint64 days) {
  // One day and today have their own wording, so the number form starts at two: -3 gives "seit 3
  // Tagen überfällig".
  if (days <= -2) return QStringLiteral("seit %1 Tagen überfällig").arg(-days);
  if (days == -1) return QStringLiteral("seit 1 Tag überfällig");
  if (days == 0) return QStringLiteral("heute fällig");
  if (days == 1) return QStringLiteral("morgen fällig");
  return QStringLiteral("in %1 Tagen").arg(days);
}

// A readable date leads and the mileage is added to it; without one the mileage stands alone. If
// neither is above green, there is no indicator.
std::optional<DueIndicator> makeDueIndicator(const Vehicle &vehicle, DueCategory category,
                                             const std::optional<DateDue> &date,
                                             const std::optional<MileageDue> &mileage) {
  DueIndicator indicator;
  indicator.vehicle = vehicle;
  indicator.category = category;
  if (date && date->days) {
    indicator.stufe = mileage ? higher(date->stufe, mileage->stufe) : date->stufe;
    // Tested only after merging, so that mileage can lift a green date: 45 days left with 1500 km
    // to go is a yellow service indicator that shows the date.
    if (indicator.stufe == Stufe::grün) return std::nullopt;
    indicator.dueText = formatAPIDateGerman(date->dateText);
    indicator.detail = dueDayText(*date->days);
    if (mileage) indicator.detail += QStringLiteral(" · ") + mileage->text;
    // Either side is enough. A date due today is red but not overdue.
    indicator.isOverdue = *date->days < 0 || (mileage && mileage->isOverdue);
    return indicator;
  }
  // Also reached with an unreadable date, whose text is then not shown.
  if (!mileage || mileage->stufe == Stufe::grün) return std::nullopt;
  indicator.stufe = mileage->stufe;
  indicator.dueText = mileage->text;
  indicator.detail = category == DueCategory::leasing ? QStringLiteral("Vertragslaufleistung")
                                                      : QStringLiteral("Service nach Kilometern");
  indicator.isOverdue = mileage->isOverdue;
  return indicator;
}

// Keeps the order of the vehicles, with each one's categories in sequence.
QList<DueIndicator> dueIndicators(const QList<Vehicle> &vehicles, const platform::DayClock &clock) {
  QList<DueIndicator> result;
  for (const Vehicle &vehicle : vehicles)
    result.append(indicatorsOf(vehicle, clock));
  return result;
}

VehicleDueLevel fleetDueLevel(const QList<Vehicle> &vehicles, const platform::DayClock &clock) {
  Stufe worst = Stufe::grün;
  for (const Vehicle &vehicle : vehicles)
    for (const DueIndicator &indicator : indicatorsOf(vehicle, clock))
      worst = higher(worst, indicator.stufe);
  // No vehicles, or none with an indicator, leave the level at green, which is reported as none.
  return worst == Stufe::rot    ? VehicleDueLevel::rot
         : worst == Stufe::gelb ? VehicleDueLevel::gelb
                                : VehicleDueLevel::none;
}

// Two red indicators of which only leasing is overdue give leasing; if both are overdue, the
// earlier category stays. An empty map gives no value.
std::optional<DueIndicator> mostUrgentIndicator(const QMap<DueCategory, DueIndicator> &indicators) {
  std::optional<DueIndicator> best;
  for (const DueCategory category : allDueCategories()) {
    const auto it = indicators.constFind(category);
    if (it == indicators.constEnd()) continue;
    // Categories are visited in their order, so a later one wins only when strictly more
    // urgent.
    if (!best || int(it->stufe) > int(best->stufe) ||
        (it->stufe == best->stufe && it->isOverdue && !best->isOverdue))
      best = *it;
  }
  return best;
}

QCollator dueRowNameCollator() {
  // Takes the default locale at the time of the call, so a collator kept longer does not follow a
  // later change.
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

// Rows equal in level, overdue state and name give false in both directions, as a sort requires,
// so a stable sort leaves them in their order.
bool dueRowComesBefore(const VehicleDueRow &a, const VehicleDueRow &b, const QCollator &collator) {
  const auto urgentA = mostUrgentIndicator(a.indicators);
  const auto urgentB = mostUrgentIndicator(b.indicators);
  // A row without an indicator ranks as level 0 and cannot come before a yellow or red one.
  const int levelA = urgentA ? int(urgentA->stufe) : 0;
  const int levelB = urgentB ? int(urgentB->stufe) : 0;
  if (levelA != levelB) return levelA > levelB;
  const bool overdueA = urgentA && urgentA->isOverdue;
  const bool overdueB = urgentB && urgentB->isOverdue;
  if (overdueA != overdueB) return overdueA;
  return collator.compare(a.vehicle.name, b.vehicle.name) < 0;
}
