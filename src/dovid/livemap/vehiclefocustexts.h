#pragma once

#include "designkit/apptheme.h"
#include "dovid/common/tripsummaries.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QLocale>
#include <QString>
#include <optional>

// What the dashboard's card of the one vehicle under way shows, derived afresh from the open
// trip and what the window knows about it. No widgets, so every rule is testable alone.
namespace VehicleFocus {

// Every absent value of the card.
inline const QString kMissing = QStringLiteral("—");
// The speed when there is none.
inline const QString kNoSpeed = QStringLiteral("Keine Daten");
inline const QString kWaitingForPosition = QStringLiteral("Warte auf Positionsdaten");

// Waiting and unknown are neutral, live is active, stale a warning.
TelmokarStatus tone(LiveTripStatus status);
// Green, orange or the secondary grey of the status dot.
const ThemeColor &toneDotColor(TelmokarStatus tone);
// The label's colour: as the dot, but the muted grey where the dot is neutral.
const ThemeColor &toneTextColor(TelmokarStatus tone);

// "Warte auf Positionsdaten", "Live", "Positionsdaten veraltet", else the server's status.
QString liveLabel(const LiveTrip &trip);

// A valid coordinate that is not exactly (0, 0): that point is no position anywhere in the
// program.
bool hasUsablePosition(const LiveTrip &trip);

// "München · aktuelle Position vor 12 s" (a blank place counts as none),
// "Letzte Position vor 5 min",
// "Aktuelle Position —" without an age, "Warte auf Positionsdaten" without a position.
QString positionText(const LiveTrip &trip, const std::optional<QString> &placeName);

// The trimmed plate; none when absent or blank.
std::optional<QString> plateText(const LiveTrip &trip);
// The trimmed driver name, else "Fahrer unbekannt".
QString driverText(const LiveTrip &trip);

// The start's time of day in the locale's short style ("08:15"), in the clock's zone.
QString startTimeText(const LiveTrip &trip, const platform::DayClock &clock = {},
                      const QLocale &locale = QLocale());
// The trimmed start place and destination of the logbook trip.
QString startLocationText(const std::optional<Trip> &detail);
QString destinationText(const std::optional<Trip> &detail);

// The running time up to the clock's now; a start in the future counts as "0 min".
QString durationText(const LiveTrip &trip, const platform::DayClock &clock = {});
// "48 km/h", else "Keine Daten".
QString speedText(const LiveTrip &trip);
// Whether a facts value stands for nothing known (drawn in the quiet colour).
bool isMissingFact(const QString &value);

// "1 Fahrt · km nach Fahrtende", "3 Fahrten · 1.234 km (ohne laufende Fahrt)", "—" without
// figures.
QString dayStatsText(const std::optional<FleetVehicleDayStats> &stats,
                     const QLocale &locale = QLocale());

} // namespace VehicleFocus
