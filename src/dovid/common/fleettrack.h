#pragma once

#include "platform/map/geo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Track helpers shared by every map of the fleet: recorded points, their cutting into
// drawable lines at jumps, the heading of the last leg and the speed label.

using FleetCoordinate = platform::map::GeoCoordinate;

struct FleetTrackPoint {
  FleetCoordinate coordinate;
  std::optional<QDateTime> recordedAt;
};

// Half-open index ranges [start, end) into the points, in order, covering each index once.
// A line is cut before a point more than 2000 m from the one before, or more than 500 m when
// the two were not recorded within 30 s of each other.
QList<std::pair<qsizetype, qsizetype>> fleetTrackSegments(const QList<FleetTrackPoint> &points);

// The drawable lines of a track: invalid coordinates dropped, cut at jumps, lines of fewer
// than two points dropped.
QList<QList<FleetCoordinate>> fleetTrackPolylines(const QList<FleetTrackPoint> &points);
QList<QList<FleetCoordinate>> fleetCoordinatePolylines(const QList<FleetCoordinate> &coordinates);

// The direction of the last leg in degrees clockwise from north (0 ≤ h < 360): the bearing
// from the newest of the up to 60 earlier coordinates that lies at least 10 m from the last;
// none when that one is more than 2000 m away or none qualifies.
std::optional<double> fleetHeading(const QList<FleetCoordinate> &coordinates);

// The initial great-circle bearing from one coordinate to another, 0 ≤ b < 360.
double fleetBearing(FleetCoordinate from, FleetCoordinate to);

// "48 km/h" for a shown, finite, non-negative speed (rounded half away from zero).
std::optional<QString> fleetSpeedText(std::optional<double> speedKmh, bool show);
