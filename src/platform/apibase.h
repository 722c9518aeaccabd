#pragma once

#include <QString>
#include <QUrl>
#include <optional>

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

// The one rule for "the key stays on the API host": the base address followed by `path`, or
// nothing when `path` does not begin with a single "/", when the result does not parse, or
// when its scheme, host, port or user info differ from the base's. A path from the server
// ("@evil.example/x", ".evil.example/x", ":8443/x") can so never move a request elsewhere.
std::optional<QUrl> apiUrlOnHost(const QString &path);

// apiUrlOnHost(path), or an invalid URL where it refuses.
QUrl apiUrl(const QString &path);

} // namespace platform
