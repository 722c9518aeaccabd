#pragma once

#include "dovid/common/fleettrack.h"

#include <QList>
#include <optional>

// Shared rules of the live map's data: which coordinates count as a position, and the
// selected vehicle's route.

// Finite, within ±90 and ±180, and not (0, 0): a position of exactly 0, 0 is no position.
bool isUsableMapCoordinate(FleetCoordinate coordinate);

// One recorded point of the selected route.
struct FleetRoutePoint {
  qint64 sequenceNo = 0;
  FleetCoordinate coordinate;
};

// The selected route: the recorded points, extended by the vehicle's live position when that
// is newer than the last recorded point and lies elsewhere, and kept to usable coordinates.
// `liveCoordinate` is the selected trip's pin (none without one); `liveSequenceNo` the
// sequence number of its location.
QList<FleetCoordinate> selectedRouteCoordinates(const QList<FleetRoutePoint> &routePoints,
                                                std::optional<FleetCoordinate> liveCoordinate,
                                                std::optional<qint64> liveSequenceNo);
