/*
 * Keeps a place name per open trip by sending its last position to a reverse geocoder. Each call
 * of resolve() first forgets the trips no longer in the list, then starts a coroutine for each
 * trip that is new or has moved and has no look-up running. The answer comes back through
 * applyGeocodeResult(), which updates the pending set, the resolved positions and the names that
 * resolve() and the getters read.
 */
#include "dovid/livemap/fleetplacenamestore.h"

#include <QPointer>
#include <cmath>

FleetPlaceNameStore::FleetPlaceNameStore(platform::ReverseGeocoder &geocoder, QObject *parent)
    : QObject(parent), m_geocoder(geocoder) {}

std::optional<QString> FleetPlaceNameStore::placeName(qint64 tripID) const {
  const auto it = m_placeNames.constFind(tripID);
  if (it == m_placeNames.cend()) return std::nullopt;
  return *it;
}

void FleetPlaceNameStore::resolve(const QList<FleetPlaceQuery> &trips) {
  QSet<qint64> ids;
  for (const FleetPlaceQuery &trip : trips)
    ids.insert(trip.tripID);
  bool dropped = false;
  for (auto it = m_placeNames.begin(); it != m_placeNames.end();) {
    if (ids.contains(it.key())) {
      ++it;
    } else {
      it = m_placeNames.erase(it);
      dropped = true;
    }
  }
  for (auto it = m_resolvedLocations.begin(); it != m_resolvedLocations.end();)
    it = ids.contains(it.key()) ? std::next(it) : m_resolvedLocations.erase(it);
  if (dropped) Q_EMIT placeNamesChanged();
  if (trips.isEmpty()) return;

  for (const FleetPlaceQuery &trip : trips) {
    if (!trip.latitude || !trip.longitude || !std::isfinite(*trip.latitude) ||
        !std::isfinite(*trip.longitude) || std::abs(*trip.latitude) > 90 ||
        std::abs(*trip.longitude) > 180)
      continue;
    const FleetCoordinate location{*trip.latitude, *trip.longitude};
    const auto resolved = m_resolvedLocations.constFind(trip.tripID);
    // A trip last looked up 299 m away is skipped, one exactly 300 m away is looked up again.
    if (resolved != m_resolvedLocations.cend() &&
        platform::map::distanceMeters(*resolved, location) < kMinimumDistance)
      continue;
    if (m_pending.contains(trip.tripID)) continue;
    m_pending.insert(trip.tripID);
    lookUp(trip.tripID, location);
  }
}

QCoro::Task<> FleetPlaceNameStore::lookUp(qint64 tripID, FleetCoordinate location) {
  // The store may be destroyed while the geocoder answers, so this guard is tested before members
  // are touched again.
  QPointer<FleetPlaceNameStore> self(this);
  const platform::ReverseGeocodeAnswer answer =
      co_await m_geocoder.reverseGeocode(location.latitude, location.longitude);
  if (!self) co_return;
  applyGeocodeResult(tripID, location, answer);
}

void FleetPlaceNameStore::applyGeocodeResult(qint64 tripID, FleetCoordinate location,
                                             const platform::ReverseGeocodeAnswer &answer) {
  std::optional<QString> name;
  if (!answer.failed && !answer.placemarks.isEmpty()) {
    const platform::Placemark &placemark = answer.placemarks.first();
    const std::optional<QString> text = placemark.locality ? placemark.locality : placemark.country;
    if (text) name = text->trimmed();
  }
  m_pending.remove(tripID);
  // Stored for a failed or nameless answer too, so a parked vehicle is not looked up on each call;
  // an earlier name then stays.
  m_resolvedLocations.insert(tripID, location);
  if (name && !name->isEmpty()) {
    m_placeNames.insert(tripID, *name);
    Q_EMIT placeNamesChanged();
  }
}
