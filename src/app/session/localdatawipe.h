#pragma once

#include <QStringList>
#include <functional>

// The settings keys that belong to the signed-in account and go at every sign-out.
QStringList accountSettingsKeys();

// Removes the local traces of the account: account settings, the URL cache, cached driver
// photos and service plans, every file in the private temporary base (exports, opened
// documents, photos, mail attachments), the fleet key's copy in memory and what was handed in
// through `setToolsDataWipe`.
void wipeLocalData();

// What the Tools product keeps of the account outside its session (the pending maintenance
// reminders, which name the account's tools) lies above this layer: the application hands in
// how it goes, and every wipe runs it. Replaces what was handed in before.
void setToolsDataWipe(std::function<void()> wipe);
