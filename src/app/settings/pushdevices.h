#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The service's list of push devices of the signed-in account.
struct PushDevice {
  QString device_uuid;
  qint64 active = 0; // 1: active; any other number: inactive
};

struct PushDeviceResponse {
  QList<PushDevice> devices;

  // Strict: a missing member, a non-text UUID or an "active" that is no whole JSON number
  // fails the whole answer. Other members are ignored.
  static std::optional<PushDeviceResponse> fromJson(const QByteArray &body);

  // Whether the first entry for `deviceUUID` (letter case ignored) is active.
  bool isActive(const QString &deviceUUID) const;
};
