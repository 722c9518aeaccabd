#include "designkit/borderrule.h"
#include "designkit/clearlayout.h"
#include "designkit/minutetimer.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class KitPiecesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The rule is one point thick across its whole length, in exactly its colour over what lies
  // beneath, and nothing beside it.
  void filledRuleCoversOneLine_data() {
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QColor>("color");
    QTest::newRow("horizontal, opaque") << Qt::Horizontal << QColor(200, 30, 40);
    QTest::newRow("vertical, translucent") << Qt::Vertical << QColor(0, 0, 0, 40);
  }
  void filledRuleCoversOneLine() {
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QColor, color);
    const QColor ground(240, 240, 240);
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, ground);
    host.setPalette(palette);
    QWidget *rule = filledRule(color, orientation, &host);
    if (orientation == Qt::Vertical) {
      QCOMPARE(rule->maximumWidth(), 1);
      rule->setGeometry(10, 0, 1, 30);
    } else {
      QCOMPARE(rule->maximumHeight(), 1);
      rule->setGeometry(0, 10, 30, 1);
    }
    host.resize(30, 30);
    const QImage image = host.grab().toImage();
    const QColor expected =
        QColor::fromRgbF(ground.redF() * (1 - color.alphaF()) + color.redF() * color.alphaF(),
                         ground.greenF() * (1 - color.alphaF()) + color.greenF() * color.alphaF(),
                         ground.blueF() * (1 - color.alphaF()) + color.blueF() * color.alphaF());
    for (int along : {0, 15, 29}) {
      const QPoint on = orientation == Qt::Vertical ? QPoint(10, along) : QPoint(along, 10);
      const QPoint beside = orientation == Qt::Vertical ? QPoint(11, along) : QPoint(along, 11);
      const QColor painted = image.pixelColor(on);
      QVERIFY2(std::abs(painted.red() - expected.red()) <= 1 &&
                   std::abs(painted.green() - expected.green()) <= 1 &&
                   std::abs(painted.blue() - expected.blue()) <= 1,
               qPrintable(painted.name() + QStringLiteral(" != ") + expected.name()));
      QCOMPARE(image.pixelColor(beside), ground);
    }
  }

  // A pinned clock fires on its next full minute, again and again; one that stands still at the
  // very end of a minute fires no sooner than a second apart, so it makes no busy loop.
  void minuteTimerFollowsItsClock_data() {
    QTest::addColumn<QTime>("pinned");
    QTest::addColumn<int>("leastWaitMs");
    QTest::newRow("0.6 s before the minute") << QTime(20, 16, 59, 400) << 500;
    QTest::newRow("1 ms before the minute") << QTime(20, 16, 59, 999) << 900;
  }
  void minuteTimerFollowsItsClock() {
    QFETCH(QTime, pinned);
    QFETCH(int, leastWaitMs);
    const QDateTime now(QDate(2026, 3, 12), pinned);
    MinuteTimer timer;
    timer.setClock([now] { return now; });
    QCOMPARE(timer.now(), now);
    QSignalSpy minutes(&timer, &MinuteTimer::minute);
    QElapsedTimer elapsed;
    elapsed.start();
    timer.start();
    for (int fired = 1; fired <= 2; ++fired) {
      QTRY_COMPARE_WITH_TIMEOUT(minutes.count(), fired, 5000);
      QVERIFY2(elapsed.restart() >= leastWaitMs, qPrintable(QString::number(fired)));
    }
  }
  // A page rebuilt around nested rows: every widget goes, the nested layouts with it (each
  // deleted once), and the layout takes new content; a widget whose click led here lives on
  // until the event loop is back.
  void clearLayoutEmptiesNestedRows() {
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *top = new QLabel(QStringLiteral("oben"));
    column->addWidget(top);
    auto *row = new QHBoxLayout;
    auto *inner = new QVBoxLayout;
    auto *deep = new QLabel(QStringLiteral("tief"));
    inner->addWidget(deep);
    row->addLayout(inner);
    auto *beside = new QLabel(QStringLiteral("daneben"));
    row->addWidget(beside);
    column->addLayout(row);
    column->addStretch(1);
    page.show();
    const QList<QPointer<QLabel>> labels{top, deep, beside};

    clearLayout(column);
    QCOMPARE(column->count(), 0);
    // Still there while the handler that cleared may run on, but no longer on the page.
    for (const QPointer<QLabel> &label : labels)
      QVERIFY(label && !label->isVisible());
    QTRY_VERIFY(std::none_of(labels.cbegin(), labels.cend(),
                             [](const QPointer<QLabel> &label) { return bool(label); }));
    column->addWidget(new QLabel(QStringLiteral("neu")));
    QCOMPARE(page.findChildren<QLabel *>().size(), 1);
  }
};

QTEST_MAIN(KitPiecesTest)
#include "tst_kitpieces.moc"
