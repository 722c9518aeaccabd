#pragma once

#include "dovid/livemap/fleetdaytimeline.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// Today's trips of the whole fleet as bars on an hour axis, packed into a few lanes, with a
// summary line above and a marker for the current time. It takes its trips from the page and
// redraws itself at the start of every minute.
class FleetDayTimeline : public QWidget {
  Q_OBJECT

public:
  FleetDayTimeline(QList<FleetDayTrip> trips, std::optional<qint64> highlightedVehicleID,
                   double laneHeight = 14, double segmentHeight = 10, int maxLanes = 3,
                   QWidget *parent = nullptr);

  void setTrips(QList<FleetDayTrip> trips);
  // While today's trips are not known (loading, or the load failed) the summary reads this
  // text instead of "Heute noch keine Fahrten"; none shows the trips again.
  void setUnknownText(std::optional<QString> text);
  void setHighlightedVehicleID(std::optional<qint64> vehicleID);
  // The clock (tests); the view re-reads it at every minute's start.
  void setClock(std::function<QDateTime()> clock);

  QString summaryText() const;
  QList<FleetDaySegment> segments() const;
  FleetDayWindow window() const;
  // The trip's tooltip under a point of the chart, if any.
  std::optional<QString> labelAt(QPoint chartPoint) const;
  QWidget *chart() const { return m_chart; }

private:
  void refresh();
  void scheduleNextMinute();

  QList<FleetDayTrip> m_trips;
  std::optional<QString> m_unknownText;
  std::optional<qint64> m_highlightedVehicleID;
  double m_laneHeight;
  double m_segmentHeight;
  int m_maxLanes;
  std::function<QDateTime()> m_clock;
  QDateTime m_now;
  QLabel *m_summary;
  QWidget *m_chart;
  QTimer m_minuteTimer;

  friend class FleetDayTimelineChart;
};
