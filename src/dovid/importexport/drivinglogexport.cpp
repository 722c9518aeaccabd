/*
 * Computes logbook distances; the limit applies per trip, so readings of 500 to 480 cannot lower
 * the total.
 */
#include "dovid/importexport/drivinglogexport.h"

#include <algorithm>

qint64 drivingLogKilometers(const Trip &trip) {
  if (!trip.endMileage) return 0;
  return std::max<qint64>(0, *trip.endMileage - trip.startMileage);
}

qint64 DrivingLogExportData::totalKilometers() const {
  qint64 total = 0;
  for (const Trip &trip : trips)
    total += drivingLogKilometers(trip);
  return total;
}
