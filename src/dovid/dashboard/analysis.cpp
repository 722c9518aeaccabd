/*
 * Converts trips, damages and live positions into the records and texts the dashboard panels read.
 * Timestamps are parsed with the given clock, whose time zone and current day also decide what
 * counts as today. Unreadable times become empty values in the analysis records, while the day
 * statistics and the time line skip a trip without a readable start. The functions are independent
 * of each other and keep no state.
 */
#include "dovid/dashboard/analysis.h"

#include "dovid/common/livetexts.h"
#include "dovid/dashboard/dashboardnumbers.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace analysisperiod {

QList<DashboardAnalysisPeriod> allCases() {
  return {DashboardAnalysisPeriod::week, DashboardAnalysisPeriod::month};
}

// Accepts only 7 and 30; another number, such as 14, gives no value instead of an invalid enum.
std::optional<DashboardAnalysisPeriod> fromRawValue(int days) {
  if (days == 7) return DashboardAnalysisPeriod::week;
  if (days == 30) return DashboardAnalysisPeriod::month;
  return std::nullopt;
}

QString label(DashboardAnalysisPeriod period) {
  return period == DashboardAnalysisPeriod::week ? QStringLiteral("7 Tage")
                                                 : QStringLiteral("30 Tage");
}

} // namespace analysisperiod

QList<DashboardAnalysisTrip> dashboardAnalysisTrips(const QList<Trip> &trips,
                                                    const platform::DayClock &clock) {
  QList<DashboardAnalysisTrip> records;
  records.reserve(trips.size());
  for (const Trip &trip : trips) {
    DashboardAnalysisTrip record;
    record.id = trip.id;
    record.vehicleName = trip.vehicleName;
    record.licensePlate = trip.licensePlate;
    record.driverName = trip.driverName;
    record.startedAt = parseTimestamp(trip.startedAt, clock);
    if (trip.finishedAt) record.finishedAt = parseTimestamp(*trip.finishedAt, clock);
    // Taken from the raw field, not from the parsed date. An unreadable end time thus still ends
    // the trip, with finishedAt left empty.
    record.isActive = !trip.finishedAt.has_value();
    record.distanceKm = drivenKilometres(trip.startMileage, trip.endMileage);
    // Matches part of the text in upper or lower case, so "Privatfahrt" counts. A missing purpose
    // means not private.
    record.isPrivate =
        trip.purpose.value_or(QString()).trimmed().toLower().contains(QStringLiteral("privat"));
    records.append(std::move(record));
  }
  return records;
}

QList<DashboardAnalysisDamage> dashboardAnalysisDamages(const QList<DamageManagementItem> &damages,
                                                        const platform::DayClock &clock) {
  QList<DashboardAnalysisDamage> records;
  records.reserve(damages.size());
  for (const DamageManagementItem &damage : damages) {
    DashboardAnalysisDamage record;
    record.id = damage.id;
    record.vehicleID = damage.vehicleID;
    record.vehicleName = damage.vehicleName;
    record.licensePlate = damage.licensePlate;
    record.typeText = damage.kindText();
    record.statusText = damage.statusText();
    record.status = damage.status;
    // Stays empty if the time cannot be read; the record itself is kept.
    record.createdAt = parseTimestamp(damage.createdAt, clock);
    records.append(std::move(record));
  }
  return records;
}

QHash<qint64, FleetVehicleDayStats> dashboardVehicleDayStats(const QList<Trip> &trips,
                                                             const platform::DayClock &clock) {
  QHash<qint64, FleetVehicleDayStats> stats;
  for (const Trip &trip : trips) {
    const std::optional<QDateTime> start = parseTimestamp(trip.startedAt, clock);
    // The start is moved to the clock's zone before the days are compared, otherwise trips around
    // midnight could count for the wrong day.
    if (!start || start->toTimeZone(clock.timeZone()).date() != clock.today()) continue;
    // Creates the entry on the first trip of a vehicle, so vehicles without a trip today are
    // absent from the result.
    FleetVehicleDayStats &entry = stats[trip.vehicleID];
    entry.tripCount = dashboardnumbers::add(entry.tripCount, 1);
    // A trip without a known distance still counts as a trip. One of 12 km and one unknown give 2
    // trips and 12 km; if none is known, the distance stays unset.
    if (const auto driven = drivenKilometres(trip.startMileage, trip.endMileage))
      entry.distanceKm = dashboardnumbers::add(entry.distanceKm.value_or(0), *driven);
  }
  return stats;
}

QList<FleetDayTrip> dashboardDayTrips(const QList<Trip> &trips, const platform::DayClock &clock) {
  const QTimeZone &zone = clock.timeZone();
  const QDateTime startOfToday = clock.today().startOfDay(zone);
  const QLocale locale;
  // Uses the default locale's short time format, but the clock's zone, to match the day limits.
  auto timeText = [&](const QDateTime &instant) {
    return locale.toString(instant.toTimeZone(zone).time(), QLocale::ShortFormat);
  };
  QList<FleetDayTrip> dayTrips;
  for (const Trip &trip : trips) {
    const std::optional<QDateTime> start = parseTimestamp(trip.startedAt, clock);
    if (!start) continue;
    std::optional<QDateTime> end;
    if (trip.finishedAt) end = parseTimestamp(*trip.finishedAt, clock);
    const bool startsToday = start->toTimeZone(zone).date() == clock.today();
    // Drops a trip of another day once it has an end, even if that end falls on today.
    if (!startsToday && end) continue;
    // Start time is moved up to midnight for the label as well as the line: a trip running since
    // 22:10 yesterday is shown as starting at 00:00.
    const QDateTime shownStart = std::max(*start, startOfToday);
    FleetDayTrip dayTrip;
    dayTrip.id = trip.id;
    dayTrip.vehicleID = trip.vehicleID;
    dayTrip.label = trip.vehicleName + QStringLiteral(" · ") + trip.driverName +
                    QStringLiteral(" · ") + timeText(shownStart) + QStringLiteral("–") +
                    (end ? timeText(*end) : QStringLiteral("läuft"));
    dayTrip.start = shownStart;
    dayTrip.end = end;
    dayTrip.distanceKm = drivenKilometres(trip.startMileage, trip.endMileage);
    dayTrips.append(std::move(dayTrip));
  }
  return dayTrips;
}

// Looks for the smallest age, since a lower age is a newer position, and words only that one.
std::optional<QString> latestGPSText(const QList<LiveTrip> &trips) {
  std::optional<qint64> freshest;
  for (const LiveTrip &trip : trips) {
    if (!trip.location || !trip.location->latitude || !trip.location->longitude) continue;
    const double latitude = *trip.location->latitude, longitude = *trip.location->longitude;
    // Rejects coordinates that are not finite or lie outside ±90 and ±180 degrees, as well as
    // positions without an age, so they cannot pass as the freshest.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 ||
        std::abs(longitude) > 180 || !trip.location->ageSeconds)
      continue;
    // The first usable position is compared with itself, which sets the starting value. Ages of
    // 40, 7 and 15 leave 7.
    freshest = std::min(freshest.value_or(*trip.location->ageSeconds), *trip.location->ageSeconds);
  }
  if (!freshest) return std::nullopt;
  const std::optional<QString> age = relativeAgeText(freshest);
  // An age that has no wording gives no text at all, rather than a bare "GPS ".
  if (!age) return std::nullopt;
  return QStringLiteral("GPS ") + *age;
}
