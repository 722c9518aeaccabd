/*
 * Turns the open trips into the texts, choices and counts that the live page, its rows and its
 * detail panel show. The functions keep no state: the current time, the search text and the picked
 * trip come in as arguments, so equal input gives equal output under the same locale and time
 * zone. Optional texts pass through trimmedText(), which makes missing and blank the same case.
 * withPlaceAndAge() is shared by the list row and the detail panel, which differ only in the state
 * word they put in front.
 */
#include "dovid/livetrips/livetripspagerules.h"

#include "designkit/fleettexts.h"
#include "dovid/common/livetexts.h"
#include "dovid/common/serverdates.h"
#include "dovid/livemap/fleetmaptrips.h"
#include "dovid/livemap/fleetrostertexts.h"
#include "dovid/livemap/situationmap.h"
#include "dovid/tripdata/trip.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

const QString kDot = QStringLiteral(" · ");

QString trimmedText(const std::optional<QString> &text) {
  return text ? text->trimmed() : QString();
}

// Status, then place and age, but the place and age only with a valid position.
QString withPlaceAndAge(QString state, const LiveTrip &trip,
                        const std::optional<QString> &placeName) {
  // Without a coordinate even a known place name is dropped, as it would describe a position the
  // trip does not have. With one, place and age are added independently: "Live · vor 42 s" when
  // the place is missing.
  if (!trip.location || !trip.location->coordinate()) return state;
  QStringList parts{std::move(state)};
  if (const auto place = trimmedPlaceName(placeName)) parts << *place;
  if (const auto age = relativeAgeText(trip.location->ageSeconds)) parts << *age;
  return parts.join(kDot);
}

} // namespace

std::optional<QString> liveRowPlateText(const LiveTrip &trip) {
  const QString plate = trimmedText(trip.vehicle.licensePlate);
  if (plate.isEmpty()) return std::nullopt;
  return plate;
}

QString liveRowVehicleTitle(const LiveTrip &trip) {
  return trip.vehicle.name.isEmpty() ? QStringLiteral("Fahrzeug") : trip.vehicle.name;
}

QString liveTripDriverText(const LiveTrip &trip) {
  return fleetDriverText(trip).value_or(QStringLiteral("Fahrer unbekannt"));
}

QString liveRowStatusText(const LiveTrip &trip) {
  // There is no default label, so a compiler can warn when a status is added and not handled. An
  // unknown status shows the server's own text.
  switch (trip.liveStatus()) {
  case LiveTripStatus::stale:
    return QStringLiteral("GPS veraltet");
  case LiveTripStatus::waiting:
    return QStringLiteral("Warte auf Positionsdaten");
  case LiveTripStatus::live:
    return QStringLiteral("Live");
  case LiveTripStatus::unknown:
    break;
  }
  return trip.statusRaw;
}

QString liveRowDetailText(const LiveTrip &trip, const std::optional<QString> &placeName) {
  return withPlaceAndAge(liveRowStatusText(trip), trip, placeName);
}

LiveDotTone liveRowDotTone(const LiveTrip &trip) {
  switch (trip.liveStatus()) {
  case LiveTripStatus::live:
    return LiveDotTone::green;
  case LiveTripStatus::stale:
    return LiveDotTone::orange;
  // A trip still waiting and one with an unknown status are no fault, so both get the neutral dot
  // and not the orange one.
  case LiveTripStatus::waiting:
  case LiveTripStatus::unknown:
    break;
  }
  return LiveDotTone::secondary;
}

std::optional<QString> trimmedPlaceName(const std::optional<QString> &name) {
  const QString trimmed = trimmedText(name);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QList<LiveTrip> filteredLiveTrips(const QList<LiveTrip> &trips, const QString &searchText) {
  struct Keyed {
    std::optional<QDateTime> start;
    LiveTrip trip;
  };
  // The start is parsed once for each trip and kept beside it; the sort compares a trip several
  // times and would parse it again each time.
  QList<Keyed> keyed;
  keyed.reserve(trips.size());
  for (const LiveTrip &trip : trips)
    keyed.append({parseServerDate(trip.startedAt), trip});
  // Starts at 08:00 and 07:10 and two unreadable ones with ids 9 and 3 give 07:10, 08:00, 3, 9.
  // Equal starts keep the order received. The middle test puts any parsable start before an
  // unparsable one, which keeps the ordering consistent for the sort.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
    if (a.start && b.start) return *a.start < *b.start;
    if (a.start || b.start) return a.start.has_value();
    return a.trip.tripID < b.trip.tripID;
  });

  // A blank search becomes an empty query and lets all trips through. Both sides are lower-cased,
  // so "b-ab" finds "B-AB 12".
  const QString query = searchText.trimmed().toLower();
  QList<LiveTrip> result;
  for (const Keyed &entry : keyed) {
    const LiveTrip &trip = entry.trip;
    if (!query.isEmpty() && !trimmedText(trip.vehicle.licensePlate).toLower().contains(query) &&
        !fleetVehicleDisplayName(trip).toLower().contains(query) &&
        !trimmedText(trip.driverName).toLower().contains(query))
      continue;
    result.append(trip);
  }
  return result;
}

QString liveActiveCountText(qsizetype listed, qsizetype shown) {
  if (listed == shown) return QString::number(listed);
  return QString::number(shown) + QStringLiteral(" / ") + QString::number(listed);
}

