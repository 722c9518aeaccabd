// The driver import's columns, row checks and template.
#include "dovid/importexport/drivercsv.h"

#include <QtTest>

namespace {

// With no existing names passed in, the issues found can only come from the text itself.
DriverCSVParser::Result parse(const QString &text, const QSet<QString> &existing = {}) {
  return DriverCSVParser::parse(text, existing);
}

} // namespace

// The row tests compare complete issue lists, so an extra message, a changed wording or a
// different order fails them.
class DriverCSVTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Test mode points the writable QStandardPaths locations at separate test directories for the
  // whole run.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void fileErrors() {
    // Lines holding only whitespace count as no data at all, not as a header without known
    // columns.
    QCOMPARE(parse(QString("\n \n")).fileError, QStringLiteral("Die Datei enthält keine Daten."));
    // A missing required column yields no rows although a data line follows, but the columns found
    // are still reported next to the error.
    const DriverCSVParser::Result noFirst = parse(QStringLiteral("Nachname;Telefon;PIN\nA;1;1234"));
    QCOMPARE(noFirst.fileError, QStringLiteral("Pflichtspalte fehlt: Vorname"));
    QVERIFY(noFirst.rows.isEmpty());
    QCOMPARE(noFirst.recognizedColumns,
             (QList<DriverCSVField>{DriverCSVField::lastName, DriverCSVField::pin}));
    QCOMPARE(noFirst.ignoredColumns, QStringList{"Telefon"});
    // "Name" on its own matches neither required column. There are no data lines either, so this
    // also fixes that the missing columns are reported before the missing rows.
    QCOMPARE(parse(QStringLiteral("Name;PIN")).fileError,
             QStringLiteral("Pflichtspalte fehlt: Vorname, Nachname"));
    // The line break after the header does not start a row.
    const DriverCSVParser::Result headerOnly = parse(QStringLiteral("Vorname;Nachname\r\n"));
    QCOMPARE(headerOnly.fileError, QStringLiteral("Die Datei enthält keine Fahrerzeilen."));
    QCOMPARE(headerOnly.recognizedColumns.size(), 2);
  }

  void mapsHeaders() {
    const DriverCSVParser::Result result = parse(
        QStringLiteral("Aktiv/Inaktiv;Vorname;Familienname;Vorname; Telefon ;;--;Fahrer-PIN"));
    // The result does not follow the file's column order: the active column comes first in the
    // header but last here.
    QCOMPARE(result.recognizedColumns,
             (QList<DriverCSVField>{DriverCSVField::firstName, DriverCSVField::lastName,
                                    DriverCSVField::pin, DriverCSVField::active}));
    // The first "Vorname" takes the field, so the second is listed as ignored. "Telefon" is listed
    // trimmed, while the empty header and "--" appear in neither list.
    QCOMPARE(result.ignoredColumns, (QStringList{"Vorname", "Telefon"}));
  }

  // Each row gives the record that checksRows appends to its header, the complete list of expected
  // issues and the expected active flag. The values must be streamed in the order of the addColumn
  // calls.
  void checksRows_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("issues");
    QTest::addColumn<bool>("active");
    QTest::newRow("valid") << "Max;Muster;0815;ja" << QStringList{} << true;
    QTest::newRow("padded PIN") << "Max;Muster; 4711 ;nein" << QStringList{} << false;
    // An empty field and a lone dash both mean active and raise no issue.
    QTest::newRow("empty active") << "Max;Muster;4711;" << QStringList{} << true;
    QTest::newRow("dash active") << "Max;Muster;4711;-" << QStringList{} << true;
    QTest::newRow("Inaktiv") << "Max;Muster;4711; Inaktiv " << QStringList{} << false;
    QTest::newRow("JA") << "Max;Muster;4711;JA" << QStringList{} << true;
    // A value that cannot be read is quoted in the message and leaves the row active; "1.0" is not
    // accepted as 1.
    QTest::newRow("1.0") << "Max;Muster;4711;1.0"
                         << QStringList{"Aktiv ungültig: „1.0“ (ja/nein, 1/0, aktiv/inaktiv)"}
                         << true;
    QTest::newRow("vielleicht")
        << "Max;Muster;4711;vielleicht"
        << QStringList{"Aktiv ungültig: „vielleicht“ (ja/nein, 1/0, aktiv/inaktiv)"} << true;
    const QString noPIN = "PIN fehlt – die Fahrer-API legt Fahrer nur mit 4–6-stelliger PIN an";
    const QString badPIN = "PIN ungültig: 4 bis 6 Ziffern erforderlich";
    QTest::newRow("no PIN") << "Max;Muster;;ja" << QStringList{noPIN} << true;
    QTest::newRow("3 digits") << "Max;Muster;123" << QStringList{badPIN} << true;
    QTest::newRow("7 digits") << "Max;Muster;1234567" << QStringList{badPIN} << true;
    // Spaces are trimmed at the ends only, so these four digits with a gap fail while " 4711 "
    // above passes.
    QTest::newRow("inner space") << "Max;Muster;12 34" << QStringList{badPIN} << true;
    QTest::newRow("letters") << "Max;Muster;12ab" << QStringList{badPIN} << true;
    // Four Unicode digits that are not 0 to 9; a check based on QChar::isDigit would let them
    // through.
    QTest::newRow("arabic digits")
        << QString("Max;Muster;\u0661\u0662\u0663\u0664") << QStringList{badPIN} << true;
    // Fields missing at the end of a record are treated as empty: surname and PIN are reported,
    // and the row stays active.
    QTest::newRow("short record") << "Max" << QStringList{"Nachname fehlt", noPIN} << true;
    // One issue for each check, in the order first name, name length, PIN, active. The surname has
    // 121 characters, one more than allowed.
    QTest::newRow("all wrong")
        << QString(";%1;x;vielleicht").arg(QString(121, QChar(0xE4)))
        << QStringList{"Vorname fehlt", "Name zu lang (max. 120 Zeichen)", badPIN,
                       "Aktiv ungültig: „vielleicht“ (ja/nein, 1/0, aktiv/inaktiv)"}
        << true;
    // Each umlaut is a letter plus a combining mark, so the surname has 240 code units but must
    // count as 120 characters. "Max" in front does not push it over the limit, so the two names
    // are not added together.
    QTest::newRow("120 decomposed umlauts")
        << QString("Max;%1;4711").arg(QString("a\u0308").repeated(120)) << QStringList{} << true;
  }
  void checksRows() {
    QFETCH(QString, row);
    QFETCH(QStringList, issues);
    QFETCH(bool, active);
    const DriverCSVParser::Result result =
        parse(QStringLiteral("Vorname;Nachname;PIN;Aktiv\n") + row);
    QCOMPARE(result.rows.size(), 1);
    QCOMPARE(result.rows.first().issues, issues);
    QCOMPARE(result.rows.first().isActive, active);
    // The header counts as 1, so the first record has id 2.
    QCOMPARE(result.rows.first().id, 2);
  }

  // The records get the ids 2 to 7, because the blank line is not counted. A duplicate message
  // names the id of the first record with the same value.
  void findsDuplicates() {
    const QString text = QStringLiteral("Vorname;Nachname;PIN\n"
                                        "\n"
                                        "Anna Maria;Müller;1234\n"
                                        "Bernd;Albers;0815\n"
                                        " anna   maria ;MÜLLER;1234\n"
                                        "Anna Maria;Mueller;815\n"
                                        ";Albers;0815\n"
                                        "Carla;Neu;1234\n");
    // The set must hold keys made by nameKey, as the parser compares keys and not the names as
    // typed. "ALBERS" here therefore matches "Albers" in the file.
    const QSet<QString> existing{DriverCSVParser::nameKey("Bernd", "ALBERS")};
    const DriverCSVParser::Result result = parse(text, existing);
    QCOMPARE(result.rows.size(), 6);
    QCOMPARE(result.rows[0].id, 2);
    QVERIFY(result.rows[0].isValid());
    QCOMPARE(result.rows[1].issues, QStringList{"Fahrer mit diesem Namen ist bereits angelegt"});
    // Case and extra spaces do not make a different name. The PIN message comes before the name
    // message.
    QCOMPARE(result.rows[2].issues, (QStringList{"PIN doppelt in der Datei (wie Zeile 2)",
                                                 "Fahrer doppelt in der Datei (wie Zeile 2)"}));
    // Umlauts are not folded: "Mueller" is another name; "815" is no PIN and no duplicate.
    QCOMPARE(result.rows[3].issues, QStringList{"PIN ungültig: 4 bis 6 Ziffern erforderlich"});
    // A row without a first name still takes part in the PIN comparison, and so does the row with
    // id 3, which has an issue of its own.
    QCOMPARE(result.rows[4].issues,
             (QStringList{"Vorname fehlt", "PIN doppelt in der Datei (wie Zeile 3)"}));
    // PIN 1234 also stands in the row with id 4, but the message points to its first use, id 2.
    QCOMPARE(result.rows[5].issues, QStringList{"PIN doppelt in der Datei (wie Zeile 2)"});
    // The key is trimmed, has runs of spaces reduced to one, is lower case and joins both parts
    // with a bar.
    QCOMPARE(DriverCSVParser::nameKey(" Anna  Maria ", "MÜLLER"),
             QStringLiteral("anna maria|müller"));
  }

  // One row can carry both name messages, the one for existing drivers first. The PINs differ, so
  // that no PIN message mixes in.
  void existingAndRepeatedNameInOrder() {
    const QSet<QString> existing{DriverCSVParser::nameKey("Max", "Muster")};
    const DriverCSVParser::Result result =
        parse(QStringLiteral("Vorname;Nachname;PIN\nMax;Muster;1111\nmax;muster;2222"), existing);
    QCOMPARE(result.rows[1].issues, (QStringList{"Fahrer mit diesem Namen ist bereits angelegt",
                                                 "Fahrer doppelt in der Datei (wie Zeile 2)"}));
  }

  void templateGivesTwoValidRows() {
    const QString text = DriverCSVParser::templateText();
    // One line break each for the header and two sample rows, the last row included.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 3);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    const DriverCSVParser::Result result = parse(text);
    QCOMPARE(result.recognizedColumns.size(), 4);
    QCOMPARE(result.rows.size(), 2);
    QVERIFY(result.rows[0].isValid() && result.rows[1].isValid());
    QVERIFY(result.rows[0].isActive);
    QVERIFY(!result.rows[1].isActive);
    // The PIN has to stay text: read as a number, it would lose its leading zero.
    QCOMPARE(result.rows[1].pin, DriverCSVParser::leadingZeroSamplePIN());
    QVERIFY(result.rows[1].pin.startsWith('0'));
  }
};

// Starts a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(DriverCSVTest)
#include "tst_drivercsv.moc"
