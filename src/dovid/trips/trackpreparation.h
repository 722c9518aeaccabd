#pragma once

#include "dovid/livetripdata/livetriprecords.h"

#include <QList>
#include <QString>
#include <optional>

// What the trip map card draws from a trip's recorded points: a capped list of positions (at
// most 2000) for markers, camera and heading, and thinned line segments that share a budget of
// 2000 points by their length.
struct PreparedTrack {
  QList<MapCoordinate> displayCoordinates;
  QList<QList<MapCoordinate>> displaySegments;
  std::optional<double> lastSpeedKmh;
  std::optional<QString> lastRecordedAtText;
};

PreparedTrack prepareTrack(const QList<TripLocationPoint> &points);

// At most 2000 points: every step-th from the first, and the last.
QList<TripLocationPoint> thinTrackPoints(const QList<TripLocationPoint> &points);

// At most about `maxCount` coordinates: every step-th from the first, and the last.
QList<MapCoordinate> thinCoordinates(const QList<MapCoordinate> &coordinates, qsizetype maxCount);
