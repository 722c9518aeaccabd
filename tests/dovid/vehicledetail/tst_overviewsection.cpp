/*
 * Checks how service records and damage reports turn into cost points and activity entries, and
 * that the overview widget follows its store. The free functions get hand-built records and are
 * compared with exact German texts. The widget test loads the history of vehicle 101 through a
 * VehicleStore and reads the result back from the cards. It relies on initTestCase having set up
 * the demo fleet in the fake service, which the whole test object shares.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/overviewsection.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QtTest>

// The overview tab's service costs, recent activities and actions.
namespace {

// The cost is given as text and parsed to a decimal, so 49.99 does not pass through a double.
// Without a cost the field is left alone, which differs from a cost of 0.
ServiceRecord record(qint64 id, const QString &date, std::optional<QString> cost,
                     qint64 mileage = 45000, std::optional<QString> type = std::nullopt) {
  ServiceRecord r;
  r.id = id;
  r.serviceDate = date;
  r.mileage = mileage;
  r.serviceType = type;
  if (cost) r.cost = platform::Decimal::parsePlain(*cost);
  return r;
}

QStringList ids(const QList<TELMOKARServiceCostPoint> &points) {
  QStringList list;
  for (const auto &p : points)
    list.append(p.id);
  return list;
}

} // namespace

class OverviewSectionTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;

private Q_SLOTS:
  void initTestCase() {
    // Test mode sends QStandardPaths to separate directories, so it comes before the service is
    // set up.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  void costPoints() {
    // Seven records give four points, oldest first: 3 has an impossible date, 4 an empty one and 5
    // no cost.
    const auto points = serviceCostPoints({
        record(1, QStringLiteral("2025-03-01"), QStringLiteral("100")),
        record(2, QStringLiteral("2025-01-01"), QStringLiteral("49.99"), 0, QStringLiteral("Öl")),
        record(3, QStringLiteral("2025-02-30"), QStringLiteral("10")), // no such day
        record(4, QString(), QStringLiteral("10")),
        record(5, QStringLiteral("2025-02-01"), std::nullopt), // no cost
        record(99, QStringLiteral("2025-02-10"), QStringLiteral("0")),
        record(100, QStringLiteral("2025-02-10"), QStringLiteral("5")),
    });
    // Records 99 and 100 share a day, yet 100 comes first although it was given second; as text,
    // "real-100" sorts before "real-99".
    QCOMPARE(ids(points), (QStringList{"real-2", "real-100", "real-99", "real-1"}));
    QCOMPARE(points.at(0).serviceType, QStringLiteral("Öl"));
    QCOMPARE(points.at(1).serviceType, QStringLiteral("Service"));
    // A cost of 0 still makes a point. The total is 49.99 + 5 + 0 + 100 = 154.99.
    QCOMPARE(points.at(2).amount, 0.0);
    // The locale's currency text, with its no-break space before the sign.
    QCOMPARE(serviceCostTotal(points), QStringLiteral("154,99\u00a0€"));
    QCOMPARE(serviceCostTotal({}), QStringLiteral("0,00\u00a0€"));
  }

  void activities() {
    // Mileage 0 reads as not recorded, and a missing cost adds nothing to the detail.
    const ActivityEntry free =
        serviceActivity(record(1, QStringLiteral("2025-03-01"), std::nullopt, 0));
    QCOMPARE(free.detail, QStringLiteral("Kilometerstand nicht erfasst"));
    QCOMPARE(free.value, QStringLiteral("01.03.2025"));
    QCOMPARE(free.title, QStringLiteral("Allgemeiner Service"));
    const ActivityEntry paid =
        serviceActivity(record(2, QStringLiteral("2025-03-01"), QStringLiteral("249.5")));
    QCOMPARE(paid.detail, QStringLiteral("45.000 km · 249,50\u00a0€"));

    DamageManagementItem damage;
    damage.id = 3;
    damage.damageType = QStringLiteral("technical");
    damage.status = QStringLiteral("open");
    damage.createdAt = QStringLiteral("2025-03-01 10:15:00");
    const ActivityEntry reported = damageActivity(damage);
    QCOMPARE(reported.id, QStringLiteral("damage-3"));
    QCOMPARE(reported.title, QStringLiteral("Technischer Schaden"));
    QCOMPARE(reported.detail, QStringLiteral("Offen"));
    QCOMPARE(reported.dot, DetailFormat::DetailTint::orange);
    QVERIFY(reported.value.startsWith(QStringLiteral("01.03.2025")));
    // The report's time of day puts it before the record of the same day.
    QCOMPARE(newestFirst({paid, reported}).first().id, QStringLiteral("damage-3"));

    // Records 1 and 3 share a date, so they show whether the sort is stable.
    const auto sorted = newestFirst({serviceActivity(record(1, "2025-01-01", std::nullopt)),
                                     serviceActivity(record(2, "2025-03-01", std::nullopt)),
                                     serviceActivity(record(3, "2025-01-01", std::nullopt))});
    QCOMPARE(sorted.at(0).id, QStringLiteral("service-2"));
    QCOMPARE(sorted.at(1).id, QStringLiteral("service-1")); // equal dates keep their order
    QCOMPARE(sorted.at(2).id, QStringLiteral("service-3"));
    QCOMPARE(activitiesMetaText(5, 12), std::optional<QString>(QStringLiteral("5 von 12")));
    QCOMPARE(activitiesMetaText(0, 0), std::nullopt);
  }

  // The section follows the store: loading row, then the five newest records and their costs.
  void sectionFollowsTheStore() {
    VehicleStore store(m_network);
    Vehicle vehicle;
    vehicle.id = 101;
    vehicle.name = QStringLiteral("Crafter");
    // The callbacks capture these by reference, so they are declared before the section and
    // outlive it.
    int showAll = 0, removals = 0;
    bool deleting = false;
    OverviewActions actions;
    actions.showAllActivities = [&showAll] { ++showAll; };
    actions.requestRemoval = [&removals] { ++removals; };
    actions.isDeleting = [&deleting] { return deleting; };
    OverviewSection section(store, nullptr, vehicle, actions);
    section.resize(1100, 900);
    section.show();
    QVERIFY(section.isWide());

    QCoro::waitFor(store.loadServiceHistory(101));
    QVERIFY(!store.serviceRecords().isEmpty());
    const qsizetype total = store.serviceRecords().size();
    QTRY_VERIFY(section.activitiesCard());
    const auto separators = section.activitiesCard()->findChildren<DashboardListSeparator *>();
    // Separators stand between rows, so n rows have n - 1 of them: twelve records show five rows
    // and four separators. The check for an empty list above keeps the expected count from being
    // -1.
    QCOMPARE(separators.size(), std::min<qsizetype>(total, 5) - 1);

    // Neither history nor trips wired: only the removal is offered.
    QCOMPARE(section.actionsCard()->findChildren<TelmokarTextAction *>().size(), 0);
    auto *remove = section.actionsCard()->findChild<QAbstractButton *>();
    QVERIFY(remove);
    QCOMPARE(remove->text(), QStringLiteral("Fahrzeug löschen"));
    remove->click();
    QCOMPARE(removals, 1);
    deleting = true;
    // The flag is a plain bool that announces nothing, so the signal makes the section ask
    // isDeleting again. The same button must survive this, as its pointer is used afterwards.
    Q_EMIT store.isLoadingChanged();
    QVERIFY(!remove->isEnabled());

    auto *all = section.activitiesCard()->findChild<ConsoleHeadAction *>();
    QVERIFY(all);
    all->click();
    QCOMPARE(showAll, 1);

    section.resize(500, 1400);
    // The change to the narrow arrangement may need a turn of the event loop, hence the retry.
    QTRY_VERIFY(!section.isWide());
    QVERIFY2(controlsWithoutName(&section).isEmpty(),
             qPrintable(controlsWithoutName(&section).join(", ")));
  }
};

QTEST_MAIN(OverviewSectionTest)
#include "tst_overviewsection.moc"
