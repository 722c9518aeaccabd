#pragma once

#include "dovid/vehicledata/vehiclerecords.h"

#include <QList>
#include <QString>
#include <optional>

// The tire set on a vehicle as German texts for the "REIFENAKTE" card.
namespace TireFigures {

// The vehicle's sets in the store's order (sets of other vehicles left out).
QList<VehicleTireRecord> setsOfVehicle(const QList<VehicleTireRecord> &records, qint64 vehicleID);
// The first mounted set, else the first set; nothing without sets.
std::optional<VehicleTireRecord> currentSet(const QList<VehicleTireRecord> &sets);

QString headline(const std::optional<VehicleTireRecord> &set);
QString seasonText(const std::optional<VehicleTireRecord> &set);
QString mountedDateText(const std::optional<VehicleTireRecord> &set);
QString mountedMileageText(const std::optional<VehicleTireRecord> &set);
QString sizeText(const std::optional<VehicleTireRecord> &set);
QString treadDepthText(const std::optional<VehicleTireRecord> &set);

} // namespace TireFigures
