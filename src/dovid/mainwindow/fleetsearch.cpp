/*
 * Searches live trips, vehicles and trips for one text and builds a single hit list from them, in
 * that order, with the drivers found in the trips placed before the trip summary. Each hit carries
 * a target that tells what to open, by id for a live trip or vehicle and by search text for
 * drivers and trips. The list is cut from its end, so the later groups give way first. The bell's
 * status is worked out here too, apart from the search.
 */
#include "dovid/mainwindow/fleetsearch.h"

#include <QMap>
#include <algorithm>

namespace {

// Composing before folding makes a "ü" typed as "u" plus a combining mark equal to the single
// character, while a plain "u" still differs from it.
QString folded(const QString &text) {
  return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// A state that is not recognised leaves the switch and shows the raw status, so the hit still says
// something.
QString liveStateText(const LiveTripSearchFacts &trip) {
  switch (trip.liveState) {
  case LiveTripSearchFacts::LiveState::waiting:
    return QStringLiteral("Warte auf Positionsdaten");
  case LiveTripSearchFacts::LiveState::live:
    return QStringLiteral("Live");
  case LiveTripSearchFacts::LiveState::stale:
    return QStringLiteral("Positionsdaten veraltet");
  case LiveTripSearchFacts::LiveState::unrecognised:
    break;
  }
  return trip.statusRaw;
}

FleetSearchTarget target(FleetSearchTarget::Kind kind, qint64 id, const QString &text = {}) {
  FleetSearchTarget t;
  t.kind = kind;
  t.id = int(id);
  t.searchText = text;
  return t;
}

} // namespace

// Absent text does not match, whatever the query. An empty query would match any text that is
// present, so callers must rule it out first.
bool fleetSearchMatches(const std::optional<QString> &text, const QString &query) {
  if (!text) return false;
  return folded(*text).contains(folded(query));
}

QList<FleetSearchResult> fleetSearchResults(const QString &searchText,
                                            const FleetSearchInput &input) {
  // Spaces alone count as no query; without the early return they would list everything.
  const QString query = searchText.trimmed();
  QList<FleetSearchResult> results;
  if (query.isEmpty()) return results;

  for (const LiveTripSearchFacts &trip : input.liveTrips) {
    if (!fleetSearchMatches(trip.vehicleName, query) &&
        !fleetSearchMatches(trip.licensePlate, query) &&
        !fleetSearchMatches(trip.driverName, query))
      continue;
    results.append({QStringLiteral("live-") + QString::number(trip.tripID), QStringLiteral("Live"),
                    trip.driverName.value_or(QStringLiteral("Fahrer unbekannt")) +
                        QStringLiteral(" · ") + trip.vehicleName,
                    liveStateText(trip), QStringLiteral("dot.radiowaves.left.and.right"),
                    QStringLiteral("Live öffnen"),
                    target(FleetSearchTarget::Kind::liveTrip, trip.tripID)});
  }

  for (const VehicleSearchFacts &vehicle : input.vehicles) {
    if (!fleetSearchMatches(vehicle.name, query) &&
        !fleetSearchMatches(vehicle.licensePlate, query) &&
        !fleetSearchMatches(vehicle.manufacturer, query) &&
        !fleetSearchMatches(vehicle.model, query))
      continue;
    results.append({QStringLiteral("vehicle-") + QString::number(vehicle.id),
                    QStringLiteral("Fahrzeug"), vehicle.name, vehicle.licensePlate,
                    QStringLiteral("car.fill"), QStringLiteral("Fahrzeug öffnen"),
                    target(FleetSearchTarget::Kind::vehicle, vehicle.id)});
  }

  // Drivers: grouped by the exact stored name, in code-point order of the normalised name.
  QMap<QString, std::pair<QString, int>> drivers;
  for (const TripFacts &trip : input.trips) {
    // The key starts with the normalised name, which sets the order, and ends with the stored one
    // after a null character. Two spellings that normalise alike therefore stay separate drivers,
    // next to each other.
    if (!fleetSearchMatches(trip.driverName, query)) continue;
    auto &entry = drivers[trip.driverName.normalized(QString::NormalizationForm_C) + QChar(0) +
                          trip.driverName];
    entry.first = trip.driverName;
    ++entry.second;
  }
  // The limit keeps the first four names in key order, not the four with the most trips.
  int listed = 0;
  for (auto it = drivers.cbegin(); it != drivers.cend() && listed < 4; ++it, ++listed) {
    const auto &[name, count] = it.value();
    results.append({QStringLiteral("driver-") + name, QStringLiteral("Fahrer"), name,
                    count == 1 ? QStringLiteral("1 Fahrt")
                               : QString::number(count) + QStringLiteral(" Fahrten"),
                    QStringLiteral("person.fill"), QStringLiteral("Fahrten anzeigen"),
                    target(FleetSearchTarget::Kind::trips, 0, name)});
  }

  // Trips by route or purpose, and by their vehicle's name or plate as the trips page filters
  // them: the hit then opens that page with as many trips as it names.
  int tripCount = 0;
  // Set only when a trip matches by vehicle name or plate and not by route or purpose. Two trips
  // found by route and one by plate give "3 Fahrten (Fahrzeug, Route oder Zweck)"; each trip
  // counts once even if several fields match.
  bool byVehicle = false;
  for (const TripFacts &trip : input.trips) {
    if (fleetSearchMatches(tripRouteText(trip), query) || fleetSearchMatches(trip.purpose, query)) {
      ++tripCount;
    } else if (fleetSearchMatches(trip.vehicleName, query) ||
               fleetSearchMatches(trip.licensePlate, query)) {
      ++tripCount;
      byVehicle = true;
    }
  }
  const QString basis = byVehicle ? QStringLiteral(" (Fahrzeug, Route oder Zweck)")
                                  : QStringLiteral(" (Route oder Zweck)");
  if (tripCount > 0)
    results.append({QStringLiteral("trips-") + query, QStringLiteral("Fahrten"),
                    QStringLiteral("Fahrten mit „") + query + QStringLiteral("“"),
                    (tripCount == 1 ? QStringLiteral("1 Fahrt")
                                    : QString::number(tripCount) + QStringLiteral(" Fahrten")) +
                        basis,
                    QStringLiteral("road.lanes"), QStringLiteral("Fahrten anzeigen"),
                    target(FleetSearchTarget::Kind::trips, 0, query)});

  // With five live trips and three vehicles found, the drivers and the trip summary drop out.
  if (results.size() > 8) results.resize(8);
  return results;
}

// The count is tested first, so hasActNowItem has no effect when there are no notifications.
TelmokarStatus notificationStatus(int notificationCount, bool hasActNowItem) {
  if (notificationCount == 0) return TelmokarStatus::neutral;
  return hasActNowItem ? TelmokarStatus::overdue : TelmokarStatus::warning;
}
