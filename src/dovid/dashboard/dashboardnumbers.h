#pragma once

#include <QtGlobal>
#include <limits>

// Sums and differences of the service's numbers, held at the ends of the 64-bit range instead
// of overflowing: an absurd value from the server must not turn into undefined behaviour.
namespace dashboardnumbers {

inline qint64 add(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

inline qint64 subtract(qint64 a, qint64 b) {
  qint64 difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

inline qint64 negate(qint64 value) {
  return subtract(0, value);
}

} // namespace dashboardnumbers
