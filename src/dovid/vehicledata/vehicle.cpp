/*
 * Fills a Vehicle from a JSON object and hashes one, both by walking the table kVehicleFields. An
 * entry's kind tells which of its member pointers to apply to the vehicle at hand. A new integer
 * or text member therefore needs only a table entry to be decoded and hashed, while a flag would
 * need its own case in both switches.
 */
#include "dovid/vehicledata/vehicle.h"

#include "dovid/vehicledata/vehiclefields.h"
#include "platform/strictjson.h"

namespace {

// Mixes in the presence first, so that an absent value and a present 0 do not feed the hash the
// same input.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed) {
  seed = qHashMulti(seed, value.has_value());
  return value ? qHashMulti(seed, *value) : seed;
}

} // namespace

Decoded<Vehicle> Vehicle::fromJson(const QJsonObject &object) {
  using namespace vehicledata;
  namespace json = platform::json;
  Vehicle vehicle;
  std::optional<DecodeError> error;
  for (const fields::Field &field : fields::kVehicleFields) {
    switch (field.kind) {
    case fields::Kind::RequiredInt:
      json::take(json::requiredInt(object, field.key), vehicle.*field.requiredInt, error);
      break;
    case fields::Kind::RequiredText:
      json::take(json::requiredText(object, field.key), vehicle.*field.requiredText, error);
      break;
    case fields::Kind::OptionalInt:
      json::take(json::optionalInt(object, field.key), vehicle.*field.optionalInt, error);
      break;
    case fields::Kind::OptionalText:
      json::take(json::optionalText(object, field.key), vehicle.*field.optionalText, error);
      break;
    case fields::Kind::RequiredBool:
    case fields::Kind::OptionalBool:
      break; // no member of a vehicle is a flag
    }
    // Checked after each field, so the error is that of the first bad key in table order and a
    // half-filled vehicle is not returned.
    if (error) return std::unexpected(*error);
  }
  return vehicle;
}

size_t qHash(const Vehicle &vehicle, size_t seed) {
  using namespace vehicledata::fields;
  for (const Field &field : kVehicleFields) {
    switch (field.kind) {
    case Kind::RequiredInt:
      seed = qHashMulti(seed, vehicle.*field.requiredInt);
      break;
    case Kind::RequiredText:
      seed = qHashMulti(seed, vehicle.*field.requiredText);
      break;
    case Kind::OptionalInt:
      seed = hashOptional(vehicle.*field.optionalInt, seed);
      break;
    case Kind::OptionalText:
      seed = hashOptional(vehicle.*field.optionalText, seed);
      break;
    case Kind::RequiredBool:
    case Kind::OptionalBool:
      break; // no member of a vehicle is a flag
    }
  }
  return seed;
}
