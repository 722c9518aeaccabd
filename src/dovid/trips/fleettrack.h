#pragma once

#include "dovid/livetrips/livetriprecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The track pieces the trip map needs: cutting a recorded track into drawable lines, the
// heading of the last leg and the speed label. Pure functions.
namespace triptrack {

struct FleetTrackPoint {
  MapCoordinate coordinate;
  std::optional<QDateTime> recordedAt;
};

// Geodesic distance in metres (great circle on the mean Earth radius).
double fleetDistanceMetres(const MapCoordinate &a, const MapCoordinate &b);

// Half-open index ranges [start, end) covering the points in order. A new line starts where two
// neighbours lie more than 2000 m apart, or more than 500 m apart without both being recorded
// within 30 s of each other.
QList<std::pair<qsizetype, qsizetype>> fleetTrackSegments(const QList<FleetTrackPoint> &points);

// Degrees clockwise from north (0 ≤ h < 360) from the nearest of the last 60 earlier positions
// that lies at least 10 m from the last one; none when that one lies past 2000 m or there is none.
std::optional<double> fleetHeading(const QList<MapCoordinate> &coordinates);

// "48 km/h" (halves away from zero); none when not shown, absent, not finite or negative.
std::optional<QString> fleetSpeedText(std::optional<double> speedKmh, bool show);

} // namespace triptrack
