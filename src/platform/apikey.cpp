#include "platform/apikey.h"

#include "platform/secretstore.h"

#include <QtGlobal>

QString readStoredAPIKey() {
  return platform::secretstore::read(platform::kFleetKeyService, platform::kFleetKeyAccount)
      .value_or(QString())
      .trimmed();
}

QString currentAPIKey() {
  const QString fromEnvironment = qEnvironmentVariable("KD_API_KEY").trimmed();
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return readStoredAPIKey();
}

bool storeAPIKey(const QString &key) {
  const QString trimmed = key.trimmed();
  platform::secretstore::remove(platform::kFleetKeyService, platform::kFleetKeyAccount);
  if (trimmed.isEmpty()) return true;
  return platform::secretstore::write(platform::kFleetKeyService, platform::kFleetKeyAccount,
                                      trimmed);
}
