#include "app/toolsseiten.h"

#include "tools/beaconmonitor/beaconueberwachungview.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/staff/mitarbeiterview.h"
#include "tools/staff/standorteview.h"

void toolsSeitenEintragen(ToolsUmgebung &umgebung, ToolsAnmeldung &anmeldung) {
  umgebung.bereichSeite = [&anmeldung](ToolsBereich bereich) -> QWidget * {
    switch (bereich) {
    case ToolsBereich::mitarbeiter:
      return mitarbeiterview::seite(anmeldung);
    case ToolsBereich::standorte:
      // The tool detail and photo come with the inventory pages; until then rows open nothing.
      return standorteview::seite(anmeldung, WerkzeugAnsichten{});
    case ToolsBereich::beacons:
      return new BeaconUeberwachungView(anmeldung);
    default:
      return nullptr;
    }
  };
}
