/*
 * Checks a layout that puts children side by side in columns of equal width. The static functions
 * for column width, slots and total size are tested with plain numbers in data tables, so no
 * widget is needed there. The last test runs the same arithmetic through real widgets whose height
 * depends on their width. Children beyond the column count get no slot.
 */
#include "dovid/vehicledetail/vehiclestatuscolumnslayout.h"

#include <QtTest>

namespace {

using Slot = VehicleStatusColumnsLayout::Slot;

// A block whose height grows as its width shrinks, like wrapped text: area / width.
class Block : public QWidget {
public:
  Block(int idealWidth, int area) : m_ideal(idealWidth), m_area(area) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  // The hint follows the same formula: Block(200, 29000) asks for 200 by 145.
  QSize sizeHint() const override { return {m_ideal, heightForWidth(m_ideal)}; }
  bool hasHeightForWidth() const override { return true; }
  // A column can shrink to width 0, so the divisor is kept at 1 or more.
  int heightForWidth(int width) const override { return m_area / std::max(width, 1); }

private:
  int m_ideal;
  int m_area;
};

QList<std::optional<Slot>> slotsOf(std::initializer_list<std::optional<Slot>> list) {
  return QList<std::optional<Slot>>(list);
}

} // namespace

// Makes the list a metatype, as addColumn and QFETCH need for a column's type.
Q_DECLARE_METATYPE(QList<std::optional<Slot>>)

class VehicleStatusColumnsLayoutTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void placements_data() {
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<std::optional<Slot>>>("expected");
    // Each column is (600 - 20) / 2 = 290 wide, and the second starts at 290 + 20 = 310.
    QTest::newRow("two blocks in 600") << QRectF(0, 0, 600, 100) << 2 << 20.0 << 2
                                       << slotsOf({Slot{0, 0, 290}, Slot{310, 0, 290}});
    QTest::newRow("two blocks in 500") << QRectF(0, 0, 500, 100) << 2 << 20.0 << 2
                                       << slotsOf({Slot{0, 0, 240}, Slot{260, 0, 240}});
    // A single block does not spread over the free second column.
    QTest::newRow("one block keeps its column")
        << QRectF(0, 0, 600, 100) << 2 << 20.0 << 1 << slotsOf({Slot{0, 0, 290}});
    // (10 - 20) / 2 would be -5; the width stops at 0, but the second slot still starts after the
    // gap.
    QTest::newRow("narrower than the gap")
        << QRectF(0, 0, 10, 100) << 2 << 20.0 << 2 << slotsOf({Slot{0, 0, 0}, Slot{20, 0, 0}});
    QTest::newRow("one column") << QRectF(0, 0, 600, 100) << 1 << 20.0 << 2
                                << slotsOf({Slot{0, 0, 600}, std::nullopt});
    QTest::newRow("no columns") << QRectF(0, 0, 600, 100) << 0 << 20.0 << 2
                                << slotsOf({std::nullopt, std::nullopt});
    QTest::newRow("negative columns")
        << QRectF(0, 0, 600, 100) << -3 << 20.0 << 1 << slotsOf({std::nullopt});
    // The origin is added to both axes: the second column starts at 40 + 290 + 20 = 350.
    QTest::newRow("shifted origin")
        << QRectF(40, 12, 600, 100) << 2 << 20.0 << 3
        << slotsOf({Slot{40, 12, 290}, Slot{350, 12, 290}, std::nullopt});
  }
  void placements() {
    QFETCH(QRectF, bounds);
    QFETCH(int, columns);
    QFETCH(double, spacing);
    QFETCH(int, count);
    QFETCH(QList<std::optional<Slot>>, expected);
    const auto actual = VehicleStatusColumnsLayout::placements(bounds, columns, spacing, count);
    // Children that are not placed keep an empty entry, so indexes still match the children.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
      QCOMPARE(actual.at(i).has_value(), expected.at(i).has_value());
      if (!actual.at(i)) continue;
      QCOMPARE(actual.at(i)->x, expected.at(i)->x);
      QCOMPARE(actual.at(i)->y, expected.at(i)->y);
      QCOMPARE(actual.at(i)->width, expected.at(i)->width);
    }
  }

  void columnWidthOfNothingIsZero() {
    // A width that is not a number gives 0, while 0 columns give the full width back instead of
    // dividing by zero.
    QCOMPARE(VehicleStatusColumnsLayout::columnWidth(qQNaN(), 2, 20), 0.0);
    QCOMPARE(VehicleStatusColumnsLayout::columnWidth(600, 0, 20), 600.0);
  }

  void sizeThatFits_data() {
    // An empty value means no proposal. Then the ideals and the gap add up, 200 + 260 + 20 = 480,
    // and each column is (480 - 20) / 2 = 230 wide.
    QTest::addColumn<std::optional<double>>("proposed");
    QTest::addColumn<QList<double>>("ideals");
    QTest::addColumn<QSizeF>("expected");
    // Heights below are 1000 / column width.
    QTest::newRow("no proposal: ideal widths and the gap")
        << std::optional<double>() << QList<double>{200, 260} << QSizeF(480, 1000.0 / 230);
    QTest::newRow("proposed width wins")
        << std::optional<double>(500) << QList<double>{200, 260} << QSizeF(500, 1000.0 / 240);
    // The proposed 10 is kept as total width although the columns have none left, so the measuring
    // function must cope with width 0.
    QTest::newRow("narrower than the gap: height at width 0")
        << std::optional<double>(10) << QList<double>{200, 260} << QSizeF(10, 1000.0);
    QTest::newRow("no children") << std::optional<double>(300) << QList<double>{} << QSizeF(300, 0);
    QTest::newRow("no children, no proposal")
        << std::optional<double>() << QList<double>{} << QSizeF(0, 0);
  }
  void sizeThatFits() {
    QFETCH(std::optional<double>, proposed);
    QFETCH(QList<double>, ideals);
    QFETCH(QSizeF, expected);
    QList<double> asked;
    const QSizeF size = VehicleStatusColumnsLayout::sizeThatFits(
        proposed, 2, 20, ideals, [&asked](int, double width) {
          asked.append(width);
          return width > 0 ? 1000.0 / width : 1000.0;
        });
    QCOMPARE(size.width(), expected.width());
    // The heights are quotients and are compared with a tolerance. Against an expected 0 only an
    // exact 0 passes.
    QVERIFY2(qFuzzyCompare(size.height(), expected.height()),
             qPrintable(QString::number(size.height())));
    QCOMPARE(asked.size(), ideals.size()); // each child is measured once for its height
  }

  // As a layout of widgets: two blocks share one row, each as tall as it needs, the row as
  // tall as the tallest; a third block is not placed.
  void placesWidgetsInEqualColumns() {
    QWidget host;
    // The host owns the layout, and adding the blocks to it makes them the host's children, so
    // nothing is deleted by hand.
    auto *layout = new VehicleStatusColumnsLayout(2, 20, &host);
    auto *first = new Block(200, 29000);
    auto *second = new Block(260, 58000);
    auto *third = new Block(100, 1000);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(third);
    QCOMPARE(layout->count(), 3);
    // The hint counts the third block and its gap too, although there are only two columns to
    // place blocks in.
    QCOMPARE(layout->sizeHint().width(), 200 + 260 + 100 + 2 * 20);

    layout->setGeometry(QRect(0, 0, 600, 400));
    // 29000 / 290 = 100 and 58000 / 290 = 200; neither block is stretched to the row's height or
    // to the 400 offered.
    QCOMPARE(first->geometry(), QRect(0, 0, 290, 100));
    QCOMPARE(second->geometry(), QRect(310, 0, 290, 200));
    QCOMPARE(third->geometry().size(), QSize(0, 0));
    QCOMPARE(layout->heightForWidth(600), 200);
  }
};

QTEST_MAIN(VehicleStatusColumnsLayoutTest)
#include "tst_vehiclestatuscolumnslayout.moc"
