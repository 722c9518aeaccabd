/*
 * Turns trip and vehicle records into the lines, counts and decisions of the main window. The time
 * texts are parsed first, and a trip whose needed times cannot be read is left out of the result.
 * Sorting and the choice of "today" then work on the parsed times, with days taken in the zone of
 * the given clock. The functions share no state, so they can be called in any order.
 */
#include "dovid/common/tripsummaries.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <limits>

std::optional<QDateTime> parseTimestamp(const QString &text, const platform::DayClock &clock) {
  return platform::parseServerTimestamp(text, clock.timeZone());
}

namespace {

QString trimmedOr(const std::optional<QString> &text, const QString &fallback) {
  const QString trimmed = text ? text->trimmed() : QString();
  return trimmed.isEmpty() ? fallback : trimmed;
}

// Keeps the parsed times beside the trip, so that sorting compares points in time. Texts with
// different offsets would not sort by time.
struct FinishedEntry {
  TripFacts trip;
  QDateTime start;
  QDateTime end;
};

} // namespace

QString tripRouteText(const TripFacts &trip) {
  return trimmedOr(trip.startLocation, QStringLiteral("Start unbekannt")) + QStringLiteral(" → ") +
         trimmedOr(trip.destination, QStringLiteral("Ziel unbekannt"));
}

// A trip from 13:30 to 14:05 today gets no day text. One from 23:50 yesterday to 00:20 today gets
// none either, because only the day of the end counts, in the clock's zone.
FleetFinishedTrip makeFinishedTrip(const TripFacts &trip, const QDateTime &start,
                                   const QDateTime &end, const platform::DayClock &clock) {
  const QLocale locale;
  const QDateTime localStart = start.toTimeZone(clock.timeZone());
  const QDateTime localEnd = end.toTimeZone(clock.timeZone());
  FleetFinishedTrip finished;
  finished.id = trip.id;
  finished.vehicleName = trip.vehicleName;
  finished.licensePlate = trip.licensePlate;
  finished.driverName = trip.driverName;
  finished.timeText = locale.toString(localStart.time(), QLocale::ShortFormat) +
                      QStringLiteral("–") + locale.toString(localEnd.time(), QLocale::ShortFormat);
  if (localEnd.date() != clock.today())
    finished.dayText = localEnd.date().toString(QStringLiteral("dd.MM.yyyy"));
  finished.routeText = tripRouteText(trip);
  // This test makes the dereference valid: drivenKilometres gives nothing only when the end
  // mileage is absent.
  if (trip.endMileage)
    finished.distanceText = locale.toString(*drivenKilometres(trip.startMileage, trip.endMileage)) +
                            QStringLiteral(" km");
  finished.finishedAt = end;
  return finished;
}

// With two trips ended today, five earlier ones and a limit of 3, the list holds the two: older
// trips never fill it up. The last end time comes from all finished trips, whatever the limit. The
// state field keeps its default here and is for the caller to set.
FleetFinishedTripsSummary finishedTripsSummary(const QList<TripFacts> &trips, int limit,
                                               const platform::DayClock &clock) {
  QList<FinishedEntry> entries;
  for (const TripFacts &trip : trips) {
    if (!trip.finishedAt) continue;
    const auto end = parseTimestamp(*trip.finishedAt, clock);
    const auto start = parseTimestamp(trip.startedAt, clock);
    if (!end || !start) continue;
    entries.append({trip, *start, *end});
  }
  // The stable sort keeps trips with equal end times in the order they came in.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FinishedEntry &a, const FinishedEntry &b) { return a.end > b.end; });
  QList<FinishedEntry> today;
  for (const FinishedEntry &entry : entries)
    if (entry.end.toTimeZone(clock.timeZone()).date() == clock.today()) today.append(entry);
  const QList<FinishedEntry> &shown = today.isEmpty() ? entries : today;

  FleetFinishedTripsSummary summary;
  // A negative limit counts as 0 and gives an empty list.
  for (qsizetype i = 0; i < shown.size() && i < std::max(0, limit); ++i)
    summary.trips.append(makeFinishedTrip(shown[i].trip, shown[i].start, shown[i].end, clock));
  summary.isToday = !today.isEmpty();
  if (!entries.isEmpty()) summary.lastFinishedAt = entries.first().end;
  return summary;
}

