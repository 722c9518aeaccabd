#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "dovid/vehicledata/vehicle.h"

#include <QDialog>
#include <optional>

class VehiclesView;

// The sheets the vehicles page presents. Each comes from its own area; this file is the one
// place where the page asks for them.
enum class VehicleSheet {
  editVehicle,
  inspectionEdit,
  inspectionCompletion,
  tireEdit,
  leasingEdit,
  csvImport,
  newVehicle,
  qrCode,
  servicePlanEditor,
  serviceEntry,
  serviceHistory,
  documentUpload,
};

// Whether the program has this sheet; the page hides the actions of the missing ones.
bool vehicleSheetAvailable(VehicleSheet sheet);

// The sheet for `vehicle` (none for the new-vehicle and import sheets), wired to the page's
// callbacks; nullptr for a sheet the program does not have.
QDialog *makeVehicleSheet(VehiclesView &page, VehicleSheet sheet,
                          const std::optional<Vehicle> &vehicle, QWidget *parent);
// The plan editor for a new plan of the vehicle, or for `plan`.
QDialog *makeServicePlanEditor(VehiclesView &page, const Vehicle &vehicle,
                               std::optional<ServicePlanItem> plan, QWidget *parent);
