#pragma once

#include "dovid/livetripdata/livetriprecords.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// Texts of a roster row and of a trip's one-line live status.

// The vehicle's name as received, else "Fahrzeug <id>".
QString fleetVehicleDisplayName(const LiveTrip &trip);
// "<plate> · <driver>" with "Fahrer unbekannt" for a missing or blank driver; the plate only
// when it is present and not empty.
QString fleetRosterSubtitle(const LiveTrip &trip);
// The time since the start ("1 h 5 min"); none when the start does not parse.
std::optional<QString> fleetRosterDuration(const LiveTrip &trip, const QDateTime &now);
// "START 08:15"; none when the start does not parse.
std::optional<QString> fleetRosterStartTitle(const LiveTrip &trip,
                                             const QLocale &locale = QLocale());
// A place text trimmed; none when blank.
std::optional<QString> fleetRosterPlace(const std::optional<QString> &text);
// The live state and, where it has one, the detail: "Live · München · vor 1 min".
QString fleetTripStatusLineText(const LiveTrip &trip, const std::optional<QString> &placeName);
