/*
 * Decodes the server's service plans and derives what is shown for them: title, due status and
 * German status text. The envelopes take a reply body apart and pass its objects to the fromJson()
 * of the plan types; a decoding error is handed up instead of a partial result. Dates stay text in
 * the plan and are parsed when a distance is needed. dueStatus() and statusText() use the same day
 * and kilometre distances, so the two agree.
 */
#include "dovid/serviceplans/serviceplanitem.h"

#include "dovid/vehicledata/vehicledue.h"
#include "platform/strictjson.h"

#include <QLocale>
#include <QStringList>

using namespace platform::json;

std::optional<QDate> readServicePlanDate(const QString &text) {
  return platform::parseServerDay(text);
}

// Pads with zeros and ignores the locale: 5 March 2025 becomes "2025-03-05". An invalid date has
// zero for all parts and gives "0000-00-00".
QString writeServicePlanDate(const QDate &date) {
  return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString ServicePlanItem::displayTitle() const {
  const QString trimmed = title.trimmed();
  return trimmed.isEmpty() ? QStringLiteral("Service") : trimmed;
}

// Negative once the day has passed: with today 10 May, a plan for 12 May gives 2 and one for 9 May
// gives -1. A missing and an unreadable date both give none.
std::optional<qint64> ServicePlanItem::daysUntilPlannedDate(const platform::DayClock &clock) const {
  if (!plannedDate) return std::nullopt;
  const auto day = readServicePlanDate(*plannedDate);
  if (!day) return std::nullopt;
  return clock.today().daysTo(*day);
}

namespace {

// Kilometres left to a usable planned mileage (above 0), or none. Saturates instead of
// overflowing for values far beyond any odometer.
std::optional<qint64> kilometresLeft(const ServicePlanItem &plan, qint64 currentMileage) {
  if (!plan.plannedMileage || *plan.plannedMileage <= 0) return std::nullopt;
  qint64 left = 0;
  // The planned value is at least 1 here, so a hugely negative current mileage is what can
  // overflow. The result is then held at the maximum instead of wrapping to a negative, which
  // would read as overdue.
  if (__builtin_sub_overflow(*plan.plannedMileage, currentMileage, &left))
    return currentMileage < 0 ? std::numeric_limits<qint64>::max()
                              : std::numeric_limits<qint64>::min();
  // For a plan at 40000, a reading of 38500 leaves 1500 and one of 41200 gives -1200.
  return left;
}

QString grouped(qint64 value) {
  return QLocale().toString(value);
}

// The absolute value of a negative count, without overflow at the lowest value.
QString groupedMagnitude(qint64 negative) {
  // Unsigned subtraction wraps by definition: -1200 becomes 1200, and the lowest value becomes
  // 2^63, which fits in quint64 but not in qint64.
  return QLocale().toString(quint64(0) - quint64(negative));
}

} // namespace

// Done and cancelled are settled before date and mileage are looked at, so a finished plan is not
// reported as overdue. Any other status is treated as open.
TelmokarStatus ServicePlanItem::dueStatus(qint64 currentMileage,
                                          const platform::DayClock &clock) const {
  if (status == kServicePlanDone) return TelmokarStatus::completed;
  if (status == kServicePlanCancelled) return TelmokarStatus::neutral;
  return maintenanceDueStatus(daysUntilPlannedDate(clock), kilometresLeft(*this, currentMileage));
}

// Lists kilometres first, then days. With German settings, 1200 km over and three days left give
// "1.200 km überfällig · Noch 3 Tage".
QString ServicePlanItem::statusText(qint64 currentMileage, const platform::DayClock &clock) const {
  if (status == kServicePlanDone) {
    if (!completedAt) return QStringLiteral("Erledigt");
    // The first ten characters are the day of a timestamp such as "2025-03-05T10:00:00".
    return QStringLiteral("Erledigt am ") + formatAPIDateGerman(completedAt->left(10));
  }
  if (status == kServicePlanCancelled) return QStringLiteral("Verworfen");

  QStringList parts;
  // Tests whether there is a distance, not whether it is nonzero, so exactly 0 km left still gets
  // its text. The days below work the same way.
  if (const auto left = kilometresLeft(*this, currentMileage)) {
    if (*left < 0)
      parts << groupedMagnitude(*left) + QStringLiteral(" km überfällig");
    else if (*left == 0)
      parts << QStringLiteral("Jetzt fällig");
    else
      parts << QStringLiteral("Noch ") + grouped(*left) + QStringLiteral(" km");
  }
  if (const auto days = daysUntilPlannedDate(clock)) {
    if (*days == -1)
      parts << QStringLiteral("Seit 1 Tag überfällig");
    else if (*days < -1)
      parts << QStringLiteral("Seit %1 Tagen überfällig").arg(-*days);
    else if (*days == 0)
      parts << QStringLiteral("Heute fällig");
    else if (*days == 1)
      parts << QStringLiteral("Noch 1 Tag");
    else
      parts << QStringLiteral("Noch %1 Tage").arg(*days);
  }
  // Reached when the plan has neither a usable mileage nor a readable date.
  if (parts.isEmpty()) return QStringLiteral("Offen");
  return parts.join(QStringLiteral(" · "));
}

// The status is taken as any text and the dates are not parsed, so an unfamiliar value there does
// not fail the decoding. `e` is examined once, after all fields.
Decoded<ServicePlanItem> ServicePlanItem::fromJson(const QJsonObject &o) {
  ServicePlanItem r;
  std::optional<DecodeError> e;
  take(requiredInt(o, QLatin1StringView("id")), r.id, e);
  take(requiredInt(o, QLatin1StringView("vehicle_id")), r.vehicleID, e);
  take(requiredText(o, QLatin1StringView("title")), r.title, e);
  take(optionalText(o, QLatin1StringView("note")), r.note, e);
  take(optionalText(o, QLatin1StringView("planned_date")), r.plannedDate, e);
  take(optionalInt(o, QLatin1StringView("planned_mileage")), r.plannedMileage, e);
  take(optionalText(o, QLatin1StringView("baseline_date")), r.baselineDate, e);
  take(optionalInt(o, QLatin1StringView("baseline_mileage")), r.baselineMileage, e);
  take(requiredText(o, QLatin1StringView("status")), r.status, e);
  take(optionalInt(o, QLatin1StringView("completed_service_record_id")), r.completedServiceRecordID,
       e);
  take(optionalText(o, QLatin1StringView("completed_at")), r.completedAt, e);
  if (e) return std::unexpected(*e);
  return r;
}

Decoded<ServicePlan> ServicePlan::fromJson(const QJsonObject &o) {
  ServicePlan r;
  std::optional<DecodeError> e;
  take(optionalText(o, QLatin1StringView("planned_date")), r.plannedDate, e);
  take(optionalInt(o, QLatin1StringView("planned_mileage")), r.plannedMileage, e);
  take(optionalText(o, QLatin1StringView("note")), r.note, e);
  if (e) return std::unexpected(*e);
  return r;
}

Decoded<ServicePlanListEnvelope> ServicePlanListEnvelope::fromJson(const QByteArray &body) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto array = requiredArray(*object, QLatin1StringView("service_plans"));
  if (!array) return std::unexpected(array.error());
  auto plans = decodeList<ServicePlanItem>(*array, QLatin1StringView("service_plans"),
                                           &ServicePlanItem::fromJson);
  if (!plans) return std::unexpected(plans.error());
  return ServicePlanListEnvelope{std::move(*plans)};
}

Decoded<ServicePlanEnvelope> ServicePlanEnvelope::fromJson(const QByteArray &body) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto member = optionalObject(*object, QLatin1StringView("service_plan"));
  if (!member) return std::unexpected(member.error());
  // A reply without a plan is a success with an empty envelope, unlike the decoding error above.
  // The outer layer of `member` carries the error, the inner one whether there is a plan.
  if (!*member) return ServicePlanEnvelope{};
  auto plan = ServicePlan::fromJson(**member);
  if (!plan) return std::unexpected(plan.error());
  return ServicePlanEnvelope{std::move(*plan)};
}
