#pragma once

#include "platform/serverdate.h"

#include <QList>

struct Vehicle;

namespace mainwindow {

// The worst due state of the fleet, for the sidebar's due dot.
enum class VehicleDueLevel { none, gelb, rot };

// The highest level over all vehicles and switched-on categories (service, HU/TÜV, leasing),
// by the rules of the due-dates page; `none` for an empty list.
VehicleDueLevel fleetDueLevel(const QList<Vehicle> &vehicles, bool service, bool inspection,
                              bool leasing, const platform::DayClock &clock = {});

} // namespace mainwindow
