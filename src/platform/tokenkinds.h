#pragma once

#include <QString>

// Every token the service issues begins with the prefix of its kind. The client and the fake
// service share these two constants.
namespace platform {
inline const QString kDovidTokenPrefix = QStringLiteral("tk_web_");
inline const QString kToolsTokenPrefix = QStringLiteral("tk_tools_");
} // namespace platform
