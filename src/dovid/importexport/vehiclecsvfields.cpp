/*
 * Holds one table row per vehicle field and answers lookups from it: the header, the request key,
 * the header forms that count as the same column, the required flag, and the field behind a
 * request key. Lookups by field go through info(), which uses the enum value as the table index,
 * so the enum and the table must share one order. exportValue() works without the table: a switch
 * picks the Vehicle member and turns it into cell text, which is empty where an optional value is
 * absent.
 */
#include "dovid/importexport/csvexport.h"
#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/vehiclecsv.h"

// The columns of the vehicle CSV: their headers, request keys, the further header forms that
// name them, and what the export writes into them.

namespace {

// One table row. The strings are pointers to literals, so a row owns nothing and the table never
// has to free or copy text.
struct FieldInfo {
  VehicleCSVField field;
  const char16_t *header;
  const char *apiKey;
  // Room for four forms; a fifth does not compile until the size is raised. aliases() skips the
  // null places.
  std::array<const char *, 4> furtherForms; // unused places stay null
  bool required;
};

// Rows must stand in the numeric order of VehicleCSVField, because info() takes the row at the
// enum's value and does not compare its `field`. Swapping two rows would give each field the
// other's header, key and required flag.
const std::array<FieldInfo, vehiclecsvfield::kCount> &fieldTable() {
  using F = VehicleCSVField;
  // Fewer than kCount rows would still compile: the rest is filled with zeroed rows at the end,
  // whose header and key are null pointers. A new field therefore needs its row here as well as
  // its enum value.
  static const std::array<FieldInfo, vehiclecsvfield::kCount> table{{
      {F::name, u"Fahrzeugname", "name", {"fahrzeug", "bezeichnung"}, true},
      {F::licensePlate, u"Kennzeichen", "license_plate", {"kfzkennzeichen", "plate"}, true},
      {F::currentMileage,
       u"Kilometerstand",
       "current_mileage",
       {"km", "kmstand", "aktuellerkilometerstand", "mileage"},
       true},
      {F::manufacturer, u"Hersteller", "manufacturer", {"marke"}, false},
      {F::model, u"Modell", "model", {"typ"}, false},
      {F::modelYear, u"Baujahr", "model_year", {"modelljahr", "jahr"}, false},
      {F::fuelType, u"Kraftstoff", "fuel_type", {"antrieb", "kraftstoffart"}, false},
      {F::transmission, u"Getriebe", "transmission", {"schaltung"}, false},
      {F::powerKW, u"Leistung (kW)", "power_kw", {"leistung", "kw", "leistungkw"}, false},
      {F::vehicleType, u"Fahrzeugart", "vehicle_type", {"art", "besitzart"}, false},
      {F::authorizedWorkshop, u"Werkstatt", "authorized_workshop", {"vertragswerkstatt"}, false},
      {F::serviceIntervalMonths,
       u"Serviceintervall Monate",
       "service_interval_months",
       {"serviceintervallmonate"},
       false},
      {F::serviceIntervalMileage,
       u"Serviceintervall km",
       "service_interval_mileage",
       {"serviceintervallkm", "serviceintervallkilometer"},
       false},
      {F::lastServiceDate, u"Letzter Service", "last_service_date", {"letzterservicedatum"}, false},
      {F::lastServiceMileage,
       u"Letzter Service km",
       "last_service_mileage",
       {"letzterservicekilometer"},
       false},
      {F::inspectionDate,
       u"Letzte HU",
       "inspection_date",
       {"letztepruefung", "letztehauptuntersuchung", "letztertuev"},
       false},
      {F::inspectionMileage,
       u"HU km",
       "inspection_mileage",
       {"huk", "pruefkilometer", "tuevkm"},
       false},
      {F::tuvDueDate,
       u"HU fällig",
       "tuv_due_date",
       {"huefaellig", "tuevfaellig", "naechstehu", "naechstertuev"},
       false},
      {F::tuvAppointmentDate, u"HU Termin", "tuv_appointment_date", {"tuevtermin"}, false},
      {F::leaseStartDate,
       u"Leasingbeginn",
       "lease_start_date",
       {"leasingstart", "vertragsbeginn"},
       false},
      {F::leaseEndDate, u"Leasingende", "lease_end_date", {"vertragsende"}, false},
      {F::leaseStartMileage,
       u"Leasing Start km",
       "lease_start_mileage",
       {"leasingstartkilometer", "kmbeivertragsbeginn"},
       false},
      {F::leaseTotalMileage,
       u"Leasing Laufleistung",
       "lease_total_mileage",
       {"vereinbartelaufleistung", "leasingkm"},
       false},
      {F::reminderEmail,
       u"Erinnerung E-Mail",
       "reminder_email",
       {"erinnerungemail", "email"},
       false},
      {F::reminderSMS, u"Erinnerung SMS", "reminder_sms", {"erinnerungsms", "sms"}, false},
  }};
  return table;
}

// Constant-time access without a range check; the value must lie in 0 to kCount - 1.
const FieldInfo &info(VehicleCSVField field) {
  return fieldTable()[static_cast<size_t>(field)];
}

// An absent text and a present but empty one both give an empty cell, so the export does not tell
// them apart.
QString optionalText(const std::optional<QString> &text) {
  return text.value_or(QString());
}

// Tests whether a value is present, not whether it is zero: a stored 0 is written as "0", and only
// an absent value leaves the cell empty.
QString optionalInteger(const std::optional<qint64> &value) {
  return value ? QString::number(*value) : QString();
}

} // namespace

