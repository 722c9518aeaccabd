/*
 * Carries a vehicle's form values from the stored record to the JSON body of a request.
 * `seededFrom` turns a vehicle into editable form state, `saveBlockedReason` checks that state,
 * and `updateDraft` or `createDraft` turns it into a draft whose `requestBody` writes the keys.
 * Numbers other than the mileage are text in the form and become optional integers in `fields`,
 * where unreadable text counts as absent; the check therefore has to come before a draft is made.
 * An update can also be merged onto a newer copy of the vehicle.
 */
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QJsonValue>
#include <QStringList>

namespace {

// An absent value is written as an explicit null, so its key still appears in the body.
QJsonValue orNull(const std::optional<qint64> &value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A text that is present but empty stays an empty string; only an absent one becomes null.
QJsonValue orNull(const std::optional<QString> &value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// " m-ab 12 " becomes "M-AB 12"; spaces inside the plate stay.
QString plateForService(const QString &plate) {
  // QString::toUpper applies the full Unicode mapping ("ß" becomes "SS") whatever the locale.
  return trimmedText(plate).toUpper();
}

// Written without grouping separators, because `formInteger` has to read the text back: 15000
// gives "15000" and returns as 15000, while an absent value gives the empty text and returns as
// absent.
QString decimalText(const std::optional<qint64> &value) {
  return value ? QString::number(*value) : QString();
}

} // namespace

QString trimmedText(const QString &text) {
  return text.trimmed();
}

// Reads " 2019 " as 2019 and "+5" as 5; "12.5", "1 000" and a lone "-" give nothing. Empty and
// unreadable text give the same result, so a caller that must tell them apart tests for emptiness
// first, as `numberMessage` does.
std::optional<qint64> formInteger(const QString &text) {
  const QString trimmed = trimmedText(text);
  if (trimmed.isEmpty()) return std::nullopt;
  qsizetype digitsFrom = 0;
  if (trimmed.front() == QLatin1Char('+') || trimmed.front() == QLatin1Char('-')) digitsFrom = 1;
  if (digitsFrom == trimmed.size()) return std::nullopt;
  for (qsizetype i = digitsFrom; i < trimmed.size(); ++i) {
    // Compared with the ASCII digits, since QChar::isDigit would also accept digits of other
    // scripts.
    const char16_t c = trimmed.at(i).unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  // toLongLong refuses values outside the 64-bit range; a leading "+" it reads itself.
  bool ok = false;
  const qint64 value = trimmed.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

void VehicleFormFields::insertInto(QJsonObject &body) const {
  body.insert(QStringLiteral("name"), trimmedText(name));
  body.insert(QStringLiteral("manufacturer"), trimmedText(manufacturer));
  body.insert(QStringLiteral("model"), trimmedText(model));
  // The picked values for fuel, transmission and ownership go out exactly as stored, while the
  // typed texts around them are trimmed.
  body.insert(QStringLiteral("fuel_type"), fuelType);
  body.insert(QStringLiteral("transmission"), transmission);
  body.insert(QStringLiteral("license_plate"), plateForService(licensePlate));
  body.insert(QStringLiteral("current_mileage"), currentMileage);
  body.insert(QStringLiteral("vehicle_type"), vehicleType);
  body.insert(QStringLiteral("authorized_workshop"), trimmedText(authorizedWorkshop));
  body.insert(QStringLiteral("model_year"), orNull(modelYear));
  body.insert(QStringLiteral("power_kw"), orNull(powerKW));
  body.insert(QStringLiteral("service_interval_months"), orNull(serviceIntervalMonths));
  body.insert(QStringLiteral("service_interval_mileage"), orNull(serviceIntervalMileage));
}

QJsonObject VehicleUpdateDraft::requestBody() const {
  QJsonObject body;
  insertInto(body);
  // Absent reminder contacts are sent as empty strings, absent dates and mileages as null.
  body.insert(QStringLiteral("reminder_email"), originalVehicle.reminderEmail.value_or(QString()));
  body.insert(QStringLiteral("reminder_sms"), originalVehicle.reminderSMS.value_or(QString()));
  body.insert(QStringLiteral("last_service_date"), orNull(originalVehicle.lastServiceDate));
  body.insert(QStringLiteral("last_service_mileage"), orNull(originalVehicle.lastServiceMileage));
  body.insert(QStringLiteral("inspection_date"), orNull(inspectionDate));
  body.insert(QStringLiteral("inspection_mileage"), orNull(inspectionMileage));
  body.insert(QStringLiteral("tuv_due_date"), orNull(tuvDueDate));
  body.insert(QStringLiteral("tuv_appointment_date"), orNull(tuvAppointmentDate));

  const bool isLeased = vehicleType == VehicleTypes::leased;
  // A loaded vehicle without an ownership kind counts as not leased.
  const bool wasLeased = originalVehicle.vehicleType == VehicleTypes::leased;
  std::optional<QString> startDate, endDate;
  std::optional<qint64> startMileage, totalMileage;
  if (isLeased) {
    startDate = leaseStartDate;
    endDate = leaseEndDate;
    startMileage = leaseStartMileage;
    totalMileage = leaseTotalMileage;
  } else if (!wasLeased) {
    // Neither before nor now leased: the loaded contract values are sent back unchanged, so that
    // saving does not erase them.
    startDate = originalVehicle.leaseStartDate;
    endDate = originalVehicle.leaseEndDate;
    startMileage = originalVehicle.leaseStartMileage;
    totalMileage = originalVehicle.leaseTotalMileage;
  } // else: changed away from "leased": the contract ends, every lease key is null.
  body.insert(QStringLiteral("lease_start_date"), orNull(startDate));
  body.insert(QStringLiteral("lease_end_date"), orNull(endDate));
  body.insert(QStringLiteral("lease_start_mileage"), orNull(startMileage));
  body.insert(QStringLiteral("lease_total_mileage"), orNull(totalMileage));
  return body;
}

// Merges the user's edits onto `current`. Say the mileage was loaded as 1000 and is now 1500: if
// the user changed only the name, the body carries the new name and 1500; if the user typed 1200,
// it carries 1200.
QJsonObject VehicleUpdateDraft::requestBody(const Vehicle &current) const {
  // The body of a sheet whose fields nobody touched, once for the vehicle as loaded and once
  // for the vehicle as it is now: a key the user changed differs from the first.
  const auto untouched = [](const Vehicle &vehicle) {
    // Both untouched bodies take the same path as the edited one, so trimming and upper-casing do
    // not pass for edits: a plate stored as "m-ab 12" is "M-AB 12" in the edited and in the loaded
    // body.
    return VehicleFormState::seededFrom(vehicle).updateDraft(vehicle).requestBody();
  };
  const QJsonObject edited = requestBody();
  const QJsonObject asLoaded = untouched(originalVehicle);
  QJsonObject body = untouched(current);
  // `requestBody` writes the same keys whatever the values, so each key looked up here exists in
  // `asLoaded`.
  for (auto it = edited.constBegin(); it != edited.constEnd(); ++it)
    if (it.value() != asLoaded.value(it.key())) body.insert(it.key(), it.value());
  return body;
}

// Sends no lease, inspection, TÜV or last-service keys; the form fields and two empty reminder
// contacts are the whole body.
QJsonObject VehicleCreateDraft::requestBody() const {
  QJsonObject body;
  insertInto(body);
  body.insert(QStringLiteral("reminder_email"), QString());
  body.insert(QStringLiteral("reminder_sms"), QString());
  return body;
}

// Empty unless the outcome holds a failure.
QString VehicleCreateOutcome::message() const {
  if (const auto *failure = std::get_if<Failure>(&value)) return failure->message;
  return {};
}

// Takes over only what the form state holds; inspection, TÜV and lease values bypass it and reach
// the draft in `VehicleUpdateDraft::over`.
VehicleFormState VehicleFormState::seededFrom(const Vehicle &vehicle) {
  VehicleFormState form;
  form.name = vehicle.name;
  form.manufacturer = vehicle.manufacturer.value_or(QString());
  form.model = vehicle.model.value_or(QString());
  form.modelYear = decimalText(vehicle.modelYear);
  form.fuelType = vehicle.fuelType.value_or(QString());
  form.transmission = vehicle.transmission.value_or(QString());
  form.powerKW = decimalText(vehicle.powerKW);
  form.licensePlate = vehicle.licensePlate;
  form.currentMileage = vehicle.currentMileage;
  // A vehicle without an ownership kind is shown as owned, and saving the form then sends that
  // value.
  form.vehicleType = vehicle.vehicleType.value_or(VehicleTypes::owned);
  form.authorizedWorkshop = vehicle.authorizedWorkshop.value_or(QString());
  form.serviceIntervalMonths = decimalText(vehicle.serviceIntervalMonths);
  form.serviceIntervalMileage = decimalText(vehicle.serviceIntervalMileage);
  return form;
}

bool VehicleFormState::canSave() const {
  return !saveBlockedReason();
}

namespace {

QString numberFieldLabel(VehicleNumberField field) {
  switch (field) {
  case VehicleNumberField::currentMileage:
    return QStringLiteral("Kilometerstand");
  case VehicleNumberField::modelYear:
    return QStringLiteral("Baujahr");
  case VehicleNumberField::powerKW:
    return QStringLiteral("Leistung");
  case VehicleNumberField::serviceIntervalMonths:
    return QStringLiteral("Zeitintervall");
  case VehicleNumberField::serviceIntervalMileage:
    return QStringLiteral("Kilometerintervall");
  }
  return {};
}

// This order is the order of the names after "Bitte korrigieren". A field not listed here does not
// block saving.
constexpr VehicleNumberField kNumberFields[] = {
    VehicleNumberField::currentMileage, VehicleNumberField::modelYear, VehicleNumberField::powerKW,
    VehicleNumberField::serviceIntervalMonths, VehicleNumberField::serviceIntervalMileage};

} // namespace

std::optional<QString> VehicleFormState::numberMessage(VehicleNumberField field) const {
  const QString label = QStringLiteral("„") + numberFieldLabel(field) + QStringLiteral("“");
  const QString notWhole = label + QStringLiteral(" ist keine ganze Zahl.");
  if (field == VehicleNumberField::currentMileage) {
    if (currentMileageText == MileageText::empty)
      return QStringLiteral("Bitte einen Kilometerstand eingeben.");
    // An unreadable text leaves the number field's last value in place, so the text state is
    // tested before the number itself.
    if (currentMileageText == MileageText::unreadable) return notWhole;
    if (currentMileage < 0) return label + QStringLiteral(" darf nicht negativ sein.");
    return std::nullopt;
  }
  const QString *text = nullptr;
  switch (field) {
  case VehicleNumberField::modelYear:
    text = &modelYear;
    break;
  case VehicleNumberField::powerKW:
    text = &powerKW;
    break;
  case VehicleNumberField::serviceIntervalMonths:
    text = &serviceIntervalMonths;
    break;
  // The mileage has already returned above, so this stands for `serviceIntervalMileage`. A further
  // field needs its own case, or it would be judged by this text.
  default:
    text = &serviceIntervalMileage;
    break;
  }
  // Any whole number is sent as typed. A text that does not read would go as absent and drop
  // what was typed, so it is refused.
  if (trimmedText(*text).isEmpty() || formInteger(*text)) return std::nullopt;
  return notWhole;
}

// Collects every problem into one line: an empty name with the year "20x" gives "Bitte ausfüllen:
// Fahrzeugname · Bitte korrigieren: Baujahr".
std::optional<QString> VehicleFormState::saveBlockedReason() const {
  QStringList missing;
  if (trimmedText(name).isEmpty()) missing << QStringLiteral("Fahrzeugname");
  if (trimmedText(licensePlate).isEmpty()) missing << QStringLiteral("Kennzeichen");
  if (currentMileageText == MileageText::empty) missing << QStringLiteral("Kilometerstand");
  QStringList wrong;
  // `numberMessage` also objects to an empty mileage, which is already listed as missing; the
  // second condition keeps it from being named twice.
  for (const VehicleNumberField field : kNumberFields)
    if (numberMessage(field) &&
        !(field == VehicleNumberField::currentMileage && currentMileageText == MileageText::empty))
      wrong << numberFieldLabel(field);
  QStringList parts;
  if (!missing.isEmpty()) parts << QStringLiteral("Bitte ausfüllen: ") + missing.join(u", ");
  if (!wrong.isEmpty()) parts << QStringLiteral("Bitte korrigieren: ") + wrong.join(u", ");
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" · "));
}

// Texts are copied as typed and trimmed only when the body is written.
VehicleFormFields VehicleFormState::fields() const {
  VehicleFormFields fields;
  fields.name = name;
  fields.manufacturer = manufacturer;
  fields.model = model;
  fields.modelYear = formInteger(modelYear);
  fields.fuelType = fuelType;
  fields.transmission = transmission;
  fields.powerKW = formInteger(powerKW);
  fields.licensePlate = licensePlate;
  fields.currentMileage = currentMileage;
  fields.vehicleType = vehicleType;
  fields.authorizedWorkshop = authorizedWorkshop;
  fields.serviceIntervalMonths = formInteger(serviceIntervalMonths);
  fields.serviceIntervalMileage = formInteger(serviceIntervalMileage);
  return fields;
}

VehicleUpdateDraft VehicleUpdateDraft::over(const Vehicle &vehicle,
                                            const VehicleFormFields &fields) {
  VehicleUpdateDraft draft;
  // Assigns just the shared form part of the draft; the members the draft adds are filled from the
  // vehicle below.
  static_cast<VehicleFormFields &>(draft) = fields;
  draft.inspectionDate = vehicle.inspectionDate;
  draft.inspectionMileage = vehicle.inspectionMileage;
  draft.tuvDueDate = vehicle.tuvDueDate;
  draft.tuvAppointmentDate = vehicle.tuvAppointmentDate;
  // Kept as loaded: `requestBody` takes the reminder and last-service values from it and compares
  // against it to find lease changes and edits.
  draft.originalVehicle = vehicle;
  draft.leaseStartDate = vehicle.leaseStartDate;
  draft.leaseEndDate = vehicle.leaseEndDate;
  draft.leaseStartMileage = vehicle.leaseStartMileage;
  draft.leaseTotalMileage = vehicle.leaseTotalMileage;
  return draft;
}

VehicleUpdateDraft VehicleFormState::updateDraft(const Vehicle &vehicle) const {
  return VehicleUpdateDraft::over(vehicle, fields());
}

VehicleCreateDraft VehicleFormState::createDraft() const {
  VehicleCreateDraft draft;
  static_cast<VehicleFormFields &>(draft) = fields();
  // Name and plate are already trimmed in the draft, for whoever reads it before the body is made;
  // upper-casing the plate still waits for `insertInto`.
  draft.name = trimmedText(name);
  draft.licensePlate = trimmedText(licensePlate);
  return draft;
}
