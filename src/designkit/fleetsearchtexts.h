#pragma once

#include "designkit/fleetheadercontrols.h"

#include <QString>

// The line under a search hit's title: its category, " · " and its subtitle; the category alone
// when the subtitle only repeats it.
QString fleetSearchDetailLine(const FleetSearchResult &result);
