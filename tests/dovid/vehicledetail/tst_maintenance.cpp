/*
 * Checks how open service plans and a vehicle's own service fields become maintenance rows, due
 * figures and short German texts, then how the cards show them. Most cases call plain functions
 * with a vehicle, an optional plan list and a fixed clock, so they need neither widgets nor
 * network. An absent plan list and an empty one are different inputs: the first means that no
 * plans are known yet. The last case runs the cards against a plan store fed by a local fake
 * service.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/vehicledetail/maintenancerows.h"
#include "dovid/vehicledetail/plansections.h"
#include "fakeservice.h"
#include "routes.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QtTest>

// The maintenance rows of the overview and the plan cards of the service tab.
namespace {

// Due dates are offsets from this day, which keeps statuses such as warning or overdue independent
// of the real date.
const QDate kToday(2025, 2, 15);

// Noon in Berlin lies well away from midnight, so the day count cannot tip over to a neighbouring
// date.
platform::DayClock fixedClock() {
  const QTimeZone berlin("Europe/Berlin");
  return platform::DayClock(berlin, QDateTime(kToday, QTime(12, 0), berlin));
}

QString day(int offset) {
  return kToday.addDays(offset).toString(Qt::ISODate);
}

// Builds an open plan for vehicle 7, the id vehicle() uses. The title "Plan <id>" matters to
// planTexts(), where a note is compared with it.
ServicePlanItem plan(qint64 id, std::optional<QString> date, std::optional<qint64> mileage,
                     QString status = QStringLiteral("open")) {
  ServicePlanItem p;
  p.id = id;
  p.vehicleID = 7;
  p.title = QStringLiteral("Plan %1").arg(id);
  p.plannedDate = date;
  p.plannedMileage = mileage;
  p.status = status;
  return p;
}

Vehicle vehicle(qint64 mileage = 50000) {
  Vehicle v;
  v.id = 7;
  v.name = QStringLiteral("Transporter");
  v.currentMileage = mileage;
  return v;
}

// Row ids are "plan-" plus the plan's id, so this list shows both which rows exist and how they
// are sorted.
QStringList idsOf(const QList<MaintenanceRow> &rows) {
  QStringList ids;
  for (const auto &row : rows)
    ids.append(row.id);
  return ids;
}

// Returns the texts of the DesignText labels below root, at any depth and whether or not they are
// visible.
QStringList texts(const QWidget *root) {
  QStringList list;
  for (const DesignText *text : root->findChildren<DesignText *>())
    list.append(text->text());
  return list;
}

} // namespace

// Each slot creates its own plans and vehicles, so the cases do not depend on one another's
// results.
class MaintenanceTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the other slots and points the standard writable locations at test
  // directories, away from the user's own data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // The first three lists are passed in the reverse of the expected order, so leaving the input
  // unsorted would fail. In the first, plan 2 is 50000 - 49000 = 1000 km past its target, while
  // plan 1 is due in 10 days.
  void rowOrder() {
    // Overdue by kilometres and without a date comes before a warning due soon.
    auto rows = maintenanceRows(vehicle(),
                                QList{plan(1, day(10), std::nullopt), plan(2, std::nullopt, 49000)},
                                fixedClock());
    QCOMPARE(idsOf(rows), (QStringList{"plan-2", "plan-1"}));
    QCOMPARE(rows.at(0).status, TelmokarStatus::overdue);
    QCOMPARE(rows.at(1).status, TelmokarStatus::warning);
    // Two warnings: the earlier date first.
    rows = maintenanceRows(vehicle(),
                           QList{plan(1, day(14), std::nullopt), plan(2, day(10), std::nullopt)},
                           fixedClock());
    QCOMPARE(idsOf(rows), (QStringList{"plan-2", "plan-1"}));
    // Same date: a target before none.
    rows = maintenanceRows(
        vehicle(), QList{plan(1, day(10), std::nullopt), plan(2, day(10), 60000)}, fixedClock());
    QCOMPARE(idsOf(rows), (QStringList{"plan-2", "plan-1"}));
    // Only open plans make rows.
    rows = maintenanceRows(vehicle(),
                           QList{plan(1, day(10), std::nullopt, QStringLiteral("done")),
                                 plan(2, day(10), std::nullopt)},
                           fixedClock());
    QCOMPARE(idsOf(rows), QStringList{"plan-2"});
  }

  // Covers the fallbacks of a plan without usable data, then the figures of one with both a date
  // and a distance.
  void planRows() {
    ServicePlanItem zero = plan(3, std::nullopt, 0);
    zero.title = QStringLiteral("  ");
    // A target of 0 counts as no target, so even with a baseline there is no remaining distance
    // and no progress. The blank title falls back to "Service".
    zero.baselineMileage = 10000;
    const auto row = maintenanceRows(vehicle(), QList{zero}, fixedClock()).at(0);
    QCOMPARE(row.title, QStringLiteral("Service"));
    QVERIFY(!row.targetMileage && !row.remainingKilometers && !row.progress);

    // By date, 100 of 200 days have passed; by distance, 50000 - 40000 = 10000 of 20000 km are
    // driven.
    ServicePlanItem measured = plan(4, day(100), 60000);
    measured.baselineDate = day(-100);
    measured.baselineMileage = 40000;
    const auto progressed = maintenanceRows(vehicle(), QList{measured}, fixedClock()).at(0);
    QCOMPARE(progressed.remainingKilometers, std::optional<qint64>(10000));
    QCOMPARE(progressed.progress, std::optional<double>(0.5)); // both candidates 0.5
    QCOMPARE(progressed.status, TelmokarStatus::okay);
    // The cancelled plan is left out; the one without a date or a real target still counts,
    // because only its status matters.
    QCOMPARE(openPlanCount(QList{measured, zero, plan(5, {}, {}, QStringLiteral("cancelled"))}), 2);
    QCOMPARE(openCountText(1), QStringLiteral("1 offen"));
    QCOMPARE(openCountText(3), QStringLiteral("3 offen"));
  }

  // The row made from the vehicle's own fields when no plan list is given.
  void intervalRow() {
    Vehicle v = vehicle(54000);
    v.lastServiceMileage = 40000;
    v.serviceIntervalMileage = 15000;
    // With the stored target at 0, the distance comes from the last service plus the interval:
    // 40000 + 15000 - 54000 = 1000 km. The row's target itself stays unset.
    v.nextServiceMileage = 0;
    v.nextServiceDate = day(60);
    const auto rows = maintenanceRows(v, std::nullopt, fixedClock());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).id, QStringLiteral("auto"));
    QCOMPARE(rows.at(0).title, QStringLiteral("Service (Intervall)"));
    QVERIFY(!rows.at(0).targetMileage);
    QCOMPARE(rows.at(0).remainingKilometers, std::optional<qint64>(1000));
    QCOMPARE(remainingKilometersText(*rows.at(0).remainingKilometers), QStringLiteral("1.000 km"));

    // A plan-driven vehicle without open plans has no interval row.
    v.nextServiceDateSource = QStringLiteral("plan");
    // An empty list means the plans are known and there are none. With the date source set to
    // "plan", the vehicle's own date and interval then produce no row.
    QVERIFY(maintenanceRows(v, QList<ServicePlanItem>{}, fixedClock()).isEmpty());
    // Nothing due at all: no rows.
    QVERIFY(maintenanceRows(vehicle(), std::nullopt, fixedClock()).isEmpty());
  }

  // Negative values read as overdue and lose their sign, zero has its own word, and one day takes
  // the singular form.
  void remainingTexts() {
    QCOMPARE(remainingDaysText(-1), QStringLiteral("1 Tag überfällig"));
    QCOMPARE(remainingDaysText(-2), QStringLiteral("2 Tage überfällig"));
    QCOMPARE(remainingDaysText(0), QStringLiteral("Heute"));
    QCOMPARE(remainingDaysText(1), QStringLiteral("1 Tag"));
    QCOMPARE(remainingDaysText(5), QStringLiteral("5 Tage"));
    QCOMPARE(remainingKilometersText(-1200), QStringLiteral("1.200 km überfällig"));
    QCOMPARE(remainingKilometersText(0), QStringLiteral("Jetzt"));
    QCOMPARE(remainingKilometersText(800), QStringLiteral("800 km"));
  }

  void planTexts() {
    QCOMPARE(planDetailLine(plan(1, QStringLiteral("2026-03-01"), 60000)),
             QStringLiteral("Fällig am 01.03.2026 · Ziel 60.000 km"));
    QCOMPARE(planDetailLine(plan(1, std::nullopt, 60000)), QStringLiteral("Ziel 60.000 km"));
    // A target of 0 is omitted like a missing one, which leaves the line empty.
    QCOMPARE(planDetailLine(plan(1, std::nullopt, 0)), QString());
    // This date is not in ISO form, so it is shown as stored instead of being reformatted or
    // dropped.
    QCOMPARE(planDetailLine(plan(1, QStringLiteral("01.03.2026"), std::nullopt)),
             QStringLiteral("Fällig am 01.03.2026"));
    ServicePlanItem noted = plan(1, {}, {});
    noted.note = QStringLiteral("  Plan 1 ");
    // After trimming, the note equals the title "Plan 1" and would only repeat it, so none is
    // returned. Blank notes are dropped as well.
    QVERIFY(!planNote(noted));
    noted.note = QStringLiteral("   ");
    QVERIFY(!planNote(noted));
    noted.note = QStringLiteral(" Bremsen prüfen ");
    QCOMPARE(planNote(noted), std::optional<QString>(QStringLiteral("Bremsen prüfen")));
  }

  void nextServiceFiguresFollowThePlans() {
    Vehicle v = vehicle();
    v.nextServiceDate = QStringLiteral("2025-12-14");
    v.nextServiceMileage = 45000;
    // No source is set to "plan", so the vehicle's own date and mileage are used even though no
    // plans are given.
    auto figures = nextServiceFigures(v, std::nullopt, std::nullopt);
    QVERIFY(!figures.awaitingPlan);
    QCOMPARE(figures.dueDateText, std::optional<QString>(QStringLiteral("14.12.2025")));
    QCOMPARE(figures.dueMileageText, std::optional<QString>(QStringLiteral("45.000 km")));

    // Marking the mileage alone as plan-driven holds back the date too: until the plans are known,
    // neither figure is shown.
    v.nextServiceMileageSource = QStringLiteral("plan");
    figures = nextServiceFigures(v, std::nullopt, std::nullopt);
    QVERIFY(figures.awaitingPlan);
    QVERIFY(!figures.hasDueFigures());

    // The open plan now supplies the figures. Its target of 0 leaves the mileage empty, and the
    // vehicle's 45000 km does not fill the gap.
    figures = nextServiceFigures(v, QList{plan(9, QStringLiteral("2026-03-01"), 0)}, std::nullopt);
    QVERIFY(figures.openPlan);
    QCOMPARE(figures.dueDateText, std::optional<QString>(QStringLiteral("01.03.2026")));
    QVERIFY(!figures.dueMileageText);
  }

  // The cards over the real plan store and the fake service's demo plans.
  void cardsFollowThePlanStore() {
    fake::Service service;
    QVERIFY(service.listen());
    fake::setUpDemo(service);
    qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
    fake::useDemoFleetKey(service);
    QNetworkAccessManager network;
    // Declared after the network manager and before the cards, so it is destroyed after the cards
    // and before the manager.
    ServicePlanListStore store(network);
    Vehicle v = vehicle();
    // The load below asks for vehicle 101, so the cards must be built for that id instead of the
    // default 7.
    v.id = 101;
    v.nextServiceDateSource = QStringLiteral("plan");

    MaintenanceCard maintenance(store, v, fixedClock());
    // The vehicle is plan-driven and nothing has been loaded, so the maintenance card reports
    // loading, while the planning card already counts "0 offen".
    QVERIFY(texts(&maintenance).contains(QStringLiteral("Serviceplanungen werden geladen …")));
    bool editedNew = false;
    ServicePlanningCard planning(store, v, {[&editedNew] { editedNew = true; }, {}});
    QVERIFY(texts(&planning).contains(QStringLiteral("0 offen")));

    QCoro::waitFor(store.load(101));
    const auto plans = store.plansForVehicle(101);
    QVERIFY(plans);
    // The expected count comes from the store rather than a fixed number. Both checks retry
    // because the cards may update only after the load has finished.
    QTRY_VERIFY(texts(&planning).contains(openCountText(openPlanCount(plans))));
    QTRY_VERIFY(!texts(&maintenance).contains(QStringLiteral("Serviceplanungen werden geladen …")));

    // The action is looked up after the cards have settled, since a pointer taken earlier might
    // belong to content that has since been replaced.
    auto *add = planning.findChild<TelmokarTextAction *>();
    QVERIFY(add);
    QCOMPARE(add->title(), QStringLiteral("Planung hinzufügen"));
    add->click();
    QVERIFY(editedNew);

    // Without an editor the cards offer no edit at all.
    ServicePlanningCard readOnly(store, v, {});
    // The store holds plans by now, so a missing action results from the empty callbacks and not
    // from missing data.
    QVERIFY(!readOnly.findChild<TelmokarTextAction *>());
    NextServiceCard next(store, v, {});
    QVERIFY(!next.findChild<TelmokarTextAction *>());
  }
};

// Creates the application and runs the slots; the .moc include supplies the meta-object code for
// the class defined here.
QTEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
