#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/mainwindow/searchfacts.h"

#include <QList>
#include <QString>
#include <optional>

// True when `text` contains `query`, case-insensitively and with canonically equivalent
// sequences treated as equal; diacritics count.
bool fleetSearchMatches(const std::optional<QString> &text, const QString &query);

// The hits for the search text: live trips, vehicles, up to four drivers, then one result for
// trips by route or purpose; at most eight in all.
QList<FleetSearchResult> fleetSearchResults(const QString &searchText,
                                            const FleetSearchInput &input);

// The bell's colour: neutral without reminders, overdue when an action item asks to act now,
// else warning.
TelmokarStatus notificationStatus(int notificationCount, bool hasActNowItem);
