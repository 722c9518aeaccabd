/*
 * Works out where a map of the fleet looks and what its chip says, from the open trips and an area
 * kept in QSettings. situationPosition is the one test that splits the trips into placed and
 * waiting, and the position list, the waiting list and the chip all rest on it. Positions pass
 * through fleetAreaOf into a StoredFleetArea; once write() has stored it, a later read() gives
 * situationWaitingRegion its first choice. Title, dot and detail are worked out separately and
 * joined in situationStatus.
 */
#include "dovid/livemap/situationmap.h"

#include "dovid/common/serverdates.h"
#include "dovid/livemap/dashboardbeaconstatus.h"
#include "dovid/livemap/fleetmapmodel.h"
#include "dovid/livemap/vehiclefocustexts.h"
#include "platform/map/geo.h"

#include <QLocale>
#include <QSettings>
#include <algorithm>
#include <cmath>

namespace {

// Renaming a key makes read() miss the value saved under the old name, as if no area had been
// stored.
const QString kLatitudeKey = QStringLiteral("dashboardSituationMap.lastLatitude");
const QString kLongitudeKey = QStringLiteral("dashboardSituationMap.lastLongitude");
const QString kSpanKey = QStringLiteral("dashboardSituationMap.lastSpanMeters");

// Both limits double as fixed widths in situationWaitingRegion: the minimum around a reference
// location, the maximum for the last fallback.
constexpr double kMinimumSpanMeters = 20000;
constexpr double kMaximumSpanMeters = 900000;
constexpr double kSpanMargin = 1.4;

std::optional<double> finiteNumber(const QSettings &settings, const QString &key) {
  const QVariant value = settings.value(key);
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

void writeFinite(QSettings &settings, const QString &key, double value) {
  // Removing the key matters when an older value exists: left in place, a past latitude would be
  // paired with a newly written longitude.
  if (std::isfinite(value))
    settings.setValue(key, value);
  else
    settings.remove(key);
}

// "48.12": the C locale's point, whatever the user's locale.
QString twoDecimals(double value) {
  // Rounds rather than cuts: 48.1234 and 48.1249 both give "48.12". A step of 0.01 degrees of
  // latitude is about 1.1 km.
  return QString::number(value, 'f', 2);
}

} // namespace

StoredFleetArea StoredFleetArea::read() {
  const QSettings settings;
  StoredFleetArea area;
  // Without a stored value the member's NaN default stays, which center() turns into "no centre".
  area.latitude = finiteNumber(settings, kLatitudeKey).value_or(area.latitude);
  area.longitude = finiteNumber(settings, kLongitudeKey).value_or(area.longitude);
  area.spanMeters = finiteNumber(settings, kSpanKey).value_or(0);
  return area;
}

void StoredFleetArea::write() const {
  QSettings settings;
  writeFinite(settings, kLatitudeKey, latitude);
  writeFinite(settings, kLongitudeKey, longitude);
  writeFinite(settings, kSpanKey, spanMeters);
}

std::optional<MapCoordinate> StoredFleetArea::center() const {
  const MapCoordinate center{latitude, longitude};
  if (!center.isValid()) return std::nullopt; // also NaN
  return center;
}

double StoredFleetArea::shownSpanMeters() const {
  // The finite check is there for infinity, which std::max would pass on. There is no upper limit
  // here, so a stored span above 900 km is used as it is.
  return std::isfinite(spanMeters) ? std::max(kMinimumSpanMeters, spanMeters) : kMinimumSpanMeters;
}

std::optional<MapCoordinate> situationPosition(const LiveTrip &trip) {
  if (!trip.location) return std::nullopt;
  const auto coordinate = trip.location->coordinate();
  // coordinate() has already dropped a half-missing or out-of-range pair, so the second test only
  // has to rule out a valid pair that is no real place.
  if (!coordinate || !isUsableMapCoordinate(*coordinate)) return std::nullopt;
  return coordinate;
}

QList<MapCoordinate> situationPositions(const QList<LiveTrip> &trips) {
  QList<MapCoordinate> positions;
  for (const LiveTrip &trip : trips)
    if (const auto position = situationPosition(trip)) positions << *position;
  return positions;
}

// Uses the same test as situationPositions, so a trip lands in exactly one of the two lists.
QList<LiveTrip> situationWaitingTrips(const QList<LiveTrip> &trips) {
  QList<LiveTrip> waiting;
  for (const LiveTrip &trip : trips)
    if (!situationPosition(trip)) waiting << trip;
  return waiting;
}

// The order counts: the same two positions swapped give a different text.
QString situationPositionSignature(const QList<MapCoordinate> &positions) {
  QStringList parts;
  parts.reserve(positions.size());
  for (const MapCoordinate &position : positions)
    parts << twoDecimals(position.latitude) + QLatin1Char(',') + twoDecimals(position.longitude);
  return parts.join(QLatin1Char('|'));
}

QString situationCountText(qsizetype positions) {
  if (positions == 1) return QStringLiteral("1 Position");
  return QString::number(positions) + QStringLiteral(" Positionen");
}

// The box is fitted with neutral values so that the margin and limits are applied once, at the
// end, and to metres instead of degrees.
std::optional<StoredFleetArea> fleetAreaOf(const QList<MapCoordinate> &positions) {
  using namespace platform::map;
  // The bare bounding box: no margin, no minimum, no cap.
  const auto box = regionFitting(positions, FitRule{1.0, 0.0, 180.0, 360.0});
  if (!box) return std::nullopt;
  const double halfHeight = box->latitudeSpan / 2, halfWidth = box->longitudeSpan / 2;
  const MapCoordinate southWest{box->center.latitude - halfHeight,
                                box->center.longitude - halfWidth};
  const MapCoordinate northEast{box->center.latitude + halfHeight,
                                box->center.longitude + halfWidth};
  // The corners go through map points because the box is in degrees, while the span is needed in
  // metres.
  const double diagonal =
      mapPointDistanceMeters(mapPointForCoordinate(southWest), mapPointForCoordinate(northEast));
  StoredFleetArea area;
  area.latitude = box->center.latitude;
  area.longitude = box->center.longitude;
  // A single position has a diagonal of 0 and gets 20 km. A diagonal of 50 km gives 70 km; 700 km
  // would give 980 km and is held at 900 km.
  area.spanMeters = std::clamp(diagonal * kSpanMargin, kMinimumSpanMeters, kMaximumSpanMeters);
  return area;
}

SituationRegion situationWaitingRegion(const StoredFleetArea &stored,
                                       const std::optional<MapCoordinate> &reference) {
  // The centre decides: a stored span without a valid centre is ignored, and the next choice
  // brings its own width.
  if (const auto center = stored.center()) return {*center, stored.shownSpanMeters()};
  if (reference) return {*reference, kMinimumSpanMeters};
  return {MapCoordinate{51.1657, 10.4515}, kMaximumSpanMeters};
}

// The span is rounded to whole kilometres, so 20,400 m gives "20" and 20,600 m gives "21".
QString passiveMapIdentity(MapCoordinate center, double spanMeters) {
  return twoDecimals(center.latitude) + QLatin1Char(',') + twoDecimals(center.longitude) +
         QLatin1Char(',') + QString::number(spanMeters / 1000, 'f', 0);
}

namespace {

QString title(bool hasLoaded, const std::optional<QString> &errorMessage,
              const QList<LiveTrip> &trips) {
  // An error changes the title only before the first load. Afterwards it reaches the chip through
  // the tooltip alone.
  if (!hasLoaded)
    return errorMessage ? QStringLiteral("Live-Daten nicht erreichbar")
                        : QStringLiteral("Live-Daten werden geladen");
  return trips.isEmpty() ? QStringLiteral("Bereit") : QStringLiteral("GPS wird initialisiert");
}

std::optional<ThemeColor> dot(bool hasLoaded, const QList<LiveTrip> &trips,
                              const QList<LiveTrip> &waiting) {
  if (!hasLoaded) return std::nullopt;
  if (trips.isEmpty()) return AppTheme::Colors::green();
  if (waiting.isEmpty()) return std::nullopt;
  // With several waiting trips the first one sets the colour. It has no position, so liveStatus()
  // goes by the server's word and not by an age.
  return VehicleFocus::toneDotColor(VehicleFocus::tone(waiting.front().liveStatus()));
}

// "Fahrt gestartet 07:45", on another day with the date before the time.
std::optional<QString> startedText(const LiveTrip &trip, const platform::DayClock &clock) {
  const auto start = parseServerDate(trip.startedAt, clock.timeZone());
  if (!start) return std::nullopt;
  const QDateTime local = start->toTimeZone(clock.timeZone());
  QString when = QLocale().toString(local.time(), QLocale::ShortFormat);
  // Both dates must be in the clock's zone: a start at 23:30 UTC falls on the next day at UTC+1,
  // at 00:30.
  if (local.date() != clock.today())
    when = local.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") + when;
  return QStringLiteral("Fahrt gestartet ") + when;
}

std::optional<QString> detail(bool hasLoaded, const QList<LiveTrip> &trips,
                              const QList<LiveTrip> &waiting, const platform::DayClock &clock) {
  if (!hasLoaded) return std::nullopt;
  if (trips.isEmpty()) return QStringLiteral("Positionen erscheinen bei Fahrtbeginn");
  if (waiting.isEmpty()) return std::nullopt;
  if (waiting.size() >= 2)
    return QString::number(waiting.size()) +
           QStringLiteral(" Fahrten warten auf die erste Position");
  // Exactly one trip is waiting here, though others may already have a position.
  const LiveTrip &trip = waiting.front();
  QStringList parts;
  // A missing or unreadable start drops only its own part; the beacon's title then stands alone,
  // without a separator.
  if (const auto started = startedText(trip, clock)) parts << *started;
  parts << DashboardBeaconStatus(trip).title();
  return parts.join(QStringLiteral(" · "));
}

} // namespace

SituationStatus situationStatus(bool hasLoaded, const std::optional<QString> &errorMessage,
                                const QList<LiveTrip> &trips, const platform::DayClock &clock) {
  // Built once and handed to both dot and detail, so the colour and the text speak of the same
  // trips.
  const QList<LiveTrip> waiting = situationWaitingTrips(trips);
  return {title(hasLoaded, errorMessage, trips), dot(hasLoaded, trips, waiting),
          detail(hasLoaded, trips, waiting, clock), errorMessage.value_or(QString())};
}
