#pragma once

#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace ToolsKonfiguration {
// The API host's scheme, host and port, without a path; nothing when it does not parse.
std::optional<QUrl> basisURL();
} // namespace ToolsKonfiguration

// The one network access of all tools requests: no cache, no cookies.
QNetworkAccessManager &toolsURLSession();
