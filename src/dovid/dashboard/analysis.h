#pragma once

#include "dovid/common/tripsummaries.h"
#include "dovid/damages/damagemanagementitem.h"
#include "dovid/livemap/fleetdaytimeline.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"
#include "platform/serverdate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The time window of the usage panel; the value is its number of days.
enum class DashboardAnalysisPeriod { week = 7, month = 30 };

namespace analysisperiod {
QList<DashboardAnalysisPeriod> allCases();
std::optional<DashboardAnalysisPeriod> fromRawValue(int days);
QString label(DashboardAnalysisPeriod period); // "7 Tage", "30 Tage"
} // namespace analysisperiod

// A trip as the usage and activity panels read it: dates parsed, flags derived.
struct DashboardAnalysisTrip {
  qint64 id = 0;
  QString vehicleName;
  QString licensePlate;
  QString driverName;
  std::optional<QDateTime> startedAt;
  std::optional<QDateTime> finishedAt;
  bool isActive = false;
  std::optional<qint64> distanceKm;
  bool isPrivate = false;
  bool operator==(const DashboardAnalysisTrip &) const = default;
};

// A damage report as the activity card reads it.
struct DashboardAnalysisDamage {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString vehicleName;
  QString licensePlate;
  QString typeText;
  QString statusText;
  QString status;
  std::optional<QDateTime> createdAt;
  bool operator==(const DashboardAnalysisDamage &) const = default;
};

// One record per trip, in the given order. A present but unreadable end time makes the trip
// finished without an end date.
QList<DashboardAnalysisTrip> dashboardAnalysisTrips(const QList<Trip> &trips,
                                                    const platform::DayClock &clock = {});
QList<DashboardAnalysisDamage> dashboardAnalysisDamages(const QList<DamageManagementItem> &damages,
                                                        const platform::DayClock &clock = {});

// Today's trips per vehicle; a trip with an unreadable start counts nowhere.
QHash<qint64, FleetVehicleDayStats> dashboardVehicleDayStats(const QList<Trip> &trips,
                                                             const platform::DayClock &clock = {});

// Today's trips for the now band's time line, in the given order. A trip of an earlier day stays
// only while it runs, drawn from midnight; an unreadable start leaves the trip out.
QList<FleetDayTrip> dashboardDayTrips(const QList<Trip> &trips,
                                      const platform::DayClock &clock = {});

// "GPS vor 7 s" for the freshest position age among the open trips with a usable coordinate;
// none without one.
std::optional<QString> latestGPSText(const QList<LiveTrip> &trips);
