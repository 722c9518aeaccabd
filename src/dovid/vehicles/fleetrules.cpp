/*
 * Holds the rules that turn vehicles and reminder previews into chips, counts, cell texts and
 * statuses. The chip functions share one list of cases, which also drives the card's buttons and
 * the model's filter masks. fleetChipCounts() gathers the raw numbers together with flags for what
 * is known, and FleetChipCounts::of() decides from those flags whether a number may be shown.
 * Rules that depend on the day take the clock as an argument, so a caller has to ask again when
 * the day changes.
 */
#include "dovid/vehicles/fleetrules.h"

#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledetail/leasingfigures.h"

#include <QLocale>
#include <QSet>
#include <cmath>

namespace fleetchip {

// The list is built once and lives until the program ends, so the reference stays valid. A chip
// left out here would get no button, no bit in the table model and no match in fromRawValue().
const QList<FleetChip> &allCases() {
  static const QList<FleetChip> cases{FleetChip::all, FleetChip::warning, FleetChip::service,
                                      FleetChip::inspection, FleetChip::leasing};
  return cases;
}

// These texts are separate from the German titles. fromRawValue() searches through this function,
// so each chip needs a text of its own for the way back to work.
QString rawValue(FleetChip chip) {
  switch (chip) {
  case FleetChip::all:
    return QStringLiteral("all");
  case FleetChip::warning:
    return QStringLiteral("warning");
  case FleetChip::service:
    return QStringLiteral("service");
  case FleetChip::inspection:
    return QStringLiteral("inspection");
  case FleetChip::leasing:
    return QStringLiteral("leasing");
  }
  return {};
}

// The match is exact and case-sensitive: "service" gives the service chip, while "Service" or an
// empty text gives none.
std::optional<FleetChip> fromRawValue(const QString &text) {
  for (FleetChip chip : allCases())
    if (rawValue(chip) == text) return chip;
  return std::nullopt;
}

QString title(FleetChip chip) {
  switch (chip) {
  case FleetChip::all:
    return QStringLiteral("Alle");
  case FleetChip::warning:
    return QStringLiteral("Fälligkeiten");
  case FleetChip::service:
    return QStringLiteral("Service");
  case FleetChip::inspection:
    return QStringLiteral("TÜV");
  case FleetChip::leasing:
    return QStringLiteral("Leasing");
  }
  return {};
}

bool admits(FleetChip chip, const VehicleReminderPreview *preview) {
  // Has to come before the null test: a vehicle without a preview is still listed under "Alle",
  // but under no other chip.
  if (chip == FleetChip::all) return true;
  if (!preview) return false;
  switch (chip) {
  case FleetChip::warning:
    return preview->hasDueReminder();
  case FleetChip::service:
    return preview->serviceReminderDue;
  case FleetChip::inspection:
    return preview->tuvReminderDue;
  case FleetChip::leasing:
    return preview->leaseReminderDue;
  case FleetChip::all:
    break;
  }
  return true;
}

FleetChip toggled(FleetChip current, FleetChip clicked) {
  // With "service" selected, a second click on it gives "all", while a click on "leasing" moves
  // straight to "leasing".
  if (clicked == current && clicked != FleetChip::all) return FleetChip::all;
  return clicked;
}

} // namespace fleetchip

std::optional<int> FleetChipCounts::of(FleetChip chip) const {
  if (!allKnown) return std::nullopt;
  // With 12 vehicles known but no reminders, "Alle" returns 12 and the other chips return none. A
  // returned 0 therefore means that nothing is due, not that the data is absent.
  if (chip != FleetChip::all && !remindersKnown) return std::nullopt;
  switch (chip) {
  case FleetChip::all:
    return all;
  case FleetChip::warning:
    return warning;
  case FleetChip::service:
    return service;
  case FleetChip::inspection:
    return inspection;
  case FleetChip::leasing:
    return leasing;
  }
  return 0;
}

// One due preview is enough for a vehicle, and its id enters the set once. Two due previews of
// vehicle 7 and one of vehicle 9 that is not due give 1.
int dueVehicleCount(const QList<VehicleReminderPreview> &previews) {
  QSet<qint64> seen;
  for (const VehicleReminderPreview &preview : previews)
    if (preview.hasDueReminder()) seen.insert(preview.vehicleID);
  return int(seen.size());
}

