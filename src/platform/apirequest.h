#pragma once

#include "platform/httpexchange.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <expected>

namespace platform {

// Why a request to the API host cannot be sent.
enum class ApiRequestProblem {
  missingAPIKey, // no fleet key stored or given
  invalidURL,    // the path does not stay on the API host (apiUrlOnHost)
};

// The request preamble of every Dovid store: the fleet key first (without one nothing is
// built), then the URL of `path` on the API host, then the request with key, verb and
// time-out. Callers add body, "Accept" and cache rules where theirs differ.
std::expected<HttpRequest, ApiRequestProblem>
apiRequest(const QByteArray &verb, const QString &path, std::chrono::milliseconds timeout);

// What a store shows when `apiRequest` built nothing.
QString apiRequestProblemText(ApiRequestProblem problem);

} // namespace platform
