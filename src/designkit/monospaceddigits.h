#pragma once

#include <QFont>
#include <QString>

namespace AppTheme {

// The family of the bundled copy of Inter whose plain digits all have one width; the design
// family when that copy cannot be loaded. Loaded once, on first use.
QString monospacedDigitFamily();
// `font` with digits of equal width, so counters, times and live figures keep their place as
// they change; size, weight and spacing stay.
QFont monospacedDigits(QFont font);

} // namespace AppTheme
