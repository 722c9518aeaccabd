#include "app/maintenancereminders.h"

#include "app/session/localdatawipe.h"
#include "platform/desktopnotifications.h"
#include "platform/reminders/localreminders.h"
#include "tools/client/toolsanmeldung.h"

#include <QCoreApplication>

platform::LocalReminders &wartungsErinnerungen() {
  static platform::SettingsReminders *erinnerungen = [] {
    auto *mitteilungen = new platform::DesktopNotifications(qApp);
    return new platform::SettingsReminders(*mitteilungen, mitteilungen);
  }();
  return *erinnerungen;
}

void wartungsErinnerungenStarten(ToolsAnmeldung &anmeldung,
                                 std::function<void(platform::LocalReminders &)> entfernen) {
  // Every wipe of the account's local data takes them too: a sign-out of the suite, or the
  // sign-in of another account while Tools was still signed in.
  setToolsDataWipe([entfernen] { entfernen(wartungsErinnerungen()); });
  QObject::connect(&anmeldung, &ToolsAnmeldung::zustandChanged, &anmeldung,
                   [&anmeldung, entfernen = std::move(entfernen)] {
                     if (anmeldung.zustand().art == ToolsAnmeldung::Zustand::Art::abgemeldet)
                       entfernen(wartungsErinnerungen());
                   });
}

void faelligeWartungsErinnerungenZeigen() {
  static_cast<platform::SettingsReminders &>(wartungsErinnerungen()).deliverDue();
}
