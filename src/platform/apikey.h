#pragma once

#include <QString>

// The fleet API key that every Dovid request sends as "X-API-Key". The empty text means
// that there is no key. The stored key is read from the keychain once and then kept in memory,
// because stores ask for it at every request and each keychain read blocks; storing a key,
// signing out and the local wipe drop that copy.

// The stored key, trimmed; empty when there is none or the read fails. A failed read is not
// kept, so the next call asks the keychain again.
QString readStoredAPIKey();

// "KD_API_KEY" from the environment when it is set and not blank, else the stored key.
QString currentAPIKey();

// Replaces the stored key; the empty (or blank) text removes it and counts as success. A key
// that cannot be stored leaves the one before in the keychain.
bool storeAPIKey(const QString &key);

// Forgets the copy in memory; the next read asks the keychain.
void dropCachedAPIKey();

namespace platform {
inline const QString kFleetKeyService = QStringLiteral("de.telmokar.apikey");
inline const QString kFleetKeyAccount = QStringLiteral("KandrovellAPIKey");
} // namespace platform
