#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The rules of today's time line: trips as bars on an hour axis packed into lanes, and the
// summary above it. Hours of the day are local (hour + minute / 60, seconds ignored).

// One of today's trips.
struct FleetDayTrip {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString label;                // the bar's tooltip
  QDateTime start;              // never before the start of today
  std::optional<QDateTime> end; // none while the trip runs
  std::optional<qint64> distanceKm;
  friend bool operator==(const FleetDayTrip &, const FleetDayTrip &) = default;
};

// "45 min", "1 h", "2 h 30 min"; 59 and less (negative values too) stay minutes.
QString fleetMinutesText(qint64 minutes);

double fleetHourOfDay(const QDateTime &instant);

struct FleetDayWindow {
  int lower = 6;
  int upper = 22;
  int span = 16;
  QList<int> ticks; // every third hour from lower, up to upper
  double x(double hour, double width) const { return width * (hour - lower) / span; }
};
// From 6 to 22 o'clock, earlier for an earlier start, later after 22 o'clock.
FleetDayWindow fleetDayWindow(const QList<FleetDayTrip> &trips, const QDateTime &now);

struct FleetDaySegment {
  FleetDayTrip trip;
  double start = 0; // hours of the day
  double end = 0;
  int lane = 0;
};
// Earliest first into the first lane that is free again; every bar lasts at least 0.1 hour;
// with all `maxLanes` lanes busy a trip overlaps in the last one.
QList<FleetDaySegment> fleetDaySegments(const QList<FleetDayTrip> &trips, const QDateTime &now,
                                        int maxLanes);
int fleetDayLaneCount(const QList<FleetDaySegment> &segments);

// Whole minutes driven (running trips up to now); trips under a minute add nothing.
qint64 fleetDayDrivingMinutes(const QList<FleetDayTrip> &trips, const QDateTime &now);

// "3 Fahrten" and "12 km  ·  1 h 5 min Fahrzeit"; with no trips no count and
// "Heute noch keine Fahrten".
struct FleetDaySummary {
  QString count;
  QString rest;
};
FleetDaySummary fleetDaySummary(const QList<FleetDayTrip> &trips, const QDateTime &now);
