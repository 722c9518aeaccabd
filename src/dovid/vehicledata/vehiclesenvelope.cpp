// The vehicle list is the largest answer the program reads, so it is decoded with simdjson's
// on-demand reader straight into Vehicle records instead of building a QJsonDocument first.
//
// The reference is the document path: QJsonDocument, then Vehicle::fromJson on every element
// (decodeThroughDocument below). Both must give the same result for every body, so:
// - The fast path only ever returns a list that the reference would return too. Whenever it
//   meets something it cannot prove the reference reads the same way (any syntax simdjson
//   refuses, a type mismatch, a missing or null required member, a non-object), it declines
//   and the reference decodes the body. Errors therefore are the reference's own errors.
// - Duplicate keys: QJsonDocument keeps the last member of each name, so here a later member
//   overwrites an earlier one, in the envelope and in each vehicle.
// - Where Qt's reader is laxer than JSON, the reference decides: a byte-order mark is skipped
//   by both (it is stripped here); escapes that are not JSON (\x), lone surrogate escapes,
//   raw control characters in strings and numbers such as `110.`, `1.e5` or `.5` are refused
//   by simdjson and then accepted by the reference, exactly as the document path does.
// - Where Qt is stricter than simdjson, the fast path declines as well: numbers whose digits
//   are not all zero but that underflow to zero (Qt calls them illegal), and nesting deeper
//   than Qt's limit of 1024 containers.
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclefields.h"
#include "platform/strictjson.h"

#include <array>
#include <simdjson.h>
#include <string_view>

namespace {

namespace ondemand = simdjson::ondemand;
using vehicledata::fields::Field;
using vehicledata::fields::Kind;
using vehicledata::fields::kVehicleFields;

// QJsonDocument refuses a document whose containers nest deeper than this.
constexpr int kQtNestingLimit = 1024;
constexpr int kEnvelopeDepth = 1; // the envelope object itself
constexpr int kVehicleDepth = 3;  // envelope, list, vehicle

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// Field index by key, every key of the table (no bucket limits). Services send the members in
// the same order for every vehicle, so the decoder guesses each key from the one before it.
class KeyIndex {
public:
  static constexpr int kUnknown = -1;
  static constexpr int kNotJson = -2;

