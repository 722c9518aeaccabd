/*
 * Checks the dashboard's calculation functions against one fixed moment in Berlin, so results that
 * depend on today stay the same on any machine. Small builders at the top produce reminders,
 * vehicles, trips, damages and energy events with fixed default values, and each test changes just
 * the fields it is about. The data then runs through the function under test, and its German
 * texts, sort keys, counts and dates are compared as whole values. Many cases sit on both sides of
 * a threshold, and others feed unreadable dates, missing values or numbers at the limits of 64
 * bits. The tests share constants but no changeable state, so they can run singly and in any
 * order.
 */
#include "dovid/dashboard/actionitems.h"
#include "dovid/dashboard/activityevents.h"
#include "dovid/dashboard/analysis.h"
#include "dovid/dashboard/energysummary.h"
#include "dovid/dashboard/operationsevents.h"
#include "dovid/dashboard/usagefigures.h"
#include "dovid/livemap/fleetdaytimeline.h"

#include <QtTest>
#include <limits>

// QTest::addColumn and QFETCH store values by their metatype, so a type used as a table column has
// to be known to the meta-object system.
Q_DECLARE_METATYPE(VehicleReminderPreview)
Q_DECLARE_METATYPE(std::optional<Vehicle>)
Q_DECLARE_METATYPE(QList<DamageManagementItem>)
Q_DECLARE_METATYPE(QList<Trip>)
Q_DECLARE_METATYPE(QList<EnergyEvent>)

namespace {

using Opt = std::optional<qint64>;
// Serves the overflow cases: its absolute value does not fit into a qint64, so negating it or
// subtracting it from a positive number overflows unless the code clamps.
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();

// In December this zone is one hour ahead of UTC, which is why a stored 09:30 UTC is expected as
// 10:30 in the texts below.
const QTimeZone kBerlin("Europe/Berlin");
// Wednesday, 16 December 2026, 10:00 in Berlin.
const platform::DayClock kClock(kBerlin, QDateTime(QDate(2026, 12, 16), QTime(10, 0), kBerlin));

// The year is fixed to that of kClock, so dates in 2027 have to be written as text in the cases
// that need them.
QDateTime berlin(int month, int day, int hour, int minute = 0, int second = 0) {
  return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), kBerlin);
}

// Leaves the day counts, distances and reminder flags at their defaults, so a case sees just the
// reminder it sets itself.
VehicleReminderPreview preview(qint64 id) {
  VehicleReminderPreview p;
  p.vehicleID = id;
  p.vehicleName = QStringLiteral("Crafter");
  p.licensePlate = QStringLiteral("M-TK 1");
  return p;
}

// Carries no lease data or due dates; a test that wants a lease or due-date result has to fill
// those fields.
Vehicle vehicle(qint64 id) {
  Vehicle v;
  v.id = id;
  v.name = QStringLiteral("Crafter");
  return v;
}

// "id | level | title | detail | meta | key" of each item, for one comparison per case.
QStringList lines(const QList<DashboardActionItem> &items) {
  // A failing comparison then shows the complete text of the items, and the order of the list is
  // checked together with the content. Levels other than actNow are written as "review".
  QStringList result;
  for (const DashboardActionItem &item : items)
    result << QStringList{item.id,
                          item.level == DashboardActionLevel::actNow ? QStringLiteral("now")
                                                                     : QStringLiteral("review"),
                          item.title,
                          item.detail,
                          item.meta,
                          QString::number(item.sortKey)}
                  .join(QStringLiteral(" | "));
  return result;
}

// The vehicle number 101 differs from the damage numbers used in the tests, so a link that pointed
// to the damage instead of the vehicle would be noticed. The creation time is in UTC and is
// expected in Berlin time, 10:30.
DamageManagementItem damage(qint64 id, const QString &type, const QString &status,
                            std::optional<QString> description = std::nullopt) {
  DamageManagementItem d;
  d.id = id;
  d.vehicleID = 101;
  d.vehicleName = QStringLiteral("Crafter");
  d.damageType = type;
  d.status = status;
  d.description = std::move(description);
  d.createdAt = QStringLiteral("2026-12-01T09:30:00Z");
  return d;
}

// The driven distance is turned into an end mileage on top of 1000: 12 gives 1012 and -40 gives
// 960, an end below the start. Without a distance the end mileage stays absent. Both times are raw
// text, so unreadable ones can be passed in.
Trip trip(qint64 id, const QString &startedAt, std::optional<QString> finishedAt,
          std::optional<qint64> driven, std::optional<QString> purpose = std::nullopt) {
  Trip t;
  t.id = id;
  t.vehicleID = 7;
  t.startMileage = 1000;
  if (driven) t.endMileage = 1000 + *driven;
  t.startedAt = startedAt;
  t.finishedAt = std::move(finishedAt);
  t.purpose = std::move(purpose);
  return t;
}

DashboardAnalysisTrip analysisTrip(QDateTime start, std::optional<QDateTime> end,
                                   std::optional<qint64> km, bool isPrivate = false) {
  DashboardAnalysisTrip t;
  t.startedAt = std::move(start);
  t.finishedAt = std::move(end);
  // Reads the member and not the parameter, because the parameter has been moved from by now. A
  // trip counts as running exactly when it has no end.
  t.isActive = !t.finishedAt;
  t.distanceKm = km;
  t.isPrivate = isPrivate;
  return t;
}

// The parse result is dereferenced without a check, so the text has to be a plain decimal such as
// "45.67".
platform::Decimal dec(const char *text) {
  return *platform::Decimal::parsePlain(QString::fromLatin1(text));
}

// Amounts written as JSON numbers, read as the service's numbers are.
std::optional<platform::Decimal> fromNumber(std::optional<double> number) {
  // An absent number stays absent and does not become 0, because the summary treats an unknown
  // cost differently from a cost of zero.
  if (!number) return std::nullopt;
  return platform::Decimal::fromJsonNumber(QJsonValue(*number));
}

// Sets no vehicle; tests that need a name or plate assign the vehicle number afterwards.
EnergyEvent energyEvent(qint64 id, const QString &occurredAt, std::optional<double> quantity,
                        std::optional<QString> unit, std::optional<double> cost) {
  EnergyEvent e;
  e.id = id;
  e.occurredAt = occurredAt;
  e.quantity = fromNumber(quantity);
  e.unit = std::move(unit);
  e.totalCost = fromNumber(cost);
  return e;
}

// Binds the fixed clock, so the function has the one-argument form that
// DashboardEnergySummary::make takes as its timestamp parser.
std::optional<QDateTime> parse(const QString &text) {
  return parseTimestamp(text, kClock);
}

} // namespace

