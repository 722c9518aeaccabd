#pragma once

#include <functional>

class ToolsAnmeldung;

namespace platform {
class LocalReminders;
}

// The reminders of due maintenance on this desktop: made once, they live as long as the program.
platform::LocalReminders &wartungsErinnerungen();
// Removes the pending maintenance reminders through `entfernen` when Tools signs out and with
// every wipe of the account's local data: they name this account's tools.
void wartungsErinnerungenStarten(ToolsAnmeldung &anmeldung,
                                 std::function<void(platform::LocalReminders &)> entfernen);
// Shows what came due while the program was closed, and waits for the next one.
void faelligeWartungsErinnerungenZeigen();
