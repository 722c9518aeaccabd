/*
 * Decides which coordinates count as positions and joins the recorded route with the live
 * position, filtering only after the join.
 */
#include "dovid/livemap/fleetmapmodel.h"

#include <cmath>

bool isUsableMapCoordinate(FleetCoordinate c) {
  // Must come first: comparisons with NaN are false, so NaN would slip through the range checks.
  if (!std::isfinite(c.latitude) || !std::isfinite(c.longitude)) return false;
  if (std::abs(c.latitude) > 90 || std::abs(c.longitude) > 180 || !c.isValid()) return false;
  return !(std::abs(c.latitude) < 0.000001 && std::abs(c.longitude) < 0.000001);
}

QList<FleetCoordinate> selectedRouteCoordinates(const QList<FleetRoutePoint> &routePoints,
                                                std::optional<FleetCoordinate> liveCoordinate,
                                                std::optional<qint64> liveSequenceNo) {
  QList<FleetCoordinate> route;
  route.reserve(routePoints.size() + 1);
  for (const FleetRoutePoint &point : routePoints)
    route.append(point.coordinate);
  if (liveCoordinate && !route.isEmpty()) {
    // Relies on ascending sequence numbers. With 12 recorded last, live number 12 adds nothing and
    // 13 may extend the route; without a number only the distance decides.
    const bool recordedAlready = liveSequenceNo && routePoints.last().sequenceNo >= *liveSequenceNo;
    const FleetCoordinate last = route.last();
    const bool elsewhere = std::abs(liveCoordinate->latitude - last.latitude) > 0.0000001 ||
                           std::abs(liveCoordinate->longitude - last.longitude) > 0.0000001;
    if (!recordedAlready && elsewhere) route.append(*liveCoordinate);
  }
  QList<FleetCoordinate> usable;
  usable.reserve(route.size());
  for (const FleetCoordinate &c : std::as_const(route))
    if (isUsableMapCoordinate(c)) usable.append(c);
  return usable;
}
