#pragma once

#include "dovid/tripdata/trip.h"
#include "dovid/trips/trackpreparation.h"
#include "dovid/trips/tripmapmodel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QNetworkAccessManager;
class QStackedLayout;

namespace platform::map {
class MapView;
}

// The GPS track of one trip on a map: the driven route, start and end (or the vehicle's last
// position with heading and speed while it runs), zoom and re-centre buttons and a header with
// the number of points. It loads the track itself while shown and again for another trip; a
// load for an earlier trip never writes.
class TripMapOverviewCard : public QWidget {
  Q_OBJECT

public:
  explicit TripMapOverviewCard(QWidget *parent = nullptr);

  void setTrip(const Trip &trip);
  void setNetworkAccess(QNetworkAccessManager *network) { m_network = network; }
  // The clock of the age and the pin's speed; tests pin it.
  void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

  tripmap::LoadState loadState() const { return m_loadState; }
  qsizetype recordedPointCount() const { return m_recordedPointCount; }
  const QList<MapCoordinate> &displayCoordinates() const { return m_track.displayCoordinates; }
  const QList<QList<MapCoordinate>> &displaySegments() const { return m_track.displaySegments; }
  double zoomLevel() const { return m_zoomLevel; }
  QString summaryText() const;
  QString stateTitle() const; // the message of a state without map, empty with the map
  std::optional<QString> storedRouteLine() const;
  platform::map::MapView *mapView() const;
  QStringList markerTitles() const;
  bool showsVehiclePin() const;

  QCoro::Task<> loadTrack();
  void zoomIn();
  void zoomOut();
  void recenter();

Q_SIGNALS:
  void loadFinished();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void cancelLoad();
  void render();
  void applyRegion(const std::optional<tripmap::MapRegion> &region);
  void positionOverlays();

  std::optional<Trip> m_trip;
  tripmap::LoadState m_loadState = tripmap::LoadState::loading;
  qsizetype m_recordedPointCount = 0;
  PreparedTrack m_track;
  std::optional<QDateTime> m_lastRecordedAt;
  double m_zoomLevel = 1.0;
  QObject *m_loads;
  QNetworkAccessManager *m_network = nullptr;
  std::function<QDateTime()> m_clock;

  QStackedLayout *m_stack;
  QWidget *m_message;
  QWidget *m_messageSymbol;
  QWidget *m_messageSpinner;
  DesignText *m_messageTitle;
  DesignText *m_messageDetail;
  DesignText *m_routeLine;
  platform::map::MapView *m_map;
  QWidget *m_chip;
  DesignText *m_chipSummary;
  QWidget *m_buttons;
};
