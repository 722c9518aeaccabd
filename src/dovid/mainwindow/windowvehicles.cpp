#include "dovid/mainwindow/windowvehicles.h"

#include "dovid/vehicledata/vehiclestore.h"

std::optional<VehicleDueLevel> dueIndicatorLevel(const VehicleStore &store,
                                                 const platform::DayClock &clock) {
  if (store.isLoading() || !vehicleListReachedService(store)) return std::nullopt;
  return fleetDueLevel(store.vehicles(), clock);
}

bool vehicleListReachedService(const VehicleStore &store) {
  const int status = store.vehicleListStatus();
  return status >= 200 && status <= 299 && !store.errorMessage();
}

QList<VehicleSearchFacts> vehicleSearchFacts(const VehicleStore &store) {
  QList<VehicleSearchFacts> facts;
  for (const Vehicle &vehicle : store.vehicles())
    facts.append(
        {vehicle.id, vehicle.name, vehicle.licensePlate, vehicle.manufacturer, vehicle.model});
  return facts;
}

void onVehicleStoreChanged(VehicleStore &store, QObject *context, std::function<void()> changed) {
  QObject::connect(&store, &VehicleStore::vehiclesChanged, context, changed);
  QObject::connect(&store, &VehicleStore::isLoadingChanged, context, changed);
  QObject::connect(&store, &VehicleStore::errorMessageChanged, context, changed);
}
