#pragma once

#include "dovid/common/fleettrack.h"
#include "platform/map/geo.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <optional>

// The live map's screen-space marker layout: which vehicles are drawn alone, grouped into
// cluster markers or hidden behind the selected vehicle's nearby badge, and which markers
// carry labels. Geometry is in points of the map view, origin top-left, y downwards. Label
// and cluster sizes are estimated from character counts, never measured, so the layout, the
// label collisions and the hit test agree.

// The texts a vehicle marker's label shows; they size its frame.
struct FleetMarkerTexts {
  QString plate;
  std::optional<QString> driver;
  std::optional<QString> staleAge; // only for a stale position
};

// A vehicle that can be placed: its trip id (its identity) and last usable position.
struct FleetMapPin {
  qint64 tripID = 0;
  FleetCoordinate coordinate;
  FleetMarkerTexts texts;
};

struct FleetMapCluster {
  QList<FleetMapPin> pins; // in group order
  qint64 anchorID = 0;
  FleetCoordinate coordinate;        // display coordinate of the anchor
  std::optional<QRectF> screenFrame; // none when rebuilt from the cache
  QString identity() const;          // "cluster-" and the smallest member id
};

// What survives between layout passes: ids only, never positions.
struct FleetMarkerLayoutCache {
  struct Cluster {
    QList<qint64> memberIDs;
    qint64 anchorID = 0;
    friend bool operator==(const Cluster &, const Cluster &) = default;
  };
  QList<Cluster> clusters;
  QList<qint64> nearSelectedIDs;
  std::optional<QSet<qint64>> labeledIDs;
  friend bool operator==(const FleetMarkerLayoutCache &, const FleetMarkerLayoutCache &) = default;
};

// The layout the drawing and the hit test work with.
struct FleetResolvedLayout {
  QList<FleetMapPin> singles; // the selected vehicle last
  QList<FleetMapCluster> clusters;
  QList<FleetMapPin> near;
  QSet<qint64> labeledIDs;
};

// Everything the layout reads of the map.
struct FleetMapLayoutInput {
  QList<FleetMapPin> pins;
  std::optional<qint64> selectedTripID;
  std::optional<platform::map::MapRect> visibleMapRect; // as of the last camera rest
  QSizeF mapSize;
  QList<FleetCoordinate> routeCache; // the selected route; its end is where that vehicle is drawn

  bool isSelected(const FleetMapPin &pin) const {
    return selectedTripID && pin.tripID == *selectedTripID;
  }
  bool hasUsableRect() const;
  // The selected pin sits at the end of its drawn route; every other at its own position.
  FleetCoordinate displayCoordinate(const FleetMapPin &pin) const;
  // The unclamped point of a coordinate in the map view.
  QPointF screenPoint(FleetCoordinate coordinate) const;
};

struct FleetMarkerLayout {
  QList<FleetMapPin> singles;
  QList<FleetMapCluster> clusters;
  QList<FleetMapPin> near;
};

// The number of user-perceived characters of a text.
int fleetCharacterCount(const QString &text);

// Strict overlap: rectangles that only share an edge do not intersect (in every use alike).
bool fleetRectsIntersect(const QRectF &a, const QRectF &b);

QRectF clusterMarkerRect(qsizetype memberCount, QPointF point);
QRectF markerLabelRect(const FleetMarkerTexts &texts, bool isSelected, QPointF point);
QList<QRectF> selectedReservedRects(const FleetMarkerTexts &texts, QPointF point);

// The clustering pass.
FleetMarkerLayout computeMarkerLayout(const FleetMapLayoutInput &input);
// The same pass as a plain transcription of its steps (nested scans that restart after every
// merge): the reference the fast pass is measured and checked against.
FleetMarkerLayout computeMarkerLayoutPlain(const FleetMapLayoutInput &input);

// How far a label moves to stay inside the map.
QPointF labelOffset(const FleetMapLayoutInput &input, const FleetMapPin &pin);
// The singles whose label is shown; `occupied` starts as the clusters' frames.
QSet<qint64> labeledPinIDs(const FleetMapLayoutInput &input, const QList<FleetMapPin> &singles,
                           QList<QRectF> occupied);

// Changes exactly when a new pass is due: the camera came to rest, a position, the
// selection, the end of the selected route or the map size changed.
QString layoutSignature(const FleetMapLayoutInput &input);

FleetMarkerLayoutCache rebuildLayoutCache(const FleetMapLayoutInput &input);
// The cached grouping applied to the current pins.
FleetResolvedLayout resolvedLayout(const FleetMapLayoutInput &input,
                                   const FleetMarkerLayoutCache &cache);
