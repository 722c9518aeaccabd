/*
 * Measures how far a vehicle's service, TÜV and leasing limits are from today and from the current
 * mileage, and turns the distance into a status, a colour or a German text. Date texts become
 * midnight UTC and then a day count from the clock; a date that cannot be read counts as unknown,
 * not as overdue. The statuses end in dueStatus, which judges days and kilometres apart and keeps
 * the worse. The colour and the service text look only at the stated next service, while
 * serviceStatus can also derive it from the last service and the interval.
 */
#include "dovid/vehicledata/vehicledue.h"

#include <QLocale>
#include <QTimeZone>

namespace {

// Ranks the statuses for worse(). Neutral falls under the default and ranks lowest, so a known
// verdict beats an unknown one.
int severity(TelmokarStatus status) {
  switch (status) {
  case TelmokarStatus::overdue:
    return 3;
  case TelmokarStatus::warning:
    return 2;
  case TelmokarStatus::okay:
    return 1;
  default:
    return 0;
  }
}

TelmokarStatus worse(TelmokarStatus a, TelmokarStatus b) {
  return severity(b) > severity(a) ? b : a;
}

// Days and kilometres judged with their own thresholds, then combined.
TelmokarStatus dueStatus(std::optional<qint64> days, int dayWarning,
                         std::optional<qint64> kilometres, int kilometreWarning) {
  TelmokarStatus result = TelmokarStatus::neutral;
  // Zero days left is already overdue and the threshold itself still a warning: with dayWarning
  // 30, 0 is overdue, 30 a warning and 31 okay. The kilometres follow the same pattern.
  if (days)
    result = *days <= 0            ? TelmokarStatus::overdue
             : *days <= dayWarning ? TelmokarStatus::warning
                                   : TelmokarStatus::okay;
  // Without kilometres the day verdict stands alone, and it is still neutral when the days are
  // missing too.
  if (!kilometres) return result;
  const TelmokarStatus byKilometres = *kilometres <= 0                  ? TelmokarStatus::overdue
                                      : *kilometres <= kilometreWarning ? TelmokarStatus::warning
                                                                        : TelmokarStatus::okay;
  return worse(result, byKilometres);
}

// Uses the default locale's separators: 12500 reads "12.500" under a German locale.
QString grouped(qint64 value) {
  return QLocale().toString(value);
}

} // namespace

std::optional<QDateTime> parseAPIDate(const QString &text) {
  const auto day = platform::parseServerDay(text);
  if (!day) return std::nullopt;
  return QDateTime(*day, QTime(0, 0), QTimeZone::utc());
}

QString formatAPIDateGerman(const QString &text) {
  const auto day = platform::parseServerDay(text);
  if (!day) return text;
  // Pads with zeros whatever the locale: "2025-03-07" becomes "07.03.2025".
  return QString::asprintf("%02d.%02d.%04d", day->day(), day->month(), day->year());
}

std::optional<qint64> daysUntilDate(const std::optional<QDateTime> &point,
                                    const platform::DayClock &clock) {
  if (!point) return std::nullopt;
  return clock.daysUntil(*point);
}

std::optional<qint64> daysUntilAPIDate(const QString &text, const platform::DayClock &clock) {
  return daysUntilDate(parseAPIDate(text), clock);
}

// With 45 days and 1500 km left the days are okay, but the kilometres are within 2000, so the
// result is a warning.
TelmokarStatus maintenanceDueStatus(std::optional<qint64> days, std::optional<qint64> kilometres) {
  return dueStatus(days, 30, kilometres, 2000);
}

QString Vehicle::mileageText() const {
  return grouped(currentMileage) + QStringLiteral(" km");
}

// The stated date wins; when it is missing or unreadable, the last service plus the interval in
// months takes its place. An interval of zero or less counts as none.
std::optional<QDateTime> Vehicle::nextServiceDueDate() const {
  const Vehicle &vehicle = *this;
  if (vehicle.nextServiceDate) {
    if (auto date = parseAPIDate(*vehicle.nextServiceDate)) return date;
  }
  if (vehicle.lastServiceDate && vehicle.serviceIntervalMonths &&
      *vehicle.serviceIntervalMonths > 0) {
    // addMonths stays within the target month: 31 January plus one month is the last day of
    // February.
    if (const auto last = parseAPIDate(*vehicle.lastServiceDate))
      return last->addMonths(int(*vehicle.serviceIntervalMonths));
  }
  return std::nullopt;
}

// Counts to the stated date only and does not fall back on the interval as nextServiceDueDate
// does.
std::optional<qint64> Vehicle::daysUntilNextService(const platform::DayClock &clock) const {
  const Vehicle &vehicle = *this;
  if (!vehicle.nextServiceDate) return std::nullopt;
  return daysUntilAPIDate(*vehicle.nextServiceDate, clock);
}

namespace {

// Negative once the current mileage has passed the target: target 50000 at 50300 km gives -300.
std::optional<qint64> kilometresLeft(const Vehicle &vehicle) {
  if (!vehicle.nextServiceMileage) return std::nullopt;
  return *vehicle.nextServiceMileage - vehicle.currentMileage;
}
} // namespace

