#pragma once

#include "tools/common/toolsumgebung.h"

class ToolsAnmeldung;

// Fills the Tools window's page builders with the section pages. The pages stand above the
// window in the layers, so the application wires them in here.
void toolsSeitenEintragen(ToolsUmgebung &umgebung, ToolsAnmeldung &anmeldung);
