#pragma once

#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace fake {

// Every area of the service registers its routes here, and seeds its state from the JSON
// files of `fixturesDir` (tests/fixtures/demo by default).
void registerSessionRoutes(Service &service);
void registerVehicleRoutes(Service &service);
void registerAccountRoutes(Service &service);
void registerMainWindowRoutes(Service &service);
// Drivers and their photos.
void registerDriverRoutes(Service &service);
// Service plans of the vehicles; register after the vehicle routes.
void registerServicePlanRoutes(Service &service);
// Workshops and their vehicles.
void registerWorkshopRoutes(Service &service);
// Registered beacons (vehicle and tool beacons), one active beacon per vehicle.
void registerBeaconRoutes(Service &service);
// Damage reports with their status, deletion and photos, on one damage state.
void registerDamageRoutes(Service &service);
// The document archive list.
void registerDocumentRoutes(Service &service);
// Trips: list, finish (also with a damage report and photo), delete, damage reports and their
// photos, recorded GPS points.
void registerTripRoutes(Service &service);
// The trips under way with their last positions; register after the trip routes.
void registerLiveTripRoutes(Service &service);
// The tools product, answering only a valid tools token: tools and cases; issue, return and
// damages; staff, locations, maintenance, settings, beacons, costs and reports.
void registerToolsInventoryRoutes(Service &service);
void registerToolsIssueRoutes(Service &service);
void registerToolsAdminRoutes(Service &service);
// The dashboard snapshot, counted from the vehicle and trip states unless seeded.
void registerDashboardRoutes(Service &service);
// Reverse geocoding (the public geocoder's JSON form), for the location and place names.
void registerGeocodingRoutes(Service &service);

// The trips of the trip state, seed times ("now-42m") resolved; the recorded GPS points of one
// of them (a running trip's so far).
QJsonArray seededTrips(Service &service);
QJsonArray recordedTripPoints(const QJsonObject &trip);

void seedFromFixtures(Service &service, const QString &fixturesDir);

QString defaultFixturesDir();

// All routes, seeded with the demo data.
void setUpDemo(Service &service, const QString &fixturesDir = defaultFixturesDir());

} // namespace fake
