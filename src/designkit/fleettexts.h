#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Short texts shared by the Dovid pages.

// "0 min" … "59 min", "1 h", "1 h 1 min": whole minutes between two instants, truncated;
// an end before the start counts as 0.
QString fleetDurationText(const QDateTime &start, const QDateTime &end);

// Up to two upper-case initials of a name for an avatar: the first characters of its first
// two words (split at blanks). None without a name.
std::optional<QString> fleetInitialsText(const std::optional<QString> &name);
