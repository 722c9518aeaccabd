/*
 * Checks three text helpers that return an optional: the age of a value, a speed and a short place
 * name. Each test runs once per row of its table, and an absent result is turned into an empty
 * string so that it can be compared with the text column. Missing input is checked separately and
 * has to give no text.
 */
#include "dovid/common/livetexts.h"

#include <QtTest>
#include <cmath>
#include <limits>

class LiveTextsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void relativeAge_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text"); // empty: no text
    QTest::newRow("0") << qint64(0) << "vor 0 s";
    QTest::newRow("59") << qint64(59) << "vor 59 s";
    QTest::newRow("60") << qint64(60) << "vor 1 min";
    // Units are cut off, not rounded: 119 s is 1.98 min and still reads 1 min, just as 86399 s
    // stays at 23 h.
    QTest::newRow("119") << qint64(119) << "vor 1 min";
    QTest::newRow("3599") << qint64(3599) << "vor 59 min";
    QTest::newRow("3600") << qint64(3600) << "vor 1 h";
    QTest::newRow("86399") << qint64(86399) << "vor 23 h";
    QTest::newRow("86400") << qint64(86400) << "vor 1 d";
    QTest::newRow("ten days, no grouping") << qint64(86400 * 1500) << "vor 1500 d";
    // An age below zero gives no text instead of being raised to 0 s.
    QTest::newRow("-1") << qint64(-1) << "";
  }
  void relativeAge() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(relativeAgeText(seconds).value_or(QString()), text);
    QVERIFY(!relativeAgeText(std::nullopt));
  }

  void speed_data() {
    QTest::addColumn<double>("kmh");
    QTest::addColumn<QString>("text"); // empty: no text
    QTest::newRow("0") << 0.0 << "0 km/h";
    QTest::newRow("0.4") << 0.4 << "0 km/h";
    QTest::newRow("0.5") << 0.5 << "1 km/h";
    // Halves round up, not to the even neighbour, which would make 12.5 a 12.
    QTest::newRow("12.5") << 12.5 << "13 km/h";
    QTest::newRow("130.49") << 130.49 << "130 km/h";
    QTest::newRow("1234") << 1234.0 << "1234 km/h";
    // -0.1 would round to 0, so the sign has to be tested before rounding.
    QTest::newRow("-0.1") << -0.1 << "";
    QTest::newRow("nan") << std::nan("") << "";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    // The value is finite, so a check for infinity alone lets it through, yet no integer type can
    // hold it.
    QTest::newRow("past any integer") << 1e300 << "";
  }
  void speed() {
    QFETCH(double, kmh);
    QFETCH(QString, text);
    QCOMPARE(liveSpeedText(kmh).value_or(QString()), text);
    QVERIFY(!liveSpeedText(std::nullopt));
  }

  void shortPlace_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result"); // empty: no text
    // Berlin is also a state name, so the part with the postcode has to be taken before states are
    // dropped.
    QTest::newRow("postcode before a city state") << "Hauptstraße 5, 10115 Berlin, Deutschland"
                                                  << "Berlin";
    QTest::newRow("four digits") << "1010 Wien, Österreich"
                                 << "Wien";
    QTest::newRow("town before state") << "Marienplatz, München, Bayern, Deutschland"
                                       << "München";
    QTest::newRow("case ignored") << "Kirchweg 3,DEUTSCHLAND"
                                  << "Kirchweg 3";
    // Dropping country and state would leave nothing here, so the state itself is the answer.
    QTest::newRow("city state fallback") << "Berlin, Deutschland"
                                         << "Berlin";
    QTest::newRow("state alone") << "Bayern"
                                 << "Bayern";
    QTest::newRow("country alone") << "Deutschland"
                                   << "Deutschland";
    // With nothing but countries, the whole text is kept.
    QTest::newRow("countries only") << "Deutschland, Germany"
                                    << "Deutschland, Germany";
    QTest::newRow("digits without blank") << "12345"
                                          << "12345";
    // Only four or five digits followed by a blank count as a postcode; six stay part of the name.
    QTest::newRow("six digits") << "123456 Ort"
                                << "123456 Ort";
    QTest::newRow("comma only") << "  ,  "
                                << ",";
    QTest::newRow("blanks and breaks around") << "\n 80331 München \t"
                                              << "München";
    // The u and its combining dots are two code points, so a plain comparison with a composed list
    // entry would miss the state.
    QTest::newRow("decomposed umlaut matches the list")
        << QString::fromUtf8("Jena, Thu\u0308ringen") << "Jena";
    // The result keeps the spelling of the input: QString compares code units, so a composed ü
    // would fail here.
    QTest::newRow("decomposed state alone falls back to it")
        << QString::fromUtf8("Thu\u0308ringen, O\u0308sterreich")
        << QString::fromUtf8("Thu\u0308ringen");
    QTest::newRow("blank") << " \n "
                           << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void shortPlace() {
    QFETCH(QString, input);
    QFETCH(QString, result);
    QCOMPARE(shortPlaceName(input).value_or(QString()), result);
    QVERIFY(!shortPlaceName(std::nullopt));
  }
};

QTEST_GUILESS_MAIN(LiveTextsTest)
#include "tst_livetexts.moc"
