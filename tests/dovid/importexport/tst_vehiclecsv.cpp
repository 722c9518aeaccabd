// The vehicle import's columns, row checks and request bodies.
#include "dovid/importexport/vehiclecsv.h"

#include <QDate>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The three required columns. Tests append further columns or data lines to it, so it has no line
// end of its own.
const QString kHeader = QStringLiteral("Fahrzeugname;Kennzeichen;Kilometerstand");

// One data row under the three required columns and the given further column.
VehicleCSVRow rowWith(const QString &column, const QString &cell) {
  // Column "Baujahr" with cell "1899" gives the header
  // "Fahrzeugname;Kennzeichen;Kilometerstand;Baujahr" and the row "Auto;B-X 1;100;1899". The cell
  // goes in unquoted, so a semicolon in it would start another column.
  const QString text = kHeader + QLatin1Char(';') + column + QStringLiteral("\nAuto;B-X 1;100;") +
                       cell + QLatin1Char('\n');
  const VehicleCSVParser::Result result = VehicleCSVParser::parse(text, {});
  // Anything but exactly one row yields a default row, so first() is never called on an empty list
  // and the caller's comparison decides.
  if (result.rows.size() != 1) return {};
  return result.rows.first();
}

} // namespace

// The tests hand text straight to the parser's static functions, so no file, service or window is
// involved. The second argument of parse() holds the keys of plates already taken, and {} means
// none. Row checks end up in issues and the request body in payload; a row with issues still
// carries a payload. Each function ending in _data fills the table for the test of the same name.
class VehicleCSVTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void fieldsKeepTheirOrderAndKeys() {
    QCOMPARE(vehiclecsvfield::allFields().size(), size_t(25));
    QCOMPARE(vehiclecsvfield::header(VehicleCSVField::powerKW), QStringLiteral("Leistung (kW)"));
    QCOMPARE(vehiclecsvfield::apiKey(VehicleCSVField::tuvDueDate), QStringLiteral("tuv_due_date"));
    // The lookup takes the service's key only. The German header "Leasingende" belongs to the same
    // field but finds nothing here.
    QCOMPARE(vehiclecsvfield::fromAPIKey("lease_end_date"), VehicleCSVField::leaseEndDate);
    QVERIFY(!vehiclecsvfield::fromAPIKey("Leasingende"));
    // No header form belongs to two fields.
    QSet<QString> seen;
    // Each field's aliases are all checked before they join the seen set. A repeat within one
    // field would therefore pass, while a form shared by two fields fails, since a header could
    // then mean either.
    for (const VehicleCSVField field : vehiclecsvfield::allFields()) {
      const QStringList aliases = vehiclecsvfield::aliases(field);
      for (const QString &alias : aliases)
        QVERIFY2(!seen.contains(alias), qPrintable(alias));
      seen.unite(QSet<QString>(aliases.begin(), aliases.end()));
    }
  }

  // Covers letter case, hyphen, space, underscore, a unit in brackets and umlauts. The field
  // travels through the table as an int and is cast back in the test.
  void recognisesHeaders_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("field");
    const int plate = int(VehicleCSVField::licensePlate);
    const int power = int(VehicleCSVField::powerKW);
    QTest::newRow("KENNZEICHEN") << "KENNZEICHEN" << plate;
    QTest::newRow("kfz-kennzeichen") << "kfz-kennzeichen" << plate;
    QTest::newRow("License Plate") << "License Plate" << plate;
    QTest::newRow("license_plate") << "license_plate" << plate;
    QTest::newRow("Leistung (kW)") << "Leistung (kW)" << power;
    QTest::newRow("Leistung") << "Leistung" << power;
    QTest::newRow("kW") << "kW" << power;
    QTest::newRow("power_kw") << "power_kw" << power;
    QTest::newRow("HU fällig") << "HU fällig" << int(VehicleCSVField::tuvDueDate);
    QTest::newRow("Nächste HU") << "Nächste HU" << int(VehicleCSVField::tuvDueDate);
  }
  void recognisesHeaders() {
    QFETCH(QString, header);
    QFETCH(int, field);
    // The plate column is required: a variant of it stands in for "Kennzeichen".
    const bool isPlate = VehicleCSVField(field) == VehicleCSVField::licensePlate;
    // "HU fällig" gives "Fahrzeugname;Kennzeichen;km;HU fällig", while "License Plate" gives
    // "Fahrzeugname;License Plate;km". Putting the plate variant beside "Kennzeichen" would name
    // the same field twice, and the second one would be ignored. The short form "km" has to count
    // as the mileage column too.
    const QString text = QStringLiteral("Fahrzeugname;") +
                         (isPlate ? header : QStringLiteral("Kennzeichen")) +
                         QStringLiteral(";km") + (isPlate ? QString() : QLatin1Char(';') + header);
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(text, {});
    // The text has no data rows, so the error about missing vehicle rows is expected. Any other
    // error, such as a missing required column, fails the test.
    QVERIFY(!result.fileError || result.fileError->contains("Fahrzeugzeilen"));
    QVERIFY(result.recognizedColumns.contains(VehicleCSVField(field)));
    QCOMPARE(result.ignoredColumns, QStringList{});
  }

  void fileErrors() {
    // Lines of nothing but blanks and separators count as no data, so not even a header is looked
    // for.
    QCOMPARE(VehicleCSVParser::parse(QString(" \n;\n"), {}).fileError,
             QStringLiteral("Die Datei enthält keine Daten."));

    // The header cells are "Fahrzeugname", " Farbe ", "---" and an empty one. Only "Farbe" is
    // reported as ignored, trimmed; a cell without letters or digits is passed over silently. The
    // missing columns stop the parse, so the data line yields no row, but the columns found so far
    // are still returned.
    const VehicleCSVParser::Result missing =
        VehicleCSVParser::parse(QStringLiteral("Fahrzeugname; Farbe ;---;\n x;y"), {});
    QCOMPARE(missing.fileError, QStringLiteral("Pflichtspalte fehlt: Kennzeichen, Kilometerstand"));
    QVERIFY(missing.rows.isEmpty());
    QCOMPARE(missing.ignoredColumns, QStringList{"Farbe"});
    QCOMPARE(missing.recognizedColumns, QList<VehicleCSVField>{VehicleCSVField::name});

    // "Kennzeichen" stands in the header twice: the first one is used and the repeat goes to the
    // ignored columns, which leaves three recognised fields.
    const VehicleCSVParser::Result headerOnly =
        VehicleCSVParser::parse(kHeader + QStringLiteral(";Kennzeichen\n"), {});
    QCOMPARE(headerOnly.fileError, QStringLiteral("Die Datei enthält keine Fahrzeugzeilen."));
    QCOMPARE(headerOnly.recognizedColumns.size(), 3);
    QCOMPARE(headerOnly.ignoredColumns, QStringList{"Kennzeichen"});
  }

  void checksRequiredCells() {
    // Four records follow the header: one with only empty cells, one just past each length limit
    // with a negative mileage, one exactly at the limits, and one without a mileage. The last has
    // no line end and must still be read.
    const QString text = kHeader + QStringLiteral("\n;;\"\"\n") + QString(121, QLatin1Char('n')) +
                         QStringLiteral(";") + QString(31, QLatin1Char('p')) +
                         QStringLiteral(";-5\n") + QString(120, QLatin1Char('n')) +
                         QStringLiteral(";") + QString(30, QLatin1Char('p')) +
                         QStringLiteral(";45.000 km\nA;x;");
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(text, {});
    QCOMPARE(result.rows.size(), 3);
    // The all-blank record is gone; the rest keep their lines.
    const VehicleCSVRow &tooLong = result.rows[0];
    // The expected number is 2 although the row stands on the third line of the text, behind the
    // header and the blank record.
    QCOMPARE(tooLong.id, 2);
    QCOMPARE(tooLong.issues,
             (QStringList{"Fahrzeugname zu lang (max. 120)", "Kennzeichen zu lang (max. 30)",
                          "Kilometerstand ungültig: „-5“"}));
    // A refused mileage is still kept as the number that was read; whether the row may be imported
    // is decided by its issues.
    QCOMPARE(tooLong.currentMileage, -5);
    const VehicleCSVRow &atLimits = result.rows[1];
    // Both limits are inclusive: 120 characters for the name and 30 for the plate.
    QVERIFY2(atLimits.isValid(), qPrintable(atLimits.issues.join(" · ")));
    // The cell held small letters; plates are stored in capitals.
    QCOMPARE(atLimits.licensePlate, QString(30, QLatin1Char('P')));
    QCOMPARE(atLimits.payload.value("current_mileage").toInteger(), 45000);
    const VehicleCSVRow &noMileage = result.rows[2];
    QCOMPARE(noMileage.issues, QStringList{"Kilometerstand fehlt"});
    // The body says 0 for a missing mileage, just as for a real 0. Only the issue and the empty
    // currentMileage tell the two apart.
    QCOMPARE(noMileage.payload.value("current_mileage").toInteger(), 0);
    QVERIFY(!noMileage.currentMileage);
  }

  // Any current mileage of 0 or more is taken, however high; a negative one is refused.
  void takesAnyCurrentMileageOfZeroOrMore_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<qint64>("read"); // -1: refused
    QTest::newRow("0") << "0" << qint64(0);
    QTest::newRow("5 000 001") << "5000001" << qint64(5000001);
    QTest::newRow("grouped, with unit") << "5.000.001 km" << qint64(5000001);
    QTest::newRow("grouped, far past") << "99.999.999" << qint64(99999999);
    // The highest value a qint64 holds; reading must neither overflow nor refuse it.
    QTest::newRow("largest 64-bit") << "9223372036854775807" << qint64(9223372036854775807);
    // Here -1 is both the mark for a refused cell and the number actually read, which is why the
    // test can compare currentMileage in either case.
    QTest::newRow("-1") << "-1" << qint64(-1);
  }
  void takesAnyCurrentMileageOfZeroOrMore() {
    QFETCH(QString, cell);
    QFETCH(qint64, read);
    const VehicleCSVParser::Result result =
        VehicleCSVParser::parse(kHeader + QStringLiteral("\nAuto;B-X 1;") + cell, {});
    QCOMPARE(result.rows.size(), 1);
    const VehicleCSVRow &row = result.rows.first();
    // The message quotes the cell as it was written, not the number read from it.
    QCOMPARE(row.issues,
             read >= 0 ? QStringList{}
                       : QStringList{QStringLiteral("Kilometerstand ungültig: „") + cell + "“"});
    QCOMPARE(row.currentMileage, read);
    // Read with toInteger() because a double, exact only up to 2^53, could not hold the largest
    // value in the table.
    if (read >= 0) QCOMPARE(row.payload.value("current_mileage").toInteger(), read);
  }

  // A line break inside a quoted name or plate is refused; one at either end is trimmed away.
  void refusesLineBreaksInNamesAndPlates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QStringList>("issues");
    const QString nameIssue = QStringLiteral("Fahrzeugname enthält einen Zeilenumbruch");
    const QString plateIssue = QStringLiteral("Kennzeichen enthält einen Zeilenumbruch");
    // The quotes are needed: an unquoted line feed would end the record instead of becoming part
    // of the name.
    QTest::newRow("LF in the name") << "\"Sprinter\nSüd\""
                                    << "B-X 1" << QStringList{nameIssue};
    QTest::newRow("CR LF in the plate") << "Sprinter"
                                        << "\"B-X\r\n1\"" << QStringList{plateIssue};
    // A lone carriage return counts as a line break as well. With both cells at fault, the name's
    // issue comes before the plate's.
    QTest::newRow("both") << "\"a\rb\""
                          << "\"B\nX 1\"" << QStringList{nameIssue, plateIssue};
    // U+2028, and U+0085 in the next case, stand unquoted. They do not end a record, yet inside a
    // name or plate they are refused like any other line break.
    QTest::newRow("line separator")
        << QStringLiteral(u"Sprinter\u2028Süd") << "B-X 1" << QStringList{nameIssue};
    QTest::newRow("next line") << "Sprinter" << QStringLiteral(u"B-X\u00851")
                               << QStringList{plateIssue};
    // Trimming comes before the check, so breaks at the edges of a cell leave no issue.
    QTest::newRow("at the ends") << "\"\nSprinter\r\n\""
                                 << "\"\nB-X 1\"" << QStringList{};
  }
  void refusesLineBreaksInNamesAndPlates() {
    QFETCH(QString, name);
    QFETCH(QString, plate);
    QFETCH(QStringList, issues);
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(
        kHeader + QLatin1Char('\n') + name + QLatin1Char(';') + plate + QStringLiteral(";100\n"),
        {});
    // One row in every case: a break within quotes must not split the record in two.
    QCOMPARE(result.rows.size(), 1);
    QCOMPARE(result.rows.first().issues, issues);
  }

  void findsDuplicatePlates() {
    const QString text = kHeader + QStringLiteral("\nA;hh-ab 123;1\nB;M-X 1;1\nC;HH AB123;1\n"
                                                  "D;hhab123;1\nE;m x1;1\nF;B-NEU 1;1");
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(text, {"MX1"});
    QCOMPARE(result.rows.size(), 6);
    QVERIFY(result.rows[0].isValid());
    // The plate keeps its hyphen and space and is only put in capitals; the reduced form serves
    // for comparing.
    QCOMPARE(result.rows[0].licensePlate, QStringLiteral("HH-AB 123"));
    QCOMPARE(result.rows[1].issues, QStringList{"Kennzeichen ist bereits als Fahrzeug angelegt"});
    QCOMPARE(result.rows[2].issues, QStringList{"Kennzeichen doppelt in der Datei (wie Zeile 2)"});
    QCOMPARE(result.rows[3].issues, QStringList{"Kennzeichen doppelt in der Datei (wie Zeile 2)"});
    QCOMPARE(result.rows[4].issues,
             (QStringList{"Kennzeichen ist bereits als Fahrzeug angelegt",
                          "Kennzeichen doppelt in der Datei (wie Zeile 3)"}));
    QVERIFY(result.rows[5].isValid());
    QCOMPARE(VehicleCSVParser::plateKey("HH-AB 123"), VehicleCSVParser::plateKey("hh ab123"));
  }

  // An empty issue means the cell is accepted. A cell that is refused never reaches the body: its
  // key is left out and the issue quotes the cell.
  void checksOptionalCells_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("issue");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("sent"); // Undefined: the key is left out
    // The upper limit for the model year moves with the calendar, so both years are worked out at
    // run time. In a run during 2026, 2027 is accepted and 2028 refused.
    const QString nextYear = QString::number(QDate::currentDate().year() + 1);
    const QString yearAfter = QString::number(QDate::currentDate().year() + 2);
    QTest::newRow("year 1899") << "Baujahr"
                               << "1899"
                               << "Baujahr ungültig: „1899“"
                               << "model_year" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("next year") << "Baujahr" << nextYear << ""
                               << "model_year" << QJsonValue(nextYear.toInt());
    QTest::newRow("year after") << "Baujahr" << yearAfter
                                << QString("Baujahr ungültig: „%1“").arg(yearAfter) << "model_year"
                                << QJsonValue(QJsonValue::Undefined);
    // An empty year is sent as null, whereas an empty date further down leaves its key out
    // altogether.
    QTest::newRow("empty year") << "Baujahr"
                                << ""
                                << ""
                                << "model_year" << QJsonValue(QJsonValue::Null);
    // Zero is too low for the power. The unit may follow the number and reappears in the message,
    // which quotes the whole cell.
    QTest::newRow("0 kW") << "Leistung (kW)"
                          << "0 kW"
                          << "Leistung (kW) ungültig: „0 kW“"
                          << "power_kw" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("110 kW") << "Leistung"
                            << "110 kW"
                            << ""
                            << "power_kw" << QJsonValue(110);
    // This case and the next fix the limit for the service interval: 120 months is the last value
    // accepted.
    QTest::newRow("121 months") << "Serviceintervall Monate"
                                << "121"
                                << "Serviceintervall Monate ungültig: „121“"
                                << "service_interval_months" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("120 months") << "Serviceintervall Monate"
                                << "120"
                                << ""
                                << "service_interval_months" << QJsonValue(120);
    QTest::newRow("HU km 0") << "HU km"
                             << "0"
                             << ""
                             << "inspection_mileage" << QJsonValue(0);
    // The lower limit differs by field: 0 is fine for the inspection mileage above but not for the
    // lease's total mileage.
    QTest::newRow("lease km 0") << "Leasing Laufleistung"
                                << "0"
                                << "Leasing Laufleistung ungültig: „0“"
                                << "lease_total_mileage" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("grouped km") << "Serviceintervall km"
                                << "30.000"
                                << ""
                                << "service_interval_mileage" << QJsonValue(30000);
    // A comma is not read as grouping, and a fraction is refused, not rounded.
    QTest::newRow("fraction") << "Serviceintervall km"
                              << "1,5"
                              << "Serviceintervall km ungültig: „1,5“"
                              << "service_interval_mileage" << QJsonValue(QJsonValue::Undefined);
    // Day and month may have one digit; the body always gets the padded ISO form, here 2026-03-05.
    QTest::newRow("short date") << "Letzter Service"
                                << "5.3.2026"
                                << ""
                                << "last_service_date" << QJsonValue("2026-03-05");
    QTest::newRow("german date") << "Letzte HU"
                                 << "05.03.2026"
                                 << ""
                                 << "inspection_date" << QJsonValue("2026-03-05");
    QTest::newRow("iso date") << "HU Termin"
                              << "2026-03-05"
                              << ""
                              << "tuv_appointment_date" << QJsonValue("2026-03-05");
    QTest::newRow("slashed date") << "Letzter Service"
                                  << "05/03/2026"
                                  << "Letzter Service kein gültiges Datum: „05/03/2026“"
                                  << "last_service_date" << QJsonValue(QJsonValue::Undefined);
    // The pattern fits, but February has no 31st day. The date is refused and not moved on into
    // March.
    QTest::newRow("impossible date") << "Leasingende"
                                     << "31.02.2026"
                                     << "Leasingende kein gültiges Datum: „31.02.2026“"
                                     << "lease_end_date" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("empty date") << "Leasingbeginn"
                                << ""
                                << ""
                                << "lease_start_date" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("Leasing") << "Fahrzeugart"
                             << "Leasing"
                             << ""
                             << "vehicle_type" << QJsonValue("leased");
    QTest::newRow("Mietwagen") << "Fahrzeugart"
                               << "Mietwagen"
                               << ""
                               << "vehicle_type" << QJsonValue("rental");
    // Without a kind the vehicle counts as owned, so this key is sent even for an empty cell.
    QTest::newRow("empty kind") << "Fahrzeugart"
                                << ""
                                << ""
                                << "vehicle_type" << QJsonValue("owned");
    QTest::newRow("Kauf") << "Art"
                          << " Kauf "
                          << ""
                          << "vehicle_type" << QJsonValue("owned");
    // An unknown kind is refused, not taken as owned, and the message lists the words that may be
    // used.
    QTest::newRow("Firmenwagen")
        << "Fahrzeugart"
        << "Firmenwagen"
        << "Fahrzeugart ungültig: „Firmenwagen“ (Eigentum, Leasing oder Miete)"
        << "vehicle_type" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("text kept") << "Hersteller"
                               << " VW "
                               << ""
                               << "manufacturer" << QJsonValue("VW");
  }
  void checksOptionalCells() {
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, issue);
    QFETCH(QString, key);
    QFETCH(QJsonValue, sent);
    const VehicleCSVRow row = rowWith(column, cell);
    QCOMPARE(row.issues, issue.isEmpty() ? QStringList{} : QStringList{issue});
    // value() returns Undefined for a key the object does not have, so comparing with Undefined
    // checks that the key was left out.
    QCOMPARE(row.payload.value(key), sent);
  }

  void missingColumnsStillSendTextsAndNulls() {
    // "Farbe" belongs to no field, so the row is read as if all optional columns were missing.
    const VehicleCSVRow row = rowWith("Farbe", "rot");
    QVERIFY(row.isValid());
    for (const char *key : {"manufacturer", "model", "fuel_type", "transmission",
                            "authorized_workshop", "reminder_email", "reminder_sms"})
      QCOMPARE(row.payload.value(key), QJsonValue(""));
    QCOMPARE(row.payload.value("model_year"), QJsonValue(QJsonValue::Null));
    QCOMPARE(row.payload.value("vehicle_type"), QJsonValue("owned"));
    // An absent date leaves its key out, unlike the texts, which are sent as "", and the model
    // year, which is sent as null.
    QVERIFY(!row.payload.contains("tuv_due_date"));
    // 19 keys: the three required cells, the seven texts checked above, the vehicle type and eight
    // more, model_year among them. A new field that is always sent changes this sum.
    QCOMPARE(row.payload.size(), 3 + 7 + 1 + 8);
  }

  // An invalid QVariant stands for text that must not be read as a number.
  void readsIntegers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("45.000 km") << "45.000 km" << QVariant(qint64(45000));
    QTest::newRow("110 kW") << "110 kW" << QVariant(qint64(110));
    QTest::newRow("1.234.567") << "1.234.567" << QVariant(qint64(1234567));
    QTest::newRow("no-break space") << QString("12\u00A0000") << QVariant(qint64(12000));
    QTest::newRow("+7") << "+7" << QVariant(qint64(7));
    QTest::newRow("-5") << "-5" << QVariant(qint64(-5));
    QTest::newRow("1,5") << "1,5" << QVariant();
    // A dot only groups, with three digits after it. "12.34" is neither 12 nor 1234 but refused.
    QTest::newRow("12.34") << "12.34" << QVariant();
    QTest::newRow("45.0") << "45.0" << QVariant();
    QTest::newRow("zwölf") << "zwölf" << QVariant();
    QTest::newRow("only unit") << "km" << QVariant();
    // Beyond the range of a qint64: the result is no value, not one that wrapped around or was cut
    // to the limit.
    QTest::newRow("too large") << "99999999999999999999" << QVariant();
    // These are digits in Unicode's sense, but only 0 to 9 are accepted.
    QTest::newRow("arabic digits") << QString("\u0661\u0662") << QVariant();
  }
  void readsIntegers() {
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const std::optional<qint64> read = VehicleCSVParser::parseInteger(text);
    // Checked before the value is dereferenced, so that a refusal and a number can never pass for
    // each other.
    QCOMPARE(read.has_value(), value.isValid());
    if (read) QCOMPARE(*read, value.toLongLong());
  }

  // A cell of the file reads as parseInteger reads its text, grouping dots in and out of
  // place included.
  void readsCellIntegersAsParseIntegerDoes_data() {
    QTest::addColumn<QString>("text");
    // The table has no expected numbers because the test compares two ways of reading the same
    // text; readsIntegers() fixes the values themselves. Dots at the start, at the end, doubled,
    // or before too few or too many digits are where the two could part. The runs of nines lie on
    // both sides of the qint64 range: 18 of them fit, 19 do not.
    for (const char *text : {"0",
                             "45000",
                             "30.000",
                             "1.234.567",
                             "123.456.789.012.345",
                             "999.999.999.999.999.9",
                             ".000",
                             "1000.000",
                             "1.00",
                             "1.0000",
                             "12.34",
                             "1..000",
                             "1.000.",
                             "000.000",
                             "1.000.00",
                             "1.000,000",
                             "45.000 km",
                             "+30.000",
                             "999999999999999999",
                             "9999999999999999999",
                             "12a"})
      QTest::newRow(text) << QString::fromLatin1(text);
  }
  void readsCellIntegersAsParseIntegerDoes() {
    QFETCH(QString, text);
    const VehicleCSVParser::Result result =
        VehicleCSVParser::parse(QStringLiteral("Fahrzeugname;Kennzeichen;Kilometerstand\nA;B-1;") +
                                    text + QStringLiteral("\n"),
                                {});
    QCOMPARE(result.rows.size(), 1);
    // Both sides are optionals, so a text that one refuses has to be refused by the other too. The
    // row exists either way, as a bad mileage only adds an issue.
    QCOMPARE(result.rows[0].currentMileage, VehicleCSVParser::parseInteger(text));
  }

  void templateReadsBackWithoutIssues() {
    const QString text = VehicleCSVParser::templateCSV();
    // The template is plain text without a byte order mark, so its first header cell begins
    // directly with the first letter.
    QVERIFY(!text.startsWith(QChar(0xFEFF)));
    QVERIFY(text.endsWith('\n'));
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(text, {});
    // The template names every field there is, 25 as in allFields(), so a field added to one and
    // not to the other shows up here.
    QCOMPARE(result.recognizedColumns.size(), 25);
    QVERIFY(result.ignoredColumns.isEmpty());
    QCOMPARE(result.rows.size(), 1);
    const VehicleCSVRow &row = result.rows.first();
    QVERIFY2(row.isValid(), qPrintable(row.issues.join(" · ")));
    QCOMPARE(row.payload.value("current_mileage").toInteger(), 45000);
    QCOMPARE(row.payload.value("tuv_due_date").toString(), QStringLiteral("2028-01-10"));
    QCOMPARE(row.payload.value("vehicle_type").toString(), QStringLiteral("owned"));
    // Its plate counts as taken once the vehicle exists.
    QCOMPARE(VehicleCSVParser::parse(text, {VehicleCSVParser::plateKey("HH-AB 123")})
                 .rows.first()
                 .issues,
             QStringList{"Kennzeichen ist bereits als Fahrzeug angelegt"});
  }
};

// Parsing needs no windows, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(VehicleCSVTest)
#include "tst_vehiclecsv.moc"
