// The one cell function every CSV export writes with: formula guard, quoting and line breaks,
// in both dialects.
#include "platform/csvcell.h"

#include <QtTest>

using platform::CSVCellStyle;
Q_DECLARE_METATYPE(CSVCellStyle)

class CSVCellTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void writesCells_data() {
    QTest::addColumn<CSVCellStyle>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    const auto both = [](const char *name, const QString &text, const QString &cell) {
      QTest::addRow("fleet: %s", name) << CSVCellStyle::reimportable << text << cell;
      QTest::addRow("report: %s", name) << CSVCellStyle::report << text << cell;
    };
    // A spreadsheet must never run a cell: the same leading characters are guarded in both.
    both("formula", "=SUMME(A1)", "'=SUMME(A1)");
    both("at", "@home", "'@home");
    both("leading tab", "\t=1+1", "'\t=1+1");
    both("minus formula", "-2+3", "'-2+3");
    both("minus word", "-Rabatt", "'-Rabatt");
    both("negative number", "-5", "-5");
    both("negative fraction", "-1,5", "-1,5");
    both("plain", "Crafter", "Crafter");
    both("empty", "", "");
    both("inner tab", "a\tb", "a\tb");
    both("semicolon", "Müller; Söhne", "\"Müller; Söhne\"");
    both("quote", "12\"Zoll", "\"12\"\"Zoll\"");
    both("guarded and quoted", "=a;b", "\"'=a;b\"");

    // What the two dialects keep apart: the fleet export keeps line breaks (quoted) and treats
    // a "+" as text; the report turns line breaks into spaces and lets C numbers through.
    QTest::newRow("fleet: leading CR") << CSVCellStyle::reimportable << "\r=1"
                                       << "\"'\r=1\"";
    QTest::newRow("report: leading CR") << CSVCellStyle::report << "\r=1"
                                        << " =1";
    QTest::newRow("fleet: line break") << CSVCellStyle::reimportable << "a\r\nb"
                                       << "\"a\r\nb\"";
    QTest::newRow("report: line break") << CSVCellStyle::report << "a\r\nb"
                                        << "a  b";
    QTest::newRow("fleet: phone") << CSVCellStyle::reimportable << "+123"
                                  << "'+123";
    QTest::newRow("report: plus number") << CSVCellStyle::report << "+12.5"
                                         << "+12.5";
    QTest::newRow("report: German number") << CSVCellStyle::report << "-1.234,56"
                                           << "-1.234,56";
    // Only German or plain decimal numbers go unguarded: whatever else the C library reads as
    // a number a spreadsheet may take for a formula.
    QTest::newRow("report: exponent") << CSVCellStyle::report << "+1e5"
                                      << "'+1e5";
    QTest::newRow("report: minus infinity") << CSVCellStyle::report << "-inf"
                                            << "'-inf";
    QTest::newRow("report: minus not a number") << CSVCellStyle::report << "-nan"
                                                << "'-nan";
    QTest::newRow("report: hexadecimal") << CSVCellStyle::report << "-0x1A"
                                         << "'-0x1A";
    QTest::newRow("report: misplaced groups") << CSVCellStyle::report << "-1.23,4"
                                              << "'-1.23,4";
    QTest::newRow("report: phone") << CSVCellStyle::report << "+49 170"
                                   << "'+49 170";
    QTest::newRow("fleet: leading space") << CSVCellStyle::reimportable << " a"
                                          << "\" a\"";
    QTest::newRow("report: leading space") << CSVCellStyle::report << " a"
                                           << " a";
    QTest::newRow("fleet: trailing space") << CSVCellStyle::reimportable << "a "
                                           << "\"a \"";
  }
  void writesCells() {
    QFETCH(CSVCellStyle, style);
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(platform::csvCell(text, style), cell);
  }
};

QTEST_GUILESS_MAIN(CSVCellTest)
#include "tst_csvcell.moc"
