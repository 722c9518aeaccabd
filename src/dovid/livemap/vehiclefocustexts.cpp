/*
 * Turns an open trip, its optional logbook entry and the day's figures into the German texts and
 * the colours of a card. The functions keep nothing between calls; times depend on the clock and
 * locale passed in. Most gaps become a fixed placeholder, and isMissingFact later recognises two
 * of these by their text, so a new placeholder has to be added there too if it should count as
 * missing.
 */
#include "dovid/livemap/vehiclefocustexts.h"

#include "designkit/fleettexts.h"
#include "designkit/status.h"
#include "dovid/common/livetexts.h"
#include "dovid/common/serverdates.h"
#include "dovid/livemap/fleetmapmodel.h"
#include "dovid/livemap/fleetmaptrips.h"

namespace VehicleFocus {

namespace {

// Absent, empty and whitespace-only text all end as the dash.
QString trimmedOrMissing(const std::optional<QString> &text) {
  const QString trimmed = text.value_or(QString()).trimmed();
  return trimmed.isEmpty() ? kMissing : trimmed;
}

} // namespace

TelmokarStatus tone(LiveTripStatus status) {
  // There is no default branch, so a compiler that checks enum switches can point here when a
  // status is added.
  switch (status) {
  case LiveTripStatus::live:
    return TelmokarStatus::active;
  case LiveTripStatus::stale:
    return TelmokarStatus::warning;
  case LiveTripStatus::waiting:
  case LiveTripStatus::unknown:
    break;
  }
  return TelmokarStatus::neutral;
}

const ThemeColor &toneDotColor(TelmokarStatus tone) {
  return telmokarStatusColor(tone);
}

const ThemeColor &toneTextColor(TelmokarStatus tone) {
  if (tone == TelmokarStatus::neutral) return AppTheme::Colors::textSecondary();
  return telmokarStatusColor(tone);
}

QString liveLabel(const LiveTrip &trip) {
  return fleetStatusWord(trip);
}

bool hasUsablePosition(const LiveTrip &trip) {
  if (!trip.location) return false;
  const std::optional<MapCoordinate> coordinate = trip.location->coordinate();
  // The same test as situationPosition, so a trip has a position text here exactly when the map
  // can place it.
  return coordinate && isUsableMapCoordinate(*coordinate);
}

QString positionText(const LiveTrip &trip, const std::optional<QString> &placeName) {
  // This return also guards the use of trip.location below, which is set whenever a position is
  // usable.
  if (!hasUsablePosition(trip)) return kWaitingForPosition;
  // Stale, waiting and unknown all read as the last position.
  const bool live = trip.liveStatus() == LiveTripStatus::live;
  const QString label =
      live ? QStringLiteral("aktuelle Position") : QStringLiteral("letzte Position");
  const QString age = relativeAgeText(trip.location->ageSeconds).value_or(kMissing);
  const QString place = placeName.value_or(QString()).trimmed();
  if (!place.isEmpty()) return place + QStringLiteral(" · ") + label + QLatin1Char(' ') + age;
  // The label is capitalised only here, where it opens the line. Both labels are non-empty, so
  // at(0) has a character.
  return label.at(0).toUpper() + label.mid(1) + QLatin1Char(' ') + age;
}

std::optional<QString> plateText(const LiveTrip &trip) {
  const QString plate = trip.vehicle.licensePlate.value_or(QString()).trimmed();
  if (plate.isEmpty()) return std::nullopt;
  return plate;
}

QString driverText(const LiveTrip &trip) {
  return fleetDriverText(trip).value_or(QStringLiteral("Fahrer unbekannt"));
}

QString startTimeText(const LiveTrip &trip, const platform::DayClock &clock,
                      const QLocale &locale) {
  const std::optional<QDateTime> start = parseServerDate(trip.startedAt, clock.timeZone());
  if (!start) return kMissing;
  // Converted to the clock's zone before the time is taken: 06:15 UTC reads 08:15 at UTC+2.
  return locale.toString(start->toTimeZone(clock.timeZone()).time(), QLocale::ShortFormat);
}

QString startLocationText(const std::optional<Trip> &detail) {
  return detail ? trimmedOrMissing(detail->startLocation) : kMissing;
}

QString destinationText(const std::optional<Trip> &detail) {
  return detail ? trimmedOrMissing(detail->destination) : kMissing;
}

QString durationText(const LiveTrip &trip, const platform::DayClock &clock) {
  const std::optional<QDateTime> start = parseServerDate(trip.startedAt, clock.timeZone());
  if (!start) return kMissing;
  return fleetDurationText(*start, clock.now());
}

QString speedText(const LiveTrip &trip) {
  // No location and a location without a usable speed give the same text.
  if (!trip.location) return kNoSpeed;
  return liveSpeedText(trip.location->speedKmh).value_or(kNoSpeed);
}

bool isMissingFact(const QString &value) {
  // Compares the whole text, so "Aktuelle Position —" does not count as missing, nor does "Fahrer
  // unbekannt".
  return value == kMissing || value == kNoSpeed;
}

QString dayStatsText(const std::optional<FleetVehicleDayStats> &stats, const QLocale &locale) {
  if (!stats) return kMissing;
  // Only 1 takes the singular; 0 gives "0 Fahrten".
  const QString count = stats->tripCount == 1
                            ? QStringLiteral("1 Fahrt")
                            : QString::number(stats->tripCount) + QStringLiteral(" Fahrten");
  if (!stats->distanceKm) return count + QStringLiteral(" · km nach Fahrtende");
  // As a whole number the distance gets only the locale's group separators: 1234 reads "1.234" in
  // German.
  return count + QStringLiteral(" · ") + locale.toString(qlonglong(*stats->distanceKm)) +
         QStringLiteral(" km (ohne laufende Fahrt)");
}

} // namespace VehicleFocus
