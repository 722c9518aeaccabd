#include "platform/bluetooth/ibeaconparser.h"

namespace IBeaconParser {

std::optional<IBeaconFrame> parse(const QByteArray &data) {
  // Company 0x004C little-endian, frame type 0x02, 21 bytes of frame; measured power must be
  // there even though it is not read.
  if (data.size() < 25) return std::nullopt;
  const auto byte = [&data](int i) { return static_cast<quint8>(data.at(i)); };
  if (byte(0) != 0x4C || byte(1) != 0x00 || byte(2) != 0x02 || byte(3) != 0x15) return std::nullopt;
  const QString hex = QString::fromLatin1(data.mid(4, 16).toHex().toUpper());
  IBeaconFrame frame;
  frame.uuid = hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') +
               hex.mid(12, 4) + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') +
               hex.mid(20, 12);
  frame.major = byte(20) * 256 + byte(21);
  frame.minor = byte(22) * 256 + byte(23);
  return frame;
}

} // namespace IBeaconParser
