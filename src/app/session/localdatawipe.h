#pragma once

#include <QStringList>

// The settings keys that belong to the signed-in account and go at every sign-out.
QStringList accountSettingsKeys();

// Removes the Dovid side's local traces of the account: account settings, the URL cache,
// cached driver photos and service plans, the temporary export folder and the fleet key's copy in
// memory.
void wipeLocalData();
