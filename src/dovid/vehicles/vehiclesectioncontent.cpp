#include "dovid/vehicles/vehiclesectioncontent.h"

#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicles/vehiclesview.h"
#include "dovid/vehicles/vehicletimeline.h"

VehicleSectionContent::VehicleSectionContent(VehiclesView &page, const Vehicle &vehicle,
                                             QWidget *parent)
    : QWidget(parent), m_page(page), m_vehicle(vehicle) {}

void VehicleSectionContent::setVehicle(const Vehicle &vehicle) {
  m_vehicle = vehicle;
}

namespace {

// Showing a tab loads its data anew; the store publishes only the newest answer.
void startSectionLoads(VehiclesView &page, const Vehicle &vehicle, VehicleRecordSection section) {
  switch (section) {
  case VehicleRecordSection::overview:
  case VehicleRecordSection::service:
  case VehicleRecordSection::record:
    page.store().loadServiceHistory(vehicle.id);
    break;
  case VehicleRecordSection::tires:
    page.store().loadTireRecords(vehicle.id);
    break;
  default:
    break;
  }
}

} // namespace

QWidget *makeVehicleSectionContent(VehiclesView &page, const Vehicle &vehicle,
                                   VehicleRecordSection section) {
  startSectionLoads(page, vehicle, section);
  switch (section) {
  case VehicleRecordSection::record:
    return new VehicleTimelineSection(page, vehicle);
  default:
    return nullptr;
  }
}
