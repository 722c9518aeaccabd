/*
 * Starts a fake HTTP service, sends look-ups to it through an HttpReverseGeocoder and checks both
 * the decoded answer and the request that arrived. The service and the network manager are shared
 * by the tests: the routes are registered once before the first test, and the recorded requests
 * are cleared before each, so request counts start at zero. The geocoders are local to their
 * tests, so a time-out or interval set in one does not carry over to the next. The last test needs
 * no service and hands bodies straight to the decoder.
 */
#include "fakeservice/fakeservice.h"
#include "fakeservice/routes.h"
#include "platform/reversegeocoder.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTest>

using platform::HttpReverseGeocoder;
using platform::ReverseGeocodeAnswer;

namespace {

// waitFor runs a nested event loop until the coroutine has ended, so network replies and timers of
// this thread are still handled while the test waits.
ReverseGeocodeAnswer lookUp(HttpReverseGeocoder &geocoder, double latitude, double longitude) {
  return QCoro::waitFor(geocoder.reverseGeocode(latitude, longitude));
}

} // namespace

class ReverseGeocoderTest : public QObject {
  Q_OBJECT

  fake::Service m_service;
  // Declared after the service and therefore destroyed before it. The geocoders borrow it by
  // reference and are locals of the tests, so it outlives them.
  QNetworkAccessManager m_network;

