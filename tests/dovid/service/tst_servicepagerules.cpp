/*
 * Table and example tests for the pure rules behind a vehicle service page: which vehicles a
 * filter and a search text keep, how urgent the remaining kilometres are, and the German texts
 * shown. Small vehicles are built in memory, passed through the rule functions, and compared by id
 * or by exact wording. The tests share no state, so they can run in any order. Their expected
 * strings pin number grouping, date format and singular or plural forms, so a change of wording
 * has to be made here too.
 */
#include "dovid/common/texthelpers.h"
#include "dovid/service/servicepagerules.h"

#include <QStandardPaths>
#include <QtTest>

using namespace servicepage;

namespace {
// Sets just the fields the filters and the search need; the remaining members keep their defaults,
// and a test that needs more sets them afterwards. Pass std::nullopt as next for a vehicle without
// a kilometre target.
Vehicle vehicle(qint64 id, const QString &name, const QString &plate, qint64 current,
                std::optional<qint64> next) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  v.currentMileage = current;
  v.nextServiceMileage = next;
  return v;
}

// Reduces a result to its ids in order, so a comparison checks both which vehicles were kept and
// that their order did not change.
QList<qint64> ids(const QList<Vehicle> &vehicles) {
  QList<qint64> out;
  for (const auto &v : vehicles)
    out << v.id;
  return out;
}
} // namespace

class ServicePageRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Test mode redirects QStandardPaths to separate test locations, away from the user's real data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Remaining kilometres decide the filters and the line under the date; dates play no part.
  void kilometreRules_data() {
    QTest::addColumn<std::optional<qint64>>("next");
    QTest::addColumn<bool>("dueSoon");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("urgency");
    // Zero left still counts as due soon, not overdue: 50000 - 50000 = 0.
    QTest::newRow("0 km left") << std::optional<qint64>(50000) << true << false << false
                               << u"noch 0 km"_qs << int(Urgency::orange);
    // Upper edge of the due-soon range, included: 52000 - 50000 = 2000. One kilometre more, in the
    // next row, leaves the filter and loses the orange.
    QTest::newRow("2000 km left") << std::optional<qint64>(52000) << true << false << false
                                  << u"noch 2.000 km"_qs << int(Urgency::orange);
    QTest::newRow("2001 km left") << std::optional<qint64>(52001) << false << false << false
                                  << u"noch 2.001 km"_qs << int(Urgency::secondary);
    // Past the target the sign is dropped and the wording changes: 49999 - 50000 = -1 reads as 1
    // km over. Overdue and due soon exclude each other.
    QTest::newRow("1 km over") << std::optional<qint64>(49999) << false << true << false
                               << u"1 km überfällig"_qs << int(Urgency::red);
    QTest::newRow("no target") << std::optional<qint64>() << false << false << true
                               << u"Kein Intervall"_qs << int(Urgency::secondary);
  }
  void kilometreRules() {
    QFETCH(std::optional<qint64>, next);
    QFETCH(bool, dueSoon);
    QFETCH(bool, overdue);
    QFETCH(bool, missing);
    QFETCH(QString, line);
    QFETCH(int, urgency);
    Vehicle v = vehicle(1, u"A"_qs, u"M-A 1"_qs, 50000, next);
    v.nextServiceDate = u"2020-01-01"_qs; // long past: still only kilometres count
    QVERIFY(keeps(ServiceFilter::all, v));
    QCOMPARE(keeps(ServiceFilter::dueSoon, v), dueSoon);
    QCOMPARE(keeps(ServiceFilter::overdue, v), overdue);
    QCOMPARE(keeps(ServiceFilter::missing, v), missing);
    QCOMPARE(kilometreLine(v).text, line);
    // The table holds the urgency as int, so the enum is cast on both sides.
    QCOMPARE(int(kilometreLine(v).urgency), urgency);
  }

  void searchAndFilterCombine() {
    // One vehicle per state: 100 km left, no target, and 100 km over (200 - 300 = -100).
    const QList<Vehicle> fleet = {vehicle(1, u"Crafter"_qs, u"M-TK 1001"_qs, 100, 200),
                                  vehicle(2, u"Golf"_qs, u"M-TK 1002"_qs, 100, std::nullopt),
                                  vehicle(3, u"Transporter"_qs, u"B-XY 3"_qs, 300, 200)};
    // A search of blanks is treated as no search.
    QCOMPARE(ids(filteredVehicles(fleet, u"   "_qs, ServiceFilter::all)), QList<qint64>({1, 2, 3}));
    // Lower case finds the plate in upper case although the name does not match.
    QCOMPARE(ids(filteredVehicles(fleet, u"m-tk"_qs, ServiceFilter::all)), QList<qint64>({1, 2}));
    QCOMPARE(ids(filteredVehicles(fleet, u"m-tk"_qs, ServiceFilter::missing)), QList<qint64>({2}));
    // The needle is trimmed and matched inside the name regardless of case, so " trans " finds
    // Transporter.
    QCOMPARE(ids(filteredVehicles(fleet, u" trans "_qs, ServiceFilter::overdue)),
             QList<qint64>({3}));
    // Search and filter must both hold: Golf matches by name but has no target, so nothing
    // remains.
    QCOMPARE(ids(filteredVehicles(fleet, u"Golf"_qs, ServiceFilter::overdue)), QList<qint64>());
    QCOMPARE(count(fleet, ServiceFilter::dueSoon), 1);
    QCOMPARE(count(fleet, ServiceFilter::overdue), 1);
    QCOMPARE(count(fleet, ServiceFilter::missing), 1);
  }

  void vehicleTexts() {
    Vehicle v = vehicle(1, u"A"_qs, u"M-A 1"_qs, 0, std::nullopt);
    QCOMPARE(nextServiceValue(v), u"Nicht hinterlegt"_qs);
    QCOMPARE(nextServiceDetail(v), u"Kein Kilometerziel"_qs);
    QCOMPARE(lastServiceValue(v), u"Noch kein Eintrag"_qs);
    QCOMPARE(lastServiceDetail(v), u"Kein Kilometerstand"_qs);
    v.serviceIntervalMileage = 30000;
    // Without a target the interval stands in; once a target is set below, the target takes its
    // place.
    QCOMPARE(nextServiceDetail(v), u"Intervall: 30.000 km"_qs);
    v.nextServiceMileage = 120000;
    v.nextServiceDate = u"2026-03-01"_qs;
    v.lastServiceDate = u""_qs;
    v.lastServiceMileage = 90500;
    QCOMPARE(nextServiceDetail(v), u"bei 120.000 km"_qs);
    QCOMPARE(nextServiceValue(v), u"01.03.2026"_qs);
    QCOMPARE(lastServiceValue(v), QString()); // present but empty: shown as it is
    QCOMPARE(lastServiceDetail(v), u"90.500 km"_qs);
    QCOMPARE(workshopText(v), u"Noch keine Werkstatt hinterlegt"_qs);
    v.authorizedWorkshop = u"  "_qs;
    QCOMPARE(workshopText(v), u"Noch keine Werkstatt hinterlegt"_qs);
    v.authorizedWorkshop = u" Autohaus Huber "_qs;
    QCOMPARE(workshopText(v), u"Autohaus Huber"_qs);
  }

  void countsAndHeaderTexts() {
    QCOMPARE(vehicleCountText(0), u"0 Fahrzeuge"_qs);
    QCOMPARE(vehicleCountText(1), u"1 Fahrzeug"_qs);
    QCOMPARE(vehicleCountText(12), u"12 Fahrzeuge"_qs);
    // An unknown count shows a dash with the plural, which keeps it apart from a real 0.
    QCOMPARE(vehicleCountText(std::nullopt), u"– Fahrzeuge"_qs);
    QCOMPARE(reminderBellToolTip(0), u"Keine Warnmeldungen"_qs);
    QCOMPARE(reminderBellToolTip(1), u"1 Fahrzeug mit Warnmeldung"_qs);
    QCOMPARE(reminderBellToolTip(12), u"12 Fahrzeuge mit Warnmeldungen"_qs);
    // Hour and minute are padded to two digits: 9:05 becomes 09:05.
    QCOMPARE(headerDateText(QDateTime(QDate(2026, 3, 1), QTime(9, 5))), u"01.03.2026 · 09:05"_qs);
  }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(ServicePageRulesTest)
#include "tst_servicepagerules.moc"
