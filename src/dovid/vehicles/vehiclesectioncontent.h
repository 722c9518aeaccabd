#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicles/vehiclerecordsection.h"

#include <QWidget>

class VehiclesView;

// The content of one tab of the open vehicle. It lives while its tab is shown for that
// vehicle; a reloaded vehicle list hands it the vehicle's new value.
class VehicleSectionContent : public QWidget {
  Q_OBJECT

public:
  VehicleSectionContent(VehiclesView &page, const Vehicle &vehicle, QWidget *parent = nullptr);
  virtual void setVehicle(const Vehicle &vehicle);
  const Vehicle &vehicle() const { return m_vehicle; }

protected:
  VehiclesView &page() const { return m_page; }

private:
  VehiclesView &m_page;
  Vehicle m_vehicle;
};

// The content of `section` for the open vehicle, with the loads that showing the tab starts.
// nullptr for a tab whose content the program does not have yet.
QWidget *makeVehicleSectionContent(VehiclesView &page, const Vehicle &vehicle,
                                   VehicleRecordSection section);
