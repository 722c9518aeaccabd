#pragma once

#include <QStringList>

// The settings keys that belong to the signed-in account and go at every sign-out.
QStringList accountSettingsKeys();

// Removes the Dovid side's local traces of the account: account settings, the URL cache,
// cached driver photos and service plans, every file in the private temporary base (exports,
// opened documents, photos, mail attachments) and the fleet key's copy in memory.
void wipeLocalData();
