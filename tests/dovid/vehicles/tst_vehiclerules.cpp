/*
 * Checks the rules behind the vehicles pages as plain functions: filter chips and their counts,
 * summary lines, inspection and leasing texts, detail facts, the timeline, document lists, and the
 * table model that joins search, chips and reminder previews. Each test builds its input with the
 * small helpers at the top, calls one or a few rules and compares the exact German texts, statuses
 * or id orders that come back. Rules that depend on the date get a fixed clock, so the results
 * don't change with the day of the run. The tests share no state, so they can run in any order or
 * alone.
 */
#include "dovid/documents/documentspagerules.h"
#include "dovid/vehicles/documentrules.h"
#include "dovid/vehicles/fleetrules.h"
#include "dovid/vehicles/fleettablemodel.h"
#include "dovid/vehicles/vehiclerecordsection.h"
#include "dovid/vehicles/vehicletimeline.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

// A fixed "today": 2026-03-10, noon in Berlin.
platform::DayClock fixedClock() {
  // The zone is given to the clock and to the moment alike, so the day stays 10 March whatever
  // zone the machine runs in. Noon keeps the moment well away from midnight.
  const QTimeZone zone("Europe/Berlin");
  return platform::DayClock(zone, QDateTime(QDate(2026, 3, 10), QTime(12, 0), zone));
}

// Counts from the same date as fixedClock(), so the two must change together or every day limit
// below shifts. The result is ISO text: inDays(31) is "2026-04-10" and inDays(-4) is "2026-03-06".
QString inDays(int days) {
  return QDate(2026, 3, 10).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

// Fields beyond these three keep the defaults of Vehicle, and a test sets just those its case is
// about. An empty plate stands for a vehicle without one.
Vehicle vehicle(qint64 id, const QString &name, const QString &plate) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  return v;
}

// Sets the due flags but no day counts. A test that expects a certain status has to add tuvDays or
// leaseDays itself.
VehicleReminderPreview preview(qint64 id, bool service, bool tuv, bool lease) {
  VehicleReminderPreview p;
  p.vehicleID = id;
  p.serviceReminderDue = service;
  p.tuvReminderDue = tuv;
  p.leaseReminderDue = lease;
  return p;
}

