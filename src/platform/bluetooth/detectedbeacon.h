#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

// The proximity UUID that every vehicle tag of the service sends.
namespace FleetBeaconConstants {
QString proximityUUID();
}

// One beacon as heard since the scan started.
struct DetectedBeacon {
  QString uuid;
  int major = 0;
  int minor = 0;
  int rssi = 0; // dBm of the latest advertisement
  QDateTime lastSeen;
  QDateTime firstSeen;
  int packetCount = 0;
  // The radio addresses whose advertisements carried this beacon.
  QSet<QString> peripheralIDs;

  // "<uuid>-<major>-<minor>": rows and selections are keyed by it.
  QString id() const;
  bool isFleetBeacon() const;
  // "Stark", "Mittel" or "Schwach".
  QString signalLabel() const;
  static QString signalLabel(int rssi);

  bool operator==(const DetectedBeacon &) const = default;
};
