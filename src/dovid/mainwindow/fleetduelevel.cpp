/*
 * Rates vehicles by service, inspection and leasing and reduces the ratings to one level for the
 * fleet. Levels are ints ordered by severity, so std::max joins them at each stage: date with
 * mileage, category with category, vehicle with vehicle. Absent or unreadable data adds nothing
 * and so counts as grün.
 */
#include "dovid/mainwindow/fleetduelevel.h"

#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehicledue.h"

#include <algorithm>

namespace mainwindow {
namespace {

// grün = 0, gelb = 1, rot = 2.
using Level = int;
constexpr Level kGruen = 0, kGelb = 1, kRot = 2;

// The limit itself is still gelb: with limit 2000, 2000 left gives gelb, 2001 gives grün, and 0 or
// less gives rot.
Level mileageLevel(qint64 left, qint64 limit) {
  if (left <= 0) return kRot;
  return left <= limit ? kGelb : kGruen;
}

// The date level joined with the mileage level; grün means no indicator.
Level joined(std::optional<qint64> days, Level (*dayLevel)(qint64), std::optional<Level> mileage) {
  if (days) return std::max(dayLevel(*days), mileage.value_or(kGruen));
  return mileage.value_or(kGruen);
}

Level serviceLevel(const Vehicle &v, const platform::DayClock &clock) {
  std::optional<qint64> days;
  if (v.nextServiceDate) {
    days = daysUntilAPIDate(*v.nextServiceDate, clock); // an unreadable date is not replaced
  } else if (v.lastServiceDate && v.serviceIntervalMonths && *v.serviceIntervalMonths > 0) {
    if (const auto last = parseAPIDate(*v.lastServiceDate))
      days = daysUntilDate(last->addMonths(int(*v.serviceIntervalMonths)), clock);
  }
  // A stored target above 0 wins; otherwise it is derived. Last service at 40000 plus an interval
  // of 15000 gives 55000, so at 53500 there are 1500 left, which is gelb.
  std::optional<qint64> target;
  if (v.nextServiceMileage && *v.nextServiceMileage > 0)
    target = *v.nextServiceMileage;
  else if (v.lastServiceMileage && *v.lastServiceMileage >= 0 && v.serviceIntervalMileage &&
           *v.serviceIntervalMileage > 0)
    target = *v.lastServiceMileage + *v.serviceIntervalMileage;
  std::optional<Level> mileage;
  if (target) mileage = mileageLevel(*target - v.currentMileage, 2000);
  return joined(
      days, [](qint64 d) { return d <= 0    ? kRot
                                  : d <= 30 ? kGelb
                                            : kGruen; }, mileage);
}

// Rot starts before the due date here: 10 days left is rot, 11 to 30 gelb, 31 grün. Service and
// leasing wait for day 0.
Level inspectionLevel(const Vehicle &v, const platform::DayClock &clock) {
  if (!v.tuvDueDate) return kGruen;
  const auto days = daysUntilAPIDate(*v.tuvDueDate, clock);
  if (!days) return kGruen;
  return *days <= 10 ? kRot : *days <= 30 ? kGelb : kGruen;
}

Level leasingLevel(const Vehicle &v, const platform::DayClock &clock) {
  std::optional<qint64> days;
  if (v.leaseEndDate) days = daysUntilAPIDate(*v.leaseEndDate, clock);
  std::optional<Level> mileage;
  if (v.leaseStartMileage && v.leaseTotalMileage && *v.leaseTotalMileage > 0) {
    // Clamped at 0, so a reading below the start value does not enlarge the allowance. With start
    // 10000, total 30000 and reading 39200, driven is 29200 and 800 are left: gelb.
    const qint64 driven = std::max<qint64>(0, v.currentMileage - *v.leaseStartMileage);
    mileage = mileageLevel(*v.leaseTotalMileage - driven, 1000);
  }
  return joined(
      days, [](qint64 d) { return d <= 0    ? kRot
                                  : d <= 90 ? kGelb
                                            : kGruen; }, mileage);
}

} // namespace

VehicleDueLevel fleetDueLevel(const QList<Vehicle> &vehicles, bool service, bool inspection,
                              bool leasing, const platform::DayClock &clock) {
  Level worst = kGruen;
  for (const Vehicle &vehicle : vehicles) {
    if (service) worst = std::max(worst, serviceLevel(vehicle, clock));
    if (inspection) worst = std::max(worst, inspectionLevel(vehicle, clock));
    if (leasing) worst = std::max(worst, leasingLevel(vehicle, clock));
  }
  return worst == kRot    ? VehicleDueLevel::rot
         : worst == kGelb ? VehicleDueLevel::gelb
                          : VehicleDueLevel::none;
}

} // namespace mainwindow
