#pragma once

#include <QLoggingCategory>

// The program's console categories, "telmokar.<area>". The lines meant to be seen (the push
// lines, a refused address override) are on by default; anything below a category's default
// level stays off unless QT_LOGGING_RULES turns it on (for instance "telmokar.*.debug=true").
// A console line never carries a header value, a key or a token.
namespace platform::logging {

// The API host and the request road; warnings are on by default.
Q_DECLARE_LOGGING_CATEGORY(api)
// Push registration; its info lines are on by default.
Q_DECLARE_LOGGING_CATEGORY(push)

} // namespace platform::logging
