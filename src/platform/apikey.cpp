#include "platform/apikey.h"

#include "platform/secretstore.h"

#include <QMutex>
#include <QtGlobal>
#include <optional>

namespace {

// The stored key as last read; nothing while unknown. Guarded, and held across the keychain
// calls, so that a read cannot put back a key that a store or sign-out has just replaced.
QMutex cacheMutex;
std::optional<QString> cachedKey;

} // namespace

QString readStoredAPIKey() {
  const QMutexLocker lock(&cacheMutex);
  if (cachedKey) return *cachedKey;
  const platform::secretstore::Lookup found =
      platform::secretstore::lookup(platform::kFleetKeyService, platform::kFleetKeyAccount);
  const QString key = found.value.value_or(QString()).trimmed();
  if (!found.failed) cachedKey = key;
  return key;
}

QString currentAPIKey() {
  const QString fromEnvironment = qEnvironmentVariable("KD_API_KEY").trimmed();
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return readStoredAPIKey();
}

bool storeAPIKey(const QString &key) {
  const QString trimmed = key.trimmed();
  const QMutexLocker lock(&cacheMutex);
  cachedKey.reset();
  if (trimmed.isEmpty()) {
    platform::secretstore::remove(platform::kFleetKeyService, platform::kFleetKeyAccount);
    return true;
  }
  return platform::secretstore::write(platform::kFleetKeyService, platform::kFleetKeyAccount,
                                      trimmed);
}

void dropCachedAPIKey() {
  const QMutexLocker lock(&cacheMutex);
  cachedKey.reset();
}
