#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

// Geometry of the map: geographic coordinates, regions of latitude/longitude spans, and the
// Web-Mercator plane in "map points". The whole world is kWorldSize × kWorldSize map points,
// x growing eastwards from the antimeridian and y southwards from the northern edge
// (latitude ≈ 85.05°). Everything here is pure and runs without widgets.
namespace platform::map {

inline constexpr double kWorldSize = 268435456.0; // 2^28 map points per side
inline constexpr double kMaxMercatorLatitude = 85.0511287798066;
inline constexpr double kTileSize = 256.0; // pixels of one tile; the world is 256 · 2^zoom wide
inline constexpr double kMinZoom = 0.0;
inline constexpr double kMaxZoom = 21.0;

struct GeoCoordinate {
  double latitude = 0;
  double longitude = 0;

  // Latitude within −90 … 90 and longitude within −180 … 180, both finite.
  bool isValid() const;
  friend bool operator==(const GeoCoordinate &, const GeoCoordinate &) = default;
};

// A centre and the latitude and longitude extent around it, in degrees.
struct GeoRegion {
  GeoCoordinate center;
  double latitudeSpan = 0;
  double longitudeSpan = 0;
  friend bool operator==(const GeoRegion &, const GeoRegion &) = default;
};

struct MapPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const MapPoint &, const MapPoint &) = default;
};

struct MapRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool isEmpty() const { return !(width > 0) || !(height > 0); }
  MapPoint center() const { return {x + width / 2, y + height / 2}; }
  friend bool operator==(const MapRect &, const MapRect &) = default;
};

// What the map shows: the map point in the middle of the view and the zoom level, at which
// the world is kTileSize · 2^zoom view pixels wide. Fractional zoom levels are allowed.
struct MapCamera {
  MapPoint center{kWorldSize / 2, kWorldSize / 2};
  double zoom = 1;
  friend bool operator==(const MapCamera &, const MapCamera &) = default;
};

// Web-Mercator projection; latitudes beyond ±85.05° are clamped to the plane's edge.
MapPoint mapPointForCoordinate(GeoCoordinate coordinate);
GeoCoordinate coordinateForMapPoint(MapPoint point);

// The map rectangle that a region covers (its latitude edges projected separately), and back.
MapRect mapRectForRegion(const GeoRegion &region);
GeoRegion regionForMapRect(const MapRect &rect);

// Geodesic (great-circle) distance in metres on the mean Earth sphere.
double distanceMeters(GeoCoordinate a, GeoCoordinate b);
// The same between two map points (latitudes beyond the plane's edge count as at the edge).
double mapPointDistanceMeters(MapPoint a, MapPoint b);

// A region centred on `center` that is `northSouthMeters` tall and `eastWestMeters` wide.
GeoRegion regionWithDistance(GeoCoordinate center, double northSouthMeters, double eastWestMeters);

// The bounding box of coordinates, grown for a margin: each span is the extent times
// `marginFactor`, at least `minimumSpan` and at most the given maxima; the centre is the
// midpoint of the extremes (no wrap at the antimeridian). None for an empty list.
struct FitRule {
  double marginFactor = 1.4;
  double minimumSpan = 0.02;
  double maximumLatitudeSpan = 170;
  double maximumLongitudeSpan = 350;
};
std::optional<GeoRegion> regionFitting(const QList<GeoCoordinate> &coordinates,
                                       const FitRule &rule);

// Map points per view pixel at a zoom level.
double mapPointsPerPixel(double zoom);

// The camera that shows all of `rect` in a view of `viewSize` pixels, centred on it: the
// largest zoom (within kMinZoom … kMaxZoom) at which both of its sides fit.
MapCamera cameraFitting(const MapRect &rect, QSizeF viewSize);
MapCamera cameraFitting(const GeoRegion &region, QSizeF viewSize);

// The part of the plane a camera shows in a view of `viewSize` pixels.
MapRect visibleMapRect(const MapCamera &camera, QSizeF viewSize);

// Where a coordinate lies in a view that shows `visible`, in view pixels from its top-left
// corner; not clamped, so it may lie outside the view.
QPointF viewPoint(const MapRect &visible, QSizeF viewSize, GeoCoordinate coordinate);
QPointF viewPoint(const MapRect &visible, QSizeF viewSize, MapPoint point);
MapPoint mapPointAtViewPoint(const MapRect &visible, QSizeF viewSize, QPointF point);

// The camera after zooming by `zoomDelta` levels about the view point `anchor`, which keeps
// the map point under it in place (as wheel zoom does).
MapCamera zoomedAbout(const MapCamera &camera, QSizeF viewSize, QPointF anchor, double zoomDelta);

} // namespace platform::map
