#pragma once

#include <QtGlobal>

// The ranges the CSV import keeps a vehicle's mileages and model year in.
namespace vehiclelimits {

struct Range {
  qint64 minimum = 0;
  qint64 maximum = 0;

  bool contains(qint64 value) const { return value >= minimum && value <= maximum; }
};

// The mileages of a vehicle's service, inspection and leasing: 0 to 5 000 000 km. The current
// mileage has no upper limit.
Range mileage();
// From 1900 to the year after `currentYear`.
Range modelYear(int currentYear);

} // namespace vehiclelimits
