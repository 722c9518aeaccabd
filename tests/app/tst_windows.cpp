// The program's windows: "Neues Fenster" opens one more, each with its own root view; all of
// them follow the one sign-in and the one login gate; closing one leaves the others working;
// a later start of the program and a tapped push message bring the most recently used one
// forward.
#include "app/modulwurzel.h"
#include "app/push/pushnotificationmanager.h"
#include "app/rootviewshared.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/telmokardeskapp.h"
#include "app/windowgroup.h"
#include "designkit/windownotifications.h"
#include "fakeservice.h"
#include "platform/singleinstance.h"
#include "push/fakepushtransport.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"

#include <QAction>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

ModulWurzel *rootOf(QWidget *window) {
  return window ? window->findChild<ModulWurzel *>() : nullptr;
}

QMenu *menu(QMainWindow *window, const QString &title) {
  for (QAction *entry : window->menuBar()->actions())
    if (entry->text() == title) return entry->menu();
  return nullptr;
}

bool activate(QWidget *window) {
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

} // namespace

class WindowsTest : public QObject {
  Q_OBJECT

  fake::Service service;

  VerwaltungsSitzung &sitzung() { return VerwaltungsSitzung::shared(); }

  void signIn() {
    const auto result = QCoro::waitFor(sitzung().anmelden(QStringLiteral("demo@telmokar.example"),
                                                          QStringLiteral("telmokar-demo")));
    QVERIFY(result.has_value());
    TelmokarDeskApp::clearLoginGate();
  }

  // The first window, shown as the program shows it, and a second one from its "Datei" menu.
  std::pair<QPointer<QMainWindow>, QPointer<QMainWindow>> twoWindows() {
    QPointer<QMainWindow> first = TelmokarDeskApp::createWindow();
    first->show();
    if (!activate(first)) return {};
    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    const QList<QWidget *> open = TelmokarDeskApp::windowGroup().windows();
    if (open.size() != 2 || !QTest::qWaitForWindowActive(open.first())) return {};
    return {first, qobject_cast<QMainWindow *>(open.first())};
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_windows"));
    fake::setUpDemo(service);
    QVERIFY(service.listen());
    qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
    qunsetenv("KD_API_KEY");
  }

  void init() {
    sitzung().speicher().allesLoeschen();
    QSettings().remove(Produktwahl::kKey);
    TelmokarDeskApp::clearLoginGate();
  }

  void cleanup() {
    for (QWidget *window : QApplication::topLevelWidgets())
      window->close();
    QTRY_VERIFY(TelmokarDeskApp::windowGroup().windows().isEmpty());
  }