QString liveCheckLineText(const std::optional<QDateTime> &lastSuccessfulRefresh,
                          const QDateTime &now, const QList<LiveTrip> &trips, bool refreshFailed) {
  QStringList parts{QStringLiteral("Prüfung alle 10 s")};
  if (!lastSuccessfulRefresh) {
    parts << QStringLiteral("Noch nicht aktualisiert");
  } else {
    // Whole seconds, cut off: 12,900 ms counts as 12 s. A refresh time ahead of `now`, as after a
    // clock change, counts as 0 rather than as a negative age.
    const qint64 seconds = std::max<qint64>(0, lastSuccessfulRefresh->msecsTo(now) / 1000);
    parts << QStringLiteral("Zuletzt aktualisiert ") + relativeAgeText(seconds).value_or(QString());
  }
  // The ages came with the last answer; they are not this moment's.
  if (refreshFailed) {
    parts << QStringLiteral("GPS nicht verfügbar");
    return parts.join(kDot);
  }
  // Starts empty, so the first usable age is compared with itself and taken. Ages of 40, 5 and 12
  // give 5; without a positioned trip that has an age, the GPS part is left out.
  std::optional<qint64> youngest;
  for (const LiveTrip &trip : trips)
    if (trip.location && trip.location->coordinate() && trip.location->ageSeconds)
      youngest =
          std::min(youngest.value_or(*trip.location->ageSeconds), *trip.location->ageSeconds);
  if (const auto age = relativeAgeText(youngest)) parts << QStringLiteral("GPS ") + *age;
  return parts.join(kDot);
}

std::optional<LiveTrip> liveDisplayedTrip(const QList<LiveTrip> &trips,
                                          std::optional<qint64> focusTripID) {
  // A focused trip that has left the list is not an error: the search falls through to the rule
  // for a single trip.
  if (focusTripID)
    for (const LiveTrip &trip : trips)
      if (trip.tripID == *focusTripID) return trip;
  if (trips.size() == 1) return trips.first();
  return std::nullopt;
}

QList<TripLocationPoint> liveMapRoutePoints(std::optional<qint64> focusTripID,
                                            std::optional<qint64> selectedTripID,
                                            std::optional<qint64> routeTripID,
                                            const QList<TripLocationPoint> &routePoints) {
  // The focus must win here as it does for the map's selection, or the map would mark one trip and
  // draw the track of another.
  const std::optional<qint64> shown = focusTripID ? focusTripID : selectedTripID;
  // After a new pick the store may still hold the former trip's track. With trip 7 shown and
  // points of trip 5 the result is empty until the ids agree.
  if (!shown || routeTripID != shown) return {};
  return routePoints;
}

qsizetype livePositionedTripCount(const QList<LiveTrip> &trips) {
  return std::count_if(trips.begin(), trips.end(), [](const LiveTrip &trip) {
    return trip.location && trip.location->coordinate();
  });
}

QString liveWaitingCountText(qsizetype trips) {
  if (trips == 1) return QStringLiteral("1 Fahrt wartet auf die erste Position");
  return QString::number(trips) + QStringLiteral(" Fahrten warten auf die erste Position");
}

QString liveFinishedCountText(qsizetype trips) {
  if (trips == 1) return QStringLiteral("1 Fahrt");
  // The limit matches the number of rows the page lists: 7 trips give "5 Fahrten".
  return QString::number(std::min<qsizetype>(trips, 5)) + QStringLiteral(" Fahrten");
}

LivePlaceholderRegion livePlaceholderRegion(const std::optional<MapCoordinate> &reference,
                                            double storedLatitude, double storedLongitude,
                                            double storedSpanMeters) {
  // The first source that yields a centre decides, and the later ones are not looked at. The
  // stored width is taken from shownSpanMeters(), not from the raw argument.
  if (reference) return {*reference, 20000};
  const StoredFleetArea stored{storedLatitude, storedLongitude, storedSpanMeters};
  if (const auto center = stored.center()) return {*center, stored.shownSpanMeters()};
  return {MapCoordinate{51.1657, 10.4515}, 900000};
}

QString liveDetailStartText(const LiveTrip &trip, const QDateTime &now) {
  const auto start = parseServerDate(trip.startedAt);
  if (!start) return QStringLiteral("—");
  const QDateTime local = start->toLocalTime();
  const QLocale locale;
  const QString time = locale.toString(local.time(), QLocale::ShortFormat);
  // Both dates are compared in local time. A trip begun at 23:50 shows its date from midnight on,
  // even when it has run for only ten minutes.
  if (local.date() == now.toLocalTime().date()) return time;
  return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

QString liveDetailDurationText(const LiveTrip &trip, const QDateTime &now) {
  const auto start = parseServerDate(trip.startedAt);
  if (!start) return QStringLiteral("—");
  return fleetDurationText(*start, now);
}

QString liveGpsDetailText(const LiveTrip &trip, const std::optional<QString> &placeName) {
  return withPlaceAndAge(fleetStatusWord(trip), trip, placeName);
}

QString liveDetailSpeedText(const LiveTrip &trip, bool *missing) {
  const std::optional<double> speed = trip.location ? trip.location->speedKmh : std::nullopt;
  // Asks whether a speed was received, not how large it is: a standing vehicle with speed 0 is not
  // missing.
  if (missing) *missing = !speed;
  return liveSpeedText(speed).value_or(QStringLiteral("Keine Daten"));
}

QString liveDetailRouteText(const std::optional<Trip> &trip) {
  if (!trip) return QStringLiteral("—");
  QStringList names;
  // A place without a short name is skipped together with its arrow, so a trip without a stopover
  // reads "Start → Ziel".
  for (const auto &place : {trip->startLocation, trip->stopover, trip->destination})
    if (const auto name = shortPlaceName(place)) names << *name;
  return names.isEmpty() ? QStringLiteral("—") : names.join(QStringLiteral(" → "));
}
