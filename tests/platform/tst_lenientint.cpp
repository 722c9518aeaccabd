#include "platform/lenientint.h"

#include <QJsonDocument>
#include <QtTest>

class LenientIntTest : public QObject {
  Q_OBJECT

private:
  static QJsonObject object(const QByteArray &valueJson) {
    return QJsonDocument::fromJson("{\"wert\": " + valueJson + "}").object();
  }

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void acceptsNumbersAndNumericTexts_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray("42") << qint64(42);
    QTest::newRow("fraction truncates") << QByteArray("42.9") << qint64(42);
    QTest::newRow("negative fraction toward zero") << QByteArray("-42.9") << qint64(-42);
    QTest::newRow("largest integer exact")
        << QByteArray("9223372036854775807") << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest integer exact")
        << QByteArray("-9223372036854775808") << std::numeric_limits<qint64>::min();
    QTest::newRow("text with blanks") << QByteArray("\" 42 \"") << qint64(42);
    QTest::newRow("text with tab") << QByteArray("\"\\t7\"") << qint64(7);
    QTest::newRow("plus sign") << QByteArray("\"+7\"") << qint64(7);
    QTest::newRow("minus zero") << QByteArray("\"-0\"") << qint64(0);
    QTest::newRow("decimal text") << QByteArray("\"12.5\"") << qint64(12);
    QTest::newRow("exponent text") << QByteArray("\"1e3\"") << qint64(1000);
    QTest::newRow("hexadecimal text") << QByteArray("\"0x1A\"") << qint64(26);
  }
  void acceptsNumbersAndNumericTexts() {
    QFETCH(QByteArray, json);
    QFETCH(qint64, expected);
    const auto optional = decodeLenientIntIfPresent(object(json), QStringLiteral("wert"));
    QVERIFY(optional.has_value());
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
    QTest::newRow("line break after digits") << QByteArray("\"42\\n\"");
    QTest::newRow("line break before digits") << QByteArray("\"\\n42\"");
    QTest::newRow("word") << QByteArray("\"zwölf\"");
    QTest::newRow("huge number") << QByteArray("1e300");
    QTest::newRow("two to the 63") << QByteArray("9223372036854775808");
    QTest::newRow("huge numeric text") << QByteArray("\"99999999999999999999\"");
    QTest::newRow("infinity text") << QByteArray("\"inf\"");
    QTest::newRow("not a number text") << QByteArray("\"nan\"");
  }
  void rejectsWhatIsNoInteger() {
    QFETCH(QByteArray, json);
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

  // The application runs in a German locale; the C notation must still be used for texts.
  void decimalPointTextsIgnoreTheProcessLocale() {
    const char *previous = setlocale(LC_ALL, "de_DE.UTF-8");
    const auto result = decodeLenientInt(object("\"12.5\""), QStringLiteral("wert"));
    if (previous) setlocale(LC_ALL, "C");
    QVERIFY(result.has_value());
    QCOMPARE(*result, qint64(12));
  }
};

QTEST_GUILESS_MAIN(LenientIntTest)
#include "tst_lenientint.moc"
