#pragma once

#include <QString>

// The fleet API key that every Dovid request sends as "X-API-Key". The empty text means
// that there is no key. Nothing is cached: each call reads the keychain anew.

// The stored key, trimmed; empty when there is none or the read fails.
QString readStoredAPIKey();

// "KD_API_KEY" from the environment when it is set and not blank, else the stored key.
QString currentAPIKey();

// Replaces the stored key; the empty (or blank) text removes it and counts as success.
bool storeAPIKey(const QString &key);

namespace platform {
inline const QString kFleetKeyService = QStringLiteral("de.telmokar.apikey");
inline const QString kFleetKeyAccount = QStringLiteral("KandrovellAPIKey");
} // namespace platform
