/*
 * Decides where the live map should look and hands the chosen region to the `moveCamera` callback.
 * Events that move the camera go through `move`, which also marks it as no longer placed by the
 * user. The map reports back through `cameraChangeEnded`, and the region stored there feeds
 * following, zooming and list zooms. `vehicleCameraTarget` remembers the vehicle last centred on,
 * so a repeated request is skipped; fits and zooms reset it.
 */
#include "dovid/livemap/fleetmapcamera.h"

#include "dovid/livemap/fleetmapmodel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kVehicleMeters = 3000;
constexpr double kTargetTolerance = 0.00001;

const FleetMapCamera::Pin *pinOf(const QList<FleetMapCamera::Pin> &pins, qint64 id) {
  for (const FleetMapCamera::Pin &pin : pins)
    if (pin.tripID == id) return &pin;
  return nullptr;
}

} // namespace

// The 0.6 cap keeps the divisor `1 - f` in `insetAdjustedRegion` at 0.4 or more: an inset of 300
// on a width of 1000 gives 0.3, one of 800 gives 0.6.
double FleetMapCamera::insetFraction() const {
  if (mapWidth > 0 && mapInsetLeading > 0) return std::min(0.6, mapInsetLeading / mapWidth);
  return 0;
}

void FleetMapCamera::move(const Region &region, bool animated) {
  userPositioned = false;
  if (moveCamera) moveCamera(region, animated);
}

std::optional<FleetMapCamera::Region>
FleetMapCamera::regionFitting(const QList<FleetCoordinate> &coordinates) const {
  QList<FleetCoordinate> usable;
  for (const FleetCoordinate &c : coordinates)
    if (isUsableMapCoordinate(c)) usable.append(c);
  if (usable.isEmpty()) return std::nullopt;
  Region region =
      usable.size() == 1
          ? platform::map::regionWithDistance(usable.first(), kVehicleMeters, kVehicleMeters)
          : *platform::map::regionFitting(usable, {1.4, 0.02, 170, 350});
  return insetAdjustedRegion(region);
}

FleetMapCamera::Region FleetMapCamera::insetAdjustedRegion(Region region) const {
  if (!(mapWidth > 0 && mapInsetLeading > 0)) return region;
  const double f = insetFraction();
  // Widen first, because the shift uses the new span. With f = 0.25 a span of 3 becomes 4 and the
  // centre moves west by 0.5, which leaves the uncovered 3 units centred on the original
  // longitude.
  region.longitudeSpan = std::min(350.0, region.longitudeSpan / (1 - f));
  region.center.longitude -= f * region.longitudeSpan / 2;
  return region;
}

void FleetMapCamera::fitAllVehicles(const QList<Pin> &pins, bool animated) {
  QList<FleetCoordinate> coordinates;
  for (const Pin &pin : pins)
    coordinates.append(pin.coordinate);
  const std::optional<Region> region = regionFitting(coordinates);
  // Leaving before `hasFitted` is set lets `pinIDsChanged` try the first fit again.
  if (!region || !isUsableMapCoordinate(region->center)) return;
  hasFitted = true;
  vehicleCameraTarget.reset();
  move(*region, animated);
}

void FleetMapCamera::centerOnVehicle(FleetCoordinate c) {
  if (!isUsableMapCoordinate(c)) return;
  // A move by the user voids this shortcut, since the camera may have left the remembered target.
  if (!userPositioned && vehicleCameraTarget &&
      std::abs(vehicleCameraTarget->latitude - c.latitude) <= kTargetTolerance &&
      std::abs(vehicleCameraTarget->longitude - c.longitude) <= kTargetTolerance)
    return;
  vehicleCameraTarget = c;
  const Region region =
      insetAdjustedRegion(platform::map::regionWithDistance(c, kVehicleMeters, kVehicleMeters));
  if (isUsableMapCoordinate(region.center)) move(region, true);
}

// Tests for the middle half of the uncovered part, per axis. With centre longitude 10, span 4 and
// f = 0.25 that part runs from 9 to 12, and longitudes from 9.75 to 11.25 pass.
bool FleetMapCamera::isInFollowArea(FleetCoordinate c, const Region &region) const {
  if (std::abs(c.latitude - region.center.latitude) > 0.25 * region.latitudeSpan) return false;
  const double f = insetFraction();
  const double left = region.center.longitude - region.longitudeSpan / 2 + f * region.longitudeSpan;
  const double right = region.center.longitude + region.longitudeSpan / 2;
  return std::abs(c.longitude - (left + right) / 2) <= 0.25 * (right - left);
}

void FleetMapCamera::recenterKeepingSpan(FleetCoordinate c, const Region &region) {
  if (!isUsableMapCoordinate(c)) return;
  Region target = region;
  // The same shift as in `insetAdjustedRegion` but without the widening, so the zoom level stays.
  target.center = {c.latitude, c.longitude - insetFraction() * region.longitudeSpan / 2};
  if (!isUsableMapCoordinate(target.center)) return;
  vehicleCameraTarget = c;
  move(target, true);
}

void FleetMapCamera::followSelectedVehicle(const QList<Pin> &pins) {
  if (!isFollowing || !selectedTripID || userPositioned) return;
  const Pin *pin = pinOf(pins, *selectedTripID);
  if (!pin || !isUsableMapCoordinate(pin->coordinate)) return;
  if (visibleRegion) {
    // Inside the follow area the camera rests instead of moving with each new position.
    if (!isInFollowArea(pin->coordinate, *visibleRegion))
      recenterKeepingSpan(pin->coordinate, *visibleRegion);
    return;
  }
  centerOnVehicle(pin->coordinate);
}

