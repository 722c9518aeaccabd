#pragma once

#include "dovid/common/fleettrack.h"
#include "platform/map/geo.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QSet>
#include <functional>
#include <optional>

// The live map's camera rules: fitting all vehicles or the selected route, centring on and
// following the selected vehicle, the zoom buttons, zooming into a list's members, and
// tracking what the map shows. Plain geometry on regions; the map widget only carries out
// the moves handed to `moveCamera`.
class FleetMapCamera {
public:
  struct Pin {
    qint64 tripID = 0;
    FleetCoordinate coordinate; // the live position
  };
  using Region = platform::map::GeoRegion;

  // Carries out a camera move (animated: ease-in-out, 0.2 s).
  std::function<void(const Region &region, bool animated)> moveCamera;

  // Inputs of the map.
  std::optional<qint64> selectedTripID;
  double mapInsetLeading = 0;
  bool fitsSelectedRoute = false;
  double mapWidth = 0;
  double mapHeight = 0;

  // State.
  std::optional<Region> visibleRegion;
  std::optional<platform::map::MapRect> visibleMapRect;
  double cameraHeading = 0;
  QDateTime lastCameraMove;
  QSet<qint64> knownPinIDs;
  bool hasFitted = false;
  bool isFollowing = false;
  std::optional<FleetCoordinate> vehicleCameraTarget;
  std::optional<qint64> fittedRouteTripID;
  bool userPositioned = false; // the user moved the camera since the rules last set it

  std::optional<Region> regionFitting(const QList<FleetCoordinate> &coordinates) const;
  Region insetAdjustedRegion(Region region) const;
  bool isInFollowArea(FleetCoordinate c, const Region &region) const;

  void fitAllVehicles(const QList<Pin> &pins, bool animated);
  void centerOnVehicle(FleetCoordinate c);
  void recenterKeepingSpan(FleetCoordinate c, const Region &region);
  void followSelectedVehicle(const QList<Pin> &pins);
  void selectionChanged(std::optional<qint64> newID, const QList<Pin> &pins);
  void followTriggerChanged(const QList<Pin> &pins);
  void userMovedCamera(bool positionedByUser);
  void fitSelectedRoute(const QList<FleetCoordinate> &route);
  void pinIDsChanged(const QList<Pin> &pins);
  void zoomIn() { zoomBy(0.5); }
  void zoomOut() { zoomBy(2); }
  void showAllVehicles(const QList<Pin> &pins);
  // Members at their display coordinates.
  std::optional<Region> openListZoomRegion(const QList<FleetCoordinate> &members) const;
  // Returns whether it moved the camera (the caller closes the list either way).
  bool zoomIntoOpenList(const QList<FleetCoordinate> &members);
  void cameraChanging(double heading, const QDateTime &now);
  void cameraChangeEnded(const Region &region, const platform::map::MapRect &rect);
  // A coordinate's point in the map view, clamped to it; the map's centre without a rect.
  QPointF screenPoint(FleetCoordinate c) const;

private:
  double insetFraction() const;
  void move(const Region &region, bool animated);
  void zoomBy(double factor);
};
