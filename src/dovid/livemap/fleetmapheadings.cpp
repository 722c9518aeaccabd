/*
 * Derives each vehicle's bearing from successive positions. A tracker copies the process-wide
 * state when built, `update` works on that copy and then replaces the shared one, and
 * `markerHeading` reads the copy. Trackers that already exist don't see each other's updates.
 */
#include "dovid/livemap/fleetmapheadings.h"

#include <QSet>
#include <cmath>

namespace {

struct Shared {
  QHash<qint64, double> headings;
  QHash<qint64, FleetCoordinate> references;
};

Shared &shared() {
  static Shared state;
  return state;
}

} // namespace

FleetHeadingTracker::FleetHeadingTracker()
    : m_headings(shared().headings), m_references(shared().references) {}

void FleetHeadingTracker::update(const QList<Pin> &pins) {
  QSet<qint64> current;
  for (const Pin &pin : pins) {
    current.insert(pin.tripID);
    const auto reference = m_references.constFind(pin.tripID);
    if (reference == m_references.cend()) {
      m_references.insert(pin.tripID, pin.coordinate);
      continue;
    }
    const double d = platform::map::distanceMeters(*reference, pin.coordinate);
    // The reference stays put on short moves, so they add up: at 4, 8 and 12 m from it, the third
    // gives a bearing. Beyond 2000 m only the reference moves and the old heading remains.
    if (std::isnan(d) || d < 10) continue;
    if (d <= 2000) m_headings.insert(pin.tripID, fleetBearing(*reference, pin.coordinate));
    m_references.insert(pin.tripID, pin.coordinate);
  }
  m_headings.removeIf([&](const auto &entry) { return !current.contains(entry.key()); });
  m_references.removeIf([&](const auto &entry) { return !current.contains(entry.key()); });
  shared().headings = m_headings;
  shared().references = m_references;
}

std::optional<double>
FleetHeadingTracker::markerHeading(qint64 tripID, bool isSelected,
                                   const QList<FleetCoordinate> &routeCache) const {
  if (isSelected)
    if (const std::optional<double> route = fleetHeading(routeCache)) return route;
  const auto it = m_headings.constFind(tripID);
  if (it == m_headings.cend()) return std::nullopt;
  return *it;
}

double FleetHeadingTracker::relativeToCamera(double heading, double cameraHeading) {
  // `fmod` keeps the sign: 10 against 350 gives -340, then 20.
  double r = std::fmod(heading - cameraHeading, 360);
  if (r < 0) r += 360;
  return r;
}

void FleetHeadingTracker::resetShared() {
  shared() = Shared{};
}