  QUrl endpoint() const { return QUrl(m_service.baseUrl() + QStringLiteral("/geocoding/reverse")); }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // When this fails, QtTest runs none of the test functions, so they can rely on a listening
    // service.
    QVERIFY(m_service.listen());
    fake::registerGeocodingRoutes(m_service);
  }
  void init() { m_service.clearReceived(); }

  void resolvesTownAndAddressAsAGermanClient() {
    HttpReverseGeocoder geocoder(endpoint(), m_network);
    const ReverseGeocodeAnswer answer = lookUp(geocoder, 48.14, 11.58);
    QVERIFY(!answer.failed);
    QCOMPARE(answer.placemarks.size(), 1);
    const platform::Placemark &place = answer.placemarks.first();
    // QCOMPARE wants the same type on both sides, so the expected text is wrapped in an optional;
    // an absent locality then fails the comparison instead of being dereferenced.
    QCOMPARE(place.locality, std::optional<QString>(QStringLiteral("München")));
    QCOMPARE(place.country, std::optional<QString>(QStringLiteral("Deutschland")));
    QVERIFY(place.postalAddress);
    QCOMPARE(place.postalAddress->mailingLines(),
             (QStringList{QStringLiteral("Marienplatz 1"), QStringLiteral("80331 München"),
                          QStringLiteral("Deutschland")}));

    QCOMPARE(m_service.received().size(), 1);
    const fake::Request &request = m_service.received().first();
    QVERIFY(request.header("user-agent").startsWith("TELMOKAR-Desk/"));
    QVERIFY(request.header("x-api-key").isEmpty()); // the fleet key never goes to a geocoder
    // Coordinates go out with seven decimals: 48.14 is sent as 48.1400000.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("lat")), QStringLiteral("48.1400000"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("accept-language")),
             QStringLiteral("de-DE,de"));
  }

  // A position without an address gives an empty list with failed unset, so a caller can tell
  // "nothing there" from a look-up that went wrong.
  void noAddressIsNoFailure() {
    HttpReverseGeocoder geocoder(endpoint(), m_network);
    const ReverseGeocodeAnswer answer = lookUp(geocoder, 0, -30); // the Atlantic
    QVERIFY(!answer.failed);
    QVERIFY(answer.placemarks.isEmpty());
  }

  void failures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("server error") << 500 << QByteArray("{}") << 0;
    QTest::newRow("not json") << 200 << QByteArray("<html>") << 0;
    QTest::newRow("no address object") << 200 << QByteArray(R"({"address":"x"})") << 0;
    // The delay of 2000 ms lies above both the 300 ms time-out and the 1500 ms bound in
    // failures(), so waiting for the late answer would fail the row.
    QTest::newRow("never answers in time") << 200 << QByteArray("{}") << 2000;
  }
  void failures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    HttpReverseGeocoder geocoder(endpoint(), m_network);
    geocoder.setTimeout(std::chrono::milliseconds(300));
    fake::Response response = fake::Response::raw(status, body, "application/json");
    response.delayMs = delayMs;
    // Scripted before the look-up starts, because the registered route answers these same
    // coordinates with an address, as the first test shows.
    m_service.scriptNext("GET", QStringLiteral("/geocoding/reverse"), response);
    QElapsedTimer clock;
    clock.start();
    const ReverseGeocodeAnswer answer = lookUp(geocoder, 48.14, 11.58);
    QVERIFY(answer.failed);
    QVERIFY(clock.elapsed() < 1500); // a hanging service ends by the time-out
  }

  void withoutServiceEveryLookUpFails() {
    HttpReverseGeocoder geocoder(QUrl(), m_network);
    QVERIFY(lookUp(geocoder, 48.14, 11.58).failed);
    QVERIFY(m_service.received().isEmpty());
  }

  void atMostOneRequestPerInterval() {
    HttpReverseGeocoder geocoder(endpoint(), m_network);
    geocoder.setMinimumInterval(std::chrono::milliseconds(400));
    QElapsedTimer clock;
    clock.start();
    // A QCoro task starts running when it is called, so all three look-ups are pending before any
    // of them is waited for.
    auto first = geocoder.reverseGeocode(48.14, 11.58);
    auto second = geocoder.reverseGeocode(52.52, 13.40);
    auto third = geocoder.reverseGeocode(53.55, 10.0);
    QCOMPARE(QCoro::waitFor(std::move(third)).placemarks.first().locality,
             std::optional<QString>(QStringLiteral("Hamburg")));
    // With 400 ms between requests the third may leave after 800 ms at the earliest; the bound of
    // 780 allows for timers that fire slightly early.
    QVERIFY2(clock.elapsed() >= 780, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!QCoro::waitFor(std::move(first)).failed);
    QVERIFY(!QCoro::waitFor(std::move(second)).failed);
    QCOMPARE(m_service.received().size(), 3);
  }

  void decodesTheServiceForms_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("locality");
    QTest::addColumn<bool>("hasPostalAddress");
    QTest::newRow("town instead of city")
        << QByteArray(R"({"address":{"town":"Erding","country":"Deutschland"}})") << true << 1
        << QStringLiteral("Erding") << true;
    QTest::newRow("only a country")
        << QByteArray(R"({"address":{"country":"Deutschland"}})") << true << 1 << QString() << true;
    // An address object without members still yields one placemark, but one with neither locality
    // nor postal address.
    QTest::newRow("empty address")
        << QByteArray(R"({"address":{}})") << true << 1 << QString() << false;
    // The service's error object decodes to an empty list, not to a refusal; only the array in the
    // next row is refused.
    QTest::newRow("error answer") << QByteArray(R"({"error":"Unable to geocode"})") << true << 0
                                  << QString() << false;
    QTest::newRow("array") << QByteArray("[]") << false << 0 << QString() << false;
  }
  void decodesTheServiceForms() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    const auto placemarks = platform::decodeReverseGeocodeAnswer(body);
    QCOMPARE(placemarks.has_value(), decodes);
    if (!placemarks) return;
    QFETCH(int, count);
    QFETCH(QString, locality);
    QFETCH(bool, hasPostalAddress);
    QCOMPARE(placemarks->size(), count);
    if (count == 0) return;
    QCOMPARE(placemarks->first().locality.value_or(QString()), locality);
    // An empty expected locality stands for an absent one. The value_or comparison above would
    // also accept a present but empty text, so presence is checked separately.
    QCOMPARE(placemarks->first().locality.has_value(), !locality.isEmpty());
    QCOMPARE(placemarks->first().postalAddress.has_value(), hasPostalAddress);
  }
};

QTEST_MAIN(ReverseGeocoderTest)
#include "tst_reversegeocoder.moc"
