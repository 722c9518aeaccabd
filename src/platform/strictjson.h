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
Decoded<std::optional<bool>> optionalBool(const QJsonObject &object, QLatin1StringView key);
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

// The list under `key` of `object`, element by element: `decode(element, path)` is handed the
// element's path ({key, index}) to name in its errors. A missing list, or an element that is no
// object, fails the whole list with that path.
template <typename T, typename Decode>
Decoded<QList<T>> decodeIndexedList(const QJsonObject &object, QLatin1StringView key,
                                    Decode decode) {
  const auto array = requiredArray(object, key);
  if (!array) return std::unexpected(array.error());
  QList<T> items;
  items.reserve(array->size());
  for (qsizetype i = 0; i < array->size(); ++i) {
    const QStringList path{QString(key), QString::number(i)};
    const QJsonValue value = array->at(i);
    if (!value.isObject())
      return std::unexpected(
          DecodeError{DecodeError::Kind::TypeMismatch, path, QStringLiteral("Objekt erwartet.")});
    auto item = decode(value.toObject(), path);
    if (!item) return std::unexpected(item.error());
    items.append(std::move(*item));
  }
  return items;
}

// An element reader for decodeIndexedList made from one that knows no path: its errors get the
// element's path in front.
template <typename T> auto withElementPath(Decoded<T> (*decode)(const QJsonObject &)) {
  return [decode](const QJsonObject &element, const QStringList &path) -> Decoded<T> {
    auto item = decode(element);
    if (!item) {
      DecodeError error = item.error();
      error.codingPath = path + error.codingPath;
      return std::unexpected(std::move(error));
    }
    return item;
  };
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

// ---- Records described by their members ------------------------------------------------------
//
// A record is read, written and hashed from one list of its members, so that the key list
// stands once:
//   return readMembers<Answer>(object, member("id", &Answer::id), member("note", &Answer::note));

// The strict reader of a member's type: qint64, double and QString are required, their
// optionals (and an optional bool) optional. A member of another type names its reader.
template <typename T> struct StrictReader;
template <> struct StrictReader<qint64> { static constexpr auto read = &requiredInt; };
template <> struct StrictReader<std::optional<qint64>> {
  static constexpr auto read = &optionalInt;
};
template <> struct StrictReader<double> { static constexpr auto read = &requiredDouble; };
template <> struct StrictReader<std::optional<double>> {
  static constexpr auto read = &optionalDouble;
};
template <> struct StrictReader<std::optional<bool>> {
  static constexpr auto read = &optionalBool;
};
template <> struct StrictReader<QString> { static constexpr auto read = &requiredText; };
template <> struct StrictReader<std::optional<QString>> {
  static constexpr auto read = &optionalText;
};

// One member of a record: its key, where it goes and how it is read.
template <typename Record, typename T> struct Member {
  using Reader = Decoded<T> (*)(const QJsonObject &, QLatin1StringView);
  QLatin1StringView key;
  T Record::*target;
  Reader read;
};

template <typename Record, typename T>
Member<Record, T> member(const char *key, T Record::*target,
                         typename Member<Record, T>::Reader read = StrictReader<T>::read) {
  return {QLatin1StringView(key), target, read};
}

// The record read member by member in the order given; the first failure is the record's.
template <typename Record, typename... Members>
Decoded<Record> readMembers(const QJsonObject &object, const Members &...members) {
  Record record;
  std::optional<DecodeError> error;
  (take(members.read(object, members.key), record.*members.target, error), ...);
  if (error) return std::unexpected(*error);
  return record;
}

// The same for a whole body that must be one JSON object.
template <typename Record, typename... Members>
Decoded<Record> readBodyMembers(const QByteArray &body, const Members &...members) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  return readMembers<Record>(*object, members...);
}

// A body {"<key>": [<record>, ...]}: the list, every element decoded by `decode`, handed to the
// one-member envelope `Envelope`.
template <typename Envelope, typename T>
Decoded<Envelope> readListBody(const QByteArray &body, QLatin1StringView key,
                               Decoded<T> (*decode)(const QJsonObject &)) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto array = requiredArray(*object, key);
  if (!array) return std::unexpected(array.error());
  auto items = decodeList<T>(*array, key, decode);
  if (!items) return std::unexpected(items.error());
  return Envelope{std::move(*items)};
}

// The members written into `object`: a plain one always, an optional one when it has a value.
template <typename Record, typename... Members>
void writeMembers(QJsonObject &object, const Record &record, const Members &...members) {
  const auto put = [&object](QLatin1StringView key, const auto &value) {
    if constexpr (requires { value.has_value(); }) {
      if (value) object.insert(key, *value);
    } else {
      object.insert(key, value);
    }
  };
  (put(members.key, record.*members.target), ...);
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
