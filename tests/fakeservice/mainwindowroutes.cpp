// The main window's requests: the reminder preview and the public forecast API's current
// weather. The damage list the sidebar mark reads lives with the damage routes.
#include "accounts.h"
#include "routes.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

namespace fake {
namespace {

// Serves the reminder preview and the current weather, both put together from the service's shared
// state when the request arrives. For reminders, date texts become day counts from today, negative
// once past; a missing or malformed date stays an empty optional until it is written as JSON null.
// Previews held in the "reminders" state take precedence over those computed from the vehicle
// list. The weather route reads its own state and needs no account.
std::optional<qint64> daysUntil(const QJsonValue &value) {
  const QDate day = QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) return std::nullopt;
  return QDate::currentDate().daysTo(day);
}

// Keeps "unknown" apart from 0, which means due today.
QJsonValue orNull(std::optional<qint64> value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A preview per vehicle of the vehicle list, with the service's ten-day window; used when the
// reminder state holds no previews of its own.
QJsonArray previewsFromVehicles(Service &service, qint64 window) {
  QJsonArray previews;
  // A copy of the list; without vehicles in the state it is empty, and so is the preview.
  const QJsonArray vehicles =
      service.state(QStringLiteral("vehicles")).value(QStringLiteral("vehicles")).toArray();
  for (const QJsonValue &value : vehicles) {
    const QJsonObject vehicle = value.toObject();
    const auto tuv = daysUntil(vehicle.value(QStringLiteral("tuv_due_date")));
    // Hides the `service` parameter for the rest of the loop body; the state has to be read before
    // this point.
    const auto service = daysUntil(vehicle.value(QStringLiteral("next_service_date")));
    const auto lease = daysUntil(vehicle.value(QStringLiteral("lease_end_date")));
    std::optional<qint64> remaining;
    const QJsonValue target = vehicle.value(QStringLiteral("next_service_mileage"));
    // A null target would read as 0 and make the remainder negative, hence a reminder due; the
    // type check keeps `remaining` empty instead. A target of 60000 at a mileage of 59200 leaves
    // 800.
    if (target.isDouble())
      remaining = target.toInteger() - vehicle.value(QStringLiteral("current_mileage")).toInteger();
    // A service reminder is due by date or by mileage, either is enough: within the window, or
    // with at most 1000 left. There is no lower bound, so overdue counts as due: with a window of
    // 10, the day counts 10 and -3 are due and 11 is not. An empty optional never makes a reminder
    // due. Trip count and daily average are fixed figures, and the mileage forecast is always
    // null.
    QJsonObject preview{
        {QStringLiteral("vehicle_id"), vehicle.value(QStringLiteral("id"))},
        {QStringLiteral("vehicle_name"), vehicle.value(QStringLiteral("name"))},
        {QStringLiteral("license_plate"), vehicle.value(QStringLiteral("license_plate"))},
        {QStringLiteral("plausible_trip_count"), 12},
        {QStringLiteral("average_km_per_day"), 64.5},
        {QStringLiteral("service_target_mileage"), target.isDouble() ? target : QJsonValue()},
        {QStringLiteral("service_remaining_mileage"), orNull(remaining)},
        {QStringLiteral("service_mileage_forecast_days"), QJsonValue::Null},
        {QStringLiteral("service_date_days"), orNull(service)},
        {QStringLiteral("tuv_days"), orNull(tuv)},
        {QStringLiteral("lease_days"), orNull(lease)},
        {QStringLiteral("service_reminder_due"),
         (service && *service <= window) || (remaining && *remaining <= 1000)},
        {QStringLiteral("tuv_reminder_due"), tuv.has_value() && *tuv <= window},
        {QStringLiteral("lease_reminder_due"), lease.has_value() && *lease <= window},
    };
    previews.append(preview);
  }
  return previews;
}

} // namespace

void registerMainWindowRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/reminders/preview"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QJsonObject state = s.state(QStringLiteral("reminders"));
    // The default applies when the state has no whole number here. The same value goes to the
    // computed flags and into the answer, so the two agree.
    const qint64 window = state.value(QStringLiteral("reminder_window_days")).toInteger(10);
    // The key's presence decides: a seeded empty array gives an empty preview. Seeded previews go
    // out as they are, so their due flags are not recomputed when the window changes.
    const QJsonArray previews = state.contains(QStringLiteral("vehicles"))
                                    ? state.value(QStringLiteral("vehicles")).toArray()
                                    : previewsFromVehicles(s, window);
    return Response::json(200, QJsonObject{{QStringLiteral("generated_at"),
                                            QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                           {QStringLiteral("reminder_window_days"), window},
                                           {QStringLiteral("minimum_plausible_trips"), 3},
                                           {QStringLiteral("vehicles"), previews}});
  });

  // The public forecast API: keyless; answers with the weather of the "weather" state.
  s.route("GET", QStringLiteral("/v1/forecast"), [&s](const Request &request) {
    // Both parameters must parse as numbers; a missing one reads as an empty text and fails.
    bool latitudeOk = false, longitudeOk = false;
    const double latitude =
        request.query.queryItemValue(QStringLiteral("latitude")).toDouble(&latitudeOk);
    const double longitude =
        request.query.queryItemValue(QStringLiteral("longitude")).toDouble(&longitudeOk);
    if (!latitudeOk || !longitudeOk)
      return Response::json(400, QJsonObject{{QStringLiteral("error"), true},
                                             {QStringLiteral("reason"),
                                              QStringLiteral("latitude and longitude required")}});
    // An area nobody has seeded is an empty object, so the defaults below (14.6 and 2) answer.
    const QJsonObject weather = s.state(QStringLiteral("weather"));
    // The coordinates are only echoed; they do not affect the weather, which is the same for every
    // place.
    return Response::json(
        200,
        QJsonObject{{QStringLiteral("latitude"), latitude},
                    {QStringLiteral("longitude"), longitude},
                    {QStringLiteral("timezone"), QStringLiteral("Europe/Berlin")},
                    {QStringLiteral("current"),
                     QJsonObject{{QStringLiteral("time"), QDateTime::currentDateTime().toString(
                                                              QStringLiteral("yyyy-MM-ddTHH:mm"))},
                                 {QStringLiteral("temperature_2m"),
                                  weather.value(QStringLiteral("temperature_2m")).toDouble(14.6)},
                                 {QStringLiteral("weather_code"),
                                  weather.value(QStringLiteral("weather_code")).toInteger(2)}}}});
  });
}

} // namespace fake
