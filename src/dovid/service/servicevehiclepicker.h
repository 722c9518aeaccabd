#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QDialog>
#include <QList>
#include <functional>

// The sheet "Fahrzeug auswählen" of the service page: the fleet with photo, name and plate;
// a click closes it and hands the vehicle on. It deletes itself when closed.
class ServiceVehiclePicker : public QDialog {
  Q_OBJECT

public:
  ServiceVehiclePicker(const QList<Vehicle> &vehicles,
                       std::function<void(const Vehicle &)> onChoose, QWidget *parent = nullptr);

private:
  std::function<void(const Vehicle &)> m_onChoose;
};