// The defaults are cases of their own: a mileage of 0 reads as not recorded in the timeline, and a
// missing type reads as a general service.
ServiceRecord record(qint64 id, const QString &date, qint64 mileage = 0,
                     std::optional<QString> type = std::nullopt,
                     std::optional<QString> workshop = std::nullopt) {
  ServiceRecord r;
  r.id = id;
  r.serviceDate = date;
  r.mileage = mileage;
  r.serviceType = std::move(type);
  r.workshop = std::move(workshop);
  return r;
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data is run first and
// supplies the rows for the slot of the same name, so the two names must be kept in step.
class VehicleRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Moves the user's writable standard paths to test locations, so nothing run here touches real
  // settings or caches.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Pressing the active chip leads back to "all", pressing another replaces it, and "all" can't be
  // switched off. One chip is therefore active at any time.
  void chipToggling() {
    QCOMPARE(fleetchip::toggled(FleetChip::all, FleetChip::inspection), FleetChip::inspection);
    QCOMPARE(fleetchip::toggled(FleetChip::inspection, FleetChip::inspection), FleetChip::all);
    QCOMPARE(fleetchip::toggled(FleetChip::all, FleetChip::all), FleetChip::all);
    QCOMPARE(fleetchip::toggled(FleetChip::service, FleetChip::leasing), FleetChip::leasing);
    // Raw values are matched exactly: "Warning" with a capital is refused, not read as the warning
    // chip.
    QCOMPARE(fleetchip::fromRawValue(QStringLiteral("warning")), FleetChip::warning);
    QVERIFY(!fleetchip::fromRawValue(QStringLiteral("Warning")));
  }

  void chipCountsIgnoreSearchAndRepeatPreviews() {
    // Vehicle 1 twice with service due, 2 with TÜV, 9 (not in the fleet) with leasing.
    const QList<VehicleReminderPreview> previews{
        preview(1, true, false, false), preview(1, true, false, false),
        preview(2, false, true, false), preview(9, false, false, true)};
    // The function gets the fleet's size, not its vehicles, so it can't leave out vehicle 9.
    // Warning counts the distinct ids 1, 2 and 9, which makes 3, while service adds up flags and
    // counts vehicle 1 twice.
    const FleetChipCounts counts = fleetChipCounts(12, previews);
    QCOMPARE(counts.all, 12);
    QCOMPARE(counts.warning, 3); // each vehicle once
    QCOMPARE(counts.service, 2); // repeated previews count again
    QCOMPARE(counts.inspection, 1);
    QCOMPARE(counts.leasing, 1);
  }

  void summaries() {
    // With the flag set and a count of 0 there is no summary at all, even with 5 due. The call
    // with 4 vehicles further down has the same flag and does give its items, so a fleet already
    // listed stays visible.
    QVERIFY(fleetSummaryItems(true, 0, 5).isEmpty());
    // A count of 0 is a known result and is shown as such, unlike the missing count of the next
    // case.
    const auto empty = fleetSummaryItems(false, 0, 0);
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty[0].count, 0);
    QVERIFY(empty[0].known);
    // A failed list has no count, and no due count beside it: both read "–".
    const auto failed = fleetSummaryItems(false, std::nullopt, std::nullopt);
    QCOMPARE(failed.size(), 2);
    QVERIFY(!failed[0].known);
    QVERIFY(!failed[1].known);
    QCOMPARE(telmokarHeaderSummaryRuns(failed).first().text, QStringLiteral("–"));
    // The runs form one flat list over both items: the fleet's count is run 0 and the due count is
    // run 3. Adding or removing a run in between moves this index.
    QCOMPARE(telmokarHeaderSummaryRuns(failed).at(3).text, QStringLiteral("–"));
    // A known fleet with nothing due shows no due item.
    QCOMPARE(fleetSummaryItems(false, 4, 0).size(), 1);
    // Without the vehicle list no chip counts, whatever the reminders say; without the
    // reminders only "Alle" does.
    const QList<VehicleReminderPreview> due{preview(1, true, true, true)};
    // The due list has all three flags set, so a chip that looked at the reminders alone would
    // show 1 here. No value is expected rather than 0, because 0 would claim that nothing is due.
    for (FleetChip chip : fleetchip::allCases())
      QCOMPARE(fleetChipCounts(std::nullopt, due).of(chip), std::nullopt);
    // The last argument tells reminders that are not known from an empty list. Without it, {}
    // would mean that nothing is due and the four chips would read 0.
    const FleetChipCounts noReminders = fleetChipCounts(4, {}, false);
    QCOMPARE(noReminders.of(FleetChip::all), std::optional<int>(4));
    for (FleetChip chip :
         {FleetChip::warning, FleetChip::service, FleetChip::inspection, FleetChip::leasing})
      QCOMPARE(noReminders.of(chip), std::nullopt);
    QCOMPARE(empty[0].plural, QStringLiteral("Fahrzeuge"));
    // Two vehicles due give a second item, with the id "due" and the warning status.
    const auto withDue = fleetSummaryItems(true, 4, 2);
    QCOMPARE(withDue.size(), 2);
    QCOMPARE(withDue[1].id, QStringLiteral("due"));
    QCOMPARE(withDue[1].status, std::optional(TelmokarStatus::warning));

    // The item counts due aspects, not vehicles: service and TÜV of the one vehicle make 2. The
    // TÜV being 3 days past is enough to turn the whole item overdue.
    VehicleReminderPreview both = preview(1, true, true, false);
    both.tuvDays = -3;
    const auto overdue = vehicleSummaryItems(both);
    QCOMPARE(overdue.size(), 1);
    QCOMPARE(overdue[0].count, 2);
    QCOMPARE(overdue[0].plural, QStringLiteral("Fälligkeiten"));
    QCOMPARE(overdue[0].status, std::optional(TelmokarStatus::overdue));
    // A single aspect takes the singular, and with 20 days left the status stays at warning.
    VehicleReminderPreview lease = preview(1, false, false, true);
    lease.leaseDays = 20;
    const auto warning = vehicleSummaryItems(lease);
    QCOMPARE(warning[0].count, 1);
    QCOMPARE(warning[0].singular, QStringLiteral("Fälligkeit"));
    QCOMPARE(warning[0].status, std::optional(TelmokarStatus::warning));
    // Nothing due and no preview at all both give an empty list, so the page shows no "0
    // Fälligkeiten".
    QVERIFY(vehicleSummaryItems(preview(1, false, false, false)).isEmpty());
    QVERIFY(vehicleSummaryItems(std::nullopt).isEmpty());
  }

  // The rows sit on both sides of each limit: up to 10 days left is already overdue, 11 to 30 is a
  // warning, and from 31 on it is okay. The status travels as int because that needs no metatype
  // for the enum.
  void inspectionColour_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("status");
    QTest::newRow("in 10 days") << inDays(10) << int(TelmokarStatus::overdue);
    QTest::newRow("in 11 days") << inDays(11) << int(TelmokarStatus::warning);
    QTest::newRow("in 30 days") << inDays(30) << int(TelmokarStatus::warning);
    QTest::newRow("in 31 days") << inDays(31) << int(TelmokarStatus::okay);
    QTest::newRow("overdue") << inDays(-4) << int(TelmokarStatus::overdue);
    QTest::newRow("no date") << QString() << int(TelmokarStatus::neutral);
    // Due dates are expected as yyyy-MM-dd. A German date is not guessed at: the cell turns
    // neutral, just as it does without a date.
    QTest::newRow("unreadable") << QStringLiteral("10.03.2026") << int(TelmokarStatus::neutral);
  }
  void inspectionColour() {
    QFETCH(QString, due);
    QFETCH(int, status);
    Vehicle v = vehicle(1, QStringLiteral("A"), QString());
    // An empty column leaves the field unset, so the "no date" row tests a missing date rather
    // than a blank text.
    if (!due.isEmpty()) v.tuvDueDate = due;
    QCOMPARE(int(inspectionCellStatus(v, fixedClock())), status);
  }

  // The leasing column shows the contract's more pressing aspect.
  void leasingSummary_data() {
    // The remaining kilometres are start plus allowance minus current mileage. In the first row
    // that is 10,000 + 60,000 - 20,000 = 50,000. With the end 400 days off, the kilometres are the
    // text shown.
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<qint64>("startMileage");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<QString>("text");
    // -1 leaves a value out.
    QTest::newRow("healthy contract shows its kilometres")
        << inDays(400) << qint64(10000) << qint64(60000) << qint64(20000)
        << QStringLiteral("50.000 km verfügbar");
    // The same kilometres as in the first row, so the nearer end date alone changes the text.
    QTest::newRow("end near, kilometres fine: the end wins")
        << inDays(30) << qint64(10000) << qint64(60000) << qint64(20000)
        << QStringLiteral("Vertragsende in 30 Tagen");
    // The limit is 10,000 + 30,000 = 40,000 km, so 41,000 km is 1,000 over. That outweighs an end
    // that is still 400 days away.
    QTest::newRow("kilometres exceeded, end far")
        << inDays(400) << qint64(10000) << qint64(30000) << qint64(41000)
        << QStringLiteral("Kilometergrenze um 1.000 km überschritten");
    // 0 + 1,000 - 1,000 leaves exactly 0 km, which counts as used up and is as pressing as an end
    // 2 days past. On equal footing the end date is named.
    QTest::newRow("both overdue: tie goes to the end")
        << inDays(-2) << qint64(0) << qint64(1000) << qint64(1000)
        << QStringLiteral("Leasingvertrag abgelaufen");
    // Without an allowance there is nothing to weigh against the end, so it is shown even 200 days
    // ahead.
    QTest::newRow("no allowance, end far")
        << inDays(200) << qint64(-1) << qint64(-1) << qint64(5000)
        << QStringLiteral("Vertragsende in 200 Tagen");
    // 10,000 - 9,500 leaves 500 km, few enough for the wording to change from "verfügbar" to a
    // warning.
    QTest::newRow("few kilometres left")
        << inDays(400) << qint64(0) << qint64(10000) << qint64(9500)
        << QStringLiteral("Nur noch 500 km bis zur Kilometergrenze");
    QTest::newRow("ends today") << inDays(0) << qint64(-1) << qint64(-1) << qint64(0)
                                << QStringLiteral("Leasingvertrag endet heute");
    // The reverse of a contract without allowance: no end date is known, so the 20,000 - 5,000 =
    // 15,000 km left are shown.
    QTest::newRow("no end date, allowance")
        << QString() << qint64(0) << qint64(20000) << qint64(5000)
        << QStringLiteral("15.000 km verfügbar");
  }
  void leasingSummary() {
    QFETCH(QString, endDate);
    QFETCH(qint64, startMileage);
    QFETCH(qint64, total);
    QFETCH(qint64, current);
    QFETCH(QString, text);
    // No vehicle type is set here. The lease fields alone bring up the contract's text, while
    // rowTexts() shows that a vehicle without them reads "Kein Leasing".
    Vehicle v = vehicle(1, QStringLiteral("A"), QString());
    if (!endDate.isEmpty()) v.leaseEndDate = endDate;
    // Tests for 0 or more, not for more than 0: a contract may start at 0 km, as several rows do,
    // and that must not be dropped as missing.
    if (startMileage >= 0) v.leaseStartMileage = startMileage;
    if (total >= 0) v.leaseTotalMileage = total;
    v.currentMileage = current;
    QCOMPARE(leasingCellText(v, fixedClock()), text);
  }

  // Neither vehicle has lease data, so the type alone decides: owned means no leasing, while
  // leased means a contract whose end is not on file.
  void leasingCell() {
    Vehicle owned = vehicle(1, QStringLiteral("A"), QString());
    owned.vehicleType = QStringLiteral("owned");
    QCOMPARE(leasingCellText(owned, fixedClock()), QStringLiteral("Kein Leasing"));
    Vehicle leased = owned;
    leased.vehicleType = QStringLiteral("leased");
    QCOMPARE(leasingCellText(leased, fixedClock()),
             QStringLiteral("Vertragsende nicht hinterlegt"));
  }

  void facts() {
    Vehicle full = vehicle(1, QStringLiteral("Crafter"), QStringLiteral("M-TK 1"));
    // A blank manufacturer must not leave a gap in front of the model: the value expected below is
    // "Crafter" alone.
    full.manufacturer = QStringLiteral("  ");
    full.model = QStringLiteral("Crafter");
    full.fuelType = QStringLiteral("  Diesel ");
    full.transmission = QStringLiteral("Automatik");
    full.powerKW = 100;
    full.modelYear = 2021;
    full.authorizedWorkshop = QStringLiteral("Autohaus");
    full.currentMileage = 12345;
    QStringList titles, values;
    // Titles and values go into parallel lists, so the comparisons check the order of the facts as
    // well as their content.
    for (const VehicleDetailFact &fact : vehicleDetailFacts(full)) {
      titles << fact.title;
      values << fact.value;
    }
    QCOMPARE(titles, (QStringList{"Kennzeichen", "Kilometer", "Modell", "Kraftstoff", "Getriebe",
                                  "Leistung", "Baujahr", "Werkstatt"}));
    // The fuel type comes back trimmed, the mileage gets German thousands separators, and the
    // power is given in both units.
    QCOMPARE(values, (QStringList{"M-TK 1", "12.345 km", "Crafter", "Diesel", "Automatik",
                                  "100 kW / 136 PS", "2021", "Autohaus"}));
    QVERIFY(vehicleDetailFacts(full)[0].isEmphasized);

    // A fuel type of blanks gives no fact, but the missing plate keeps its place at the front with
    // an empty value.
    Vehicle bare = vehicle(2, QStringLiteral("B"), QString());
    bare.fuelType = QStringLiteral("   ");
    const auto bareFacts = vehicleDetailFacts(bare);
    QCOMPARE(bareFacts.size(), 2);
    QCOMPARE(bareFacts[0].value, QString());
    // One kW is about 1.36 PS and the result is rounded to a whole number: 75 kW is 101.97, shown
    // as 102, and 110 kW is 149.56, shown as 150. Cutting off the decimals would give 101 and 149.
    QCOMPARE(vehiclePowerText(75), QStringLiteral("75 kW / 102 PS"));
    QCOMPARE(vehiclePowerText(110), QStringLiteral("110 kW / 150 PS"));
    QCOMPARE(vehiclePowerText(0), QStringLiteral("0 kW / 0 PS"));
  }

  void sectionsAndDestinations() {
    // This count and the list of sections have to change together when a section is added or
    // removed.
    QCOMPARE(vehiclerecordsection::allCases().size(), 8);
    QCOMPARE(vehiclerecordsection::title(VehicleRecordSection::inspection),
             QStringLiteral("HU / TÜV"));
    QCOMPARE(vehicleDetailDestinationFromRawValue(QStringLiteral("inspection")),
             VehicleDetailDestination::inspection);
    // Destinations are matched exactly too. Another spelling or an unknown word gives no value
    // instead of a default section.
    QVERIFY(!vehicleDetailDestinationFromRawValue(QStringLiteral("Inspection")));
    QVERIFY(!vehicleDetailDestinationFromRawValue(QStringLiteral("tires")));
    QCOMPARE(vehiclerecordsection::forDestination(VehicleDetailDestination::leasing),
             VehicleRecordSection::leasing);
  }

  void timelineOrderAndRows() {
    const QList<ServiceRecord> records{
        record(1, QStringLiteral("2025-01-10")),
        record(2, QStringLiteral("2025-03-01"), 12345, QStringLiteral(" TÜV / HU "),
               QStringLiteral("  ")),
        record(3, QStringLiteral("2025-01-10"), 5000, std::nullopt, QStringLiteral(" Autohaus "))};
    // The helper sets no vehicle on its records, yet all three are listed for 101: the records are
    // taken as already belonging to the vehicle, whereas damages are filtered.
    const auto entries = vehicleTimelineEntries(records, {}, 101);
    QCOMPARE(entries.size(), 3);
    // Newest first: record 2 of March comes before the two of January although it was passed
    // second.
    QCOMPARE(entries[0].id(), QStringLiteral("service-2"));
    QCOMPARE(entries[1].id(), QStringLiteral("service-1")); // equal dates keep record order
    QCOMPARE(entries[2].id(), QStringLiteral("service-3"));
    const VehicleTimelineRow first = vehicleTimelineRow(entries[0]);
    QCOMPARE(first.title, QStringLiteral("TÜV / HU durchgeführt"));
    QCOMPARE(first.dateText, QStringLiteral("01.03.2025"));
    // The workshop of this record is only blanks, so neither it nor its separator appears after
    // the mileage.
    QCOMPARE(first.details, QStringList{QStringLiteral("12.345 km")});
    QCOMPARE(vehicleTimelineRow(entries[1]).details,
             QStringList{QStringLiteral("Kilometerstand nicht erfasst")});
    QCOMPARE(vehicleTimelineRow(entries[1]).title,
             QStringLiteral("Allgemeiner Service durchgeführt"));
    QCOMPARE(vehicleTimelineRow(entries[2]).details,
             QStringList{QStringLiteral("5.000 km · Autohaus")});
    // Fills every part of the details. Mileage, workshop and cost share the first line, joined by
    // dots, and the trimmed notes get a second line of their own.
    ServiceRecord costly =
        record(4, QStringLiteral("2025-02-01"), 800, std::nullopt, QStringLiteral("Werkstatt"));
    costly.cost = platform::Decimal::parseGerman(QStringLiteral("120,5"));
    costly.notes = QStringLiteral("  Bremsen  ");
    // The entry is built by hand with an empty damage, since a row of the service kind is made
    // from the record.
    const VehicleTimelineRow costlyRow =
        vehicleTimelineRow({VehicleTimelineEntry::Kind::service, costly, {}});
    QCOMPARE(costlyRow.details.size(), 2);
    // 120,5 is padded to two decimals. Only the start is compared, which leaves the currency's
    // form and spacing open.
    QVERIFY(costlyRow.details[0].startsWith(QStringLiteral("800 km · Werkstatt · 120,50")));
    QCOMPARE(costlyRow.details[1], QStringLiteral("Bremsen"));
    // Only 1 takes the singular; 0 uses the plural form.
    QCOMPARE(timelineCountText(1), QStringLiteral("1 Eintrag"));
    QCOMPARE(timelineCountText(0), QStringLiteral("0 Einträge"));
  }

  // Damage reports join the service records: only the vehicle's, ordered by their texts (a
  // time of day sorts before the bare day), a record before a report with the same text.
  void timelineMergesTheVehiclesDamages() {
    auto damage = [](qint64 id, qint64 vehicleID, const QString &createdAt, const QString &type,
                     const QString &status) {
      DamageManagementItem item;
      item.id = id;
      item.vehicleID = vehicleID;
      item.createdAt = createdAt;
      item.damageType = type;
      item.status = status;
      return item;
    };
    // Its text begins like that of the record but is longer, so it compares as greater and comes
    // first in the descending order.
    DamageManagementItem reported =
        damage(7, 101, QStringLiteral("2025-01-10 09:30:00"), QStringLiteral("exterior"),
               QStringLiteral("in_progress"));
    reported.reportedBy = QStringLiteral("  Anna Müller ");
    reported.description = QStringLiteral(" Delle hinten links ");
    DamageManagementItem sameText = damage(1, 101, QStringLiteral("2025-01-10"),
                                           QStringLiteral("kratzer"), QStringLiteral("geprüft"));
    sameText.reportedBy = QStringLiteral("   ");
    // Damage 9 belongs to vehicle 202 and has the latest date. If the filter failed, it would
    // stand at the very top of the expected list.
    const QList<DamageManagementItem> damages{reported,
                                              damage(9, 202, QStringLiteral("2025-05-01"),
                                                     QStringLiteral("technical"),
                                                     QStringLiteral("open")),
                                              sameText};
    const auto entries =
        vehicleTimelineEntries({record(1, QStringLiteral("2025-01-10"))}, damages, 101);
    QStringList ids;
    for (const VehicleTimelineEntry &entry : entries)
      ids << entry.id();
    QCOMPARE(ids, (QStringList{"damage-7", "service-1", "damage-1"}));

    // Known codes are turned into German: "exterior" and "in_progress" make up the title, and the
    // status also decides the tint.
    const VehicleTimelineRow row = vehicleTimelineRow(entries[0]);
    QCOMPARE(row.title, QStringLiteral("Außenschaden · In Bearbeitung"));
    QCOMPARE(row.details, (QStringList{QStringLiteral("Gemeldet von Anna Müller"),
                                       QStringLiteral("Delle hinten links")}));
    QCOMPARE(row.tint, DetailFormat::DetailTint::blue);
    // Compares the day alone, so the way the time of day is appended may change without touching
    // this test.
    QVERIFY(row.dateText.startsWith(QStringLiteral("10.01.2025")));
    // Neither code is known. The type falls back to the general "Schaden", the status is shown as
    // it came, and the tint is the secondary one, so a new server value still gives a readable
    // row.
    const VehicleTimelineRow other = vehicleTimelineRow(entries[2]);
    QCOMPARE(other.title, QStringLiteral("Schaden · geprüft"));
    QVERIFY(other.details.isEmpty()); // a blank reporter gives no line
    QCOMPARE(other.tint, DetailFormat::DetailTint::secondary);
    QCOMPARE(vehicleTimelineRow(entries[1]).tint, DetailFormat::DetailTint::green);
  }

  // ---- Documents -----------------------------------------------------------------

  void fileExtension_data() {
    // The rows try each source an extension can come from: file name, stored path, MIME type and
    // leading bytes. QtTest turns plain literals into QString, so they fit the text columns.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("storedPath");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension"); // empty: none
    // The extension is lower-cased but otherwise kept: "JPEG" gives "jpeg", while recognised bytes
    // give "jpg".
    QTest::newRow("JPEG in capitals") << "Foto.JPEG"
                                      << ""
                                      << "" << QByteArray() << "jpeg";
    // The name says tiff and the type says PNG; the result follows the type.
    QTest::newRow("TIFF name, PNG type") << "scan.tiff"
                                         << ""
                                         << "image/png" << QByteArray() << "png";
    QTest::newRow("HEIC type in capitals") << ""
                                           << ""
                                           << "IMAGE/HEIC" << QByteArray() << "heic";
    QTest::newRow("stored path") << ""
                                 << "receipts/7/beleg.pdf"
                                 << "" << QByteArray() << "pdf";
    QTest::newRow("PDF bytes") << ""
                               << ""
                               << "" << QByteArray::fromHex("255044462D312E34") << "pdf";
    QTest::newRow("JPEG bytes") << ""
                                << ""
                                << "" << QByteArray::fromHex("FFD8FFE0") << "jpg";
    QTest::newRow("PNG bytes") << ""
                               << ""
                               << "" << QByteArray::fromHex("89504E470D0A1A0A00") << "png";
    // A JPEG is recognised by its first three bytes, FF D8 FF. Two bytes are too few to tell, so
    // there is no extension, and the check must not read past the end.
    QTest::newRow("two bytes only") << ""
                                    << ""
                                    << "" << QByteArray::fromHex("FFD8") << "";
    // Name, type and bytes all point to a program, so there is no extension at all rather than
    // "exe".
    QTest::newRow("program file") << "setup.exe"
                                  << ""
                                  << "application/x-msdownload" << QByteArray("MZ") << "";
  }
  void fileExtension() {
    QFETCH(QString, fileName);
    QFETCH(QString, storedPath);
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    VehicleDocumentDisplayItem item;
    // Empty columns leave the fields unset, so each row offers only the sources it names.
    if (!fileName.isEmpty()) item.fileName = fileName;
    if (!storedPath.isEmpty()) item.storedPath = storedPath;
    if (!mimeType.isEmpty()) item.mimeType = mimeType;
    const std::optional<QString> result = documentFileExtension(item, bytes);
    QCOMPARE(result.value_or(QString()), extension);
    // Whatever is found must also be on the permitted list, which keeps the two functions in
    // agreement when a format is added to one of them.
    if (result) QVERIFY(isPermittedDocumentExtension(*result));
  }

  void tempFileNameAndTitleLine() {
    VehicleDocumentDisplayItem legacy;
    legacy.source = VehicleDocumentSource::legacyInspectionReport;
    legacy.originalID = 101;
    legacy.title = QStringLiteral("Prüfbericht (Altbestand)");
    legacy.reference = QStringLiteral("TÜV / HU · Altbestand");
    // The temporary name is built from source and id, not from the title, whose blanks and
    // brackets would otherwise end up in a file name. The source is part of it because ids of
    // different sources can be equal.
    QCOMPARE(documentTempFileName(legacy, QStringLiteral("pdf")),
             QStringLiteral("legacyInspectionReport-101.pdf"));
    QCOMPARE(documentTitleLine(legacy), QStringLiteral("Prüfbericht (Altbestand)"));

    VehicleDocumentDisplayItem receipt;
    receipt.source = VehicleDocumentSource::serviceReceipt;
    receipt.title = QStringLiteral("Servicebeleg");
    // Midnight in Berlin is still 28 February in zones further west. The same zone is therefore
    // passed to documentTitleLine(), so that the day agrees with the one in the reference.
    receipt.date = QDateTime(QDate(2025, 3, 1), QTime(0, 0), QTimeZone("Europe/Berlin"));
    receipt.reference = QStringLiteral("Service · Inspektion · 01.03.2025");
    // Of "Service · Inspektion · 01.03.2025" only the middle part is put before the title; the
    // general word and the date are left out.
    QCOMPARE(documentTitleLine(receipt, QTimeZone("Europe/Berlin")),
             QStringLiteral("Inspektion · Servicebeleg"));
  }

  void errorLinesAndCounts() {
    const QString saved = QStringLiteral(
        "Das Dokument wurde gespeichert, die Dokumentliste konnte aber nicht aktualisiert werden.");
    // The position in the list decides the prefix: the second message belongs to energy, the
    // fourth to the vehicle documents. With the flag true an ordinary fourth message such as
    // "Download kaputt" gets no line; the next call shows that it does with false.
    QCOMPARE(documentLoadErrorLines({std::nullopt, QStringLiteral("x"), std::nullopt,
                                     QStringLiteral("Download kaputt")},
                                    true),
             QStringList{QStringLiteral("Tanken/Laden: x")});
    QCOMPARE(documentLoadErrorLines({std::nullopt, std::nullopt, std::nullopt, QStringLiteral("d")},
                                    false),
             QStringList{QStringLiteral("Fahrzeugdokumente: d")});
    // This message gets its line even with the flag true, unlike "Download kaputt", so the user
    // learns that the document was saved but the list is out of date.
    QCOMPARE(documentLoadErrorLines({std::nullopt, std::nullopt, std::nullopt, saved}, true),
             QStringList{QStringLiteral("Fahrzeugdokumente: ") + saved});
    // Each group has its own noun, receipts for service and photos for damage, and 0 takes the
    // plural.
    QCOMPARE(vehicledocumentgroup::countText(VehicleDocumentGroup::service, 1),
             QStringLiteral("1 Beleg"));
    QCOMPARE(vehicledocumentgroup::countText(VehicleDocumentGroup::damage, 0),
             QStringLiteral("0 Fotos"));
    QCOMPARE(documentsCountText(1), QStringLiteral("1 Dokument"));
    QCOMPARE(documentsCountText(12), QStringLiteral("12 Dokumente"));
  }

  void documentItems() {
    const QTimeZone zone("Europe/Berlin");
    Vehicle v = vehicle(7, QStringLiteral("A"), QString());
    v.inspectionReportPath = QStringLiteral(" vehicles/7/alt.pdf ");
    ServiceRecord tuv = record(11, QStringLiteral("2025-03-01"), 0, QStringLiteral("TÜV / HU"));
    tuv.receiptPath = QStringLiteral("r/11.pdf");
    tuv.inspectionReportPath = QStringLiteral("i/11.pdf");
    // Record 12 is there to give no item. Its type lacks the blanks of "TÜV / HU", so its
    // inspection report is not taken, and a receipt path of blanks counts as none.
    ServiceRecord loose = record(12, QStringLiteral("2025-03-01"), 0, QStringLiteral("TÜV/HU"));
    loose.inspectionReportPath = QStringLiteral("i/12.pdf");
    loose.receiptPath = QStringLiteral("   ");
    EnergyEvent fuel;
    fuel.id = 5;
    fuel.vehicleID = 7;
    // The capitals are deliberate input: the type must still be recognised as fuel, which gives
    // "Tankbeleg" and "Tanken" below.
    fuel.eventType = QStringLiteral("FUEL");
    fuel.receiptPath = QStringLiteral("e/5.png");
    // Copies the fuel event with its receipt and changes only id and vehicle, so the vehicle is
    // the sole reason for it to be missing from the result.
    EnergyEvent other = fuel;
    other.id = 6;
    other.vehicleID = 8;
    VehicleDocument archive;
    archive.id = 40;
    archive.vehicleID = 7;
    // An unknown category falls back to "Sonstiges", and a validity that can't be read as a date
    // gives no detail line instead of showing the raw text.
    archive.category = QStringLiteral("unbekannt");
    archive.title = QStringLiteral("Brief");
    archive.createdAt = QStringLiteral("2025-03-01T10:00:00Z");
    archive.validUntil = QStringLiteral("kein Datum");

    // Record 11 gives two items, its report and its receipt; the archive, the fuel event and the
    // vehicle's own old report give one each, which makes five. The archive was created at 11:00
    // Berlin time but still follows the records of that day, so the time of day does not lift it.
    const auto items = VehicleDocumentDisplayItem::makeItems(v, {loose, tuv}, {fuel, other}, {},
                                                             {archive}, 7, zone);
    QStringList ids;
    for (const auto &item : items)
      ids << item.id();
    // Same day: report before receipt before archive; undated energy, then the legacy report.
    QCOMPARE(ids, (QStringList{"inspectionReport-11", "serviceReceipt-11", "freeDocument-40",
                               "energyReceipt-5", "legacyInspectionReport-7"}));
    QCOMPARE(items[1].reference, QStringLiteral("Service · TÜV / HU · 01.03.2025"));
    QCOMPARE(items[2].reference, QStringLiteral("Sonstiges")); // created-at dates, not shown
    QCOMPARE(items[2].detail, std::nullopt);
    QVERIFY(items[2].canDelete);
    QCOMPARE(items[3].title, QStringLiteral("Tankbeleg"));
    QCOMPARE(items[3].reference, QStringLiteral("Tanken"));
    // The path comes back without the blanks around it. The call below keeps one item because this
    // report comes from the vehicle passed in, while the archive entry of vehicle 7 is dropped for
    // id 8.
    QCOMPARE(items[4].storedPath, std::optional(QStringLiteral("vehicles/7/alt.pdf")));
    // Another vehicle's documents are not listed.
    QCOMPARE(VehicleDocumentDisplayItem::makeItems(v, {}, {}, {}, {archive}, 8, zone).size(), 1);
  }

  // ---- Table model ---------------------------------------------------------------

  void search_data() {
    // Each row lists the ids left after the search, in display order, for the four vehicles built
    // in search(). An empty or blank text filters nothing.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("empty") << QString() << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("blanks and line breaks") << QStringLiteral(" \n ") << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("plate in lower case with blanks")
        << QStringLiteral("  m-tk 2 ") << QList<qint64>{2};
    QTest::newRow("name part") << QStringLiteral("SPRINTER") << QList<qint64>{1, 3};
    QTest::newRow("no model, no id") << QStringLiteral("Mercedes") << QList<qint64>{};
    QTest::newRow("id is not searched") << QStringLiteral("4") << QList<qint64>{};
    // Here the umlaut is typed as u plus a combining mark, whereas "Kühlwagen" holds it as one
    // character. The two match only if both sides are normalised before comparing.
    QTest::newRow("decomposed umlaut") << QStringLiteral("ku\u0308hl") << QList<qint64>{4};
    QTest::newRow("never across name and plate") << QStringLiteral("sprinter m") << QList<qint64>{};
  }
  void search() {
    QFETCH(QString, text);
    QFETCH(QList<qint64>, ids);
    QList<Vehicle> vehicles{vehicle(1, QStringLiteral("Sprinter 1"), QStringLiteral("M-TK 1")),
                            vehicle(2, QStringLiteral("Caddy"), QStringLiteral("M-TK 2")),
                            vehicle(3, QStringLiteral("Sprinter 2"), QString()),
                            vehicle(4, QStringLiteral("Kühlwagen"), QStringLiteral("B-K 9"))};
    // Gives the search a manufacturer it must not find: the "Mercedes" row expects no vehicle.
    vehicles[0].manufacturer = QStringLiteral("Mercedes");
    FleetTableModel model;
    model.setClock(fixedClock());
    model.setVehicles(vehicles);
    model.setSearchText(text);
    QCOMPARE(model.displayedVehicleIDs(), ids);
    // The total stays at 4 under every search, since it counts the fleet and not the rows shown.
    QCOMPARE(model.totalCount(), 4);
  }

  void chipsFilterByPreview() {
    FleetTableModel model;
    model.setClock(fixedClock());
    model.setVehicles({vehicle(1, QStringLiteral("A"), {}), vehicle(2, QStringLiteral("B"), {}),
                       vehicle(3, QStringLiteral("C"), {})});
    // The first preview of a vehicle counts; vehicle 3 has none.
    model.setReminderPreviews({preview(2, true, false, false), preview(1, false, true, false),
                               preview(2, false, false, false)});
    // Vehicle 2 has service due in its first preview and nothing in its later one. It is listed,
    // so the later preview does not overwrite the first.
    model.setChip(FleetChip::service);
    QCOMPARE(model.displayedVehicleIDs(), QList<qint64>{2});
    model.setChip(FleetChip::warning);
    // Shows vehicles with any reminder due. The previews name vehicle 2 first, but the rows keep
    // the order of the fleet.
    QCOMPARE(model.displayedVehicleIDs(), (QList<qint64>{1, 2}));
    // Search and chip apply together: the warning chip leaves 1 and 2, and "b" keeps only the one
    // named B.
    model.setSearchText(QStringLiteral("b"));
    QCOMPARE(model.displayedVehicleIDs(), QList<qint64>{2});
    model.setChip(FleetChip::all);
    model.setSearchText(QString());
    QCOMPARE(model.displayedVehicleIDs(), (QList<qint64>{1, 2, 3}));
    // New vehicles keep the search and the chip.
    model.setChip(FleetChip::inspection);
    // The previews set earlier outlive the new list as well: vehicle 1 still has its TÜV reminder,
    // while vehicle 5 has no preview and is filtered out.
    model.setVehicles({vehicle(1, QStringLiteral("A"), {}), vehicle(5, QStringLiteral("E"), {})});
    QCOMPARE(model.displayedVehicleIDs(), QList<qint64>{1});
  }

  void rowTexts() {
    Vehicle v = vehicle(7, QStringLiteral("Caddy"), QString());
    v.currentMileage = 1234;
    v.tuvDueDate = inDays(5);
    FleetTableModel model;
    model.setClock(fixedClock());
    model.setNoteProvider(
        [](const Vehicle &) { return std::optional(QStringLiteral("Ölwechsel")); });
    model.setVehicles({v});
    // Reads a cell of the only row through the model's index, the way a view does, with the
    // displayed text as the default role.
    const auto at = [&](int column, int role = Qt::DisplayRole) {
      return model.index(0, column).data(role);
    };
    QCOMPARE(at(FleetTableModel::mileageColumn).toString(), QStringLiteral("1.234 km"));
    // The provider's note comes first, followed by a separator. What stands after it is left open
    // here.
    QVERIFY(
        at(FleetTableModel::serviceColumn).toString().startsWith(QStringLiteral("Ölwechsel · ")));
    QCOMPARE(at(FleetTableModel::inspectionColumn).toString(), QStringLiteral("TÜV in 5 Tagen"));
    // Text and colour are separate roles: the cell reads "in 5 Tagen" but already has the overdue
    // status, because 5 is within the 10-day limit of inspectionColour().
    QCOMPARE(at(FleetTableModel::inspectionColumn, FleetTableModel::StatusRole).toInt(),
             int(TelmokarStatus::overdue));
    QCOMPARE(at(FleetTableModel::leasingColumn).toString(), QStringLiteral("Kein Leasing"));
    // A missing plate is spelled out in the accessible text, so a screen reader doesn't pass over
    // it in silence.
    QVERIFY(at(FleetTableModel::vehicleColumn, Qt::AccessibleTextRole)
                .toString()
                .contains(QStringLiteral("Ohne Kennzeichen")));
  }
};

// Starts a QCoreApplication, so the tests need no display. A test that creates widgets does not
// belong here, as those need a QApplication.
QTEST_GUILESS_MAIN(VehicleRulesTest)
#include "tst_vehiclerules.moc"
