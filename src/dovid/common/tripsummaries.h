#pragma once

#include "platform/serverdate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The fields of a trip that the main window reads; the trips area fills them from its records.
struct TripFacts {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString driverName;
  qint64 startMileage = 0;
  std::optional<qint64> endMileage;
  std::optional<QString> startLocation;
  std::optional<QString> destination;
  std::optional<QString> purpose;
  QString startedAt;
  std::optional<QString> finishedAt; // absent while the trip runs
  QString vehicleName;
  QString licensePlate;
};

// The fields of a vehicle that the readiness lines read.
struct ReadinessVehicleFacts {
  qint64 id = 0;
  QString name;
  QString licensePlate;
  qint64 currentMileage = 0;
};

struct FleetFinishedTrip {
  qint64 id = 0;
  QString vehicleName;
  QString licensePlate;
  QString driverName;
  QString timeText;
  std::optional<QString> dayText;
  QString routeText;
  std::optional<QString> distanceText;
  QDateTime finishedAt;
  bool operator==(const FleetFinishedTrip &) const = default;
};

// What the window knows of the trips behind a summary: nothing yet (its first load has not
// answered), that their newest load failed, or the loaded trips.
enum class FinishedTripsState { loading, failed, loaded };

// The state of the window's trips from its trip store's two flags.
FinishedTripsState finishedTripsState(bool hasLoadedTrips, bool lastLoadFailed);

struct FleetFinishedTripsSummary {
  QList<FleetFinishedTrip> trips;
  bool isToday = false;
  std::optional<QDateTime> lastFinishedAt;
  // Until the window says otherwise, nothing is known: no "no trip today" before an answer.
  FinishedTripsState state = FinishedTripsState::loading;

  // "Letzte Fahrt endete um 14:05", "… gestern um …", "… am 12.12.26 um …"; none without a
  // finished trip.
  std::optional<QString> lastTripEndedText(const platform::DayClock &clock = {}) const;
};

// A vehicle's trips that started today and the kilometres of those with an end mileage.
struct FleetVehicleDayStats {
  qint64 tripCount = 0;
  std::optional<qint64> distanceKm;
  bool operator==(const FleetVehicleDayStats &) const = default;
};

// End minus start mileage, never below 0 and without overflow; none without an end mileage.
std::optional<qint64> drivenKilometres(qint64 startMileage, std::optional<qint64> endMileage);

struct FleetVehicleReadiness {
  qint64 id = 0;
  QString name;
  QString licensePlate;
  qint64 currentMileage = 0;
  std::optional<QDateTime> lastFinishedAt;
  std::optional<QString> lastDriverName;
  std::optional<qint64> lastDistanceKm;
  bool operator==(const FleetVehicleReadiness &) const = default;
};

// ISO 8601 with an offset, then "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss" and
// "yyyy-MM-ddTHH:mm:ss.SSSSSS" in the clock's zone; the text is not trimmed.
std::optional<QDateTime> parseTimestamp(const QString &text, const platform::DayClock &clock = {});

// "Start → Ziel" with "Start unbekannt" / "Ziel unbekannt" for absent or blank ends.
QString tripRouteText(const TripFacts &trip);

FleetFinishedTrip makeFinishedTrip(const TripFacts &trip, const QDateTime &start,
                                   const QDateTime &end, const platform::DayClock &clock = {});

// Today's finished trips, else all, latest first, at most `limit`.
FleetFinishedTripsSummary finishedTripsSummary(const QList<TripFacts> &trips, int limit,
                                               const platform::DayClock &clock = {});

// One line per vehicle with its latest finished trip: those with a trip first (latest first),
// then the others by name.
QList<FleetVehicleReadiness> vehicleReadiness(const QList<TripFacts> &trips,
                                              const QList<ReadinessVehicleFacts> &vehicles,
                                              const platform::DayClock &clock = {});

// The running trips by id (no end time; an empty end text counts as finished); the first of
// equal ids wins.
QHash<qint64, TripFacts> activeTripsByID(const QList<TripFacts> &trips);

// Damages that are "open" or "in_progress" (exactly), counted per vehicle.
struct DamageStatusFacts {
  QString status;
  qint64 vehicleID = 0;
};
QHash<qint64, int> openDamageCounts(const QList<DamageStatusFacts> &damages);

// Whether a change of the watched live-trip ids asks for a reload of the window's trips.
bool liveTripChangeNeedsTripReload(bool liveStoreHasLoaded, const QList<qint64> &oldIDs,
                                   const QList<qint64> &newIDs, const QSet<qint64> &runningTripIDs);
