/*
 * Checks the rules that turn a vehicle's inspection date and leasing data into German texts, icons
 * and colours, along with the list filters, the search and the reading of report files. Table
 * tests come in pairs: QtTest calls the `_data` slot to fill a table, then the slot of the same
 * name once per row. Vehicles come from dueIn() or lease(), whose days count from kToday, and
 * rules that depend on the date get a DayClock fixed at a chosen instant, so results don't depend
 * on when the tests run. Rows tend to sit on both sides of a limit where wording or colour
 * changes.
 */
#include "dovid/duedates/inspectionrules.h"
#include "dovid/duedates/leasingrules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// Expected texts contain dates and day counts worked out from this day, such as 15.03.2025 for
// tomorrow and 365 days for one year ahead. Moving it means redoing them, and a 29 February within
// the next two years would shift the counts.
const QDate kToday(2025, 3, 14);

// Freezes the clock at a time on kToday in Berlin. Ten in the morning is only a default; a test
// that depends on the time of day passes its own.
platform::DayClock clockAt(QTime time = QTime(10, 0)) {
  return platform::DayClock(kBerlin, QDateTime(kToday, time, kBerlin));
}

QString day(int offset) {
  return kToday.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

Vehicle dueIn(std::optional<QString> due) {
  Vehicle vehicle;
  vehicle.id = 1;
  vehicle.name = QStringLiteral("Sprinter");
  vehicle.tuvDueDate = std::move(due);
  return vehicle;
}

// A leased vehicle with a contract ending in `days` and `used` of `total` km driven.
Vehicle lease(std::optional<int> days, std::optional<qint64> used, qint64 total = 40000) {
  // The odometer stays at 50000 and the start reading is derived from it: with `used` 37200 the
  // contract began at 12800 km, and 37200 of 40000 is a share of 0.93. Without `used` neither
  // start nor total is set, which is the case of missing mileage data, and `total` is ignored.
  // Without `days` the end date stays unset.
  Vehicle vehicle;
  vehicle.id = 2;
  vehicle.name = QStringLiteral("Vito");
  vehicle.vehicleType = QStringLiteral("leased");
  vehicle.leaseStartDate = day(-400);
  if (days) vehicle.leaseEndDate = day(*days);
  vehicle.currentMileage = 50000;
  if (used) {
    vehicle.leaseStartMileage = 50000 - *used;
    vehicle.leaseTotalMileage = total;
  }
  return vehicle;
}

} // namespace

// addColumn and QFETCH carry table values by meta type, so these types are made known to the
// meta-object system.
Q_DECLARE_METATYPE(StatusTone)
Q_DECLARE_METATYPE(Vehicle)

class InspectionLeasingRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the other slots. Test mode keeps standard paths away from the user's own
  // folders. The German locale matters to reportDetailAndExtension, which formats its expected
  // size through the default QLocale.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  // The limits by days left: below 0 overdue, 0 to 7 urgent, 8 to 30 soon, 31 to 90 due later,
  // from 91 valid. `rowColor` is coarser than `color`: orange from today to 30 days, green from
  // 31, and red only for the overdue row, so 31 days is yellow in one and green in the other.
  void inspectionGrading_data() {
    QTest::addColumn<std::optional<QString>>("due");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<StatusTone>("color");
    QTest::addColumn<QString>("row");
    QTest::addColumn<StatusTone>("rowColor");
    const QString triangle = QStringLiteral("exclamationmark.triangle.fill");
    const QString circle = QStringLiteral("exclamationmark.circle.fill");
    QTest::newRow("missing") << std::optional<QString>() << "TÜV-Termin fehlt"
                             << "Hauptuntersuchung eintragen"
                             << "Kein Termin hinterlegt"
                             << "TERMIN FEHLT" << circle << StatusTone::orange << "TÜV-Termin fehlt"
                             << StatusTone::orange;
    QTest::newRow("unreadable") << std::optional<QString>(QStringLiteral("14.03.2026"))
                                << "TÜV-Termin fehlt"
                                << "Hauptuntersuchung eintragen"
                                << "Kein Termin hinterlegt"
                                << "TERMIN FEHLT" << circle << StatusTone::orange
                                << "TÜV-Termin fehlt" << StatusTone::orange;
    // The day part alone would lie 40 days ahead and be graded yellow, but the time behind it
    // makes the whole text unreadable, so the date counts as missing.
    QTest::newRow("with time") << std::optional<QString>(day(40) + QStringLiteral(" 10:00:00"))
                               << "TÜV-Termin fehlt"
                               << "Hauptuntersuchung eintragen"
                               << "Kein Termin hinterlegt"
                               << "TERMIN FEHLT" << circle << StatusTone::orange
                               << "TÜV-Termin fehlt" << StatusTone::orange;
    QTest::newRow("yesterday") << std::optional<QString>(day(-1)) << "1 Tage überfällig"
                               << "Hauptuntersuchung sofort durchführen"
                               << "Seit 1 Tagen überfällig"
                               << "ÜBERFÄLLIG" << triangle << StatusTone::red << "1 Tage überfällig"
                               << StatusTone::red;
    QTest::newRow("today") << std::optional<QString>(day(0)) << "Heute fällig"
                           << "Hauptuntersuchung heute durchführen"
                           << "Heute fällig"
                           << "DRINGEND" << triangle << StatusTone::red << "TÜV heute fällig"
                           << StatusTone::orange;
    QTest::newRow("tomorrow") << std::optional<QString>(day(1)) << "TÜV gültig bis 15.03.2025"
                              << "Hauptuntersuchung dringend einplanen"
                              << "Noch 1 Tage bis TÜV"
                              << "DRINGEND" << triangle << StatusTone::red << "TÜV in 1 Tag"
                              << StatusTone::orange;
    QTest::newRow("7 days") << std::optional<QString>(day(7)) << "TÜV gültig bis 21.03.2025"
                            << "Hauptuntersuchung dringend einplanen"
                            << "Noch 7 Tage bis TÜV"
                            << "DRINGEND" << triangle << StatusTone::red << "TÜV in 7 Tagen"
                            << StatusTone::orange;
    QTest::newRow("8 days") << std::optional<QString>(day(8)) << "TÜV gültig bis 22.03.2025"
                            << "Hauptuntersuchung bald einplanen"
                            << "Noch 8 Tage bis TÜV"
                            << "IN KÜRZE" << circle << StatusTone::orange << "TÜV in 8 Tagen"
                            << StatusTone::orange;
    QTest::newRow("30 days") << std::optional<QString>(day(30)) << "TÜV gültig bis 13.04.2025"
                             << "Hauptuntersuchung bald einplanen"
                             << "Noch 30 Tage bis TÜV"
                             << "IN KÜRZE" << circle << StatusTone::orange << "TÜV in 30 Tagen"
                             << StatusTone::orange;
    QTest::newRow("31 days") << std::optional<QString>(day(31)) << "TÜV gültig bis 14.04.2025"
                             << "Noch 31 Tage"
                             << "Noch 31 Tage bis TÜV"
                             << "BALD FÄLLIG"
                             << "clock.fill" << StatusTone::yellow << "TÜV in 31 Tagen"
                             << StatusTone::green;
    QTest::newRow("90 days") << std::optional<QString>(day(90)) << "TÜV gültig bis 12.06.2025"
                             << "Noch 90 Tage"
                             << "Noch 90 Tage bis TÜV"
                             << "BALD FÄLLIG"
                             << "clock.fill" << StatusTone::yellow << "TÜV in 90 Tagen"
                             << StatusTone::green;
    QTest::newRow("91 days") << std::optional<QString>(day(91)) << "TÜV gültig bis 13.06.2025"
                             << "Noch 91 Tage"
                             << "Noch 91 Tage bis TÜV"
                             << "GÜLTIG"
                             << "checkmark.seal.fill" << StatusTone::green << "TÜV in 91 Tagen"
                             << StatusTone::green;
  }

  // Each QTEST compares a result with the named column of the current row, so the eight functions
  // have to agree on one vehicle and one instant.
  void inspectionGrading() {
    QFETCH(std::optional<QString>, due);
    const Vehicle vehicle = dueIn(due);
    const platform::DayClock clock = clockAt();
    QTEST(inspectionStatusTitle(vehicle, clock), "title");
    QTEST(inspectionAdvice(vehicle, clock), "advice");
    QTEST(inspectionDueDetail(vehicle, clock), "detail");
    QTEST(inspectionBadgeText(vehicle, clock), "badge");
    QTEST(inspectionStatusIcon(vehicle, clock), "icon");
    QTEST(inspectionStatusColor(vehicle, clock), "color");
    QTEST(inspectionRowDetailText(vehicle, clock), "row");
    QTEST(inspectionRowStatusColor(vehicle, clock), "rowColor");
  }

  // Calendar days between day starts: one minute before midnight tomorrow is still 1 day away,
  // and a day after the change to summer time counts whole.
  void dayCountFollowsCalendarDays() {
    const Vehicle tomorrow = dueIn(day(1));
    // At 00:01 nearly 24 hours remain until the due day begins, at 23:59 one minute. Cutting
    // elapsed time down to whole days would give 0 both times.
    QCOMPARE(inspectionDaysRemaining(tomorrow, clockAt(QTime(0, 1))), 1);
    QCOMPARE(inspectionDaysRemaining(tomorrow, clockAt(QTime(23, 59))), 1);
    // Berlin skips an hour on 30 March, so only 47 hours lie between the start of the 29th and the
    // start of the 31st. Dividing by 24 and cutting off would give 1 instead of 2.
    const platform::DayClock beforeSwitch(kBerlin,
                                          QDateTime(QDate(2025, 3, 29), QTime(23, 30), kBerlin));
    QCOMPARE(daysUntilApiDay(QStringLiteral("2025-03-31"), beforeSwitch), 2);
  }

  // `missing` covers two cases: no readable due date, or an appointment that is absent or blank.
  // It is independent of the other filters, so the 30-day row is both due soon and missing.
  // `dueSoon` runs from today to day 30; yesterday is `overdue` and no longer `dueSoon`.
  void inspectionFilters_data() {
    QTest::addColumn<std::optional<QString>>("due");
    QTest::addColumn<std::optional<QString>>("appointment");
    QTest::addColumn<QList<bool>>("matches"); // all, dueSoon, overdue, missing
    QTest::newRow("no due date") << std::optional<QString>() << std::optional<QString>(day(3))
                                 << QList<bool>{true, false, false, true};
    QTest::newRow("unreadable") << std::optional<QString>(QStringLiteral("morgen"))
                                << std::optional<QString>()
                                << QList<bool>{true, false, false, true};
    QTest::newRow("today") << std::optional<QString>(day(0)) << std::optional<QString>(day(0))
                           << QList<bool>{true, true, false, false};
    QTest::newRow("yesterday") << std::optional<QString>(day(-1)) << std::optional<QString>(day(2))
                               << QList<bool>{true, false, true, false};
    QTest::newRow("30 days, blank appointment")
        << std::optional<QString>(day(30)) << std::optional<QString>(QStringLiteral("  "))
        << QList<bool>{true, true, false, true};
    QTest::newRow("31 days, none") << std::optional<QString>(day(31)) << std::optional<QString>()
                                   << QList<bool>{true, false, false, true};
  }

  void inspectionFilters() {
    QFETCH(std::optional<QString>, due);
    QFETCH(std::optional<QString>, appointment);
    QFETCH(QList<bool>, matches);
    Vehicle vehicle = dueIn(due);
    vehicle.tuvAppointmentDate = appointment;
    // The order has to match the `matches` lists, whose entries are found by index: entry 1
    // belongs to dueSoon.
    const QList<InspectionFilter> filters{InspectionFilter::all, InspectionFilter::dueSoon,
                                          InspectionFilter::overdue, InspectionFilter::missing};
    for (qsizetype i = 0; i < filters.size(); ++i)
      QCOMPARE(inspectionMatchesFilter(vehicle, filters[i], clockAt()), matches[i]);
  }

  // The search text is trimmed, compared without regard to letter case and may lie anywhere inside
  // a field: `tk 10` is found in `M-TK 1057`. Spaces only are empty after trimming and match. The
  // model is set just to show that it isn't searched.
  void searchMatchesNameAndPlateOnly() {
    Vehicle vehicle = dueIn(std::nullopt);
    vehicle.name = QStringLiteral("Mercedes Vito");
    vehicle.licensePlate = QStringLiteral("M-TK 1057");
    vehicle.model = QStringLiteral("Kastenwagen");
    QVERIFY(vehicleMatchesSearch(vehicle, QStringLiteral("   ")));
    QVERIFY(vehicleMatchesSearch(vehicle, QStringLiteral(" vito ")));
    QVERIFY(vehicleMatchesSearch(vehicle, QStringLiteral("tk 10")));
    QVERIFY(!vehicleMatchesSearch(vehicle, QStringLiteral("Kasten")));
  }

  // Size is checked before the type: an empty or oversized file with a wrong extension gets the
  // size message. The limit itself is allowed, one byte more is refused. The type comes from the
  // extension, without regard to letter case, since the files hold nothing but zero bytes.
  void reportFileChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("mimeType");
    const int sheet = int(ReportCheckOrder::typeBeforeRead);
    const int page = int(ReportCheckOrder::readBeforeType);
    const QString tooBig = QStringLiteral("Der Prüfbericht darf höchstens 15 MB groß sein.");
    const QString empty = QStringLiteral("Die ausgewählte Datei ist leer.");
    const QString type = QStringLiteral("Erlaubt sind nur PDF-, JPEG- und PNG-Dateien.");
    QTest::newRow("exactly 15 MB")
        << "Bericht.pdf" << kMaxReportBytes << sheet << QString() << "application/pdf";
    QTest::newRow("one byte more")
        << "Bericht.pdf" << kMaxReportBytes + 1 << sheet << tooBig << QString();
    QTest::newRow("empty wrong type") << "Bericht.txt" << qint64(0) << sheet << empty << QString();
    QTest::newRow("oversized wrong type")
        << "Bericht.tif" << kMaxReportBytes + 1 << sheet << tooBig << QString();
    QTest::newRow("upper-case PDF")
        << "Bericht.PDF" << qint64(10) << sheet << QString() << "application/pdf";
    QTest::newRow("JPEG") << "Scan.JPEG" << qint64(10) << page << QString() << "image/jpeg";
    QTest::newRow("jpg") << "scan.jpg" << qint64(10) << page << QString() << "image/jpeg";
    QTest::newRow("png") << "scan.png" << qint64(10) << sheet << QString() << "image/png";
    QTest::newRow("no extension") << "Bericht" << qint64(10) << page << type << QString();
  }

  void reportFileChecks() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(int, order);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Growing an empty file fills it with zero bytes, so the rows at the size limit need no buffer
    // of their own; size 0 leaves it empty.
    QVERIFY(file.resize(size));
    file.close();
    const auto result = readInspectionReportFile(path, ReportCheckOrder(order));
    // The result holds either the file or a German message. An empty message column stands for
    // acceptance, and `mimeType` is compared only then.
    if (message.isEmpty()) {
      const auto *report = std::get_if<TUVInspectionReportFile>(&result);
      // QVERIFY leaves the slot when the pointer is null, so the accesses below run only with an
      // accepted file.
      QVERIFY(report);
      QCOMPARE(report->fileName, name);
      QTEST(report->mimeType, "mimeType");
      QCOMPARE(report->data.size(), size);
    } else {
      QCOMPARE(std::get<QString>(result), message);
    }
  }

  // The page reads before it looks at the type: an unreadable file with a wrong name says it
  // cannot be read; the sheet refuses the type first and reads nothing.
  void unreadableFileOrder_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("reads");
    const QString unreadable = QStringLiteral("Die ausgewählte Datei konnte nicht gelesen werden.");
    const int page = int(ReportCheckOrder::readBeforeType);
    const int sheet = int(ReportCheckOrder::typeBeforeRead);
    QTest::newRow("page, wrong type") << page << "Bericht.tif" << unreadable << 1;
    QTest::newRow("sheet, wrong type")
        << sheet << "Bericht.tif" << QStringLiteral("Erlaubt sind nur PDF-, JPEG- und PNG-Dateien.")
        << 0;
    QTest::newRow("page, PDF") << page << "Bericht.pdf" << unreadable << 1;
    QTest::newRow("sheet, PDF") << sheet << "Bericht.pdf" << unreadable << 1;
  }
  void unreadableFileOrder() {
    QFETCH(int, order);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, reads);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Some content is needed, because an empty file has a message of its own that could hide the
    // one under test.
    file.write("abc");
    file.close();
    // The file is there with its size, but reading it fails.
    int tried = 0;
    // Takes the place of the default reader: std::nullopt reports a failed read, and the counter
    // records each attempt. The count is what shows that the sheet refused a wrong type without
    // touching the content.
    const ReportReader refused = [&tried](const QString &, qint64) -> std::optional<QByteArray> {
      ++tried;
      return std::nullopt;
    };
    const auto result = readInspectionReportFile(path, ReportCheckOrder(order), refused);
    QVERIFY(std::holds_alternative<QString>(result));
    QCOMPARE(std::get<QString>(result), message);
    QCOMPARE(tried, reads);
  }

  // `JPG` becomes `jpg`, while `tiff`, a missing path and a path without an extension fall back to
  // `pdf`. The detail text joins the type with the size in powers of 1000: one million bytes is
  // 1,0 MB, where steps of 1024 would give about 976,6 of the smaller unit.
  void reportDetailAndExtension() {
    const TUVInspectionReportFile report{QByteArray(1000000, 'x'), QStringLiteral("a.pdf"),
                                         QStringLiteral("application/pdf")};
    QCOMPARE(report.detailText(),
             QStringLiteral("PDF · ") +
                 QLocale().formattedDataSize(1000000, 1, QLocale::DataSizeSIFormat));
    Vehicle vehicle;
    QCOMPARE(reportFileExtension(vehicle), QStringLiteral("pdf"));
    vehicle.inspectionReportPath = QStringLiteral("vehicles/3/Bericht.JPG");
    QCOMPARE(reportFileExtension(vehicle), QStringLiteral("jpg"));
    vehicle.inspectionReportPath = QStringLiteral("vehicles/3/scan.tiff");
    QCOMPARE(reportFileExtension(vehicle), QStringLiteral("pdf"));
    vehicle.inspectionReportPath = QStringLiteral("../../etc/passwd");
    QCOMPARE(reportFileExtension(vehicle), QStringLiteral("pdf"));
  }

  // The title ranks the facts differently from the rest. It puts a passed or missing end date
  // first, while advice, icon, colour and badge put mileage near its limit first. So a contract
  // that ended 3 days ago with 38000 of 40000 km driven is titled `Vertrag abgelaufen` but carries
  // the badge `KM KRITISCH`. The rows with half the mileage used show the effect of the date
  // alone.
  void leasingGrading_data() {
    QTest::addColumn<Vehicle>("vehicle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<StatusTone>("color");
    QTest::addColumn<QString>("badge");
    const QString triangle = QStringLiteral("exclamationmark.triangle.fill");
    const QString gauge = QStringLiteral("gauge.with.dots.needle.100percent");
    QTest::newRow("400 days, half") << lease(400, 20000) << "Leasing aktiv"
                                    << "1 Jahr und 1 Monate verbleibend"
                                    << "calendar.badge.checkmark" << StatusTone::green << "AKTIV";
    QTest::newRow("60 days") << lease(60, 20000) << "Leasing aktiv"
                             << "Rückgabeplanung beginnen"
                             << "clock.fill" << StatusTone::orange << "BALD FÄLLIG";
    QTest::newRow("20 days") << lease(20, 20000) << "Vertragsende bald erreicht"
                             << "Rückgabe zeitnah vorbereiten" << triangle << StatusTone::red
                             << "KRITISCH";
    QTest::newRow("ends today") << lease(0, 20000) << "Vertrag endet heute"
                                << "Rückgabe zeitnah vorbereiten" << triangle << StatusTone::red
                                << "KRITISCH";
    QTest::newRow("ended 3 days ago")
        << lease(-3, 20000) << "Vertrag abgelaufen"
        << "Leasingrückgabe sofort prüfen" << triangle << StatusTone::red << "ABGELAUFEN";
    QTest::newRow("share 0.93") << lease(200, 37200) << "Kilometerlimit bald erreicht"
                                << "Verbleibende Kilometer beobachten" << gauge
                                << StatusTone::orange << "KM KRITISCH";
    // With nothing left the wording stays that of an approaching limit and only the colour turns
    // red. At 42500 km title, advice, icon and badge change too.
    QTest::newRow("used exactly") << lease(200, 40000) << "Kilometerlimit bald erreicht"
                                  << "Verbleibende Kilometer beobachten" << gauge << StatusTone::red
                                  << "KM KRITISCH";
    QTest::newRow("exceeded") << lease(200, 42500) << "Kilometerlimit überschritten"
                              << "Mehrkilometer und Rückgabe prüfen" << triangle << StatusTone::red
                              << "KM ÜBERSCHRITTEN";
    QTest::newRow("no end, share 0.95")
        << lease(std::nullopt, 38000) << "Vertragsende fehlt"
        << "Verbleibende Kilometer beobachten" << gauge << StatusTone::orange << "KM KRITISCH";
    QTest::newRow("no end, no km")
        << lease(std::nullopt, std::nullopt) << "Vertragsende fehlt"
        << "Vertragsdaten vervollständigen"
        << "exclamationmark.circle.fill" << StatusTone::orange << "DATEN FEHLEN";
    QTest::newRow("ended, share 0.95")
        << lease(-3, 38000) << "Vertrag abgelaufen"
        << "Verbleibende Kilometer beobachten" << gauge << StatusTone::orange << "KM KRITISCH";
    // No lease data is set, so the spelling of the type alone decides. In leasingFilters_data a
    // total mileage is enough to count as leasing without any type.
    Vehicle owned;
    owned.vehicleType = QStringLiteral("Leased"); // letter case counts
    QTest::newRow("not leasing") << owned << "Kein Leasingvertrag"
                                 << "Eigenes Fahrzeug oder keine Daten"
                                 << "car.fill" << StatusTone::gray << "KEIN LEASING";
    // 0 of 0 km has no share to compute. With nothing driven the contract counts as active; with 5
    // km driven, in the row below, the limit is exceeded.
    Vehicle zeroTotal = lease(200, 0, 0);
    QTest::newRow("total 0, nothing driven")
        << zeroTotal << "Leasing aktiv"
        << "6 Monate verbleibend"
        << "calendar.badge.checkmark" << StatusTone::green << "AKTIV";
    QTest::newRow("total 0, 5 driven")
        << lease(200, 5, 0) << "Kilometerlimit überschritten"
        << "Mehrkilometer und Rückgabe prüfen" << triangle << StatusTone::red << "KM ÜBERSCHRITTEN";
  }

  void leasingGrading() {
    QFETCH(Vehicle, vehicle);
    const platform::DayClock clock = clockAt();
    QTEST(leasingStatusTitle(vehicle, clock), "title");
    QTEST(leasingAdvice(vehicle, clock), "advice");
    QTEST(leasingStatusIcon(vehicle, clock), "icon");
    QTEST(leasingStatusColor(vehicle, clock), "color");
    QTEST(leasingBadgeText(vehicle, clock), "badge");
  }

  // Critical holds at 30 days, from a share of exactly 0.9, or without an end date. Due soon holds
  // at 31 days but not at 91, or from a share of exactly 0.8 to below 0.9, and it needs an end
  // date: 0.85 matches at 200 days but not without an end. The two can overlap, as 45 days with
  // 0.95 shows.
  void leasingFilters_data() {
    QTest::addColumn<Vehicle>("vehicle");
    QTest::addColumn<QList<bool>>("matches"); // all, dueSoon, critical
    QTest::newRow("45 days, share 0.95") << lease(45, 38000) << QList<bool>{true, true, true};
    QTest::newRow("no end, share 0.85")
        << lease(std::nullopt, 34000) << QList<bool>{true, false, true};
    QTest::newRow("200 days, share 0.85") << lease(200, 34000) << QList<bool>{true, true, false};
    QTest::newRow("share exactly 0.9") << lease(200, 36000) << QList<bool>{true, false, true};
    QTest::newRow("share exactly 0.8") << lease(200, 32000) << QList<bool>{true, true, false};
    QTest::newRow("30 days") << lease(30, 1000) << QList<bool>{true, false, true};
    QTest::newRow("31 days") << lease(31, 1000) << QList<bool>{true, true, false};
    QTest::newRow("91 days") << lease(91, 1000) << QList<bool>{true, false, false};
    Vehicle onlyTotal;
    onlyTotal.leaseTotalMileage = 10000;
    QTest::newRow("only total mileage") << onlyTotal << QList<bool>{true, false, true};
    Vehicle none;
    none.vehicleType = QStringLiteral("owned");
    QTest::newRow("not leasing") << none << QList<bool>{false, false, false};
  }

  void leasingFilters() {
    QFETCH(Vehicle, vehicle);
    QFETCH(QList<bool>, matches);
    const QList<LeasingFilter> filters{LeasingFilter::all, LeasingFilter::dueSoon,
                                       LeasingFilter::critical};
    for (qsizetype i = 0; i < filters.size(); ++i)
      QCOMPARE(leasingMatchesFilter(vehicle, filters[i], clockAt()), matches[i]);
  }

  // The card counts full years and months, even `0 Monate` for 10 days. The row gives days up to
  // 365 and switches to years and months from 366. The footer stays with days and is absent once
  // the contract has ended. For 14 months the end is 14 May 2026, 426 days away.
  void remainingTimeTexts_data() {
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("footer");
    QTest::newRow("14 months") << kToday.addMonths(14) << "1 Jahr und 2 Monate verbleibend"
                               << "Restlaufzeit 1 Jahr, 2 Monate"
                               << "426 Tage";
    QTest::newRow("one year") << kToday.addYears(1) << "1 Jahr verbleibend"
                              << "Restlaufzeit 365 Tage"
                              << "365 Tage";
    QTest::newRow("25 months") << kToday.addMonths(25) << "2 Jahre und 1 Monate verbleibend"
                               << "Restlaufzeit 2 Jahre, 1 Monate"
                               << "761 Tage";
    QTest::newRow("5 weeks") << kToday.addDays(35) << "1 Monat verbleibend"
                             << "Restlaufzeit 35 Tage"
                             << "35 Tage";
    QTest::newRow("10 days") << kToday.addDays(10) << "0 Monate verbleibend"
                             << "Restlaufzeit 10 Tage"
                             << "10 Tage";
    QTest::newRow("tomorrow") << kToday.addDays(1) << "0 Monate verbleibend"
                              << "Restlaufzeit 1 Tag"
                              << "1 Tag";
    QTest::newRow("today") << kToday << "Endet heute"
                           << "Vertrag endet heute"
                           << "0 Tage";
    QTest::newRow("3 days ago") << kToday.addDays(-3) << "Seit 3 Tagen abgelaufen"
                                << "3 Tage abgelaufen" << QString();
    QTest::newRow("366 days") << kToday.addDays(366) << "1 Jahr verbleibend"
                              << "Restlaufzeit 1 Jahr"
                              << "366 Tage";
    // 800 days lead to 23 May 2027: two years take 730 days, and the remaining 70 hold two months.
    QTest::newRow("800 days") << kToday.addDays(800) << "2 Jahre und 2 Monate verbleibend"
                              << "Restlaufzeit 2 Jahre, 2 Monate"
                              << "800 Tage";
  }

  void remainingTimeTexts() {
    QFETCH(QDate, end);
    Vehicle vehicle = lease(0, 10);
    vehicle.leaseEndDate = end.toString(QStringLiteral("yyyy-MM-dd"));
    QTEST(leaseRemainingTimeText(vehicle, clockAt()), "card");
    QTEST(leasingRowDetailText(vehicle, clockAt()), "row");
    QTEST(leaseDayCountText(vehicle, clockAt()).value_or(QString()), "footer");
  }

  // The wording changes at 1000 and 5001 km left, and a negative rest is shown as exceeded,
  // without its sign. The colour has limits of its own: 1000 left of 40000 is a share of 0.975 and
  // orange, 5000 left is 0.875 and green, and 0 is red although its wording is that of 999.
  void kilometerTexts_data() {
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<StatusTone>("color");
    QTest::newRow("999") << qint64(999) << "Nur noch 999 km"
                         << "Kilometergrenze unmittelbar erreicht" << StatusTone::orange;
    QTest::newRow("1000") << qint64(1000) << "Noch 1.000 km"
                          << "Verbleibende Kilometer beobachten" << StatusTone::orange;
    QTest::newRow("5000") << qint64(5000) << "Noch 5.000 km"
                          << "Verbleibende Kilometer beobachten" << StatusTone::green;
    QTest::newRow("5001") << qint64(5001) << "5.001 km"
                          << "Noch verfügbare Vertragskilometer" << StatusTone::green;
    QTest::newRow("0") << qint64(0) << "Nur noch 0 km"
                       << "Kilometergrenze unmittelbar erreicht" << StatusTone::red;
    QTest::newRow("-2500") << qint64(-2500) << "2.500 km überschritten"
                           << "Mehrkilometer und mögliche Kosten prüfen" << StatusTone::red;
  }

  void kilometerTexts() {
    QFETCH(qint64, remaining);
    // Works backwards from the wanted rest: -2500 becomes 42500 km driven, which lease() turns
    // into a start reading of 7500.
    const Vehicle vehicle = lease(200, 40000 - remaining);
    QTEST(leaseRemainingKilometerText(vehicle), "text");
    QTEST(leaseKilometerAdvice(vehicle), "advice");
    QTEST(leaseKilometerColor(vehicle), "color");
  }

  void kilometerProgressAndUsage() {
    // 42500 of 40000 would be 1.0625. The progress stops at 1, while the usage text keeps the real
    // figures.
    const Vehicle over = lease(200, 42500);
    QCOMPARE(leaseKilometerProgress(over), 1.0);
    QCOMPARE(leaseKilometerUsageText(over), QStringLiteral("42.500 von 40.000 km verbraucht"));
    // Without start and total there is nothing to divide, so the results are neutral: 0, gray and
    // texts that say what can't be worked out.
    const Vehicle none = lease(200, std::nullopt);
    QCOMPARE(leaseKilometerProgress(none), 0.0);
    QCOMPARE(leaseRemainingKilometerText(none), QStringLiteral("Nicht berechenbar"));
    QCOMPARE(leaseKilometerColor(none), StatusTone::gray);
    QCOMPARE(leaseKilometerUsageText(none),
             QStringLiteral("Startkilometer und Gesamtlaufleistung fehlen"));
    Vehicle below = lease(200, 0);
    // A start of 50100 with the odometer at 50000 would mean -100 km driven and 40100 left; the
    // rest has to stay at the contract's 40000.
    below.leaseStartMileage = below.currentMileage + 100; // counts as nothing driven
    QCOMPARE(leaseRemainingKilometerText(below), QStringLiteral("40.000 km"));
  }

  // A 100-day contract whose start day was 10 days ago (in summer, no clock change between).
  void timeProgressRunsToTheInstant() {
    const QDate summer(2025, 6, 14);
    const auto at = [&summer](QTime time) {
      return platform::DayClock(kBerlin, QDateTime(summer, time, kBerlin));
    };
    Vehicle vehicle = lease(90, 10);
    vehicle.leaseStartDate = summer.addDays(-10).toString(Qt::ISODate);
    vehicle.leaseEndDate = summer.addDays(90).toString(Qt::ISODate);
    QVERIFY(qAbs(leaseTimeProgress(vehicle, at(QTime(0, 0))) - 0.10) < 1e-9);
    // One minute before midnight 10.9993 days have passed, a share of 0.109993. Counting whole
    // days would still give 0.10 and fail here.
    const double late = leaseTimeProgress(vehicle, at(QTime(23, 59)));
    QVERIFY(late > 0.1099 && late < 0.11);
    vehicle.leaseStartDate = day(5); // not begun yet
    vehicle.leaseEndDate = day(90);
    QCOMPARE(leaseTimeProgress(vehicle, clockAt()), 0.0);
    // Start and end are swapped, so the length is negative. Dividing about -100 days by -10 would
    // give 10, which a mere cap would turn into 1; the expected result is 0.
    vehicle.leaseStartDate = day(100); // after the end
    QCOMPARE(leaseTimeProgress(vehicle, clockAt()), 0.0);
    vehicle.leaseStartDate = day(-10);
    vehicle.leaseEndDate = day(-3);
    QCOMPARE(leaseTimeProgress(vehicle, clockAt()), 1.0);
    // A no-break space, U+00A0, stands before the percent sign; an ordinary space would fail the
    // comparison.
    QCOMPARE(progressPercentText(0.5), QStringLiteral("50\u00A0%"));
  }

  // Readings at the ends of the 64-bit range give a text, never an overflow.
  void extremeMileagesGiveTexts_data() {
    // In the first row the driven distance, 0 minus the minimum, is 2^63 and no longer fits
    // qint64; less 30000 it gives the expected figure. The second is 2^64 - 1. The third also
    // subtracts from the minimum total and reaches 3 * 2^63 - 1, beyond unsigned 64 bits too, so
    // the calculation and its result need a wider type.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QString>("text");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("start at minimum")
        << qint64(30000) << qint64(0) << min << "9.223.372.036.854.745.808 km überschritten";
    QTest::newRow("current at maximum, start at minimum")
        << qint64(0) << max << min << "18.446.744.073.709.551.615 km überschritten";
    QTest::newRow("total at minimum, current at maximum")
        << min << max << min << "27.670.116.110.564.327.423 km überschritten";
    QTest::newRow("total at maximum")
        << max << qint64(0) << qint64(0) << "9.223.372.036.854.775.807 km";
  }

  void extremeMileagesGiveTexts() {
    QFETCH(qint64, total);
    QFETCH(qint64, current);
    QFETCH(qint64, start);
    QTEST(remainingKilometersText(remainingContractKilometers(total, current, start)), "text");
    // The same values through the Vehicle functions. Here a non-empty text and a progress from 0
    // to 1 are enough, and that has to hold for the negative total as well.
    Vehicle vehicle = lease(200, 0);
    vehicle.currentMileage = current;
    vehicle.leaseStartMileage = start;
    vehicle.leaseTotalMileage = total;
    QVERIFY(!leaseRemainingKilometerText(vehicle).isEmpty());
    QVERIFY(!leaseKilometerUsageText(vehicle).isEmpty());
    const double progress = leaseKilometerProgress(vehicle);
    QVERIFY(progress >= 0 && progress <= 1);
    QVERIFY(!leasingStatusTitle(vehicle, clockAt()).isEmpty());
  }
};

QTEST_GUILESS_MAIN(InspectionLeasingRulesTest)
#include "tst_inspectionleasingrules.moc"
