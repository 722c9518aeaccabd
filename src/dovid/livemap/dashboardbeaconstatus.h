#pragma once

#include "designkit/apptheme.h"
#include "dovid/livetripdata/livetriprecords.h"

#include <QColor>
#include <QString>

// The state of the beacon that a trip's vehicle carries, as the service reports it with every
// open trip. Every place that shows a trip's beacon derives it here, so all show the same
// words and colours.
class DashboardBeaconStatus {
public:
  enum Value { detected, signalLost, notAssigned, unknown };

  constexpr DashboardBeaconStatus(Value value) : m_value(value) {}
  // Heard within the last 120 s is detected (the same limit that tells a live from a stale
  // position); a beacon record without an id means the vehicle has none.
  explicit DashboardBeaconStatus(const LiveTrip &trip);

  Value value() const { return m_value; }
  QString title() const;

  friend bool operator==(DashboardBeaconStatus, DashboardBeaconStatus) = default;

private:
  Value m_value;
};

// The colour of a status label in the given appearance.
QColor beaconStateColor(Appearance scheme, DashboardBeaconStatus status);