  KeyIndex() {
    for (int i = 0; i < int(kVehicleFields.size()); ++i)
      m_keys[i] = std::string_view(kVehicleFields[i].key.data(), kVehicleFields[i].key.size());
  }
  // The raw key is compared byte for byte with the expected one; a key with escapes never
  // matches that way and is looked up by its unescaped text.
  int find(ondemand::field &field, int guess) const {
    if (guess >= 0 && guess < int(m_keys.size()) && field.key().unsafe_is_equal(m_keys[guess]))
      return guess;
    std::string_view key;
    if (field.unescaped_key().get(key)) return kNotJson;
    for (int i = 0; i < int(m_keys.size()); ++i)
      if (m_keys[i] == key) return i;
    return kUnknown;
  }

private:
  std::array<std::string_view, kVehicleFields.size()> m_keys;
};

const KeyIndex &keyIndex() {
  static const KeyIndex index;
  return index;
}

// Qt refuses a number whose value underflows to zero although its digits are not all zero;
// simdjson returns 0 for it.
bool underflowed(double value, std::string_view token) {
  if (value != 0) return false;
  for (const char c : token) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

class FastDecoder {
public:
  // The list, or nullopt when the body is left to the reference decoding.
  std::optional<VehiclesEnvelope> decode(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    const simdjson::padded_string padded(bytes);
    // The parser keeps its buffers between lists: the list is reloaded often, and a fresh
    // parser would fault in its buffers for every load. Its depth leaves room above Qt's limit,
    // where this decoder declines.
    thread_local ondemand::parser parser = [] {
      ondemand::parser fresh;
      // Should this fail, iterate() allocates again and reports the failure.
      [[maybe_unused]] const simdjson::error_code allocated =
          fresh.allocate(simdjson::SIMDJSON_PADDING, kQtNestingLimit + 8);
      return fresh;
    }();
    ondemand::document document;
    if (parser.iterate(padded).get(document)) return std::nullopt;
    ondemand::object root;
    if (document.get_object().get(root)) return std::nullopt;

    VehiclesEnvelope envelope;
    bool haveVehicles = false;
    for (auto member : root) {
      ondemand::field field;
      std::string_view key;
      if (std::move(member).get(field) || field.unescaped_key().get(key)) return std::nullopt;
      ondemand::value value = field.value();
      if (key != "vehicles") {
        if (!skipChecked(value, kEnvelopeDepth)) return std::nullopt;
        continue;
      }
      envelope.vehicles.clear(); // a later "vehicles" replaces an earlier one
      if (!readVehicles(value, padded.size(), envelope.vehicles)) return std::nullopt;
      haveVehicles = true;
    }
    // Nothing but whitespace may follow the envelope.
    if (!haveVehicles || document.current_location().error() != simdjson::OUT_OF_BOUNDS)
      return std::nullopt;
    return envelope;
  }

private:
  bool readVehicles(ondemand::value value, size_t bodySize, QList<Vehicle> &vehicles) {
    ondemand::array array;
    if (value.get_array().get(array)) return false;
    vehicles.reserve(qsizetype(bodySize / 900));
    for (auto element : array) {
      ondemand::object object;
      if (element.get_object().get(object)) return false;
      if (!readVehicle(object, vehicles.emplaceBack())) return false;
    }
    return true;
  }

  bool readVehicle(ondemand::object &object, Vehicle &vehicle) {
    quint32 seen = 0;
    int previous = kStart;
    for (auto member : object) {
      ondemand::field field;
      if (std::move(member).get(field)) return false;
      const int index = keyIndex().find(field, m_successor[previous]);
      if (index == KeyIndex::kNotJson) return false;
      ondemand::value value = field.value();
      if (index == KeyIndex::kUnknown) {
        if (!skipChecked(value, kVehicleDepth)) return false;
        continue;
      }
      m_successor[previous] = index; // the next vehicle most likely has the same order
      previous = index;
      const Field &spec = kVehicleFields[index];
      bool ok = false;
      switch (spec.kind) {
      case Kind::RequiredInt:
        ok = readInteger(value, vehicle.*spec.requiredInt);
        break;
      case Kind::OptionalInt:
        ok = readOptionalInteger(value, vehicle.*spec.optionalInt);
        break;
      case Kind::RequiredText:
        ok = readText(value, index, vehicle.*spec.requiredText);
        break;
      case Kind::OptionalText:
        ok = readOptionalText(value, index, vehicle.*spec.optionalText);
        break;
      }
      if (!ok) return false;
      seen |= 1u << index;
    }
    return (seen & vehicledata::fields::kRequiredMask) == vehicledata::fields::kRequiredMask;
  }

  // A JSON number with a whole value, by the platform's one rule for whole numbers.
  static bool readInteger(ondemand::value &value, qint64 &target) {
    int64_t exact = 0;
    if (!value.get_int64().get(exact)) {
      target = exact;
      return true;
    }
    const std::string_view token = value.raw_json_token();
    double real = 0;
    if (value.get_double().get(real) || underflowed(real, token)) return false;
    const auto whole = platform::json::wholeNumber(real);
    if (!whole) return false;
    target = *whole;
    return true;
  }

  static bool readOptionalInteger(ondemand::value &value, std::optional<qint64> &target) {
    qint64 number = 0;
    if (readInteger(value, number)) {
      target = number;
      return true;
    }
    bool isNull = false;
    if (value.is_null().get(isNull) || !isNull) return false;
    target.reset();
    return true;
  }

  // Makes, models, dates and addresses repeat from vehicle to vehicle: a text equal to the
  // previous vehicle's in the same field shares its QString instead of a new copy.
  QString textOf(int field, std::string_view utf8) {
    Remembered &last = m_lastText[field];
    if (last.utf8 != utf8) {
      last.utf8 = utf8;
      last.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    return last.text;
  }

  // Most texts hold no escape; their bytes are taken as they stand in the body (simdjson has
  // already checked the whole body for valid UTF-8 and raw control characters). Only a text
  // with a backslash is unescaped.
  static bool readString(ondemand::value &value, std::string_view &text) {
    std::string_view token = value.raw_json_token();
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' ||
                              token.back() == '\t'))
      token.remove_suffix(1);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
      const std::string_view inner = token.substr(1, token.size() - 2);
      ondemand::raw_json_string raw;
      if (inner.find('\\') == std::string_view::npos && !value.get_raw_json_string().get(raw)) {
        text = inner;
        return true;
      }
    }
    return !value.get_string().get(text);
  }

