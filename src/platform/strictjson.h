#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Strict readers for the vehicle answers: a required member must be present with its JSON
// type; an optional one may be missing or null, but a present value of another type fails.
// Integers follow wholeNumber below; nothing is read leniently.
namespace platform::json {

Decoded<qint64> requiredInt(const QJsonObject &object, QLatin1StringView key);
Decoded<std::optional<qint64>> optionalInt(const QJsonObject &object, QLatin1StringView key);
Decoded<double> requiredDouble(const QJsonObject &object, QLatin1StringView key);
Decoded<std::optional<double>> optionalDouble(const QJsonObject &object, QLatin1StringView key);
Decoded<QString> requiredText(const QJsonObject &object, QLatin1StringView key);
Decoded<std::optional<QString>> optionalText(const QJsonObject &object, QLatin1StringView key);
Decoded<QJsonArray> requiredArray(const QJsonObject &object, QLatin1StringView key);
Decoded<std::optional<QJsonObject>> optionalObject(const QJsonObject &object,
                                                   QLatin1StringView key);

// The whole body as one JSON object, or the error why not.
Decoded<QJsonObject> documentObject(const QByteArray &body);

// The whole body as an object and, within it, the list under `key` decoded element by
// element with `decode`; any failure fails the whole answer.
template <typename T, typename Decode>
Decoded<QList<T>> decodeList(const QJsonArray &array, QLatin1StringView key, Decode decode) {
  QList<T> items;
  items.reserve(array.size());
  for (const QJsonValue &value : array) {
    if (!value.isObject())
      return std::unexpected(DecodeError{
          DecodeError::Kind::TypeMismatch, {QString(key)}, QStringLiteral("Objekt erwartet.")});
    auto item = decode(value.toObject());
    if (!item) return std::unexpected(item.error());
    items.append(std::move(*item));
  }
  return items;
}

// Assigns a decoded value or leaves `error` set; lets record decoders read field by field.
template <typename T> bool take(Decoded<T> decoded, T &target, std::optional<DecodeError> &error) {
  if (error) return false;
  if (!decoded) {
    error = decoded.error();
    return false;
  }
  target = std::move(*decoded);
  return true;
}

// The program's one rule for a whole number read from JSON: a JSON number whose value is a
// whole number in [-2^63, 2^63). An integer Qt holds exactly counts as it is, INT64_MIN
// included; a double counts when it has no fraction and lies in that range (110.0 is 110, -2^63
// is INT64_MIN, 2^63 and 1e300 are out). Texts, booleans, null and fractions are no whole
// numbers; readers that take those too (lenientint.h) build on this rule.
std::optional<qint64> wholeNumber(const QJsonValue &value);

// The same rule for a number a byte-level reader has already read as a double.
std::optional<qint64> wholeNumber(double value);

// The same rule for a value that came from JSON through QVariant (a notification's user
// info): integer types that fit 64 bits, and doubles as above.
std::optional<qint64> wholeNumber(const QVariant &value);

} // namespace platform::json