// Collects the latest finished trip per vehicle id first, then walks the vehicles, so a vehicle
// without a trip still gets its line and a trip of an unlisted vehicle is ignored.
QList<FleetVehicleReadiness> vehicleReadiness(const QList<TripFacts> &trips,
                                              const QList<ReadinessVehicleFacts> &vehicles,
                                              const platform::DayClock &clock) {
  QHash<qint64, std::pair<QDateTime, TripFacts>> last;
  for (const TripFacts &trip : trips) {
    if (!trip.finishedAt) continue;
    const auto end = parseTimestamp(*trip.finishedAt, clock);
    if (!end) continue;
    const auto found = last.constFind(trip.vehicleID);
    // The strict comparison lets the first of two trips with the same end time stay.
    if (found == last.constEnd() || found->first < *end) last.insert(trip.vehicleID, {*end, trip});
  }
  QList<FleetVehicleReadiness> lines;
  for (const ReadinessVehicleFacts &vehicle : vehicles) {
    FleetVehicleReadiness line{
        vehicle.id,   vehicle.name, vehicle.licensePlate, vehicle.currentMileage,
        std::nullopt, std::nullopt, std::nullopt};
    if (const auto found = last.constFind(vehicle.id); found != last.constEnd()) {
      const TripFacts &trip = found->second;
      line.lastFinishedAt = found->first;
      line.lastDriverName = trip.driverName.trimmed();
      if (trip.endMileage)
        line.lastDistanceKm = drivenKilometres(trip.startMileage, trip.endMileage);
    }
    lines.append(line);
  }
  const QLocale locale;
  std::stable_sort(lines.begin(), lines.end(),
                   [&locale](const FleetVehicleReadiness &a, const FleetVehicleReadiness &b) {
                     // The name is compared only when neither vehicle has a finished trip. Two
                     // lines with equal end times count as equal and keep their input order.
                     if (a.lastFinishedAt.has_value() != b.lastFinishedAt.has_value())
                       return a.lastFinishedAt.has_value();
                     if (a.lastFinishedAt) return *a.lastFinishedAt > *b.lastFinishedAt;
                     return QString::localeAwareCompare(a.name.toLower(), b.name.toLower()) < 0;
                   });
  return lines;
}

QHash<qint64, TripFacts> activeTripsByID(const QList<TripFacts> &trips) {
  QHash<qint64, TripFacts> running;
  for (const TripFacts &trip : trips)
    if (!trip.finishedAt && !running.contains(trip.id)) running.insert(trip.id, trip);
  return running;
}

QHash<qint64, int> openDamageCounts(const QList<DamageStatusFacts> &damages) {
  QHash<qint64, int> counts;
  for (const DamageStatusFacts &damage : damages)
    if (damage.status == QLatin1String("open") || damage.status == QLatin1String("in_progress"))
      ++counts[damage.vehicleID];
  return counts;
}

bool liveTripChangeNeedsTripReload(bool liveStoreHasLoaded, const QList<qint64> &oldIDs,
                                   const QList<qint64> &newIDs,
                                   const QSet<qint64> &runningTripIDs) {
  // Until the live store has answered, its ids say nothing about which trips run.
  if (!liveStoreHasLoaded) return false;
  const QSet<qint64> before(oldIDs.begin(), oldIDs.end());
  const QSet<qint64> after(newIDs.begin(), newIDs.end());
  // An id that vanished always asks for a reload; a new one only if the window does not know it as
  // running. From {1, 2} to {2, 3}, the missing 1 decides at once.
  if (!(before - after).isEmpty()) return true;
  for (qint64 id : after - before)
    if (!runningTripIDs.contains(id)) return true;
  return false;
}

// From 100 to 250 gives 150, and from 250 to 100 gives 0. On overflow the sign of the start tells
// the direction: a negative start means the true difference is too large, so the maximum is
// returned, otherwise it is far below 0.
std::optional<qint64> drivenKilometres(qint64 startMileage, std::optional<qint64> endMileage) {
  if (!endMileage) return std::nullopt;
  qint64 driven = 0;
  // A difference past the 64-bit range can only come from absurd server numbers.
  if (__builtin_sub_overflow(*endMileage, startMileage, &driven))
    return startMileage < 0 ? std::numeric_limits<qint64>::max() : 0;
  return std::max<qint64>(0, driven);
}

std::optional<QString>
FleetFinishedTripsSummary::lastTripEndedText(const platform::DayClock &clock) const {
  if (!lastFinishedAt) return std::nullopt;
  const QDateTime local = lastFinishedAt->toTimeZone(clock.timeZone());
  const QLocale locale;
  const QString time = locale.toString(local.time(), QLocale::ShortFormat);
  const QDate day = local.date();
  if (day == clock.today()) return QStringLiteral("Letzte Fahrt endete um ") + time;
  // Yesterday is found by calendar date, not by 24 hours, so days on which the clocks change work
  // too.
  if (day == clock.today().addDays(-1))
    return QStringLiteral("Letzte Fahrt endete gestern um ") + time;
  return QStringLiteral("Letzte Fahrt endete am ") + day.toString(QStringLiteral("dd.MM.yyyy")) +
         QStringLiteral(" um ") + time;
}

FinishedTripsState finishedTripsState(bool hasLoadedTrips, bool lastLoadFailed) {
  // A failure wins even when trips were loaded before.
  if (lastLoadFailed) return FinishedTripsState::failed;
  return hasLoadedTrips ? FinishedTripsState::loaded : FinishedTripsState::loading;
}
