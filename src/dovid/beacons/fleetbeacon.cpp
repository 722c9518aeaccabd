/*
 * Turns the service's beacon JSON into checked values and beacon data into the German texts shown
 * to the user. A list answer goes through the envelope decoder, which runs the record decoder on
 * its entries and passes a failure up as an error value. The remaining functions are independent
 * of each other and keep no state; the current time is handed in where an age is needed.
 */
#include "dovid/beacons/fleetbeacon.h"

#include "platform/lenientnumber.h"
#include "platform/serverdate.h"
#include "platform/strictjson.h"
#include "platform/usertext.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace json = platform::json;

namespace {

// Absent text becomes an empty string, while a decode error is passed on instead of being hidden
// as empty.
Decoded<QString> textOrEmpty(const QJsonObject &object, QLatin1StringView key) {
  auto text = json::optionalText(object, key);
  if (!text) return std::unexpected(text.error());
  return text->value_or(QString());
}

// Takes a JSON boolean as it is and otherwise tries a lenient number: 1 gives true, 0 gives false,
// and no number at all counts as inactive.
Decoded<bool> activeFlag(const QJsonObject &object) {
  const QJsonValue value = object.value(QStringLiteral("active"));
  if (value.isBool()) return value.toBool();
  auto number = decodeLenientIntIfPresent(object, QStringLiteral("active"));
  if (!number) return std::unexpected(number.error());
  return number->has_value() && **number != 0;
}

} // namespace

// The takes share one error slot that is checked once at the end, so a partly filled beacon is not
// returned.
Decoded<FleetBeacon> FleetBeacon::fromJson(const QJsonObject &o) {
  FleetBeacon b;
  std::optional<DecodeError> error;
  json::take(decodeLenientInt(o, QStringLiteral("id")), b.id, error);
  json::take(textOrEmpty(o, QLatin1StringView("beacon_uuid")), b.beaconUUID, error);
  json::take(textOrEmpty(o, QLatin1StringView("name")), b.name, error);
  json::take(textOrEmpty(o, QLatin1StringView("beacon_type")), b.beaconType, error);
  json::take(decodeLenientIntIfPresent(o, QStringLiteral("vehicle_id")), b.vehicleID, error);
  json::take(json::optionalText(o, QLatin1StringView("vehicle_name")), b.vehicleName, error);
  json::take(json::optionalText(o, QLatin1StringView("license_plate")), b.licensePlate, error);
  json::take(decodeLenientIntIfPresent(o, QStringLiteral("major")), b.major, error);
  json::take(decodeLenientIntIfPresent(o, QStringLiteral("minor")), b.minor, error);
  json::take(activeFlag(o), b.active, error);
  json::take(json::optionalText(o, QLatin1StringView("last_seen_at")), b.lastSeenAt, error);
  if (error) return std::unexpected(*error);
  return b;
}

QString FleetBeacon::assignedVehicleText() const {
  QString text = vehicleName.value_or(QStringLiteral("Fahrzeug"));
  // Trimming first keeps a plate of mere blanks from leaving a dangling " · " behind the name.
  const QString plate = platform::trimmedSpacesAndTabs(licensePlate.value_or(QString()));
  if (!plate.isEmpty()) text += QStringLiteral(" · ") + plate;
  return text;
}

Decoded<FleetBeaconEnvelope> FleetBeaconEnvelope::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  QJsonArray array;
  std::optional<DecodeError> error;
  json::take(json::requiredArray(*object, QLatin1StringView("beacons")), array, error);
  if (error) return std::unexpected(*error);
  auto list =
      json::decodeList<FleetBeacon>(array, QLatin1StringView("beacons"), &FleetBeacon::fromJson);
  if (!list) return std::unexpected(list.error());
  return FleetBeaconEnvelope{std::move(*list)};
}

QString vehicleBeaconName(const Vehicle &vehicle) {
  const QString plate = platform::trimmedSpacesAndTabs(vehicle.licensePlate);
  // The limit covers the prefix too: "Fahrzeug " uses 9 of the 190, leaving 181 for the plate or
  // name.
  return platform::leadingGraphemes(
      QStringLiteral("Fahrzeug ") + (plate.isEmpty() ? vehicle.name : plate), 190);
}

QString beaconLastSeenText(const std::optional<QString> &lastSeenAt) {
  if (!lastSeenAt || lastSeenAt->isEmpty()) return QStringLiteral("Noch nie");
  // Only "yyyy-MM-dd HH:mm:ss", in the machine's zone; any other form is shown as it came.
  const std::optional<QDateTime> seen =
      lastSeenAt->size() == 19 && lastSeenAt->at(10) == u' '
          ? platform::parseServerDate(*lastSeenAt, QTimeZone::systemTimeZone())
          : std::nullopt;
  if (!seen) return *lastSeenAt;
  return QLocale(QLocale::German, QLocale::Germany)
      .toString(*seen, QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QString beaconActivityText(const DetectedBeacon &beacon, const QDateTime &now) {
  // Whole seconds, rounded down: 2900 ms shows as 2. A packet stamped later than now would give a
  // negative age and shows as 0.
  const qint64 age = std::max<qint64>(0, beacon.lastSeen.msecsTo(now) / 1000);
  const qsizetype devices = beacon.peripheralIDs.size();
  const QString deviceText =
      devices == 1 ? QStringLiteral("1 Gerät") : QStringLiteral("%1 Geräte").arg(devices);
  return QStringLiteral("Paket vor %1 s · %2 Pakete · %3")
      .arg(age)
      .arg(beacon.packetCount)
      .arg(deviceText);
}

// The pattern admits a sign, so "+7" gives 7, while "-5" matches but fails the range test. Empty
// text and "0x10" fail the pattern; digits too long for 64 bits clear ok.
std::optional<int> parseBeaconNumber(const QString &text) {
  static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
  const QString trimmed = platform::trimmedSpacesAndTabs(text);
  if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = trimmed.toLongLong(&ok);
  if (!ok || value < 0 || value > 65535) return std::nullopt;
  return int(value);
}

QString beaconDecodeErrorText(const DecodeError &error) {
  if (!error.debugDescription.isEmpty()) return error.debugDescription;
  return QStringLiteral("Die Beacon-Daten konnten nicht gelesen werden.");
}
