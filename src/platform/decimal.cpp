/*
 * Parses, rounds, adds, compares and formats exact decimals held as a 64-bit unit count and a
 * scale. The text readers split off the sign and the point and hand bare digit runs to fromDigits,
 * which enforces the digit limit. Results that may carry trailing zeros leave through normalised,
 * because the defaulted equality compares units and scale directly. Scaling up happens in 128
 * bits, where a 64-bit count times 10^18 still fits, and sums are range-checked before they are
 * narrowed.
 */
#include "platform/decimal.h"

#include <QLocale>
#include <QMetaType>
#include <QVariant>
#include <cmath>
#include <limits>

namespace platform {
namespace {

using Wide = __int128;

constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 kMinUnits = std::numeric_limits<qint64>::min();

Wide powerOfTen(int exponent) {
  Wide value = 1;
  for (int i = 0; i < exponent; ++i)
    value *= 10;
  return value;
}

// ASCII digits only: fromDigits subtracts u'0', which would give wrong values for the digits of
// other scripts.
bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text) {
  for (const QChar c : text)
    if (!isDigit(c)) return false;
  return true;
}

// The decimal digits of a non-negative wide number.
QString digitsOf(Wide value) {
  // The loop below would leave zero as an empty text.
  if (value == 0) return QStringLiteral("0");
  QString digits;
  while (value > 0) {
    digits.prepend(QChar(u'0' + int(value % 10)));
    value /= 10;
  }
  return digits;
}

std::optional<qint64> narrow(Wide value) {
  if (value > Wide(kMaxUnits) || value < Wide(kMinUnits)) return std::nullopt;
  return qint64(value);
}

// Splits an optional leading "-" off.
QStringView signless(QStringView text, bool &negative) {
  negative = text.startsWith(u'-');
  return negative ? text.sliced(1) : text;
}

} // namespace

// Moves trailing zeros out of the fraction: (1250, 2) becomes (125, 1), while (1200, 0) stays
// because the scale never goes below 0.
Decimal Decimal::normalised(qint64 units, int scale) {
  while (scale > 0 && units % 10 == 0) {
    units /= 10;
    --scale;
  }
  if (units == 0) scale = 0;
  return Decimal(units, scale);
}

std::optional<Decimal> Decimal::fromUnits(qint64 units, int scale) {
  if (scale < 0 || scale > kMaxScale) return std::nullopt;
  return normalised(units, scale);
}

std::optional<Decimal> Decimal::fromDigits(bool negative, QStringView whole, QStringView fraction) {
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  if (!allDigits(whole) || !allDigits(fraction)) return std::nullopt;
  // Zeros that carry no value go before the digits are counted, so "007.50" counts as two digits
  // and becomes (75, 1).
  while (!fraction.isEmpty() && fraction.back() == u'0')
    fraction.chop(1);
  while (!whole.isEmpty() && whole.front() == u'0')
    whole = whole.sliced(1);
  if (fraction.size() > kMaxScale) return std::nullopt;
  // Eighteen digits stay below 10^18, so the sums below cannot overflow.
  if (whole.size() + fraction.size() > kMaxScale) return std::nullopt;
  Wide units = 0;
  for (const QChar c : whole)
    units = units * 10 + (c.unicode() - u'0');
  for (const QChar c : fraction)
    units = units * 10 + (c.unicode() - u'0');
  const auto fitted = narrow(negative ? -units : units);
  if (!fitted) return std::nullopt;
  return normalised(*fitted, int(fraction.size()));
}

std::optional<Decimal> Decimal::parsePlain(QStringView text) {
  bool negative = false;
  const QStringView rest = signless(text, negative);
  const qsizetype point = rest.indexOf(u'.');
  if (point < 0) return rest.isEmpty() ? std::nullopt : fromDigits(negative, rest, {});
  // A second point lands in the fraction and fails the digit check there; a lone "." leaves both
  // parts empty and is refused too.
  return fromDigits(negative, rest.first(point), rest.sliced(point + 1));
}

std::optional<Decimal> Decimal::parseGerman(QStringView text) {
  bool negative = false;
  const QStringView rest = signless(text, negative);
  const qsizetype comma = rest.indexOf(u',');
  const QStringView grouped = comma < 0 ? rest : rest.first(comma);
  const QStringView fraction = comma < 0 ? QStringView() : rest.sliced(comma + 1);
  if (comma >= 0 && fraction.isEmpty()) return std::nullopt;
  if (grouped.isEmpty() && comma < 0) return std::nullopt;

  // Groups of three after the first, which has one to three digits.
  QString whole;
  const auto groups = grouped.split(u'.');
  for (qsizetype i = 0; i < groups.size(); ++i) {
    const QStringView group = groups[i];
    if (groups.size() > 1) {
      // With a single group the length is free, so "1234,5" passes, while "12.5" fails on its
      // one-digit second group.
      if (i == 0 ? (group.isEmpty() || group.size() > 3) : group.size() != 3) return std::nullopt;
    }
    whole += group;
  }
  // Lets ",5" through as 0.5.
  if (whole.isEmpty()) whole = QStringLiteral("0");
  return fromDigits(negative, whole, fraction);
}

