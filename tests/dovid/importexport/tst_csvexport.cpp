// The vehicle and driver CSV files: escaping, dates, order, and that an exported vehicle file
// imports again with every column.
#include "dovid/importexport/csvexport.h"
#include "dovid/importexport/csvfile.h"
#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/vehiclecsv.h"
#include "platform/csvcell.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

Vehicle vehicle(const QString &plate, const QString &name = QStringLiteral("Auto")) {
  Vehicle v;
  v.name = name;
  v.licensePlate = plate;
  v.currentMileage = 45000;
  return v;
}

// A vehicle with every exported field set.
Vehicle fullVehicle() {
  // The name holds the delimiter and the workshop holds quotes, so both cells must be quoted in
  // the file and still come back unchanged.
  Vehicle v = vehicle(QStringLiteral("M-TK 1001"), QStringLiteral("Crafter; lang"));
  v.manufacturer = QStringLiteral("Volkswagen");
  v.model = QStringLiteral("Crafter");
  v.modelYear = 2022;
  v.fuelType = QStringLiteral("Diesel");
  v.transmission = QStringLiteral("Automatik");
  v.powerKW = 130;
  v.vehicleType = QStringLiteral("leased");
  v.authorizedWorkshop = QStringLiteral("Autohaus \"Süd\"");
  v.serviceIntervalMonths = 12;
  v.serviceIntervalMileage = 30000;
  // The time is lost on export: this comes back as 2025-03-15, and the appointment below as
  // 2026-12-01.
  v.lastServiceDate = QStringLiteral("2025-03-15T00:00:00Z");
  v.lastServiceMileage = 40000;
  v.inspectionDate = QStringLiteral("2025-01-10");
  v.inspectionMileage = 38000;
  v.tuvDueDate = QStringLiteral("2027-01-10");
  v.tuvAppointmentDate = QStringLiteral("2026-12-01 08:30:00");
  v.leaseStartDate = QStringLiteral("2024-02-01");
  v.leaseEndDate = QStringLiteral("2028-01-31");
  v.leaseStartMileage = 10;
  v.leaseTotalMileage = 120000;
  v.reminderEmail = QStringLiteral("fuhrpark@example.org");
  v.reminderSMS = QStringLiteral("+49 170 1234567");
  v.nextServiceDate = QStringLiteral("2026-03-15");
  v.nextServiceMileage = 70000;
  return v;
}

// The records as the fleet import reads them: cut by its tokenizer, each cell trimmed.
QList<QStringList> readBack(const QString &text) {
  // Trimming also removes line breaks at the ends of a cell, so expected records with outer
  // whitespace have to go through trimmed() before they are compared.
  QList<QStringList> records = splitCSVRecords(text);
  for (QStringList &record : records)
    for (QString &cell : record)
      cell = cell.trimmed();
  return records;
}

QList<QStringList> trimmed(QList<QStringList> records) {
  for (QStringList &record : records)
    for (QString &cell : record)
      cell = cell.trimmed();
  return records;
}

// Drops the three bytes of the UTF-8 byte order mark and the final CR LF, which would otherwise
// leave an empty last line after the split. Both have to be present, and a cell containing CR LF
// would be cut in two.
QStringList lines(const QByteArray &file) {
  QString text = QString::fromUtf8(file.mid(3));
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

} // namespace

