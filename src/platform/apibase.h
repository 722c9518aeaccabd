#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The address of the service's API host without a trailing "/". It is built in at compile
// time; TELMOKAR_API_BASE replaces it for tests and the demo, but only with https or with
// plain http on a loopback host, so that a key never crosses a network in clear text.
QString apiBaseUrl();

// `builtIn` without a trailing "/", or the address in the environment variable `variable`
// when that is a bare origin (scheme, host, port; no user, path, query or fragment) with https,
// or http on a loopback host. Anything else is ignored with one console line per variable.
QString baseUrlWithOverride(const char *variable, const QString &builtIn);

// True when `url` may carry a key: https, or http on a loopback host.
bool isAcceptableApiBaseOverride(const QUrl &url);

// The base address followed by `path` (which begins with "/"), or an invalid URL when the
// result does not parse.
QUrl apiUrl(const QString &path);

} // namespace platform
