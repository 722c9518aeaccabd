// The vehicle and driver CSV files: escaping, dates, order, and that an exported vehicle file
// imports again with every column.
#include "dovid/importexport/csvexport.h"
#include "dovid/importexport/csvfile.h"
#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/vehiclecsv.h"

#include <QJsonDocument>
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

QStringList lines(const QByteArray &file) {
  QString text = QString::fromUtf8(file.mid(3));
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

} // namespace

class CSVExportTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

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
    QCOMPARE(written[1].section(';', 0, 1), QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\";a-x 1"));
    QCOMPARE(written[2].section(';', 1, 1), QStringLiteral("B-AB 9"));
    QCOMPARE(written[3].section(';', 1, 1), QStringLiteral("B-AB 10"));
    QCOMPARE(written[2].section(';', 2, 2), QStringLiteral("45000"));
    QCOMPARE(written[2].section(';', 5, 5), QStringLiteral("2022"));
    QCOMPARE(written[3].section(';', 5, 5), QString());
    // Ownership words the import reads back.
    QCOMPARE(written[1].section(';', 9, 9), QStringLiteral("Miete"));
    QCOMPARE(written[2].section(';', 9, 9), QStringLiteral("Eigentum"));
    QCOMPARE(written[3].section(';', 9, 9), QStringLiteral("Eigentum"));
  }

  // An exported file is a valid import: all 25 columns found, every value read back.
  void exportedVehiclesImportAgain() {
    Vehicle second = vehicle("HH-X 7", "-Kleinbus");
    const QByteArray file = vehicleCSVData({fullVehicle(), second});
    const std::optional<QString> text = decodeCSVBytes(file);
    QVERIFY(text);
    QVERIFY(!text->startsWith(QChar(0xFEFF)));
    const VehicleCSVParser::Result result = VehicleCSVParser::parse(*text, {});
    QCOMPARE(result.recognizedColumns.size(), 25);
    QCOMPARE(result.ignoredColumns, (QStringList{"Nächster Service", "Nächster Service km"}));
    QCOMPARE(result.rows.size(), 2);
    for (const VehicleCSVRow &row : result.rows)
      QVERIFY2(row.isValid(), qPrintable(row.issues.join(" · ")));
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
