#pragma once

// The main window's access to its vehicle store, kept apart from the page code so that the
// vehicle records and the design kit's drawing code meet in no single file.

#include "dovid/duedates/dueindicators.h"
#include "dovid/mainwindow/searchfacts.h"
#include "platform/serverdate.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <optional>

class QObject;
class TripStore;
class VehicleStore;
struct LiveTrip;
struct Trip;
struct Vehicle;

// The level of the due dot: none until a list has come from the service, while the store
// loads and while it shows an error; an unknown fleet never reads as all clear.
std::optional<VehicleDueLevel> dueIndicatorLevel(const VehicleStore &store,
                                                 const platform::DayClock &clock = {});

// Whether the last vehicle list came from the service: the window's sign of a connection
// until the dashboard's own data tells it.
bool vehicleListReachedService(const VehicleStore &store);

QList<VehicleSearchFacts> vehicleSearchFacts(const VehicleStore &store);
QList<VehicleSearchFacts> vehicleSearchFacts(const QList<Vehicle> &vehicles);

// The fields of a trip record that the window's summaries and search read.
TripFacts tripFacts(const Trip &trip);

// What the header search reads of a trip under way, with its effective live state.
LiveTripSearchFacts liveTripSearchFacts(const LiveTrip &trip);

// Calls `changed` whenever the trips, vehicles, loading flag or error of the store change.
void onTripStoreChanged(TripStore &store, QObject *context, std::function<void()> changed);

// Calls `changed` whenever the list, the loading flag or the error of the store changes.
void onVehicleStoreChanged(VehicleStore &store, QObject *context, std::function<void()> changed);