  // "Neues Fenster" (Ctrl+N) in the "Datei" menu opens a window with a root view and a tools
  // session of its own; both windows follow the one sign-in and the one gate.
  void newWindowFollowsTheOneSignInAndGate() {
    QPointer<QMainWindow> first = TelmokarDeskApp::createWindow();
    QMenu *datei = menu(first, QStringLiteral("Datei"));
    QVERIFY(datei);
    const QList<QAction *> items = datei->actions();
    QVERIFY(!items.isEmpty());
    QCOMPARE(items.first()->text(), QStringLiteral("Neues Fenster"));
    QCOMPARE(items.first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(items.last()->text(), QStringLiteral("Beenden"));
    first->show();
    QVERIFY(activate(first));

    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    const QList<QWidget *> open = TelmokarDeskApp::windowGroup().windows();
    QCOMPARE(open.size(), 2);
    QWidget *second = open.first(); // the window just opened is the one in use
    QVERIFY(second != first);
    QVERIFY(second->isVisible());
    QCOMPARE(second->size(), QSize(1360, 780));
    ModulWurzel *firstRoot = rootOf(first);
    ModulWurzel *secondRoot = rootOf(second);
    QVERIFY(firstRoot && secondRoot);
    QVERIFY(&firstRoot->tools() != &secondRoot->tools());
    QVERIFY(firstRoot->showsSignIn() && secondRoot->showsSignIn());

    signIn();
    QVERIFY(!firstRoot->showsSignIn() && !secondRoot->showsSignIn());
    QTRY_COMPARE(firstRoot->tools().zustand().art, ToolsAnmeldung::Zustand::Art::angemeldet);
    QTRY_COMPARE(secondRoot->tools().zustand().art, ToolsAnmeldung::Zustand::Art::angemeldet);

    LoginGate::shared().expireSession();
    QVERIFY(firstRoot->showsSignIn() && secondRoot->showsSignIn());
  }

  // A closed window takes its root view with it; the other window keeps following the session
  // and the gate, and the program ends with the last window.
  void closingOneWindowLeavesTheOther_data() {
    QTest::addColumn<bool>("closeTheFirst");
    QTest::newRow("the first window closed") << true;
    QTest::newRow("the new window closed") << false;
  }
  void closingOneWindowLeavesTheOther() {
    QFETCH(bool, closeTheFirst);
    auto [first, second] = twoWindows();
    QVERIFY(first && second);
    signIn();
    QPointer<QMainWindow> closing = closeTheFirst ? first : second;
    QPointer<QMainWindow> staying = closeTheFirst ? second : first;
    QPointer<ModulWurzel> closingRoot = rootOf(closing);

    QVERIFY(closing->close());
    QTRY_VERIFY(!closing && !closingRoot);
    QCOMPARE(TelmokarDeskApp::windowGroup().windows(), QList<QWidget *>{staying.data()});
    QVERIFY(staying->isVisible());

    ModulWurzel *root = rootOf(staying);
    QTRY_COMPARE(root->tools().zustand().art, ToolsAnmeldung::Zustand::Art::angemeldet);
    root->setProduct(VerwaltungsModul::tools);
    QCOMPARE(root->currentContent()->objectName(), QStringLiteral("ToolsPane"));
    root->setProduct(VerwaltungsModul::fleet);
    LoginGate::shared().expireSession();
    QVERIFY(root->showsSignIn());

    // The program's event loop ends when its last window closes.
    QTimer notEnded;
    notEnded.setSingleShot(true);
    connect(&notEnded, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    notEnded.start(5000);
    QTimer::singleShot(0, staying, [staying] { staying->close(); });
    QCOMPARE(QApplication::exec(), 0);
    notEnded.stop();
    QTRY_VERIFY(!staying);
  }

  // A later start brings the window the user worked in last forward, a dialog of it counting
  // as the window, even after another program had the focus and the window was minimised.
  void laterStartBringsTheMostRecentlyUsedWindowForward_data() {
    QTest::addColumn<bool>("throughDialog");
    QTest::newRow("the first window used last") << false;
    QTest::newRow("a dialog of the new window used last") << true;
  }
  void laterStartBringsTheMostRecentlyUsedWindowForward() {
    QFETCH(bool, throughDialog);
    auto [first, second] = twoWindows();
    QVERIFY(first && second);
    QVERIFY(activate(first));
    QMainWindow *used = first;
    if (throughDialog) {
      used = second;
      TelmokarDeskApp::showAbout(second);
      auto *about = second->findChild<QDialog *>(QStringLiteral("aboutDialog"));
      QVERIFY(about);
      QVERIFY(activate(about));
    }
    QCOMPARE(TelmokarDeskApp::windowGroup().mostRecentlyUsed(), used);

    // Another program takes the focus; then the window used last is minimised.
    QWidget elsewhere;
    elsewhere.show();
    QVERIFY(activate(&elsewhere));
    if (auto *about = used->findChild<QDialog *>(QStringLiteral("aboutDialog"))) about->close();
    used->showMinimized();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    platform::SingleInstance running(folder.path());
    TelmokarDeskApp::bringForwardOnLaterStarts(running);
    QCOMPARE(running.start(), platform::SingleInstance::Start::first);
    QCOMPARE(platform::SingleInstance(folder.path()).start(),
             platform::SingleInstance::Start::handedOver);
    QTRY_COMPARE(QApplication::activeWindow(), used);
    QVERIFY(!(used->windowState() & Qt::WindowMinimized));
    QVERIFY(used->isVisible());
  }

  // A tapped push message opens its vehicle in the window used last, and only there; that
  // window comes forward.
  void pushTapOpensTheVehicleInTheMostRecentlyUsedWindow_data() {
    QTest::addColumn<bool>("firstUsed");
    QTest::newRow("the first window used last") << true;
    QTest::newRow("the new window used last") << false;
  }
  void pushTapOpensTheVehicleInTheMostRecentlyUsedWindow() {
    QFETCH(bool, firstUsed);
    auto [first, second] = twoWindows();
    QVERIFY(first && second);
    QMainWindow *used = firstUsed ? first : second;
    QVERIFY(activate(used));
    QWidget elsewhere; // another program takes the focus
    elsewhere.show();
    QVERIFY(activate(&elsewhere));

    QMap<QWidget *, QVariantMap> opened;
    QObject observers;
    for (QMainWindow *window : {first.data(), second.data()})
      WindowNotifications::instance().observe(
          rootOf(window), &observers,
          [&opened, window](const QString &name, const QVariantMap &userInfo) {
            if (name == notifications::kOpenVehicle) opened.insert(window, userInfo);
          });
    FakePushTransport transport;
    PushNotificationManager push(transport);
    TelmokarDeskApp::openTappedVehiclesInMostRecentlyUsedWindow(push);
    transport.tap({{QStringLiteral("vehicle_id"), 17}});

    QCOMPARE(opened.keys(), QList<QWidget *>{used});
    QCOMPARE(opened.value(used).value(QStringLiteral("vehicle_id")).toLongLong(), 17);
    QTRY_COMPARE(QApplication::activeWindow(), used);
  }
};

QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"
