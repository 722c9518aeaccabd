#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The identity carried by one iBeacon advertisement.
struct IBeaconFrame {
  QString uuid; // upper-case 8-4-4-4-12
  int major = 0;
  int minor = 0;
  bool operator==(const IBeaconFrame &) const = default;
};

// Reads the manufacturer-specific data of an advertisement, company identifier first
// (0x4C 0x00 for iBeacon). Anything short, of another company or another frame type is none.
namespace IBeaconParser {
std::optional<IBeaconFrame> parse(const QByteArray &manufacturerData);
}
