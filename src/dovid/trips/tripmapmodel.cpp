/*
 * Holds the calculations and texts behind a trip's map card as functions without state: map
 * regions from a track's bounding box, zoom levels, the pin's heading and the German summary and
 * route lines. The current time is passed in, so results for an age can be reproduced.
 */
#include "dovid/trips/tripmapmodel.h"

#include "dovid/common/fleettrack.h"
#include "dovid/common/livetexts.h"
#include "dovid/common/texthelpers.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tripmap {
namespace {

struct Bounds {
  double minLat, maxLat, minLon, maxLon;
};

// Needs at least one coordinate, since it starts from the first; both callers return early on an
// empty list.
Bounds bounds(const QList<MapCoordinate> &coordinates) {
  Bounds b{coordinates.first().latitude, coordinates.first().latitude,
           coordinates.first().longitude, coordinates.first().longitude};
  for (const MapCoordinate &c : coordinates) {
    b.minLat = std::min(b.minLat, c.latitude);
    b.maxLat = std::max(b.maxLat, c.latitude);
    b.minLon = std::min(b.minLon, c.longitude);
    b.maxLon = std::max(b.maxLon, c.longitude);
  }
  return b;
}

} // namespace

std::optional<MapRegion> fitTrackCamera(const QList<MapCoordinate> &coordinates) {
  if (coordinates.isEmpty()) return std::nullopt;
  // A single point has no extent, so it gets a view of about 1500 metres each way.
  if (coordinates.size() == 1) {
    const MapCoordinate c = coordinates.first();
    constexpr double metres = 1500;
    const double latitudeSpan = metres / 111132.954;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the span is
    // 1500 / (111319.49 × 0.5), about 0.027 degrees, twice that of the latitude. The lower bound
    // avoids a division by zero at the poles.
    const double cosine = std::max(1e-6, std::cos(c.latitude * M_PI / 180));
    return MapRegion{c, latitudeSpan, std::min(360.0, metres / (111319.49 * cosine))};
  }
  const Bounds b = bounds(coordinates);
  return MapRegion{{(b.minLat + b.maxLat) * 0.5, (b.minLon + b.maxLon) * 0.5},
                   std::clamp((b.maxLat - b.minLat) * 1.45, 0.01, 170.0),
                   std::clamp((b.maxLon - b.minLon) * 1.45, 0.01, 350.0)};
}

// Unlike the first view, this one scales with the level. The floor of 0.0008 degrees gives a
// single point a usable region, as its extent is zero at any level.
std::optional<MapRegion> trackRegion(const QList<MapCoordinate> &coordinates, double level) {
  if (coordinates.isEmpty()) return std::nullopt;
  const Bounds b = bounds(coordinates);
  return MapRegion{{(b.minLat + b.maxLat) * 0.5, (b.minLon + b.maxLon) * 0.5},
                   std::max(0.0008, level * 1.15 * (b.maxLat - b.minLat)),
                   std::max(0.0008, level * 1.15 * (b.maxLon - b.minLon))};
}

double zoomedIn(double level) {
  return std::max(kMinZoomLevel, level * 0.5);
}

double zoomedOut(double level) {
  return std::min(kMaxZoomLevel, level * 2);
}

bool isLastPositionRecent(bool finished, const std::optional<QDateTime> &lastRecordedAt,
                          const QDateTime &now) {
  if (finished || !lastRecordedAt) return false;
  // Exactly two minutes still counts as recent, and so does a time ahead of now.
  return lastRecordedAt->msecsTo(now) <= 120000;
}

std::optional<double> pinHeading(const QList<MapCoordinate> &coordinates, double cameraHeading) {
  const auto heading = fleetHeading(coordinates);
  if (!heading) return std::nullopt;
  double turned = std::fmod(*heading - cameraHeading, 360.0);
  // fmod keeps the sign of its first operand: heading 10 with the camera at 30 gives -20, which
  // becomes 340.
  if (turned < 0) turned += 360;
  return turned;
}

QString trackSummaryText(LoadState state, qsizetype displayCount, qsizetype recordedPointCount,
                         bool finished, const std::optional<QDateTime> &lastRecordedAt,
                         const QDateTime &now) {
  switch (state) {
  case LoadState::loading:
    return QStringLiteral("GPS-Aufzeichnung wird geladen …");
  case LoadState::failed:
    return QStringLiteral("GPS-Aufzeichnung nicht verfügbar");
  case LoadState::loaded:
    break;
  }
  if (displayCount == 0) return QStringLiteral("Keine GPS-Aufzeichnung");
  QString text = QStringLiteral("GPS-Aufzeichnung · ") +
                 (recordedPointCount == 1
                      ? QStringLiteral("1 Punkt")
                      : QLocale().toString(qint64(recordedPointCount)) + QStringLiteral(" Punkte"));
  // The age appears only while the trip runs, and is left out when there is no text for it.
  if (!finished && lastRecordedAt) {
    if (const auto age = relativeAgeText(lastRecordedAt->secsTo(now)))
      text += QStringLiteral(" · Stand ") + *age;
  }
  return text;
}

std::optional<QString> storedRouteText(const Trip &trip) {
  QStringList parts;
  // Blank places drop out together with their arrow, so a trip without a stopover reads start,
  // arrow, destination.
  for (const auto &text : {trip.startLocation, trip.stopover, trip.destination})
    if (const auto trimmed = trimmedNonEmpty(text)) parts << *trimmed;
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral("  →  "));
}

} // namespace tripmap
