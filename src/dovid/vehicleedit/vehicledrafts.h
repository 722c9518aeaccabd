#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

// The ownership kinds of a vehicle as the service stores them.
namespace VehicleTypes {
inline const QString owned = QStringLiteral("owned");
inline const QString leased = QStringLiteral("leased");
inline const QString rental = QStringLiteral("rental");
} // namespace VehicleTypes

// The fields both vehicle sheets edit, as their drafts carry them.
struct VehicleFormFields {
  QString name;
  QString manufacturer;
  QString model;
  std::optional<qint64> modelYear;
  QString fuelType;
  QString transmission;
  std::optional<qint64> powerKW;
  QString licensePlate;
  qint64 currentMileage = 0;
  QString vehicleType;
  QString authorizedWorkshop;
  std::optional<qint64> serviceIntervalMonths;
  std::optional<qint64> serviceIntervalMileage;

  bool operator==(const VehicleFormFields &) const = default;

  // Their keys of the request body: texts trimmed, the plate in capitals, absent numbers as
  // null.
  void insertInto(QJsonObject &body) const;
};

// The changed data of an existing vehicle, as the vehicle sheets hand it to the store. Values
// that no sheet edits come from `originalVehicle`, the vehicle as it was loaded.
struct VehicleUpdateDraft : VehicleFormFields {
  std::optional<QString> inspectionDate;
  std::optional<qint64> inspectionMileage;
  std::optional<QString> tuvDueDate;
  std::optional<QString> tuvAppointmentDate;
  Vehicle originalVehicle;
  std::optional<QString> leaseStartDate;
  std::optional<QString> leaseEndDate;
  std::optional<qint64> leaseStartMileage;
  std::optional<qint64> leaseTotalMileage;

  bool operator==(const VehicleUpdateDraft &) const = default;

  // A draft of the edited `fields` that carries everything no form edits (due dates, leasing)
  // as `vehicle` has it, with `vehicle` as the original.
  static VehicleUpdateDraft over(const Vehicle &vehicle, const VehicleFormFields &fields);

  // The body of PUT "/api/vehicles/<id>": always all 25 keys, absent values as null.
  //
  // The lease keys carry the draft's leasing values while the type is "leased". A vehicle
  // whose type the user changed away from "leased" is sent with null leasing, which ends its
  // contract on the service. Any other vehicle keeps the leasing values it was loaded with:
  // a vehicle with leasing data but no (or another) type must not lose its contract because
  // its master data was saved.
  QJsonObject requestBody() const;

  // The same body over `current`, the vehicle as the service has it just before the save:
  // only the keys the user changed against `originalVehicle` carry the draft's values, all
  // others (the mileage unless it was edited, the last service, the lease keys unless the
  // leasing was edited) come from `current`.
  QJsonObject requestBody(const Vehicle &current) const;
};

// A new vehicle as the new-vehicle sheet hands it to its save callback.
struct VehicleCreateDraft : VehicleFormFields {
  bool operator==(const VehicleCreateDraft &) const = default;

  // The body of POST "/api/vehicles": always all 15 keys, absent values as null.
  QJsonObject requestBody() const;
};

// The answer of the new-vehicle sheet's save callback: the new vehicle's id, or the German
// message the sheet shows.
struct VehicleCreateOutcome {
  struct Success {
    qint64 id = 0;
    bool operator==(const Success &) const = default;
  };
  struct Failure {
    QString message;
    bool operator==(const Failure &) const = default;
  };
  std::variant<Success, Failure> value;

  static VehicleCreateOutcome success(qint64 id) { return {Success{id}}; }
  static VehicleCreateOutcome failure(QString message) { return {Failure{std::move(message)}}; }
  bool isSuccess() const { return std::holds_alternative<Success>(value); }
  // The message of a failure; empty for a success.
  QString message() const;
  bool operator==(const VehicleCreateOutcome &) const = default;
};

// White space and line breaks removed at both ends; inner characters stay.
QString trimmedText(const QString &text);

// A form's number text read as a whole number: trimmed, an optional "+" or "-" and one or
// more ASCII digits, within the 64-bit range. Anything else, the empty text included, gives
// nothing.
std::optional<qint64> formInteger(const QString &text);

// The number fields of the vehicle forms.
enum class VehicleNumberField {
  currentMileage,
  modelYear,
  powerKW,
  serviceIntervalMonths,
  serviceIntervalMileage
};

// What the vehicle forms edit, as typed: the numbers other than the mileage stay texts until
// a draft is built.
struct VehicleFormState {
  QString name;
  QString manufacturer;
  QString model;
  QString modelYear;
  QString fuelType;
  QString transmission;
  QString powerKW;
  QString licensePlate;
  qint64 currentMileage = 0;
  // What the mileage field's text is: `currentMileage` holds the last value that read, so a
  // text that is empty or does not read must keep the form from being saved.
  enum class MileageText { reads, empty, unreadable };
  MileageText currentMileageText = MileageText::reads;
  QString vehicleType = VehicleTypes::owned;
  QString authorizedWorkshop;
  QString serviceIntervalMonths;
  QString serviceIntervalMileage;

  bool operator==(const VehicleFormState &) const = default;

  // The edit form's start: the vehicle's values, numbers as plain decimal texts, a missing
  // type as "owned".
  static VehicleFormState seededFrom(const Vehicle &vehicle);

  // Name and plate not blank, the mileage read and 0 or more, and every other number field
  // empty or a whole number, whatever its value.
  bool canSave() const;
  // The message beside a number field whose text does not read or, for the mileage, is below
  // zero; none when the field is fine. An empty optional field is fine.
  std::optional<QString> numberMessage(VehicleNumberField field) const;
  // Why the form cannot be saved: the blank required fields ("Bitte ausfüllen: …"), then the
  // number fields to correct ("Bitte korrigieren: …"); none when it can.
  std::optional<QString> saveBlockedReason() const;

  // The fields as typed, the numbers read.
  VehicleFormFields fields() const;
  // The edit sheet's draft: texts as typed, the rest of the record from the vehicle.
  VehicleUpdateDraft updateDraft(const Vehicle &vehicle) const;
  // The new-vehicle sheet's draft: name and plate trimmed, the rest as typed.
  VehicleCreateDraft createDraft() const;
};
