#include "app/push/pushnotificationmanager.h"
#include "app/telmokardeskapp.h"
#include "designkit/apptheme.h"
#include "platform/pushtransport.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("TELMOKAR"));
  QApplication::setOrganizationDomain(QStringLiteral("telmokar.de"));
  QApplication::setApplicationName(QStringLiteral("telmokar-desk"));
  QApplication::setApplicationDisplayName(QStringLiteral("TELMOKAR"));
  QApplication::setApplicationVersion(QStringLiteral(TELMOKAR_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("de.telmokar.desk"));
  AppTheme::applyApplicationPalette(application);

  QMainWindow *window = TelmokarDeskApp::createWindow();
  window->show();

  // Lives as long as the application; asks for permission and registers at every launch.
  auto *push = new PushNotificationManager(platform::systemPushTransport(), &application);
  push->applicationDidFinishLaunching();
  return application.exec();
}