  bool readText(ondemand::value &value, int field, QString &target) {
    std::string_view text;
    if (!readString(value, text)) return false;
    target = textOf(field, text);
    return true;
  }

  bool readOptionalText(ondemand::value &value, int field, std::optional<QString> &target) {
    std::string_view text;
    if (readString(value, text)) {
      target = textOf(field, text);
      return true;
    }
    bool isNull = false;
    if (value.is_null().get(isNull) || !isNull) return false;
    target.reset();
    return true;
  }

  // Reads a member nobody uses to its end, so that it is checked as the reference checks it.
  bool skipChecked(ondemand::value value, int parentDepth) {
    ondemand::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
    case ondemand::json_type::object: {
      if (parentDepth + 1 > kQtNestingLimit) return false;
      ondemand::object object;
      if (value.get_object().get(object)) return false;
      for (auto member : object) {
        ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key) ||
            !skipChecked(field.value(), parentDepth + 1))
          return false;
      }
      return true;
    }
    case ondemand::json_type::array: {
      if (parentDepth + 1 > kQtNestingLimit) return false;
      ondemand::array array;
      if (value.get_array().get(array)) return false;
      for (auto element : array) {
        ondemand::value inner;
        if (element.get(inner) || !skipChecked(inner, parentDepth + 1)) return false;
      }
      return true;
    }
    case ondemand::json_type::number: {
      const std::string_view token = value.raw_json_token();
      double real = 0;
      return !value.get_double().get(real) && !underflowed(real, token);
    }
    case ondemand::json_type::string: {
      std::string_view text;
      return !value.get_string().get(text);
    }
    case ondemand::json_type::boolean: {
      bool flag = false;
      return !value.get_bool().get(flag);
    }
    case ondemand::json_type::null: {
      bool isNull = false;
      return !value.is_null().get(isNull) && isNull;
    }
    }
    return false;
  }

  // For each field (and the start of a vehicle), the field that followed it last time.
  static constexpr int kStart = int(kVehicleFields.size());
  std::array<int, kVehicleFields.size() + 1> m_successor = [] {
    std::array<int, kVehicleFields.size() + 1> order{};
    order[kStart] = 0;
    for (int i = 0; i < kStart; ++i)
      order[i] = i + 1;
    return order;
  }();

  // The bytes stay valid for the whole decoding: they lie in the padded body or in the
  // parser's buffer of unescaped texts.
  struct Remembered {
    std::string_view utf8;
    QString text;
  };
  std::array<Remembered, kVehicleFields.size()> m_lastText;
};

} // namespace

std::optional<VehiclesEnvelope> VehiclesEnvelope::fastPath(const QByteArray &body) {
  return FastDecoder().decode(std::string_view(body.constData(), size_t(body.size())));
}

Decoded<VehiclesEnvelope> VehiclesEnvelope::fromJson(const QByteArray &body) {
  if (auto envelope = fastPath(body)) return std::move(*envelope);
  return decodeThroughDocument(body);
}
