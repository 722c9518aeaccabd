/*
 * Turns trip and damage records into the German texts of the trips page and the trip detail.
 * drivenKilometres is the base of the distance texts and of the total in the list's head, so its
 * clamping applies to them all. Optional fields may be missing or blank, and each text has its own
 * placeholder for that. Nothing is stored here, but grouped numbers depend on the default locale
 * and times on the zone passed in.
 */
#include "dovid/trips/triptexts.h"

#include "dovid/common/serverdates.h"
#include "dovid/common/texthelpers.h"

#include <QLocale>
#include <limits>

namespace triptexts {

// The order of the checks is the rule: a running trip with an open damage shows as "Schaden
// offen", not "Unterwegs". activeTripCount asks isRunning instead and still counts that trip as
// under way.
TripStatus tripStatus(const Trip &trip) {
  if (trip.hasOpenDamageFlag()) return TripStatus::openDamage;
  if (!trip.isRunning()) return TripStatus::finished;
  return TripStatus::running;
}

QString statusLabel(TripStatus status) {
  switch (status) {
  case TripStatus::openDamage:
    return QStringLiteral("Schaden offen");
  case TripStatus::finished:
    return QStringLiteral("Beendet");
  case TripStatus::running:
    break;
  }
  return QStringLiteral("Unterwegs");
}

// Only the open damage gets a full sentence; the other states repeat their label.
QString statusHelpText(TripStatus status) {
  return status == TripStatus::openDamage ? QStringLiteral("Zu dieser Fahrt ist ein Schaden offen.")
                                          : statusLabel(status);
}

std::optional<qint64> drivenKilometres(const Trip &trip) {
  if (!trip.endMileage) return std::nullopt;
  // On overflow the builtin stores a wrapped difference, whose sign cannot be used, so the two
  // operands are compared instead.
  qint64 difference = 0;
  // Server numbers can be anything: a difference past the range is as far as it goes.
  if (__builtin_sub_overflow(*trip.endMileage, trip.startMileage, &difference))
    return *trip.endMileage > trip.startMileage ? std::numeric_limits<qint64>::max() : 0;
  // An end below the start counts as no distance: 12300 − 12345 = −45 gives 0, so a mistyped
  // mileage cannot lower the total.
  return difference < 1 ? 0 : difference;
}

QString groupedNumber(qint64 value) {
  return QLocale().toString(value);
}

QString distanceValue(const Trip &trip) {
  const auto km = drivenKilometres(trip);
  if (!km) return QStringLiteral("Unterwegs");
  return groupedNumber(*km) + QStringLiteral(" km");
}

// With 12000 and 12048 a German locale gives "12.000 → 12.048 km"; without an end mileage it reads
// "12.000 → — km".
QString distanceDetail(const Trip &trip) {
  return groupedNumber(trip.startMileage) + QStringLiteral(" → ") +
         (trip.endMileage ? groupedNumber(*trip.endMileage) : QStringLiteral("—")) +
         QStringLiteral(" km");
}

QString tripDurationText(const Trip &trip, const QTimeZone &zone) {
  if (!trip.finishedAt) return QStringLiteral("Unterwegs");
  // The same reader as the displayed times, so a time that is shown also has a duration.
  const auto start = parseServerDate(trip.startedAt, zone);
  const auto end = parseServerDate(trip.finishedAt, zone);
  if (!start || !end) return QStringLiteral("—");
  qint64 seconds = start->secsTo(*end);
  // An end before the start, as with clocks that disagree, reads as "0 min" and not as a negative
  // time.
  if (seconds < 1) seconds = 0;
  // Leftover seconds are cut, not rounded. 5430 s leave 1830 s after the full hour, so the text is
  // "1 h 30 min"; 3599 s give "59 min".
  const qint64 minutes = (seconds % 3600) / 60;
  if (seconds >= 3600) return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(minutes);
  return QStringLiteral("%1 min").arg(minutes);
}

QString durationDetail(const Trip &trip) {
  return trip.isRunning() ? QStringLiteral("Fahrt läuft") : QStringLiteral("abgeschlossen");
}

// Only an empty purpose is replaced. One made of blanks is shown as stored here, while
// rowPurposeText trims it and falls back to "Dienstfahrt".
QString purposeValue(const Trip &trip) {
  return trip.purpose && !trip.purpose->isEmpty() ? *trip.purpose : QStringLiteral("Dienstfahrt");
}

QString purposeDetail(const Trip &trip) {
  return QStringLiteral("%1 Mitfahrende").arg(trip.passengers);
}

// Gives two rows, or three with a stopover. Start and destination keep their row even when blank,
// with a placeholder as value; a blank stopover gets none. The stopover row has no time.
QList<RouteRow> routeRows(const Trip &trip, const QTimeZone &zone) {
  const QString none = QStringLiteral("Nicht eingetragen");
  QList<RouteRow> rows;
  rows.append({QStringLiteral("Start"), trimmedNonEmpty(trip.startLocation).value_or(none),
               formatServerDateTime(trip.startedAt, zone)});
  if (const auto stopover = trimmedNonEmpty(trip.stopover))
    rows.append({QStringLiteral("Zwischenziel"), *stopover, std::nullopt});
  rows.append({QStringLiteral("Ziel"), trimmedNonEmpty(trip.destination).value_or(none),
               trip.finishedAt ? formatServerDateTime(*trip.finishedAt, zone)
                               : QStringLiteral("Noch unterwegs")});
  return rows;
}

// Loading and errors are tested before the count, because a count from such a state says nothing
// about the trip.
std::optional<QString> damageCountMeta(bool isLoading, const std::optional<QString> &error,
                                       qsizetype count) {
  if (isLoading || error || count == 0) return std::nullopt;
  if (count == 1) return QStringLiteral("1 Eintrag");
  return QStringLiteral("%1 Einträge").arg(count);
}

std::optional<QString> deleteTripMessage(const std::optional<Trip> &trip, const QTimeZone &zone) {
  if (!trip) return std::nullopt;
  return trip->vehicleName + QStringLiteral(" – ") + trip->licensePlate + QLatin1Char('\n') +
         formatServerDateTime(trip->startedAt, zone) +
         QStringLiteral("\n\nDiese Fahrt wird dauerhaft gelöscht. Dieser Vorgang kann nicht "
                        "rückgängig gemacht werden.");
}

// `normalize` decides which places count as unknown by returning nothing for them. It must hold a
// function, since calling an empty std::function throws.
QString rowRouteText(const Trip &trip, const PlaceNormalizer &normalize) {
  const QString start = normalize(trip.startLocation).value_or(QStringLiteral("Start unbekannt"));
  const QString end = normalize(trip.destination)
                          .value_or(trip.isRunning() ? QStringLiteral("Fahrt läuft")
                                                     : QStringLiteral("Ziel unbekannt"));
  return start + QStringLiteral(" → ") + end;
}

QString rowPurposeText(const Trip &trip) {
  QString text = trimmedNonEmpty(trip.purpose).value_or(QStringLiteral("Dienstfahrt"));
  if (trimmedNonEmpty(trip.stopover)) text += QStringLiteral(" · mit Zwischenziel");
  return text;
}

// Same figure as distanceValue, but a trip without end mileage gets a dash here instead of
// "Unterwegs".
QString rowDistanceText(const Trip &trip) {
  const auto km = drivenKilometres(trip);
  return km ? groupedNumber(*km) + QStringLiteral(" km") : QStringLiteral("—");
}

// Unknown types fall back to the general "Schaden", so a new type from the server still gets a
// title.
QString damageTypeTitle(const QString &damageType) {
  if (damageType == u"exterior") return QStringLiteral("Außenschaden");
  if (damageType == u"technical") return QStringLiteral("Technischer Schaden");
  return QStringLiteral("Schaden");
}

QString damageTypeSymbol(const QString &damageType) {
  return damageType == u"technical" ? QStringLiteral("wrench.and.screwdriver.fill")
                                    : QStringLiteral("car.side.rear.open");
}

// Trimming only tests for blank text; a real name is returned exactly as stored.
QString reporterText(const std::optional<QString> &reportedBy) {
  return reportedBy && !reportedBy->trimmed().isEmpty() ? *reportedBy
                                                        : QStringLiteral("Nicht angegeben");
}

QString damagePhotoFileName(qint64 damageID, const QByteArray &bytes) {
  // A PNG keeps its own type, so the viewer that opens it is not misled by the name.
  const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
  return QStringLiteral("Schaden-%1.%2").arg(damageID).arg(png ? u"png" : u"jpg");
}

// Trips without an end mileage add 0. Since no summand is negative, an overflow can only go
// upwards, and the largest value is the right stop.
qint64 loadedKilometres(const QList<Trip> &trips) {
  qint64 sum = 0;
  for (const Trip &trip : trips) {
    const qint64 km = drivenKilometres(trip).value_or(0);
    if (__builtin_add_overflow(sum, km, &sum)) return std::numeric_limits<qint64>::max();
  }
  return sum;
}

int activeTripCount(const QList<Trip> &trips) {
  int count = 0;
  for (const Trip &trip : trips)
    if (trip.isRunning()) ++count;
  return count;
}

// The number of trips includes those still under way, though they add no distance: a single
// running trip reads "0 km · letzte Fahrt".
QString loadedTripsMetaText(const QList<Trip> &trips) {
  if (trips.isEmpty()) return QStringLiteral("Keine Fahrten geladen");
  const QString tail = trips.size() == 1 ? QStringLiteral("letzte Fahrt")
                                         : QStringLiteral("letzte %1 Fahrten").arg(trips.size());
  return groupedNumber(loadedKilometres(trips)) + QStringLiteral(" km · ") + tail;
}

// Singular or plural follows the loaded count, not the shown one: 0 shown of 1 loaded gives "0 von
// 1 Fahrt geladen angezeigt · neueste zuerst".
QString listFooterText(qsizetype loaded, qsizetype shown) {
  const QString head = loaded == 1 ? QStringLiteral("1 Fahrt geladen")
                                   : QStringLiteral("%1 Fahrten geladen").arg(loaded);
  if (shown == loaded) return head + QStringLiteral(" · neueste zuerst");
  return QStringLiteral("%1 von ").arg(shown) + head +
         QStringLiteral(" angezeigt · neueste zuerst");
}

} // namespace triptexts
