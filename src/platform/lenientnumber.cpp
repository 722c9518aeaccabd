#include "platform/lenientnumber.h"

#include "platform/cnumber.h"
#include "platform/strictjson.h"

#include <QJsonValue>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

DecodeError corrupted(const QStringList &path, const QString &key) {
  return {DecodeError::Kind::DataCorrupted, path + QStringList{key},
          QStringLiteral("Keine gültige Ganzzahl.")};
}

// A fraction is cut toward zero; the result then follows the one whole-number rule.
std::optional<qint64> truncated(double value) {
  return platform::json::wholeNumber(std::trunc(value));
}

// Spaces and tabs only: line breaks stay and make the text invalid.
QString trimSpacesAndTabs(const QString &text) {
  auto isBlank = [](QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
  };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text.at(begin)))
    ++begin;
  while (end > begin && isBlank(text.at(end - 1)))
    --end;
  return text.mid(begin, end - begin);
}

// A text in plain decimal notation: an optional sign, digits with an optional "." and fraction,
// an optional exponent.
struct DecimalText {
  bool negative = false;
  QByteArray digits;     // integer and fraction digits, leading zeros removed
  qint64 pointIndex = 0; // the decimal point stands before this index of `digits`
};

std::optional<DecimalText> decimalText(const QString &text) {
  const QByteArray bytes = text.toLatin1();
  if (bytes.size() != text.size()) return std::nullopt;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  qsizetype at = 0;
  DecimalText decimal;
  if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-'))
    decimal.negative = bytes[at++] == '-';
  const qsizetype integerStart = at;
  while (at < bytes.size() && isDigit(bytes[at]))
    ++at;
  const QByteArray integer = bytes.mid(integerStart, at - integerStart);
  QByteArray fraction;
  if (at < bytes.size() && bytes[at] == '.') {
    const qsizetype fractionStart = ++at;
    while (at < bytes.size() && isDigit(bytes[at]))
      ++at;
    fraction = bytes.mid(fractionStart, at - fractionStart);
  }
  if (integer.isEmpty() && fraction.isEmpty()) return std::nullopt;
  qint64 exponent = 0;
  if (at < bytes.size() && (bytes[at] == 'e' || bytes[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-'))
      negativeExponent = bytes[at++] == '-';
    const qsizetype exponentStart = at;
    // Beyond a billion the exponent only decides between zero and out of range.
    constexpr qint64 kExponentCap = 1000000000;
    for (; at < bytes.size() && isDigit(bytes[at]); ++at)
      exponent = std::min(kExponentCap, exponent * 10 + (bytes[at] - '0'));
    if (at == exponentStart) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (at != bytes.size()) return std::nullopt;
  decimal.digits = integer + fraction;
  decimal.pointIndex = integer.size() + exponent;
  qsizetype zeros = 0;
  while (zeros < decimal.digits.size() && decimal.digits[zeros] == '0')
    ++zeros;
  decimal.digits.remove(0, zeros);
  decimal.pointIndex -= zeros;
  return decimal;
}

// The whole part of the number, exactly, when it fits 64 bits.
std::optional<qint64> truncatedExactly(const DecimalText &decimal) {
  if (decimal.digits.isEmpty() || decimal.pointIndex <= 0) return 0;
  // Twenty digits and more are past the 64-bit range.
  if (decimal.pointIndex > 19) return std::nullopt;
  QByteArray whole = decimal.digits.left(decimal.pointIndex);
  whole.append(QByteArray(decimal.pointIndex - whole.size(), '0'));
  if (decimal.negative) whole.prepend('-');
  qint64 value = 0;
  const auto [end, error] =
      std::from_chars(whole.constData(), whole.constData() + whole.size(), value);
  if (error != std::errc() || end != whole.constData() + whole.size()) return std::nullopt;
  return value;
}

} // namespace

Decoded<std::optional<qint64>> decodeLenientIntIfPresent(const QJsonObject &object,
                                                         const QString &key,
                                                         const QStringList &codingPath) {
  const auto it = object.constFind(key);
  if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::optional<qint64>();

  const QJsonValue value = *it;
  if (value.isDouble()) {
    if (const auto whole = platform::json::wholeNumber(value)) return std::optional<qint64>(*whole);
    if (const auto cut = truncated(value.toDouble())) return std::optional<qint64>(*cut);
    return std::unexpected(corrupted(codingPath, key));
  }
  if (!value.isString()) {
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Text erwartet.")});
  }

  // A decimal text is read from its digits, not through a double, so that every integer and
  // every cut fraction is exact; any other form the C reader takes goes through its double.
  const QString text = trimSpacesAndTabs(value.toString());
  if (const auto decimal = decimalText(text)) {
    if (const auto whole = truncatedExactly(*decimal)) return std::optional<qint64>(*whole);
    return std::unexpected(corrupted(codingPath, key));
  }
  if (const auto parsed = platform::parseCLocaleDouble(text))
    if (const auto cut = truncated(*parsed)) return std::optional<qint64>(*cut);
  return std::unexpected(corrupted(codingPath, key));
}

Decoded<qint64> decodeLenientInt(const QJsonObject &object, const QString &key,
                                 const QStringList &codingPath) {
  const auto present = decodeLenientIntIfPresent(object, key, codingPath);
  if (!present) return std::unexpected(present.error());
  if (!present->has_value()) {
    return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Pflichtwert fehlt.")});
  }
  return **present;
}

Decoded<std::optional<double>> decodeLenientOptionalDouble(const QJsonObject &object,
                                                           const QString &key,
                                                           const QStringList &codingPath) {
  const auto it = object.constFind(key);
  if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::optional<double>();
  const QJsonValue value = *it;
  if (value.isDouble()) return std::optional<double>(value.toDouble());
  if (!value.isString())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Text erwartet.")});
  // Infinity and not-a-number read as such; whoever shows or places the value checks it.
  if (const auto parsed = platform::parseCLocaleDouble(trimSpacesAndTabs(value.toString())))
    return std::optional<double>(*parsed);
  return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted,
                                     codingPath + QStringList{key},
                                     QStringLiteral("Keine gültige Zahl.")});
}

Decoded<double> decodeLenientDouble(const QJsonObject &object, const QString &key,
                                    const QStringList &codingPath) {
  auto value = decodeLenientOptionalDouble(object, key, codingPath);
  if (!value) return std::unexpected(value.error());
  if (!*value)
    return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Pflichtwert fehlt.")});
  return **value;
}
