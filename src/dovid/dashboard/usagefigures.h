#pragma once

#include "dovid/dashboard/analysis.h"
#include "platform/serverdate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The figures of one calendar day of the usage window.
struct DashboardUsageDay {
  QDateTime date; // midnight
  qint64 business = 0;
  qint64 privateTrips = 0;
  qint64 businessKm = 0;
  qint64 privateKm = 0;
  bool operator==(const DashboardUsageDay &) const = default;
};

// The arithmetic of the usage panel over the finished trips that started within the last 7 or
// 30 calendar days, today included. Computed afresh at every draw; sums saturate.
class DashboardUsageFigures {
public:
  DashboardUsageFigures(QList<DashboardAnalysisTrip> trips, DashboardAnalysisPeriod period,
                        const platform::DayClock &clock = {},
                        std::optional<QDateTime> selectedDate = std::nullopt);

  QDateTime windowStart() const { return m_windowStart; }
  QDateTime windowEnd() const { return m_windowEnd; }
  const QList<DashboardAnalysisTrip> &finishedTrips() const { return m_finished; }
  const QList<DashboardUsageDay> &days() const { return m_days; }
  std::optional<DashboardUsageDay> usageDay(int index) const;

  qint64 totalKilometers() const;
  qint64 totalDrivingMinutes() const;
  QString businessShareText() const;
  // (value, label) of the summary row: trips, kilometres, driving time, business share.
  QList<std::pair<QString, QString>> summaryItems() const;
  qint64 maxDailyTrips() const;
  qint64 maxDailyKilometers() const;
  QList<QDateTime> axisDates() const;
  QString axisLabel(const QDateTime &date) const;
  std::optional<DashboardUsageDay> selectedDay() const;
  QString calloutText(const DashboardUsageDay &day) const;
  std::optional<QString> emptyMessage() const;

  static QString kilometerText(qint64 kilometres); // "12.345"

private:
  QList<DashboardAnalysisTrip> m_trips;
  DashboardAnalysisPeriod m_period;
  platform::DayClock m_clock;
  std::optional<QDateTime> m_selectedDate;
  QDateTime m_windowStart;
  QDateTime m_windowEnd;
  QList<DashboardAnalysisTrip> m_finished;
  QList<DashboardUsageDay> m_days;
};
