#pragma once

#include "designkit/apptheme.h"
#include "tools/model/schaden.h"

class ToolsAnmeldung;

// How the damage pages name and colour a damage's state and severity.
namespace schadentexte {

QString statusText(SchadenStatus status);
ThemeColor statusFarbe(SchadenStatus status);
// "exclamationmark.circle", "wrench.adjustable", "checkmark.circle", "xmark.circle".
QString statusSymbol(SchadenStatus status);
QString schwereText(SchadenSchwere schwere);
ThemeColor schwereFarbe(SchadenSchwere schwere);
QString filterText(SchadenFilter filter);
QList<SchadenFilter> alleFilter();
QList<SchadenStatus> alleStatus();

// Signed in with the right to manage tools.
bool darfVerwalten(const ToolsAnmeldung &anmeldung);

} // namespace schadentexte
