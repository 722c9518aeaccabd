/*
 * Decodes the server's JSON for open trips and recorded trip points into records, and derives a
 * coordinate and a freshness status from them. An envelope parses the body and passes its list
 * entries to the record's fromJson, which in turn decodes nested records with a longer path. A
 * failure comes back as std::unexpected instead of a half-filled record. Date texts are stored
 * unparsed, and coordinates are checked for range only when coordinate() is asked. The qHash
 * overloads at the end must stay in step with the records' equality: equal records need equal
 * hashes.
 */
#include "dovid/livetripdata/livetriprecords.h"

#include "platform/lenientnumber.h"
#include "platform/strictjson.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

using platform::json::take;

namespace {

// Prefixes the path of a nested record's error with where that record stands.
DecodeError nested(DecodeError error, const QStringList &path) {
  // For helpers that are called without a path. The lenient number decoders receive codingPath
  // themselves, so sending their errors through here would put the path in twice.
  error.codingPath = path + error.codingPath;
  return error;
}

// The flag is hashed along with the value so that an absent value and a present 0 or empty text
// feed different input: no speed is not 0 km/h.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed) {
  return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

// The limits themselves pass, and so does (0, 0); code that needs a real place has to rule that
// point out itself.
bool isValidCoordinate(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
         std::abs(longitude) <= 180;
}

Decoded<LiveTripVehicle> LiveTripVehicle::fromJson(const QJsonObject &object,
                                                   const QStringList &codingPath) {
  LiveTripVehicle vehicle;
  std::optional<DecodeError> error;
  // The outcome goes to vehicle.id or to error, so error has to be tested before the texts are
  // read.
  take(decodeLenientInt(object, QStringLiteral("id"), codingPath), vehicle.id, error);
  if (!error) {
    auto uuid = platform::json::optionalText(object, QLatin1StringView("uuid"));
    if (!uuid) return std::unexpected(nested(uuid.error(), codingPath));
    vehicle.uuid = *uuid;
    auto name = platform::json::optionalText(object, QLatin1StringView("name"));
    if (!name) return std::unexpected(nested(name.error(), codingPath));
    // A vehicle without a name is accepted and gets an empty one, while uuid and plate keep the
    // difference between absent and empty.
    vehicle.name = name->value_or(QString());
    auto plate = platform::json::optionalText(object, QLatin1StringView("license_plate"));
    if (!plate) return std::unexpected(nested(plate.error(), codingPath));
    vehicle.licensePlate = *plate;
  }
  if (error) return std::unexpected(*error);
  return vehicle;
}

Decoded<LiveTripBeacon> LiveTripBeacon::fromJson(const QJsonObject &object,
                                                 const QStringList &codingPath) {
  LiveTripBeacon beacon;
  std::optional<DecodeError> error;
  take(decodeLenientIntIfPresent(object, QStringLiteral("id"), codingPath), beacon.id, error);
  // Does nothing once an error is set, so a later text cannot replace the first failure. target is
  // written only on success.
  auto text = [&](const char *key, std::optional<QString> &target) {
    if (error) return;
    auto value = platform::json::optionalText(object, QLatin1StringView(key));
    if (!value)
      error = nested(value.error(), codingPath);
    else
      target = *value;
  };
  text("uuid", beacon.uuid);
  text("name", beacon.name);
  text("last_seen_at", beacon.lastSeenAt);
  take(decodeLenientIntIfPresent(object, QStringLiteral("age_seconds"), codingPath),
       beacon.ageSeconds, error);
  take(decodeLenientIntIfPresent(object, QStringLiteral("rssi"), codingPath), beacon.rssi, error);
  if (error) return std::unexpected(*error);
  return beacon;
}

Decoded<LiveTripLocation> LiveTripLocation::fromJson(const QJsonObject &object,
                                                     const QStringList &codingPath) {
  LiveTripLocation location;
  std::optional<DecodeError> error;
  // The two halves are read independently: a location with only one of them still decodes, and
  // coordinate() then gives none.
  take(decodeLenientOptionalDouble(object, QStringLiteral("latitude"), codingPath),
       location.latitude, error);
  take(decodeLenientOptionalDouble(object, QStringLiteral("longitude"), codingPath),
       location.longitude, error);
  // Without this check a bad recorded_at would overwrite an earlier coordinate error.
  if (!error) {
    auto recorded = platform::json::optionalText(object, QLatin1StringView("recorded_at"));
    if (!recorded)
      error = nested(recorded.error(), codingPath);
    else
      location.recordedAt = *recorded;
  }
  take(decodeLenientIntIfPresent(object, QStringLiteral("age_seconds"), codingPath),
       location.ageSeconds, error);
  take(decodeLenientOptionalDouble(object, QStringLiteral("speed_kmh"), codingPath),
       location.speedKmh, error);
  take(decodeLenientOptionalDouble(object, QStringLiteral("accuracy_m"), codingPath),
       location.accuracyM, error);
  take(decodeLenientIntIfPresent(object, QStringLiteral("sequence_no"), codingPath),
       location.sequenceNo, error);
  if (error) return std::unexpected(*error);
  return location;
}

std::optional<MapCoordinate> LiveTripLocation::coordinate() const {
  // (0, 0) is still returned here; liveStatus() and the map rules each exclude it themselves.
  if (!latitude || !longitude || !isValidCoordinate(*latitude, *longitude)) return std::nullopt;
  return MapCoordinate{*latitude, *longitude};
}

// Starts from the server's word, but lets the age of a usable position overrule it. Without a
// usable position the word stands.
LiveTripStatus LiveTrip::liveStatus() const {
  LiveTripStatus raw = LiveTripStatus::unknown;
  // The comparison is exact, so "Live" or a word not listed here stays unknown.
  if (statusRaw == u"waiting")
    raw = LiveTripStatus::waiting;
  else if (statusRaw == u"live")
    raw = LiveTripStatus::live;
  else if (statusRaw == u"stale")
    raw = LiveTripStatus::stale;

  const auto position = location ? location->coordinate() : std::nullopt;
  // Both values must be within a millionth of a degree of zero, about 11 cm, to count as no
  // position. A point on the equator at longitude 10 is usable.
  const bool usable = position && !(std::abs(position->latitude) < 0.000001 &&
                                    std::abs(position->longitude) < 0.000001);
  if (!usable) return raw;
  // Ages 0 to 120 are live and 121 onwards is stale, whatever the server said: "stale" with an age
  // of 30 becomes live. A negative age is ignored like a missing one.
  if (location->ageSeconds && *location->ageSeconds >= 0)
    return *location->ageSeconds < 121 ? LiveTripStatus::live : LiveTripStatus::stale;
  // A position is there but no usable age. "waiting" contradicts the position and becomes stale;
  // live, stale and unknown are kept.
  return raw == LiveTripStatus::waiting ? LiveTripStatus::stale : raw;
}

// The blocks run in sequence and each is skipped once error is set, so the caller gets the first
// failure in this order.
Decoded<LiveTrip> LiveTrip::fromJson(const QJsonObject &object, const QStringList &codingPath) {
  LiveTrip trip;
  std::optional<DecodeError> error;
  take(decodeLenientInt(object, QStringLiteral("trip_id"), codingPath), trip.tripID, error);
  // Only for errors that lack the path. Errors from the nested fromJson calls are assigned
  // directly, because those calls were given the full path.
  auto fail = [&](DecodeError e) {
    if (!error) error = nested(std::move(e), codingPath);
  };
  if (!error) {
    // There are two layers to test: the outer one fails when the value cannot be read as an
    // object, the inner one is empty when there is none. An absent vehicle is an error, unlike an
    // absent beacon or location.
    auto vehicleObject = platform::json::optionalObject(object, QLatin1StringView("vehicle"));
    if (!vehicleObject)
      fail(vehicleObject.error());
    else if (!*vehicleObject)
      fail(DecodeError{DecodeError::Kind::KeyNotFound,
                       {QStringLiteral("vehicle")},
                       QStringLiteral("Pflichtwert fehlt.")});
    else if (auto vehicle =
                 LiveTripVehicle::fromJson(**vehicleObject, codingPath + QStringList{"vehicle"});
             !vehicle)
      error = vehicle.error();
    else
      trip.vehicle = *vehicle;
  }
  if (!error) {
    if (auto driver = platform::json::optionalText(object, QLatin1StringView("driver_name"));
        !driver)
      fail(driver.error());
    else
      trip.driverName = *driver;
  }
  if (!error) {
    // Kept as the server's text: a malformed time does not fail the trip here but shows up when a
    // reader parses it.
    if (auto started = platform::json::optionalText(object, QLatin1StringView("started_at"));
        !started)
      fail(started.error());
    else
      trip.startedAt = *started;
  }
  if (!error) {
    // The status must be present, but its wording is not checked; an unfamiliar word is kept in
    // statusRaw.
    if (auto status = platform::json::requiredText(object, QLatin1StringView("status")); !status)
      fail(status.error());
    else
      trip.statusRaw = *status;
  }
  if (!error) {
    // No beacon object is a normal case and leaves trip.beacon unset. A beacon that is present but
    // does not decode fails the whole trip.
    auto beaconObject = platform::json::optionalObject(object, QLatin1StringView("beacon"));
    if (!beaconObject)
      fail(beaconObject.error());
    else if (*beaconObject) {
      auto beacon = LiveTripBeacon::fromJson(**beaconObject, codingPath + QStringList{"beacon"});
      if (!beacon)
        error = beacon.error();
      else
        trip.beacon = *beacon;
    }
  }
  if (!error) {
    auto locationObject = platform::json::optionalObject(object, QLatin1StringView("location"));
    if (!locationObject)
      fail(locationObject.error());
    else if (*locationObject) {
      // Same rule as for the beacon: absent leaves the field unset, broken fails the trip. The
      // longer path makes an error read as standing under "location".
      auto location =
          LiveTripLocation::fromJson(**locationObject, codingPath + QStringList{"location"});
      if (!location)
        error = location.error();
      else
        trip.location = *location;
    }
  }
  if (error) return std::unexpected(*error);
  return trip;
}

Decoded<LiveTripsEnvelope> LiveTripsEnvelope::fromJson(const QByteArray &body) {
  auto root = platform::json::documentObject(body);
  if (!root) return std::unexpected(root.error());
  LiveTripsEnvelope envelope;
  // LiveTrip::fromJson is passed as the decoder for the entries, so its signature has to keep
  // fitting what the list helper calls.
  auto trips = platform::json::decodeIndexedList<LiveTrip>(*root, QLatin1StringView("live_trips"),
                                                           LiveTrip::fromJson);
  if (!trips) return std::unexpected(trips.error());
  envelope.liveTrips = std::move(*trips);
  auto count = decodeLenientIntIfPresent(*root, QStringLiteral("count"));
  if (!count) return std::unexpected(count.error());
  // A count sent by the server is taken as it is, even if it differs from the list. The fallback
  // reads the size from the envelope, because trips has been moved from by now.
  envelope.count = count->value_or(envelope.liveTrips.size());
  auto generated = platform::json::optionalText(*root, QLatin1StringView("generated_at"));
  if (!generated) return std::unexpected(generated.error());
  envelope.generatedAt = *generated;
  return envelope;
}

// Stricter than LiveTripLocation: sequence number, latitude and longitude are required, since a
// point without them has no place in a track. Their range is not checked.
Decoded<TripLocationPoint> TripLocationPoint::fromJson(const QJsonObject &object,
                                                       const QStringList &codingPath) {
  TripLocationPoint point;
  std::optional<DecodeError> error;
  // The first field read, so no earlier error can be overwritten and no check is needed.
  if (auto uuid = platform::json::optionalText(object, QLatin1StringView("client_point_uuid"));
      !uuid)
    error = nested(uuid.error(), codingPath);
  else
    point.clientPointUUID = *uuid;
  take(decodeLenientInt(object, QStringLiteral("sequence_no"), codingPath), point.sequenceNo,
       error);
  take(decodeLenientDouble(object, QStringLiteral("latitude"), codingPath), point.latitude, error);
  take(decodeLenientDouble(object, QStringLiteral("longitude"), codingPath), point.longitude,
       error);
  // Guards the plain assignment to error below, which would otherwise replace a failure from the
  // numbers above.
  if (!error) {
    if (auto recorded = platform::json::optionalText(object, QLatin1StringView("recorded_at"));
        !recorded)
      error = nested(recorded.error(), codingPath);
    else
      point.recordedAt = *recorded;
  }
  take(decodeLenientOptionalDouble(object, QStringLiteral("speed_kmh"), codingPath), point.speedKmh,
       error);
  take(decodeLenientOptionalDouble(object, QStringLiteral("accuracy_m"), codingPath),
       point.accuracyM, error);
  if (error) return std::unexpected(*error);
  return point;
}

Decoded<TripLocationsEnvelope> TripLocationsEnvelope::fromJson(const QByteArray &body) {
  auto root = platform::json::documentObject(body);
  if (!root) return std::unexpected(root.error());
  auto points = platform::json::decodeIndexedList<TripLocationPoint>(
      *root, QLatin1StringView("points"), TripLocationPoint::fromJson);
  if (!points) return std::unexpected(points.error());
  // The points keep the order in which they were decoded; a caller that needs them by sequence has
  // to call sortTripLocationPoints.
  return TripLocationsEnvelope{std::move(*points)};
}

// Sorts by sequence number alone; recordedAt plays no part. Being stable, it keeps points with the
// same number in their given order: 3, 1a, 1b becomes 1a, 1b, 3.
void sortTripLocationPoints(QList<TripLocationPoint> &points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const TripLocationPoint &a, const TripLocationPoint &b) {
                     return a.sequenceNo < b.sequenceNo;
                   });
}

