#pragma once

#include <QString>
#include <optional>

// The vehicle detail tab in which the vehicles page opens a requested vehicle.
enum class VehicleDetailDestination { overview, service, inspection, leasing };

inline QString rawValue(VehicleDetailDestination destination) {
  switch (destination) {
  case VehicleDetailDestination::service:
    return QStringLiteral("service");
  case VehicleDetailDestination::inspection:
    return QStringLiteral("inspection");
  case VehicleDetailDestination::leasing:
    return QStringLiteral("leasing");
  case VehicleDetailDestination::overview:
    break;
  }
  return QStringLiteral("overview");
}
