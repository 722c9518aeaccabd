#pragma once

#include "tools/model/fieldreader.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

// A record read through FieldReader from the list of its members, so that a decoder is its key
// list and nothing else:
//   return readRecord<Label>(value, path, field("art", &Label::art), field("id", &Label::id));
// The reader of a member follows from its type (qint64 and QString required, their optionals
// optional, bool a flag, …); a member of a type of its own names its decoder, and so does every
// list. The members are read in the order given; the first failure is the record's.
namespace recordfields {

// Whether a member is optional, and the type it holds when it has a value.
template <typename T> struct IsOptional : std::false_type { using Inner = T; };
template <typename T> struct IsOptional<std::optional<T>> : std::true_type { using Inner = T; };

// A member read by the FieldReader reader of its type.
template <typename Record, typename T> struct PlainField {
  const char *key;
  T Record::*target;

  void readInto(FieldReader &reader, Record &record) const {
    const QString name = QString::fromLatin1(key);
    T &slot = record.*target;
    if constexpr (std::is_same_v<T, qint64>)
      slot = reader.integer(name);
    else if constexpr (std::is_same_v<T, std::optional<qint64>>)
      slot = reader.optInteger(name);
    else if constexpr (std::is_same_v<T, QString>)
      slot = reader.text(name);
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
      slot = reader.optText(name);
    else if constexpr (std::is_same_v<T, bool>)
      slot = reader.flag(name);
    else if constexpr (std::is_same_v<T, std::optional<bool>>)
      slot = reader.optFlag(name);
    else if constexpr (std::is_same_v<T, std::optional<double>>)
      slot = reader.optNumber(name);
    else if constexpr (std::is_same_v<T, QJsonObject>)
      slot = reader.rawObject(name);
    else if constexpr (std::is_same_v<T, QStringList>)
      slot = reader.texts(name);
    else
      static_assert(!sizeof(T), "a member of this type names its decoder");
  }
};

// A member decoded by `decode(value, codingPath)`; an optional member may be missing or null.
template <typename Record, typename T, typename Decode> struct DecodedField {
  const char *key;
  T Record::*target;
  Decode decode;

  void readInto(FieldReader &reader, Record &record) const {
    const QString name = QString::fromLatin1(key);
    if constexpr (IsOptional<T>::value)
      record.*target = reader.template optValue<typename IsOptional<T>::Inner>(name, decode);
    else
      record.*target = reader.template value<T>(name, decode);
  }
};

template <typename Record, typename T>
PlainField<Record, T> field(const char *key, T Record::*target) {
  return {key, target};
}

template <typename Record, typename T, typename Decode>
DecodedField<Record, T, Decode> field(const char *key, T Record::*target, Decode decode) {
  return {key, target, std::move(decode)};
}

// A list member (optional or not) whose elements each decode with `decode(value, codingPath)`.
template <typename Record, typename T, typename Decode>
auto listField(const char *key, T Record::*target, Decode decode) {
  using Element = typename IsOptional<T>::Inner::value_type;
  return field(key, target, [decode](const QJsonValue &value, const QStringList &path) {
    return FieldReader::decodeArray<Element>(value, path, decode);
  });
}

// The record from `value`, which must be an object.
template <typename Record, typename... Fields>
Decoded<Record> readRecord(const QJsonValue &value, const QStringList &path,
                           const Fields &...fields) {
  FieldReader reader = FieldReader::of(value, path);
  Record record;
  (fields.readInto(reader, record), ...);
  return reader.result(record);
}

// A decoder (value, codingPath) of such a record, for a member or a list element.
template <typename Record, typename... Fields> auto recordDecoder(Fields... fields) {
  return [fields...](const QJsonValue &value, const QStringList &path) {
    return readRecord<Record>(value, path, fields...);
  };
}

} // namespace recordfields
