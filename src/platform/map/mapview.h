#pragma once

#include "platform/map/geo.h"
#include "platform/map/tiles.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace platform::map {

// A line through coordinates, straight in the map's projection.
struct MapPolyline {
  QList<GeoCoordinate> coordinates;
  QColor color{255, 138, 0};
  qreal width = 5;
};

// A balloon marker: a tinted circle with a symbol in it and a point at the bottom that sits on
// the coordinate; the title is written under it and is its tooltip.
struct MapMarker {
  GeoCoordinate coordinate;
  QString title;
  QColor tint{0, 122, 255};
  QPixmap symbol; // drawn centred in the balloon (a light symbol on the tint reads best)
};

// Custom content anchored at a coordinate: `paint` draws with the painter's origin on the
// coordinate's point in the view, moved by `offset`. Annotations are drawn in list order,
// above the lines and markers.
struct MapAnnotation {
  GeoCoordinate coordinate;
  QPointF offset;
  std::function<void(QPainter &)> paint;
};

// A scale bar: a round length that fits into `maxWidth` view pixels, its width in pixels and
// its label ("200 m", "5 km"). Empty (no label) when the scale is unknown.
struct MapScale {
  double meters = 0;
  double pixels = 0;
  QString label;
};
MapScale mapScaleFor(double metersPerPixel, double maxWidth);

// The slippy map: raster tiles of a tile source under lines, markers and annotations, with
// pan (drag, arrow keys) and zoom (wheel, double click, "+" and "-"). Without tiles (no
// source, no network) it draws a plain background with a light grid, so content still reads.
//
// The camera is a centre and a fractional zoom level; it can also be set to show a region.
// A camera the user moved by a gesture is "positioned by user" until the next camera that a
// caller sets. The map never rotates: its heading is always 0 (north up).
class MapView : public QWidget {
  Q_OBJECT

public:
  explicit MapView(QWidget *parent = nullptr); // tiles from defaultTileSource()
  MapView(const TileSource &source, QWidget *parent = nullptr);

  void setPolylines(QList<MapPolyline> polylines);
  void setMarkers(QList<MapMarker> markers);
  void setAnnotations(QList<MapAnnotation> annotations);

  // Interactive maps take gestures and keys; a passive map only reports clicks.
  void setInteractive(bool interactive);
  bool isInteractive() const { return m_interactive; }

  // Which bottom corner carries the tile attribution (Qt::AlignLeft or Qt::AlignRight).
  void setAttributionAlignment(Qt::Alignment alignment);

  // Room along the edges that overlays cover: a region set later is fitted into the rest.
  void setFitInsets(QMarginsF insets);
  QMarginsF fitInsets() const { return m_fitInsets; }

  // A map embedded in a scrolled page zooms with the wheel only while Ctrl is held or after a
  // click into it (until the pointer leaves); otherwise the wheel scrolls the page.
  void setWheelZoomNeedsActivation(bool needs);
  bool isWheelZoomActive() const;

  // A scale bar in the lower leading corner.
  void setShowsScale(bool shows);
  bool showsScale() const { return m_showsScale; }
  // The scale bar as it is drawn now (its label empty while the map has no size).
  MapScale scale() const;

  MapCamera camera() const { return m_camera; }
  // Both end a gesture's "positioned by user". An animated move takes 0.2 s, ease-in-out.
  void setCamera(const MapCamera &camera, bool animated = false);
  // Shows all of `region`, centred on it. Before the view is shown, the region is fitted
  // again once it has its real size.
  void setRegion(const GeoRegion &region, bool animated = false);

  bool isPositionedByUser() const { return m_positionedByUser; }

  // What the view shows now; empty while it has no size.
  MapRect visibleMapRect() const;
  GeoRegion visibleRegion() const;
  QPointF viewPointFor(GeoCoordinate coordinate) const;
  GeoCoordinate coordinateAt(QPointF viewPoint) const;

  const TileSource &tileSource() const { return m_tiles->source(); }

Q_SIGNALS:
  // Every change of the camera: gestures, animations, resizing.
  void cameraChanging(const platform::map::MapCamera &camera);
  // The camera came to rest (a gesture or animation ended, the view was resized).
  void cameraChangeEnded(const platform::map::GeoRegion &region,
                         const platform::map::MapRect &rect);
  void positionedByUserChanged(bool positionedByUser);
  // A left click that did not drag the map, in view coordinates.
  void clicked(QPointF viewPoint);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool event(QEvent *event) override;

private:
  void applyCamera(const MapCamera &camera);
  void moveByGesture(const MapCamera &camera);
  void animateTo(const MapCamera &camera);
  void stopAnimation();
  void setPositionedByUser(bool positioned);
  void reportRest();
  bool isDark() const;
  void paintTiles(QPainter &painter, const MapRect &visible);
  void paintGrid(QPainter &painter, const MapRect &visible);
  void paintMarker(QPainter &painter, const MapMarker &marker, QPointF point);
  void paintAttribution(QPainter &painter);
  void paintScale(QPainter &painter);
  MapCamera fittingCamera(const GeoRegion &region) const;
  std::optional<qsizetype> markerAt(QPointF point) const;

  TileStore *m_tiles;
  MapCamera m_camera;
  std::optional<GeoRegion> m_pendingRegion;
  QList<MapPolyline> m_polylines;
  QList<MapMarker> m_markers;
  QList<MapAnnotation> m_annotations;
  bool m_interactive = true;
  bool m_positionedByUser = false;
  Qt::Alignment m_attributionAlignment = Qt::AlignLeft;
  QMarginsF m_fitInsets;
  bool m_wheelNeedsActivation = false;
  bool m_wheelArmed = false;
  bool m_showsScale = false;
  QPointer<QVariantAnimation> m_animation;
  QTimer m_restTimer; // wheel zooms come in bursts: the camera rests when they stop
  std::optional<QPointF> m_pressAt;
  QPointF m_lastDragAt;
  bool m_dragging = false;
};

} // namespace platform::map
