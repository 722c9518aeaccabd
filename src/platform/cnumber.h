#pragma once

#include "platform/decimal.h"

#include <QStringView>
#include <optional>

namespace platform {

// A text read as the C library reads a floating-point number in the C locale, whatever locale
// the application runs in: decimal forms with an optional sign, fraction and exponent ("+12.5",
// "1e3"), hexadecimal ones ("0x1A", "0x1p4") and the words for infinity and not-a-number. The
// whole text must be the number; a text that begins with whitespace (which the reader would
// skip) is none. A value too large for a double reads as infinity.
std::optional<double> parseCLocaleDouble(QStringView text);

// Whether `text` is in the C locale's decimal notation: optional "+" or "-", digits with an
// optional "." and fraction, an optional exponent ("+12.5", "1e3", ".5E-2"), nothing else.
bool isCLocaleDecimalText(QStringView text);
// Such a text read exactly; no value for any other text, or when the exact amount has more
// digits than a Decimal keeps.
std::optional<Decimal> parseCLocaleDecimalExactly(QStringView text);
// What the C library reads as a number in the C locale, as an exact amount: the decimal forms
// exactly, the others (hexadecimal, "0x1p4") through their double. Infinity and not-a-number
// have no amount.
std::optional<Decimal> parseCLocaleDecimal(QStringView text);

} // namespace platform
