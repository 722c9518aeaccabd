/*
 * Turns a trip's raw location points into what the map draws. prepareTrack sorts the points, drops
 * invalid coordinates, prefers the accurate ones and then takes two paths from that one working
 * list: a capped position list, and line segments cut at gaps and thinned separately. Cutting
 * happens on the unthinned points, because thinning first would widen the gaps between neighbours
 * and could cause false cuts.
 */
#include "dovid/trips/trackpreparation.h"

#include "dovid/common/fleettrack.h"
#include "dovid/common/serverdates.h"

#include <cmath>

namespace {

constexpr qsizetype kDisplayCap = 2000;
constexpr qsizetype kSegmentBudget = 2000;
constexpr double kAccuracyLimit = 50;

qsizetype stepFor(qsizetype count, qsizetype maxCount) {
  // 5000 points with a cap of 2000: 4999 / 1999 rounds up to 3, so indices 0, 3 … 4998 are kept
  // plus the last, 1668 in total. maxCount must be above 1, or this divides by zero.
  const auto step = static_cast<qsizetype>(std::ceil(double(count - 1) / double(maxCount - 1)));
  return std::max<qsizetype>(step, 1);
}

} // namespace

QList<TripLocationPoint> thinTrackPoints(const QList<TripLocationPoint> &points) {
  const qsizetype n = points.size();
  if (n <= kDisplayCap) return points;
  const qsizetype step = stepFor(n, kDisplayCap);
  QList<TripLocationPoint> result;
  for (qsizetype i = 0; i < n; i += step)
    result.append(points.at(i));
  if (result.last().sequenceNo != points.last().sequenceNo) result.append(points.last());
  return result;
}

QList<MapCoordinate> thinCoordinates(const QList<MapCoordinate> &coordinates, qsizetype maxCount) {
  const qsizetype n = coordinates.size();
  if (maxCount < 2 || maxCount >= n) return coordinates;
  const qsizetype step = stepFor(n, maxCount);
  QList<MapCoordinate> result;
  for (qsizetype i = 0; i < n; i += step)
    result.append(coordinates.at(i));
  if (!(result.last() == coordinates.last())) result.append(coordinates.last());
  return result;
}

PreparedTrack prepareTrack(const QList<TripLocationPoint> &received) {
  QList<TripLocationPoint> sorted = received;
  sortTripLocationPoints(sorted);

  QList<TripLocationPoint> valid, accurate;
  for (const TripLocationPoint &point : sorted) {
    if (!isValidCoordinate(point.latitude, point.longitude)) continue;
    valid.append(point);
    // "Not above the limit": an accuracy that is not a number counts as accurate.
    if (!point.accuracyM || !(*point.accuracyM > kAccuracyLimit)) accurate.append(point);
  }
  // The accuracy filter applies while at least two accurate points remain; otherwise the valid
  // ones are used, so a lone inaccurate point still appears.
  const QList<TripLocationPoint> &working =
      valid.size() >= 2 ? (accurate.size() >= 2 ? accurate : valid)
                        : (accurate.size() < valid.size() ? valid : accurate);

  PreparedTrack track;
  const QList<TripLocationPoint> capped = thinTrackPoints(working);
  for (const TripLocationPoint &point : capped)
    track.displayCoordinates.append({point.latitude, point.longitude});

  QList<FleetTrackPoint> trackPoints;
  trackPoints.reserve(working.size());
  for (const TripLocationPoint &point : working)
    trackPoints.append({{point.latitude, point.longitude}, parseServerDate(point.recordedAt)});
  for (const auto &[start, end] : fleetTrackSegments(trackPoints)) {
    const qsizetype count = end - start;
    if (count < 2) continue;
    // A segment of 1500 out of 6000 working points gets 1500 * 2000 / 6000 = 500. The floor of 2
    // matters because thinCoordinates returns the list unthinned below that.
    const qsizetype budget = std::max<qsizetype>(2, count * kSegmentBudget / working.size());
    QList<MapCoordinate> coordinates;
    coordinates.reserve(count);
    for (qsizetype i = start; i < end; ++i)
      coordinates.append(trackPoints.at(i).coordinate);
    track.displaySegments.append(thinCoordinates(coordinates, budget));
  }

  if (!working.isEmpty()) track.lastSpeedKmh = working.last().speedKmh;
  if (!capped.isEmpty()) track.lastRecordedAtText = capped.last().recordedAt;
  return track;
}
