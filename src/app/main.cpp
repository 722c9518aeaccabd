#include "app/push/pushnotificationmanager.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/telmokardeskapp.h"
#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/modaldialogs.h"
#include "platform/fontconfiguration.h"
#include "platform/imaging/picturereader.h"
#include "platform/pushtransport.h"
#include "platform/secretstore.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv) {
  // Read beside the application object's start, which does not need it.
  platform::fontconfiguration::prepareInBackground();
  QApplication application(argc, argv);
  // Console lines appear as written, without their category's name: the push lines carry the
  // prefix they are known by.
  qSetMessagePattern(QStringLiteral("%{message}"));
  QApplication::setOrganizationName(QStringLiteral("TELMOKAR"));
  QApplication::setOrganizationDomain(QStringLiteral("telmokar.de"));
  QApplication::setApplicationName(QStringLiteral("telmokar-desk"));
  QApplication::setApplicationDisplayName(QStringLiteral("TELMOKAR"));
  QApplication::setApplicationVersion(QStringLiteral(TELMOKAR_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("de.telmokar.desk"));

  // A second start brings the most recently used window forward instead of sharing the keychain
  // items, settings and sign-out wipe.
  platform::SingleInstance instance;
  if (const auto start = instance.claim(); start != platform::SingleInstance::Start::first)
    return start == platform::SingleInstance::Start::handedOver ? 0 : 1;

  // The stored session is read from the keychain while the window is being built.
  platform::secretstore::prepareInBackground();
  // The interface is German whatever the machine's language: numbers and dates too.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  platform::fontconfiguration::waitForPreparation();
  AppTheme::applyApplicationPalette(application);
  // Screen readers read every widget through the kit, from the first one on.
  DesignAccessibility::install();
  TelmokarDeskApp::installQtTranslations();
  // Qt's own file panels write dates and sizes in the desktop's language: German as well.
  localizeFileDialogs(&application);

  QMainWindow *window = TelmokarDeskApp::createWindow();
  TelmokarDeskApp::showWindow(window);
  // A later start is answered once the window is up (it keeps asking meanwhile), or after a
  // second should the window not be shown by then.
  TelmokarDeskApp::afterFirstFrame(window, [&instance] {
    instance.listen();
    // Ready before the first photo or map tile, so that none waits for a process start.
    platform::startPictureReader();
  });
  QTimer::singleShot(1000, &instance, [&instance] { instance.listen(); });
  if (qEnvironmentVariableIsSet("TELMOKAR_STARTUP_PROBE"))
    TelmokarDeskApp::reportFirstFrame(window);
  TelmokarDeskApp::bringForwardOnLaterStarts(instance);

  // Lives as long as the application; asks for permission at every launch and registers once
  // someone is signed in.
  auto *push = new PushNotificationManager(platform::systemPushTransport(), &application);
  TelmokarDeskApp::openTappedVehiclesInMostRecentlyUsedWindow(*push);
  QObject::connect(&VerwaltungsSitzung::shared(), &VerwaltungsSitzung::standChanged, push,
                   &PushNotificationManager::signInChanged);
  QObject::connect(&LoginGate::shared(), &LoginGate::requiresLoginChanged, push,
                   &PushNotificationManager::signInChanged);
  push->applicationDidFinishLaunching();
  const int result = application.exec();
  // Pictures still being read end here, while the application is whole.
  platform::stopPictureReaders();
  return result;
}
