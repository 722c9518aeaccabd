#pragma once

#include "dovid/common/vehicledetaildestination.h"

#include <QList>
#include <QString>
#include <optional>

// The eight tabs of an open vehicle, in the order of the tab bar.
enum class VehicleRecordSection {
  overview,
  record,
  service,
  inspection,
  tires,
  leasing,
  documents,
  beacon
};

namespace vehiclerecordsection {
const QList<VehicleRecordSection> &allCases();
QString rawValue(VehicleRecordSection section);
// Exact match of a raw value (case matters, nothing trimmed).
std::optional<VehicleRecordSection> fromRawValue(const QString &text);
QString title(VehicleRecordSection section);
// The tab a deep link opens.
VehicleRecordSection forDestination(VehicleDetailDestination destination);
} // namespace vehiclerecordsection

// Exact match of a deep link's raw value; any other text gives none.
std::optional<VehicleDetailDestination> vehicleDetailDestinationFromRawValue(const QString &text);
