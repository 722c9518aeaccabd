#pragma once

#include <QByteArray>

namespace platform {

// The "User-Agent" of requests to public services outside the fleet service (map tiles,
// reverse geocoding): their usage rules ask every client to name itself.
QByteArray applicationUserAgent();

} // namespace platform
