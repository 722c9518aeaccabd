#pragma once

#include "dovid/livemap/fleetmapcamera.h"
#include "dovid/livemap/fleetmapheadings.h"
#include "dovid/livemap/fleetmaphittest.h"
#include "dovid/livemap/fleetmaplayout.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "platform/map/mapview.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

// The map of all vehicles on open trips: one marker per vehicle with a usable position
// (turned by its direction of travel), screen-space clusters, a badge for vehicles hidden
// near the selected one, a list of a cluster's or the badge's vehicles, and the selected
// vehicle's driven route. The camera fits the fleet, centres on and follows the selected
// vehicle.
//
// How to feed it: hand in the open trips (`setTrips`, after every poll), the selected trip
// (`setSelectedTripID`) and that trip's recorded points in ascending sequence number
// (`setRoutePoints`, empty when the page has none for the selected trip). The map never
// changes the selection itself: a click on a vehicle, or a row of a list, emits `onSelect`
// with that trip, and the page decides what selecting means (usually: set the selected id,
// load its route). Each change of `setFollowTrigger` asks the map to centre on the selected
// vehicle again and to follow it. A passive map (dashboard) takes no gestures and has its
// own zoom buttons; clicks still select.
class FleetLiveMap : public QWidget {
  Q_OBJECT

public:
  explicit FleetLiveMap(bool isInteractive, QWidget *parent = nullptr);

  // Inputs.
  void setTrips(const QList<LiveTrip> &trips);
  void setSelectedTripID(std::optional<qint64> tripID);
  void setRoutePoints(const QList<TripLocationPoint> &points);
  // The width of a panel covering the map's leading edge: fits keep clear of it.
  void setMapInsetLeading(double inset);
  // Fit the whole route when points arrive for a newly selected trip.
  void setFitsSelectedRoute(bool fits);
  void setFollowTrigger(int trigger);

  const QList<LiveTrip> &trips() const { return m_trips; }
  std::optional<qint64> selectedTripID() const { return m_selectedTripID; }
  bool isInteractive() const { return m_interactive; }

  // What is shown: the pins, the resolved marker layout, the selected route, the open list.
  const QList<FleetMapPin> &pins() const { return m_pins; }
  FleetResolvedLayout resolvedLayout() const;
  const QList<FleetCoordinate> &routeCoordinates() const { return m_routeCache; }
  std::optional<FleetMapOpenList> openList() const { return m_openList; }
  // The vehicles of the open list, as its rows show them.
  QList<LiveTrip> openListMembers() const;
  platform::map::MapView *mapView() const { return m_map; }
  const FleetMapCamera &camera() const { return m_camera; }
  // A coordinate's point in the map view, clamped to it.
  QPointF screenPoint(FleetCoordinate coordinate) const { return m_camera.screenPoint(coordinate); }

  // The clock the hit test compares camera moves with (tests).
  void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

  void closeOpenList();

  // How far a vehicle's marker has grown into its selected look: 0 … 1, moving over 0.2 s after
  // the selection changed (at once with reduced motion).
  double selectionProgress(qint64 tripID) const;

Q_SIGNALS:
  // The user picked this trip's vehicle on the map or in a list.
  void onSelect(const LiveTrip &trip);

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildControls();
  QList<FleetMapCamera::Pin> cameraPins() const;
  FleetMapLayoutInput layoutInput() const;
  void updateRouteCaches();
  void refreshLayout();
  void refreshLayoutIfNeeded();
  void updateContent();
  void updateOverlays();
  void handleClick(QPointF point);
  void openListFor(const FleetMapOpenList &list);
  void rebuildListPanel();
  void placeListPanel();
  void zoomIntoOpenList();
  std::optional<LiveTrip> tripFor(qint64 tripID) const;
  QString tooltipAt(QPointF point) const;
  bool anyPulse() const;
  void placeOverlays();
  void updateDescription();

  bool m_interactive;
  platform::map::MapView *m_map;
  QFrame *m_controls = nullptr;
  QFrame *m_systemControls = nullptr;
  QToolButton *m_zoomIn = nullptr;
  QToolButton *m_zoomOut = nullptr;
  QToolButton *m_showAll = nullptr;
  QLabel *m_emptyState = nullptr;
  QFrame *m_listPanel = nullptr;

  QList<LiveTrip> m_trips;
  std::optional<qint64> m_selectedTripID;
  QList<TripLocationPoint> m_routePoints;
  int m_followTrigger = 0;

  QList<FleetMapPin> m_pins;
  QList<qint64> m_pinIDs;
  QString m_pinSignature;
  QString m_routeSignature;
  QString m_layoutSignature;
  QList<FleetCoordinate> m_routeCache;
  QList<QList<FleetCoordinate>> m_routeSegmentCache;
  FleetMarkerLayoutCache m_layoutCache;
  FleetMapCamera m_camera;
  FleetHeadingTracker m_headings;
  std::optional<FleetMapOpenList> m_openList;
  std::function<QDateTime()> m_clock;
  QTimer m_pulseTimer;
  QElapsedTimer m_pulseClock;
  // The selection's change: the vehicle that loses it and how far the change has gone.
  std::optional<qint64> m_deselectedTripID;
  double m_selectionTransition = 1;
  QVariantAnimation *m_selectionAnimation = nullptr;
  QString m_markerDescription;
};
