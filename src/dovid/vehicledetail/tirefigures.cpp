/*
 * Picks a vehicle's tire set and turns its fields into German display texts. The set is found in
 * two steps, first by vehicle and then by status, and the text functions take the optional result
 * directly, so a missing set yields a placeholder instead of needing a check by the caller.
 */
#include "dovid/vehicledetail/tirefigures.h"

#include "platform/serverdate.h"

#include <QLocale>
#include <QStringList>

namespace TireFigures {
namespace {
const QString kNotRecorded = QStringLiteral("Nicht hinterlegt");
}

QList<VehicleTireRecord> setsOfVehicle(const QList<VehicleTireRecord> &records, qint64 vehicleID) {
  QList<VehicleTireRecord> sets;
  for (const VehicleTireRecord &record : records)
    if (record.vehicleID == vehicleID) sets.append(record);
  return sets;
}

// The first mounted set wins. If none is mounted, the first in the list stands in, so the order of
// the input matters.
std::optional<VehicleTireRecord> currentSet(const QList<VehicleTireRecord> &sets) {
  for (const VehicleTireRecord &set : sets)
    if (set.status == QStringLiteral("mounted")) return set;
  if (sets.isEmpty()) return std::nullopt;
  return sets.first();
}

// A set without manufacturer and model still gets a generic name, which keeps it apart from no set
// at all.
QString headline(const std::optional<VehicleTireRecord> &set) {
  if (!set) return kNotRecorded;
  QStringList parts;
  for (const auto &part : {set->manufacturer, set->model})
    if (part && !part->isEmpty()) parts.append(*part);
  return parts.isEmpty() ? QStringLiteral("Reifensatz") : parts.join(QLatin1Char(' '));
}

// An unknown season code is shown as it is.
QString seasonText(const std::optional<VehicleTireRecord> &set) {
  if (!set) return kNotRecorded;
  if (set->season == QStringLiteral("summer")) return QStringLiteral("Sommer");
  if (set->season == QStringLiteral("winter")) return QStringLiteral("Winter");
  if (set->season == QStringLiteral("allSeason")) return QStringLiteral("Ganzjahr");
  return set->season;
}

// A date that cannot be parsed is shown as the raw text rather than hidden.
QString mountedDateText(const std::optional<VehicleTireRecord> &set) {
  if (!set || !set->mountedAt) return kNotRecorded;
  const auto day = platform::parseServerDay(*set->mountedAt);
  return day ? day->toString(QStringLiteral("dd.MM.yyyy")) : *set->mountedAt;
}

// German grouping applies: 45000 becomes "Montage bei 45.000 km".
QString mountedMileageText(const std::optional<VehicleTireRecord> &set) {
  if (!set || !set->mountedMileage) return QStringLiteral("Kein Kilometerstand hinterlegt");
  return QStringLiteral("Montage bei ") +
         QLocale(QLocale::German, QLocale::Germany).toString(*set->mountedMileage) +
         QStringLiteral(" km");
}

QString sizeText(const std::optional<VehicleTireRecord> &set) {
  if (!set || !set->tireSize) return kNotRecorded;
  return *set->tireSize;
}

// The depth is text, so just the decimal point is exchanged, on a copy: "6.5" becomes
// "Profiltiefe: 6,5 mm".
QString treadDepthText(const std::optional<VehicleTireRecord> &set) {
  if (!set || !set->treadDepthMM) return QStringLiteral("Keine Profiltiefe hinterlegt");
  QString depth = *set->treadDepthMM;
  return QStringLiteral("Profiltiefe: ") + depth.replace(QLatin1Char('.'), QLatin1Char(',')) +
         QStringLiteral(" mm");
}

} // namespace TireFigures
