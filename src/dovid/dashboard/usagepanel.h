#pragma once

#include "dovid/dashboard/dashboardsource.h"
#include "dovid/dashboard/usagefigures.h"

#include <QWidget>
#include <functional>

class QChart;
class QChartView;
class QVBoxLayout;
class UsageChartOverlay;

// "NUTZUNG": finished trips of the last 7 or 30 days with a bar chart of business and private
// kilometres per day. Keeps its period (starting at seven days) and the selected day.
class DashboardUsagePanel : public QWidget {
  Q_OBJECT

public:
  explicit DashboardUsagePanel(const platform::DayClock &clock = {},
                               std::function<void()> retry = {}, QWidget *parent = nullptr);

  // Trips that have not come give no figures: the summary reads "–" and the chart's place says
  // why, never "0 Fahrten".
  void setTrips(QList<DashboardAnalysisTrip> trips, const DashboardSource &source = {});
  void setPeriod(DashboardAnalysisPeriod period);
  DashboardAnalysisPeriod period() const { return m_period; }
  // Selects the day at that point of the time axis; none clears the selection.
  void setSelectedDate(std::optional<QDateTime> date);
  std::optional<QDateTime> selectedDate() const { return m_selectedDate; }
  DashboardUsageFigures figures() const;
  // The callout shown above the selected day, when there is one.
  std::optional<QString> calloutText() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuild();

  platform::DayClock m_clock;
  std::function<void()> m_retry;
  QList<DashboardAnalysisTrip> m_trips;
  DashboardSource m_source;
  bool m_hasTrips = false;
  DashboardAnalysisPeriod m_period = DashboardAnalysisPeriod::week;
  std::optional<QDateTime> m_selectedDate;
  QVBoxLayout *m_layout;
  QWidget *m_card = nullptr;
  QChartView *m_chartView = nullptr;
  UsageChartOverlay *m_overlay = nullptr;
};
