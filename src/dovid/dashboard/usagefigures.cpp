/*
 * Turns a list of trips into the numbers and texts of the usage panel. The constructor does the
 * groundwork in a fixed order: it sets the window, filters the finished trips into it, then sorts
 * them into days. The other methods read those results and change nothing, so an object is a
 * snapshot for one clock, period and selection. Days are calendar days in the clock's time zone,
 * and trips belong to the day on which they started.
 */
#include "dovid/dashboard/usagefigures.h"

#include "dovid/dashboard/dashboardnumbers.h"
#include "dovid/livemap/fleetdaytimeline.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// The first moment of the day in the zone, which is later than 00:00 where a clock change skips
// midnight.
QDateTime dayStart(const QDate &day, const QTimeZone &zone) {
  return day.startOfDay(zone);
}

const QLocale &german() {
  static const QLocale locale(QLocale::German, QLocale::Germany);
  return locale;
}

} // namespace

// The period's numeric value is the length in days. With 7 days and 14 March as today, the window
// runs from the start of 8 March up to, but not including, the start of 15 March. If a bound is
// invalid, the start of today stands in for it.
DashboardUsageFigures::DashboardUsageFigures(QList<DashboardAnalysisTrip> trips,
                                             DashboardAnalysisPeriod period,
                                             const platform::DayClock &clock,
                                             std::optional<QDateTime> selectedDate)
    : m_trips(std::move(trips)), m_period(period), m_clock(clock),
      m_selectedDate(std::move(selectedDate)) {
  const QTimeZone &zone = m_clock.timeZone();
  const QDate today = m_clock.today();
  const int length = int(period);
  m_windowStart = dayStart(today.addDays(-(length - 1)), zone);
  m_windowEnd = dayStart(today.addDays(1), zone);
  if (!m_windowStart.isValid()) m_windowStart = dayStart(today, zone);
  if (!m_windowEnd.isValid()) m_windowEnd = dayStart(today, zone);
  for (const DashboardAnalysisTrip &trip : m_trips) {
    // Running trips and trips without a start are left out here, so later code may read startedAt
    // of a finished trip without a check.
    if (trip.isActive || !trip.startedAt) continue;
    if (*trip.startedAt >= m_windowStart && *trip.startedAt < m_windowEnd) m_finished.append(trip);
  }
  // Must follow the filter loop, because usageDay counts from m_finished and m_windowStart.
  for (int i = 0; i < length; ++i)
    if (auto day = usageDay(i)) m_days.append(*day);
}

// Steps by calendar date instead of 24 hours, so days of 23 or 25 hours keep their true bounds. A
// trip without a distance counts as a trip with 0 km.
std::optional<DashboardUsageDay> DashboardUsageFigures::usageDay(int index) const {
  const QDate first = m_windowStart.toTimeZone(m_clock.timeZone()).date();
  const QDateTime start = dayStart(first.addDays(index), m_clock.timeZone());
  const QDateTime end = dayStart(first.addDays(index + 1), m_clock.timeZone());
  if (!start.isValid() || !end.isValid()) return std::nullopt;
  DashboardUsageDay day;
  day.date = start;
  for (const DashboardAnalysisTrip &trip : m_finished) {
    if (*trip.startedAt < start || *trip.startedAt >= end) continue;
    const qint64 kilometres = trip.distanceKm.value_or(0);
    if (trip.isPrivate) {
      ++day.privateTrips;
      day.privateKm = dashboardnumbers::add(day.privateKm, kilometres);
    } else {
      ++day.business;
      day.businessKm = dashboardnumbers::add(day.businessKm, kilometres);
    }
  }
  return day;
}

qint64 DashboardUsageFigures::totalKilometers() const {
  qint64 total = 0;
  for (const DashboardAnalysisTrip &trip : m_finished)
    total = dashboardnumbers::add(total, trip.distanceKm.value_or(0));
  return total;
}

qint64 DashboardUsageFigures::totalDrivingMinutes() const {
  qint64 total = 0;
  for (const DashboardAnalysisTrip &trip : m_finished) {
    // Trips without an end, or with an end before the start, add no time.
    if (!trip.startedAt || !trip.finishedAt || *trip.finishedAt < *trip.startedAt) continue;
    // Minutes are cut off per trip before summing: two trips of 90 seconds give 2, not 3.
    total = dashboardnumbers::add(total, trip.startedAt->secsTo(*trip.finishedAt) / 60);
  }
  return total;
}

