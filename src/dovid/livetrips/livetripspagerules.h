#pragma once

#include "dovid/livetripdata/livetriprecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct Trip;

// What the live page derives from the open trips; no widgets, so each rule is testable alone.

// ---- List rows -----------------------------------------------------------------------

// The trimmed plate; none when absent or blank.
std::optional<QString> liveRowPlateText(const LiveTrip &trip);
// The vehicle's name as received, "Fahrzeug" when it is empty.
QString liveRowVehicleTitle(const LiveTrip &trip);
// The trimmed driver name, "Fahrer unbekannt" when absent or blank.
QString liveTripDriverText(const LiveTrip &trip);
// "Live", "GPS veraltet", "Warte auf Positionsdaten" or the server's status text.
QString liveRowStatusText(const LiveTrip &trip);
// The status, and with a valid position the place and the age: "Live · Berlin · vor 42 s".
QString liveRowDetailText(const LiveTrip &trip, const std::optional<QString> &placeName);
enum class LiveDotTone { green, orange, secondary };
LiveDotTone liveRowDotTone(const LiveTrip &trip);

// A place name trimmed; none when missing or blank.
std::optional<QString> trimmedPlaceName(const std::optional<QString> &name);

// ---- Page ----------------------------------------------------------------------------

// The trips with a parsable start first, longest-running on top, then the others by trip id;
// then those whose plate, display name or driver contains the trimmed, lower-cased query.
QList<LiveTrip> filteredLiveTrips(const QList<LiveTrip> &trips, const QString &searchText);

// "5", or "2 / 5" while the search hides some.
QString liveActiveCountText(qsizetype listed, qsizetype shown);

// "Prüfung alle 10 s · Zuletzt aktualisiert vor 12 s · GPS vor 5 s". After a failed refresh
// the positions' age is not known: "GPS nicht verfügbar".
QString liveCheckLineText(const std::optional<QDateTime> &lastSuccessfulRefresh,
                          const QDateTime &now, const QList<LiveTrip> &trips,
                          bool refreshFailed = false);

// The picked trip, else the only trip under way, else none.
std::optional<LiveTrip> liveDisplayedTrip(const QList<LiveTrip> &trips,
                                          std::optional<qint64> focusTripID);

// The track to draw: the store's points when they belong to the focused (else the store's
// selected) trip; else none.
QList<TripLocationPoint> liveMapRoutePoints(std::optional<qint64> focusTripID,
                                            std::optional<qint64> selectedTripID,
                                            std::optional<qint64> routeTripID,
                                            const QList<TripLocationPoint> &routePoints);

qsizetype livePositionedTripCount(const QList<LiveTrip> &trips);

// "1 Fahrt wartet auf die erste Position", "3 Fahrten warten auf die erste Position".
QString liveWaitingCountText(qsizetype trips);

// "1 Fahrt", else the count (at most 5) and " Fahrten".
QString liveFinishedCountText(qsizetype trips);

// Where the map without positions looks, and how wide.
struct LivePlaceholderRegion {
  MapCoordinate center;
  double spanMeters = 0;
  bool operator==(const LivePlaceholderRegion &) const = default;
};
// The computer's location (20 km), else the dashboard map's stored centre (at least 20 km),
// else the middle of Germany (900 km). A stored centre that is NaN or invalid does not count.
LivePlaceholderRegion livePlaceholderRegion(const std::optional<MapCoordinate> &reference,
                                            double storedLatitude, double storedLongitude,
                                            double storedSpanMeters);

// ---- Detail panel --------------------------------------------------------------------

// "07:55" today, else "04.03.2025 07:55"; "—" without a parsable start.
QString liveDetailStartText(const LiveTrip &trip, const QDateTime &now);
// The running time to `now`; "—" without a parsable start.
QString liveDetailDurationText(const LiveTrip &trip, const QDateTime &now);
// The state word, and with a valid position the place and the age.
QString liveGpsDetailText(const LiveTrip &trip, const std::optional<QString> &placeName);
// The speed, else "Keine Daten"; `missing` tells whether there is no speed at all.
QString liveDetailSpeedText(const LiveTrip &trip, bool *missing = nullptr);
// "Start → Halt → Ziel" in short place names; "—" without a record or without any name.
QString liveDetailRouteText(const std::optional<Trip> &trip);
