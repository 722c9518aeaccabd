/*
 * Implements the strict member reads of FieldReader and a few text helpers. Every typed read
 * fetches its member, gives up with a neutral value if an error is already recorded, and otherwise
 * checks the type and records a mismatch. Because the first error sticks, the neutral values 0,
 * false or empty mean nothing until result() or ok() has been consulted.
 */
#include "tools/model/fieldreader.h"

#include "platform/strictjson.h"
#include "platform/usertext.h"

#include <QLocale>
#include <limits>

// toObject() gives an empty object for any other type, so the reader can be built either way. The
// error is set before the first read, so the report names the wrong type and not a missing member.
FieldReader FieldReader::of(const QJsonValue &value, const QStringList &codingPath) {
  FieldReader reader(value.toObject(), codingPath);
  if (!value.isObject())
    reader.fail(DecodeError{DecodeError::Kind::TypeMismatch, codingPath,
                            QStringLiteral("Objekt erwartet.")});
  return reader;
}

// The key is appended to the reader's own path: with path "werkzeug" and key "id" the error points
// at werkzeug, id.
DecodeError FieldReader::missing(const QString &key) const {
  return {DecodeError::Kind::ValueNotFound, m_path + QStringList{key},
          QStringLiteral("Pflichtwert fehlt.")};
}

DecodeError FieldReader::mismatch(const QString &key, const QString &expected) const {
  return {DecodeError::Kind::TypeMismatch, m_path + QStringList{key}, expected};
}

QJsonValue FieldReader::present(const QString &key, bool required) {
  // After a failure nothing more is looked up. Callers must test m_error before judging the
  // returned value, or they would take Undefined for an absent member.
  if (m_error) return QJsonValue::Undefined;
  const QJsonValue member = m_object.value(key);
  // Null counts as absent, for required and optional members alike.
  if ((member.isUndefined() || member.isNull()) && required) fail(missing(key));
  return member;
}

namespace {
std::optional<qint64> integerOf(const QJsonValue &value) {
  return platform::json::wholeNumber(value);
}
} // namespace

qint64 FieldReader::integer(const QString &key) {
  const QJsonValue member = present(key, true);
  // Covers both an earlier failure and a member just found missing, so the type check below only
  // sees a value that is present and not null.
  if (m_error) return 0;
  if (const auto number = integerOf(member)) return *number;
  fail(mismatch(key, QStringLiteral("Ganzzahl erwartet.")));
  return 0;
}

std::optional<qint64> FieldReader::optInteger(const QString &key) {
  const QJsonValue member = present(key, false);
  // Only absence gives an empty result without an error; a present value of the wrong type fails
  // the record even though the member is optional.
  if (m_error || member.isUndefined() || member.isNull()) return std::nullopt;
  if (const auto number = integerOf(member)) return number;
  fail(mismatch(key, QStringLiteral("Ganzzahl erwartet.")));
  return std::nullopt;
}

QString FieldReader::text(const QString &key) {
  const QJsonValue member = present(key, true);
  if (m_error) return {};
  if (member.isString()) return member.toString();
  fail(mismatch(key, QStringLiteral("Text erwartet.")));
  return {};
}

std::optional<QString> FieldReader::optText(const QString &key) {
  const QJsonValue member = present(key, false);
  if (m_error || member.isUndefined() || member.isNull()) return std::nullopt;
  if (member.isString()) return member.toString();
  fail(mismatch(key, QStringLiteral("Text erwartet.")));
  return std::nullopt;
}

bool FieldReader::flag(const QString &key) {
  const QJsonValue member = present(key, true);
  if (m_error) return false;
  if (member.isBool()) return member.toBool();
  fail(mismatch(key, QStringLiteral("Wahrheitswert erwartet.")));
  return false;
}

std::optional<bool> FieldReader::optFlag(const QString &key) {
  const QJsonValue member = present(key, false);
  if (m_error || member.isUndefined() || member.isNull()) return std::nullopt;
  if (member.isBool()) return member.toBool();
  fail(mismatch(key, QStringLiteral("Wahrheitswert erwartet.")));
  return std::nullopt;
}

std::optional<double> FieldReader::optNumber(const QString &key) {
  const QJsonValue member = present(key, false);
  if (m_error || member.isUndefined() || member.isNull()) return std::nullopt;
  // JSON has one number type, so whole numbers such as 3 are accepted here as well as 3.5.
  if (member.isDouble()) return member.toDouble();
  fail(mismatch(key, QStringLiteral("Zahl erwartet.")));
  return std::nullopt;
}

QJsonObject FieldReader::rawObject(const QString &key) {
  const QJsonValue member = present(key, true);
  if (m_error) return {};
  if (member.isObject()) return member.toObject();
  fail(mismatch(key, QStringLiteral("Objekt erwartet.")));
  return {};
}

QStringList FieldReader::texts(const QString &key) {
  // list() adds the element's index to the path, so a number in second place is reported at the
  // key followed by 1. One bad element fails the whole list.
  return list<QString>(key, [](const QJsonValue &v, const QStringList &path) -> Decoded<QString> {
    if (v.isString()) return v.toString();
    return std::unexpected(
        DecodeError{DecodeError::Kind::TypeMismatch, path, QStringLiteral("Text erwartet.")});
  });
}

// A letter followed by a combining accent counts as one character here, though QString::size()
// gives 2.
qsizetype sichtbareZeichen(const QString &text) {
  return platform::graphemeCount(text);
}

QString ohneRandLeerzeichen(const QString &text) {
  return platform::trimmedSpacesAndTabs(text);
}

bool enthaeltOhneGrossKlein(const QString &text, const QString &suche) {
  // Both sides are lowered by the rules of the default locale, so the result can depend on it. An
  // empty search text is contained in every text and matches.
  return QLocale().toLower(text).contains(QLocale().toLower(suche));
}
