#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/common/tripsummaries.h"
#include "dovid/livemap/fleetlivemap.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/livetrips/livetripdetailpanel.h"
#include "dovid/tripdata/trip.h"
#include "platform/serverdate.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class FleetPlaceNameStore;
class LiveActiveTripRow;
class QBoxLayout;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TelmokarHeader;
class DesignText;
class DotView;

// What the window hands the live page.
struct LiveTripsViewInputs {
  FleetHeaderControls headerControls;
  // The logbook records of the running trips by trip id.
  QHash<qint64, Trip> tripDetails;
  FleetFinishedTripsSummary finishedTrips;
  std::function<void(const FleetFinishedTrip &)> onOpenTrip;
  std::function<void()> onOpenAllTrips;
  // Where this computer is, when known.
  std::optional<MapCoordinate> referenceLocation;
  platform::DayClock clock;
};

// The page of the trips under way: the state of the live feed, the searchable list of the
// vehicles under way, the live map, the picked trip's details and, when nothing is under way,
// today's finished trips. While it is shown it keeps the shared store polling.
class LiveTripsView : public QWidget {
  Q_OBJECT

public:
  LiveTripsView(LiveTripStore &store, FleetPlaceNameStore *placeNames, LiveTripsViewInputs inputs,
                QWidget *parent = nullptr);
  ~LiveTripsView() override;

  void setHeaderControls(FleetHeaderControls controls);
  // The window's trips changed: the running trips' records, the finished trips, the location.
  void setWindowData(QHash<qint64, Trip> tripDetails, FleetFinishedTripsSummary finishedTrips,
                     std::optional<MapCoordinate> referenceLocation);

  // View state, for the window and tests.
  std::optional<qint64> focusTripID() const { return m_focusTripID; }
  int liveFocusTrigger() const { return m_liveFocusTrigger; }
  int mapIdentity() const { return m_mapIdentity; }
  bool isManualRefreshing() const { return m_isManualRefreshing; }
  QLineEdit *searchField() const { return m_searchEdit; }
  QList<LiveActiveTripRow *> activeRows() const;
  LiveTripDetailPanel *detailPanel() const { return m_detailPanel; }
  FleetLiveMap *liveMap() const { return m_liveMap; }
  TelmokarHeader *header() const { return m_header; }
  QString checkLineText() const;

  void focusTrip(const LiveTrip &trip);
  void clearFocus();
  void refreshByHand();

private:
  QDateTime now() const { return m_inputs.clock.now(); }
  std::optional<QString> placeName(qint64 tripID) const;
  void storeChanged();
  void tripsChanged();
  void sync();
  void syncHeader();
  void syncStatusBar();
  void syncList();
  void syncDetail();
  void syncMap();
  void syncFinished();
  void tick();
  QWidget *buildStatusBar();
  QWidget *buildActiveCard();
  QWidget *buildMapCard();
  QWidget *buildFinishedCard();
  QWidget *buildPlaceholderMap();

  LiveTripStore &m_store;
  QPointer<LiveTripStore> m_storeGuard;
  QPointer<FleetPlaceNameStore> m_placeNames;
  LiveTripsViewInputs m_inputs;

  bool m_isManualRefreshing = false;
  QString m_vehicleSearchText;
  std::optional<qint64> m_focusTripID;
  int m_liveFocusTrigger = 0;
  int m_mapIdentity = 0;
  QList<qint64> m_tripIDs;
  QString m_listSignature;

  TelmokarHeader *m_header;
  QStackedWidget *m_pages;
  QWidget *m_loadingPage;
  QWidget *m_loadedPage;
  QBoxLayout *m_loadedLayout;
  DotView *m_statusDot;
  DesignText *m_statusTitle;
  DesignText *m_checkLine;
  QWidget *m_errorLine;
  DesignText *m_errorText = nullptr;
  QWidget *m_liveRow; // side column + map card
  QWidget *m_sideColumn;
  QWidget *m_activeCard;
  QWidget *m_activeCountHolder;
  QLineEdit *m_searchEdit;
  QToolButton *m_clearSearch;
  QVBoxLayout *m_listLayout;
  QWidget *m_detailHolder;
  QPointer<LiveTripDetailPanel> m_detailPanel;
  QWidget *m_mapCard;
  QWidget *m_mapMetaHolder;
  QWidget *m_mapPanel;
  QPointer<FleetLiveMap> m_liveMap;
  QPointer<QWidget> m_placeholder;
  QWidget *m_finishedCard;
  QWidget *m_finishedCountHolder;
  QWidget *m_finishedContent;
  QTimer m_tick;
  QPointer<QObject> m_polling;
};
