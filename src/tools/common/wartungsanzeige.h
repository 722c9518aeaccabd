#pragma once

#include "designkit/apptheme.h"
#include "tools/model/wartung.h"

#include <QString>

// How a maintenance plan is drawn wherever plans are listed.

// Red when overdue, orange when due, green otherwise.
ThemeColor faelligkeitFarbe(Faelligkeit faelligkeit);

// The symbol of a plan's kind: a wrench for a maintenance, a seal for an inspection.
QString wartungsSymbol(WartungsArt art);
