#include "platform/logging.h"

namespace platform::logging {

Q_LOGGING_CATEGORY(api, "telmokar.api", QtWarningMsg)
// The push lines are the program's report of its registration, so info is on.
Q_LOGGING_CATEGORY(push, "telmokar.push", QtInfoMsg)

} // namespace platform::logging
