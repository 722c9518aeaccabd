#pragma once

#include "designkit/apptheme.h"
#include "tools/model/schaden.h"

#include <optional>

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
// Signed in as a manager, or as the person who reported the damage: the service refuses every
// other photo. `eigenerName` is the signed-in person's name from the profile, when known.
bool darfFotosErgaenzen(const ToolsAnmeldung &anmeldung, const Schaden &schaden,
                        const std::optional<QString> &eigenerName);

} // namespace schadentexte
