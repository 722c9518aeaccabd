/*
 * Builds a beacon's key, recognises fleet beacons by their UUID and grades signal strength.
 */
#include "platform/bluetooth/detectedbeacon.h"

#ifndef TELMOKAR_FLEET_BEACON_UUID
// A build may define another UUID; it needs upper case and dashes, since isFleetBeacon compares it
// as text with the parser's output.
#define TELMOKAR_FLEET_BEACON_UUID "6F1D3A2C-7B4E-4C1A-9E55-2D8B0F4A7C31"
#endif

namespace FleetBeaconConstants {
QString proximityUUID() {
  return QStringLiteral(TELMOKAR_FLEET_BEACON_UUID);
}
} // namespace FleetBeaconConstants

QString DetectedBeacon::id() const {
  return uuid + QLatin1Char('-') + QString::number(major) + QLatin1Char('-') +
         QString::number(minor);
}

bool DetectedBeacon::isFleetBeacon() const {
  return uuid == FleetBeaconConstants::proximityUUID();
}

QString DetectedBeacon::signalLabel() const {
  return signalLabel(rssi);
}

QString DetectedBeacon::signalLabel(int rssi) {
  // Both limits are inclusive: -65 is "Stark", -66 and -80 are "Mittel", -81 is "Schwach".
  if (rssi >= -65) return QStringLiteral("Stark");
  if (rssi >= -80) return QStringLiteral("Mittel");
  return QStringLiteral("Schwach");
}
