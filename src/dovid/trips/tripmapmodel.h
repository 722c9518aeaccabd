#pragma once

#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The rules of the trip map card: the camera, the zoom buttons, the header line and the stored
// route line. Pure functions.
namespace tripmap {

using MapRegion = platform::map::GeoRegion;

enum class LoadState { loading, loaded, failed };

inline constexpr double kMinZoomLevel = 0.0625;
inline constexpr double kMaxZoomLevel = 16;

// After a load: none (the map decides) without positions; 1500 m × 1500 m around a single
// one; else the bounding box widened by 1.45, spans between 0.01 and 170 / 350 degrees.
std::optional<MapRegion> fitTrackCamera(const QList<MapCoordinate> &coordinates);
// For the map buttons: the bounding box centre, spans level × 1.15 × extent, at least 0.0008.
std::optional<MapRegion> trackRegion(const QList<MapCoordinate> &coordinates, double level);
double zoomedIn(double level);
double zoomedOut(double level);

// The last position is recent for a running trip recorded at most 120 s ago (or later than now).
bool isLastPositionRecent(bool finished, const std::optional<QDateTime> &lastRecordedAt,
                          const QDateTime &now);
// The vehicle pin's heading on a map turned by `cameraHeading`, in 0 … 360.
std::optional<double> pinHeading(const QList<MapCoordinate> &coordinates, double cameraHeading);

QString trackSummaryText(LoadState state, qsizetype displayCount, qsizetype recordedPointCount,
                         bool finished, const std::optional<QDateTime> &lastRecordedAt,
                         const QDateTime &now);
// "Start  →  Zwischenziel  →  Ziel" of the trimmed stored texts; none when all are blank.
std::optional<QString> storedRouteText(const Trip &trip);

} // namespace tripmap
