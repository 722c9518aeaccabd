#pragma once

#include "dovid/tripdata/trip.h"
#include "dovid/vehicledata/vehicle.h"

#include <QDate>
#include <QList>

// The vehicle and the period (first and last calendar day) of one driver's logbook.
struct DrivingLogExportRequest {
  Vehicle vehicle;
  QDate from;
  QDate to;
};

// The logbook's trips, in the order the logbook lists them.
struct DrivingLogExportData {
  DrivingLogExportRequest request;
  QList<Trip> trips;

  // End minus start mileage over the trips that have an end mileage; a negative difference
  // counts 0.
  qint64 totalKilometers() const;
};

// The distance of one trip as the logbook counts it: 0 without an end mileage or when the end
// reading is below the start.
qint64 drivingLogKilometers(const Trip &trip);
