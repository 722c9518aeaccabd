#pragma once

#include "designkit/fleetheadercontrols.h"
#include "designkit/pageheader.h"
#include "dovid/dashboard/actionitems.h"
#include "dovid/dashboard/activityevents.h"
#include "dovid/dashboard/dashboardsource.h"
#include "dovid/dashboard/energysummary.h"
#include "dovid/dashboard/nowband.h"
#include "dovid/dashboard/operationsevents.h"
#include "dovid/dashboard/unterwegspanel.h"

#include <QWidget>
#include <functional>

class DashboardActionCenter;
class DashboardActivityCard;
class DashboardEnergyCostPanel;
class DashboardNowBand;
class DashboardSituationMapPanel;
class DashboardUpcomingEventsPanel;
class DashboardUsagePanel;
class LiveTripStore;
class QLabel;
class QScrollArea;

// Everything the dashboard shows, derived by the window from its stores on every change.
struct DashboardPageModel {
  QList<TelmokarHeaderSummaryItem> summary;
  FleetHeaderControls controls;
  TelmokarHeaderRefresh refresh;
  std::optional<FleetHeaderWeather> weather;
  DashboardNowBand::Inputs nowBand;
  // The live trip store has loaded and holds no open trip.
  bool isRoadEmpty = false;
  DashboardUnterwegsPanel::Inputs unterwegs;
  // Where this computer is, when known.
  std::optional<MapCoordinate> referenceLocation;
  QList<DashboardActionItem> actionItems;
  bool isLoadingActions = false;
  QStringList actionErrors;
  // Every list behind the action items has come: only then is their number known.
  bool actionsKnown = true;
  // Shown while no snapshot is held and none is loading.
  std::optional<QString> analysisStatus;
  QList<DashboardAnalysisTrip> analysisTrips;
  QList<DashboardAnalysisDamage> analysisDamages;
  // Whether the lists behind the analysis cards have come: trips (usage, activity), damage
  // reports (activity) and vehicles (upcoming events).
  DashboardSource tripsSource;
  DashboardSource damagesSource;
  DashboardSource vehiclesSource;
  DashboardEnergySummary energy;
  bool energyHasLoaded = false;
  std::optional<QString> energyError;
  QList<OperationsEvent> upcomingEvents;
};

// Where the dashboard's rows and links lead; the window sets its navigation state.
struct DashboardPageActions {
  std::function<void(const DashboardActionItem &)> performAction;
  std::function<void(const DashboardDueItem &)> openDueItem;
  std::function<void(const DashboardAnalysisTrip &)> openTrip;
  std::function<void()> openAllTrips;
  std::function<void(const DashboardAnalysisDamage &)> openDamage;
  std::function<void()> openVehicles;
  std::function<void()> openLiveTrips;
  std::function<void(qint64 vehicleID)> openVehicle;
  // "Erneut versuchen" of a card whose list did not come.
  std::function<void()> retry;
};

// The Dovid overview page "Fuhrpark im Überblick": header, now band, operations row and the
// analysis panels. It owns no data; `setModel` redraws what changed, and the panels keep their
// own view state (period, selection, unfolded rows) across models.
class DashboardPage : public QWidget {
  Q_OBJECT

public:
  DashboardPage(LiveTripStore &liveTrips, DashboardPageActions actions,
                const platform::DayClock &clock = {}, QWidget *parent = nullptr);

  void setModel(const DashboardPageModel &model);
  TelmokarHeader *header() const { return m_header; }
  DashboardActionCenter *actionCenter() const { return m_actionCenter; }
  DashboardUsagePanel *usagePanel() const { return m_usage; }
  DashboardEnergyCostPanel *energyPanel() const { return m_energy; }
  DashboardActivityCard *activityCard() const { return m_activity; }
  DashboardUpcomingEventsPanel *upcomingEventsPanel() const { return m_events; }
  DashboardNowBand *nowBand() const { return m_nowBand; }
  DashboardUnterwegsPanel *unterwegsPanel() const { return m_roadPanel; }
  DashboardSituationMapPanel *situationMapPanel() const { return m_mapPanel; }
  QWidget *operationsColumn() const { return m_operationsColumn; }
  // The operations row without the on-the-road panel, while no trip is open.
  bool showsCompactOperationsRow() const { return m_compactOperations; }
  // The status line of the analysis section, when it shows.
  std::optional<QString> analysisStatusText() const;

Q_SIGNALS:
  // The page came into view: its start task begins.
  void cameIntoView();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  // Map and operations column, with the on-the-road panel in front unless the road is empty.
  void arrangeOperations(bool compact);

  DashboardPageActions m_actions;
  platform::DayClock m_clock;
  TelmokarHeader *m_header;
  DashboardNowBand *m_nowBand;
  DashboardUnterwegsPanel *m_roadPanel;
  DashboardSituationMapPanel *m_mapPanel;
  QWidget *m_operationsColumn;
  QWidget *m_operations;
  bool m_compactOperations = false;
  bool m_operationsArranged = false;
  DashboardActionCenter *m_actionCenter;
  QWidget *m_statusLine;
  QLabel *m_statusText;
  DashboardUsagePanel *m_usage;
  DashboardEnergyCostPanel *m_energy;
  DashboardActivityCard *m_activity;
  DashboardUpcomingEventsPanel *m_events;
};
