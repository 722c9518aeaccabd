#pragma once

#include "dovid/common/fleettrack.h"
#include "platform/map/mapview.h"

#include <QList>
#include <QPainter>
#include <QString>
#include <functional>
#include <optional>

// The drawn pieces that every fleet map shares: the driven route and the vehicle marker.

// The driven route: one orange line (width 5, round caps and joins) per segment.
QList<platform::map::MapPolyline>
fleetDrivenRouteOverlay(const QList<QList<FleetCoordinate>> &segments);

// The top view of a car, `length` long and half as wide, centred on the painter's origin and
// turned clockwise by `heading` degrees (pointing up without one).
void paintFleetVehicleSymbol(QPainter &painter, std::optional<double> heading, double length);

// The speed label under a vehicle: its top edge at `top`, centred on x = 0.
void paintFleetVehicleSpeedLabel(QPainter &painter, const QString &text, double top);

// The vehicle marker: the symbol in a length × length square centred on the origin, the speed
// label 3 points below it, and caller content above it (painted with its bottom edge 4 points
// above the square, centred: the callback gets the painter moved to that bottom-centre point).
struct FleetVehicleMapPin {
  std::optional<double> heading;
  double length = 32;
  std::optional<QString> speedText;
  std::function<void(QPainter &)> top;

  void paint(QPainter &painter) const;
  // As map content anchored at its centre.
  platform::map::MapAnnotation annotation(FleetCoordinate coordinate) const;
};
