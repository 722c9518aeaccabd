#pragma once

#include "designkit/fleetheadercontrols.h"
#include "designkit/pageheader.h"
#include "dovid/dashboard/actionitems.h"
#include "dovid/dashboard/activityevents.h"
#include "dovid/dashboard/energysummary.h"
#include "dovid/dashboard/nowband.h"
#include "dovid/dashboard/operationsevents.h"

#include <QWidget>
#include <functional>

class DashboardActionCenter;
class DashboardActivityCard;
class DashboardEnergyCostPanel;
class DashboardNowBand;
class DashboardUpcomingEventsPanel;
class DashboardUsagePanel;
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
  QList<DashboardActionItem> actionItems;
  bool isLoadingActions = false;
  QStringList actionErrors;
  // Shown while no snapshot is held and none is loading.
  std::optional<QString> analysisStatus;
  QList<DashboardAnalysisTrip> analysisTrips;
  QList<DashboardAnalysisDamage> analysisDamages;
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
};

// The Dovid overview page "Fuhrpark im Überblick": header, now band, operations row and the
// analysis panels. It owns no data; `setModel` redraws what changed, and the panels keep their
// own view state (period, selection, unfolded rows) across models.
class DashboardPage : public QWidget {
  Q_OBJECT

public:
  DashboardPage(DashboardPageActions actions, const platform::DayClock &clock = {},
                QWidget *parent = nullptr);

  void setModel(const DashboardPageModel &model);
  TelmokarHeader *header() const { return m_header; }
  DashboardActionCenter *actionCenter() const { return m_actionCenter; }
  DashboardUsagePanel *usagePanel() const { return m_usage; }
  DashboardEnergyCostPanel *energyPanel() const { return m_energy; }
  DashboardActivityCard *activityCard() const { return m_activity; }
  DashboardUpcomingEventsPanel *upcomingEventsPanel() const { return m_events; }
  DashboardNowBand *nowBand() const { return m_nowBand; }
  // The status line of the analysis section, when it shows.
  std::optional<QString> analysisStatusText() const;

Q_SIGNALS:
  // The page came into view: its start task begins.
  void cameIntoView();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  QWidget *liveTripsPlaceholder(const QString &title, const QString &text, bool withLink);

  DashboardPageActions m_actions;
  platform::DayClock m_clock;
  TelmokarHeader *m_header;
  DashboardNowBand *m_nowBand;
  QWidget *m_roadPanel;
  QWidget *m_mapPanel;
  DashboardActionCenter *m_actionCenter;
  QWidget *m_statusLine;
  QLabel *m_statusText;
  DashboardUsagePanel *m_usage;
  DashboardEnergyCostPanel *m_energy;
  DashboardActivityCard *m_activity;
  DashboardUpcomingEventsPanel *m_events;
};
