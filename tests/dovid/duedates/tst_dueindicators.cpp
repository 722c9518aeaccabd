/*
 * Pins the rules that turn a vehicle's stored dates and mileages into due indicators, along with
 * the search, grouping, sorting and texts built on them. Helpers build vehicles relative to one
 * fixed day and run them through the same entry point, so results do not depend on the real date.
 * The rule tests set limits next to each other, one value that still counts and the next that does
 * not. Later tests build indicators or rows by hand where only ordering or wording matters.
 */
#include "dovid/duedates/duedatesmodel.h"
#include "dovid/duedates/dueindicators.h"

#include <QtTest>

// Lets the enum travel through the QVariant-based data columns. The macro has to stand at global
// scope, before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(DueIndicatorStufe)

namespace {

const QTimeZone kBerlin("Europe/Berlin");

// 10 June 2026, 09:00 in Berlin.
platform::DayClock fixedClock(const QTimeZone &zone = kBerlin) {
  // The zone sets both the clock's "today" and the wall time, so it is 9:00 on 10 June in
  // whichever zone is passed.
  return platform::DayClock(zone, QDateTime(QDate(2026, 6, 10), QTime(9, 0), zone));
}

// Due date in stored form, counted from the clock's day: day(-1) is "2026-06-09". The base date
// must stay equal to the one in fixedClock, or every offset in the tests shifts.
QString day(int offset) {
  const QDate d = QDate(2026, 6, 10).addDays(offset);
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The same day in display form, as expected in dueText: german(11) is "21.06.2026".
QString german(int offset) {
  return QDate(2026, 6, 10).addDays(offset).toString(QStringLiteral("dd.MM.yyyy"));
}

// Sets no due date, target or lease value, so a test sees only findings from the fields it fills
// in itself.
Vehicle vehicle(qint64 id, const QString &name = QStringLiteral("Fahrzeug"),
                qint64 mileage = 50000) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = QStringLiteral("M-AB %1").arg(id);
  v.currentMileage = mileage;
  return v;
}

// Runs the full calculation for one vehicle and picks the finding of one category. An empty result
// means that no rule fired, so callers must check it before dereferencing unless a finding is
// certain.
std::optional<DueIndicator> only(const Vehicle &v, DueCategory category) {
  for (const DueIndicator &indicator : dueIndicators({v}, fixedClock()))
    if (indicator.category == category) return indicator;
  return std::nullopt;
}

// Bypasses the date and mileage rules, so level and overdue flag can be combined freely. The texts
// are left for the caller to fill in.
DueIndicator indicator(DueCategory category, DueIndicatorStufe stufe, bool overdue,
                       const Vehicle &v = vehicle(1)) {
  DueIndicator i;
  i.vehicle = v;
  i.category = category;
  i.stufe = stufe;
  i.isOverdue = overdue;
  return i;
}

// Each call takes a fresh id, starting at 101, so rows in one list never share a vehicle id.
VehicleDueRow row(const QString &name, DueIndicatorStufe stufe, bool overdue) {
  static qint64 nextID = 100;
  const Vehicle v = vehicle(++nextID, name);
  return VehicleDueRow{
      v, {{DueCategory::service, indicator(DueCategory::service, stufe, overdue, v)}}};
}

} // namespace

