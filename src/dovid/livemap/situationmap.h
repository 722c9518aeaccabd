#pragma once

#include "designkit/apptheme.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "platform/serverdate.h"

#include <QList>
#include <QString>
#include <limits>
#include <optional>

// The rules of the dashboard's situation map: which open trips have a position, the fleet
// area it remembers across launches (shared with the live page), where the map looks while
// no trip has a position, and the status chip it shows then. No widgets.

// The last area the fleet was seen in, kept in the settings. A key that is missing or does not
// read as a finite number has no value: NaN for a coordinate, 0 for the span.
struct StoredFleetArea {
  double latitude = std::numeric_limits<double>::quiet_NaN();
  double longitude = std::numeric_limits<double>::quiet_NaN();
  double spanMeters = 0;

  static StoredFleetArea read();
  // Writes all three keys; a value that is not finite removes its key instead, so the
  // settings never hold NaN.
  void write() const;

  // The centre when both coordinates are there and form a valid coordinate.
  std::optional<MapCoordinate> center() const;
  // The span a map shows the area with: at least 20 km.
  double shownSpanMeters() const;
};

// The trip's place on the map: a valid coordinate that is not exactly 0, 0 (a device without
// a fix reports that, so it is no position).
std::optional<MapCoordinate> situationPosition(const LiveTrip &trip);
// The positions of the trips, in the trips' order.
QList<MapCoordinate> situationPositions(const QList<LiveTrip> &trips);
// The trips without a position, in their order.
QList<LiveTrip> situationWaitingTrips(const QList<LiveTrip> &trips);
// "48.12,11.58|52.52,13.40": two decimals with a point whatever the locale; empty without
// positions. The area is stored again only when this text changes, so GPS jitter writes
// nothing.
QString situationPositionSignature(const QList<MapCoordinate> &positions);
// "1 Position", else "<n> Positionen".
QString situationCountText(qsizetype positions);

// The area around the positions: the middle of their bounding box, and its diagonal × 1.4 on
// the ground, within 20 km … 900 km. None without positions.
std::optional<StoredFleetArea> fleetAreaOf(const QList<MapCoordinate> &positions);

// Where a map without positions looks, and how wide.
struct SituationRegion {
  MapCoordinate center;
  double spanMeters = 0;
  bool operator==(const SituationRegion &) const = default;
};
// The stored area (at least 20 km), else the computer's location (20 km), else the middle of
// Germany (900 km).
SituationRegion situationWaitingRegion(const StoredFleetArea &stored,
                                       const std::optional<MapCoordinate> &reference);
// The rounded text of a still map's place ("48.12,11.58,20": two decimals, whole km); the map
// is rebuilt only when it changes.
QString passiveMapIdentity(MapCoordinate center, double spanMeters);

// The chip over the map while no trip has a position.
struct SituationStatus {
  QString title;
  std::optional<ThemeColor> dot; // none: no dot
  std::optional<QString> detail;
  QString toolTip; // the store's error text
};
SituationStatus situationStatus(bool hasLoaded, const std::optional<QString> &errorMessage,
                                const QList<LiveTrip> &trips, const platform::DayClock &clock = {});
