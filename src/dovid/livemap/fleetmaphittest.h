#pragma once

#include "dovid/livemap/fleetmaplayout.h"

#include <QDateTime>
#include <QPointF>
#include <functional>
#include <optional>
#include <variant>

// What a click on the live map hit: a vehicle marker or its label, a cluster marker (by its
// identity) or the nearby badge of the selected vehicle.
struct FleetMapNearbyHit {
  friend bool operator==(const FleetMapNearbyHit &, const FleetMapNearbyHit &) = default;
};
using FleetMapHit = std::variant<FleetMapPin, QString, FleetMapNearbyHit>;

// Resolves a click at `p` (map view points) against the resolved layout. Priority: the
// nearby badge, the selected vehicle, clusters in layout order, then the nearest other
// vehicle by its marker square or, when labelled, its label. Nothing within 0.3 s of a
// camera movement and nothing in the corners that hold the map's controls.
std::optional<FleetMapHit> fleetHitTest(const FleetMapLayoutInput &input,
                                        const FleetResolvedLayout &layout, QPointF p,
                                        const QDateTime &lastCameraMove, const QDateTime &now);

// The members and anchor of the list popover.
struct FleetMapOpenList {
  QList<qint64> memberIDs;
  QPointF anchor;
  friend bool operator==(const FleetMapOpenList &, const FleetMapOpenList &) = default;
};

// The list of a cluster, anchored at the cluster; none when the layout no longer has it.
std::optional<FleetMapOpenList>
openClusterList(const FleetResolvedLayout &layout, const QString &identity,
                const std::function<QPointF(FleetCoordinate)> &screenPoint);
// The list of the vehicles behind the nearby badge, anchored at the badge's centre.
std::optional<FleetMapOpenList>
openNearbyList(const FleetMapLayoutInput &input, const FleetResolvedLayout &layout,
               const std::function<QPointF(FleetCoordinate)> &screenPoint);
