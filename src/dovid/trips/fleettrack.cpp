/*
 * Pure geometry and text for a recorded trip track: where to cut it into lines, which way the last
 * leg points and how a speed reads. Cutting and heading both rest on the same great-circle
 * distance, and none of the functions keeps state between calls.
 */
#include "dovid/trips/fleettrack.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kEarthRadius = 6371008.8;
double radians(double degrees) {
  return degrees * kPi / 180.0;
}
} // namespace

namespace triptrack {

double fleetDistanceMetres(const MapCoordinate &a, const MapCoordinate &b) {
  const double dLat = radians(b.latitude - a.latitude);
  const double dLon = radians(b.longitude - a.longitude);
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(radians(a.latitude)) * std::cos(radians(b.latitude)) *
                       std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root just above 1 for nearly opposite points, and asin would then give
  // NaN.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

QList<std::pair<qsizetype, qsizetype>> fleetTrackSegments(const QList<FleetTrackPoint> &points) {
  QList<std::pair<qsizetype, qsizetype>> ranges;
  if (points.isEmpty()) return ranges;
  qsizetype start = 0;
  for (qsizetype i = 1; i < points.size(); ++i) {
    const FleetTrackPoint &before = points.at(i - 1);
    const FleetTrackPoint &point = points.at(i);
    const double distance = fleetDistanceMetres(before.coordinate, point.coordinate);
    // A missing time on either side counts as not close; abs accepts times that run backwards.
    const bool closeInTime = before.recordedAt && point.recordedAt &&
                             std::abs(before.recordedAt->msecsTo(*point.recordedAt)) <= 30000;
    // 800 m within 20 s stays one line, 800 m after 45 s is cut, and 2500 m is cut whatever the
    // times.
    if (distance > 2000 || (distance > 500 && !closeInTime)) {
      ranges.append({start, i});
      start = i;
    }
  }
  ranges.append({start, points.size()});
  return ranges;
}

std::optional<double> fleetHeading(const QList<MapCoordinate> &coordinates) {
  if (coordinates.isEmpty()) return std::nullopt;
  const MapCoordinate last = coordinates.last();
  const qsizetype n = coordinates.size();
  // With 100 positions this walks from index 98 back to 39, which is 60 candidates.
  for (qsizetype i = n - 2; i >= 0 && i >= n - 61; --i) {
    const MapCoordinate from = coordinates.at(i);
    const double distance = fleetDistanceMetres(from, last);
    if (distance > 2000) return std::nullopt;
    if (distance >= 10) {
      const double phi1 = radians(from.latitude), phi2 = radians(last.latitude);
      const double dLambda = radians(last.longitude - from.longitude);
      const double y = std::sin(dLambda) * std::cos(phi2);
      const double x =
          std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
      const double theta = std::atan2(y, x) * 180 / kPi;
      // atan2 yields -180 to 180; a leg due west gives -90 and becomes 270.
      const double heading = std::fmod(theta + 360, 360);
      return heading >= 360 ? 0 : heading;
    }
  }
  return std::nullopt;
}

std::optional<QString> fleetSpeedText(std::optional<double> speedKmh, bool show) {
  if (!show || !speedKmh || !std::isfinite(*speedKmh) || *speedKmh < 0) return std::nullopt;
  const double rounded = std::round(*speedKmh); // halves away from zero
  // 2^63 is the first value past qint64, where the cast below would be undefined.
  if (rounded >= 9223372036854775808.0) return std::nullopt;
  return QString::number(static_cast<qint64>(rounded)) + QStringLiteral(" km/h");
}

} // namespace triptrack
