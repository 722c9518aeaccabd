// The vehicle list is the largest answer the program reads, so it is decoded straight into
// Vehicle records (platform/directjsonlist.h) instead of building a QJsonDocument first. The
// reference is the document path: QJsonDocument, then Vehicle::fromJson on every element; the
// direct decoding returns only what the reference returns, and leaves everything else to it.
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclefields.h"
#include "platform/directjsonlist.h"
#include "platform/strictjson.h"

namespace {

// A vehicle takes about this many bytes of a list answer.
constexpr size_t kBytesPerVehicle = 900;

Decoded<VehiclesEnvelope> decodeThroughDocument(const QByteArray &body) {
  namespace json = platform::json;
  const QLatin1StringView key("vehicles");
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto array = json::requiredArray(*object, key);
  if (!array) return std::unexpected(array.error());
  auto vehicles = json::decodeList<Vehicle>(*array, key, &Vehicle::fromJson);
  if (!vehicles) return std::unexpected(vehicles.error());
  return VehiclesEnvelope{std::move(*vehicles)};
}

} // namespace

std::optional<VehiclesEnvelope> VehiclesEnvelope::fastPath(const QByteArray &body) {
  auto vehicles = platform::json::direct::decodeList(
      body, "vehicles", vehicledata::fields::kVehicleFields, kBytesPerVehicle);
  if (!vehicles) return std::nullopt;
  return VehiclesEnvelope{std::move(*vehicles)};
}

Decoded<VehiclesEnvelope> VehiclesEnvelope::fromJson(const QByteArray &body) {
  if (auto envelope = fastPath(body)) return std::move(*envelope);
  return decodeThroughDocument(body);
}
