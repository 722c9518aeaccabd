#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <optional>

// Strict readers for the vehicle answers: a required member must be present with its JSON
// type; an optional one may be missing or null, but a present value of another type fails.
// Integers must be JSON numbers with a whole value; nothing is read leniently.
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

// A double that holds a whole number within the 64-bit range.
std::optional<qint64> wholeNumber(double value);

} // namespace platform::json
