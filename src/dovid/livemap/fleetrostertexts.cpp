/*
 * Turns a trip's raw fields into the German texts of its roster row and status line. The functions
 * keep no state; missing, blank or unreadable input either gets a substitute text or yields no
 * value, which tells the caller to leave that part out.
 */
#include "dovid/livemap/fleetrostertexts.h"

#include "designkit/fleettexts.h"
#include "dovid/common/livetexts.h"
#include "dovid/common/serverdates.h"

#include <QStringList>

namespace {
const QString kSeparator = QStringLiteral(" · ");
}

QString fleetVehicleDisplayName(const LiveTrip &trip) {
  if (!trip.vehicle.name.isEmpty()) return trip.vehicle.name;
  return QStringLiteral("Fahrzeug ") + QString::number(trip.vehicle.id);
}

QString fleetRosterSubtitle(const LiveTrip &trip) {
  QStringList parts;
  if (trip.vehicle.licensePlate && !trip.vehicle.licensePlate->isEmpty())
    parts << *trip.vehicle.licensePlate;
  // Trimming first makes a name of blanks count as missing.
  const QString driver = trip.driverName.value_or(QString()).trimmed();
  parts << (driver.isEmpty() ? QStringLiteral("Fahrer unbekannt") : driver);
  return parts.join(kSeparator);
}

std::optional<QString> fleetRosterDuration(const LiveTrip &trip, const QDateTime &now) {
  const std::optional<QDateTime> start = parseServerDate(trip.startedAt);
  if (!start) return std::nullopt;
  return fleetDurationText(*start, now);
}

std::optional<QString> fleetRosterStartTitle(const LiveTrip &trip, const QLocale &locale) {
  const std::optional<QDateTime> start = parseServerDate(trip.startedAt);
  if (!start) return std::nullopt;
  // The start is turned into local time before the clock part is taken, as the hour could differ
  // otherwise.
  return (QStringLiteral("Start ") +
          locale.toString(start->toLocalTime().time(), QLocale::ShortFormat))
      .toUpper();
}

std::optional<QString> fleetRosterPlace(const std::optional<QString> &text) {
  const QString trimmed = text.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString fleetTripStatusLineText(const LiveTrip &trip, const std::optional<QString> &placeName) {
  QStringList detail;
  if (placeName && !placeName->isEmpty()) detail << *placeName;
  // An age counts only together with a usable coordinate.
  if (trip.location && trip.location->coordinate())
    if (const std::optional<QString> age = relativeAgeText(trip.location->ageSeconds))
      detail << *age;
  // The word stands alone when there is no detail: no place and no age give "Live", without a
  // trailing separator.
  const auto withDetail = [&](QString word) {
    return detail.isEmpty() ? word : word + kSeparator + detail.join(kSeparator);
  };
  switch (trip.liveStatus()) {
  case LiveTripStatus::waiting:
    return QStringLiteral("Warte auf Positionsdaten");
  case LiveTripStatus::live:
    return withDetail(QStringLiteral("Live"));
  case LiveTripStatus::stale:
    return withDetail(QStringLiteral("Positionsdaten veraltet"));
  case LiveTripStatus::unknown:
    break;
  }
  // Reached by an unknown status, which is shown as received, without place or age.
  return trip.statusRaw;
}
