/*
 * Reads a number from a JSON object whether it was sent as a number or as text. The required form
 * calls the optional form and only adds an error for an absent value. Texts are trimmed and then
 * parsed independently of the user's locale, and text that is not wholly a number is an error, not
 * an absent value.
 */
#include "dovid/livetrips/lenientnumber.h"

#include <QJsonValue>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// Tabs and the Unicode space separators only: a line break stays and makes the text invalid.
QString trimHorizontalSpace(const QString &text) {
  auto isBlank = [](QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
  };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text.at(begin)))
    ++begin;
  while (end > begin && isBlank(text.at(end - 1)))
    --end;
  // A text of blanks only leaves begin == end and gives an empty string, which the parser refuses.
  return text.mid(begin, end - begin);
}

// strtod in the C locale's notation, whatever locale the application runs in; the whole text
// must be the number.
std::optional<double> parseCDouble(const QString &text) {
  // Created once and kept for the life of the process.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const QByteArray bytes = text.toUtf8();
  // strtod skips leading white space by itself, so without this test "\n5" would pass as 5.
  if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
    return std::nullopt;
  char *end = nullptr;
  const double value = strtod_l(bytes.constData(), &end, cLocale);
  // Parsing must reach the last byte: "12,5" stops at the comma after two of four bytes and is
  // refused, while "12.5" passes.
  if (end != bytes.constData() + bytes.size()) return std::nullopt;
  return value;
}

} // namespace

Decoded<std::optional<double>> decodeLenientOptionalDouble(const QJsonObject &object,
                                                           const QString &key,
                                                           const QStringList &codingPath) {
  const auto it = object.constFind(key);
  // An absent key and a JSON null both succeed with an empty optional.
  if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::optional<double>();
  const QJsonValue value = *it;
  if (value.isDouble()) return std::optional<double>(value.toDouble());
  if (!value.isString())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Text erwartet.")});
  if (const auto parsed = parseCDouble(trimHorizontalSpace(value.toString())))
    return std::optional<double>(*parsed);
  return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted,
                                     codingPath + QStringList{key},
                                     QStringLiteral("Keine gültige Zahl.")});
}

Decoded<double> decodeLenientDouble(const QJsonObject &object, const QString &key,
                                    const QStringList &codingPath) {
  auto value = decodeLenientOptionalDouble(object, key, codingPath);
  if (!value) return std::unexpected(value.error());
  // Two layers: `value` tells whether decoding worked, `*value` whether a number was there.
  if (!*value)
    return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Pflichtwert fehlt.")});
  return **value;
}
