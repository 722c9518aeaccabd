/*
 * Turns the body of a dashboard answer into a DashboardData value or a DecodeError.
 * decodeDashboardEnvelope parses the body and picks out the inner object, then fromJson reads its
 * fields; the first failure on this path is returned, so a partly filled value never gets out.
 */
#include "dovid/dashboard/dashboarddata.h"

#include "platform/strictjson.h"

using namespace platform::json;

Decoded<DashboardData> DashboardData::fromJson(const QJsonObject &object) {
  DashboardData data;
  std::optional<DecodeError> error;
  // The chain stops at the first take that returns false, so later keys are not read and error
  // describes the first bad key in this order.
  const bool ok =
      take(requiredInt(object, QLatin1StringView("vehicles")), data.vehicles, error) &&
      take(requiredInt(object, QLatin1StringView("active_trips")), data.activeTrips, error) &&
      take(requiredInt(object, QLatin1StringView("today_trips")), data.todayTrips, error) &&
      take(requiredInt(object, QLatin1StringView("today_distance")), data.todayDistance, error) &&
      take(requiredInt(object, QLatin1StringView("service_due")), data.serviceDue, error) &&
      take(requiredInt(object, QLatin1StringView("tuv_due")), data.tuvDue, error) &&
      take(requiredInt(object, QLatin1StringView("lease_due")), data.leaseDue, error) &&
      take(requiredInt(object, QLatin1StringView("critical")), data.critical, error) &&
      take(requiredDouble(object, QLatin1StringView("monthly_costs")), data.monthlyCosts, error) &&
      take(requiredText(object, QLatin1StringView("generated_at")), data.generatedAt, error);
  if (!ok) return std::unexpected(*error);
  return data;
}

Decoded<DashboardData> decodeDashboardEnvelope(const QByteArray &body) {
  const Decoded<QJsonObject> document = documentObject(body);
  if (!document) return std::unexpected(document.error());
  const QJsonValue inner = document->value(QLatin1StringView("dashboard"));
  // value() yields Undefined for an absent key, which tells the two kinds apart: {} gives
  // KeyNotFound, {"dashboard": null} gives TypeMismatch.
  if (!inner.isObject())
    return std::unexpected(DecodeError{inner.isUndefined() ? DecodeError::Kind::KeyNotFound
                                                           : DecodeError::Kind::TypeMismatch,
                                       {QStringLiteral("dashboard")},
                                       QStringLiteral("expected an object")});
  return DashboardData::fromJson(inner.toObject());
}
