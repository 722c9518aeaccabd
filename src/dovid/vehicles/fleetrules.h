#pragma once

#include "designkit/pageheader.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QList>
#include <QString>
#include <optional>

// The due filter chips above the fleet table, in their order on screen.
enum class FleetChip { all, warning, service, inspection, leasing };

namespace fleetchip {
const QList<FleetChip> &allCases();
QString rawValue(FleetChip chip);
std::optional<FleetChip> fromRawValue(const QString &text);
QString title(FleetChip chip);
// Whether a vehicle with this reminder preview (none: no preview) is listed under the chip.
bool admits(FleetChip chip, const VehicleReminderPreview *preview);
// A click on `clicked` while `current` is selected: a selected chip other than "Alle" falls
// back to "Alle", anything else selects the clicked chip.
FleetChip toggled(FleetChip current, FleetChip clicked);
} // namespace fleetchip

// The chip counts: taken from the whole data, never from the search or the selected chip.
// "Alle" has no count while the vehicle list is not known (none: not loaded or failed).
// Every chip filters the vehicle list: without that list no chip has a count, and without the
// reminders the reminder chips have none.
struct FleetChipCounts {
  int all = 0, warning = 0, service = 0, inspection = 0, leasing = 0;
  bool allKnown = true;
  bool remindersKnown = true;
  std::optional<int> of(FleetChip chip) const;
};
FleetChipCounts fleetChipCounts(std::optional<int> vehicleCount,
                                const QList<VehicleReminderPreview> &previews,
                                bool remindersKnown = true);

// The number of distinct vehicles with any due reminder (each id once).
int dueVehicleCount(const QList<VehicleReminderPreview> &previews);

// "3 von 12".
QString vehicleCountText(int displayed, int total);

// No vehicle count (none) reads "– Fahrzeuge": a failed list is not an empty fleet. The due
// count is the "Fällig" chip's: without it (the vehicle list or the reminders failed) it reads
// "– mit Fälligkeit", never a count beside an unknown fleet.
QList<TelmokarHeaderSummaryItem> fleetSummaryItems(bool isLoading, std::optional<int> vehicleCount,
                                                   std::optional<int> dueCount);
QList<TelmokarHeaderSummaryItem>
vehicleSummaryItems(const std::optional<VehicleReminderPreview> &preview);

// Red and orange texts are drawn in the primary colour, the others muted.
bool isEmphasizedStatus(TelmokarStatus status);

// The cells of the fleet table. Statuses stand for the cell colours: okay green, warning
// orange, overdue red, neutral the secondary colour.
QString serviceCellText(const Vehicle &vehicle, const std::optional<QString> &planNote,
                        const platform::DayClock &clock = {});
TelmokarStatus inspectionCellStatus(const Vehicle &vehicle, const platform::DayClock &clock = {});
bool hasLeasingData(const Vehicle &vehicle);
// The leasing summary for a vehicle with leasing data, else "Kein Leasing".
QString leasingCellText(const Vehicle &vehicle, const platform::DayClock &clock = {});

// A mileage of a record: "Kilometerstand nicht erfasst" below 1, else grouped with " km".
QString recordMileageText(qint64 mileage);
// A whole number of kilometres in the user's locale with digit grouping.
QString groupedKilometres(qint64 kilometres);

// One entry of the facts grid of an open vehicle.
struct VehicleDetailFact {
  QString title;
  QString value;
  bool isEmphasized = false; // the plate, drawn as a plate view
  bool operator==(const VehicleDetailFact &) const = default;
};
QList<VehicleDetailFact> vehicleDetailFacts(const Vehicle &vehicle);
std::optional<QString> vehicleModelText(const Vehicle &vehicle);
QString vehiclePowerText(qint64 kilowatts);
