/*
 * Pins down which addresses are accepted as the recipient of a mail. One table lists addresses
 * that pass, with blanks trimmed from both ends, and the other lists input that has to give no
 * recipient at all. Nothing is repaired or cut down to a usable part: a single unwanted character
 * rejects the whole address.
 */
#include "dovid/damages/damagemail.h"

#include <QtTest>

// The workshop address comes from the service and ends up as an argument of the mail helper,
// which reads "mailto:…?attach=…" as a link with local files to attach.
class DamageMailTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void plainAddressesPass_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("werkstatt@example.org")
                           << QStringLiteral("werkstatt@example.org");
    QTest::newRow("blanks around") << QStringLiteral("  info@autohaus-meier.de \n")
                                   << QStringLiteral("info@autohaus-meier.de");
    QTest::newRow("plus and dots") << QStringLiteral("service+flotte@kfz.muster.example")
                                   << QStringLiteral("service+flotte@kfz.muster.example");
    // Letters outside ASCII are allowed on both sides of the at sign, so the check can't be
    // narrowed to ASCII.
    QTest::newRow("umlaut") << QStringLiteral("büro@müller-kfz.example")
                            << QStringLiteral("büro@müller-kfz.example");
  }
  void plainAddressesPass() {
    QFETCH(QString, address);
    QFETCH(QString, expected);
    // The expected text is wrapped in an optional, so a rejected address fails the comparison.
    QCOMPARE(safeRecipient(address), std::optional<QString>(expected));
  }

  void anythingElseGivesNoRecipient_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("mailto with attachment")
        << QStringLiteral("mailto:x@example.org?attach=/home/u/.ssh/id_rsa");
    QTest::newRow("scheme only") << QStringLiteral("mailto:x@example.org");
    QTest::newRow("query") << QStringLiteral("x@example.org?attach=/etc/passwd");
    QTest::newRow("ampersand") << QStringLiteral("x@example.org&attach=/etc/passwd");
    // This has exactly one at sign with text on both sides, so counting at signs isn't enough to
    // reject it.
    QTest::newRow("file link") << QStringLiteral("file:///home/u/.ssh/id_rsa@x");
    // A leading dash could be read as an option by the program that receives the argument.
    QTest::newRow("option") << QStringLiteral("--attach=/etc/passwd@x");
    QTest::newRow("dash") << QStringLiteral("-x@example.org");
    QTest::newRow("two recipients comma") << QStringLiteral("a@example.org,b@example.org");
    QTest::newRow("two recipients semicolon") << QStringLiteral("a@example.org;b@example.org");
    QTest::newRow("inner blank") << QStringLiteral("a b@example.org");
    QTest::newRow("inner tab") << QStringLiteral("a\tb@example.org");
    // Trimming removes line breaks only at the ends; one inside would start a further header line.
    QTest::newRow("line break") << QStringLiteral("a@example.org\nBcc: c@example.org");
    QTest::newRow("control character") << QStringLiteral("a\x01@example.org");
    // A no-break space isn't ASCII white space, so a test for blank and tab alone would miss it.
    QTest::newRow("no-break space") << QStringLiteral("a\u00a0b@example.org");
    QTest::newRow("no at") << QStringLiteral("werkstatt.example.org");
    QTest::newRow("two at") << QStringLiteral("a@b@example.org");
    QTest::newRow("nothing before at") << QStringLiteral("@example.org");
    QTest::newRow("nothing after at") << QStringLiteral("werkstatt@");
    QTest::newRow("angle brackets") << QStringLiteral("Meier <a@example.org>");
    // %3F is the escaped question mark, so decoding the link would bring back the query.
    QTest::newRow("percent escape") << QStringLiteral("a%3Fattach=x@example.org");
    QTest::newRow("blank") << QStringLiteral("   ");
    QTest::newRow("empty") << QString();
  }
  void anythingElseGivesNoRecipient() {
    QFETCH(QString, address);
    QCOMPARE(safeRecipient(address), std::nullopt);
  }

  void noAddressGivesNoRecipient() { QCOMPARE(safeRecipient(std::nullopt), std::nullopt); }
};

QTEST_GUILESS_MAIN(DamageMailTest)
#include "tst_damagemail.moc"
