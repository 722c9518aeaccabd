/*
 * Checks platform::Decimal and the C-locale number functions, mostly through tables of input text
 * and expected plain text. Each _data function fills rows, and Qt Test then runs the function of
 * the same name once per row. The helpers turn a refused input into the word "none", so accepted
 * and refused texts share one column. Plain, German and C-locale notation each have their own
 * table, because a text that is valid in one can be refused in another. Arithmetic, order and
 * formatting are then checked on values that came out of those parsers.
 */
#include "platform/cnumber.h"
#include "platform/decimal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

using platform::Decimal;

namespace {
// The plain text of a parse result, or "none"; a compact way to see value and scale at once.
QString shown(const std::optional<Decimal> &d) {
  return d ? d->toPlainString() : u"none"_qs;
}

// The literal is wrapped in an object because QJsonDocument reads an object or array at the top
// level, not a bare number. It is pasted in as it stands, so a row that wants a JSON string has to
// bring its own quotes.
std::optional<Decimal> jsonNumber(const QByteArray &json) {
  return Decimal::fromJsonNumber(QJsonDocument::fromJson("{\"v\": " + json + "}").object()["v"]);
}
} // namespace

class DecimalTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Sends QStandardPaths to its test locations, away from the user's real folders.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void parsePlain_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *text, const char *expected) {
      QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(expected);
    };
    row("12", "12");
    row("12.50", "12.5");
    row("-0.75", "-0.75");
    row(".5", "0.5");
    row("5.", "5");
    // Zeros at both ends go: the value is 7.1 whatever the number of places it was written with.
    row("007.100", "7.1");
    row("-0", "0");
    row("123456789012345678", "123456789012345678");
    // One unit at 18 decimal places, the smallest step the parser takes; one more place is refused
    // further down.
    row("0.000000000000000001", "0.000000000000000001");
    // Never the number at the front of a longer text, never a grouped or German form.
    row("12abc", "none");
    row("1.234.56", "none");
    row("1,5", "none");
    row("", "none");
    row(".", "none");
    row("-", "none");
    // A leading plus is refused here, while the C-locale functions accept it.
    row("+5", "none");
    row(" 5", "none");
    row("5 ", "none");
    row("1e3", "none");
    row("abc", "none");
    // Beyond 18 digits the amount is refused rather than wrapped.
    row("1234567890123456789", "none");
    // Too large for 64 bits as well, whereas the 19 digits above would still fit a qint64: the
    // limit is the digit count, not the integer's range.
    row("99999999999999999999", "none");
    row("0.0000000000000000001", "none");
  }
  void parsePlain() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(shown(Decimal::parsePlain(text)), expected);
  }

  void parseGerman_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *text, const char *expected) {
      QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(expected);
    };
    row("12,5", "12.5");
    row("1.234,56", "1234.56");
    row("1.234.567", "1234567");
    row("-1.000,01", "-1000.01");
    row("89,90", "89.9");
    row("0,00", "0");
    row("1234,5", "1234.5");
    // A dot only separates groups of three digits. If dots were simply dropped, this text would
    // turn into 125.
    row("12.5", "none");
    row("1.23,4", "none");
    row("1.2345", "none");
    row(".234", "none");
    // A comma needs digits after it, unlike the dot in "5.", which parsePlain accepts.
    row("12,", "none");
    row("12,5 €", "none");
    row("12,5,1", "none");
    row("", "none");
  }
  void parseGerman() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(shown(Decimal::parseGerman(text)), expected);
  }

  // The C locale's notation: decimal forms exactly, other forms through their double.
  void cLocaleNumbers_data() {
    // Three answers for one text: whether it has decimal form, its value when read digit by digit,
    // and its value when other forms may go through a double. A text in decimal form has the same
    // result in the last two columns.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimalForm");
    QTest::addColumn<QString>("exactly");
    QTest::addColumn<QString>("amount");
    auto row = [](const char *text, bool decimalForm, const char *exactly, const char *amount) {
      QTest::newRow(text) << QString::fromUtf8(text) << decimalForm << QString::fromUtf8(exactly)
                          << QString::fromUtf8(amount);
    };
    row("12.5", true, "12.5", "12.5");
    row("+12.5", true, "12.5", "12.5");
    row("-.5", true, "-0.5", "-0.5");
    row("5.", true, "5", "5");
    row("1e3", true, "1000", "1000");
    row("1E3", true, "1000", "1000");
    // The exponent only moves the decimal point: the digits 15 with one decimal place get two
    // more, which gives 0.015.
    row("1.5e-2", true, "0.015", "0.015");
    row("12.345e+2", true, "1234.5", "1234.5");
    row("1200e-2", true, "12", "12");
    row("-0", true, "0", "0");
    // Zero stays zero under any exponent, so the size of the exponent alone must not cause a
    // refusal.
    row("0e999999999999", true, "0", "0");
    // Exact where a double is not: 18 digits stay as written.
    row("12345678901234567.8", true, "12345678901234567.8", "12345678901234567.8");
    row("0.1e-17", true, "0.000000000000000001", "0.000000000000000001");
    // More digits than kept: no amount, never a rounded one.
    row("1e18", true, "none", "none");
    row("1e-19", true, "none", "none");
    row("1e999999999999", true, "none", "none");
    // Decimal form but 19 digits. The last column is "none" too, because falling back to a double
    // here would give a rounded amount.
    row("1234567890123456789", true, "none", "none");
    row("0x1A", false, "none", "26");
    row("0x1p4", false, "none", "16");
    // Hexadecimal with a binary exponent: 1.5 times 2 is 3, with the sign kept.
    row("-0x1.8p1", false, "none", "-3");
    row("inf", false, "none", "none");
    row("nan", false, "none", "none");
    row("1e", false, "none", "none");
    row("e3", false, "none", "none");
    row(".", false, "none", "none");
    row("+-1", false, "none", "none");
    row(" 1", false, "none", "none");
    row("1 ", false, "none", "none");
    row("1,5", false, "none", "none");
    row("", false, "none", "none");
  }
  void cLocaleNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, decimalForm);
    QFETCH(QString, exactly);
    QFETCH(QString, amount);
    QCOMPARE(platform::isCLocaleDecimalText(text), decimalForm);
    QCOMPARE(shown(platform::parseCLocaleDecimalExactly(text)), exactly);
    QCOMPARE(shown(platform::parseCLocaleDecimal(text)), amount);
  }

  void jsonNumbers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short fraction") << QByteArray("89.9") << u"89.9"_qs;
    QTest::newRow("integer") << QByteArray("120") << u"120"_qs;
    // This is 2^53 + 1, which a double cannot hold; a detour through one would give a number
    // ending in 992.
    QTest::newRow("big integer exact") << QByteArray("9007199254740993") << u"9007199254740993"_qs;
    QTest::newRow("negative") << QByteArray("-0.1") << u"-0.1"_qs;
    QTest::newRow("small exponent") << QByteArray("1.5e-7") << u"0.00000015"_qs;
    QTest::newRow("large exponent") << QByteArray("1.25e5") << u"125000"_qs;
    QTest::newRow("out of range") << QByteArray("1e300") << u"none"_qs;
    // A number inside a JSON string is not converted, even though its text would parse.
    QTest::newRow("text") << QByteArray("\"12.5\"") << u"none"_qs;
    QTest::newRow("null") << QByteArray("null") << u"none"_qs;
  }
  void jsonNumbers() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(shown(jsonNumber(json)), expected);
  }

  // Exact arithmetic where binary floating point is off, and no silent overflow.
  void arithmeticAndOrder() {
    const auto a = *Decimal::parsePlain(u"0.1");
    const auto b = *Decimal::parsePlain(u"0.2");
    // Sums and differences come back as optionals, because they can overflow, so they can be
    // compared directly with a parse result.
    QCOMPARE(a.plus(b), Decimal::parsePlain(u"0.3"));
    QCOMPARE(b.minus(a), a);
    QCOMPARE(*Decimal::parsePlain(u"12.50"), *Decimal::parseGerman(u"12,5"));
    QVERIFY(*Decimal::parsePlain(u"2.5") < *Decimal::parsePlain(u"10"));
    QVERIFY(*Decimal::parsePlain(u"-0.01") < Decimal());
    QVERIFY(*Decimal::parsePlain(u"0.000000000000000001") > Decimal());
    // Writing the first value with the second's one decimal place would need 9999999999999999990,
    // which is past the qint64 range. The comparison must still come out right.
    QVERIFY(*Decimal::parsePlain(u"999999999999999999") >
            *Decimal::parsePlain(u"99999999999999999.9"));
    // fromUnits takes the full 64-bit range, which has 19 digits; parsePlain could not produce
    // this value.
    const auto big = *Decimal::fromUnits(std::numeric_limits<qint64>::max(), 0);
    QVERIFY(!big.plus(Decimal::fromInt(1)));
    // -1 minus the maximum is exactly the qint64 minimum and still fits, so value() succeeds; only
    // the next step overflows.
    QVERIFY(!Decimal::fromInt(-1).minus(big).value().minus(Decimal::fromInt(2)));
    QCOMPARE(shown(Decimal::parsePlain(u"1.05")->plus(*Decimal::parsePlain(u"-1.05"))), u"0"_qs);
  }

  void formatting_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("german");
    QTest::newRow("cents") << u"1234.5"_qs << 2 << u"1.234,50"_qs;
    QTest::newRow("millions") << u"1234567.891"_qs << 2 << u"1.234.567,89"_qs;
    // An exact tie goes to the even neighbour: 0.125 lies between 12 and 13 hundredths and becomes
    // 12, while 0.135 below becomes 14.
    QTest::newRow("half to even down") << u"0.125"_qs << 2 << u"0,12"_qs;
    QTest::newRow("half to even up") << u"0.135"_qs << 2 << u"0,14"_qs;
    QTest::newRow("above half") << u"0.1251"_qs << 2 << u"0,13"_qs;
    QTest::newRow("negative") << u"-1000"_qs << 2 << u"-1.000,00"_qs;
    // Rounding to zero must also drop the sign, or the text would read "-0,00".
    QTest::newRow("tiny negative rounds to zero") << u"-0.001"_qs << 2 << u"0,00"_qs;
    // The tie at 999.5 rounds up to the even 1000, and the carry brings in a group dot that the
    // input did not need.
    QTest::newRow("no fraction") << u"999.5"_qs << 0 << u"1.000"_qs;
    QTest::newRow("zero") << u"0"_qs << 2 << u"0,00"_qs;
  }
  void formatting() {
    QFETCH(QString, plain);
    QFETCH(int, digits);
    QFETCH(QString, german);
    QCOMPARE(Decimal::parsePlain(plain)->toGermanString(digits), german);
  }

  void plainRoundTrip() {
    for (const auto text :
         {u"0", u"-12.34", u"0.05", u"123456789012345678", u"-0.000000000000000001"})
      QCOMPARE(Decimal::parsePlain(text)->toPlainString(), QString::fromUtf16(text));
    QCOMPARE(Decimal::parsePlain(u"89.9")->toEuroString(), u"89,90\u00A0€"_qs);
    QCOMPARE(Decimal().toEuroString(), u"0,00\u00A0€"_qs);
    QCOMPARE(Decimal::parsePlain(u"0.1")->toDouble(), 0.1);
  }
};

QTEST_GUILESS_MAIN(DecimalTest)
#include "tst_decimal.moc"