FleetChipCounts fleetChipCounts(std::optional<int> vehicleCount,
                                const QList<VehicleReminderPreview> &previews,
                                bool remindersKnown) {
  FleetChipCounts counts;
  // The 0 is only a filler for an unknown count; allKnown records the difference and of() then
  // withholds the number.
  counts.all = vehicleCount.value_or(0);
  counts.allKnown = vehicleCount.has_value();
  counts.remindersKnown = remindersKnown;
  // This count is per vehicle, while the three below are per preview. If vehicle 7 comes twice
  // with its service due, service becomes 2 but this adds it only once, so the three need not
  // match it.
  counts.warning = dueVehicleCount(previews);
  // Repeated previews of one vehicle count each time, as the service sent them.
  for (const VehicleReminderPreview &preview : previews) {
    counts.service += preview.serviceReminderDue ? 1 : 0;
    counts.inspection += preview.tuvReminderDue ? 1 : 0;
    counts.leasing += preview.leaseReminderDue ? 1 : 0;
  }
  return counts;
}

QString vehicleCountText(int displayed, int total) {
  return QString::number(displayed) + QStringLiteral(" von ") + QString::number(total);
}

QList<TelmokarHeaderSummaryItem> fleetSummaryItems(bool isLoading, std::optional<int> vehicleCount,
                                                   std::optional<int> dueCount) {
  // During a first load there is nothing to sum up yet. A reload with 12 vehicles already known
  // goes on showing them.
  if (isLoading && vehicleCount.value_or(0) == 0) return {};
  QList<TelmokarHeaderSummaryItem> items{{QStringLiteral("vehicles"), vehicleCount.value_or(0),
                                          QStringLiteral("Fahrzeug"), QStringLiteral("Fahrzeuge"),
                                          std::nullopt, vehicleCount.has_value()}};
  // The fallback of 1 keeps the entry when the due count is unknown, and the entry is then marked
  // as not known. A known 0 drops it, and a known 3 is shown as 3.
  if (dueCount.value_or(1) > 0)
    items.append({QStringLiteral("due"), dueCount.value_or(0), QStringLiteral("mit Fälligkeit"),
                  QStringLiteral("mit Fälligkeit"), TelmokarStatus::warning, dueCount.has_value()});
  return items;
}

QList<TelmokarHeaderSummaryItem>
vehicleSummaryItems(const std::optional<VehicleReminderPreview> &preview) {
  if (!preview) return {};
  // Counts the kinds of reminder that are due, so the result lies between 0 and 3. Service by date
  // and service by distance count as one kind.
  const int count = int(preview->serviceReminderDue) + int(preview->tuvReminderDue) +
                    int(preview->leaseReminderDue);
  if (count == 0) return {};
  bool overdue = false;
  // A negative number of days or remaining distance means the limit has been passed, and one such
  // value turns the whole entry overdue. Service days of 12 with inspection days of -3 give
  // overdue; a value of exactly 0 does not.
  for (const std::optional<qint64> &value :
       {preview->serviceDateDays, preview->serviceRemainingMileage, preview->tuvDays,
        preview->leaseDays})
    overdue = overdue || (value && *value < 0);
  return {{QStringLiteral("due"), count, QStringLiteral("Fälligkeit"),
           QStringLiteral("Fälligkeiten"),
           overdue ? TelmokarStatus::overdue : TelmokarStatus::warning}};
}

bool isEmphasizedStatus(TelmokarStatus status) {
  switch (status) {
  case TelmokarStatus::warning:
  case TelmokarStatus::open:
  case TelmokarStatus::critical:
  case TelmokarStatus::overdue:
    return true;
  // Statuses not named above stay muted, including ones added to the enum later.
  default:
    return false;
  }
}

QString serviceCellText(const Vehicle &vehicle, const std::optional<QString> &planNote,
                        const platform::DayClock &clock) {
  const QString due = vehicle.serviceDueText(clock);
  // A note is put in front of the due text with a middle dot between them; without a note the due
  // text stands alone.
  return planNote ? *planNote + QStringLiteral(" · ") + due : due;
}