// The share goes by number of trips, not by kilometres: 2 business trips out of 3 give 67 %. The
// dash for an empty window avoids a division by zero.
QString DashboardUsageFigures::businessShareText() const {
  if (m_finished.isEmpty()) return QStringLiteral("–");
  const qint64 business =
      std::count_if(m_finished.cbegin(), m_finished.cend(),
                    [](const DashboardAnalysisTrip &trip) { return !trip.isPrivate; });
  const double share = double(business) / double(m_finished.size()) * 100.0;
  return QString::number(qint64(std::round(share))) + QStringLiteral(" %");
}

QList<std::pair<QString, QString>> DashboardUsageFigures::summaryItems() const {
  const qsizetype count = m_finished.size();
  return {
      {QString::number(count), count == 1 ? QStringLiteral("Fahrt") : QStringLiteral("Fahrten")},
      {kilometerText(totalKilometers()), QStringLiteral("km")},
      {fleetMinutesText(totalDrivingMinutes()), QStringLiteral("Fahrzeit")},
      {businessShareText(), QStringLiteral("dienstlich")},
  };
}

qint64 DashboardUsageFigures::maxDailyTrips() const {
  qint64 most = 0;
  for (const DashboardUsageDay &day : m_days)
    most = std::max(most, dashboardnumbers::add(day.business, day.privateTrips));
  return most;
}

qint64 DashboardUsageFigures::maxDailyKilometers() const {
  qint64 most = 0;
  for (const DashboardUsageDay &day : m_days)
    most = std::max(most, dashboardnumbers::add(day.businessKm, day.privateKm));
  return most;
}

QList<QDateTime> DashboardUsageFigures::axisDates() const {
  QList<QDateTime> dates;
  const qsizetype n = m_days.size();
  for (qsizetype i = 0; i < n; ++i)
    if (m_period == DashboardAnalysisPeriod::week || (n - 1 - i) % 7 == 0)
      dates.append(m_days[i].date);
  return dates;
}

QString DashboardUsageFigures::axisLabel(const QDateTime &date) const {
  const QDate day = date.toTimeZone(m_clock.timeZone()).date();
  if (m_period == DashboardAnalysisPeriod::month)
    return german().toString(day, QStringLiteral("dd.MM."));
  // The dot that the German short weekday name may carry is removed.
  return german().toString(day, QStringLiteral("ddd")).remove(QLatin1Char('.'));
}

std::optional<DashboardUsageDay> DashboardUsageFigures::selectedDay() const {
  if (!m_selectedDate) return std::nullopt;
  // Compares dates, not instants, so a selected time anywhere within the day finds it. A date
  // outside the window gives no day.
  const QDate selected = m_selectedDate->toTimeZone(m_clock.timeZone()).date();
  for (const DashboardUsageDay &day : m_days)
    if (day.date.toTimeZone(m_clock.timeZone()).date() == selected) return day;
  return std::nullopt;
}

QString DashboardUsageFigures::calloutText(const DashboardUsageDay &day) const {
  const QDate date = day.date.toTimeZone(m_clock.timeZone()).date();
  const qint64 trips = dashboardnumbers::add(day.business, day.privateTrips);
  QString text = german().toString(date, QStringLiteral("ddd, dd.MM.")) + QStringLiteral(" · ") +
                 kilometerText(dashboardnumbers::add(day.businessKm, day.privateKm)) +
                 QStringLiteral(" km · ") +
                 (trips == 1 ? QStringLiteral("1 Fahrt")
                             : QString::number(trips) + QStringLiteral(" Fahrten"));
  // For two business trips with 100 km and a private one with 20 km, the text ends in "120 km · 3
  // Fahrten (davon privat 20 km)".
  if (day.privateTrips >= 1)
    text +=
        QStringLiteral(" (davon privat ") + kilometerText(day.privateKm) + QStringLiteral(" km)");
  return text;
}

std::optional<QString> DashboardUsageFigures::emptyMessage() const {
  // Tested first because a window without trips has no kilometres either, and the second message
  // would then mislead.
  if (maxDailyTrips() == 0) return QStringLiteral("Keine abgeschlossenen Fahrten im Zeitraum");
  if (maxDailyKilometers() == 0)
    return QStringLiteral("Keine Kilometer zu den Fahrten im Zeitraum erfasst");
  return std::nullopt;
}

QString DashboardUsageFigures::kilometerText(qint64 kilometres) {
  return german().toString(kilometres);
}
