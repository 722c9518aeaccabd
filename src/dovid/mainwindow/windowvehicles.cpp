/*
 * Turns vehicle and trip records into the plain fact structs that the header search and the
 * window's summaries read, and decides what the due dot may show. The functions hold no state:
 * each reads the store or record it is given at the moment of the call. The two subscription
 * helpers tell a caller when to ask again.
 */
#include "dovid/mainwindow/windowvehicles.h"

#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/vehicledata/vehiclestore.h"

std::optional<VehicleDueLevel> dueIndicatorLevel(const VehicleStore &store,
                                                 const platform::DayClock &clock) {
  // A reload hides the level until loading ends, even if the store still holds a list.
  if (store.isLoading() || !vehicleListReachedService(store)) return std::nullopt;
  return fleetDueLevel(store.vehicles(), clock);
}

bool vehicleListReachedService(const VehicleStore &store) {
  const int status = store.vehicleListStatus();
  // A 204 passes and a 304 does not; an error message rules out even a 200.
  return status >= 200 && status <= 299 && !store.errorMessage();
}

QList<VehicleSearchFacts> vehicleSearchFacts(const VehicleStore &store) {
  return vehicleSearchFacts(store.vehicles());
}

QList<VehicleSearchFacts> vehicleSearchFacts(const QList<Vehicle> &vehicles) {
  QList<VehicleSearchFacts> facts;
  for (const Vehicle &vehicle : vehicles)
    facts.append(
        {vehicle.id, vehicle.name, vehicle.licensePlate, vehicle.manufacturer, vehicle.model});
  return facts;
}

TripFacts tripFacts(const Trip &trip) {
  // Values are matched by position, so a change to the order of TripFacts' members must be
  // repeated here.
  return TripFacts{trip.id,         trip.vehicleID,     trip.driverName,  trip.startMileage,
                   trip.endMileage, trip.startLocation, trip.destination, trip.purpose,
                   trip.startedAt,  trip.finishedAt,    trip.vehicleName, trip.licensePlate};
}

LiveTripSearchFacts liveTripSearchFacts(const LiveTrip &trip) {
  using State = LiveTripSearchFacts::LiveState;
  // An unknown status keeps this value; statusRaw goes along below, so the service's own word is
  // not lost.
  State state = State::unrecognised;
  switch (trip.liveStatus()) {
  case LiveTripStatus::waiting:
    state = State::waiting;
    break;
  case LiveTripStatus::live:
    state = State::live;
    break;
  case LiveTripStatus::stale:
    state = State::stale;
    break;
  case LiveTripStatus::unknown:
    break;
  }
  return LiveTripSearchFacts{
      trip.tripID, trip.vehicle.name, trip.vehicle.licensePlate, trip.driverName,
      state,       trip.statusRaw};
}

void onTripStoreChanged(TripStore &store, QObject *context, std::function<void()> changed) {
  QObject::connect(&store, &TripStore::changed, context, changed);
}

void onVehicleStoreChanged(VehicleStore &store, QObject *context, std::function<void()> changed) {
  // One reload can run `changed` several times, so it must bear repeated calls. The connections
  // end with `context`.
  QObject::connect(&store, &VehicleStore::vehiclesChanged, context, changed);
  QObject::connect(&store, &VehicleStore::isLoadingChanged, context, changed);
  QObject::connect(&store, &VehicleStore::errorMessageChanged, context, changed);
}
