#pragma once

#include "dovid/common/tripsummaries.h"

#include <QList>
#include <QString>
#include <optional>

// A live trip as the search reads it; the live-trips area fills the effective live state.
struct LiveTripSearchFacts {
  enum class LiveState { waiting, live, stale, unrecognised };
  qint64 tripID = 0;
  QString vehicleName;
  std::optional<QString> licensePlate;
  std::optional<QString> driverName;
  LiveState liveState = LiveState::unrecognised;
  QString statusRaw;
};

// A vehicle as the search reads it.
struct VehicleSearchFacts {
  qint64 id = 0;
  QString name;
  QString licensePlate;
  std::optional<QString> manufacturer;
  std::optional<QString> model;
};

struct FleetSearchInput {
  QList<LiveTripSearchFacts> liveTrips;
  QList<VehicleSearchFacts> vehicles;
  QList<TripFacts> trips;
};
