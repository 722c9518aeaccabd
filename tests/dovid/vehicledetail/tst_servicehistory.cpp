/*
 * Checks the service history card and the task that loads history and tires before opening the
 * service entry sheet. Text rules are tested on hand-built records, while the card and the task
 * run against a VehicleStore whose requests the fake service answers. Replies scripted for a path
 * replace the demo data to force a failure, an empty history or a slow answer. The log of received
 * requests then proves what was loaded and in which order, so it is cleared before each test
 * function.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/servicehistorycard.h"
#include "fakeservice.h"
#include "routes.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtTest>
#include <memory>

// The service tab's "SERVICEHISTORIE" and the "Service eintragen" task.
namespace {

ServiceRecord record(qint64 id, std::optional<QString> type, qint64 mileage,
                     std::optional<QString> workshop, std::optional<QString> cost) {
  ServiceRecord r;
  r.id = id;
  r.serviceDate = QStringLiteral("2025-01-10");
  r.serviceType = type;
  r.mileage = mileage;
  r.workshop = workshop;
  if (cost) r.cost = platform::Decimal::parsePlain(*cost);
  return r;
}

// The search goes through all depths and also finds widgets that are waiting for deletion. Right
// after a rebuild the old and the new texts can therefore both be in the list.
QStringList texts(const QWidget *root) {
  QStringList list;
  for (const DesignText *text : root->findChildren<DesignText *>())
    list.append(text->text());
  return list;
}

// Used both to script a reply and to look up requests, so it has to match the path the store asks
// for.
QString historyPath(qint64 id) {
  return QStringLiteral("/api/vehicles/%1/service-history").arg(id);
}

QString tiresPath(qint64 id) {
  return QStringLiteral("/api/vehicles/%1/tires").arg(id);
}

} // namespace

class ServiceHistoryTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }
  // Qt Test runs init before each test function, so request counts start at zero there.
  void init() { m_service.clearReceived(); }

  void recordsAndTexts() {
    const auto shown = serviceHistoryRecords({record(1, QStringLiteral("TÜV / HU"), 1, {}, {}),
                                              record(2, std::nullopt, 1, {}, {}),
                                              record(3, QStringLiteral("Ölwechsel"), 1, {}, {})});
    // The "TÜV / HU" record is left out, while the one without a type counts as service and stays
    // in its place.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).id, 2);
    QCOMPARE(entryCountText(0), QStringLiteral("0 Einträge"));
    QCOMPARE(entryCountText(1), QStringLiteral("1 Eintrag"));
    QCOMPARE(entryCountText(12), QStringLiteral("12 Einträge"));

    // The workshop is trimmed, and a missing cost leaves out the third part altogether.
    QCOMPARE(serviceHistoryDetailLine(record(4, {}, 45000, QStringLiteral(" Werkstatt Nord "), {})),
             QStringLiteral("45.000 km · Werkstatt Nord"));
    const ServiceRecord paid = record(5, {}, 45000, std::nullopt, QStringLiteral("389.90"));
    QCOMPARE(serviceHistoryDetailLine(paid),
             QStringLiteral("45.000 km · Keine Werkstatt · ") + paid.costText());
    QVERIFY(paid.costText().startsWith(QStringLiteral("389,90")));
    // A workshop of blanks counts as none, just like an absent one.
    QCOMPARE(serviceHistoryDetailLine(record(6, {}, 0, QStringLiteral("   "), {})),
             QStringLiteral("Kilometerstand nicht erfasst · Keine Werkstatt"));
  }

  void cardFollowsTheStore() {
    VehicleStore store(m_network);
    int entries = 0;
    ServiceHistoryCard card(store, [&entries] { ++entries; });
    QVERIFY(texts(&card).contains(QStringLiteral("Noch keine Serviceeinträge.")));
    QVERIFY(texts(&card).contains(QStringLiteral("0 Einträge")));
    auto *action = card.findChild<TelmokarTextAction *>();
    QVERIFY(action);
    action->click();
    QCOMPARE(entries, 1);

    QCoro::waitFor(store.loadServiceHistory(101));
    // The expected rows come from the same filter function, so the test does not depend on how
    // many records the demo fleet has.
    const auto shown = serviceHistoryRecords(store.serviceRecords());
    QVERIFY(!shown.isEmpty());
    QTRY_VERIFY(texts(&card).contains(entryCountText(shown.size())));
    QVERIFY(texts(&card).contains(shown.first().displayTitle()));

    // A failed reload keeps the rows below the error line.
    m_service.scriptNext("GET", historyPath(101),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    QCoro::waitFor(store.loadServiceHistory(101));
    // QVERIFY leaves the function when it fails, so the optional is not dereferenced empty below.
    QVERIFY(store.serviceErrorMessage());
    QTRY_VERIFY(
        texts(&card).contains(QStringLiteral("Servicehistorie: ") + *store.serviceErrorMessage()));
    QVERIFY(texts(&card).contains(shown.first().displayTitle()));

    // Without a sheet there is no action.
    ServiceHistoryCard bare(store, {});
    QVERIFY(!bare.findChild<TelmokarTextAction *>());
  }

  // A history that failed before any record came counts nothing: not "0 Einträge" beside the
  // error line; a history that came empty is a true 0.
  void failedFirstLoadCountsNothing() {
    VehicleStore store(m_network);
    ServiceHistoryCard card(store, {});
    m_service.scriptNext("GET", historyPath(101),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    QCoro::waitFor(store.loadServiceHistory(101));
    QVERIFY(store.serviceErrorMessage());
    QTRY_VERIFY(
        texts(&card).contains(QStringLiteral("Servicehistorie: ") + *store.serviceErrorMessage()));
    // The dash stands for an unknown count. A new card appears with it while the old one may still
    // be among the children.
    QVERIFY(texts(&card).contains(QStringLiteral("– Einträge")));
    // The card it replaced goes with the next turn of the event loop.
    QTRY_VERIFY(!texts(&card).contains(QStringLiteral("0 Einträge")));

    // An explicit empty list is needed, since vehicle 101 has records in the demo fleet.
    m_service.scriptNext(
        "GET", historyPath(101),
        fake::Response::json(200, QJsonObject{{QStringLiteral("service_records"), QJsonArray{}}}));
    QCoro::waitFor(store.loadServiceHistory(101));
    QTRY_VERIFY(texts(&card).contains(QStringLiteral("0 Einträge")));
    QVERIFY(texts(&card).contains(QStringLiteral("Noch keine Serviceeinträge.")));
  }

  void serviceEntryLoadsHistoryThenTires() {
    VehicleStore store(m_network);
    QObject page;
    bool opened = false;
    QCoro::waitFor(loadThenOpenServiceEntry(store, &page, 101, [&] {
      // Set before the checks, because a failing QVERIFY returns from the lambda only.
      opened = true;
      // Both lists are at hand when the sheet opens.
      QVERIFY(!store.serviceRecords().isEmpty());
      QVERIFY(!store.tireRecords().isEmpty());
    }));
    QVERIFY(opened);
    const auto &received = m_service.received();
    // Exactly two requests, history before tires; a repeated load would show up here.
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).path, historyPath(101));
    QCOMPARE(received.at(1).path, tiresPath(101));
  }

  // The page goes away while the history loads: nothing more is loaded or opened.
  void serviceEntryStopsWhenThePageGoes() {
    // Both are held by pointer so the test can destroy them while the task is suspended.
    auto store = std::make_unique<VehicleStore>(m_network);
    auto page = std::make_unique<QObject>();
    fake::Response slow = fake::Response::json(200, QJsonObject{{"service_records", QJsonArray{}}});
    // The delay leaves time to destroy the page before the answer arrives.
    slow.delayMs = 300;
    m_service.scriptNext("GET", historyPath(101), slow);
    bool opened = false;
    auto task = loadThenOpenServiceEntry(*store, page.get(), 101, [&opened] { opened = true; });
    // Waiting for the request makes sure the load is under way when the page goes. Without it the
    // task might be stopped before it had asked for anything.
    QTRY_COMPARE(m_service.receivedFor("GET", historyPath(101)).size(), 1);
    page.reset();
    // The task still has to finish without its page; otherwise this wait would not return.
    QCoro::waitFor(std::move(task));
    QVERIFY(!opened);
    QCOMPARE(m_service.receivedFor("GET", tiresPath(101)).size(), 0);

    // And when the page takes its store along.
    page = std::make_unique<QObject>();
    m_service.scriptNext("GET", historyPath(101), slow);
    auto second = loadThenOpenServiceEntry(*store, page.get(), 101, [&opened] { opened = true; });
    // The log is not cleared within a test function, so this is the second history request.
    QTRY_COMPARE(m_service.receivedFor("GET", historyPath(101)).size(), 2);
    page.reset();
    // Now the store is destroyed too while its own load is pending, so the task may not use it
    // again when it resumes.
    store.reset();
    QCoro::waitFor(std::move(second));
    QVERIFY(!opened);
    QCOMPARE(m_service.receivedFor("GET", tiresPath(101)).size(), 0);
  }
};

QTEST_MAIN(ServiceHistoryTest)
#include "tst_servicehistory.moc"
