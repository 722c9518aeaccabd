// Typed text as the user sees it: length in grapheme clusters, prefixes that never cut a
// character apart, and trimming that removes spaces and tabs only.
#include "platform/usertext.h"

#include <QtTest>

namespace {

// Seven UTF-16 units but six characters for the user, because the u and its mark form one cluster.
const QString kCombined = QStringLiteral("Mu\u0308ller"); // u + combining diaeresis
// Three emoji held together by two zero-width joiners: eight UTF-16 units that count as one
// character.
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
// A flag is a pair of regional indicators, each taking two UTF-16 units. Two flags in a row must
// be split after the pair, not joined into one cluster or cut into four.
const QString kGermanFlag = QStringLiteral("\U0001F1E9\U0001F1EA");
const QString kFrenchFlag = QStringLiteral("\U0001F1EB\U0001F1F7");

} // namespace

class UserTextTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void countsGraphemes_data() {
    QTest::addColumn<QString>("text");
    // QtTest checks each cell against the exact column type, so the rows convert their numbers; a
    // bare literal would be an int.
    QTest::addColumn<qsizetype>("count");
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("plain") << QStringLiteral("Crafter") << qsizetype(7);
    QTest::newRow("precomposed umlaut") << QStringLiteral("Müller") << qsizetype(6);
    QTest::newRow("combining mark") << kCombined << qsizetype(6);
    QTest::newRow("joined emoji") << kFamily << qsizetype(1);
    QTest::newRow("two flags") << kGermanFlag + kFrenchFlag << qsizetype(2);
    // Four UTF-16 units but three clusters: a, the line break, b.
    QTest::newRow("CR LF is one") << QStringLiteral("a\r\nb") << qsizetype(3);
    QTest::newRow("blanks count") << QStringLiteral(" \t ") << qsizetype(3);
  }
  void countsGraphemes() {
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    QCOMPARE(platform::graphemeCount(text), count);
  }

  void takesLeadingGraphemes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("none") << QStringLiteral("Kasten") << qsizetype(0) << QString();
    QTest::newRow("plain") << QStringLiteral("Kasten") << qsizetype(3) << QStringLiteral("Kas");
    // Two clusters are three UTF-16 units here; cutting after two units would lose the diaeresis.
    QTest::newRow("keeps the mark") << kCombined << qsizetype(2) << QStringLiteral("Mu\u0308");
    QTest::newRow("whole flag") << kGermanFlag + kFrenchFlag << qsizetype(1) << kGermanFlag;
    QTest::newRow("whole emoji") << kFamily + QStringLiteral("x") << qsizetype(1) << kFamily;
    QTest::newRow("exactly all") << QStringLiteral("abc") << qsizetype(3) << QStringLiteral("abc");
    // A count beyond the end is no error and returns the whole text, here six clusters for a limit
    // of 190.
    QTest::newRow("more than there are") << kCombined << qsizetype(190) << kCombined;
    QTest::newRow("empty") << QString() << qsizetype(1) << QString();
  }
  void takesLeadingGraphemes() {
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    QFETCH(QString, prefix);
    QCOMPARE(platform::leadingGraphemes(text, count), prefix);
  }

  void trimsSpacesAndTabs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both ends") << QStringLiteral(" \tabc\t ") << QStringLiteral("abc");
    QTest::newRow("inner blanks stay") << QStringLiteral("  a \t b  ") << QStringLiteral("a \t b");
    // Null and empty strings compare equal, so this row does not settle which of them is returned.
    QTest::newRow("only blanks") << QStringLiteral("\t \t") << QString();
    QTest::newRow("empty") << QString() << QString();
    // The line breaks stand outermost and stop the trimming at once, so even the spaces next to
    // abc stay.
    QTest::newRow("line breaks stay")
        << QStringLiteral("\n abc \r\n") << QStringLiteral("\n abc \r\n");
    // Only the blanks outside the line breaks go: space and tab in front, tab and space behind.
    QTest::newRow("up to a line break")
        << QStringLiteral(" \t\nabc\n\t ") << QStringLiteral("\nabc\n");
    // QString::trimmed() would remove the no-break spaces and the line breaks above, so it cannot
    // stand in for this function.
    QTest::newRow("no-break space stays")
        << QStringLiteral("\u00A0abc\u00A0") << QStringLiteral("\u00A0abc\u00A0");
    QTest::newRow("nothing to trim") << QStringLiteral("abc") << QStringLiteral("abc");
  }
  void trimsSpacesAndTabs() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(platform::trimmedSpacesAndTabs(text), trimmed);
  }
};

QTEST_GUILESS_MAIN(UserTextTest)
#include "tst_usertext.moc"
