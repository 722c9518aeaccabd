#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

namespace platform {

// An exact decimal amount (money, prices, litres where they must stay exact): a whole number
// of units of 10^-scale. Never a binary floating-point value, so 0.1 + 0.2 is 0.3 and 89,90
// stays 89.90 to the cent. Kept normalised (no trailing zeros in the fraction), so equal
// amounts compare equal whatever form they were written in.
//
// Range: up to 18 digits in all; a text or a sum beyond that is refused (no value), never
// wrapped or rounded silently.
class Decimal {
public:
  static constexpr int kMaxScale = 18;

  constexpr Decimal() = default;
  static Decimal fromInt(qint64 whole) { return Decimal(whole, 0); }
  // `units` × 10^-scale, for example (1250, 2) is 12.5. No value when scale is out of range.
  static std::optional<Decimal> fromUnits(qint64 units, int scale);

  // The plain form the service writes and reads: optional "-", digits, optional "." and
  // digits ("12", "12.5", "-0.75", ".5", "5."). The whole text must be the number: no blanks,
  // no grouping, no exponent, no other characters ("12abc", "1.234.56" and "" are refused).
  static std::optional<Decimal> parsePlain(QStringView text);

  // The German form a person types: optional "-", digits, optionally grouped by "." in
  // threes ("1.234"), optional "," and digits ("12,5", "1.234,56"). Strict like parsePlain:
  // "1.23,4", "12.5" and "12,5 €" are refused.
  static std::optional<Decimal> parseGerman(QStringView text);

  // A JSON number, read through its shortest round-trip text (89.9 is 89.9, not
  // 89.900000000000005684...). Anything else, and numbers out of range, give no value.
  static std::optional<Decimal> fromJsonNumber(const QJsonValue &value);

  qint64 units() const { return m_units; }
  int scale() const { return m_scale; }
  bool isZero() const { return m_units == 0; }
  bool isNegative() const { return m_units < 0; }

  // The plain form: "-" for negatives, "." before the fraction, no grouping ("1234.5").
  QString toPlainString() const;
  // German display with exactly `fractionDigits` digits, rounded half to even, grouped by
  // "." in threes, "," before the fraction ("1.234,50" for two digits).
  QString toGermanString(int fractionDigits) const;
  // A euro amount as the de_DE currency format shows it: "1.234,50 €" (a no-break space
  // before the sign), rounded half to even to cents.
  QString toEuroString() const;
  // For charts and sums that only draw; never for amounts that are stored or sent.
  double toDouble() const;

  // Rounded half to even to at most `fractionDigits` digits.
  Decimal rounded(int fractionDigits) const;

  // No value when the sum or difference leaves the range.
  std::optional<Decimal> plus(const Decimal &other) const;
  std::optional<Decimal> minus(const Decimal &other) const;

  bool operator==(const Decimal &other) const = default;
  std::strong_ordering operator<=>(const Decimal &other) const;

private:
  constexpr Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}
  static Decimal normalised(qint64 units, int scale);
  // Digits without sign or separators, and the position of the decimal point in them.
  static std::optional<Decimal> fromDigits(bool negative, QStringView whole, QStringView fraction);

  qint64 m_units = 0;
  int m_scale = 0;
};

} // namespace platform
