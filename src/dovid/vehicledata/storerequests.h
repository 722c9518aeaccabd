#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

// The verbs, types and paths of the vehicle store's requests.
namespace vehicledata::requests {

inline const QByteArray kGet("GET");
inline const QByteArray kPost("POST");
inline const QByteArray kPut("PUT");
inline const QByteArray kDelete("DELETE");
inline const QByteArray kJson("application/json");
// What a download accepts: the documents' files, and photos.
inline const QByteArray kFileTypes("application/pdf,image/jpeg,image/png");
inline const QByteArray kImageTypes("image/jpeg,image/png");

// "<prefix><id><suffix>", as "/api/energy-events/7/receipt".
inline QString idPath(const char *prefix, qint64 id, const char *suffix = "") {
  return QLatin1StringView(prefix) + QString::number(id) + QLatin1StringView(suffix);
}

// "/api/vehicles/<id><suffix>".
inline QString vehiclePath(qint64 vehicleID, const char *suffix = "") {
  return idPath("/api/vehicles/", vehicleID, suffix);
}

} // namespace vehicledata::requests
