#pragma once

#include "platform/decodeerror.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads the members of one JSON object strictly: a required member must be present, not null
// and of its type; an optional one may be missing or null. The first failure is kept and every
// later read is skipped, so a record decoder reads field by field and checks once at the end.
class FieldReader {
public:
  explicit FieldReader(const QJsonObject &object, QStringList codingPath = {})
      : m_object(object), m_path(std::move(codingPath)) {}

  // The value itself must be an object; otherwise the reader starts failed.
  static FieldReader of(const QJsonValue &value, const QStringList &codingPath = {});

  bool ok() const { return !m_error; }
  const std::optional<DecodeError> &error() const { return m_error; }
  const QJsonObject &object() const { return m_object; }
  const QStringList &path() const { return m_path; }
  void fail(DecodeError error) {
    if (!m_error) m_error = std::move(error);
  }

  qint64 integer(const QString &key);
  std::optional<qint64> optInteger(const QString &key);
  QString text(const QString &key);
  std::optional<QString> optText(const QString &key);
  bool flag(const QString &key);
  std::optional<bool> optFlag(const QString &key);
  std::optional<double> optNumber(const QString &key);
  QJsonObject rawObject(const QString &key);
  QStringList texts(const QString &key);

  // A member decoded by `decode(value, codingPath)`.
  template <typename T, typename Decode> T value(const QString &key, Decode decode) {
    if (m_error) return T{};
    const QJsonValue member = m_object.value(key);
    if (member.isUndefined() || member.isNull()) {
      fail(missing(key));
      return T{};
    }
    Decoded<T> decoded = decode(member, m_path + QStringList{key});
    if (!decoded) {
      fail(decoded.error());
      return T{};
    }
    return std::move(*decoded);
  }

  template <typename T, typename Decode>
  std::optional<T> optValue(const QString &key, Decode decode) {
    if (m_error) return std::nullopt;
    const QJsonValue member = m_object.value(key);
    if (member.isUndefined() || member.isNull()) return std::nullopt;
    Decoded<T> decoded = decode(member, m_path + QStringList{key});
    if (!decoded) {
      fail(decoded.error());
      return std::nullopt;
    }
    return std::move(*decoded);
  }

  // A required array whose elements each decode with `decode(value, codingPath)`.
  template <typename T, typename Decode> QList<T> list(const QString &key, Decode decode) {
    return value<QList<T>>(key, [&](const QJsonValue &v, const QStringList &path) {
      return decodeArray<T>(v, path, decode);
    });
  }

  template <typename T, typename Decode>
  std::optional<QList<T>> optList(const QString &key, Decode decode) {
    return optValue<QList<T>>(key, [&](const QJsonValue &v, const QStringList &path) {
      return decodeArray<T>(v, path, decode);
    });
  }

  // The decoded record, or the first error.
  template <typename T> Decoded<T> result(T record) const {
    if (m_error) return std::unexpected(*m_error);
    return record;
  }

  template <typename T, typename Decode>
  static Decoded<QList<T>> decodeArray(const QJsonValue &value, const QStringList &path,
                                       Decode decode) {
    if (!value.isArray())
      return std::unexpected(
          DecodeError{DecodeError::Kind::TypeMismatch, path, QStringLiteral("Liste erwartet.")});
    QList<T> items;
    const QJsonArray array = value.toArray();
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
      Decoded<T> item = decode(array.at(i), path + QStringList{QString::number(i)});
      if (!item) return std::unexpected(item.error());
      items.append(std::move(*item));
    }
    return items;
  }

private:
  DecodeError missing(const QString &key) const;
  DecodeError mismatch(const QString &key, const QString &expected) const;
  QJsonValue present(const QString &key, bool required);

  QJsonObject m_object;
  QStringList m_path;
  std::optional<DecodeError> m_error;
};

// An enumeration read from its raw text; unknown texts fail.
template <typename E, typename RawOf, size_t N>
Decoded<E> enumFromJson(const QJsonValue &value, const QStringList &path, const E (&cases)[N],
                        RawOf rawOf) {
  if (!value.isString())
    return std::unexpected(
        DecodeError{DecodeError::Kind::TypeMismatch, path, QStringLiteral("Text erwartet.")});
  for (const E candidate : cases)
    if (rawOf(candidate) == value.toString()) return candidate;
  return std::unexpected(
      DecodeError{DecodeError::Kind::DataCorrupted, path, QStringLiteral("Unbekannter Wert.")});
}

// Leading and trailing white space and line breaks removed.
inline QString getrimmt(const QString &text) {
  return text.trimmed();
}

// Leading and trailing spaces and tabs removed; line breaks stay (searches, invitation fields).
QString ohneRandLeerzeichen(const QString &text);

// Whether `text` contains `suche`, ignoring letter case; accents are not folded.
bool enthaeltOhneGrossKlein(const QString &text, const QString &suche);

// Length as the user sees it: grapheme clusters.
qsizetype sichtbareZeichen(const QString &text);