// Qt Test calls the private slots one after another. A slot whose name ends in _data fills a
// table, and the slot with the same name without that ending runs once for each row, so the two
// have to be renamed together.
class DashboardRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the other slots and points QStandardPaths to test locations, which keeps the
  // user's real files and settings folders out of the run.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // ---- Action centre ----------------------------------------------------------------

  void previewItems_data() {
    // The column names and types have to match the QFETCH calls in previewItems() exactly, since
    // the lookup happens by name at run time.
    QTest::addColumn<VehicleReminderPreview>("preview");
    QTest::addColumn<std::optional<Vehicle>>("fleetVehicle");
    QTest::addColumn<QStringList>("expected");
    const std::optional<Vehicle> none;
    // Builds a reminder for vehicle 5 with just the inspection fields set; the 5 returns in the
    // expected item ids such as "tuv-5".
    auto tuv = [](Opt days, bool due = false) {
      VehicleReminderPreview p = preview(5);
      p.tuvDays = days;
      p.tuvReminderDue = due;
      return p;
    };
    QTest::newRow("TÜV today")
        << tuv(0) << none
        << QStringList{"tuv-5 | now | TÜV dringend | Hauptuntersuchung heute fällig | heute | 0"};
    // Ten days is the last count that still needs action now; the next row, with eleven, drops to
    // review.
    QTest::newRow("TÜV in 10 days") << tuv(10) << none
                                    << QStringList{"tuv-5 | now | TÜV dringend | Hauptuntersuchung "
                                                   "in 10 Tagen fällig | in 10 Tagen | 10"};
    QTest::newRow("TÜV in 11 days")
        << tuv(11) << none
        << QStringList{"tuv-5 | review | TÜV bald fällig | Hauptuntersuchung in 11 Tagen fällig | "
                       "in 11 Tagen | 11"};
    // Without the reminder flag 31 days give no item. The following row has the same day count
    // with the flag set and does give one, so the flag alone can bring an item in.
    QTest::newRow("TÜV in 31 days") << tuv(31) << none << QStringList{};
    QTest::newRow("TÜV in 31 days, reminded")
        << tuv(31, true) << none
        << QStringList{"tuv-5 | review | TÜV bald fällig | Hauptuntersuchung in 31 Tagen fällig | "
                       "in 31 Tagen | 31"};
    // One day uses the singular "Tag". The sort key keeps the sign, so overdue items come before
    // those due today.
    QTest::newRow("TÜV a day over")
        << tuv(-1) << none
        << QStringList{"tuv-5 | now | TÜV überfällig | Hauptuntersuchung seit 1 Tag überfällig | 1 "
                       "Tag | -1"};
    // With no day count the key is half of the largest qint64, rounded down: 9223372036854775807 /
    // 2 = 4611686018427387903. That places the item behind those with an ordinary day count, and
    // the meta text stays empty.
    QTest::newRow("TÜV without days, reminded")
        << tuv(std::nullopt, true) << none
        << QStringList{"tuv-5 | review | TÜV bald fällig | Hauptuntersuchung: Erinnerung aktiv |  "
                       "| 4611686018427387903"};
    // The positive counterpart of this number does not exist in a qint64, so the text stops at
    // 9223372036854775807 while the sort key keeps the original value.
    QTest::newRow("TÜV at the lowest day count")
        << tuv(kInt64Min) << none
        << QStringList{"tuv-5 | now | TÜV überfällig | Hauptuntersuchung seit 9223372036854775807 "
                       "Tagen überfällig | 9223372036854775807 Tage | -9223372036854775808"};

    // Takes the days to the service date, the kilometres left, the days forecast from the mileage
    // and the reminder flag, since these four can trigger the item separately or together.
    auto service = [](Opt days, Opt km, Opt forecast = std::nullopt, bool due = false) {
      VehicleReminderPreview p = preview(5);
      p.serviceDateDays = days;
      p.serviceRemainingMileage = km;
      p.serviceMileageForecastDays = forecast;
      p.serviceReminderDue = due;
      return p;
    };
    // When both limits are passed, both are named in the detail, but the meta text and the key
    // come from the days.
    QTest::newRow("service days and km over")
        << service(-3, -250) << none
        << QStringList{"service-5 | now | Service überfällig | Service seit 3 Tagen überfällig · "
                       "Intervall um 250 km überschritten | 3 Tage | -3"};
    // The date is still 40 days away and is left out of the text. The exceeded distance supplies
    // the meta text instead, and the key is 0, not 40, so the item sorts like one due today.
    QTest::newRow("service km over only")
        << service(40, -1500) << none
        << QStringList{"service-5 | now | Service überfällig | Service Intervall um 1.500 km "
                       "überschritten | 1.500 km | 0"};
    // Zero kilometres left raises the item to act now although the date is 20 days off. The key
    // still follows the date.
    QTest::newRow("service in 20 days, 0 km left")
        << service(20, 0) << none
        << QStringList{"service-5 | now | Service dringend | Service in 20 Tagen fällig · noch 0 "
                       "km | in 20 Tagen | 20"};
    // With no service date the forecast supplies both the meta text, marked "ca.", and the key 12.
    QTest::newRow("service by forecast")
        << service(std::nullopt, 1500, 12, true) << none
        << QStringList{"service-5 | review | Service bald fällig | Service noch 1.500 km | ca. in "
                       "12 Tagen | 12"};
    QTest::newRow("service reminder alone")
        << service(std::nullopt, std::nullopt, std::nullopt, true) << none
        << QStringList{"service-5 | review | Service bald fällig | Serviceerinnerung aktiv |  | "
                       "4611686018427387903"};
    // Neither 45 days nor 100 km brings up an item here while the reminder flag is off.
    QTest::newRow("service far, few km, no reminder") << service(45, 100) << none << QStringList{};

    // Sets the remaining lease days in the reminder; the contract figures come separately from the
    // fleet vehicle built by the next helper.
    auto lease = [](Opt days) {
      VehicleReminderPreview p = preview(5);
      p.leaseDays = days;
      return p;
    };
    // Returns an optional because that is the column type; a row that passes none stands for a
    // vehicle missing from the fleet list.
    auto leased = [](std::optional<QString> end, Opt start, Opt total, qint64 mileage) {
      Vehicle v = vehicle(5);
      v.leaseEndDate = std::move(end);
      v.leaseStartMileage = start;
      v.leaseTotalMileage = total;
      v.currentMileage = mileage;
      return std::optional<Vehicle>(v);
    };
    // The contract distance is also exceeded, 40000 driven of 30000, yet one item is expected:
    // within 60 days the end of the lease takes the place of the distance warning.
    QTest::newRow("lease ends in 60 days, km exceeded")
        << lease(60) << leased("2027-02-14", 0, 30000, 40000)
        << QStringList{"lease-time-5 | review | Leasingende naht | Leasingende in 60 Tagen fällig "
                       "| in 60 Tagen | 60"};
    // The day count in the reminder is enough when the fleet list does not contain the vehicle.
    QTest::newRow("lease ended, vehicle not listed")
        << lease(-4) << none
        << QStringList{"lease-time-5 | now | Leasing abgelaufen | Leasingende seit 4 Tagen "
                       "überschritten | 4 Tage | -4"};
    QTest::newRow("lease ends today") << lease(0) << none
                                      << QStringList{"lease-time-5 | now | Leasing endet heute | "
                                                     "Vertragsende heute erreicht | heute | 0"};
    // Here the vehicle is listed but has no end date and no contract figures, and the three days
    // in the reminder are then ignored. Compare the row above, where the unlisted vehicle does
    // give an item.
    QTest::newRow("no lease data at all")
        << lease(3) << leased(std::nullopt, std::nullopt, std::nullopt, 0) << QStringList{};
    // Driven is current minus start mileage: 40000 - 10000 = 30000, exactly the contract total, so
    // 0 km are left. The key is one above that of undated reminders, which sorts distance items
    // behind them.
    QTest::newRow("contract km reached")
        << lease(std::nullopt) << leased(std::nullopt, 10000, 30000, 40000)
        << QStringList{"lease-km-5 | now | Vertrags-km erreicht | Vertragslaufleistung erreicht | "
                       "0 km | 4611686018427387904"};
    // 41234 - 10000 = 31234 km driven, which is 1234 over the total of 30000. The 200 days left
    // are too far off to give a time item.
    QTest::newRow("contract km exceeded")
        << lease(200) << leased(std::nullopt, 10000, 30000, 41234)
        << QStringList{"lease-km-5 | now | Vertrags-km überschritten | über Vertragslaufleistung | "
                       "1.234 km | 4611686018427387904"};
    // 39000 - 10000 = 29000 km driven leaves 1000, close enough for a warning. Its key is one
    // higher than for a reached or exceeded contract, so the milder case sorts later.
    QTest::newRow("contract km close")
        << lease(120) << leased("2027-04-15", 10000, 30000, 39000)
        << QStringList{"lease-km-5 | review | Vertrags-km Vorwarnung | noch 1.000 km bis "
                       "Vertragslaufleistung | in 120 Tagen | 4611686018427387905"};
    // 100 - 50000 would be negative; it is taken as 0 driven, so the whole 900 km remain. Without
    // a day count the meta text is empty.
    QTest::newRow("mileage below the start counts as 0 km")
        << lease(std::nullopt) << leased(std::nullopt, 50000, 900, 100)
        << QStringList{"lease-km-5 | review | Vertrags-km Vorwarnung | noch 900 km bis "
                       "Vertragslaufleistung |  | 4611686018427387905"};
    QTest::newRow("contract km far off")
        << lease(std::nullopt) << leased(std::nullopt, 0, 30000, 100) << QStringList{};
    // The largest value minus the smallest is clamped to 9223372036854775807 km driven; less the
    // total of 1, the excess ends in 806.
    QTest::newRow("absurd contract figures do not overflow")
        << lease(std::nullopt)
        << leased(std::nullopt, kInt64Min, 1, std::numeric_limits<qint64>::max())
        << QStringList{"lease-km-5 | now | Vertrags-km überschritten | über Vertragslaufleistung | "
                       "9.223.372.036.854.775.806 km | 4611686018427387904"};

    // Both items get key 5, so the key alone cannot order them. The levels differ too: five days
    // are urgent for the inspection but a review for the service.
    VehicleReminderPreview both = preview(5);
    both.tuvDays = 5;
    both.serviceDateDays = 5;
    QTest::newRow("TÜV before service on equal keys")
        << both << none
        << QStringList{
               "tuv-5 | now | TÜV dringend | Hauptuntersuchung in 5 Tagen fällig | in 5 Tagen | 5",
               "service-5 | review | Service bald fällig | Service in 5 Tagen fällig | in 5 Tagen "
               "| 5"};
  }
  void previewItems() {
    QFETCH(VehicleReminderPreview, preview);
    QFETCH(std::optional<Vehicle>, fleetVehicle);
    QFETCH(QStringList, expected);
    QList<Vehicle> vehicles;
    // An empty vehicle list reproduces the case of a reminder whose vehicle is not known to the
    // fleet.
    if (fleetVehicle) vehicles << *fleetVehicle;
    QCOMPARE(lines(buildDashboardActionItems({preview}, {}, vehicles, kBerlin)), expected);
  }

  void damageItemsAndOrder() {
    // With no input the result is an empty list, also when the time zone argument is left at its
    // default.
    QCOMPARE(buildDashboardActionItems({}, {}, {}).size(), 0);
    // Repaired and closed damages give no item. Number 3 has a description, which is trimmed and
    // replaces the standard sentence. Number 5 is spelled with a capital, so it is not recognised
    // as exterior damage and gets the general word "Schaden".
    const QList<DamageManagementItem> damages{
        damage(1, "exterior", "repaired"), damage(2, "exterior", "closed"),
        damage(3, "technical", "in_progress", QStringLiteral("  Bremse quietscht \n")),
        damage(4, "exterior", "open"), damage(5, "Exterior", "open")};
    VehicleReminderPreview late = preview(9);
    late.tuvReminderDue = true; // no day count: after every damage
    // Passed in after the undated reminder but expected first, which shows that the result is
    // sorted and does not follow the input order.
    VehicleReminderPreview soon = preview(8);
    soon.tuvDays = 20;
    const QList<DashboardActionItem> items =
        buildDashboardActionItems({late, soon}, damages, {}, kBerlin);
    // The keys rise from 20 over 1000 for open and 2000 for damages in progress to the undated
    // reminder. Damages 4 and 5 share the key 1000 and stay in their given order.
    QCOMPARE(
        lines(items),
        (QStringList{
            "tuv-8 | review | TÜV bald fällig | Hauptuntersuchung in 20 Tagen fällig | in 20 Tagen "
            "| 20",
            "damage-4 | review | Schaden offen | Außenschaden gemeldet am 01.12.2026, 10:30 | "
            "Offen | 1000",
            "damage-5 | review | Schaden offen | Schaden gemeldet am 01.12.2026, 10:30 | Offen | "
            "1000",
            "damage-3 | review | Schaden in Bearbeitung | Bremse quietscht | In Bearbeitung | 2000",
            "tuv-9 | review | TÜV bald fällig | Hauptuntersuchung: Erinnerung aktiv |  | "
            "4611686018427387903"}));
    // Index 3 is damage 3, a technical one, and index 1 is damage 4, an exterior one; these
    // lookups rely on the order checked just before.
    QCOMPARE(items.at(3).systemImage, QStringLiteral("wrench.and.screwdriver.fill"));
    QCOMPARE(items.at(1).systemImage, QStringLiteral("car.side.rear.open"));
    // The target carries the vehicle's number and not the damage's, so the damage list opens for
    // vehicle 101.
    QCOMPARE(items.at(1).target, (DashboardActionTarget{DashboardActionTarget::Damages{101}}));
    QCOMPARE(items.at(0).target, (DashboardActionTarget{DashboardActionTarget::Vehicle{
                                     8, VehicleDetailDestination::inspection}}));
  }

  // If a vehicle number occurs twice in the fleet list, the first entry decides. It has driven
  // 1000 - 0 = 1000 of 1000 km and so gives an item, while the second would give none.
  void firstOfARepeatedVehicleIsUsed() {
    VehicleReminderPreview p = preview(5);
    Vehicle first = vehicle(5);
    first.leaseStartMileage = 0;
    first.leaseTotalMileage = 1000;
    first.currentMileage = 1000;
    Vehicle second = vehicle(5); // no lease data: would give no item
    QCOMPARE(lines(buildDashboardActionItems({p}, {}, {first, second})),
             QStringList{"lease-km-5 | now | Vertrags-km erreicht | Vertragslaufleistung erreicht "
                         "| 0 km | 4611686018427387904"});
  }

  // The level column is an int, so the enum needs no registration as a metatype; the test casts
  // the result the same way.
  void attentionLevel_data() {
    QTest::addColumn<Opt>("tuvDays");
    QTest::addColumn<Opt>("serviceDays");
    QTest::addColumn<int>("level");
    QTest::newRow("no previews") << Opt() << Opt() << int(VehicleAttentionLevel::none);
    QTest::newRow("review only") << Opt(20) << Opt() << int(VehicleAttentionLevel::review);
    QTest::newRow("review and act now") << Opt(20) << Opt(-2) << int(VehicleAttentionLevel::actNow);
  }
  void attentionLevel() {
    QFETCH(Opt, tuvDays);
    QFETCH(Opt, serviceDays);
    QFETCH(int, level);
    VehicleReminderPreview own = preview(5);
    own.tuvDays = tuvDays;
    own.serviceDateDays = serviceDays;
    // This reminder belongs to another vehicle and is overdue. It is in the list for every row, so
    // a missing filter by vehicle would turn the first two rows into act now.
    VehicleReminderPreview other = preview(6);
    other.tuvDays = -9;
    QList<VehicleReminderPreview> previews{other};
    // With neither day count set, the vehicle gets no reminder entry at all, which is the case
    // expected to give none.
    if (tuvDays || serviceDays) previews << own;
    QCOMPARE(int(vehicleAttentionLevel(vehicle(5), previews)), level);
  }

  // ---- Analysis records ----------------------------------------------------------------

  void analysisTrips() {
    // The trips mix readable, missing and unreadable times with different purposes. A purpose
    // counts as private when it contains "privat" in any case, so "Kunde, nicht privat" counts as
    // well.
    const QList<Trip> trips{
        trip(1, "2026-12-16 08:00:00", QStringLiteral("2026-12-16 08:30:00"), 12,
             QStringLiteral("  Privatfahrt ")),
        trip(2, "2026-12-16 09:00:00", std::nullopt, std::nullopt),
        trip(3, "2026-12-16 07:00:00", QStringLiteral("gestern"), -40, QStringLiteral("PRIVAT")),
        trip(4, "kaputt", QStringLiteral("2026-12-16T09:00:00+01:00"), 5,
             QStringLiteral("Kunde, nicht privat")),
        trip(5, "2026-12-15 22:00:00", QStringLiteral("2026-12-15 23:00:00"), 3, QString())};
    const QList<DashboardAnalysisTrip> records = dashboardAnalysisTrips(trips, kClock);
    QCOMPARE(records.size(), 5);
    // Times without an offset are read as local Berlin time, so 08:00 in the text stays 08:00.
    QCOMPARE(records[0].startedAt, std::optional(berlin(12, 16, 8)));
    QCOMPARE(records[0].finishedAt, std::optional(berlin(12, 16, 8, 30)));
    QVERIFY(records[0].isPrivate && !records[0].isActive);
    QCOMPARE(records[0].distanceKm, Opt(12));
    // A running trip has neither an end nor a distance; the distance is absent, not 0.
    QVERIFY(records[1].isActive && !records[1].finishedAt && !records[1].distanceKm);
    QVERIFY(!records[2].isActive && !records[2].finishedAt); // unreadable end: finished, no date
    QCOMPARE(records[2].distanceKm, Opt(0));                 // end below start
    QVERIFY(records[2].isPrivate);
    QVERIFY(!records[3].startedAt);
    QVERIFY(records[3].isPrivate);
    // The null purpose of trip 5 is treated as not private.
    QVERIFY(!records[4].isPrivate);

    // Today's counts per vehicle: trips 1, 2, 3 (trip 4's start is unreadable, 5 was yesterday).
    const QHash<qint64, FleetVehicleDayStats> stats = dashboardVehicleDayStats(trips, kClock);
    // Three trips started today, and their distances are 12, unknown and 0, which add up to 12.
    // Private trips are counted too.
    QCOMPARE(stats.value(7), (FleetVehicleDayStats{3, 12}));
    Trip open = trip(6, "2026-12-16 09:30:00", std::nullopt, std::nullopt);
    open.vehicleID = 8;
    // When no trip of the vehicle has a known distance, the sum is absent, so it can be told apart
    // from 0 km driven.
    QCOMPARE(dashboardVehicleDayStats({open}, kClock).value(8),
             (FleetVehicleDayStats{1, std::nullopt}));
  }

  // Today's time line: a trip of an earlier day stays only while it runs, from midnight.
  void dayTrips_data() {
    // For rows with listed set to false the last three columns are placeholders that the test does
    // not read.
    QTest::addColumn<QString>("startedAt");
    QTest::addColumn<std::optional<QString>>("finishedAt");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QDateTime>("shownStart");
    QTest::addColumn<QString>("labelEnd");
    QTest::addColumn<bool>("hasEnd");
    const std::optional<QString> none;
    QTest::newRow("today, finished")
        << "2026-12-16 08:00:00" << std::optional(QStringLiteral("2026-12-16 08:45:00")) << true
        << berlin(12, 16, 8) << "08:00–08:45" << true;
    QTest::newRow("today, running")
        << "2026-12-16T09:15:00" << none << true << berlin(12, 16, 9, 15) << "09:15–läuft" << false;
    // The start is moved up to midnight of today, in the label as well, because the time line
    // covers one day.
    QTest::newRow("since yesterday, running")
        << "2026-12-15 22:00:00" << none << true << berlin(12, 16, 0) << "00:00–läuft" << false;
    // Ending today is not enough: a finished trip appears on the line only if it also started
    // today.
    QTest::newRow("yesterday, ended today")
        << "2026-12-15 22:00:00" << std::optional(QStringLiteral("2026-12-16 01:00:00")) << false
        << QDateTime() << QString() << false;
    // The time line treats an unreadable end as still running, unlike the analysis records, where
    // the same input gives a finished trip without a date. A shared helper for both would have to
    // keep that difference.
    QTest::newRow("today, unreadable end runs")
        << "2026-12-16 07:30:00" << std::optional(QStringLiteral("bald")) << true
        << berlin(12, 16, 7, 30) << "07:30–läuft" << false;
    QTest::newRow("unreadable start")
        << "morgens" << none << false << QDateTime() << QString() << false;
    // A date without a time cannot be placed on the line, so the trip is left out and not put at
    // midnight.
    QTest::newRow("a day without time")
        << "2026-12-16" << none << false << QDateTime() << QString() << false;
  }

  void dayTrips() {
    QFETCH(QString, startedAt);
    QFETCH(std::optional<QString>, finishedAt);
    QFETCH(bool, listed);
    // The distance depends on the end text being present, not on its being readable. The row with
    // the end "bald" therefore expects 17 km although the trip is shown as running.
    Trip t = trip(3, startedAt, finishedAt, finishedAt ? std::optional<qint64>(17) : std::nullopt);
    t.vehicleName = QStringLiteral("Sprinter 2");
    t.driverName = QStringLiteral("Lena Wolf");
    const QList<FleetDayTrip> dayTrips = dashboardDayTrips({t}, kClock);
    QCOMPARE(dayTrips.size(), listed ? 1 : 0);
    // The remaining columns hold nothing useful for a trip that is not listed, and reading
    // dayTrips[0] would go past the end of the list.
    if (!listed) return;
    QFETCH(QDateTime, shownStart);
    QFETCH(QString, labelEnd);
    QFETCH(bool, hasEnd);
    QCOMPARE(dayTrips[0].id, 3);
    QCOMPARE(dayTrips[0].vehicleID, 7);
    QCOMPARE(dayTrips[0].start, shownStart);
    QCOMPARE(dayTrips[0].label, QStringLiteral("Sprinter 2 · Lena Wolf · ") + labelEnd);
    QCOMPARE(dayTrips[0].end.has_value(), hasEnd);
    QCOMPARE(dayTrips[0].distanceKm, finishedAt ? Opt(17) : std::nullopt); // end mileage alone
  }

  // Type and status are translated separately: an unknown type falls back to "Schaden", while an
  // unknown status is shown as it came.
  void analysisDamages_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("statusText");
    QTest::newRow("exterior open") << "exterior"
                                   << "open"
                                   << "Außenschaden"
                                   << "Offen";
    QTest::newRow("technical in progress") << "technical"
                                           << "in_progress"
                                           << "Technischer Schaden"
                                           << "In Bearbeitung";
    // The type is compared with its case, so "Exterior" gets the general word, just as in the
    // action items.
    QTest::newRow("capital type") << "Exterior"
                                  << "repaired"
                                  << "Schaden"
                                  << "Erledigt";
    QTest::newRow("unknown status") << "glass"
                                    << "waiting"
                                    << "Schaden"
                                    << "waiting";
  }
  void analysisDamages() {
    QFETCH(QString, type);
    QFETCH(QString, status);
    QFETCH(QString, typeText);
    QFETCH(QString, statusText);
    // The raw status is kept beside its text, and the creation time is converted from 09:30 UTC to
    // 10:30 in Berlin.
    const QList<DashboardAnalysisDamage> records =
        dashboardAnalysisDamages({damage(3, type, status)}, kClock);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].typeText, typeText);
    QCOMPARE(records[0].statusText, statusText);
    QCOMPARE(records[0].status, status);
    QCOMPARE(records[0].createdAt, std::optional(berlin(12, 1, 10, 30)));
  }

  void periods() {
    // The raw value is the number of days, and a number without a matching period, such as 14,
    // gives nothing instead of the nearest one.
    QCOMPARE(analysisperiod::fromRawValue(30), std::optional(DashboardAnalysisPeriod::month));
    QVERIFY(!analysisperiod::fromRawValue(14));
    QVERIFY(!analysisperiod::fromRawValue(0));
    QCOMPARE(analysisperiod::label(analysisperiod::allCases().at(0)), QStringLiteral("7 Tage"));
    QCOMPARE(analysisperiod::label(analysisperiod::allCases().at(1)), QStringLiteral("30 Tage"));
  }

  // ---- Usage figures -----------------------------------------------------------------------

  void usageWindowAndDays() {
    // A trip belongs to the day it started on. The first one ends inside the week but starts one
    // minute before it, so the week leaves it out. The third ends after midnight and still counts
    // for the 15th.
    const QList<DashboardAnalysisTrip> trips{
        analysisTrip(berlin(12, 9, 23, 59), berlin(12, 10, 0, 30), 50),      // last Wednesday
        analysisTrip(berlin(12, 10, 0, 0), berlin(12, 10, 0, 59, 59), 600),  // Thursday 00:00
        analysisTrip(berlin(12, 15, 23, 30), berlin(12, 16, 0, 0, 30), 600), // yesterday's bar
        analysisTrip(berlin(12, 15, 10), berlin(12, 15, 9), 40, true),       // end before start
        analysisTrip(berlin(12, 16, 9), std::nullopt, 999),                  // running
    };
    const DashboardUsageFigures week(trips, DashboardAnalysisPeriod::week, kClock,
                                     berlin(12, 15, 15, 42));
    // Seven days including today run from 10 December 00:00 up to 17 December 00:00, the midnight
    // after today.
    QCOMPARE(week.windowStart(), berlin(12, 10, 0));
    QCOMPARE(week.windowEnd(), berlin(12, 17, 0));
    // The second, third and fourth trips remain; the running one is not counted, and neither are
    // its 999 km.
    QCOMPARE(week.finishedTrips().size(), 3);
    QCOMPARE(week.days().size(), 7);
    QCOMPARE(week.days().last().date, berlin(12, 16, 0));
    // Index 5 is the day before today. It holds one business trip with 600 km and one private trip
    // with 40 km; distances are kept apart by purpose.
    QCOMPARE(week.days().at(5), (DashboardUsageDay{berlin(12, 15, 0), 1, 1, 600, 40}));
    QCOMPARE(week.totalKilometers(), 1240);
    // 59 min 59 s counts as 59 and 30 min 30 s as 30, which makes 89; adding the seconds first
    // would give 90. The trip that ends before it starts adds 0.
    QCOMPARE(week.totalDrivingMinutes(), 59 + 30); // each trip cut on its own
    // Two of the three trips are business trips, 66.7 percent, rounded to 67. The share counts
    // trips and not kilometres.
    QCOMPARE(week.businessShareText(), QStringLiteral("67 %"));
    QCOMPARE(week.maxDailyTrips(), 2);
    QCOMPARE(week.maxDailyKilometers(), 640);
    QCOMPARE(week.summaryItems(), (QList<std::pair<QString, QString>>{{"3", "Fahrten"},
                                                                      {"1.240", "km"},
                                                                      {"1 h 29 min", "Fahrzeit"},
                                                                      {"67 %", "dienstlich"}}));
    QCOMPARE(week.axisDates().size(), 7);
    QCOMPARE(week.axisLabel(week.axisDates().first()), QStringLiteral("Do"));
    // The selection was given as 15:42 on the 15th and is matched to the day that contains it, not
    // to an exact time.
    QVERIFY(week.selectedDay());
    QCOMPARE(week.calloutText(*week.selectedDay()),
             QStringLiteral("Di., 15.12. · 640 km · 2 Fahrten (davon privat 40 km)"));
    // The private part in brackets is left out on a day without private trips, and a single trip
    // uses the singular.
    QCOMPARE(week.calloutText(week.days().at(0)), QStringLiteral("Do., 10.12. · 600 km · 1 Fahrt"));
    QVERIFY(!week.emptyMessage());

    // 30 November lies before the window, so there is no selected day, and no nearby day is chosen
    // instead.
    const DashboardUsageFigures outside(trips, DashboardAnalysisPeriod::week, kClock,
                                        berlin(11, 30, 12));
    QVERIFY(!outside.selectedDay());

    const DashboardUsageFigures month(trips, DashboardAnalysisPeriod::month, kClock);
    QCOMPARE(month.days().size(), 30);
    const QList<QDateTime> axis = month.axisDates();
    // The marks go back from today in steps of seven days. The window starts on 17 November, so 18
    // November is the earliest mark and the first day gets none.
    QCOMPARE(axis, (QList<QDateTime>{berlin(11, 18, 0), berlin(11, 25, 0), berlin(12, 2, 0),
                                     berlin(12, 9, 0), berlin(12, 16, 0)}));
    QCOMPARE(month.axisLabel(axis.first()), QStringLiteral("18.11."));
    // The longer window also takes in the trip that started on 9 December, which makes four.
    QCOMPARE(month.finishedTrips().size(), 4);
  }

  void usageShareAndEmptyTexts_data() {
    QTest::addColumn<int>("business");
    QTest::addColumn<int>("privateTrips");
    QTest::addColumn<bool>("withKm");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("countLabel");
    QTest::addColumn<QString>("empty");
    // Without trips there is no share to work out, so a dash is shown instead of 0 %, which the
    // row with private trips alone uses.
    QTest::newRow("none") << 0 << 0 << true << "–"
                          << "Fahrten"
                          << "Keine abgeschlossenen Fahrten im Zeitraum";
    QTest::newRow("one") << 1 << 0 << true << "100 %"
                         << "Fahrt"
                         << "";
    // 1 / 8 is 12.5 percent and rounds up to 13.
    QTest::newRow("one in eight rounds up") << 1 << 7 << true << "13 %"
                                            << "Fahrten"
                                            << "";
    QTest::newRow("only private") << 0 << 2 << true << "0 %"
                                  << "Fahrten"
                                  << "";
    // The share still reads 100 % because it needs no distances. The message about missing
    // kilometres is separate from the one for no trips.
    QTest::newRow("no kilometres") << 2 << 0 << false << "100 %"
                                   << "Fahrten"
                                   << "Keine Kilometer zu den Fahrten im Zeitraum erfasst";
  }
  void usageShareAndEmptyTexts() {
    QFETCH(int, business);
    QFETCH(int, privateTrips);
    QFETCH(bool, withKm);
    QFETCH(QString, share);
    QFETCH(QString, countLabel);
    QFETCH(QString, empty);
    QList<DashboardAnalysisTrip> trips;
    // The first trips up to the business count are business trips and the rest private. They share
    // one day and one hour, so only number, purpose and distance vary.
    for (int i = 0; i < business + privateTrips; ++i)
      trips << analysisTrip(berlin(12, 14, 8), berlin(12, 14, 9),
                            withKm ? std::optional<qint64>(10) : std::nullopt, i >= business);
    const DashboardUsageFigures figures(trips, DashboardAnalysisPeriod::week, kClock);
    QCOMPARE(figures.businessShareText(), share);
    QCOMPARE(figures.summaryItems().at(0).second, countLabel);
    // An absent message is compared as an empty text, which is what the rows with nothing to
    // report contain.
    QCOMPARE(figures.emptyMessage().value_or(QString()), empty);
  }

  void usageSumsDoNotOverflow() {
    // Two such values exceed the range of a qint64. Both trips start on the same day, so the total
    // of the day and the total of the period each have to stop at the maximum.
    const qint64 huge = std::numeric_limits<qint64>::max() - 5;
    const DashboardUsageFigures figures(
        {analysisTrip(berlin(12, 14, 8), berlin(12, 14, 9), huge),
         analysisTrip(berlin(12, 14, 10), berlin(12, 14, 11), huge)},
        DashboardAnalysisPeriod::week, kClock);
    QCOMPARE(figures.totalKilometers(), std::numeric_limits<qint64>::max());
    QCOMPARE(figures.maxDailyKilometers(), std::numeric_limits<qint64>::max());
  }

  // ---- Energy summary ----------------------------------------------------------------------

  void energyUnits_data() {
    QTest::addColumn<QString>("unit");
    // Enum values are stored as int, with -1 standing for a unit that is not recognised.
    QTest::addColumn<int>("kind"); // -1: none
    QTest::newRow("l") << "l" << int(DashboardEnergyUnit::liters);
    QTest::newRow("upper-case L") << "L" << int(DashboardEnergyUnit::liters);
    // Blanks around the unit and its case do not matter, but the word must match as a whole:
    // "litre", "ltr" and "kW h" with a blank inside are rejected.
    QTest::newRow("Liter with a blank") << " Liter" << int(DashboardEnergyUnit::liters);
    QTest::newRow("kWh") << "kWh" << int(DashboardEnergyUnit::kilowattHours);
    QTest::newRow("litre") << "litre" << -1;
    QTest::newRow("ltr") << "ltr" << -1;
    QTest::newRow("kW h") << "kW h" << -1;
    QTest::newRow("kg") << "kg" << -1;
  }
  void energyUnits() {
    QFETCH(QString, unit);
    QFETCH(int, kind);
    const auto recognised = dashboardEnergyUnit(unit);
    QCOMPARE(recognised ? int(*recognised) : -1, kind);
    QVERIFY(!dashboardEnergyUnit(std::nullopt));
  }

  void energySummary() {
    const QList<EnergyEvent> none;
    // With no events the start of the month is still filled, while costs, quantities and the last
    // event are absent and not zero.
    const DashboardEnergySummary empty = DashboardEnergySummary::make(none, {}, kClock, parse);
    QCOMPARE(empty.monthStart, berlin(12, 1, 0));
    QVERIFY(!empty.monthTotalCost && !empty.liters && !empty.kilowattHours && !empty.lastEvent);
    QCOMPARE(empty.loadedEventCount, 0);

    EnergyEvent last = energyEvent(7, "2026-12-16 09:00:00", 32.5, QStringLiteral("kWh "), 19.5);
    last.vehicleID = 12;
    // Has the same time as the event before it, so the choice of the last event needs a second
    // rule. Its unit in capitals still counts as kilowatt hours.
    EnergyEvent sameTime = energyEvent(9, "2026-12-16 09:00:00", 17.5, QStringLiteral("KWH"), 10.5);
    sameTime.vehicleID = 12;
    // A name on the event itself goes before the name from the vehicle table; the plate is not set
    // here and is taken from the table.
    sameTime.vehicleName = QStringLiteral("Eigener Name");
    // The month runs from 1 December 00:00 up to the present moment. The event of 30 November, the
    // one later today and the one without a time of day therefore stay out of the sums.
    const QList<EnergyEvent> events{
        energyEvent(1, "2026-12-01 00:00:00", 40, QStringLiteral("l"), 70.0),
        energyEvent(2, "2026-12-02 12:00:00", 20, QStringLiteral("Liter"), std::nullopt),
        energyEvent(3, "2026-11-30 23:59:59", 50, QStringLiteral("l"), 80.0), // last month
        energyEvent(4, "2026-12-03 12:00:00", 0, QStringLiteral("l"), 5.0),   // amount 0, priced
        energyEvent(5, "2026-12-04 12:00:00", 3, QStringLiteral("kg"), 9.0),
        energyEvent(6, "2026-12-16 18:00:00", 10, QStringLiteral("l"), 15.0), // later today
        energyEvent(8, "2026-12-05", 10, QStringLiteral("l"), 15.0),          // no time of day
        last,
        sameTime,
    };
    QHash<qint64, DashboardEnergyVehicle> vehicles{
        {12, {QStringLiteral("ID.Buzz"), QStringLiteral("M-E 12")}}};
    const DashboardEnergySummary summary =
        DashboardEnergySummary::make(events, vehicles, kClock, parse);
    // This counts the list as passed in, including the three events that the month leaves out; the
    // next line counts the six that remain.
    QCOMPARE(summary.loadedEventCount, 9);
    QCOMPARE(summary.monthEventCount, 6);
    QCOMPARE(summary.monthEventsWithoutCost, 1);
    // 70 + 5 + 9 + 19.5 + 10.5 = 114. The event in kilograms adds to the money although its
    // quantity is in neither unit.
    QCOMPARE(summary.monthTotalCost, std::optional(dec("114")));
    // The quantity is 40 + 20 + 0 = 60, but the price uses events that have both a cost and an
    // amount: 70 / 40 = 1.75. Including the unpriced 20 litres, or the 5.0 paid for amount 0,
    // would distort it.
    QCOMPARE(summary.liters, (std::optional(DashboardEnergyQuantity{dec("60"), 1.75})));
    // 32.5 + 17.5 = 50 and 19.5 + 10.5 = 30, which gives 0.6 per kilowatt hour.
    QCOMPARE(summary.kilowattHours, (std::optional(DashboardEnergyQuantity{dec("50"), 0.6})));
    QVERIFY(summary.lastEvent);
    // The event at 18:00 today lies after the clock's 10:00 and cannot be the last one yet.
    QCOMPARE(summary.lastEvent->occurredAt, berlin(12, 16, 9));
    QCOMPARE(summary.lastEvent->quantity, std::optional(dec("17.5"))); // id 9 wins the tie
    QCOMPARE(summary.lastEvent->vehicleName, std::optional<QString>("Eigener Name"));
    QCOMPARE(summary.lastEvent->licensePlate, std::optional<QString>("M-E 12"));

    // Nothing this month: the month is empty, the last event is last month's.
    const DashboardEnergySummary earlier = DashboardEnergySummary::make(
        {energyEvent(3, "2026-11-30 23:59:59", 50, QStringLiteral("l"), std::nullopt)}, {}, kClock,
        parse);
    QCOMPARE(earlier.monthEventCount, 0);
    QVERIFY(!earlier.liters && !earlier.monthTotalCost);
    // With an empty vehicle table and no name on the event, the name stays absent.
    QVERIFY(earlier.lastEvent && !earlier.lastEvent->vehicleName);
  }

  void energyQuantities_data() {
    QTest::addColumn<QList<EnergyEvent>>("events");
    QTest::addColumn<std::optional<DashboardEnergyQuantity>>("liters");
    // The quantity is shown without a price when no event has a cost.
    QTest::newRow("no cost at all")
        << QList<EnergyEvent>{energyEvent(1, "", 10, QStringLiteral("l"), std::nullopt)}
        << std::optional(DashboardEnergyQuantity{dec("10"), std::nullopt});
    // A cost alone gives no result, since there is nothing to divide by and no amount to show.
    QTest::newRow("litres without quantity")
        << QList<EnergyEvent>{energyEvent(1, "", std::nullopt, QStringLiteral("l"), 20.0)}
        << std::optional<DashboardEnergyQuantity>();
    // Negative entries reduce both sums: 10 - 4 = 6 litres and 20 - 8 = 12 in cost, so 2.0 per
    // litre.
    QTest::newRow("negative amounts count")
        << QList<EnergyEvent>{energyEvent(1, "", 10, QStringLiteral("l"), 20.0),
                              energyEvent(2, "", -4, QStringLiteral("l"), -8.0)}
        << std::optional(DashboardEnergyQuantity{dec("6"), 2.0});
    // Added as doubles, 0.1 and 0.2 do not give exactly 0.3, and the comparison would fail.
    QTest::newRow("tenths add up exactly")
        << QList<EnergyEvent>{energyEvent(1, "", 0.1, QStringLiteral("l"), 0.1),
                              energyEvent(2, "", 0.2, QStringLiteral("l"), 0.2)}
        << std::optional(DashboardEnergyQuantity{dec("0.3"), 1.0});
  }
  // Money and quantities stay exact from the service's text to the month's sum: 0.1 + 0.2 is
  // 0.3, and a cent survives beside a large amount.
  void energyAmountsAreExact() {
    // Amounts come both as strings and as JSON numbers, and both forms have to be accepted. The
    // last event has two unreadable amounts, one with trailing letters and one with a decimal
    // comma.
    const QByteArray body = R"({"energy_events":[
      {"id":1,"occurred_at":"2026-12-02 10:00:00","unit":"l","quantity":"45.67",
       "unit_price":"1.959","total_cost":"89.90"},
      {"id":2,"occurred_at":"2026-12-03 10:00:00","unit":"l","quantity":0.1,"total_cost":0.1},
      {"id":3,"occurred_at":"2026-12-04 10:00:00","unit":"l","quantity":0.2,"total_cost":0.2},
      {"id":4,"occurred_at":"2026-12-05 10:00:00","total_cost":"123456789012345.6"},
      {"id":5,"occurred_at":"2026-12-06 10:00:00","total_cost":"12abc","quantity":"1,5"}]})";
    const auto envelope = EnergyEventEnvelope::fromJson(body);
    // A failed check leaves the test function here, so the envelope is not dereferenced when the
    // text could not be read.
    QVERIFY(envelope);
    QCOMPARE(envelope->events.size(), 5);
    const EnergyEvent &first = envelope->events.first();
    QCOMPARE(first.quantity, std::optional(dec("45.67")));
    QCOMPARE(first.unitPrice, std::optional(dec("1.959")));
    // The text says "89.90"; decimals compare by value, so the trailing zero makes no difference.
    QCOMPARE(first.totalCost, std::optional(dec("89.9")));
    // Unreadable amounts are absent, never read off their front.
    QVERIFY(!envelope->events.last().totalCost);
    QVERIFY(!envelope->events.last().quantity);

    const DashboardEnergySummary summary =
        DashboardEnergySummary::make(envelope->events, {}, kClock, parse);
    // 89.9 + 0.1 + 0.2 = 90.2, and added to 123456789012345.6 this gives 123456789012435.8. The
    // unreadable cost counts as missing and not as 0, which the count of one event without cost
    // confirms.
    QCOMPARE(summary.monthTotalCost, std::optional(dec("123456789012435.8")));
    // 45.67 + 0.1 + 0.2 = 45.97; the events without a unit add nothing here.
    QCOMPARE(summary.liters->quantity, dec("45.97"));
    QCOMPARE(summary.monthEventsWithoutCost, 1);
  }

  void energyQuantities() {
    QFETCH(QList<EnergyEvent>, events);
    QFETCH(std::optional<DashboardEnergyQuantity>, liters);
    // Calls the helper directly. It takes neither a clock nor a parser, so the month plays no part
    // and the rows need no dates.
    QCOMPARE(DashboardEnergySummary::quantity(DashboardEnergyUnit::liters, events), liters);
  }

  // ---- Upcoming events ---------------------------------------------------------------------

  void dueDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("date"); // invalid: none
    // Texts without an offset are read as UTC here, unlike trip times, which are read in the
    // clock's zone.
    const QTimeZone utc = QTimeZone::utc();
    QTest::newRow("date alone is midnight UTC")
        << "2025-06-01" << QDateTime(QDate(2025, 6, 1), QTime(0, 0), utc);
    QTest::newRow("blank form") << "2025-06-01 08:30:00"
                                << QDateTime(QDate(2025, 6, 1), QTime(8, 30), utc);
    QTest::newRow("T form") << "2025-06-01T08:30:00"
                            << QDateTime(QDate(2025, 6, 1), QTime(8, 30), utc);
    // 08:30 at two hours ahead of UTC is 06:30 UTC.
    QTest::newRow("with offset") << "2025-06-01T08:30:00+02:00"
                                 << QDateTime(QDate(2025, 6, 1), QTime(6, 30), utc);
    QTest::newRow("Z") << "2025-06-01T08:30:00Z" << QDateTime(QDate(2025, 6, 1), QTime(8, 30), utc);
    // Only the four forms: no fraction, the offset with a colon and on the "T" form alone.
    QTest::newRow("fraction") << "2025-06-01T08:30:00.5Z" << QDateTime();
    QTest::newRow("six-digit fraction") << "2025-06-01T08:30:00.123456" << QDateTime();
    // ".12345" has six characters, as many as "+02:00", so the length of the text alone cannot
    // decide which form it is.
    QTest::newRow("fraction as long as an offset") << "2025-06-01T08:30:00.12345" << QDateTime();
    QTest::newRow("offset without colon") << "2025-06-01T08:30:00+0200" << QDateTime();
    QTest::newRow("offset on the blank form") << "2025-06-01 08:30:00+02:00" << QDateTime();
    QTest::newRow("trailing line break") << "2025-06-01\n" << QDateTime();
    QTest::newRow("German form") << "01.06.2025" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    // The form is right but the day does not exist; it gives nothing and does not roll over into
    // March.
    QTest::newRow("no such day") << "2025-02-30" << QDateTime();
  }
  void dueDates() {
    QFETCH(QString, text);
    QFETCH(QDateTime, date);
    const std::optional<QDateTime> parsed = parseDueDate(text);
    // An invalid date in the table stands for an expected refusal; the value itself is compared
    // only after a successful parse.
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed) QCOMPARE(*parsed, date);
  }

  void dueTextsAndStatus_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    // Sections and states travel through the table as int and are cast back in the test. The text
    // depends on the days alone, while the status depends on the section as well.
    const int service = int(AppSection::service), tuv = int(AppSection::inspection),
              lease = int(AppSection::leasing);
    const int overdue = int(TelmokarStatus::overdue), warning = int(TelmokarStatus::warning),
              okay = int(TelmokarStatus::okay);
    QTest::newRow("5 days over") << service << qint64(-5) << "5 Tage überfällig" << overdue;
    QTest::newRow("1 day over") << service << qint64(-1) << "1 Tag überfällig" << overdue;
    // For a service, being due today already counts as overdue in the status, though the text says
    // "Heute fällig".
    QTest::newRow("service today") << service << qint64(0) << "Heute fällig" << overdue;
    QTest::newRow("tomorrow") << service << qint64(1) << "in 1 Tag" << warning;
    QTest::newRow("service in 30") << service << qint64(30) << "in 30 Tagen" << warning;
    QTest::newRow("service in 31") << service << qint64(31) << "in 1 Monaten" << okay;
    // The inspection turns to overdue at ten days left, the same limit at which its action item
    // becomes urgent.
    QTest::newRow("TÜV in 10") << tuv << qint64(10) << "in 10 Tagen" << overdue;
    QTest::newRow("TÜV in 11") << tuv << qint64(11) << "in 11 Tagen" << warning;
    QTest::newRow("TÜV in 59") << tuv << qint64(59) << "in 1 Monaten" << okay;
    // From 31 days on the text counts whole months of 30 days: 60 gives 2, 91 gives 3 and 365
    // gives 12. The lease warns up to and including 90 days, whereas the service stops warning
    // after 30.
    QTest::newRow("lease in 60") << lease << qint64(60) << "in 2 Monaten" << warning;
    QTest::newRow("lease in 90") << lease << qint64(90) << "in 3 Monaten" << warning;
    QTest::newRow("lease in 91") << lease << qint64(91) << "in 3 Monaten" << okay;
    QTest::newRow("lease in 365") << lease << qint64(365) << "in 12 Monaten" << okay;
  }
  void dueTextsAndStatus() {
    QFETCH(int, section);
    QFETCH(qint64, days);
    QFETCH(QString, text);
    QFETCH(int, status);
    QCOMPARE(dueText(days), text);
    QCOMPARE(int(dueStatus(AppSection(section), days)), status);
  }

  void upcomingEventsOnePerKind() {
    QVERIFY(upcomingEvents({}, kClock).isEmpty());
    // Both vehicles have a service and an inspection date, but the result keeps one event per
    // kind, the earliest one.
    Vehicle first = vehicle(12);
    first.nextServiceDate = QStringLiteral("2026-12-20");
    first.tuvDueDate = QStringLiteral("2027-01-10");
    Vehicle second = vehicle(13);
    second.nextServiceDate = QStringLiteral("2026-12-18");
    second.tuvDueDate = QStringLiteral("2027-01-10"); // same day: the first vehicle's wins
    // This form is not one that parseDueDate reads, so no lease event appears and the list has two
    // entries.
    second.leaseEndDate = QStringLiteral("20.12.2026");
    const QList<OperationsEvent> events = upcomingEvents({first, second}, kClock);
    QCOMPARE(events.size(), 2);
    // The id is made of kind, vehicle number and date. The service on the 18th, two days after the
    // clock's date, goes before that of the first vehicle on the 20th.
    QCOMPARE(events[0].item.id, QStringLiteral("service-13-2026-12-18"));
    QCOMPARE(events[0].statusText, QStringLiteral("in 2 Tagen"));
    QCOMPARE(events[0].status, TelmokarStatus::warning);
    QCOMPARE(events[1].item.id, QStringLiteral("tuv-12-2027-01-10"));
    QCOMPARE(events[1].item.section, AppSection::inspection);
    QCOMPARE(dueDestination(events[1].item.section), VehicleDetailDestination::inspection);
  }

  // ---- Activity ------------------------------------------------------------------------------

  void activityEvents() {
    QVERIFY(dashboardActivityEvents({}, {}).isEmpty());
    // The driver's name has blanks around it to show that it is trimmed. The trip is private, yet
    // the title for a running trip does not mention that.
    DashboardAnalysisTrip running = analysisTrip(berlin(12, 16, 9), std::nullopt, std::nullopt);
    running.id = 1;
    running.driverName = QStringLiteral("  Anna  ");
    running.isPrivate = true;
    DashboardAnalysisTrip finished =
        analysisTrip(berlin(12, 15, 8), berlin(12, 15, 10, 5, 30), 1234);
    finished.id = 2;
    finished.driverName = QStringLiteral("Jonas");
    DashboardAnalysisTrip bare = analysisTrip(berlin(12, 14, 8), berlin(12, 14, 7), std::nullopt);
    bare.id = 3; // end before start: no duration
    // With the start removed, the end alone dates the event. There is no duration, distance or
    // driver, so its detail is empty.
    bare.startedAt.reset();
    DashboardAnalysisTrip noStart = analysisTrip(berlin(12, 1, 8), std::nullopt, std::nullopt);
    // Neither a start nor an end is left, so the trip cannot be placed in time and does not
    // appear.
    noStart.startedAt.reset();
    // A known distance of 0 is printed as "0 km", unlike an unknown one, which is left out.
    DashboardAnalysisTrip privateTrip = analysisTrip(berlin(12, 13, 8), berlin(12, 13, 9), 0, true);
    privateTrip.id = 4;
    DashboardAnalysisDamage sameTime;
    sameTime.id = 9;
    sameTime.status = QStringLiteral("Open");
    // Exactly the end time of the finished trip, to fix the order for equal times: the trip comes
    // before the damage.
    sameTime.createdAt = berlin(12, 15, 10, 5, 30);
    DashboardAnalysisDamage open;
    open.id = 8;
    open.typeText = QStringLiteral("Außenschaden");
    open.statusText = QStringLiteral("Offen");
    open.status = QStringLiteral("open");
    open.createdAt = berlin(12, 12, 8);
    // This copy and the next take over the texts of the damage above, so they have to be made
    // after its fields are filled.
    DashboardAnalysisDamage older = open;
    older.id = 7;
    older.createdAt = berlin(12, 1, 8);
    DashboardAnalysisDamage undated = open;
    undated.createdAt.reset();

    // Seven of the nine entries have a time, but the result holds the five newest. Damages 8 and 7
    // are the oldest and drop out.
    const QList<DashboardActivityEvent> events = dashboardActivityEvents(
        {running, finished, bare, noStart, privateTrip}, {sameTime, open, older, undated});
    QStringList rows;
    for (const DashboardActivityEvent &event : events)
      rows << event.id + QStringLiteral(" | ") + event.title() + QStringLiteral(" | ") +
                  event.detail;
    QCOMPARE(rows,
             (QStringList{"trip-1 | Fahrt gestartet · läuft | Anna · unterwegs",
                          "trip-2 | Fahrt abgeschlossen | Jonas · 1.234 km · 2 h 5 min",
                          "damage-9 | Schaden gemeldet |  · ", "trip-3 | Fahrt abgeschlossen | ",
                          "trip-4 | Privatfahrt abgeschlossen | 0 km · 1 h"}));
    QVERIFY(!events[2].status); // "Open" is no status
    QCOMPARE(events[1].dateText(kBerlin), QStringLiteral("15.12.2026"));
  }

  void minutesTexts_data() {
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("text");
    // The rows sit around the full hour: at 60 the minutes disappear, and at 61 they return behind
    // the hour.
    QTest::newRow("0") << qint64(0) << "0 min";
    QTest::newRow("59") << qint64(59) << "59 min";
    QTest::newRow("60") << qint64(60) << "1 h";
    QTest::newRow("61") << qint64(61) << "1 h 1 min";
  }
  void minutesTexts() {
    QFETCH(qint64, minutes);
    QFETCH(QString, text);
    QCOMPARE(fleetMinutesText(minutes), text);
  }

  void latestGPS() {
    // Hides the file's own trip() helper within this test. The latitude is optional so that a
    // position without one can be built.
    auto trip = [](std::optional<double> latitude, double longitude, std::optional<qint64> age) {
      LiveTrip live;
      LiveTripLocation location;
      location.latitude = latitude;
      location.longitude = longitude;
      location.ageSeconds = age;
      live.location = location;
      return live;
    };
    // The smallest age wins, whatever its place in the list.
    QCOMPARE(latestGPSText({trip(48.1, 11.5, 40), trip(48.2, 11.6, 7)}),
             std::optional<QString>("GPS vor 7 s"));
    // A latitude of 95 lies outside the range up to 90, so that position is ignored although it is
    // the youngest. The trip without a position is skipped too.
    QCOMPARE(latestGPSText({trip(95, 11.5, 3), trip(48.2, 11.6, 40), LiveTrip{}}),
             std::optional<QString>("GPS vor 40 s"));
    QVERIFY(!latestGPSText({trip(95, 11.5, 3), trip(std::nullopt, 11.5, 3), LiveTrip{}}));
    // A usable position without an age gives no text, as there is no number of seconds to show.
    QVERIFY(!latestGPSText({trip(48.1, 11.5, std::nullopt)}));
  }

  // ---- Line items --------------------------------------------------------------------------

  void lastTripEndedText_data() {
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("text");
    // The wording follows calendar days and not hours passed: 00:05 and 23:59 of the evening
    // before are both about ten hours before the clock's 10:00, but get different texts.
    QTest::newRow("today just after midnight")
        << berlin(12, 16, 0, 5) << "Letzte Fahrt endete um 00:05";
    QTest::newRow("yesterday before midnight")
        << berlin(12, 15, 23, 59) << "Letzte Fahrt endete gestern um 23:59";
    QTest::newRow("two days ago") << berlin(12, 14, 8)
                                  << "Letzte Fahrt endete am 14.12.2026 um 08:00";
    // A time after today falls back to the full date, just like one two days ago.
    QTest::newRow("tomorrow") << berlin(12, 17, 8) << "Letzte Fahrt endete am 17.12.2026 um 08:00";
  }
  void lastTripEndedText() {
    QFETCH(QDateTime, end);
    QFETCH(QString, text);
    FleetFinishedTripsSummary summary;
    // Without a finished trip there is no text at all. This is checked before the end time is set.
    QVERIFY(!summary.lastTripEndedText(kClock));
    summary.lastFinishedAt = end;
    QCOMPARE(summary.lastTripEndedText(kClock), std::optional(text));
  }

  void drivenKilometres_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<Opt>("end");
    QTest::addColumn<Opt>("driven");
    QTest::newRow("normal") << qint64(100) << Opt(112) << Opt(12);
    QTest::newRow("no end mileage") << qint64(100) << Opt() << Opt();
    QTest::newRow("end below start") << qint64(100) << Opt(90) << Opt(0);
    // The true difference is larger than a qint64 can hold, so the largest value is expected. The
    // row after it has the same problem downwards and ends at 0, as for any end below the start.
    QTest::newRow("past the top") << kInt64Min << Opt(std::numeric_limits<qint64>::max())
                                  << Opt(std::numeric_limits<qint64>::max());
    QTest::newRow("past the bottom")
        << std::numeric_limits<qint64>::max() << Opt(kInt64Min) << Opt(0);
  }
  void drivenKilometres() {
    QFETCH(qint64, start);
    QFETCH(Opt, end);
    QFETCH(Opt, driven);
    // The leading colons are needed: inside the class the plain name means this test slot and
    // hides the function under test.
    QCOMPARE(::drivenKilometres(start, end), driven);
  }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(DashboardRulesTest)
#include "tst_dashboardrules.moc"
