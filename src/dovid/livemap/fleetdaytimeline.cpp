/*
 * Computes today's time line from plain values: the hour axis, the bars with their lanes, and the
 * summary text. The functions take `now` as a parameter and read no clock, so calls with the same
 * trips and time agree with each other. A trip without an end is measured up to that `now`.
 */
#include "dovid/livemap/fleetdaytimeline.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

QString fleetMinutesText(qint64 minutes) {
  if (minutes > 59 && minutes % 60 == 0)
    return QString::number(minutes / 60) + QStringLiteral(" h");
  if (minutes > 59) return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
  return QString::number(minutes) + QStringLiteral(" min");
}

// Converts to local time first, so 14:45 local gives 14.75 whatever time zone the instant was
// stored in.
double fleetHourOfDay(const QDateTime &instant) {
  const QTime time = instant.toLocalTime().time();
  return time.hour() + time.minute() / 60.0;
}

FleetDayWindow fleetDayWindow(const QList<FleetDayTrip> &trips, const QDateTime &now) {
  FleetDayWindow window;
  window.lower = 6;
  for (const FleetDayTrip &trip : trips)
    window.lower = std::min(window.lower, int(std::floor(fleetHourOfDay(trip.start))));
  // A start at 04:30 lowers the axis to 4, and 22:10 raises it to 23. The ticks then run 4, 7, 10
  // up to 22, so the upper end need not carry one. The axis covers at least 6 to 22, which keeps
  // the divisor in x() above zero.
  window.upper = std::max(22, int(std::ceil(fleetHourOfDay(now))));
  window.span = std::max(1, window.upper - window.lower);
  for (int tick = window.lower; tick <= window.upper; tick += 3)
    window.ticks.append(tick);
  return window;
}

QList<FleetDaySegment> fleetDaySegments(const QList<FleetDayTrip> &trips, const QDateTime &now,
                                        int maxLanes) {
  // At least one lane, or the fallback below would yield lane -1.
  maxLanes = std::max(1, maxLanes);
  QList<FleetDayTrip> sorted = trips;
  // The lane search relies on ascending starts; the stable sort keeps trips with equal starts in
  // their given order, so bars do not swap lanes between calls.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const FleetDayTrip &a, const FleetDayTrip &b) { return a.start < b.start; });
  const double nowHour = fleetHourOfDay(now);
  QList<double> laneEnds;
  QList<FleetDaySegment> segments;
  for (const FleetDayTrip &trip : std::as_const(sorted)) {
    const double s = fleetHourOfDay(trip.start);
    const double e = std::max(trip.end ? fleetHourOfDay(*trip.end) : nowHour, s + 0.1);
    int lane = -1;
    // With two lanes and trips 8-10, 9-11, 10-12 and 10.5-11, the lanes are 0, 1, 0 and 1: the
    // third starts just as lane 0 ends, the fourth finds both busy and overlaps in the last one.
    for (int i = 0; i < laneEnds.size(); ++i)
      if (laneEnds.at(i) <= s) {
        lane = i;
        laneEnds[i] = e;
        break;
      }
    if (lane < 0 && laneEnds.size() < maxLanes) {
      laneEnds.append(e);
      lane = int(laneEnds.size()) - 1;
    } else if (lane < 0) {
      lane = maxLanes - 1;
      // Keeps the later end, so a short overlapping trip does not mark the lane as free while a
      // longer one still occupies it.
      laneEnds[lane] = std::max(laneEnds.at(lane), e);
    }
    segments.append({trip, s, e, lane});
  }
  return segments;
}

// Gives 1 for no segments, so an empty day still has one lane.
int fleetDayLaneCount(const QList<FleetDaySegment> &segments) {
  int highest = 0;
  for (const FleetDaySegment &segment : segments)
    highest = std::max(highest, segment.lane);
  return highest + 1;
}

qint64 fleetDayDrivingMinutes(const QList<FleetDayTrip> &trips, const QDateTime &now) {
  qint64 total = 0;
  for (const FleetDayTrip &trip : trips) {
    // Rounds down per trip, not over the sum: two trips of 90 seconds add 1 + 1 = 2 minutes, not
    // 3.
    const qint64 minutes = trip.start.secsTo(trip.end.value_or(now)) / 60;
    if (minutes >= 1) total += minutes;
  }
  return total;
}

FleetDaySummary fleetDaySummary(const QList<FleetDayTrip> &trips, const QDateTime &now) {
  if (trips.isEmpty()) return {QString(), QStringLiteral("Heute noch keine Fahrten")};
  const QString count = trips.size() == 1
                            ? QStringLiteral("1 Fahrt")
                            : QString::number(trips.size()) + QStringLiteral(" Fahrten");
  QStringList parts;
  // Stays empty until a trip has a distance. With no known distance the kilometre part is left
  // out, while a known 0 appears as "0 km".
  std::optional<qint64> kilometres;
  for (const FleetDayTrip &trip : trips)
    if (trip.distanceKm) kilometres = kilometres.value_or(0) + *trip.distanceKm;
  if (kilometres)
    parts << QLocale(QLocale::German, QLocale::Germany).toString(*kilometres) +
                 QStringLiteral(" km");
  parts << fleetMinutesText(fleetDayDrivingMinutes(trips, now)) + QStringLiteral(" Fahrzeit");
  return {count, parts.join(QStringLiteral("  ·  "))};
}
