// The dashboard snapshot. A "dashboard" state with a "dashboard" object is answered as it is
// (tests seed exact figures); otherwise the figures are counted from the vehicle and trip
// states, so the demo's snapshot matches its lists.
#include "accounts.h"
#include "routes.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

namespace fake {
namespace {

// Counts from today: 5 for a date in five days, 0 for today and -1 for yesterday. Only the first
// ten characters are read, so a time after the date does no harm. A missing or unreadable date
// gives the largest number and so falls under no limit.
qint64 daysUntil(const QJsonValue &value) {
  const QDate day = QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
  return day.isValid() ? QDate::currentDate().daysTo(day) : std::numeric_limits<qint64>::max();
}

QJsonObject countedSnapshot(Service &service) {
  const QJsonArray vehicles =
      service.state(QStringLiteral("vehicles")).value(QStringLiteral("vehicles")).toArray();
  const QJsonArray trips =
      service.state(QStringLiteral("trips")).value(QStringLiteral("trips")).toArray();
  qint64 serviceDue = 0, tuvDue = 0, leaseDue = 0, critical = 0;
  for (const QJsonValue &value : vehicles) {
    const QJsonObject vehicle = value.toObject();
    const qint64 service = daysUntil(vehicle.value(QStringLiteral("next_service_date")));
    const qint64 tuv = daysUntil(vehicle.value(QStringLiteral("tuv_due_date")));
    const qint64 lease = daysUntil(vehicle.value(QStringLiteral("lease_end_date")));
    // Each comparison adds 0 or 1. Overdue dates are negative and count as due too. A vehicle with
    // -2, 20 and 60 days adds one to all three due figures and one to critical, which rises once
    // per vehicle however many dates have passed. Inside this loop the name "service" means the
    // days, not the parameter.
    serviceDue += service <= 30;
    tuvDue += tuv <= 30;
    leaseDue += lease <= 90;
    critical += service < 0 || tuv < 0 || lease < 0;
  }
  qint64 activeTrips = 0, todayTrips = 0, todayDistance = 0;
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  for (const QJsonValue &value : trips) {
    const QJsonObject trip = value.toObject();
    // An absent key is undefined rather than null in Qt, so both cases need their own test.
    const bool running = trip.value(QStringLiteral("finished_at")).isNull() ||
                         !trip.contains(QStringLiteral("finished_at"));
    // Counted before the date filter, so a trip that began yesterday and is still running is
    // included.
    activeTrips += running;
    if (!trip.value(QStringLiteral("started_at")).toString().startsWith(today)) continue;
    ++todayTrips;
    // A trip without an end mileage adds no distance. From 1200 to 1250 adds 50; an end below the
    // start adds 0 instead of lowering the sum.
    if (trip.value(QStringLiteral("end_mileage")).isDouble())
      todayDistance +=
          std::max<qint64>(0, trip.value(QStringLiteral("end_mileage")).toInteger() -
                                  trip.value(QStringLiteral("start_mileage")).toInteger());
  }
  // The monthly costs are a fixed 0. The time stamp is in UTC, while the day limits above follow
  // the local date.
  return QJsonObject{
      {QStringLiteral("vehicles"), vehicles.size()},
      {QStringLiteral("active_trips"), activeTrips},
      {QStringLiteral("today_trips"), todayTrips},
      {QStringLiteral("today_distance"), todayDistance},
      {QStringLiteral("service_due"), serviceDue},
      {QStringLiteral("tuv_due"), tuvDue},
      {QStringLiteral("lease_due"), leaseDue},
      {QStringLiteral("critical"), critical},
      {QStringLiteral("monthly_costs"), 0},
      {QStringLiteral("generated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
  };
}

} // namespace

void registerDashboardRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/dashboard"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QJsonObject state = s.state(QStringLiteral("dashboard"));
    // Anything but an object under "dashboard" leads to counting. The count is made anew on each
    // request, so changed vehicles and trips show in the next answer.
    const QJsonObject snapshot = state.value(QStringLiteral("dashboard")).isObject()
                                     ? state.value(QStringLiteral("dashboard")).toObject()
                                     : countedSnapshot(s);
    return Response::json(200, QJsonObject{{QStringLiteral("dashboard"), snapshot}});
  });
}

} // namespace fake