// Some tests compare the written text with literals, others write records, read them with the
// import's functions and compare the values. If writer and reader change together, the second kind
// can still pass, so the literals pin the format itself.
class CSVExportTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // A cell starting with `=`, `@`, `+`, a tab or a CR gets an apostrophe in front, so that a
  // spreadsheet takes it as text. A minus gets one only if the cell isn't a plain number: `-1,5`
  // stays, `-2+3` is guarded. Quotes are added for a semicolon, a quote, a line break or outer
  // spaces. The guard comes first, so the apostrophe stands inside the quotes.
  void escapesCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("formula") << "=SUMME(A1)"
                             << "'=SUMME(A1)";
    QTest::newRow("at") << "@home"
                        << "'@home";
    QTest::newRow("plus") << "+123"
                          << "'+123";
    QTest::newRow("negative number") << "-5"
                                     << "-5";
    QTest::newRow("negative fraction") << "-1,5"
                                       << "-1,5";
    QTest::newRow("minus formula") << "-2+3"
                                   << "'-2+3";
    QTest::newRow("minus text") << "-Rabatt"
                                << "'-Rabatt";
    QTest::newRow("leading tab") << "\t=1"
                                 << "'\t=1";
    QTest::newRow("leading CR") << "\r=1"
                                << "\"'\r=1\"";
    QTest::newRow("semicolon") << "Müller; Söhne"
                               << "\"Müller; Söhne\"";
    QTest::newRow("quote") << "12\"Zoll"
                           << "\"12\"\"Zoll\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    QTest::newRow("leading space") << " a"
                                   << "\" a\"";
    QTest::newRow("trailing space") << "a "
                                    << "\"a \"";
    QTest::newRow("guarded only") << "=1"
                                  << "'=1";
    QTest::newRow("inner tab") << "a\tb"
                               << "a\tb";
    QTest::newRow("empty") << ""
                           << "";
  }
  void escapesCells() {
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(csvEscapedCell(text), cell);
  }

  // What the export writes the import reads back unchanged, whatever joins the quotes and
  // delimiters the writer puts beside a cell: marks, joiners and emoji modifiers at its start,
  // prepended marks at its end, quotes beside marks, in scripts whose clusters Qt builds
  // differently, and wherever the cell stands.
  void writtenCellsReadBack_data() {
    QTest::addColumn<QString>("text");
    // U+0301 forms one grapheme cluster with the character before it. Here that is a delimiter, a
    // line break's neighbour or a quote, which the reader still has to recognise by itself.
    QTest::newRow("combining mark first") << QStringLiteral(u"\u0301Golf");
    QTest::newRow("mark alone") << QStringLiteral(u"\u0301");
    QTest::newRow("joiner first") << QStringLiteral(u"\u200DGolf");
    QTest::newRow("emoji modifier first") << QStringLiteral(u"\U0001F3FBGolf");
    QTest::newRow("halfwidth sound mark first") << QStringLiteral(u"\uFF9EGolf");
    QTest::newRow("Devanagari sign first") << QStringLiteral(u"\u093AGolf");
    // U+0600 works the other way round and joins the character that follows, here whatever the
    // writer puts behind the cell.
    QTest::newRow("prepended mark last") << QStringLiteral(u"Typ\u0600");
    QTest::newRow("semicolon, prepended mark last") << QStringLiteral(u"Golf; Typ\u0600");
    QTest::newRow("prepended mark past the BMP") << QStringLiteral(u"Typ\U000110BD");
    QTest::newRow("Malayalam prepended mark last") << QStringLiteral(u"x\u0D4E");
    QTest::newRow("quote before a mark") << QStringLiteral(u"a\"\u0301b");
    QTest::newRow("quote first, then a mark") << QStringLiteral(u"\"\u0301");
    QTest::newRow("two quotes, then a mark") << QStringLiteral(u"\"\"\u0301");
    QTest::newRow("quote after a prepended mark") << QStringLiteral(u"\u0600\"x");
    QTest::newRow("Latin, quote, Devanagari sign") << QStringLiteral(u"e\"\u093A");
    QTest::newRow("Devanagari, quote, sign") << QStringLiteral(u"\u0915\"\u093A");
    QTest::newRow("digit, quote, Devanagari sign") << QStringLiteral(u"1\"\u093A");
    QTest::newRow("Thai") << QStringLiteral(u"\u0E01\"\u0E31;\u0E31");
    QTest::newRow("Khmer") << QStringLiteral(u"1\"\u17B6");
    QTest::newRow("Tibetan") << QStringLiteral(u"\u0F40\"\u0F71");
    QTest::newRow("Myanmar") << QStringLiteral(u"\"\u102B");
  }
  void writtenCellsReadBack() {
    QFETCH(QString, text);
    // After Latin, after Devanagari, at the start of a line and of the whole text.
    const QList<QList<QStringList>> files{
        {{"Modell", "x"}, {"VW", text, "x"}}, {{"\u0915", text, "x"}},
        {{"Name", "x"}, {text, "x"}},         {{text, "x"}, {"1", "2"}},
        {{"1", text}, {"e", text}},
    };
    // Each file has to come back equal cell by cell. The expected side isn't trimmed, because none
    // of these texts has outer whitespace. Where the text stands in the first line, the delimiter
    // has to be found on that line too.
    for (const QList<QStringList> &records : files) {
      const QString written = platform::csvText(records, platform::CSVCellStyle::reimportable);
      QCOMPARE(readBack(written), records);
    }
    // A lone cell is a text without any separating delimiter and still has to give one record with
    // one cell, even when a semicolon stands inside its quotes.
    QCOMPARE(readBack(csvEscapedCell(text)), QList<QStringList>{{text}});
  }

  // The same over many records of short texts under a header.
  void mixedTextsReadBack() {
    // Quotes, delimiters, line breaks and spaces are mixed with marks and letters of several
    // scripts, so random neighbours form clusters around the very characters the tokenizer cuts
    // at.
    static const QList<char32_t> alphabet{
        U'"',      U';',      U',',      U'\n',         U' ',          U'a',          U'1',
        U'\u00FC', U'\u0301', U'\u200D', U'\u0600',     U'\u093A',     U'\u0915',     U'\u094D',
        U'\u0E01', U'\u0E31', U'\u0F40', U'\u0F71',     U'\u1000',     U'\u102B',     U'\u1780',
        U'\u17B6', U'\u0D4E', U'\uFF9E', U'\U0001F3FB', U'\U0001F600', U'\U000110BD', U'\u0627'};
    // The fixed seed gives the same 3000 files on each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int round = 0; round < 3000; ++round) {
      // A header as the exports write one: its semicolons choose the delimiter.
      QList<QStringList> records{{"Name", "A", "B", "C", "D"}};
      // bounded() leaves out its upper end: one to three records, each with the fixed first cell
      // and up to three more of up to five characters.
      for (int r = random.bounded(1, 4); r > 0; --r) {
        QStringList record{QStringLiteral("r")}; // no record is blank
        for (int c = random.bounded(0, 4); c > 0; --c) {
          QString cell;
          for (int i = random.bounded(0, 6); i > 0; --i)
            cell += QStringView(QChar::fromUcs4(alphabet[random.bounded(int(alphabet.size()))]));
          record << cell;
        }
        records << record;
      }
      const QString written = platform::csvText(records, platform::CSVCellStyle::reimportable);
      // Random cells can begin or end with spaces or line breaks, so the expected side is trimmed
      // just as readBack() trims the read one.
      if (readBack(written) != trimmed(records)) {
        // Marks and joiners are hard to tell apart in printed text, so the message lists the
        // file's code points in hex.
        QString codes;
        for (const uint c : written.toUcs4())
          codes += QString::number(c, 16) + QLatin1Char(' ');
        QFAIL(qPrintable(codes));
      }
    }
  }

  // The vehicle export keeps a model that begins with a mark in its own column.
  void markedModelImportsAgain() {
    // The name ends in a prepended mark and the model starts with a combining one, so cell edges
    // are tested along the whole path of vehicleCSVData, decodeCSVBytes and the parser. A lost
    // delimiter would move values into other columns, which is why the neighbouring cells are
    // checked as well.
    Vehicle marked = vehicle("M-MK 1", QStringLiteral(u"Golf Typ\u0600"));
    marked.manufacturer = QStringLiteral("VW");
    marked.model = QStringLiteral(u"\u0301Golf");
    const std::optional<QString> text = decodeCSVBytes(vehicleCSVData({marked}));
    QVERIFY(text);
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(*text, {});
    QCOMPARE(result.rows.size(), 1);
    QVERIFY2(result.rows[0].isValid(), qPrintable(result.rows[0].issues.join(" · ")));
    QCOMPARE(result.rows[0].name, QStringLiteral(u"Golf Typ\u0600"));
    QCOMPARE(result.rows[0].payload.value("manufacturer").toString(), QStringLiteral("VW"));
    QCOMPARE(result.rows[0].payload.value("model").toString(), QStringLiteral(u"\u0301Golf"));
    QCOMPARE(result.rows[0].licensePlate, QStringLiteral("M-MK 1"));
  }

  // The day is taken from a text that starts with yyyy-MM-dd, whether or not a time follows. A
  // German date passes unchanged, and a text without a day gives an empty cell, as std::nullopt
  // does.
  void convertsDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("date") << "2026-03-15"
                          << "15.03.2026";
    QTest::newRow("with time") << "2026-03-15 08:30:00"
                               << "15.03.2026";
    QTest::newRow("iso") << "2026-03-15T00:00:00Z"
                         << "15.03.2026";
    QTest::newRow("german") << "15.03.2026"
                            << "15.03.2026";
    QTest::newRow("short") << "2026-03"
                           << "";
  }
  void convertsDates() {
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(csvExportDate(text), cell);
    QCOMPARE(csvExportDate(std::nullopt), QString());
  }

  // Plates are ordered without regard to letter case and by the value of their numbers: `a-x 1`
  // comes before `B-AB 9`, and that before `B-AB 10`, where plain text order would put 10 ahead of
  // 9.
  void writesVehiclesInPlateOrder() {
    Vehicle owned = vehicle("B-AB 10");
    owned.vehicleType = QStringLiteral("owned");
    Vehicle rental = vehicle("a-x 1", "=HYPERLINK(\"x\")");
    rental.vehicleType = QStringLiteral("rental");
    Vehicle noType = vehicle("B-AB 9");
    noType.modelYear = 2022;
    const QByteArray file = vehicleCSVData({owned, rental, noType});
    QVERIFY(file.startsWith("\xEF\xBB\xBF"));
    QVERIFY(file.endsWith("\r\n"));
    const QStringList written = lines(file);
    QCOMPARE(written.size(), 4);
    QVERIFY(written[0].startsWith("Fahrzeugname;Kennzeichen;Kilometerstand;Hersteller;"));
    QVERIFY(written[0].endsWith(";Erinnerung SMS;Nächster Service;Nächster Service km"));
    // The name gets the apostrophe, its quotes are doubled and the whole cell is quoted. Cutting
    // at `;` works only while no cell in these rows contains one.
    QCOMPARE(written[1].section(';', 0, 1), QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\";a-x 1"));
    QCOMPARE(written[2].section(';', 1, 1), QStringLiteral("B-AB 9"));
    QCOMPARE(written[3].section(';', 1, 1), QStringLiteral("B-AB 10"));
    QCOMPARE(written[2].section(';', 2, 2), QStringLiteral("45000"));
    QCOMPARE(written[2].section(';', 5, 5), QStringLiteral("2022"));
    QCOMPARE(written[3].section(';', 5, 5), QString());
    // Ownership words the import reads back.
    QCOMPARE(written[1].section(';', 9, 9), QStringLiteral("Miete"));
    // This vehicle has no type and is written with the same word as the owned one in the next
    // line.
    QCOMPARE(written[2].section(';', 9, 9), QStringLiteral("Eigentum"));
    QCOMPARE(written[3].section(';', 9, 9), QStringLiteral("Eigentum"));
  }

  // An exported file is a valid import: all 25 columns found, every value read back.
  void exportedVehiclesImportAgain() {
    // Its plate sorts before `M-TK 1001`, so it becomes row 0 and fullVehicle() row 1, the reverse
    // of the input. The name starts with a minus and isn't a number, so it comes back with the
    // apostrophe.
    Vehicle second = vehicle("HH-X 7", "-Kleinbus");
    const QByteArray file = vehicleCSVData({fullVehicle(), second});
    const std::optional<QString> text = decodeCSVBytes(file);
    QVERIFY(text);
    // A byte order mark left in the text would stick to the first header, the name column.
    QVERIFY(!text->startsWith(QChar(0xFEFF)));
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(*text, {});
    // The 25 imported and two ignored columns have to account for what the export writes, so a new
    // column means changing one of these checks.
    QCOMPARE(result.recognizedColumns.size(), 25);
    QCOMPARE(result.ignoredColumns, (QStringList{"Nächster Service", "Nächster Service km"}));
    QCOMPARE(result.rows.size(), 2);
    for (const VehicleCSVRow &row : result.rows)
      QVERIFY2(row.isValid(), qPrintable(row.issues.join(" · ")));
    // Comparing the whole object also catches extra keys. Numbers have to arrive as JSON numbers,
    // dates as yyyy-MM-dd and the ownership as `leased`, although the file holds German dates and
    // words.
    const QJsonObject expected{
        {"name", "Crafter; lang"},
        {"license_plate", "M-TK 1001"},
        {"current_mileage", 45000},
        {"manufacturer", "Volkswagen"},
        {"model", "Crafter"},
        {"model_year", 2022},
        {"fuel_type", "Diesel"},
        {"transmission", "Automatik"},
        {"power_kw", 130},
        {"vehicle_type", "leased"},
        {"authorized_workshop", "Autohaus \"Süd\""},
        {"service_interval_months", 12},
        {"service_interval_mileage", 30000},
        {"last_service_date", "2025-03-15"},
        {"last_service_mileage", 40000},
        {"inspection_date", "2025-01-10"},
        {"inspection_mileage", 38000},
        {"tuv_due_date", "2027-01-10"},
        {"tuv_appointment_date", "2026-12-01"},
        {"lease_start_date", "2024-02-01"},
        {"lease_end_date", "2028-01-31"},
        {"lease_start_mileage", 10},
        {"lease_total_mileage", 120000},
        {"reminder_email", "fuhrpark@example.org"},
        {"reminder_sms", "'+49 170 1234567"}, // the guard is read back as text
    };
    QCOMPARE(result.rows[1].payload, expected);
    QCOMPARE(result.rows[0].name, QStringLiteral("'-Kleinbus"));
  }

  // Decoding fails here for a missing last name and for an archive date that is a number; null
  // counts as not archived. A missing or unknown `active` value is no failure and gives an
  // inactive driver, while the word true is accepted in capitals.
  void decodesDrivers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("expected"); // -1: fails, 0: inactive, 1: active
    QTest::newRow("true") << QByteArray(R"({"first_name":"A","last_name":"B","active":true})") << 1;
    QTest::newRow("integer 1") << QByteArray(R"({"first_name":"A","last_name":"B","active":1})")
                               << 1;
    QTest::newRow("integer 0") << QByteArray(R"({"first_name":"A","last_name":"B","active":0})")
                               << 0;
    QTest::newRow("TRUE") << QByteArray(R"({"first_name":"A","last_name":"B","active":"TRUE"})")
                          << 1;
    QTest::newRow("yes") << QByteArray(R"({"first_name":"A","last_name":"B","active":"yes"})") << 0;
    QTest::newRow("missing") << QByteArray(R"({"first_name":"A","last_name":"B"})") << 0;
    QTest::newRow("null archive")
        << QByteArray(R"({"first_name":"A","last_name":"B","active":1,"archived_at":null})") << 1;
    QTest::newRow("numeric archive")
        << QByteArray(R"({"first_name":"A","last_name":"B","archived_at":5})") << -1;
    QTest::newRow("no last name") << QByteArray(R"({"first_name":"A"})") << -1;
  }
  void decodesDrivers() {
    QFETCH(QByteArray, json);
    QFETCH(int, expected);
    const auto driver = DriverCSVExport::Driver::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(driver.has_value(), expected >= 0);
    if (driver) QCOMPARE(driver->active, expected == 1);
  }

  void writesDriversByName() {
    using DriverCSVExport::Driver;
    // Drivers are sorted by last name without regard to letter case, then by first name, so Carla
    // `albers` follows Bernd `Albers`. Bernd is flagged active but archived: he keeps his line and
    // is written as `nein`.
    const QList<Driver> drivers{{"Vuze", "Zander", true, std::nullopt},
                                {"Bernd", "Albers", true, QStringLiteral("2025-01-01")},
                                {"Anton", "Albers", false, std::nullopt},
                                {"Carla", "albers", true, std::nullopt}};
    const QByteArray file = DriverCSVExport::csvData(drivers);
    QVERIFY(file.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(lines(file), (QStringList{"Vorname;Nachname;Aktiv", "Anton;Albers;nein",
                                       "Bernd;Albers;nein", "Carla;albers;ja", "Vuze;Zander;ja"}));
    QCOMPARE(lines(DriverCSVExport::csvData(drivers.mid(0, 2))).size(), 3);
  }
};

QTEST_GUILESS_MAIN(CSVExportTest)
#include "tst_csvexport.moc"
