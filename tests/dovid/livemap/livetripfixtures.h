/*
 * Builds an in-memory LiveTrip for the map tests, with defaults for whatever a test does not
 * state. One given coordinate is enough to attach a location, so half a position can be built too;
 * with neither, the location stays unset and the age and speed arguments are dropped.
 */
#pragma once

#include "dovid/livetripdata/livetriprecords.h"

#include <optional>

// Open trips as the live-trips answer gives them.
inline LiveTrip liveTrip(qint64 id, std::optional<QString> plate, std::optional<QString> driver,
                         std::optional<double> latitude, std::optional<double> longitude,
                         const QString &status = QStringLiteral("live"),
                         std::optional<qint64> ageSeconds = 10,
                         std::optional<double> speedKmh = std::nullopt) {
  LiveTrip trip;
  trip.tripID = id;
  // Vehicle ids differ from trip ids: trip 3 gets vehicle 103.
  trip.vehicle.id = 100 + id;
  trip.vehicle.name = QStringLiteral("Fahrzeug-%1").arg(id);
  trip.vehicle.licensePlate = std::move(plate);
  trip.driverName = std::move(driver);
  trip.statusRaw = status;
  if (latitude || longitude) {
    LiveTripLocation location;
    location.latitude = latitude;
    location.longitude = longitude;
    location.ageSeconds = ageSeconds;
    location.speedKmh = speedKmh;
    location.sequenceNo = 10;
    trip.location = location;
  }
  return trip;
}
