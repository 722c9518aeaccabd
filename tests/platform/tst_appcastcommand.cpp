/*
 * Drives the update command from the menu action to the message box, against a local fake HTTP
 * service. Triggering the action starts a check in the updater, which fetches the feed; the
 * outcome appears as a message box under the given window, with a button for the release page when
 * there is a usable one. The tests find boxes and buttons through the window's children and object
 * names. The service and the feed bytes are shared by the tests, and the request log and feed are
 * reset before each one.
 */
#include "app/direktupdater.h"
#include "app/direktupdaterbefehle.h"
#include "app/telmokardeskapp.h"
#include "fakeservice.h"

#include <QAction>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

// Builds a feed with one item; the version fills three places, the page one. Both values go in
// unescaped, so an ampersand or a less-than sign in them would break the XML. Passing both to one
// arg() call replaces them in a single pass, so a percent sequence inside the version is not taken
// for a placeholder.
QByteArray feedWith(const QString &version, const QString &page) {
  return QStringLiteral(
             "<?xml version=\"1.0\"?>\n"
             "<rss version=\"2.0\" xmlns:u=\"https://telmokar.example/xml/updates\"><channel>\n"
             "<title>TELMOKAR</title>\n"
             "<item><title>TELMOKAR %1</title><link>%2</link>\n"
             "<enclosure url=\"https://telmokar.example/dl/%1.tar.gz\" u:version=\"%1\" "
             "length=\"1\"/></item>\n"
             "</channel></rss>")
      .arg(version, page)
      .toUtf8();
}

// Returns null while no box exists, which lets QTRY_VERIFY poll it until the asynchronous check
// has finished.
QMessageBox *shownMessage(QWidget &window) {
  const auto boxes = window.findChildren<QMessageBox *>();
  return boxes.isEmpty() ? nullptr : boxes.last();
}

} // namespace

class AppcastCommandTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen(0));
    // The handler reads m_feed when a request arrives, not when the route is set up, so a test can
    // change the feed after this point.
    m_service.route("GET", QStringLiteral("/appcast.xml"), [this](const fake::Request &) {
      return fake::Response::raw(200, m_feed, "application/rss+xml");
    });
    // A key is present on purpose: the check in outcomes() that no x-api-key header is sent would
    // prove little without one.
    qputenv("KD_API_KEY", "tk_web_geheim");
  }

  void init() {
    // Tests count the requests for the feed and expect exactly one, so those of earlier tests must
    // be gone.
    m_service.clearReceived();
    m_feed = feedWith(QStringLiteral("1.2.0"), QStringLiteral("https://telmokar.example/r/1.2"));
  }

  void feedAddressDecidesWhetherItCanCheck_data() {
    QTest::addColumn<QString>("feed");
    QTest::addColumn<bool>("usable");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("https") << QStringLiteral("https://updates.telmokar.example/appcast.xml")
                           << true;
    // Plain http is accepted for the loopback address, which the tests against the fake service
    // rely on, and refused for other hosts. Nothing is fetched in these rows, as the action is
    // never triggered.
    QTest::newRow("http elsewhere")
        << QStringLiteral("http://updates.telmokar.example/a.xml") << false;
    QTest::newRow("http loopback") << QStringLiteral("http://127.0.0.1:1/a.xml") << true;
    QTest::newRow("file") << QStringLiteral("file:///tmp/appcast.xml") << false;
  }
  void feedAddressDecidesWhetherItCanCheck() {
    QFETCH(QString, feed);
    QFETCH(bool, usable);
    DirektUpdater updater(QUrl(feed), QStringLiteral("1.0.0"));
    QAction action;
    installDirektUpdaterBefehle(action, updater, nullptr);
    QCOMPARE(updater.kannPruefen(), usable);
    QCOMPARE(action.isEnabled(), usable);
  }

  // The build without a feed address: the command stands below the About item, disabled.
  void menuCommandInTheWindow() {
    std::unique_ptr<QMainWindow> window(TelmokarDeskApp::createWindow());
    QMenu *hilfe = nullptr;
    for (QAction *menu : window->menuBar()->actions())
      if (menu->text() == QLatin1String("Hilfe")) hilfe = menu->menu();
    QVERIFY(hilfe);
    const QList<QAction *> items = hilfe->actions();
    const auto about = std::find_if(items.begin(), items.end(), [](QAction *a) {
      return a->text() == QStringLiteral("Über TELMOKAR");
    });
    // The order matters: std::next may only be applied once the About item is known to exist. The
    // second half ensures that an item follows it before it is dereferenced.
    QVERIFY(about != items.end() && std::next(about) != items.end());
    QAction *command = *std::next(about);
    QCOMPARE(command->objectName(), QStringLiteral("nachUpdatesSuchen"));
    QCOMPARE(command->text(), QStringLiteral("Nach Updates suchen …"));
    // Compared with the shared updater rather than a fixed value, so the check holds whether or
    // not the build has a feed address.
    QCOMPARE(command->isEnabled(), DirektUpdater::shared().kannPruefen());
    if (QStringLiteral(TELMOKAR_APPCAST_URL).isEmpty()) QVERIFY(!command->isEnabled());
  }

  void outcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("offersPage");
    QTest::newRow("newer") << 200
                           << feedWith(QStringLiteral("1.2.0"),
                                       QStringLiteral("https://telmokar.example/r/1.2"))
                           << QStringLiteral("TELMOKAR 1.2.0 ist verfügbar.")
                           << QStringLiteral("Installiert ist Version 1.0.0.") << true;
    // A page that is not a web address costs only the button; the newer version is still
    // announced.
    QTest::newRow("newer without web page")
        << 200 << feedWith(QStringLiteral("1.2.0"), QStringLiteral("file:///etc/passwd"))
        << QStringLiteral("TELMOKAR 1.2.0 ist verfügbar.")
        << QStringLiteral("Installiert ist Version 1.0.0.") << false;
    // The feed says 1.0 and the installed version is 1.0.0. Trailing zeros do not count, so this
    // is up to date, and the valid page is not offered.
    QTest::newRow("same") << 200
                          << feedWith(QStringLiteral("1.0"), QStringLiteral("https://t.example/"))
                          << QStringLiteral("TELMOKAR ist auf dem neuesten Stand.")
                          << QStringLiteral("Version 1.0.0 ist die aktuelle Version.") << false;
    QTest::newRow("server error") << 500 << QByteArray()
                                  << QStringLiteral("Die Suche nach Updates ist fehlgeschlagen.")
                                  << QStringLiteral("Serverfehler (500).") << false;
    // The request itself succeeds with 200 here, so the failure comes from reading the feed and
    // has its own detail text.
    QTest::newRow("no feed") << 200 << QByteArray("<html>Wartung</html>")
                             << QStringLiteral("Die Suche nach Updates ist fehlgeschlagen.")
                             << QStringLiteral("Der Update-Feed konnte nicht gelesen werden.")
                             << false;
  }
  void outcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, feed);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(bool, offersPage);
    m_feed = feed;
    if (status != 200)
      m_service.scriptNext("GET", QStringLiteral("/appcast.xml"),
                           fake::Response::raw(status, "kaputt"));
    else
      m_service.scriptNext("GET", QStringLiteral("/appcast.xml"),
                           fake::Response{200, feed, "application/rss+xml", 200, false});

    QWidget window;
    DirektUpdater updater(QUrl(m_service.baseUrl() + QStringLiteral("/appcast.xml")),
                          QStringLiteral("1.0.0"));
    QAction action;
    QList<QUrl> opened;
    // Stands in for the browser: it records the address and reports success, so the click can be
    // checked without opening anything.
    installDirektUpdaterBefehle(action, updater, &window, [&opened](const QUrl &url) {
      opened.append(url);
      return true;
    });
    QVERIFY(action.isEnabled());

    // The checks right after this run without returning to the event loop, so the command must
    // already be disabled when trigger() returns.
    action.trigger();
    // While the check runs the command is disabled.
    QVERIFY(!updater.kannPruefen());
    QVERIFY(!action.isEnabled());
    QTRY_VERIFY(shownMessage(window));
    // The command has to be usable again by the time the result is shown, not only after the box
    // is closed.
    QVERIFY(action.isEnabled());

    QMessageBox *box = shownMessage(window);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->informativeText(), detail);
    auto *open = box->findChild<QPushButton *>(QStringLiteral("seiteOeffnen"));
    QCOMPARE(open != nullptr, offersPage);
    if (open) {
      open->click();
      QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://telmokar.example/r/1.2"))});
    }
    // Covers both cases: without a button nothing was opened, with one the click above must have
    // recorded an address.
    QVERIFY(opened.isEmpty() == !offersPage);

    const auto requests = m_service.receivedFor("GET", QStringLiteral("/appcast.xml"));
    QCOMPARE(requests.size(), 1);
    QVERIFY(!requests.first().headers.contains("x-api-key"));
  }

  // A page that no browser opens is not a silent click.
  void pageThatNoBrowserOpensSaysSo() {
    QWidget window;
    DirektUpdater updater(QUrl(m_service.baseUrl() + QStringLiteral("/appcast.xml")),
                          QStringLiteral("1.0.0"));
    QAction action;
    // Returning false reports that the page could not be opened, which has to lead to a second
    // message box.
    installDirektUpdaterBefehle(action, updater, &window, [](const QUrl &) { return false; });
    action.trigger();
    QTRY_VERIFY(shownMessage(window));
    auto *open = shownMessage(window)->findChild<QPushButton *>(QStringLiteral("seiteOeffnen"));
    QVERIFY(open);
    open->click();
    // Looked up by object name, because the result box is also a QMessageBox and may still be a
    // child of the window.
    QTRY_VERIFY(window.findChild<QMessageBox *>(QStringLiteral("browserFehler")));
    QCOMPARE(window.findChild<QMessageBox *>(QStringLiteral("browserFehler"))->text(),
             QStringLiteral("Der Browser konnte nicht geöffnet werden."));
  }

  void updaterGoneDuringCheck() {
    m_service.scriptNext("GET", QStringLiteral("/appcast.xml"),
                         fake::Response{200, m_feed, "application/rss+xml", 400, false});
    QWidget window;
    auto updater = std::make_unique<DirektUpdater>(
        QUrl(m_service.baseUrl() + QStringLiteral("/appcast.xml")), QStringLiteral("1.0.0"));
    QAction action;
    installDirektUpdaterBefehle(action, *updater, &window);
    action.trigger();
    // Waits until the request has reached the service, so that the updater is destroyed in the
    // middle of a check and not before it began.
    QTRY_COMPARE(m_service.receivedFor("GET", QStringLiteral("/appcast.xml")).size(), 1);
    updater.reset();
    // Keeps the event loop running after the updater is gone, so a late answer would have its
    // chance to show a box or touch the destroyed object.
    QTest::qWait(600);
    QVERIFY(!shownMessage(window));
  }

private:
  fake::Service m_service;
  QByteArray m_feed;
};

QTEST_MAIN(AppcastCommandTest)
#include "tst_appcastcommand.moc"