// Qt Test runs the private slots as test cases; a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row.
class DueIndicatorsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Points QStandardPaths at test locations, so nothing run here can reach the user's real data
  // folders.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void emptyFleetAndVehicleWithoutDueData() {
    QVERIFY(dueIndicators({}, fixedClock()).isEmpty());
    QCOMPARE(fleetDueLevel({}, fixedClock()), VehicleDueLevel::none);
    QVERIFY(dueIndicators({vehicle(1)}, fixedClock()).isEmpty());
    QCOMPARE(fleetDueLevel({vehicle(1)}, fixedClock()), VehicleDueLevel::none);
  }

  void serviceByDate_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<std::optional<qint64>>("target");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<DueIndicatorStufe>("stufe");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("overdue");
    // Typed on purpose: QTestData checks each streamed value against its column type, and a bare
    // std::nullopt would not match std::optional<qint64>.
    const std::optional<qint64> noTarget;
    // Current mileage 50000.
    QTest::newRow("today") << 0 << noTarget << true << DueIndicatorStufe::rot
                           << QStringLiteral("heute fällig") << false;
    // Overdue starts the day after the due day; the due day itself is already rot but not overdue.
    QTest::newRow("yesterday") << -1 << noTarget << true << DueIndicatorStufe::rot
                               << QStringLiteral("seit 1 Tag überfällig") << true;
    QTest::newRow("two days ago") << -2 << noTarget << true << DueIndicatorStufe::rot
                                  << QStringLiteral("seit 2 Tagen überfällig") << true;
    QTest::newRow("tomorrow") << 1 << noTarget << true << DueIndicatorStufe::gelb
                              << QStringLiteral("morgen fällig") << false;
    QTest::newRow("in 30 days") << 30 << noTarget << true << DueIndicatorStufe::gelb
                                << QStringLiteral("in 30 Tagen") << false;
    // Both rules just miss: 31 days is past the 30-day window, and 52001 - 50000 = 2001 km is past
    // the 2000 km window. The level in such a row is a filler that is never compared.
    QTest::newRow("in 31 days, km far") << 31 << std::optional<qint64>(52001) << false
                                        << DueIndicatorStufe::grün << QString() << false;
    // Exactly 2000 km left is enough for gelb although the date alone would give nothing. The
    // detail still names both values.
    QTest::newRow("in 31 days, 2000 km left")
        << 31 << std::optional<qint64>(52000) << true << DueIndicatorStufe::gelb
        << QStringLiteral("in 31 Tagen · noch 2.000 km") << false;
    // The date alone would give gelb; the target passed by 1000 km raises the finding to rot and
    // overdue.
    QTest::newRow("in 5 days, km passed")
        << 5 << std::optional<qint64>(49000) << true << DueIndicatorStufe::rot
        << QStringLiteral("in 5 Tagen · 1.000 km überschritten") << true;
  }

  void serviceByDate() {
    QFETCH(int, offset);
    QFETCH(std::optional<qint64>, target);
    QFETCH(bool, exists);
    QFETCH(DueIndicatorStufe, stufe);
    QFETCH(QString, detail);
    QFETCH(bool, overdue);
    Vehicle v = vehicle(1);
    v.nextServiceDate = day(offset);
    v.nextServiceMileage = target;
    const auto found = only(v, DueCategory::service);
    QCOMPARE(found.has_value(), exists);
    // Nothing to compare when no finding is expected, and dereferencing the empty optional would
    // be undefined.
    if (!exists) return;
    QCOMPARE(found->stufe, stufe);
    // With a readable date, dueText shows that date even when the mileage decided the level.
    QCOMPARE(found->dueText, german(offset));
    QCOMPARE(found->detail, detail);
    QCOMPARE(found->isOverdue, overdue);
    QCOMPARE(found->id(), QStringLiteral("1-service"));
  }

  void serviceByKilometres() {
    Vehicle v = vehicle(1);
    // Target equal to the current mileage, so 0 km are left. Unlike a date that falls today, this
    // already counts as overdue.
    v.nextServiceMileage = 50000;
    auto found = only(v, DueCategory::service);
    QVERIFY(found);
    QCOMPARE(found->stufe, DueIndicatorStufe::rot);
    QCOMPARE(found->dueText, QStringLiteral("Kilometerziel erreicht"));
    QCOMPARE(found->detail, QStringLiteral("Service nach Kilometern"));
    QVERIFY(found->isOverdue);

    // A target of 0 or less counts as absent; the interval rule stands in, from 0 km too.
    v.nextServiceMileage = 0;
    v.lastServiceMileage = 0;
    // 0 + 51500 gives the target, minus 50000 driven leaves 1500 km, inside the 2000 km window.
    v.serviceIntervalMileage = 51500;
    found = only(v, DueCategory::service);
    QVERIFY(found);
    QCOMPARE(found->stufe, DueIndicatorStufe::gelb);
    QCOMPARE(found->dueText, QStringLiteral("noch 1.500 km"));
    QVERIFY(!found->isOverdue);
    // One step past the window: 52001 - 50000 = 2001 km left.
    v.serviceIntervalMileage = 52001;
    QVERIFY(!only(v, DueCategory::service));
  }

  // A stored date that cannot be parsed blocks the date rule instead of falling back to the last
  // service plus interval. The fallback would hide the bad entry behind a plausible date.
  void unreadableNextServiceDateIsNotReplaced() {
    Vehicle v = vehicle(1);
    v.nextServiceDate = QStringLiteral("bald");
    v.lastServiceDate = day(-400);
    v.serviceIntervalMonths = 12; // derived: 35 days ago, overdue
    QVERIFY(!only(v, DueCategory::service));
    QCOMPARE(serviceDueDateText(v), QStringLiteral("bald"));
    v.nextServiceMileage = 50500; // the kilometre rule still applies
    const auto found = only(v, DueCategory::service);
    QVERIFY(found);
    QCOMPARE(found->dueText, QStringLiteral("noch 500 km"));

    // Without a stored date the derived one counts.
    v.nextServiceDate.reset();
    v.nextServiceMileage.reset();
    // 400 days back is 2025-05-06; twelve months later is 2026-05-06, which is 35 days before the
    // fixed day and therefore rot.
    QCOMPARE(serviceDueDateText(v),
             QDate(2026, 6, 10).addDays(-400).addMonths(12).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(only(v, DueCategory::service)->stufe, DueIndicatorStufe::rot);
  }

  void inspection_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<DueIndicatorStufe>("stufe");
    QTest::addColumn<bool>("overdue");
    // Inspection turns rot at 10 days left, where a service date stays gelb until the due day. The
    // outer limit of 30 days is the same.
    QTest::newRow("in 10 days") << 10 << true << DueIndicatorStufe::rot << false;
    QTest::newRow("in 11 days") << 11 << true << DueIndicatorStufe::gelb << false;
    QTest::newRow("in 30 days") << 30 << true << DueIndicatorStufe::gelb << false;
    QTest::newRow("in 31 days") << 31 << false << DueIndicatorStufe::grün << false;
    QTest::newRow("two days ago") << -2 << true << DueIndicatorStufe::rot << true;
  }

  void inspection() {
    QFETCH(int, offset);
    QFETCH(bool, exists);
    QFETCH(DueIndicatorStufe, stufe);
    QFETCH(bool, overdue);
    Vehicle v = vehicle(17);
    v.tuvDueDate = day(offset);
    const auto found = only(v, DueCategory::inspection);
    QCOMPARE(found.has_value(), exists);
    if (!exists) return;
    QCOMPARE(found->stufe, stufe);
    QCOMPARE(found->isOverdue, overdue);
    // Uses the production helper for the expected value, so this checks that the detail is the
    // plain day text and nothing more.
    QCOMPARE(found->detail, dueDayText(offset));
    QCOMPARE(found->id(), QStringLiteral("17-inspection"));
  }

  void leasing() {
    Vehicle v = vehicle(1, QStringLiteral("L"), 60000);
    // Leasing looks 90 days ahead rather than 30, so day 90 still counts and day 91 does not.
    v.leaseEndDate = day(90);
    QCOMPARE(only(v, DueCategory::leasing)->stufe, DueIndicatorStufe::gelb);
    v.leaseEndDate = day(91);
    v.leaseStartMileage = 10000;
    // Driven is 60000 - 10000 = 50000 km, and 51000 - 50000 leaves exactly the 1000 km limit. The
    // date at 91 days no longer counts, so the mileage alone produces gelb.
    v.leaseTotalMileage = 51000; // 1000 left
    auto found = only(v, DueCategory::leasing);
    QVERIFY(found);
    QCOMPARE(found->stufe, DueIndicatorStufe::gelb);
    QCOMPARE(found->detail, QStringLiteral("in 91 Tagen · noch 1.000 Restkilometer"));
    // 1001 km left and 91 days to go: both rules miss by one.
    v.leaseTotalMileage = 51001;
    QVERIFY(!only(v, DueCategory::leasing));

    // No end date, allowance used up exactly.
    v.leaseEndDate.reset();
    v.leaseTotalMileage = 50000;
    found = only(v, DueCategory::leasing);
    QVERIFY(found);
    QCOMPARE(found->stufe, DueIndicatorStufe::rot);
    QCOMPARE(found->dueText, QStringLiteral("Kilometergrenze erreicht"));
    QCOMPARE(found->detail, QStringLiteral("Vertragslaufleistung"));
    QVERIFY(found->isOverdue);

    // Below the start mileage nothing counts as driven.
    v.currentMileage = 5000;
    v.leaseTotalMileage = 800;
    QCOMPARE(only(v, DueCategory::leasing)->dueText, QStringLiteral("noch 800 Restkilometer"));
  }

  void storedDayIsMidnightUTC() {
    Vehicle v = vehicle(1);
    v.tuvDueDate = day(11);
    // East of GMT the due day is the stored day; west of it the day before.
    QCOMPARE(dueIndicators({v}, fixedClock())[0].detail, QStringLiteral("in 11 Tagen"));
    // Midnight UTC on 21 June is 20:00 on 20 June in New York, 10 days ahead instead of 11. That
    // crosses the inspection limit and turns the level rot, while dueText keeps the stored date.
    const auto west = dueIndicators({v}, fixedClock(QTimeZone("America/New_York")));
    QCOMPARE(west[0].detail, QStringLiteral("in 10 Tagen"));
    QCOMPARE(west[0].stufe, DueIndicatorStufe::rot);
    QCOMPARE(west[0].dueText, german(11));
  }

  // Sums and differences that do not fit into qint64 must yield no value; a wrapped result could
  // show up as a false overdue or a false distance.
  void kilometresFarBeyondAnyOdometerGiveNoFinding() {
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    constexpr qint64 small = std::numeric_limits<qint64>::min();
    Vehicle v = vehicle(1, QStringLiteral("X"), small);
    v.nextServiceMileage = big; // big - small overflows
    QCOMPARE(serviceMileageDue(v), std::nullopt);
    // The explicit target has to go, or it would be used before the interval rule tested next.
    v.nextServiceMileage.reset();
    v.lastServiceMileage = big;
    v.serviceIntervalMileage = 10; // the sum overflows
    v.currentMileage = 0;
    QCOMPARE(serviceMileageDue(v), std::nullopt);
    v.leaseStartMileage = small;
    v.leaseTotalMileage = 1000;
    v.currentMileage = big; // driven overflows
    QCOMPARE(leaseMileageDue(v), std::nullopt);
    v.leaseStartMileage = 0;
    v.currentMileage = 0;
    v.leaseTotalMileage = big;
    QVERIFY(leaseMileageDue(v)); // fits: all left
    // The lease value exists but is far above 1000 km, and the service sum still overflows, so
    // neither yields a finding.
    QCOMPARE(fleetDueLevel({v}, fixedClock()), VehicleDueLevel::none);
  }

  void fleetLevel() {
    Vehicle yellow = vehicle(1);
    yellow.tuvDueDate = day(20);
    Vehicle red = vehicle(3);
    red.leaseEndDate = day(-1);
    // The worst level in the fleet wins wherever it stands in the list; vehicle 2 has no due data
    // and adds nothing.
    QCOMPARE(fleetDueLevel({yellow, vehicle(2), red}, fixedClock()), VehicleDueLevel::rot);
    QCOMPARE(fleetDueLevel({yellow, vehicle(2)}, fixedClock()), VehicleDueLevel::gelb);
  }

  void mostUrgent() {
    QMap<DueCategory, DueIndicator> map{
        {DueCategory::service, indicator(DueCategory::service, DueIndicatorStufe::rot, false)},
        {DueCategory::leasing, indicator(DueCategory::leasing, DueIndicatorStufe::rot, true)}};
    // At equal level, the overdue indicator wins, even over a category that comes earlier.
    QCOMPARE(mostUrgentIndicator(map)->category, DueCategory::leasing);
    map = {{DueCategory::inspection,
            indicator(DueCategory::inspection, DueIndicatorStufe::gelb, false)},
           {DueCategory::service, indicator(DueCategory::service, DueIndicatorStufe::gelb, false)}};
    // Level and overdue flag are tied, so category order decides: service comes before inspection.
    QCOMPARE(mostUrgentIndicator(map)->category, DueCategory::service);
    map.insert(DueCategory::leasing,
               indicator(DueCategory::leasing, DueIndicatorStufe::rot, false));
    // A higher level beats category order, here without any overdue flag.
    QCOMPARE(mostUrgentIndicator(map)->category, DueCategory::leasing);
    QCOMPARE(mostUrgentIndicator({}), std::nullopt);
  }

  void rowOrder() {
    const QList<VehicleDueRow> rows{row(QStringLiteral("BMW"), DueIndicatorStufe::rot, false),
                                    row(QStringLiteral("Zafira"), DueIndicatorStufe::gelb, true),
                                    row(QStringLiteral("audi"), DueIndicatorStufe::rot, false),
                                    row(QStringLiteral("Crafter"), DueIndicatorStufe::rot, true)};
    QStringList names;
    for (const VehicleDueRow &r : visibleRows(rows, DueDatesFilter::all))
      names << r.vehicle.name;
    // Rows sort by level, then overdue, then name without regard to case. Crafter leads as rot and
    // overdue, audi precedes BMW, which a case-sensitive comparison would reverse, and Zafira is
    // last because gelb ranks below rot even when overdue.
    QCOMPARE(names, (QStringList{"Crafter", "audi", "BMW", "Zafira"}));
  }

  // ---- Page values -----------------------------------------------------------------------

  void searchGroupFilterAndCount() {
    Vehicle golf = vehicle(1, QStringLiteral("VW Golf"));
    golf.licensePlate = QStringLiteral("M-AB 1234");
    golf.nextServiceDate = day(-1); // rot, overdue
    golf.leaseEndDate = day(40);    // gelb
    Vehicle van = vehicle(2, QStringLiteral("Sprinter"));
    van.licensePlate = QStringLiteral("B-XY 9");
    van.tuvDueDate = day(20);
    // Two findings for the Golf and one for the van; vehicle 3 has no due data and yields none.
    const QList<DueIndicator> all = dueIndicators({golf, van, vehicle(3)}, fixedClock());
    QCOMPARE(all.size(), 3);

    // A search of only whitespace counts as no search and keeps everything.
    QCOMPARE(searchedIndicators(all, QStringLiteral("  \t")).size(), 3);
    QCOMPARE(searchedIndicators(all, QStringLiteral("golf")).size(), 2);
    // The licence plate is searched as well as the name, both ignoring case. Both hits are the
    // Golf's indicators.
    QCOMPARE(searchedIndicators(all, QStringLiteral("m-ab")).size(), 2);
    QCOMPARE(searchedIndicators(all, QStringLiteral("Kangoo")).size(), 0);

    // One row per vehicle, so the three indicators collapse into two rows, with the Golf's two
    // sharing one map.
    const QList<VehicleDueRow> rows = groupedRows(all);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].indicators.keys(),
             (QList<DueCategory>{DueCategory::service, DueCategory::leasing}));
    QCOMPARE(rowCount(rows, DueDatesFilter::all), 2);
    QCOMPARE(rowCount(rows, DueDatesFilter::service), 1);
    QCOMPARE(rowCount(rows, DueDatesFilter::inspection), 1);
    QCOMPARE(rowCount(rows, DueDatesFilter::leasing), 1);
    QCOMPARE(visibleRows(rows, DueDatesFilter::inspection).first().vehicle.id, 2);
    QCOMPARE(visibleRows(rows, DueDatesFilter::all).first().vehicle.id, 1);

    // The header counts indicators, not vehicles.
    QCOMPARE(dueSummaryCounts(all), (DueSummaryCounts{3, 1, 2}));
    const auto golfRow = rows[0];
    // The row's state comes from its most urgent entry: the overdue service outranks the gelb
    // leasing.
    QCOMPARE(stateWord(mostUrgentIndicator(golfRow.indicators)), QStringLiteral("Überfällig"));
  }

  void texts() {
    QCOMPARE(vehicleCountText(0), QStringLiteral("0 Fahrzeuge"));
    QCOMPARE(vehicleCountText(1), QStringLiteral("1 Fahrzeug"));
    QCOMPARE(vehicleCountText(12), QStringLiteral("12 Fahrzeuge"));
    // A blank search leaves the filter to choose the title; with real search text, as in the next
    // check, the search title takes precedence.
    QCOMPARE(emptyTitle(QStringLiteral("  "), DueDatesFilter::leasing),
             QStringLiteral("Keine Leasing-Hinweise"));
    QCOMPARE(emptyTitle(QStringLiteral("x"), DueDatesFilter::leasing),
             QStringLiteral("Keine Fälligkeiten zur Suche"));
    QCOMPARE(dueDatesFilterFromRaw(QStringLiteral("HU/TÜV")), DueDatesFilter::inspection);
    // Unknown raw values give an empty result rather than a default, and the caller has to handle
    // it.
    QCOMPARE(dueDatesFilterFromRaw(QStringLiteral("alle")), std::nullopt);
    QCOMPARE(dueCategoryFromRaw(QStringLiteral("leasing")), DueCategory::leasing);
    QCOMPARE(dueIndicatorStufeFromRaw(3), std::nullopt);
    // Without a category the key stands for the whole vehicle; with one it has the same form as
    // DueIndicator::id().
    QCOMPARE(clickAreaKey(17, std::nullopt), QStringLiteral("17-vehicle"));
    QCOMPARE(clickAreaKey(17, DueCategory::inspection), QStringLiteral("17-inspection"));

    DueIndicator tuv = indicator(DueCategory::inspection, DueIndicatorStufe::rot, false);
    tuv.dueText = QStringLiteral("20.12.2025");
    tuv.detail = QStringLiteral("in 5 Tagen");
    QCOMPARE(indicatorToolTip(tuv), QStringLiteral("HU/TÜV: 20.12.2025 · in 5 Tagen · Dringend"));
    // The detail is split at the " · " separator, which is dropped, so each part gets its own
    // line.
    QCOMPARE(detailLines(QStringLiteral("in 12 Tagen · noch 1.500 km")),
             (QStringList{"in 12 Tagen", "noch 1.500 km"}));
    QCOMPARE(stateWord(indicator(DueCategory::service, DueIndicatorStufe::gelb, false)),
             QStringLiteral("Bald fällig"));
    // No indicator at all means that nothing is due, not that the state is unknown.
    QCOMPARE(stateWord(std::nullopt), QStringLiteral("In Ordnung"));
  }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DueIndicatorsTest)
#include "tst_dueindicators.moc"
