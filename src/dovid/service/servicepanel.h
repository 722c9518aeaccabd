#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <functional>

class QWidget;
class VehicleStore;

// What the panel's buttons open: the page's entry and history sheets.
struct ServicePanelActions {
  std::function<void(const Vehicle &)> openEntry;
  std::function<void(const Vehicle &)> openHistory;
};

// The service panel under the expanded vehicle of the service page: its facts, its recent
// service entries (loading until the vehicle's own history answers) and its actions.
QWidget *servicePanel(const Vehicle &vehicle, const VehicleStore &store,
                      const ServicePanelActions &actions);
