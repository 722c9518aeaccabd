/*
 * Drives the integer and decimal JSON readers with tables of raw JSON text. A slot ending in
 * "_data" fills the rows, and Qt Test then runs the slot of the same name once per row; the tables
 * mostly hold one value, which is wrapped under the key "wert" before it is read. Two grades of
 * integer reading are kept apart: the strict rule takes only JSON numbers without a fraction,
 * while the lenient readers also cut fractions and read numeric texts. Errors are checked by kind,
 * wording and path, so a changed message fails here too.
 */
#include "platform/lenientnumber.h"
#include "platform/strictjson.h"

#include <QJsonDocument>
#include <QtTest>
#include <limits>

class LenientIntTest : public QObject {
  Q_OBJECT

private:
  static QJsonObject object(const QByteArray &valueJson) {
    // The argument must be JSON source, so a text brings its own quotes. Source that does not
    // parse gives a null document and thus an empty object, which makes a mistyped row look like a
    // missing key.
    return QJsonDocument::fromJson("{\"wert\": " + valueJson + "}").object();
  }

private Q_SLOTS:
  // The one whole-number rule at its edges, the same through every overload and reader.
  void wholeNumberRule_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<qint64>("expected");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // The expected number defaults to 0 for rows that are not whole; it is not compared for them.
    auto row = [](const char *name, const char *json, bool whole, qint64 expected = 0) {
      QTest::newRow(name) << QByteArray(json) << whole << expected;
    };
    row("integer", "42", true, 42);
    row("minus zero", "-0", true, 0);
    row("minus zero as double", "-0.0", true, 0);
    row("whole double", "110.0", true, 110);
    row("whole with exponent", "1.1e2", true, 110);
    row("fraction", "2020.5", false);
    // A detour through double would fail here: the doubles just below 2^63 lie 1024 apart, so
    // 9223372036854775807 would round up to 2^63, which is out of range.
    row("INT64_MAX, exact", "9223372036854775807", true, max);
    row("INT64_MIN, exact", "-9223372036854775808", true, min);
    // This is exactly 2^63, which a double holds but a qint64 does not.
    row("just past INT64_MAX", "9223372036854775808", false);
    // Read as a double the next number down is -2^63, which is INT64_MIN.
    row("just past INT64_MIN", "-9223372036854775809", true, min);
    // The ".0" makes this a floating-point literal, so it rounds up to 2^63 and is refused,
    // although the same digits without it are accepted above.
    row("2^63 as a double", "9223372036854775807.0", false);
    row("-2^63 as a double", "-9223372036854775808.0", true, min);
    // 2^53 + 1 is the first whole number a double cannot hold; it would come back as
    // 9007199254740992.
    row("beyond 2^53, exact", "9007199254740993", true, 9007199254740993);
    row("huge", "1e300", false);
    // The strict rule refuses digits inside a text, which the lenient readers accept.
    row("numeric text", "\"7\"", false);
    row("boolean", "true", false);
    row("null", "null", false);
  }
  void wholeNumberRule() {
    QFETCH(QByteArray, json);
    QFETCH(bool, whole);
    QFETCH(qint64, expected);
    const QJsonObject holder = object(json);
    const QJsonValue value = holder.value(QStringLiteral("wert"));
    const auto number = platform::json::wholeNumber(value);
    // QCOMPARE leaves the function when it fails, so the dereference below is reached only when a
    // number is there.
    QCOMPARE(number.has_value(), whole);
    if (whole) QCOMPARE(*number, expected);
    // A value handed on as QVariant (a notification's user info) reads the same.
    QCOMPARE(platform::json::wholeNumber(value.toVariant()), number);
    // A reader that already holds the double agrees wherever the value is one.
    if (value.toVariant().metaType().id() == QMetaType::Double)
      QCOMPARE(platform::json::wholeNumber(value.toDouble()), number);
    // The strict reader takes exactly these; the lenient one takes them unchanged.
    const auto strict = platform::json::optionalInt(holder, QLatin1StringView("wert"));
    // The result has two layers: the outer one says whether reading succeeded, the inner one
    // whether there was a value. Null therefore succeeds without a value, although its row is
    // marked as not whole.
    QCOMPARE(strict.has_value(), whole || value.isNull());
    if (whole) {
      QCOMPARE(strict->value(), expected);
      // The lenient reader is compared for whole rows only, since it may accept others: 2020.5 is
      // cut to 2020 and the text "7" reads as 7.
      QCOMPARE(decodeLenientInt(holder, QStringLiteral("wert")).value(), expected);
    }
  }

  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void acceptsNumbersAndNumericTexts_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray("42") << qint64(42);
    QTest::newRow("fraction truncates") << QByteArray("42.9") << qint64(42);
    // Cutting goes toward zero, so -42.9 gives -42; rounding down would give -43.
    QTest::newRow("negative fraction toward zero") << QByteArray("-42.9") << qint64(-42);
    QTest::newRow("largest integer exact")
        << QByteArray("9223372036854775807") << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest integer exact")
        << QByteArray("-9223372036854775808") << std::numeric_limits<qint64>::min();
    QTest::newRow("text with blanks") << QByteArray("\" 42 \"") << qint64(42);
    // The doubled backslash leaves the escape to the JSON parser, so the reader sees a real tab
    // before the 7.
    QTest::newRow("text with tab") << QByteArray("\"\\t7\"") << qint64(7);
    QTest::newRow("plus sign") << QByteArray("\"+7\"") << qint64(7);
    QTest::newRow("minus zero") << QByteArray("\"-0\"") << qint64(0);
    QTest::newRow("decimal text") << QByteArray("\"12.5\"") << qint64(12);
    QTest::newRow("exponent text") << QByteArray("\"1e3\"") << qint64(1000);
    // Texts are read from their digits: no rounding through a double.
    QTest::newRow("fraction just below one")
        << QByteArray("\"0.9999999999999999999\"") << qint64(0);
    // The nearest double is -1.0, so reading through one would give -1 instead of 0.
    QTest::newRow("negative fraction just above minus one")
        << QByteArray("\"-0.9999999999999999999\"") << qint64(0);
    QTest::newRow("beyond 2^53 as text")
        << QByteArray("\"9007199254740993\"") << qint64(9007199254740993);
    // Doubles are 2 apart at this size, so a detour through one would give 9007199254740994.
    QTest::newRow("beyond 2^53 with a fraction")
        << QByteArray("\"9007199254740993.9\"") << qint64(9007199254740993);
    QTest::newRow("smallest integer as text")
        << QByteArray("\"-9223372036854775808\"") << std::numeric_limits<qint64>::min();
    // Only the part before the point has to fit the range; it is the maximum itself, and the .99
    // is cut.
    QTest::newRow("largest integer with a fraction")
        << QByteArray("\"9223372036854775807.99\"") << std::numeric_limits<qint64>::max();
    // The exponent is applied before the cut: 12.345e2 is 1234.5, which gives 1234. Cutting first
    // would give 1200.
    QTest::newRow("exponent moves the point") << QByteArray("\"12.345e2\"") << qint64(1234);
    QTest::newRow("negative exponent") << QByteArray("\"1234e-2\"") << qint64(12);
    // Zero stays zero whatever its exponent, while "1e999999999999" must fail. The exponent is
    // itself too large for a 32-bit integer.
    QTest::newRow("zero with a huge exponent") << QByteArray("\"0e999999999999\"") << qint64(0);
    QTest::newRow("point first") << QByteArray("\".5\"") << qint64(0);
    // The C locale's other floating-point texts, cut toward zero like any fraction.
    QTest::newRow("hexadecimal text") << QByteArray("\"0x1A\"") << qint64(26);
    QTest::newRow("hexadecimal in capitals") << QByteArray("\"0X1a\"") << qint64(26);
    QTest::newRow("negative hexadecimal") << QByteArray("\"-0x10\"") << qint64(-16);
    QTest::newRow("hexadecimal float text") << QByteArray("\"0x1p4\"") << qint64(16);
    // 0x1.8 is 1.5, and p1 doubles it to 3. Blanks and tabs around the text are allowed for
    // hexadecimal as well.
    QTest::newRow("hexadecimal fraction") << QByteArray("\" 0x1.8p1\\t\"") << qint64(3);
    // This is 2^62, the largest power of two that fits; 0x1p63 is among the rejected texts.
    QTest::newRow("largest hexadecimal in range")
        << QByteArray("\"0x1p62\"") << qint64(4611686018427387904);
  }
  void acceptsNumbersAndNumericTexts() {
    QFETCH(QByteArray, json);
    QFETCH(qint64, expected);
    const auto optional = decodeLenientIntIfPresent(object(json), QStringLiteral("wert"));
    QVERIFY(optional.has_value());
    // Here value() unwraps the inner optional; the required reader below has a single layer.
    QCOMPARE(optional->value(), expected);
    const auto required = decodeLenientInt(object(json), QStringLiteral("wert"));
    QVERIFY(required.has_value());
    QCOMPARE(*required, expected);
  }

  void rejectsWhatIsNoInteger_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("decimal comma") << QByteArray("\"1,5\"");
    QTest::newRow("empty text") << QByteArray("\"\"");
    QTest::newRow("blank text") << QByteArray("\"   \"");
    // Blanks and tabs around digits are accepted, but a line break is not, on either side.
    QTest::newRow("line break after digits") << QByteArray("\"42\\n\"");
    QTest::newRow("line break before digits") << QByteArray("\"\\n42\"");
    QTest::newRow("word") << QByteArray("\"zwölf\"");
    QTest::newRow("huge number") << QByteArray("1e300");
    QTest::newRow("two to the 63") << QByteArray("9223372036854775808");
    QTest::newRow("huge numeric text") << QByteArray("\"99999999999999999999\"");
    QTest::newRow("infinity text") << QByteArray("\"inf\"");
    QTest::newRow("not a number text") << QByteArray("\"nan\"");
    QTest::newRow("negative not a number text") << QByteArray("\"-nan\"");
    QTest::newRow("infinity word") << QByteArray("\"Infinity\"");
    QTest::newRow("hexadecimal past the range") << QByteArray("\"0x1p63\"");
    // These digits are 2^64 - 1, which must be refused and not wrapped around to -1.
    QTest::newRow("hexadecimal past the range by its digits")
        << QByteArray("\"0xFFFFFFFFFFFFFFFF\"");
    QTest::newRow("hexadecimal prefix alone") << QByteArray("\"0x\"");
    QTest::newRow("hexadecimal with a line break") << QByteArray("\"\\n0x10\"");
    // The same digits as a bare JSON number read as INT64_MIN, because they pass through a double
    // there. A text is read digit by digit, so being one too low is noticed.
    QTest::newRow("just past INT64_MIN as text") << QByteArray("\"-9223372036854775809\"");
    QTest::newRow("just past INT64_MAX as text") << QByteArray("\"9223372036854775808\"");
    QTest::newRow("past the range by its exponent") << QByteArray("\"1e19\"");
    QTest::newRow("huge exponent") << QByteArray("\"1e999999999999\"");
    QTest::newRow("exponent without digits") << QByteArray("\"1e\"");
    QTest::newRow("sign alone") << QByteArray("\"-\"");
    QTest::newRow("point alone") << QByteArray("\".\"");
    QTest::newRow("two signs") << QByteArray("\"+-1\"");
    // The UTF-8 bytes of a digit outside ASCII: a test for digits in the Unicode sense would let
    // it through.
    QTest::newRow("fullwidth digits") << QByteArray("\"\xEF\xBC\x91\"");
  }
  void rejectsWhatIsNoInteger() {
    QFETCH(QByteArray, json);
    // The last argument is the path of the enclosing keys. The reader appends its own key, so the
    // error must name "fahrt" and then "wert".
    const auto result =
        decodeLenientIntIfPresent(object(json), QStringLiteral("wert"), {QStringLiteral("fahrt")});
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, DecodeError::Kind::DataCorrupted);
    QCOMPARE(result.error().debugDescription, QStringLiteral("Keine gültige Ganzzahl."));
    QCOMPARE(result.error().codingPath,
             (QStringList{QStringLiteral("fahrt"), QStringLiteral("wert")}));
  }

  void otherJsonTypesAreTypeMismatches_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("true") << QByteArray("true");
    QTest::newRow("array") << QByteArray("[1]");
    QTest::newRow("object") << QByteArray("{\"a\": 1}");
  }
  // A value that is neither number, text nor null fails by its type, with another kind and another
  // message than a text that holds no integer.
  void otherJsonTypesAreTypeMismatches() {
    QFETCH(QByteArray, json);
    const auto result = decodeLenientIntIfPresent(object(json), QStringLiteral("wert"));
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, DecodeError::Kind::TypeMismatch);
    QVERIFY(result.error().debugDescription != QStringLiteral("Keine gültige Ganzzahl."));
  }

  void missingOrNullIsAbsentButRequiredFails_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("missing") << QByteArray("{}");
    QTest::newRow("null") << QByteArray("{\"wert\": null}");
  }
  // A missing key and an explicit null are treated alike: the optional reader succeeds with
  // nothing inside, and the required one fails with ValueNotFound.
  void missingOrNullIsAbsentButRequiredFails() {
    QFETCH(QByteArray, document);
    const QJsonObject json = QJsonDocument::fromJson(document).object();
    const auto optional = decodeLenientIntIfPresent(json, QStringLiteral("wert"));
    QVERIFY(optional.has_value());
    QVERIFY(!optional->has_value());

    const auto required = decodeLenientInt(json, QStringLiteral("wert"), {QStringLiteral("trip")});
    QVERIFY(!required.has_value());
    QCOMPARE(required.error().kind, DecodeError::Kind::ValueNotFound);
    QCOMPARE(required.error().debugDescription, QStringLiteral("Pflichtwert fehlt."));
    QCOMPARE(required.error().codingPath.last(), QStringLiteral("wert"));
  }

  // Fractional texts: whatever the C library reads in the C locale, the whole text.
  void decimalTexts_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<double>("expected");
    auto row = [](const char *name, const char *json, bool reads, double expected = 0) {
      QTest::newRow(name) << QByteArray(json) << reads << expected;
    };
    row("number", "12.5", true, 12.5);
    row("text", "\"12.5\"", true, 12.5);
    row("text with blanks", "\" \\t-12.5 \"", true, -12.5);
    row("exponent text", "\"1.5e3\"", true, 1500);
    row("point first", "\".5\"", true, 0.5);
    row("point last", "\"5.\"", true, 5);
    row("hexadecimal", "\"0x10\"", true, 16);
    row("hexadecimal float", "\"0x1p4\"", true, 16);
    // The C reader's words for infinity and not-a-number read as such; so does a value past
    // the largest double.
    const double infinity = std::numeric_limits<double>::infinity();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // The integer reader refuses these words, since no integer can stand for them; a double can.
    row("infinity", "\"inf\"", true, infinity);
    row("negative infinity", "\"-infinity\"", true, -infinity);
    row("not a number", "\"nan\"", true, notANumber);
    row("negative not a number", "\"-nan\"", true, notANumber);
    // The largest double is about 1.8e308, so 1e400 overflows to infinity and still counts as
    // read.
    row("too large for a double", "\"1e400\"", true, infinity);
    row("too small for a double", "\"-1e400\"", true, -infinity);
    // The C library's own reader skips a leading line break, so the refusal needs a check besides
    // it.
    row("line break before", "\"\\n12.5\"", false);
    // The C reader would take the "0" and stop at the "x"; the text fails because it is not used
    // up.
    row("hexadecimal prefix alone", "\"0x\"", false);
    row("decimal comma", "\"12,5\"", false);
    row("unit", "\"12.5 km\"", false);
    row("line break", "\"12.5\\n\"", false);
    row("empty", "\"\"", false);
  }
  void decimalTexts() {
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    QFETCH(double, expected);
    const auto result = decodeLenientOptionalDouble(object(json), QStringLiteral("wert"));
    QCOMPARE(result.has_value(), reads);
    if (reads) {
      // For doubles QCOMPARE matches any NaN with any other and wants infinities to agree in sign,
      // so the sign of "-nan" is not checked.
      QCOMPARE(result->value(), expected);
    } else {
      QCOMPARE(result.error().kind, DecodeError::Kind::DataCorrupted);
      QCOMPARE(result.error().debugDescription, QStringLiteral("Keine gültige Zahl."));
    }
  }

  // The application runs in a German locale; the C notation must still be used for texts.
  void decimalPointTextsIgnoreTheProcessLocale() {
    // setlocale returns null where this locale is not installed; the test then runs in the locale
    // already set.
    const char *previous = setlocale(LC_ALL, "de_DE.UTF-8");
    const auto result = decodeLenientInt(object("\"12.5\""), QStringLiteral("wert"));
    // The locale belongs to the whole process, and a failing QVERIFY returns at once, so it is
    // reset before the checks.
    if (previous) setlocale(LC_ALL, "C");
    QVERIFY(result.has_value());
    QCOMPARE(*result, qint64(12));
  }
};

QTEST_GUILESS_MAIN(LenientIntTest)
#include "tst_lenientint.moc"
