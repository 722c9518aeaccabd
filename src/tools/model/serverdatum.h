#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The tools service's days and moments: texts in German time (Europe/Berlin) whatever the
// machine's zone; texts shown to the user in German notation in the machine's zone.

// Europe/Berlin, or the machine's zone where the system does not know it; fixed for the process.
const QTimeZone &serverZeitzone();

// "yyyy-MM-dd HH:mm:ss" read from the first 19 characters, in the server zone.
std::optional<QDateTime> serverZeitpunkt(const std::optional<QString> &text);
// Midnight of a "yyyy-MM-dd" day in the server zone; anything around the day fails.
std::optional<QDateTime> serverDatum(const std::optional<QString> &text);
// The server-zone day of a moment, "yyyy-MM-dd".
QString serverDatumText(const QDateTime &moment);

// Writes a moment with a pattern in the machine's current zone, locale de_DE.
QString anzeigeText(const QDateTime &moment, const QString &format);
// Reads a text with a pattern in the machine's current zone, locale de_DE.
std::optional<QDateTime> anzeigeLesen(const QString &text, const QString &format);

// "dd.MM.yyyy" of a server day or timestamp text; "–" when absent; unreadable texts unchanged.
QString datumAnzeige(const std::optional<QString> &text);
// "dd.MM.yyyy, HH:mm" of a server timestamp text; shorter texts go to datumAnzeige.
QString zeitpunktAnzeige(const std::optional<QString> &text);

// The first `anzahl` user-perceived characters, or nothing when the text is shorter.
std::optional<QString> ersteZeichen(const QString &text, qsizetype anzahl);
