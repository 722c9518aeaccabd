/*
 * Converts between degrees, the Web-Mercator plane and view pixels, and derives cameras from
 * regions. A region is projected to a map rectangle, cameraFitting picks centre and zoom for it,
 * visibleMapRect turns the camera back into the part of the plane on view, and viewPoint and
 * mapPointAtViewPoint map between that part and pixels. The functions share no state. Longitudes
 * and x are neither wrapped nor clamped, so callers must expect values beyond the antimeridian.
 */
#include "platform/map/geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::map {
namespace {

// Mean radius in metres; one degree along a meridian is then about 111195 m.
constexpr double kEarthRadiusMeters = 6371008.8;
constexpr double kDegree = std::numbers::pi / 180.0;

double clampedLatitude(double latitude) {
  return std::clamp(latitude, -kMaxMercatorLatitude, kMaxMercatorLatitude);
}

// The equator gives tan(π/4) = 1, a logarithm of 0 and so the middle of the plane. Without the
// clamp, a pole would give an infinite y.
double mercatorY(double latitude) {
  const double phi = clampedLatitude(latitude) * kDegree;
  const double unit =
      0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi);
  return unit * kWorldSize;
}

// Inverse of mercatorY, but without a clamp: a y above or below the plane gives a latitude between
// 85.05° and the pole.
double latitudeForY(double y) {
  const double unit = 0.5 - y / kWorldSize;
  return std::atan(std::sinh(unit * 2 * std::numbers::pi)) / kDegree;
}

} // namespace

bool GeoCoordinate::isValid() const {
  return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90 &&
         longitude >= -180 && longitude <= 180;
}

MapPoint mapPointForCoordinate(GeoCoordinate coordinate) {
  return {(coordinate.longitude + 180.0) / 360.0 * kWorldSize, mercatorY(coordinate.latitude)};
}

GeoCoordinate coordinateForMapPoint(MapPoint point) {
  return {latitudeForY(point.y), point.x / kWorldSize * 360.0 - 180.0};
}

// Width follows from the span alone, since x is linear in longitude. The rectangle's middle is
// generally not the projected region centre, because Mercator stretches towards the poles.
MapRect mapRectForRegion(const GeoRegion &region) {
  const double north = region.center.latitude + region.latitudeSpan / 2;
  const double south = region.center.latitude - region.latitudeSpan / 2;
  const double west = region.center.longitude - region.longitudeSpan / 2;
  const MapPoint topLeft = mapPointForCoordinate({north, west});
  const double bottom = mercatorY(south);
  return {topLeft.x, topLeft.y, region.longitudeSpan / 360.0 * kWorldSize, bottom - topLeft.y};
}

// The centre latitude is the midpoint of the two edge latitudes, not the latitude at the
// rectangle's middle. That makes it undo mapRectForRegion, unless an edge was clamped there.
GeoRegion regionForMapRect(const MapRect &rect) {
  const double north = latitudeForY(rect.y);
  const double south = latitudeForY(rect.y + rect.height);
  const double west = rect.x / kWorldSize * 360.0 - 180.0;
  const double longitudeSpan = rect.width / kWorldSize * 360.0;
  return {{(north + south) / 2, west + longitudeSpan / 2}, north - south, longitudeSpan};
}

double distanceMeters(GeoCoordinate a, GeoCoordinate b) {
  const double phi1 = a.latitude * kDegree;
  const double phi2 = b.latitude * kDegree;
  const double dPhi = phi2 - phi1;
  // The difference needs no wrapping: from 179° to −179° it is −358°, whose half has the same
  // squared sine as 1°, so the short way is measured.
  const double dLambda = (b.longitude - a.longitude) * kDegree;
  const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                   std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
  // Rounding can lift the root just above 1 for opposite points, where asin would give
  // not-a-number.
  return 2 * kEarthRadiusMeters * std::asin(std::min(1.0, std::sqrt(h)));
}

double mapPointDistanceMeters(MapPoint a, MapPoint b) {
  return distanceMeters(coordinateForMapPoint(a), coordinateForMapPoint(b));
}

GeoRegion regionWithDistance(GeoCoordinate center, double northSouthMeters, double eastWestMeters) {
  const double metersPerDegree = kEarthRadiusMeters * kDegree;
  const double latitudeSpan = northSouthMeters / metersPerDegree;
  // Meridians converge: at 60° the cosine is 0.5, so 111195 m east to west span 2°. The floor
  // avoids dividing by almost zero at a pole, and the width then ends at 360°.
  const double cosine = std::max(1e-9, std::cos(center.latitude * kDegree));
  const double longitudeSpan = std::min(360.0, eastWestMeters / (metersPerDegree * cosine));
  return {center, latitudeSpan, longitudeSpan};
}