TelmokarStatus inspectionCellStatus(const Vehicle &vehicle, const platform::DayClock &clock) {
  const std::optional<qint64> days =
      vehicle.tuvDueDate ? daysUntilAPIDate(*vehicle.tuvDueDate, clock) : std::nullopt;
  // Without a date, or when no number of days can be had from it, the cell stays neutral instead
  // of looking fine.
  if (!days) return TelmokarStatus::neutral;
  // The smaller limit must be tested first. Overdue starts before the date itself: 10 days left, 0
  // and negative values give overdue, 11 to 30 give warning, and 31 gives okay.
  if (*days <= 10) return TelmokarStatus::overdue;
  if (*days <= 30) return TelmokarStatus::warning;
  return TelmokarStatus::okay;
}

// One lease date or mileage that is set is enough, even if the vehicle type is not "leased".
bool hasLeasingData(const Vehicle &vehicle) {
  return vehicle.vehicleType == QStringLiteral("leased") || vehicle.leaseStartDate ||
         vehicle.leaseEndDate || vehicle.leaseStartMileage || vehicle.leaseTotalMileage;
}

QString leasingCellText(const Vehicle &vehicle, const platform::DayClock &clock) {
  return hasLeasingData(vehicle) ? LeasingFigures::leasingSummary(vehicle, clock)
                                 : QStringLiteral("Kein Leasing");
}

QString groupedKilometres(qint64 kilometres) {
  // The separator follows the application's default locale: 12500 becomes "12.500" in a German
  // one.
  return QLocale().toString(kilometres);
}

QString recordMileageText(qint64 mileage) {
  if (mileage < 1) return QStringLiteral("Kilometerstand nicht erfasst");
  return groupedKilometres(mileage) + QStringLiteral(" km");
}

// Missing and blank parts are treated alike, so no stray space appears: no manufacturer and the
// model " Kombi " give "Kombi". If both are blank the result is none, and the facts grid leaves
// the entry out.
std::optional<QString> vehicleModelText(const Vehicle &vehicle) {
  QStringList parts;
  for (const std::optional<QString> &part : {vehicle.manufacturer, vehicle.model}) {
    const QString trimmed = part.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) parts << trimmed;
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QLatin1Char(' '));
}

QString vehiclePowerText(qint64 kilowatts) {
  // The factor converts kilowatts to metric horsepower, rounded to the nearest whole number: 110
  // kW gives about 149.56 and reads "110 kW / 150 PS".
  const double horsepower = std::round(double(kilowatts) * 1.359621617);
  // A figure that does not fit a whole number cannot come from the service: no PS then.
  if (!std::isfinite(horsepower) || std::fabs(horsepower) > 9.0e15)
    return QString::number(kilowatts) + QStringLiteral(" kW");
  // The limit above also keeps this cast well inside the range of qint64; converting a larger
  // double would be undefined.
  return QString::number(kilowatts) + QStringLiteral(" kW / ") +
         QString::number(qint64(horsepower)) + QStringLiteral(" PS");
}

// The order of the entries is the order in which they are added. Plate and mileage are added
// without a test, the others only when the vehicle has a value for them.
QList<VehicleDetailFact> vehicleDetailFacts(const Vehicle &vehicle) {
  QList<VehicleDetailFact> facts{{QStringLiteral("Kennzeichen"), vehicle.licensePlate, true},
                                 {QStringLiteral("Kilometer"), vehicle.mileageText(), false}};
  const auto addTrimmed = [&facts](const QString &title, const std::optional<QString> &value) {
    const QString trimmed = value.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) facts.append({title, trimmed, false});
  };
  if (const std::optional<QString> model = vehicleModelText(vehicle))
    facts.append({QStringLiteral("Modell"), *model, false});
  addTrimmed(QStringLiteral("Kraftstoff"), vehicle.fuelType);
  addTrimmed(QStringLiteral("Getriebe"), vehicle.transmission);
  // Tests whether a figure is set, not its size, so a stored 0 is still listed.
  if (vehicle.powerKW)
    facts.append({QStringLiteral("Leistung"), vehiclePowerText(*vehicle.powerKW), false});
  if (vehicle.modelYear)
    facts.append({QStringLiteral("Baujahr"), QString::number(*vehicle.modelYear), false});
  addTrimmed(QStringLiteral("Werkstatt"), vehicle.authorizedWorkshop);
  return facts;
}
