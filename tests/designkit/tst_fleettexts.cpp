/*
 * Checks the wording of durations and initials against tables of cases, and a dot widget's
 * animation state in a real window. QTest runs the text checks once per row, filled in by the slot
 * of the same name ending in _data. The dot check walks a single widget through still, pulsing and
 * reduced motion, so its steps depend on their order.
 */
#include "designkit/fleetpulsedot.h"
#include "designkit/fleettexts.h"
#include "designkit/painting.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// QTest stores table cells by meta type, so this must come before the first column of optionals.
Q_DECLARE_METATYPE(std::optional<QString>)

class FleetTextsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the other slots and points the standard paths at test locations, away from
  // the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Seconds are cut, not rounded: 3599 s gives 59 min. A negative span reads as zero, a zero
  // minute part is dropped after full hours, and hours don't roll over into days.
  void durations_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 s") << qint64(0) << QStringLiteral("0 min");
    QTest::newRow("59 s") << qint64(59) << QStringLiteral("0 min");
    QTest::newRow("end before start") << qint64(-600) << QStringLiteral("0 min");
    QTest::newRow("59 min") << qint64(59 * 60 + 59) << QStringLiteral("59 min");
    QTest::newRow("60 min") << qint64(3600) << QStringLiteral("1 h");
    QTest::newRow("61 min") << qint64(61 * 60) << QStringLiteral("1 h 1 min");
    QTest::newRow("125 min") << qint64(125 * 60) << QStringLiteral("2 h 5 min");
    QTest::newRow("600 min") << qint64(600 * 60) << QStringLiteral("10 h");
    QTest::newRow("100 h, no grouping") << qint64(6000 * 60 + 60) << QStringLiteral("100 h 1 min");
  }
  void durations() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    // The end is derived from a fixed start; -600 s puts it at 07:50.
    const QDateTime start(QDate(2025, 6, 10), QTime(8, 0));
    QCOMPARE(fleetDurationText(start, start.addSecs(seconds)), text);
  }

  void initials_data() {
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("initials");
    QTest::newRow("no name") << std::optional<QString>() << std::optional<QString>();
    // This optional holds a value, a null string, yet must give no initials, just like a missing
    // name.
    QTest::newRow("empty") << std::optional(QString()) << std::optional<QString>();
    QTest::newRow("blanks") << std::optional(QStringLiteral("   ")) << std::optional<QString>();
    QTest::newRow("extra blanks") << std::optional(QStringLiteral("  marie   curie  "))
                                  << std::optional(QStringLiteral("MC"));
    QTest::newRow("three words") << std::optional(QStringLiteral("a b c"))
                                 << std::optional(QStringLiteral("AB"));
    QTest::newRow("one word") << std::optional(QStringLiteral("özlem"))
                              << std::optional(QStringLiteral("Ö"));
    // The capital of ß is two letters, so two words yield three characters here.
    QTest::newRow("full upper-casing")
        << std::optional(QStringLiteral("ßa x")) << std::optional(QStringLiteral("SSX"));
  }
  void initials() {
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, initials);
    QCOMPARE(fleetInitialsText(name), initials);
  }

  void pulseDotAnimatesOnlyWhilePulsing() {
    qputenv("TELMOKAR_REDUCE_MOTION", "0");
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, true);
    // The settings above may not be enough to allow motion, and then the checks below would prove
    // nothing.
    if (reduceMotion()) QSKIP("this desktop turns animations off");
    FleetControlPulseDot dot(Qt::green, 8, false);
    dot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dot));
    QVERIFY(!dot.isAnimating());
    dot.setPulses(true);
    QVERIFY(dot.isAnimating());
    dot.setPulses(false);
    QVERIFY(!dot.isAnimating());
    // Reduced motion: only the solid dot.
    qputenv("TELMOKAR_REDUCE_MOTION", "1");
    // The dot was stopped above, so this is a fresh switch to pulsing, and the same widget must
    // heed the variable changed during the run.
    dot.setPulses(true);
    QVERIFY(!dot.isAnimating());
    qunsetenv("TELMOKAR_REDUCE_MOTION");
  }
};

QTEST_MAIN(FleetTextsTest)
#include "tst_fleettexts.moc"
