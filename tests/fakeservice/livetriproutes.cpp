// The trips under way: every running trip of the trip state with the last point of its
// recorded route as its position, so a running demo trip moves along its route with the clock.
#include "accounts.h"
#include "routes.h"

#include <QDateTime>
#include <QJsonArray>

namespace fake {
namespace {

// Builds the list of trips under way afresh for each request and stores nothing. The handler picks
// the unfinished trips, and `liveTrip` turns each into an answer from the trip's own fields, its
// recorded points and an optional beacon. The state of this area holds two optional keys:
// "live_trips" replaces the computed list, "beacons" adds to it.
const QString kArea = QStringLiteral("livetrips");

// Starts from an answer with the status "waiting" and raises it to "live", with a location, once
// the trip has a recorded point.
QJsonObject liveTrip(const QJsonObject &trip, const QJsonObject &beacons) {
  const qint64 id = trip.value(QStringLiteral("id")).toInteger();
  QJsonObject vehicle{
      {QStringLiteral("id"), trip.value(QStringLiteral("vehicle_id"))},
      {QStringLiteral("name"), trip.value(QStringLiteral("vehicle_name"))},
      {QStringLiteral("license_plate"), trip.value(QStringLiteral("license_plate"))}};
  // The text carries no zone and is read as local time, then sent as UTC: 14:00:00 in a zone two
  // hours ahead goes out as 12:00:00Z.
  const QDateTime started = QDateTime::fromString(
      trip.value(QStringLiteral("started_at")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  QJsonObject answer{{QStringLiteral("trip_id"), id},
                     {QStringLiteral("vehicle"), vehicle},
                     {QStringLiteral("driver_name"), trip.value(QStringLiteral("driver_name"))},
                     {QStringLiteral("started_at"), started.toUTC().toString(Qt::ISODate)},
                     {QStringLiteral("status"), QStringLiteral("waiting")}};
  // Beacons are keyed by the trip's id as text, since JSON keys are strings: trip 7 looks up "7".
  // A value that is no object is left out.
  if (const QJsonValue beacon = beacons.value(QString::number(id)); beacon.isObject())
    answer.insert(QStringLiteral("beacon"), beacon);

  const QJsonArray points = recordedTripPoints(trip);
  if (points.isEmpty()) return answer;
  // Taking the last element as the current position relies on the points being ordered oldest
  // first.
  const QJsonObject last = points.last().toObject();
  const QDateTime recorded = QDateTime::fromString(
      last.value(QStringLiteral("recorded_at")).toString(), Qt::ISODateWithMs);
  answer.insert(QStringLiteral("status"), QStringLiteral("live"));
  // The age is counted at the time of the request and never negative: a point 15 s old gives 15,
  // one stamped 5 s ahead gives 0 instead of -5.
  answer.insert(
      QStringLiteral("location"),
      QJsonObject{{QStringLiteral("latitude"), last.value(QStringLiteral("latitude"))},
                  {QStringLiteral("longitude"), last.value(QStringLiteral("longitude"))},
                  {QStringLiteral("recorded_at"), last.value(QStringLiteral("recorded_at"))},
                  {QStringLiteral("age_seconds"),
                   std::max<qint64>(0, recorded.secsTo(QDateTime::currentDateTime()))},
                  {QStringLiteral("speed_kmh"), last.value(QStringLiteral("speed_kmh"))},
                  {QStringLiteral("accuracy_m"), last.value(QStringLiteral("accuracy_m"))},
                  {QStringLiteral("sequence_no"), last.value(QStringLiteral("sequence_no"))}});
  return answer;
}

} // namespace

void registerLiveTripRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/live-trips"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QJsonObject &state = s.state(kArea);
    QJsonArray list;
    // Trips a test put in place win over the running trips.
    if (state.contains(QStringLiteral("live_trips"))) {
      // The key's presence decides, so an empty array yields an empty list rather than the running
      // trips.
      list = state.value(QStringLiteral("live_trips")).toArray();
    } else {
      // Copied before `seededTrips` runs: `state` refers into the service's hash, and an insertion
      // there could move the entry.
      const QJsonObject beacons = state.value(QStringLiteral("beacons")).toObject();
      for (const QJsonValue &value : seededTrips(s)) {
        const QJsonObject trip = value.toObject();
        // A missing or null "finished_at" also reads as an empty text, so such a trip counts as
        // running.
        if (trip.value(QStringLiteral("finished_at")).toString().isEmpty())
          list.append(liveTrip(trip, beacons));
      }
    }
    return Response::json(200,
                          QJsonObject{{QStringLiteral("live_trips"), list},
                                      {QStringLiteral("count"), list.size()},
                                      {QStringLiteral("generated_at"),
                                       QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
  });
}

} // namespace fake
