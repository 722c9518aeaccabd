// What waits for the window's first painted frame: the work queued behind it, the window icon,
// which the window system alone shows, and the reminders that came due while the program was
// closed.
#include "app/session/schluesselbundspeicher.h"
#include "app/session/verwaltungssitzung.h"
#include "app/telmokardeskapp.h"
#include "app/telmokarloginview.h"
#include "designkit/apptheme.h"
#include "platform/reminders/localreminders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSettings>
#include <QtTest>

namespace {

// Counts its paints, so a test can tell whether a frame was painted before something ran.
class PaintCounter : public QWidget {
public:
  using QWidget::QWidget;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent *) override {
    ++paints;
    QPainter(this).fillRect(rect(), Qt::white);
  }
};

} // namespace

class FirstFrameTest : public QObject {
  Q_OBJECT

  // The image format plugins mapped into this process.
  static QStringList imageFormatPlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(unreadable)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n'))
      if (line.contains("/imageformats/"))
        found << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
    found.removeDuplicates();
    return found;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
  }

  // Reading a picture of unnamed format loads every image format plugin to ask it. The window
  // with its menu bar and the sign-in screen are painted without any of them. (First, while
  // this process has read no picture yet.)
  void firstFrameLoadsNoImageFormatPlugin() {
    AppTheme::applyApplicationPalette(*qApp);
    QNetworkAccessManager network;
    VerwaltungsSitzung sitzung(
        std::make_unique<SchluesselbundSpeicher>(QStringLiteral("de.telmokar.desk.test.Bild"),
                                                 QStringLiteral("api.test")),
        [] { return QStringLiteral("http://127.0.0.1:9"); }, network,
        [] { return QStringLiteral("GERAET"); });
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Datei"));
    window.setCentralWidget(new TelmokarLoginView(
        std::nullopt, [] {}, sitzung, &window));
    window.resize(1360, 780);
    TelmokarDeskApp::afterFirstFrame(&window, [] {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("logo")));
    QVERIFY2(imageFormatPlugins().isEmpty(), qPrintable(imageFormatPlugins().join(u' ')));
  }

  // The function runs once, after the first paint, and not again with later exposures.
  void runsOnceAfterTheFirstPaint() {
    QMainWindow window;
    auto *content = new PaintCounter(&window);
    window.setCentralWidget(content);
    window.resize(300, 200);
    window.show();
    int runs = 0;
    int paintsSeen = -1;
    TelmokarDeskApp::afterFirstFrame(&window, [&] {
      ++runs;
      paintsSeen = content->paints;
    });
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    QVERIFY2(paintsSeen >= 1, "ran before the first frame was painted");

    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    QCOMPARE(runs, 1);
  }

  // The icon is set only once the first frame is on screen.
  void iconFollowsTheFirstFrame() {
    QMainWindow window;
    window.setCentralWidget(new PaintCounter(&window));
    window.resize(300, 200);
    TelmokarDeskApp::showWindow(&window);
    QVERIFY(window.isVisible());
    QVERIFY(window.windowIcon().isNull());
    QTRY_VERIFY(!window.windowIcon().isNull());
    QVERIFY(!window.windowIcon().pixmap(32, 32).isNull());
  }

  // A reminder that came due while the program was closed goes out once the window is up.
  void dueRemindersGoOutAfterTheFirstFrame() {
    const QByteArray due =
        QJsonDocument(QJsonArray{QJsonObject{
                          {QStringLiteral("id"), QStringLiteral("tools-wartung-7-faellig")},
                          {QStringLiteral("moment"),
                           QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODateWithMs)},
                          {QStringLiteral("title"), QStringLiteral("Prüfung fällig: Leiter")},
                          {QStringLiteral("body"), QString()}}})
            .toJson();
    QSettings().setValue(platform::SettingsReminders::kSettingsKey, due);
    QMainWindow window;
    window.resize(300, 200);
    TelmokarDeskApp::showWindow(&window);
    QCOMPARE(QSettings().value(platform::SettingsReminders::kSettingsKey).toByteArray(), due);
    QTRY_VERIFY(QJsonDocument::fromJson(
                    QSettings().value(platform::SettingsReminders::kSettingsKey).toByteArray())
                    .array()
                    .isEmpty());
  }
};

QTEST_MAIN(FirstFrameTest)
#include "tst_firstframe.moc"
