#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QLatin1StringView>
#include <array>

// The key list of Vehicle, shared by the object decoder and the byte decoder so that both
// read exactly the same members.
namespace vehicledata::fields {

enum class Kind { RequiredInt, RequiredText, OptionalInt, OptionalText };

struct Field {
  QLatin1StringView key;
  Kind kind;
  qint64 Vehicle::*requiredInt = nullptr;
  QString Vehicle::*requiredText = nullptr;
  std::optional<qint64> Vehicle::*optionalInt = nullptr;
  std::optional<QString> Vehicle::*optionalText = nullptr;
};

constexpr Field reqInt(const char *key, qint64 Vehicle::*m) {
  return {QLatin1StringView(key), Kind::RequiredInt, m, nullptr, nullptr, nullptr};
}
constexpr Field reqText(const char *key, QString Vehicle::*m) {
  return {QLatin1StringView(key), Kind::RequiredText, nullptr, m, nullptr, nullptr};
}
constexpr Field optInt(const char *key, std::optional<qint64> Vehicle::*m) {
  return {QLatin1StringView(key), Kind::OptionalInt, nullptr, nullptr, m, nullptr};
}
constexpr Field optText(const char *key, std::optional<QString> Vehicle::*m) {
  return {QLatin1StringView(key), Kind::OptionalText, nullptr, nullptr, nullptr, m};
}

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

// Bit of each required field in a "seen" mask.
inline constexpr quint32 kRequiredMask = (1u << 0) | (1u << 2) | (1u << 9) | (1u << 10);

} // namespace vehicledata::fields
