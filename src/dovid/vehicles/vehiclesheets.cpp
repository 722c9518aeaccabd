#include "dovid/vehicles/vehiclesheets.h"

#include "dovid/vehicles/vehiclesview.h"

// Each area adds its sheet here: one case in each function, calling back into the page's
// methods (saveVehicleEdits, createVehicle, completeInspection, ...).

bool vehicleSheetAvailable(VehicleSheet sheet) {
  switch (sheet) {
  default:
    return false;
  }
}

QDialog *makeVehicleSheet(VehiclesView &page, VehicleSheet sheet,
                          const std::optional<Vehicle> &vehicle, QWidget *parent) {
  Q_UNUSED(page);
  Q_UNUSED(vehicle);
  Q_UNUSED(parent);
  switch (sheet) {
  default:
    return nullptr;
  }
}
