#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "platform/bluetooth/detectedbeacon.h"
#include "platform/decodeerror.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A beacon registered on the service under /api/beacons: vehicle beacons ("vehicle") and the
// tool beacons of the tools product share the list.
struct FleetBeacon {
  qint64 id = 0;
  QString beaconUUID; // any letter case
  QString name;
  QString beaconType;
  std::optional<qint64> vehicleID;
  std::optional<QString> vehicleName;
  std::optional<QString> licensePlate;
  std::optional<qint64> major;
  std::optional<qint64> minor;
  bool active = false;
  std::optional<QString> lastSeenAt;

  bool operator==(const FleetBeacon &) const = default;

  static Decoded<FleetBeacon> fromJson(const QJsonObject &object);

  // "Transporter · M-AB 12": the linked vehicle's name (or "Fahrzeug") and its plate.
  QString assignedVehicleText() const;
};

// The list answer {"beacons": [...]}; one bad record fails the whole list.
struct FleetBeaconEnvelope {
  QList<FleetBeacon> beacons;

  static Decoded<FleetBeaconEnvelope> fromJson(const QByteArray &body);
};

// What a scanned beacon may be for one vehicle.
struct BeaconAssignmentStatus {
  enum class Kind { free, assignedToThisVehicle, toolBeacon, foreignUUID, assignedElsewhere };
  Kind kind = Kind::free;
  QString assignedVehicleText; // for assignedElsewhere

  bool operator==(const BeaconAssignmentStatus &) const = default;
};

// "Fahrzeug " and the plate (or the name), at most 190 characters, never cut inside one.
QString vehicleBeaconName(const Vehicle &vehicle);
// "05.03.2025, 14:07" for the service's "2025-03-05 14:07:09"; "Noch nie" for nothing; any
// other text as it came.
QString beaconLastSeenText(const std::optional<QString> &lastSeenAt);
// "Paket vor 2 s · 27 Pakete · 1 Gerät".
QString beaconActivityText(const DetectedBeacon &beacon, const QDateTime &now);
// A major or minor typed by hand: a decimal from 0 to 65535, blanks and tabs around allowed.
std::optional<int> parseBeaconNumber(const QString &text);
// The readable reason a list answer did not decode.
QString beaconDecodeErrorText(const DecodeError &error);
