/*
 * Stores functions in the environment that build a section page or an archive list each time they
 * are called; no page is built while they are being stored. Each of them hands the sign-in object
 * on to what it builds. They hold that object by reference, so it must outlive the environment's
 * use of them. The tool card is shared by the tool list, the archive and the locations, so a
 * tool's page is put together the same way from each.
 */
#include "app/toolsseiten.h"

#include "app/maintenancereminders.h"
#include "tools/beaconmonitor/beaconueberwachungview.h"
#include "tools/cases/kofferlisteview.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/schaedenlisteview.h"
#include "tools/damages/werkzeugdetailview.h"
#include "tools/inventory/objektbildview.h"
#include "tools/inventory/werkzeugdetailmac.h"
#include "tools/inventory/werkzeuglisteview.h"
#include "tools/issuing/ausgabenlisteview.h"
#include "tools/maintenance/wartunglisteview.h"
#include "tools/reports/berichteinhalt.h"
#include "tools/staff/mitarbeiterview.h"
#include "tools/staff/standorteview.h"

void toolsSeitenEintragen(ToolsUmgebung &umgebung, ToolsAnmeldung &anmeldung) {
  // A tool's page shows the damages subsystem's detail card.
  const WerkzeugKartenBauer werkzeugKarte = [&anmeldung](const Werkzeug &werkzeug) -> QWidget * {
    return new WerkzeugDetailView(werkzeug, anmeldung);
  };
  // A location's tool rows open the same tool page and show the same photo as the tool list.
  WerkzeugAnsichten werkzeugAnsichten;
  werkzeugAnsichten.detail = [&anmeldung, werkzeugKarte](const Werkzeug &werkzeug,
                                                         std::function<void()> onGeaendert) {
    return new WerkzeugDetailMac(werkzeug, anmeldung, werkzeugKarte, std::move(onGeaendert));
  };
  werkzeugAnsichten.bild = [&anmeldung](qint64 werkzeugID) -> QWidget * {
    return new WerkzeugBildView(werkzeugID, ObjektBildView::Groesse::kompakt, anmeldung);
  };
  // The card and the tool views are copied into the builder, because it runs after this function
  // has returned and its locals are gone.
  umgebung.bereichSeite = [&anmeldung, werkzeugKarte,
                           werkzeugAnsichten](ToolsBereich bereich) -> QWidget * {
    switch (bereich) {
    case ToolsBereich::werkzeuge:
      // The flag is false here and true in archivWerkzeugListe below: one list class serves both
      // the section and the archive.
      return new ToolsSeite(bereich, true, new WerkzeugListeView(false, anmeldung, werkzeugKarte));
    case ToolsBereich::mitarbeiter:
      return mitarbeiterview::seite(anmeldung);
    case ToolsBereich::standorte:
      return standorteview::seite(anmeldung, werkzeugAnsichten);
    case ToolsBereich::beacons:
      return new BeaconUeberwachungView(anmeldung);
    case ToolsBereich::ausgabe:
      return new ToolsSeite(bereich, true, new AusgabenListeView(anmeldung));
    case ToolsBereich::schaeden:
      return schaedenview::seite(anmeldung);
    case ToolsBereich::wartung:
      return wartungview::seite(anmeldung, &wartungsErinnerungen());
    case ToolsBereich::koffer:
      return kofferview::seite(anmeldung);
    case ToolsBereich::berichte:
      return new BerichteView(anmeldung);
    default:
      // A section without a case above has no page, so the caller must be ready for null.
      return nullptr;
    }
  };
  umgebung.archivWerkzeugListe = [&anmeldung, werkzeugKarte]() -> QWidget * {
    return new WerkzeugListeView(true, anmeldung, werkzeugKarte);
  };
  umgebung.archivKofferListe = [&anmeldung]() -> QWidget * {
    return new KofferListeView(true, anmeldung);
  };
}
