#include "platform/cnumber.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace platform {
namespace {

bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// The parts of a text in the C locale's decimal notation.
struct DecimalText {
  bool negative = false;
  QStringView whole;
  QStringView fraction;
  qint64 exponent = 0;
};

std::optional<DecimalText> decimalText(QStringView text) {
  DecimalText parts;
  qsizetype at = 0;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
    parts.negative = text[at++] == u'-';
  const qsizetype wholeStart = at;
  while (at < text.size() && isDigit(text[at]))
    ++at;
  parts.whole = text.sliced(wholeStart, at - wholeStart);
  if (at < text.size() && text[at] == u'.') {
    const qsizetype fractionStart = ++at;
    while (at < text.size() && isDigit(text[at]))
      ++at;
    parts.fraction = text.sliced(fractionStart, at - fractionStart);
  }
  if (parts.whole.isEmpty() && parts.fraction.isEmpty()) return std::nullopt;
  if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
      negativeExponent = text[at++] == u'-';
    const qsizetype exponentStart = at;
    // Past a billion the exponent only decides between zero and out of range.
    constexpr qint64 kExponentCap = 1000000000;
    for (; at < text.size() && isDigit(text[at]); ++at)
      parts.exponent = std::min(kExponentCap, parts.exponent * 10 + (text[at].unicode() - u'0'));
    if (at == exponentStart) return std::nullopt;
    if (negativeExponent) parts.exponent = -parts.exponent;
  }
  if (at != text.size()) return std::nullopt;
  return parts;
}

} // namespace

std::optional<double> parseCLocaleDouble(QStringView text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
    return std::nullopt;
  char *end = nullptr;
  const double value = strtod_l(bytes.constData(), &end, cLocale);
  // A NUL inside the text ends the reading early and so fails here too.
  if (end != bytes.constData() + bytes.size()) return std::nullopt;
  return value;
}

bool isCLocaleDecimalText(QStringView text) {
  return decimalText(text).has_value();
}

std::optional<Decimal> parseCLocaleDecimalExactly(QStringView text) {
  const auto parts = decimalText(text);
  if (!parts) return std::nullopt;
  // The significant digits, and where the point stands in them once the exponent moved it.
  QString digits = parts->whole.toString() + parts->fraction.toString();
  qint64 point = parts->whole.size() + parts->exponent;
  qsizetype zeros = 0;
  while (zeros < digits.size() && digits[zeros] == u'0')
    ++zeros;
  digits.remove(0, zeros);
  point -= zeros;
  while (!digits.isEmpty() && digits.back() == u'0')
    digits.chop(1);
  if (digits.isEmpty()) return Decimal();
  // Beyond this many places the amount has more digits than kept, whatever they are.
  if (point > Decimal::kMaxScale || point < -Decimal::kMaxScale) return std::nullopt;
  QString plain;
  if (point <= 0)
    plain = QStringLiteral("0.") + QString(-point, u'0') + digits;
  else if (point >= digits.size())
    plain = digits + QString(point - digits.size(), u'0');
  else
    plain = digits.first(point) + u'.' + digits.sliced(point);
  if (parts->negative) plain.prepend(u'-');
  return Decimal::parsePlain(plain);
}

std::optional<Decimal> parseCLocaleDecimal(QStringView text) {
  // A decimal form keeps every digit it was written with; a double would round it.
  if (isCLocaleDecimalText(text)) return parseCLocaleDecimalExactly(text);
  const std::optional<double> number = parseCLocaleDouble(text);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return Decimal::fromJsonNumber(QJsonValue(*number));
}

} // namespace platform
