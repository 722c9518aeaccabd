/*
 * Reads typed members out of JSON objects and reports a failure as a DecodeError instead of
 * falling back to a default. Each member reader fetches the value, settles the missing or null
 * case, then checks the JSON type; the required readers fail on an absent value, the optional ones
 * succeed with an empty optional. Integer members go through the wholeNumber overloads, which end
 * in one range check for doubles. documentObject turns a raw body into the object the member
 * readers work on.
 */
#include "platform/strictjson.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace platform::json {
namespace {

// 2^63 is exact as a double, while the largest qint64 is not and would round up to this value.
constexpr double kTwoTo63 = 9223372036854775808.0;

DecodeError missing(QLatin1StringView key) {
  return {DecodeError::Kind::ValueNotFound, {QString(key)}, QStringLiteral("Pflichtwert fehlt.")};
}

DecodeError mismatch(QLatin1StringView key, const QString &expected) {
  return {DecodeError::Kind::TypeMismatch, {QString(key)}, expected};
}

// QJsonObject::value gives undefined for a key that isn't there, so a missing member and an
// explicit null are treated alike.
bool absent(const QJsonValue &value) {
  return value.isNull() || value.isUndefined();
}

} // namespace

std::optional<qint64> wholeNumber(double value) {
  // The cast below is undefined for a double outside the range of qint64, so everything is checked
  // first. The bounds differ on purpose: -2^63 fits, 2^63 does not. 110.0 passes as 110, 110.5
  // fails because truncation changes it.
  if (!std::isfinite(value) || value < -kTwoTo63 || value >= kTwoTo63 || std::trunc(value) != value)
    return std::nullopt;
  return static_cast<qint64>(value);
}

std::optional<qint64> wholeNumber(const QJsonValue &value) {
  if (!value.isDouble()) return std::nullopt;
  // Qt keeps a JSON integer that fits 64 bits as an integer; going through double would round
  // it. Everything else is a double.
  const QCborValue number = QCborValue::fromJsonValue(value);
  // For example, 9007199254740993 (2^53 + 1) stays exact here but would come out of a double as
  // 9007199254740992.
  if (number.isInteger()) return number.toInteger();
  return wholeNumber(number.toDouble());
}

std::optional<qint64> wholeNumber(const QVariant &value) {
  // The stored type decides, not whether QVariant could convert: a text "12" or a bool reaches the
  // default and is refused.
  switch (value.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::Short:
  case QMetaType::Long:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::UShort:
    return value.toLongLong();
  case QMetaType::ULong:
  case QMetaType::ULongLong:
    // An unsigned value above the largest qint64 has no signed counterpart, so it is refused
    // before the conversion.
    if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
    return value.toLongLong();
  case QMetaType::Double:
  case QMetaType::Float:
    return wholeNumber(value.toDouble());
  case QMetaType::QJsonValue:
    return wholeNumber(value.toJsonValue());
  default:
    return std::nullopt;
  }
}

Decoded<qint64> requiredInt(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::unexpected(missing(key));
  // A fraction or a number out of range is reported as a type mismatch, just like a text.
  if (const auto integer = wholeNumber(value)) return *integer;
  return std::unexpected(mismatch(key, QStringLiteral("Ganzzahl erwartet.")));
}

Decoded<std::optional<qint64>> optionalInt(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  // Success with an empty optional inside, which callers must tell apart from the error case: the
  // outer result says whether reading worked, the inner one whether a value was there.
  if (absent(value)) return std::optional<qint64>();
  if (const auto integer = wholeNumber(value)) return std::optional<qint64>(*integer);
  return std::unexpected(mismatch(key, QStringLiteral("Ganzzahl erwartet.")));
}

Decoded<double> requiredDouble(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::unexpected(missing(key));
  if (!value.isDouble()) return std::unexpected(mismatch(key, QStringLiteral("Zahl erwartet.")));
  // JSON has a single number type, so a member written as 3 is accepted and read as 3.0.
  return value.toDouble();
}

Decoded<std::optional<double>> optionalDouble(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::optional<double>();
  if (!value.isDouble()) return std::unexpected(mismatch(key, QStringLiteral("Zahl erwartet.")));
  return std::optional<double>(value.toDouble());
}

Decoded<std::optional<bool>> optionalBool(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::optional<bool>();
  if (!value.isBool())
    return std::unexpected(mismatch(key, QStringLiteral("Wahrheitswert erwartet.")));
  return std::optional<bool>(value.toBool());
}

Decoded<QString> requiredText(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::unexpected(missing(key));
  if (!value.isString()) return std::unexpected(mismatch(key, QStringLiteral("Text erwartet.")));
  // An empty text counts as present and passes.
  return value.toString();
}

Decoded<std::optional<QString>> optionalText(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::optional<QString>();
  if (!value.isString()) return std::unexpected(mismatch(key, QStringLiteral("Text erwartet.")));
  return std::optional<QString>(value.toString());
}

Decoded<QJsonArray> requiredArray(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::unexpected(missing(key));
  if (!value.isArray()) return std::unexpected(mismatch(key, QStringLiteral("Liste erwartet.")));
  return value.toArray();
}

Decoded<std::optional<QJsonObject>> optionalObject(const QJsonObject &object,
                                                   QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::optional<QJsonObject>();
  if (!value.isObject()) return std::unexpected(mismatch(key, QStringLiteral("Objekt erwartet.")));
  return std::optional<QJsonObject>(value.toObject());
}

Decoded<QJsonObject> documentObject(const QByteArray &body) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return std::unexpected(
        DecodeError{DecodeError::Kind::DataCorrupted, {}, parseError.errorString()});
  // An array at the top level parses without error and is refused only here. The path stays empty
  // because the fault lies with the body, not with a member.
  if (!document.isObject())
    return std::unexpected(
        DecodeError{DecodeError::Kind::TypeMismatch, {}, QStringLiteral("Objekt erwartet.")});
  return document.object();
}

} // namespace platform::json
