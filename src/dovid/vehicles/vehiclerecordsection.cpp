/*
 * Maps the tabs of an open vehicle to and from text and picks the tab for a deep link. The list
 * from allCases() drives the parsing, while the switches supply the texts, so a new tab has to be
 * entered in both. Raw values are identifiers and stay apart from the German titles shown to the
 * user.
 */
#include "dovid/vehicles/vehiclerecordsection.h"

namespace vehiclerecordsection {

// Built once and returned by reference. A tab left out here cannot be found by fromRawValue().
const QList<VehicleRecordSection> &allCases() {
  static const QList<VehicleRecordSection> cases{
      VehicleRecordSection::overview,   VehicleRecordSection::record, VehicleRecordSection::service,
      VehicleRecordSection::inspection, VehicleRecordSection::tires,  VehicleRecordSection::leasing,
      VehicleRecordSection::documents,  VehicleRecordSection::beacon};
  return cases;
}

// No default branch, so the compiler can warn when an enumerator has no text.
QString rawValue(VehicleRecordSection section) {
  switch (section) {
  case VehicleRecordSection::overview:
    return QStringLiteral("overview");
  case VehicleRecordSection::record:
    return QStringLiteral("record");
  case VehicleRecordSection::service:
    return QStringLiteral("service");
  case VehicleRecordSection::inspection:
    return QStringLiteral("inspection");
  case VehicleRecordSection::tires:
    return QStringLiteral("tires");
  case VehicleRecordSection::leasing:
    return QStringLiteral("leasing");
  case VehicleRecordSection::documents:
    return QStringLiteral("documents");
  case VehicleRecordSection::beacon:
    return QStringLiteral("beacon");
  }
  // Reached only by a value outside the enum; it yields a null string.
  return {};
}

// Compares against rawValue() of each tab, so the two cannot drift apart: "tires" gives the tires
// tab, while "Tires" or an empty text gives none.
std::optional<VehicleRecordSection> fromRawValue(const QString &text) {
  for (VehicleRecordSection section : allCases())
    if (rawValue(section) == text) return section;
  return std::nullopt;
}

QString title(VehicleRecordSection section) {
  switch (section) {
  case VehicleRecordSection::overview:
    return QStringLiteral("Übersicht");
  case VehicleRecordSection::record:
    return QStringLiteral("Fahrzeugakte");
  case VehicleRecordSection::service:
    return QStringLiteral("Service");
  case VehicleRecordSection::inspection:
    return QStringLiteral("HU / TÜV");
  case VehicleRecordSection::tires:
    return QStringLiteral("Reifen");
  case VehicleRecordSection::leasing:
    return QStringLiteral("Leasing");
  case VehicleRecordSection::documents:
    return QStringLiteral("Dokumente");
  case VehicleRecordSection::beacon:
    return QStringLiteral("Beacon");
  }
  return {};
}

// Several tabs have no destination of their own; whatever is not matched opens the overview.
VehicleRecordSection forDestination(VehicleDetailDestination destination) {
  switch (destination) {
  case VehicleDetailDestination::service:
    return VehicleRecordSection::service;
  case VehicleDetailDestination::inspection:
    return VehicleRecordSection::inspection;
  case VehicleDetailDestination::leasing:
    return VehicleRecordSection::leasing;
  case VehicleDetailDestination::overview:
    break;
  }
  return VehicleRecordSection::overview;
}

} // namespace vehiclerecordsection

// The candidates are written out here, so a new destination must be added to this list before its
// text is recognised.
std::optional<VehicleDetailDestination> vehicleDetailDestinationFromRawValue(const QString &text) {
  for (VehicleDetailDestination destination :
       {VehicleDetailDestination::overview, VehicleDetailDestination::service,
        VehicleDetailDestination::inspection, VehicleDetailDestination::leasing})
    if (rawValue(destination) == text) return destination;
  return std::nullopt;
}