std::optional<Decimal> Decimal::fromJsonNumber(const QJsonValue &value) {
  if (!value.isDouble()) return std::nullopt;
  const QVariant variant = value.toVariant();
  // An integer is taken whole, since a double would lose digits beyond 2^53.
  if (variant.typeId() == QMetaType::LongLong) return fromInt(variant.toLongLong());
  const double number = value.toDouble();
  if (!std::isfinite(number)) return std::nullopt;

  // The shortest text that reads back as the same double, possibly with an exponent.
  const QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
  bool negative = false;
  QStringView rest = signless(text, negative);
  int exponent = 0;
  if (const qsizetype e = rest.indexOf(u'e'); e >= 0) {
    bool ok = false;
    exponent = rest.sliced(e + 1).toInt(&ok);
    if (!ok) return std::nullopt;
    rest = rest.first(e);
  }
  const qsizetype point = rest.indexOf(u'.');
  QString digits = (point < 0 ? rest : rest.first(point)).toString();
  QString fraction = point < 0 ? QString() : rest.sliced(point + 1).toString();
  // Move the point by the exponent.
  if (exponent > 0) {
    // Refuses before padding, as such a number has too many whole digits anyway. Otherwise 1.5e+17
    // moves "5" and sixteen zeros from the fraction to the whole part.
    if (exponent > kMaxScale + 1) return std::nullopt;
    fraction += QString(exponent, u'0');
    digits += fraction.first(exponent);
    fraction = fraction.sliced(exponent);
  } else if (exponent < 0) {
    if (-exponent > kMaxScale) return std::nullopt;
    // The padding guarantees enough digits to move: 1.5e-07 gives "00000001", of which the last
    // seven go before the "5", leaving "0" and "00000015".
    digits = QString(-exponent, u'0') + digits;
    fraction = digits.right(-exponent) + fraction;
    digits.chop(-exponent);
  }
  return fromDigits(negative, digits, fraction);
}

QString Decimal::toPlainString() const {
  // Widened before negating, because the smallest qint64 has no positive counterpart.
  const Wide magnitude = m_units < 0 ? -Wide(m_units) : Wide(m_units);
  QString digits = digitsOf(magnitude);
  if (m_scale > 0) {
    // Keeps a digit before the point: (5, 2) is padded to "005" and becomes "0.05".
    if (digits.size() <= m_scale) digits = QString(m_scale - digits.size() + 1, u'0') + digits;
    digits.insert(digits.size() - m_scale, u'.');
  }
  return m_units < 0 ? u'-' + digits : digits;
}

Decimal Decimal::rounded(int fractionDigits) const {
  fractionDigits = std::max(0, fractionDigits);
  if (m_scale <= fractionDigits) return *this;
  const Wide divisor = powerOfTen(m_scale - fractionDigits);
  const bool negative = m_units < 0;
  const Wide magnitude = negative ? -Wide(m_units) : Wide(m_units);
  Wide quotient = magnitude / divisor;
  const Wide remainder = magnitude % divisor;
  // Works on the magnitude, so both signs round alike. A tie goes to the even quotient: to two
  // digits, 0.125 stays at 12 and gives 0.12, while 0.135 goes from 13 to 14 and gives 0.14.
  if (remainder * 2 > divisor || (remainder * 2 == divisor && quotient % 2 == 1)) ++quotient;
  // The quotient is smaller than the magnitude, so it always fits.
  return normalised(qint64(negative ? -quotient : quotient), fractionDigits);
}

QString Decimal::toGermanString(int fractionDigits) const {
  fractionDigits = std::clamp(fractionDigits, 0, kMaxScale);
  const Decimal r = rounded(fractionDigits);
  // Rounding may have dropped trailing zeros, so they are scaled back in: 1234.5 with two digits
  // becomes 123450, then "1.234,50".
  const Wide magnitude =
      (r.m_units < 0 ? -Wide(r.m_units) : Wide(r.m_units)) * powerOfTen(fractionDigits - r.m_scale);
  QString digits = digitsOf(magnitude);
  if (digits.size() <= fractionDigits)
    digits = QString(fractionDigits - digits.size() + 1, u'0') + digits;
  const QString fraction = digits.right(fractionDigits);
  QString whole = digits.left(digits.size() - fractionDigits);
  // Runs from the right, so an inserted point does not shift the positions still to come.
  for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
    whole.insert(i, u'.');
  // The sign comes from the rounded value, so -0.004 with two digits shows "0,00" without a minus.
  QString out = r.m_units < 0 ? u'-' + whole : whole;
  if (fractionDigits > 0) out += u',' + fraction;
  return out;
}

QString Decimal::toEuroString() const {
  return toGermanString(2) + QStringLiteral("\u00A0€");
}

double Decimal::toDouble() const {
  // Goes through the text so that the double is rounded once, from the exact decimal value.
  return toPlainString().toDouble();
}

std::optional<Decimal> Decimal::plus(const Decimal &other) const {
  // Both sides are brought to the finer scale: 12.5 + 0.25 adds 1250 and 25 to give (1275, 2).
  const int scale = std::max(m_scale, other.m_scale);
  const Wide sum = Wide(m_units) * powerOfTen(scale - m_scale) +
                   Wide(other.m_units) * powerOfTen(scale - other.m_scale);
  const auto fitted = narrow(sum);
  if (!fitted) return std::nullopt;
  return normalised(*fitted, scale);
}

std::optional<Decimal> Decimal::minus(const Decimal &other) const {
  // Negating this one value would overflow, so it is refused whatever the left side is.
  if (other.m_units == kMinUnits) return std::nullopt;
  return plus(Decimal(-other.m_units, other.m_scale));
}

std::strong_ordering Decimal::operator<=>(const Decimal &other) const {
  // Units compare only at a common scale: 1.5 against 1.25 is 150 against 125, though the stored
  // units are 15 and 125.
  const int scale = std::max(m_scale, other.m_scale);
  const Wide a = Wide(m_units) * powerOfTen(scale - m_scale);
  const Wide b = Wide(other.m_units) * powerOfTen(scale - other.m_scale);
  return a < b ? std::strong_ordering::less
               : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace platform
