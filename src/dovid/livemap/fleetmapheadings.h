#pragma once

#include "dovid/common/fleettrack.h"

#include <QHash>
#include <QList>
#include <optional>

// Directions of travel for the live map's markers: the trips carry positions but no course,
// so each vehicle's bearing is derived once it has moved at least 10 m (and no more than
// 2 km) from its last reference position. The tracked state is shared by every map of the
// process, so a newly opened map knows the directions at once.
class FleetHeadingTracker {
public:
  struct Pin {
    qint64 tripID = 0;
    FleetCoordinate coordinate;
  };

  // Starts from the process-wide state.
  FleetHeadingTracker();

  // One run over the current pins; writes the result back to the process-wide state.
  void update(const QList<Pin> &pins);

  // The selected vehicle follows its route's last leg when that gives a heading.
  std::optional<double> markerHeading(qint64 tripID, bool isSelected,
                                      const QList<FleetCoordinate> &routeCache) const;

  const QHash<qint64, double> &headings() const { return m_headings; }
  const QHash<qint64, FleetCoordinate> &references() const { return m_references; }

  // A heading relative to a turned camera, 0 ≤ r < 360.
  static double relativeToCamera(double heading, double cameraHeading);
  // Forgets the process-wide state (tests).
  static void resetShared();

private:
  QHash<qint64, double> m_headings;
  QHash<qint64, FleetCoordinate> m_references;
};
