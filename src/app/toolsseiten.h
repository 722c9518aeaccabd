#pragma once

#include "tools/common/toolsumgebung.h"

class ToolsAnmeldung;

namespace platform {
class LocalReminders;
}

// Fills the Tools window's page builders with the section pages. The pages stand above the
// window in the layers, so the application wires them in here.
void toolsSeitenEintragen(ToolsUmgebung &umgebung, ToolsAnmeldung &anmeldung);

// The reminders of due maintenance on this desktop: made once, they live as long as the program.
platform::LocalReminders &wartungsErinnerungen();
// Shows what came due while the program was closed, and removes the pending maintenance
// reminders when Tools signs out: they name this account's tools.
void wartungsErinnerungenStarten(ToolsAnmeldung &anmeldung);
