#pragma once

#include "dovid/livemap/fleetmaplayout.h"
#include "dovid/livemap/fleetmapmodel.h"
#include "dovid/livemap/fleetplacenamestore.h"
#include "dovid/livetripdata/livetriprecords.h"

#include <QList>
#include <QString>
#include <optional>

// What the live map derives from the open trips it is handed: the texts of a trip, the pins
// with their texts, and the words of the markers, clusters, badge and list.

// The trimmed plate, else "Fzg <vehicle id>".
QString fleetPlateText(const LiveTrip &trip);
// The trimmed driver name; none when missing or blank.
std::optional<QString> fleetDriverText(const LiveTrip &trip);
// "<plate> · <driver>", or the plate alone.
QString fleetPlateDriverText(const LiveTrip &trip);
// "Warte auf Positionsdaten", "Live", "Positionsdaten veraltet", or the raw status.
QString fleetStatusWord(const LiveTrip &trip);
// The age of a stale position ("vor 3 min"); none in every other state.
std::optional<QString> fleetStaleAgeText(const LiveTrip &trip);
// "<plate> · <vehicle name> · <status word>".
QString fleetMarkerTooltip(const LiveTrip &trip);

// One pin per trip with a usable position, in trip order.
QList<FleetMapPin> fleetMapPins(const QList<LiveTrip> &trips);
// Every pin's trip id and position, in pin order.
QString fleetPinSignature(const QList<FleetMapPin> &pins);
QList<qint64> fleetPinIDs(const QList<FleetMapPin> &pins);

// The recorded points of the selected route.
QList<FleetRoutePoint> fleetRoutePoints(const QList<TripLocationPoint> &points);

// Texts of a cluster marker ("3 Fahrzeuge"; entries sorted, joined).
QString fleetClusterTitle(qsizetype count);
QString fleetClusterTooltip(QList<QString> entries);
QString fleetClusterAccessibleName(qsizetype count, QList<QString> entries);
// Texts of the nearby badge ("+2").
QString fleetNearbyBadgeText(qsizetype count);
QString fleetNearbyTooltip(qsizetype count, QList<QString> entries);
QString fleetNearbyAccessibleName(qsizetype count);

// The trips of a list popover: each member id that still has a pin (for a repeated id the
// first trip wins), sorted by plate text.
QList<LiveTrip> fleetOpenListMembers(const QList<LiveTrip> &trips, const QList<FleetMapPin> &pins,
                                     const QList<qint64> &memberIDs);

// What the place-name store looks up for the open trips: each trip's last position.
QList<FleetPlaceQuery> fleetPlaceQueries(const QList<LiveTrip> &trips);