std::optional<GeoRegion> regionFitting(const QList<GeoCoordinate> &coordinates,
                                       const FitRule &rule) {
  if (coordinates.isEmpty()) return std::nullopt;
  double minLatitude = coordinates.front().latitude, maxLatitude = minLatitude;
  double minLongitude = coordinates.front().longitude, maxLongitude = minLongitude;
  for (const GeoCoordinate &c : coordinates) {
    minLatitude = std::min(minLatitude, c.latitude);
    maxLatitude = std::max(maxLatitude, c.latitude);
    minLongitude = std::min(minLongitude, c.longitude);
    maxLongitude = std::max(maxLongitude, c.longitude);
  }
  // With the default rule an extent of 0.01° grows to 0.014° and is raised to 0.02°, while 300°
  // grows to 420° and is cut to 350°. The maximum wins should it be below the minimum.
  const auto span = [&](double extent, double maximum) {
    const double grown = std::max(rule.minimumSpan, extent * rule.marginFactor);
    return grown > maximum ? maximum : grown;
  };
  return GeoRegion{{(minLatitude + maxLatitude) * 0.5, (minLongitude + maxLongitude) * 0.5},
                   span(maxLatitude - minLatitude, rule.maximumLatitudeSpan),
                   span(maxLongitude - minLongitude, rule.maximumLongitudeSpan)};
}

double mapPointsPerPixel(double zoom) {
  // 1048576 map points per pixel at zoom 0, exactly 1 at zoom 20.
  return kWorldSize / (kTileSize * std::exp2(zoom));
}

MapCamera cameraFitting(const MapRect &rect, QSizeF viewSize) {
  // Each side can only lower the zoom. A side without extent sets no limit, so a single point is
  // shown at kMaxZoom.
  double zoom = kMaxZoom;
  const auto fit = [&](double mapExtent, double pixels) {
    if (mapExtent > 0 && pixels > 0)
      zoom = std::min(zoom, std::log2(pixels * kWorldSize / (kTileSize * mapExtent)));
  };
  fit(rect.width, viewSize.width());
  fit(rect.height, viewSize.height());
  // An infinite extent leads to log2(0), which is minus infinity.
  if (!std::isfinite(zoom)) zoom = kMinZoom;
  return {rect.center(), std::clamp(zoom, kMinZoom, kMaxZoom)};
}

MapCamera cameraFitting(const GeoRegion &region, QSizeF viewSize) {
  return cameraFitting(mapRectForRegion(region), viewSize);
}

MapRect visibleMapRect(const MapCamera &camera, QSizeF viewSize) {
  const double scale = mapPointsPerPixel(camera.zoom);
  const double width = viewSize.width() * scale;
  const double height = viewSize.height() * scale;
  return {camera.center.x - width / 2, camera.center.y - height / 2, width, height};
}

QPointF viewPoint(const MapRect &visible, QSizeF viewSize, MapPoint point) {
  // Without an extent there is no scale to divide by, so the point is placed in the middle.
  if (visible.isEmpty()) return {viewSize.width() / 2, viewSize.height() / 2};
  return {(point.x - visible.x) / visible.width * viewSize.width(),
          (point.y - visible.y) / visible.height * viewSize.height()};
}

QPointF viewPoint(const MapRect &visible, QSizeF viewSize, GeoCoordinate coordinate) {
  return viewPoint(visible, viewSize, mapPointForCoordinate(coordinate));
}

MapPoint mapPointAtViewPoint(const MapRect &visible, QSizeF viewSize, QPointF point) {
  if (viewSize.width() <= 0 || viewSize.height() <= 0) return visible.center();
  return {visible.x + point.x() / viewSize.width() * visible.width,
          visible.y + point.y() / viewSize.height() * visible.height};
}

MapCamera zoomedAbout(const MapCamera &camera, QSizeF viewSize, QPointF anchor, double zoomDelta) {
  const double zoom = std::clamp(camera.zoom + zoomDelta, kMinZoom, kMaxZoom);
  const MapRect before = visibleMapRect(camera, viewSize);
  // At zoom 20, an anchor 100 pixels right of the middle lies 100 map points east. At zoom 21
  // those pixels cover only 50, so the centre moves 50 east. Using the clamped zoom keeps the map
  // still at the zoom limits.
  const MapPoint fixed = mapPointAtViewPoint(before, viewSize, anchor);
  const double scale = mapPointsPerPixel(zoom);
  const QPointF fromCenter(anchor.x() - viewSize.width() / 2, anchor.y() - viewSize.height() / 2);
  return {{fixed.x - fromCenter.x() * scale, fixed.y - fromCenter.y() * scale}, zoom};
}

} // namespace platform::map