namespace vehiclecsvfield {

// The fields in enum order, made by casting 0 to kCount - 1. That needs an enum that counts up
// from 0 without gaps. The array is built on the first call and lives on, so the reference stays
// valid.
const std::array<VehicleCSVField, kCount> &allFields() {
  static const std::array<VehicleCSVField, kCount> fields = [] {
    std::array<VehicleCSVField, kCount> built{};
    for (int i = 0; i < kCount; ++i)
      built[i] = static_cast<VehicleCSVField>(i);
    return built;
  }();
  return fields;
}

// The literals are UTF-16 because headers such as "HU fällig" go beyond ASCII.
QString header(VehicleCSVField field) {
  return QString::fromUtf16(info(field).header);
}

QString apiKey(VehicleCSVField field) {
  return QString::fromLatin1(info(field).apiKey);
}

// Compares exactly, case included: "license_plate" finds licensePlate, "License_Plate" finds
// nothing. A key that is not in the table is a normal outcome and gives nullopt.
std::optional<VehicleCSVField> fromAPIKey(const QString &key) {
  for (const FieldInfo &entry : fieldTable())
    if (key == QLatin1String(entry.apiKey)) return entry.field;
  return std::nullopt;
}

// The list starts with the header and the request key, both put through normalizeCSVHeader.
QStringList aliases(VehicleCSVField field) {
  const FieldInfo &entry = info(field);
  QStringList list{normalizeCSVHeader(header(field)), normalizeCSVHeader(apiKey(field))};
  // These forms are added as they stand in the table, without normalizeCSVHeader, so they have to
  // be entered there in normalised spelling, like "huefaellig" for "HU fällig". A form with
  // capitals or spaces would not fit the rest of the list.
  for (const char *form : entry.furtherForms)
    if (form) list << QString::fromLatin1(form);
  return list;
}

bool isRequired(VehicleCSVField field) {
  return info(field).required;
}

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// field added without a case; at run time such a field would give an empty cell.
QString exportValue(VehicleCSVField field, const Vehicle &v) {
  using F = VehicleCSVField;
  switch (field) {
  case F::name:
    return v.name;
  case F::licensePlate:
    return v.licensePlate;
  // Mileage is not optional in Vehicle, so this cell is filled even for 0.
  case F::currentMileage:
    return QString::number(v.currentMileage);
  case F::manufacturer:
    return optionalText(v.manufacturer);
  case F::model:
    return optionalText(v.model);
  case F::modelYear:
    return optionalInteger(v.modelYear);
  case F::fuelType:
    return optionalText(v.fuelType);
  case F::transmission:
    return optionalText(v.transmission);
  case F::powerKW:
    return optionalInteger(v.powerKW);
  case F::vehicleType:
    if (v.vehicleType == QStringLiteral("leased")) return QStringLiteral("Leasing");
    if (v.vehicleType == QStringLiteral("rental")) return QStringLiteral("Miete");
    // Any type other than "leased" and "rental" is exported as owned, an unknown or empty one
    // included.
    return QStringLiteral("Eigentum");
  case F::authorizedWorkshop:
    return optionalText(v.authorizedWorkshop);
  case F::serviceIntervalMonths:
    return optionalInteger(v.serviceIntervalMonths);
  case F::serviceIntervalMileage:
    return optionalInteger(v.serviceIntervalMileage);
  case F::lastServiceDate:
    return csvExportDate(v.lastServiceDate);
  case F::lastServiceMileage:
    return optionalInteger(v.lastServiceMileage);
  case F::inspectionDate:
    return csvExportDate(v.inspectionDate);
  case F::inspectionMileage:
    return optionalInteger(v.inspectionMileage);
  case F::tuvDueDate:
    return csvExportDate(v.tuvDueDate);
  case F::tuvAppointmentDate:
    return csvExportDate(v.tuvAppointmentDate);
  case F::leaseStartDate:
    return csvExportDate(v.leaseStartDate);
  case F::leaseEndDate:
    return csvExportDate(v.leaseEndDate);
  case F::leaseStartMileage:
    return optionalInteger(v.leaseStartMileage);
  case F::leaseTotalMileage:
    return optionalInteger(v.leaseTotalMileage);
  case F::reminderEmail:
    return optionalText(v.reminderEmail);
  case F::reminderSMS:
    return optionalText(v.reminderSMS);
  }
  return QString();
}

} // namespace vehiclecsvfield
