#include "app/telmokardeskapp.h"

#include "app/direktupdater.h"
#include "app/direktupdaterbefehle.h"
#include "app/dovidproduct.h"
#include "app/modulwurzel.h"
#include "app/productframes.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/telmokarloginview.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

namespace TelmokarDeskApp {

QWidget *signInScreen(QWidget *parent) {
  return new TelmokarLoginView(LoginGate::shared().loginNotice(), &clearLoginGate,
                               VerwaltungsSitzung::shared(), parent);
}

void clearLoginGate() {
  LoginGate::shared().setLoginNotice(std::nullopt);
  LoginGate::shared().setRequiresLogin(false);
}

QWidget *fleetProduct(QWidget *parent) {
  return new DovidProduct(LoginGate::shared(), parent);
}

QWidget *toolsProduct(QWidget *parent) {
  return new ProductPlaceholder(QStringLiteral("TELMOKAR Tools"),
                                QStringLiteral("wrench.and.screwdriver"), parent);
}

QMainWindow *createWindow() {
  auto *window = new QMainWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("TELMOKAR"));
  window->resize(1360, 780);

  QMenu *datei = window->menuBar()->addMenu(QStringLiteral("Datei"));
  QAction *beenden = datei->addAction(QStringLiteral("Beenden"));
  beenden->setShortcut(QKeySequence::Quit);
  QObject::connect(beenden, &QAction::triggered, qApp, &QApplication::quit);

  QMenu *hilfe = window->menuBar()->addMenu(QStringLiteral("Hilfe"));
  QAction *ueber = hilfe->addAction(QStringLiteral("Über TELMOKAR"));
  QObject::connect(ueber, &QAction::triggered, window, [window] {
    QMessageBox::about(window, QStringLiteral("Über TELMOKAR"),
                       QStringLiteral("<b>TELMOKAR</b><br>Dovid und Tools<br>Version %1")
                           .arg(QApplication::applicationVersion()));
  });
  QAction *updates = hilfe->addAction(QStringLiteral("Nach Updates suchen …"));
  updates->setObjectName(QStringLiteral("nachUpdatesSuchen"));
  installDirektUpdaterBefehle(*updates, DirektUpdater::shared(), window);

  window->setCentralWidget(
      new ModulWurzel(LoginGate::shared(), &signInScreen, &fleetProduct, &toolsProduct, window));
  return window;
}

} // namespace TelmokarDeskApp
