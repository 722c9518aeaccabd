/*
 * Ties each JSON key of a vehicle to the member it fills and to whether that member is required.
 * The entries hold pointers to members, not values, so one constant table serves every Vehicle: a
 * reader walks it and applies each pointer to the object at hand. Vehicle::fromJson and qHash both
 * do so in table order.
 */
#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "platform/directjsonlist.h"

#include <QLatin1StringView>
#include <array>

// The key list of Vehicle, shared by the object decoder and the byte decoder so that both
// read exactly the same members.
namespace vehicledata::fields {

using Field = platform::json::direct::Field<Vehicle>;
using platform::json::direct::Kind;

// These four helpers fix the record type to Vehicle, and the pointer's type guards the pairing:
// reqInt with a QString member does not compile.
constexpr Field reqInt(const char *key, qint64 Vehicle::*m) {
  return platform::json::direct::requiredInt(key, m);
}
constexpr Field reqText(const char *key, QString Vehicle::*m) {
  return platform::json::direct::requiredText(key, m);
}
// The target is an optional, so a value the service did not give stays distinct from a 0.
constexpr Field optInt(const char *key, std::optional<qint64> Vehicle::*m) {
  return platform::json::direct::optionalInt(key, m);
}
constexpr Field optText(const char *key, std::optional<QString> Vehicle::*m) {
  return platform::json::direct::optionalText(key, m);
}

// A new member of Vehicle needs an entry here and a larger array size; more entries than the size
// do not compile. Without an entry the member keeps its default after decoding and stays out of
// the hash, although operator== still compares it.
inline const std::array<Field, 32> kVehicleFields = {
    reqInt("id", &Vehicle::id),
    optText("vehicle_uuid", &Vehicle::vehicleUUID),
    reqText("name", &Vehicle::name),
    optText("manufacturer", &Vehicle::manufacturer),
    optText("model", &Vehicle::model),
    optInt("model_year", &Vehicle::modelYear),
    optText("fuel_type", &Vehicle::fuelType),
    optText("transmission", &Vehicle::transmission),
    optInt("power_kw", &Vehicle::powerKW),
    reqText("license_plate", &Vehicle::licensePlate),
    reqInt("current_mileage", &Vehicle::currentMileage),
    optText("vehicle_type", &Vehicle::vehicleType),
    optText("last_service_date", &Vehicle::lastServiceDate),
    optInt("last_service_mileage", &Vehicle::lastServiceMileage),
    optInt("service_interval_months", &Vehicle::serviceIntervalMonths),
    optInt("service_interval_mileage", &Vehicle::serviceIntervalMileage),
    optText("next_service_date", &Vehicle::nextServiceDate),
    optInt("next_service_mileage", &Vehicle::nextServiceMileage),
    optText("next_service_date_source", &Vehicle::nextServiceDateSource),
    optText("next_service_mileage_source", &Vehicle::nextServiceMileageSource),
    optText("inspection_date", &Vehicle::inspectionDate),
    optInt("inspection_mileage", &Vehicle::inspectionMileage),
    optText("tuv_due_date", &Vehicle::tuvDueDate),
    optText("tuv_appointment_date", &Vehicle::tuvAppointmentDate),
    optText("inspection_report_path", &Vehicle::inspectionReportPath),
    optText("lease_start_date", &Vehicle::leaseStartDate),
    optText("lease_end_date", &Vehicle::leaseEndDate),
    optInt("lease_start_mileage", &Vehicle::leaseStartMileage),
    optInt("lease_total_mileage", &Vehicle::leaseTotalMileage),
    optText("authorized_workshop", &Vehicle::authorizedWorkshop),
    optText("reminder_email", &Vehicle::reminderEmail),
    optText("reminder_sms", &Vehicle::reminderSMS),
};

} // namespace vehicledata::fields
