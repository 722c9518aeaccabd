#include "dovid/livemap/fleetplacenamestore.h"
#include "fakeservice/fakeservice.h"
#include "fakeservice/routes.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cmath>

namespace {

// One look-up that waits for the test's answer.
class PendingLookUp : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

Q_SIGNALS:
  void done(const platform::ReverseGeocodeAnswer &answer);
};

// A geocoder whose look-ups wait until the test answers them, by index and in any order.
class FakeGeocoder : public QObject, public platform::ReverseGeocoder {
  Q_OBJECT

public:
  QList<std::pair<double, double>> asked;

  QCoro::Task<platform::ReverseGeocodeAnswer> reverseGeocode(double latitude,
                                                             double longitude) override {
    asked.append({latitude, longitude});
    auto *pending = new PendingLookUp(this);
    m_pending.append(pending);
    co_return co_await qCoro(pending, &PendingLookUp::done);
  }

  void answer(int index, const platform::ReverseGeocodeAnswer &answer) {
    PendingLookUp *pending = m_pending.at(index);
    m_pending[index] = nullptr;
    if (pending) Q_EMIT pending->done(answer);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  void answer(int index, std::optional<QString> locality, std::optional<QString> country = {}) {
    answer(index, platform::ReverseGeocodeAnswer{
                      false, {platform::Placemark{locality, country, std::nullopt}}});
  }
  void fail(int index) { answer(index, platform::ReverseGeocodeAnswer{true, {}}); }

  // Ends every look-up still waiting (as a failure), so no coroutine outlives the fake.
  void answerRest() {
    for (int i = 0; i < m_pending.size(); ++i)
      if (m_pending.at(i)) answer(i, platform::ReverseGeocodeAnswer{true, {}});
  }

private:
  QList<PendingLookUp *> m_pending;
};

// A position `meters` north of (48.1, 11.5).
FleetPlaceQuery trip(qint64 id, double meters = 0) {
  return {id, 48.1 + meters / 111194.93, 11.5};
}

} // namespace

class FleetPlaceNameStoreTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void lookUpsStartOnceAndNamesArrive() {
    FakeGeocoder geocoder;
    FleetPlaceNameStore store(geocoder);
    QSignalSpy changed(&store, &FleetPlaceNameStore::placeNamesChanged);
    store.resolve({trip(1), trip(2, 5000), trip(3, 9000)});
    QCOMPARE(geocoder.asked.size(), 3);
    store.resolve({trip(1), trip(2, 5000), trip(3, 9000)}); // all pending
    QCOMPARE(geocoder.asked.size(), 3);
    QCOMPARE(changed.size(), 0);
    geocoder.answer(0, QStringLiteral(" München "), QStringLiteral("Deutschland"));
    geocoder.answer(1, std::nullopt, QStringLiteral("Österreich"));
    geocoder.answer(2, QStringLiteral("  "), QStringLiteral("Deutschland"));
    QCOMPARE(store.placeName(1), std::optional(QStringLiteral("München")));
    QCOMPARE(store.placeName(2), std::optional(QStringLiteral("Österreich")));
    QCOMPARE(store.placeName(3), std::nullopt); // a blank town does not fall back
    QCOMPARE(changed.size(), 2);
    QVERIFY(!store.isPending(3));
  }

  void movesBelow300MetresAreNotLookedUpAgain() {
    FakeGeocoder geocoder;
    FleetPlaceNameStore store(geocoder);
    store.resolve({trip(1)});
    geocoder.answer(0, QStringLiteral("Erding"));
    store.resolve({trip(1, 299)});
    QCOMPARE(geocoder.asked.size(), 1);
    store.resolve({trip(1, 300.5)});
    QCOMPARE(geocoder.asked.size(), 2);
    // A failure keeps the name, and the next look-up waits for another 300 m.
    geocoder.fail(1);
    QCOMPARE(store.placeName(1), std::optional(QStringLiteral("Erding")));
    store.resolve({trip(1, 500)});
    QCOMPARE(geocoder.asked.size(), 2);
  }

  void unusablePositionsStartNothing() {
    FakeGeocoder geocoder;
    FleetPlaceNameStore store(geocoder);
    store.resolve({{1, 91, 10}, {2, 48, std::nan("")}, {3, std::nullopt, 10}, {4, 0, 0}});
    QCOMPARE(geocoder.asked.size(), 1); // (0, 0) is accepted here
    QVERIFY(store.isPending(4));
    geocoder.answerRest();
  }

  void tripsThatLeaveLoseTheirNames() {
    FakeGeocoder geocoder;
    FleetPlaceNameStore store(geocoder);
    QSignalSpy changed(&store, &FleetPlaceNameStore::placeNamesChanged);
    store.resolve({trip(1), trip(2, 5000)});
    geocoder.answer(0, QStringLiteral("A"));
    geocoder.answer(1, QStringLiteral("B"));
    QCOMPARE(changed.size(), 2);
    store.resolve({trip(1), trip(2, 5000)});
    QCOMPARE(changed.size(), 2); // nothing to drop, no notification
    store.resolve({trip(2, 5000)});
    QCOMPARE(changed.size(), 3);
    QCOMPARE(store.placeName(1), std::nullopt);
    // A late answer for a trip that left is stored, and the next call removes it.
    store.resolve({trip(2, 9000)});
    store.resolve({});
    geocoder.answer(2, QStringLiteral("C"));
    QCOMPARE(store.placeName(2), std::optional(QStringLiteral("C")));
    store.resolve({});
    QVERIFY(store.placeNames().isEmpty());
    // Back in the list, trip 1 is looked up afresh: its old position was forgotten.
    store.resolve({trip(1)});
    QCOMPARE(geocoder.asked.size(), 4);
  }

  void aLookUpThatNeverAnswersEndsByItsTimeout() {
    fake::Service service;
    QVERIFY(service.listen());
    fake::registerGeocodingRoutes(service);
    fake::Response hang = fake::Response::json(200, QJsonObject{});
    hang.delayMs = 5000;
    service.scriptNext("GET", QStringLiteral("/geocoding/reverse"), hang);
    QNetworkAccessManager network;
    platform::HttpReverseGeocoder geocoder(
        QUrl(service.baseUrl() + QStringLiteral("/geocoding/reverse")), network);
    geocoder.setTimeout(std::chrono::milliseconds(300));
    geocoder.setMinimumInterval(std::chrono::milliseconds(0));
    FleetPlaceNameStore store(geocoder);
    store.resolve({trip(1)});
    QVERIFY(store.isPending(1));
    QTRY_VERIFY_WITH_TIMEOUT(!store.isPending(1), 3000);
    // 300 m on, the trip is looked up again and gets its name.
    store.resolve({trip(1, 400)});
    QTRY_COMPARE(store.placeName(1), std::optional(QStringLiteral("München")));
  }
};

QTEST_GUILESS_MAIN(FleetPlaceNameStoreTest)
#include "tst_fleetplacenamestore.moc"
