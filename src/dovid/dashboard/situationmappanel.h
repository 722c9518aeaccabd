#pragma once

#include "dovid/livemap/fleetlivemap.h"
#include "dovid/livemap/situationmap.h"
#include "dovid/livetripdata/livetriprecords.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class DotView;
class LiveTripStore;
class QStackedLayout;

namespace platform::map {
class MapView;
}

// A still map of an area `spanMeters` wide and tall around `center`: no gestures, no content,
// no clicks, hidden from screen readers. The map is built anew only when the rounded place
// (`passiveMapIdentity`) changes, so small moves leave it as it is.
class FleetPassiveMap : public QWidget {
  Q_OBJECT

public:
  FleetPassiveMap(MapCoordinate center, double spanMeters, QWidget *parent = nullptr);

  void setArea(MapCoordinate center, double spanMeters);
  QString identity() const { return m_identity; }
  platform::map::MapView *mapView() const { return m_map; }

private:
  QString m_identity;
  platform::map::MapView *m_map = nullptr;
};

// The status chip over the still map: dot and title, the detail below, the store's error as
// tooltip.
class SituationStatusChip : public QWidget {
  Q_OBJECT

public:
  explicit SituationStatusChip(QWidget *parent = nullptr);

  void setStatus(const SituationStatus &status);
  QString title() const;
  std::optional<QString> detail() const;
  bool hasDot() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  DotView *m_dot;
  DesignText *m_title;
  DesignText *m_detail;
};

// The dashboard's "LAGEBILD" card: the open trips on a small live map while any has a
// position, else a still map of where the fleet was last seen with a chip that says what the
// live data does. It remembers the fleet's area in the settings when it is first shown and
// whenever the rounded positions change. It observes the shared store and loads nothing but
// the route of a trip picked on the map.
class DashboardSituationMapPanel : public QWidget {
  Q_OBJECT

public:
  DashboardSituationMapPanel(LiveTripStore &store, std::optional<MapCoordinate> referenceLocation,
                             std::function<void()> onOpenLivePage, QWidget *parent = nullptr);
  ~DashboardSituationMapPanel() override;

  void setReferenceLocation(std::optional<MapCoordinate> location);

  // What is shown, for the page and tests: one of the two maps, the other null.
  FleetLiveMap *liveMap() const { return m_liveMap; }
  FleetPassiveMap *passiveMap() const;
  SituationStatusChip *statusChip() const { return m_chip; }
  QString countText() const;

  // The chip's "today" and the zone of start times (tests fix them).
  void setClock(platform::DayClock clock);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void sync();
  void showLiveMap(const QList<LiveTrip> &trips);
  void showWaitingMap(const QList<LiveTrip> &trips);
  void rememberAreaIfChanged(const QList<MapCoordinate> &positions);
  void selectTripOnMap(const LiveTrip &trip);

  QPointer<LiveTripStore> m_store;
  std::optional<MapCoordinate> m_referenceLocation;
  std::function<void()> m_onOpenLivePage;
  platform::DayClock m_clock;

  bool m_hasBeenShown = false;
  QString m_rememberedSignature;

  DesignText *m_count;
  QStackedLayout *m_stage;
  QWidget *m_waiting;
  FleetPassiveMap *m_passiveMap;
  SituationStatusChip *m_chip;
  QPointer<FleetLiveMap> m_liveMap;
};