// Either limit passed means red, so both are tested before the near ones. Exactly 0 days or 0 km
// left is orange here, whereas dueStatus calls it overdue.
Vehicle::ServiceColor Vehicle::serviceStatusColor(const platform::DayClock &clock) const {
  const Vehicle &vehicle = *this;
  const auto days = daysUntilNextService(clock);
  const auto left = kilometresLeft(vehicle);
  if (days && *days < 0) return ServiceColor::red;
  if (left && *left < 0) return ServiceColor::red;
  if (days && *days <= 10) return ServiceColor::orange;
  // Without a target mileage the date decides alone: more than 10 days is green, no date is gray.
  if (!left) return days ? ServiceColor::green : ServiceColor::gray;
  return *left < 1000 ? ServiceColor::orange : ServiceColor::green;
}

// The first match wins, so the order is the priority: with the date 3 days past and the mileage
// 200 km over, the text names the 3 days.
QString Vehicle::serviceDueText(const platform::DayClock &clock) const {
  const Vehicle &vehicle = *this;
  const auto days = daysUntilNextService(clock);
  const auto left = kilometresLeft(vehicle);
  if (days && *days == -1) return QStringLiteral("Wartung seit 1 Tag überfällig");
  if (days && *days < -1) return QStringLiteral("Wartung seit %1 Tagen überfällig").arg(-*days);
  if (left && *left < 0)
    return QStringLiteral("Wartung seit %1 km überfällig").arg(grouped(-*left));
  if (days && *days == 0) return QStringLiteral("Wartung heute fällig");
  if (left && *left == 0) return QStringLiteral("Wartung jetzt fällig");
  if (days && *days == 1) return QStringLiteral("Wartung morgen fällig");
  if (days && *days <= 10) return QStringLiteral("Wartung in %1 Tagen").arg(*days);
  // The days are now unknown or more than 10, and known kilometres go before them: 40 days and 800
  // km left gives the text with 800 km.
  if (left) return QStringLiteral("Nächste Wartung in %1 km").arg(grouped(*left));
  if (!days) return QStringLiteral("Keine Servicegrenze");
  return QStringLiteral("Nächste Wartung in %1 Tagen").arg(*days);
}

// One of the two sources is enough. An absent source is unequal to any text, so it needs no check
// of its own.
bool Vehicle::isServicePlanDriven() const {
  const QString plan = QStringLiteral("plan");
  return nextServiceDateSource == plan || nextServiceMileageSource == plan;
}

QString Vehicle::tuvDueText(const platform::DayClock &clock) const {
  const Vehicle &vehicle = *this;
  const auto days =
      vehicle.tuvDueDate ? daysUntilAPIDate(*vehicle.tuvDueDate, clock) : std::optional<qint64>();
  if (!days) return QStringLiteral("Kein TÜV-Termin");
  if (*days == -1) return QStringLiteral("TÜV seit 1 Tag überfällig");
  if (*days < -1) return QStringLiteral("TÜV seit %1 Tagen überfällig").arg(-*days);
  if (*days == 0) return QStringLiteral("TÜV heute fällig");
  if (*days == 1) return QStringLiteral("TÜV morgen fällig");
  if (*days <= 10) return QStringLiteral("TÜV in %1 Tagen").arg(*days);
  // Reached only when the date was readable, so the formatter does not fall back to the raw text
  // here.
  return QStringLiteral("TÜV bis ") + formatAPIDateGerman(*vehicle.tuvDueDate);
}

TelmokarStatus Vehicle::serviceStatus(const platform::DayClock &clock) const {
  const Vehicle &vehicle = *this;
  const auto days = daysUntilDate(nextServiceDueDate(), clock);
  std::optional<qint64> target;
  // A stated target above 0 wins, else last service plus interval: 40000 + 15000 = 55000, which at
  // 54000 km leaves 1000 and so a warning.
  if (vehicle.nextServiceMileage && *vehicle.nextServiceMileage > 0)
    target = *vehicle.nextServiceMileage;
  else if (vehicle.lastServiceMileage && *vehicle.lastServiceMileage >= 0 &&
           vehicle.serviceIntervalMileage && *vehicle.serviceIntervalMileage > 0)
    target = *vehicle.lastServiceMileage + *vehicle.serviceIntervalMileage;
  const auto remaining =
      target ? std::optional<qint64>(*target - vehicle.currentMileage) : std::nullopt;
  return maintenanceDueStatus(days, remaining);
}

TelmokarStatus Vehicle::leasingStatus(const platform::DayClock &clock) const {
  const Vehicle &vehicle = *this;
  const auto days = vehicle.leaseEndDate ? daysUntilAPIDate(*vehicle.leaseEndDate, clock)
                                         : std::optional<qint64>();
  std::optional<qint64> remaining;
  if (vehicle.leaseTotalMileage && *vehicle.leaseTotalMileage > 0 && vehicle.leaseStartMileage) {
    // A current mileage below the lease's start counts as nothing driven, so the remainder cannot
    // exceed the agreed total. Start 10000, total 40000 and current 49500 make 39500 driven and
    // 500 left, a warning under the 1000 km threshold.
    const qint64 driven = std::max<qint64>(0, vehicle.currentMileage - *vehicle.leaseStartMileage);
    remaining = *vehicle.leaseTotalMileage - driven;
  }
  return dueStatus(days, 90, remaining, 1000);
}
