#include "platform/strictjson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace platform::json {
namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

DecodeError missing(QLatin1StringView key) {
  return {DecodeError::Kind::ValueNotFound, {QString(key)}, QStringLiteral("Pflichtwert fehlt.")};
}

DecodeError mismatch(QLatin1StringView key, const QString &expected) {
  return {DecodeError::Kind::TypeMismatch, {QString(key)}, expected};
}

bool absent(const QJsonValue &value) {
  return value.isNull() || value.isUndefined();
}

std::optional<qint64> integerOf(const QJsonValue &value) {
  if (!value.isDouble()) return std::nullopt;
  constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
  const qint64 exact = value.toInteger(sentinel);
  if (exact != sentinel || value.toDouble() == -kTwoTo63) return exact;
  return wholeNumber(value.toDouble());
}

} // namespace

std::optional<qint64> wholeNumber(double value) {
  if (!std::isfinite(value) || value < -kTwoTo63 || value >= kTwoTo63 || std::trunc(value) != value)
    return std::nullopt;
  return static_cast<qint64>(value);
}

Decoded<qint64> requiredInt(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::unexpected(missing(key));
  if (const auto integer = integerOf(value)) return *integer;
  return std::unexpected(mismatch(key, QStringLiteral("Ganzzahl erwartet.")));
}

Decoded<std::optional<qint64>> optionalInt(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::optional<qint64>();
  if (const auto integer = integerOf(value)) return std::optional<qint64>(*integer);
  return std::unexpected(mismatch(key, QStringLiteral("Ganzzahl erwartet.")));
}

Decoded<double> requiredDouble(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::unexpected(missing(key));
  if (!value.isDouble()) return std::unexpected(mismatch(key, QStringLiteral("Zahl erwartet.")));
  return value.toDouble();
}

Decoded<std::optional<double>> optionalDouble(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::optional<double>();
  if (!value.isDouble()) return std::unexpected(mismatch(key, QStringLiteral("Zahl erwartet.")));
  return std::optional<double>(value.toDouble());
}

Decoded<QString> requiredText(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (absent(value)) return std::unexpected(missing(key));
  if (!value.isString()) return std::unexpected(mismatch(key, QStringLiteral("Text erwartet.")));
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
  if (!document.isObject())
    return std::unexpected(
        DecodeError{DecodeError::Kind::TypeMismatch, {}, QStringLiteral("Objekt erwartet.")});
  return document.object();
}

} // namespace platform::json
