/*
 * Decodes the driver list from JSON in layers: DriverEnvelope::fromJson() takes the body apart and
 * has Driver::fromJson() read each array element, which in turn uses DriverFlexibleBool for the
 * photo flag. Errors are returned as unexpected values and passed up unchanged. The flexible flag
 * is the exception: it has no error path, so an odd value there cannot fail a driver.
 */
#include "dovid/drivers/driver.h"

#include "platform/strictjson.h"

namespace json = platform::json;

// Tries the JSON types in turn: 2 gives true and 0 false, "TRUE" gives true, and "0", "on" or an
// empty text give false. Null, arrays, objects and a missing value fall through to false at the
// end.
DriverFlexibleBool DriverFlexibleBool::fromJson(const QJsonValue &value) {
  if (value.isBool()) return {value.toBool()};
  if (value.isDouble()) {
    // A number with a fraction is no integer and reads as false.
    const std::optional<qint64> whole = json::wholeNumber(value);
    return {whole.has_value() && *whole != 0};
  }
  if (value.isString()) {
    // Lower-cased but deliberately not trimmed: " yes" is false.
    const QString text = value.toString().toLower();
    return {text == QLatin1String("1") || text == QLatin1String("true") ||
            text == QLatin1String("yes")};
  }
  return {false};
}

// Keeps "not sent" apart from "sent as false", which fromJson() alone cannot do, since it turns
// null and undefined into false. QJsonObject::value() returns an undefined value for a missing
// key, so both tests are needed.
std::optional<DriverFlexibleBool> DriverFlexibleBool::optionalMember(const QJsonObject &object,
                                                                     QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  return fromJson(value);
}

// The reads share one error variable, tested once after the last of them, so the partly filled
// driver is never returned when a field failed. Names, ids and the two integer flags are required;
// the time stamps may be missing.
Decoded<Driver> Driver::fromJson(const QJsonObject &o) {
  Driver d;
  std::optional<DecodeError> error;
  json::take(json::requiredInt(o, QLatin1StringView("id")), d.id, error);
  json::take(json::requiredText(o, QLatin1StringView("user_uuid")), d.userUUID, error);
  json::take(json::requiredText(o, QLatin1StringView("first_name")), d.firstName, error);
  json::take(json::requiredText(o, QLatin1StringView("last_name")), d.lastName, error);
  json::take(json::requiredInt(o, QLatin1StringView("active")), d.active, error);
  json::take(json::requiredInt(o, QLatin1StringView("pin_configured")), d.pinConfigured, error);
  json::take(json::optionalText(o, QLatin1StringView("pin_updated_at")), d.pinUpdatedAt, error);
  json::take(json::optionalText(o, QLatin1StringView("last_pin_login_at")), d.lastPinLoginAt,
             error);
  json::take(json::optionalText(o, QLatin1StringView("created_at")), d.createdAt, error);
  json::take(json::optionalText(o, QLatin1StringView("updated_at")), d.updatedAt, error);
  json::take(json::optionalText(o, QLatin1StringView("archived_at")), d.archivedAt, error);
  if (error) return std::unexpected(*error);
  // Stands after the error test because it cannot fail. A missing flag stays empty here, and
  // hasPhoto() reads that as no photo.
  d.hasPhotoFlag = DriverFlexibleBool::optionalMember(o, QLatin1StringView("has_photo"));
  return d;
}

// Fails at the first of three steps that does not succeed: the body as an object, its "drivers"
// member as an array, then the elements. The caller gets either the complete list or one error,
// never part of a list.
Decoded<DriverEnvelope> DriverEnvelope::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  QJsonArray array;
  std::optional<DecodeError> error;
  json::take(json::requiredArray(*object, QLatin1StringView("drivers")), array, error);
  if (error) return std::unexpected(*error);
  auto list = json::decodeList<Driver>(array, QLatin1StringView("drivers"), &Driver::fromJson);
  if (!list) return std::unexpected(list.error());
  return DriverEnvelope{std::move(*list)};
}
