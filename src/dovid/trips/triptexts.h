#pragma once

#include "dovid/tripdata/trip.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

// The texts and rules of the trips page, its rows and the trip detail: pure functions of the
// records.
namespace triptexts {

enum class TripStatus { openDamage, finished, running };

// Open damage before finished before running.
TripStatus tripStatus(const Trip &trip);
QString statusLabel(TripStatus status); // "Schaden offen", "Beendet", "Unterwegs"

// end − start, 0 when below 1; none while there is no end mileage. Never overflows: a
// difference past the 64-bit range counts as the largest value.
std::optional<qint64> drivenKilometres(const Trip &trip);
// The digits of the current locale with grouping, "1.234".
QString groupedNumber(qint64 value);

// Key figure "Strecke": "Unterwegs" or "<d> km"; detail "<start> → <end or —> km".
QString distanceValue(const Trip &trip);
QString distanceDetail(const Trip &trip);

// "Unterwegs" while running, "—" when a time does not read, else "<h> h <m> min" / "<m> min".
QString tripDurationText(const Trip &trip, const QTimeZone &zone = QTimeZone::systemTimeZone());
QString durationDetail(const Trip &trip); // "abgeschlossen", "Fahrt läuft"

QString purposeValue(const Trip &trip);  // the purpose as stored unless empty, else "Dienstfahrt"
QString purposeDetail(const Trip &trip); // "<n> Mitfahrende"

struct RouteRow {
  QString title;
  QString value;
  std::optional<QString> detail;
  bool operator==(const RouteRow &) const = default;
};
// Start, the stopover when there is one, destination.
QList<RouteRow> routeRows(const Trip &trip, const QTimeZone &zone = QTimeZone::systemTimeZone());

// "1 Eintrag", "<n> Einträge"; nothing while loading, after an error or without entries.
std::optional<QString> damageCountMeta(bool isLoading, const std::optional<QString> &error,
                                       qsizetype count);

// The delete confirmation's message; nothing without a trip.
std::optional<QString> deleteTripMessage(const std::optional<Trip> &trip,
                                         const QTimeZone &zone = QTimeZone::systemTimeZone());

// ---- Trip list row ----

using PlaceNormalizer = std::function<std::optional<QString>(const std::optional<QString> &)>;
// "Start → Ziel" with "Start unbekannt", and "Ziel unbekannt" or (running) "Fahrt läuft".
QString rowRouteText(const Trip &trip, const PlaceNormalizer &normalize);
// The purpose or "Dienstfahrt", then "mit Zwischenziel" when there is a stopover.
QString rowPurposeText(const Trip &trip);
// "—" without end mileage, else "<n> km".
QString rowDistanceText(const Trip &trip);
QString statusHelpText(TripStatus status);

// ---- Damage cards ----

QString
damageTypeTitle(const QString &damageType); // "Außenschaden", "Technischer Schaden", "Schaden"
QString damageTypeSymbol(const QString &damageType);
QString reporterText(const std::optional<QString> &reportedBy);
// The file name of an opened damage photo: "Schaden-<id>.png" for PNG bytes, else ".jpg".
QString damagePhotoFileName(qint64 damageID, const QByteArray &bytes);

// ---- Trips page ----

// Sum of the driven kilometres of the loaded trips (saturating).
qint64 loadedKilometres(const QList<Trip> &trips);
int activeTripCount(const QList<Trip> &trips);
// "Keine Fahrten geladen", "12.345 km · letzte 20 Fahrten", "48 km · letzte Fahrt".
QString loadedTripsMetaText(const QList<Trip> &trips);
// "12 Fahrten geladen · neueste zuerst", "3 von 12 Fahrten geladen angezeigt · neueste zuerst".
QString listFooterText(qsizetype loaded, qsizetype shown);

} // namespace triptexts
