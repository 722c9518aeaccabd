/*
 * Turns live trips into what the map shows and works with: marker texts, tooltips, accessible
 * names, pins, route points and list members. Plate, driver and age texts each come from one
 * function, which feeds both the pins the layout sizes and the labels that get painted, so the two
 * agree on the wording. The functions keep no state and read only their arguments.
 */
#include "dovid/livemap/fleetmaptrips.h"

#include "dovid/common/livetexts.h"
#include "dovid/livemap/fleetmapmodel.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
const QString kSeparator = QStringLiteral(" · ");

// Compares by character code and not by language rules, so "Ä" comes after "Z". Sorting makes the
// text independent of the order in which the members arrive.
QStringList sorted(QList<QString> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}
} // namespace

// Never returns an empty text: a missing or blank plate becomes, for vehicle 17, "Fzg 17". Label
// painting depends on this, as it takes an empty text for a dot.
QString fleetPlateText(const LiveTrip &trip) {
  const QString plate = trip.vehicle.licensePlate.value_or(QString()).trimmed();
  if (!plate.isEmpty()) return plate;
  return QStringLiteral("Fzg ") + QString::number(trip.vehicle.id);
}

// A blank name counts as no driver, so callers only have to check for a value.
std::optional<QString> fleetDriverText(const LiveTrip &trip) {
  const QString driver = trip.driverName.value_or(QString()).trimmed();
  if (driver.isEmpty()) return std::nullopt;
  return driver;
}

QString fleetPlateDriverText(const LiveTrip &trip) {
  const std::optional<QString> driver = fleetDriverText(trip);
  return driver ? fleetPlateText(trip) + kSeparator + *driver : fleetPlateText(trip);
}

QString fleetStatusWord(const LiveTrip &trip) {
  switch (trip.liveStatus()) {
  case LiveTripStatus::waiting:
    return QStringLiteral("Warte auf Positionsdaten");
  case LiveTripStatus::live:
    return QStringLiteral("Live");
  case LiveTripStatus::stale:
    return QStringLiteral("Positionsdaten veraltet");
  case LiveTripStatus::unknown:
    // An unknown status leaves the switch and shows the raw status text below.
    break;
  }
  return trip.statusRaw;
}

// A label shows an age exactly when this returns one: the trip must be stale and have a location
// whose age can be read.
std::optional<QString> fleetStaleAgeText(const LiveTrip &trip) {
  if (trip.liveStatus() != LiveTripStatus::stale || !trip.location) return std::nullopt;
  return relativeAgeText(trip.location->ageSeconds);
}

QString fleetMarkerTooltip(const LiveTrip &trip) {
  return fleetPlateText(trip) + kSeparator + trip.vehicle.name + kSeparator + fleetStatusWord(trip);
}

// Trips without a usable position get no pin and so take no part in the layout. The others keep
// the order of the trips.
QList<FleetMapPin> fleetMapPins(const QList<LiveTrip> &trips) {
  QList<FleetMapPin> pins;
  for (const LiveTrip &trip : trips) {
    if (!trip.location) continue;
    const std::optional<MapCoordinate> coordinate = trip.location->coordinate();
    if (!coordinate || !isUsableMapCoordinate(*coordinate)) continue;
    pins.append(FleetMapPin{
        trip.tripID, *coordinate,
        FleetMarkerTexts{fleetPlateText(trip), fleetDriverText(trip), fleetStaleAgeText(trip)}});
  }
  return pins;
}

// Seventeen significant digits tell any two different doubles apart, so even the smallest move
// changes the signature. A different pin order changes it as well.
QString fleetPinSignature(const QList<FleetMapPin> &pins) {
  QStringList parts;
  parts.reserve(pins.size());
  for (const FleetMapPin &pin : pins)
    parts << QStringLiteral("%1:%2:%3")
                 .arg(pin.tripID)
                 .arg(pin.coordinate.latitude, 0, 'g', 17)
                 .arg(pin.coordinate.longitude, 0, 'g', 17);
  return parts.join(QLatin1Char('|'));
}

QList<qint64> fleetPinIDs(const QList<FleetMapPin> &pins) {
  QList<qint64> ids;
  ids.reserve(pins.size());
  for (const FleetMapPin &pin : pins)
    ids.append(pin.tripID);
  return ids;
}

// Copies the points unfiltered and in their given order; unusable coordinates are dropped later,
// when the selected route is assembled.
QList<FleetRoutePoint> fleetRoutePoints(const QList<TripLocationPoint> &points) {
  QList<FleetRoutePoint> route;
  route.reserve(points.size());
  for (const TripLocationPoint &point : points)
    route.append(FleetRoutePoint{point.sequenceNo, {point.latitude, point.longitude}});
  return route;
}

QString fleetClusterTitle(qsizetype count) {
  return QString::number(count) + QStringLiteral(" Fahrzeuge");
}

QString fleetClusterTooltip(QList<QString> entries) {
  return sorted(std::move(entries)).join(kSeparator);
}

QString fleetClusterAccessibleName(qsizetype count, QList<QString> entries) {
  return fleetClusterTitle(count) + QStringLiteral(": ") +
         sorted(std::move(entries)).join(QStringLiteral(", "));
}

QString fleetNearbyBadgeText(qsizetype count) {
  return QStringLiteral("+") + QString::number(count);
}

QString fleetNearbyTooltip(qsizetype count, QList<QString> entries) {
  const QString lead =
      count == 1 ? QStringLiteral("1 weiteres Fahrzeug in der Nähe: ")
                 : QString::number(count) + QStringLiteral(" weitere Fahrzeuge in der Nähe: ");
  return lead + sorted(std::move(entries)).join(QStringLiteral(", "));
}

QString fleetNearbyAccessibleName(qsizetype count) {
  return QString::number(count) + QStringLiteral(" weitere Fahrzeuge in der Nähe");
}

// Resolves the ids of an open list against the current data. An id without a pin or a trip drops
// out, so a vehicle that loses its position leaves the list.
QList<LiveTrip> fleetOpenListMembers(const QList<LiveTrip> &trips, const QList<FleetMapPin> &pins,
                                     const QList<qint64> &memberIDs) {
  QSet<qint64> pinned;
  for (const FleetMapPin &pin : pins)
    pinned.insert(pin.tripID);
  QHash<qint64, const LiveTrip *> byID;
  // The map holds pointers into the caller's list, which stays unchanged during the call. If a
  // trip id occurs twice, the first trip wins.
  for (const LiveTrip &trip : trips)
    if (pinned.contains(trip.tripID) && !byID.contains(trip.tripID))
      byID.insert(trip.tripID, &trip);
  QList<LiveTrip> members;
  for (const qint64 id : memberIDs)
    if (const LiveTrip *trip = byID.value(id)) members.append(*trip);
  // The stable sort keeps members with equal plate texts in the order of the given ids, so their
  // rows do not swap places.
  std::stable_sort(members.begin(), members.end(), [](const LiveTrip &a, const LiveTrip &b) {
    return fleetPlateText(a) < fleetPlateText(b);
  });
  return members;
}

// Yields one query per trip, in order. A trip without a location still gets one, with both
// coordinates empty, and no usability check is applied here.
QList<FleetPlaceQuery> fleetPlaceQueries(const QList<LiveTrip> &trips) {
  QList<FleetPlaceQuery> queries;
  queries.reserve(trips.size());
  for (const LiveTrip &trip : trips)
    queries.append({trip.tripID, trip.location ? trip.location->latitude : std::nullopt,
                    trip.location ? trip.location->longitude : std::nullopt});
  return queries;
}
