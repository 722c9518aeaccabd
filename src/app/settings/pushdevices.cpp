/*
 * Turns the body of the device list answer into typed entries, all or nothing, and looks up in
 * them whether one device is active.
 */
#include "app/settings/pushdevices.h"

#include "platform/strictjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

std::optional<PushDeviceResponse> PushDeviceResponse::fromJson(const QByteArray &body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject()) return std::nullopt;
  const QJsonValue devices = document.object().value(QStringLiteral("devices"));
  if (!devices.isArray()) return std::nullopt;
  PushDeviceResponse response;
  for (const QJsonValue &entry : devices.toArray()) {
    // Indexing a value that is no object yields undefined instead of failing, so the one check
    // below can cover the entry and its members together.
    const QJsonValue uuid = entry[QStringLiteral("device_uuid")];
    const QJsonValue active = entry[QStringLiteral("active")];
    const std::optional<qint64> number = platform::json::wholeNumber(active);
    if (!entry.isObject() || !uuid.isString() || !number)
      return std::nullopt; // a fraction or out of range
    response.devices.append(PushDevice{uuid.toString(), *number});
  }
  return response;
}

bool PushDeviceResponse::isActive(const QString &deviceUUID) const {
  for (const PushDevice &device : devices)
    if (device.device_uuid.compare(deviceUUID, Qt::CaseInsensitive) == 0) return device.active == 1;
  // A device without an entry counts as inactive, and so does an empty list.
  return false;
}