void FleetMapCamera::selectionChanged(std::optional<qint64> newID, const QList<Pin> &pins) {
  selectedTripID = newID;
  // Lets `fitSelectedRoute` run once more when the same trip is selected again.
  fittedRouteTripID.reset();
  if (newID)
    if (const Pin *pin = pinOf(pins, *newID)) centerOnVehicle(pin->coordinate);
  isFollowing = newID.has_value();
}

void FleetMapCamera::followTriggerChanged(const QList<Pin> &pins) {
  if (!selectedTripID) {
    isFollowing = false;
    return;
  }
  isFollowing = true;
  if (const Pin *pin = pinOf(pins, *selectedTripID)) centerOnVehicle(pin->coordinate);
}

void FleetMapCamera::userMovedCamera(bool positionedByUser) {
  userPositioned = positionedByUser;
  if (positionedByUser) isFollowing = false;
}

void FleetMapCamera::fitSelectedRoute(const QList<FleetCoordinate> &route) {
  if (!fitsSelectedRoute || !selectedTripID) return;
  if (fittedRouteTripID && *fittedRouteTripID == *selectedTripID) return;
  if (route.size() < 2 || userPositioned) return;
  const std::optional<Region> region = regionFitting(route);
  if (!region || !isUsableMapCoordinate(region->center)) return;
  // Recorded only once a region was found, so a route that was too short or unusable can be tried
  // again.
  fittedRouteTripID = selectedTripID;
  vehicleCameraTarget.reset();
  move(*region, true);
}

void FleetMapCamera::pinIDsChanged(const QList<Pin> &pins) {
  QSet<qint64> ids;
  for (const Pin &pin : pins)
    ids.insert(pin.tripID);
  const QSet<qint64> added = ids - knownPinIDs;
  // Stored before the returns below: ids that arrive while the user has placed the camera count as
  // known afterwards and cause no later fit.
  knownPinIDs = ids;
  if (!hasFitted) {
    fitAllVehicles(pins, false);
    return;
  }
  if (added.isEmpty() || userPositioned) return;
  fitAllVehicles(pins, true);
}

void FleetMapCamera::zoomBy(double factor) {
  if (!visibleRegion) return;
  Region region = *visibleRegion;
  region.latitudeSpan = std::clamp(region.latitudeSpan * factor, 0.002, 170.0);
  region.longitudeSpan = std::clamp(region.longitudeSpan * factor, 0.002, 350.0);
  vehicleCameraTarget.reset();
  move(region, true);
}

void FleetMapCamera::showAllVehicles(const QList<Pin> &pins) {
  // Otherwise `followSelectedVehicle` could pull the camera back to the selected vehicle.
  isFollowing = false;
  fitAllVehicles(pins, true);
}

std::optional<FleetMapCamera::Region>
FleetMapCamera::openListZoomRegion(const QList<FleetCoordinate> &members) const {
  QList<FleetCoordinate> usable;
  for (const FleetCoordinate &c : members)
    if (isUsableMapCoordinate(c)) usable.append(c);
  if (usable.isEmpty() || !visibleRegion) return std::nullopt;
  const std::optional<Region> box = platform::map::regionFitting(usable, {2.5, 0.0015, 1e9, 1e9});
  // Zooms only for a clear gain in at least one axis: with a visible span of 0.3, a box of 0.1
  // qualifies (0.15) and one of 0.25 does not (0.375).
  if (1.5 * box->latitudeSpan < visibleRegion->latitudeSpan ||
      1.5 * box->longitudeSpan < visibleRegion->longitudeSpan)
    return insetAdjustedRegion(*box);
  return std::nullopt;
}

bool FleetMapCamera::zoomIntoOpenList(const QList<FleetCoordinate> &members) {
  const std::optional<Region> region = openListZoomRegion(members);
  if (!region || !isUsableMapCoordinate(region->center)) return false;
  isFollowing = false;
  vehicleCameraTarget.reset();
  move(*region, true);
  return true;
}

void FleetMapCamera::cameraChanging(double heading, const QDateTime &now) {
  lastCameraMove = now;
  // Takes the shorter way round: 359 against 1 gives 358, then 2. Smaller turns keep the stored
  // heading, so a slow rotation adds up until it reaches one degree.
  double d = std::fmod(std::abs(heading - cameraHeading), 360);
  d = std::min(d, 360 - d);
  if (d >= 1) cameraHeading = heading;
}

void FleetMapCamera::cameraChangeEnded(const Region &region, const platform::map::MapRect &rect) {
  visibleRegion = region;
  visibleMapRect = rect;
}

QPointF FleetMapCamera::screenPoint(FleetCoordinate c) const {
  // The negated comparisons also catch NaN sizes.
  if (!visibleMapRect || !(visibleMapRect->width > 0) || !(mapWidth > 0))
    return {mapWidth / 2, mapHeight / 2};
  const platform::map::MapPoint p = platform::map::mapPointForCoordinate(c);
  const double x = (p.x - visibleMapRect->x) / visibleMapRect->width * mapWidth;
  const double y = (p.y - visibleMapRect->y) / visibleMapRect->height * mapHeight;
  return {std::clamp(x, 0.0, mapWidth), std::clamp(y, 0.0, mapHeight)};
}
