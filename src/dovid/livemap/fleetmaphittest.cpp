/*
 * Turns a click into the map item under it and builds the member lists for cluster and nearby
 * popovers. `fleetHitTest` rejects clicks it must ignore, then tries targets in a fixed order and
 * returns the first match, except among unselected single vehicles, where the nearest wins. Its
 * rectangles come from the same helpers and numbers as the marker layout, so both must change
 * together.
 */
#include "dovid/livemap/fleetmaphittest.h"

#include <cmath>
#include <functional>

namespace {

// Inside with the edges included, as a point-in-rectangle test on the platform is.
bool contains(const QRectF &r, QPointF p) {
  return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Estimated width of the "+N" text plus fixed padding: "+12" has 3 characters and gives 7.2 * 3 +
// 37 = 58.6.
double badgeWidth(qsizetype nearCount) {
  const int c = fleetCharacterCount(QStringLiteral("+") + QString::number(nearCount));
  return 7.2 * c + 34 + 3;
}

// The pointer refers into `layout.singles` and is valid only while that list is unchanged.
const FleetMapPin *selectedSingle(const FleetMapLayoutInput &input,
                                  const FleetResolvedLayout &layout) {
  for (const FleetMapPin &pin : layout.singles)
    if (input.isSelected(pin)) return &pin;
  return nullptr;
}

} // namespace

std::optional<FleetMapHit> fleetHitTest(const FleetMapLayoutInput &input,
                                        const FleetResolvedLayout &layout, QPointF p,
                                        const QDateTime &lastCameraMove, const QDateTime &now) {
  if (!input.hasUsableRect()) return std::nullopt;
  const double W = input.mapSize.width();
  const double H = input.mapSize.height();
  if (contains(QRectF(W - 64, 0, 64, 130), p) || contains(QRectF(W - 64, H - 120, 64, 120), p))
    return std::nullopt;
  // An invalid time means no known movement and lets the click through.
  if (lastCameraMove.isValid() && lastCameraMove.msecsTo(now) <= 300) return std::nullopt;

  if (const FleetMapPin *selected = selectedSingle(input, layout)) {
    const QPointF s = input.screenPoint(input.displayCoordinate(*selected));
    if (!layout.near.isEmpty()) {
      const QRectF badge(s.x() + 38, s.y() - 17, badgeWidth(layout.near.size()) + 6, 34);
      if (contains(badge, p)) return FleetMapNearbyHit{};
    }
    if (contains(QRectF(s.x() - 31, s.y() - 31, 62, 62), p)) return *selected;
  }
  for (const FleetMapCluster &cluster : layout.clusters) {
    const QPointF s = input.screenPoint(cluster.coordinate);
    if (contains(clusterMarkerRect(cluster.pins.size(), s), p)) return cluster.identity();
  }
  const FleetMapPin *best = nullptr;
  double bestDistance = 0;
  for (const FleetMapPin &pin : layout.singles) {
    if (input.isSelected(pin)) continue;
    const QPointF s = input.screenPoint(input.displayCoordinate(pin));
    bool candidate = contains(QRectF(s.x() - 20, s.y() - 20, 40, 40), p);
    // The label is tested where `labelOffset` puts it, not at its default place above the marker.
    if (!candidate && layout.labeledIDs.contains(pin.tripID))
      candidate =
          contains(markerLabelRect(pin.texts, false, s).translated(labelOffset(input, pin)), p);
    if (!candidate) continue;
    // Measured to the marker's point even when the label was hit, so a click on one label can go
    // to another vehicle whose marker is closer. On a tie the earlier pin stays.
    const double distance = std::hypot(s.x() - p.x(), s.y() - p.y());
    if (!best || distance < bestDistance) {
      best = &pin;
      bestDistance = distance;
    }
  }
  if (best) return *best;
  return std::nullopt;
}

std::optional<FleetMapOpenList>
openClusterList(const FleetResolvedLayout &layout, const QString &identity,
                const std::function<QPointF(FleetCoordinate)> &screenPoint) {
  for (const FleetMapCluster &cluster : layout.clusters) {
    // The identity rests on the smallest trip id, so the cluster is still found after other
    // members joined or left.
    if (cluster.identity() != identity) continue;
    FleetMapOpenList list;
    for (const FleetMapPin &pin : cluster.pins)
      list.memberIDs.append(pin.tripID);
    list.anchor = screenPoint(cluster.coordinate);
    return list;
  }
  return std::nullopt;
}

std::optional<FleetMapOpenList>
openNearbyList(const FleetMapLayoutInput &input, const FleetResolvedLayout &layout,
               const std::function<QPointF(FleetCoordinate)> &screenPoint) {
  const FleetMapPin *selected = selectedSingle(input, layout);
  if (layout.near.isEmpty() || !selected) return std::nullopt;
  const QPointF p = screenPoint(input.displayCoordinate(*selected));
  FleetMapOpenList list;
  // The badge starts 38 right of the marker and is 6 wider than `badgeWidth`, so its centre is at
  // 38 + 3 + half that width: 70.3 for "+12".
  list.anchor = QPointF(p.x() + badgeWidth(layout.near.size()) * 0.5 + 41, p.y());
  for (const FleetMapPin &pin : layout.near)
    list.memberIDs.append(pin.tripID);
  return list;
}
