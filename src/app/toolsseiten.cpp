#include "app/toolsseiten.h"

#include "tools/client/toolsanmeldung.h"

void toolsSeitenEintragen(ToolsUmgebung &umgebung, ToolsAnmeldung &anmeldung) {
  umgebung.bereichSeite = [&anmeldung](ToolsBereich bereich) -> QWidget * {
    Q_UNUSED(anmeldung);
    switch (bereich) {
    default:
      return nullptr;
    }
  };
}
