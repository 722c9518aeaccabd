/*
 * Turns recorded positions into what the maps show: lines cut at jumps, a heading and a speed
 * text. Both polyline functions take the same path, which drops invalid coordinates, cuts the rest
 * into index ranges and copies out the ranges that make a line. The heading picks two points far
 * enough apart and leaves the angle to the bearing function.
 */
#include "dovid/common/fleettrack.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;

bool closeInTime(const FleetTrackPoint &a, const FleetTrackPoint &b) {
  // A point without a time never counts as close, so tracks without times are cut at gaps over 500
  // m.
  if (!a.recordedAt || !b.recordedAt) return false;
  return std::llabs(a.recordedAt->msecsTo(*b.recordedAt)) <= 30000;
}

} // namespace

double fleetBearing(FleetCoordinate from, FleetCoordinate to) {
  const double phi1 = from.latitude * kPi / 180;
  const double phi2 = to.latitude * kPi / 180;
  const double dLambda = (to.longitude - from.longitude) * kPi / 180;
  const double y = std::sin(dLambda) * std::cos(phi2);
  const double x =
      std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
  const double theta = std::atan2(y, x) * 180 / kPi;
  // atan2 gives -180 to 180 degrees. Adding 360 before fmod maps -90 to 270, while 90 becomes 450
  // and then 90 again.
  double result = std::fmod(theta + 360, 360);
  if (result >= 360) result = 0; // fmod of 360 - epsilon rounding
  return result;
}

QList<std::pair<qsizetype, qsizetype>> fleetTrackSegments(const QList<FleetTrackPoint> &points) {
  QList<std::pair<qsizetype, qsizetype>> ranges;
  if (points.isEmpty()) return ranges;
  qsizetype start = 0;
  for (qsizetype i = 1; i < points.size(); ++i) {
    const double d =
        platform::map::distanceMeters(points.at(i - 1).coordinate, points.at(i).coordinate);
    // A gap of 800 m is cut when the points are 40 s apart but not at 20 s; one of 2100 m is cut
    // either way.
    if (d > 2000 || (d > 500 && !closeInTime(points.at(i - 1), points.at(i)))) {
      ranges.append({start, i});
      start = i;
    }
  }
  // Closes the last range: three points with a cut before index 2 give [0, 2) and [2, 3).
  ranges.append({start, points.size()});
  return ranges;
}

QList<QList<FleetCoordinate>> fleetTrackPolylines(const QList<FleetTrackPoint> &points) {
  QList<FleetTrackPoint> kept;
  kept.reserve(points.size());
  for (const FleetTrackPoint &point : points)
    if (point.coordinate.isValid()) kept.append(point);
  QList<QList<FleetCoordinate>> lines;
  // The ranges index into the filtered list, not the original one, so filtering has to come first.
  for (const auto &[start, end] : fleetTrackSegments(kept)) {
    if (end - start < 2) continue;
    QList<FleetCoordinate> line;
    line.reserve(end - start);
    for (qsizetype i = start; i < end; ++i)
      line.append(kept.at(i).coordinate);
    lines.append(line);
  }
  return lines;
}

QList<QList<FleetCoordinate>> fleetCoordinatePolylines(const QList<FleetCoordinate> &coordinates) {
  QList<FleetTrackPoint> points;
  points.reserve(coordinates.size());
  for (const FleetCoordinate &coordinate : coordinates)
    points.append({coordinate, std::nullopt});
  return fleetTrackPolylines(points);
}

std::optional<double> fleetHeading(const QList<FleetCoordinate> &coordinates) {
  if (coordinates.isEmpty()) return std::nullopt;
  const FleetCoordinate last = coordinates.last();
  const qsizetype n = coordinates.size();
  // Walks back from the last but one: with 100 coordinates i runs from 98 down to 39, which is 60
  // points.
  for (qsizetype i = n - 2; i >= 0 && i >= n - 61; --i) {
    const double d = platform::map::distanceMeters(coordinates.at(i), last);
    if (d > 2000) return std::nullopt;
    if (d >= 10) return fleetBearing(coordinates.at(i), last);
  }
  return std::nullopt;
}

std::optional<QString> fleetSpeedText(std::optional<double> speedKmh, bool show) {
  if (!show || !speedKmh || !std::isfinite(*speedKmh) || *speedKmh < 0) return std::nullopt;
  const double rounded = std::round(*speedKmh); // halves away from zero
  // Casting a double outside the qint64 range is undefined. The upper literal rounds to 2^63, the
  // first value that no longer fits, hence >= here and < below.
  if (rounded >= 9223372036854775807.0 || rounded < -9223372036854775808.0) return std::nullopt;
  return QString::number(static_cast<qint64>(rounded)) + QStringLiteral(" km/h");
}
