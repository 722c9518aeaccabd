/*
 * Checks the arithmetic that splits a row into two or three columns, first on the plain rules and
 * then through a real layout with widgets. The rules take child heights as functions of width, so
 * most tests need no widget: fixed and wrapping stand in for children. The data rows give an
 * offered width and the expected frames, and the last test resizes a window across the point where
 * three columns turn into a stacked arrangement.
 */
#include "dovid/livemap/fleetrowlayouts.h"

#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <limits>

namespace {
// The height is captured by value, so the returned function stays valid after this call; the width
// it is given is ignored.
FleetChildHeight fixed(double height) {
  return [height](double) { return height; };
}
// A child whose height depends on its width (text that wraps): 100 000 / width.
FleetChildHeight wrapping() {
  // A width of zero or less gives height 0 instead of a division by zero.
  return [](double width) { return width > 0 ? 100000 / width : 0; };
}
} // namespace

class FleetRowLayoutsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void twoColumnWidths_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("maxWidth");
    QTest::addColumn<double>("offered");
    QTest::addColumn<double>("leading");
    QTest::addColumn<double>("trailing");
    // The gap of 16 comes off first: 1016 - 16 = 1000, of which 34 % is 340 for the trailing
    // column and the other 660 go to the leading one.
    QTest::newRow("share") << 0.34 << 420.0 << 1016.0 << 660.0 << 340.0;
    // 34 % of 600 is 204, which is raised to the minimum of 300.
    QTest::newRow("minimum") << 0.34 << 420.0 << 616.0 << 300.0 << 300.0;
    // Only 200 are left after the gap, so the trailing column takes them all, below its minimum,
    // and the leading one gets nothing.
    QTest::newRow("lowered to what is there") << 0.34 << 420.0 << 216.0 << 0.0 << 200.0;
    QTest::newRow("less than the gap") << 0.34 << 420.0 << 10.0 << 0.0 << 0.0;
    // 38 % of 1500 would be 570; the maximum holds it at 440 and the leading column takes the
    // rest.
    QTest::newRow("maximum") << 0.38 << 440.0 << 1516.0 << 1060.0 << 440.0;
    QTest::newRow("half, no maximum")
        << 0.5 << std::numeric_limits<double>::max() << 2016.0 << 1000.0 << 1000.0;
  }
  void twoColumnWidths() {
    QFETCH(double, fraction);
    QFETCH(double, maxWidth);
    QFETCH(double, offered);
    QFETCH(double, leading);
    QFETCH(double, trailing);
    const FleetTwoColumnRule rule{16, fraction, 300, maxWidth, std::nullopt};
    const FleetTwoColumnRule::Columns columns = rule.columns(offered);
    QCOMPARE(columns.leading, leading);
    QCOMPARE(columns.trailing, trailing);
    const QList<QRectF> frames = rule.frames(QRectF(5, 7, offered, 90), 2);
    QCOMPARE(frames.at(0), QRectF(5, 7, leading, 90));
    // The gap is kept even when both columns are empty: for an offered width of 10 the second
    // frame starts at 5 + 0 + 16 = 21.
    QCOMPARE(frames.at(1), QRectF(5 + leading + 16, 7, trailing, 90));
  }

  void twoColumnHeights_data() {
    QTest::addColumn<std::optional<double>>("cap");
    QTest::addColumn<double>("h0");
    QTest::addColumn<double>("h1");
    QTest::addColumn<double>("height");
    QTest::newRow("no cap") << std::optional<double>() << 300.0 << 150.0 << 300.0;
    QTest::newRow("cap cuts the leading column")
        << std::optional<double>(200) << 300.0 << 150.0 << 200.0;
    // The cap applies to the leading column alone, so the row is as high as the larger of the
    // capped leading and the uncut trailing height.
    QTest::newRow("trailing column is never cut")
        << std::optional<double>(200) << 150.0 << 300.0 << 300.0;
  }
  void twoColumnHeights() {
    QFETCH(std::optional<double>, cap);
    QFETCH(double, h0);
    QFETCH(double, h1);
    QFETCH(double, height);
    const FleetTwoColumnRule rule{16, 0.34, 300, 420, cap};
    // With no width offered the rule falls back to a width of 1000.
    QCOMPARE(rule.size(std::nullopt, {fixed(h0), fixed(h1)}), QSizeF(1000, height));
  }

  void wrongChildCountsGiveNothing() {
    const FleetTwoColumnRule two{16, 0.34, 300, 420, std::nullopt};
    QCOMPARE(two.size(800.0, {fixed(10)}), QSizeF(0, 0));
    QCOMPARE(two.size(800.0, {fixed(10), fixed(10), fixed(10)}), QSizeF(0, 0));
    QVERIFY(two.frames(QRectF(0, 0, 800, 100), 3).isEmpty());
    const FleetOperationsRowRule three;
    QCOMPARE(three.size(800.0, {fixed(10), fixed(10)}), QSizeF(0, 0));
    QCOMPARE(three.size(800.0, {fixed(10), fixed(10), fixed(10), fixed(10)}), QSizeF(0, 0));
    QCOMPARE(three.size(std::nullopt, {fixed(10), fixed(10), fixed(10)}).width(), 1200.0);
  }

  void operationsRow_data() {
    QTest::addColumn<bool>("compact");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("h0");
    QTest::addColumn<double>("h2");
    QTest::addColumn<QList<QRectF>>("rects");
    QTest::addColumn<double>("height");
    // Two gaps leave 1168; the last column takes 360, and the remaining 808 split 36 to 34 into
    // 416 and 392. The tallest measured height, 600, is cut to 540.
    QTest::newRow("three columns")
        << false << 1200.0 << 600.0 << 100.0
        << QList<QRectF>{{0, 0, 416, 540}, {432, 0, 392, 540}, {840, 0, 360, 540}} << 540.0;
    QTest::newRow("three columns, short children keep the least height")
        << false << 1200.0 << 100.0 << 100.0
        << QList<QRectF>{{0, 0, 416, 340}, {432, 0, 392, 340}, {840, 0, 360, 340}} << 340.0;
    QTest::newRow("three columns, compact")
        << true << 1200.0 << 100.0 << 260.0
        << QList<QRectF>{{0, 0, 416, 200}, {432, 0, 392, 260}, {840, 0, 360, 260}} << 260.0;
    // The least height of 340 is filled by the first child: 340 - 16 - 200 = 124, although it asks
    // for 100.
    QTest::newRow("stacked") << false << 1000.0 << 100.0 << 100.0
                             << QList<QRectF>{{0, 0, 684, 124},
                                              {0, 140, 684, 200},
                                              {700, 0, 300, 340}}
                             << 340.0;
    // The row may not exceed 540, so the first child gets at most 540 - 16 - 200 = 324.
    QTest::newRow("stacked, tall first child is capped")
        << false << 1000.0 << 900.0 << 100.0
        << QList<QRectF>{{0, 0, 684, 324}, {0, 340, 684, 200}, {700, 0, 300, 540}} << 540.0;
    // Compact rows have no least height of 340: the total is just 100 + 16 + 140 = 256.
    QTest::newRow("stacked, compact")
        << true << 1000.0 << 100.0 << 100.0
        << QList<QRectF>{{0, 0, 684, 100}, {0, 116, 684, 140}, {700, 0, 300, 256}} << 256.0;
  }
  void operationsRow() {
    QFETCH(bool, compact);
    QFETCH(double, width);
    QFETCH(double, h0);
    QFETCH(double, h2);
    QFETCH(QList<QRectF>, rects);
    QFETCH(double, height);
    FleetOperationsRowRule rule{16, 1060, 340, 540, 200, compact, 200};
    // The middle child asks for 999 in each case, yet no expected height follows it: its frame is
    // set by the rule and its neighbours.
    const FleetOperationsRowRule::Frames frames =
        rule.frames(width, {fixed(h0), fixed(999), fixed(h2)});
    QCOMPARE(frames.rects, rects);
    QCOMPARE(frames.height, height);
  }

  void childrenAreMeasuredAtTheirColumnWidth() {
    // 808 × 36 / 70 = 415.5…: the first column is 416 wide, so it is 100 000 / 416 high.
    const FleetOperationsRowRule rule{16, 1060, 100, 540, 200, false, 200};
    // The least height is 100 here, because the measured 240.4 would otherwise be raised to 340
    // and hide the width used for measuring.
    const FleetOperationsRowRule::Frames frames =
        rule.frames(1200, {wrapping(), fixed(0), fixed(0)});
    QCOMPARE(frames.height, 100000.0 / 416);
  }

  void layoutPlacesWidgets() {
    QWidget row;
    auto *layout = new FleetOperationsRowLayout(
        FleetOperationsRowRule{16, 1060, 340, 540, 200, false, 200}, &row);
    QList<QWidget *> children;
    for (int i = 0; i < 3; ++i) {
      children << new QWidget(&row);
      layout->addWidget(children.last());
    }
    row.resize(1200, 600);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QCOMPARE(children.at(2)->geometry().x(), 840);
    QCOMPARE(children.at(1)->geometry().width(), 392);
    row.resize(1000, 600);
    // The layout may be applied by a later event after the resize, so the first check retries;
    // once it holds, the other geometry can be compared directly.
    QTRY_COMPARE(children.at(2)->geometry().x(), 700);
    QCOMPARE(children.at(1)->geometry(), QRect(0, 140, 684, 200));
  }
};

QTEST_MAIN(FleetRowLayoutsTest)
#include "tst_fleetrowlayouts.moc"
