#include "telmokardeskapp.h"

#include "designkit/apptheme.h"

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
  return application.exec();
}
