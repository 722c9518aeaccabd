#pragma once

#include "platform/decodeerror.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The fleet's vehicle as the vehicle list delivers it. Dates stay the service's texts
// "yyyy-MM-dd"; mileages are whole kilometres. A plain value: changes go to the service and
// come back with the next list load.
struct Vehicle {
  qint64 id = 0;
  std::optional<QString> vehicleUUID;
  QString name;
  std::optional<QString> manufacturer;
  std::optional<QString> model;
  std::optional<qint64> modelYear;
  std::optional<QString> fuelType;
  std::optional<QString> transmission;
  std::optional<qint64> powerKW;
  QString licensePlate;
  qint64 currentMileage = 0;
  std::optional<QString> vehicleType;
  std::optional<QString> lastServiceDate;
  std::optional<qint64> lastServiceMileage;
  std::optional<qint64> serviceIntervalMonths;
  std::optional<qint64> serviceIntervalMileage;
  std::optional<QString> nextServiceDate;
  std::optional<qint64> nextServiceMileage;
  std::optional<QString> nextServiceDateSource;
  std::optional<QString> nextServiceMileageSource;
  std::optional<QString> inspectionDate;
  std::optional<qint64> inspectionMileage;
  std::optional<QString> tuvDueDate;
  std::optional<QString> tuvAppointmentDate;
  std::optional<QString> inspectionReportPath;
  std::optional<QString> leaseStartDate;
  std::optional<QString> leaseEndDate;
  std::optional<qint64> leaseStartMileage;
  std::optional<qint64> leaseTotalMileage;
  std::optional<QString> authorizedWorkshop;
  std::optional<QString> reminderEmail;
  std::optional<QString> reminderSMS;

  bool operator==(const Vehicle &) const = default;

  // Due dates, statuses and texts (the clock defaults to the system's; tests pass one).
  QString mileageText() const;
  std::optional<QDateTime> nextServiceDueDate() const;
  std::optional<qint64> daysUntilNextService(const platform::DayClock &clock = {}) const;
  enum class ServiceColor { red, orange, green, gray }; // the platform's standard colours
  ServiceColor serviceStatusColor(const platform::DayClock &clock = {}) const;
  QString serviceDueText(const platform::DayClock &clock = {}) const;
  bool isServicePlanDriven() const;
  QString tuvDueText(const platform::DayClock &clock = {}) const;
  TelmokarStatus serviceStatus(const platform::DayClock &clock = {}) const;
  TelmokarStatus leasingStatus(const platform::DayClock &clock = {}) const;

  // One vehicle object with the record's explicit keys; a required member that is missing,
  // null or of another type, or an optional one of another type, fails.
  static Decoded<Vehicle> fromJson(const QJsonObject &object);
};

size_t qHash(const Vehicle &vehicle, size_t seed = 0);

// The answer of the vehicle list: {"vehicles": [...]}. One bad vehicle fails the whole list.
struct VehiclesEnvelope {
  QList<Vehicle> vehicles;

  // Decodes the answer's bytes directly (the fleet list can be long) with the result of the
  // document path: QJsonDocument, then Vehicle::fromJson on every element.
  static Decoded<VehiclesEnvelope> fromJson(const QByteArray &body);

  // The direct decoding alone: the list, or nullopt where it leaves the body to the document
  // path. For the tests and the benchmark; everything else calls fromJson.
  static std::optional<VehiclesEnvelope> fastPath(const QByteArray &body);
};
