#include "app/session/localdatawipe.h"

#include "dovid/drivers/driverphotostore.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "platform/apikey.h"
#include "platform/authenticatedfiles.h"
#include "platform/networkaccess.h"
#include "platform/privatetemp.h"
#include "platform/singleinstance.h"

#include <QSettings>

namespace {

std::function<void()> &toolsDataWipe() {
  static std::function<void()> wipe;
  return wipe;
}

} // namespace

void setToolsDataWipe(std::function<void()> wipe) {
  toolsDataWipe() = std::move(wipe);
}

QStringList accountSettingsKeys() {
  return {
      QStringLiteral("kandrovell.lastDriverName"),
      QStringLiteral("TELMOKAR.acknowledgedReminderKeys"),
      QStringLiteral("dashboardSituationMap.lastLatitude"),
      QStringLiteral("dashboardSituationMap.lastLongitude"),
      QStringLiteral("dashboardSituationMap.lastSpanMeters"),
  };
}

void wipeLocalData() {
  QSettings settings;
  for (const QString &key : accountSettingsKeys())
    settings.remove(key);
  settings.sync();

  platform::clearSharedNetworkCache();
  // Photos and documents the file loader keeps in memory.
  platform::AuthenticatedFileLoader::of(platform::sharedNetworkAccess()).clear();
  // Photos of the account's drivers; the name directory stays.
  DriverPhotoStore::shared().wipePhotos();
  // The plans and plan notes of the account's vehicles.
  ServicePlanListStore::shared().reset();
  ServicePlanNoteStore::shared().reset();
  dropCachedAPIKey();
  if (const auto &wipeTools = toolsDataWipe()) wipeTools();

  // Exports, opened documents, damage photos and mail attachments: the whole private base,
  // except the lock and socket that keep this process the only one.
  platform::emptyPrivateTempBase(platform::SingleInstance::fileNames());
}
