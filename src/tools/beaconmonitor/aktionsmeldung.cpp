/*
 * Offers each failure to the sign-in first and returns text only if unclaimed.
 */
#include "tools/beaconmonitor/aktionsmeldung.h"

#include "tools/client/toolsanmeldung.h"

std::optional<QString> verwaltungsFehler(ToolsAnmeldung &anmeldung, const ToolsAPIFehler &fehler) {
  if (anmeldung.expireOnRefusal(fehler)) return std::nullopt;
  return fehler.meldung();
}
