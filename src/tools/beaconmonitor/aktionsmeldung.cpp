#include "tools/beaconmonitor/aktionsmeldung.h"

#include "tools/client/toolsanmeldung.h"

std::optional<QString> verwaltungsFehler(ToolsAnmeldung &anmeldung, const ToolsAPIFehler &fehler) {
  if (fehler.art == ToolsAPIFehler::Art::nichtAngemeldet) return anmeldung.fehlerText(fehler);
  return fehler.meldung();
}