// Each step's result seeds the next, so the same text as uuid or as plate enters the hash at a
// different stage.
size_t qHash(const LiveTripVehicle &vehicle, size_t seed) {
  seed = qHashMulti(seed, vehicle.id);
  seed = hashOptional(vehicle.uuid, seed);
  seed = qHashMulti(seed, vehicle.name);
  return hashOptional(vehicle.licensePlate, seed);
}

size_t qHash(const LiveTripBeacon &beacon, size_t seed) {
  seed = hashOptional(beacon.id, seed);
  seed = hashOptional(beacon.uuid, seed);
  seed = hashOptional(beacon.name, seed);
  seed = hashOptional(beacon.lastSeenAt, seed);
  // The age is part of the hash, so a beacon that differs only in ageSeconds normally hashes
  // differently.
  seed = hashOptional(beacon.ageSeconds, seed);
  return hashOptional(beacon.rssi, seed);
}

size_t qHash(const LiveTripLocation &location, size_t seed) {
  seed = hashOptional(location.latitude, seed);
  seed = hashOptional(location.longitude, seed);
  seed = hashOptional(location.recordedAt, seed);
  // As with the beacon, a position that has only grown older normally gives another hash.
  seed = hashOptional(location.ageSeconds, seed);
  seed = hashOptional(location.speedKmh, seed);
  seed = hashOptional(location.accuracyM, seed);
  return hashOptional(location.sequenceNo, seed);
}

size_t qHash(const LiveTrip &trip, size_t seed) {
  // The vehicle goes through its own overload above, as beacon and location do through
  // hashOptional. A field added to one of those records therefore reaches the trip's hash once
  // that record's overload includes it.
  seed = qHashMulti(seed, trip.tripID, trip.vehicle);
  seed = hashOptional(trip.driverName, seed);
  seed = hashOptional(trip.startedAt, seed);
  seed = qHashMulti(seed, trip.statusRaw);
  seed = hashOptional(trip.beacon, seed);
  return hashOptional(trip.location, seed);
}

size_t qHash(const TripLocationPoint &point, size_t seed) {
  seed = hashOptional(point.clientPointUUID, seed);
  // These three are plain values and need no presence flag; the optional fields around them go
  // through hashOptional.
  seed = qHashMulti(seed, point.sequenceNo, point.latitude, point.longitude);
  seed = hashOptional(point.recordedAt, seed);
  seed = hashOptional(point.speedKmh, seed);
  return hashOptional(point.accuracyM, seed);
}
