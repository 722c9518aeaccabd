/*
 * Drives a TripLocationProvider through permission, positioning and reverse geocoding with two
 * hand-operated fakes, and checks what it publishes. A test sets a permission status, requests the
 * location, emits positions or a failure from the positioning fake, then answers the resulting
 * look-up by its index in the geocoder fake. Since the look-up is a coroutine, the event loop is
 * run between the steps before results are compared. The provider holds the geocoder by reference,
 * so it has to be destroyed before the fake geocoder.
 */
#include "dovid/trips/triplocationprovider.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// A positioning service whose answers the test gives by hand.
class FakePositioning : public PositioningService {
  Q_OBJECT

public:
  bool enabled = true;
  LocationAuthorization status = LocationAuthorization::notDetermined;
  // The two counters record that the provider asked and do nothing more. Permission answers come
  // through change(), and positions or failures come from the tests emitting the signals
  // themselves.
  int authorizationRequests = 0;
  int locationRequests = 0;

  bool servicesEnabled() const override { return enabled; }
  LocationAuthorization authorization() const override { return status; }
  void requestWhenInUseAuthorization() override { ++authorizationRequests; }
  void requestLocation() override { ++locationRequests; }

  void change(LocationAuthorization next) {
    // The status is stored before the signal goes out, because a slot that calls authorization()
    // during the emission must already see the new value.
    status = next;
    Q_EMIT authorizationChanged();
  }
};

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
  // Coordinates in the order they were looked up. Entry i belongs to entry i of m_pending, as both
  // lists grow by one in the same call.
  QList<QGeoCoordinate> asked;

  QCoro::Task<platform::ReverseGeocodeAnswer> reverseGeocode(double latitude,
                                                             double longitude) override {
    asked.append(QGeoCoordinate(latitude, longitude));
    auto *pending = new PendingLookUp(this);
    m_pending.append(pending);
    // The coroutine suspends here until done is emitted on this one object, and the signal's
    // argument becomes the returned answer. One object per look-up is what lets the tests answer
    // them out of order.
    co_return co_await qCoro(pending, &PendingLookUp::done);
  }

  void answer(int index, const platform::ReverseGeocodeAnswer &answer) {
    PendingLookUp *pending = m_pending.at(index);
    // The slot is emptied before the emission, so a second answer to the same index does nothing
    // and answerRest skips it. The entry itself stays, which keeps later indexes valid. An index
    // for which no look-up was made is a test error, since at() requires one in range.
    m_pending[index] = nullptr;
    if (pending) Q_EMIT pending->done(answer);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // Ends every look-up still waiting (as a failure), so no coroutine outlives the fake.
  void answerRest() {
    // The size is read again on each round, so a look-up that starts while another is being ended
    // is ended too.
    for (int i = 0; i < m_pending.size(); ++i)
      if (m_pending.at(i)) answer(i, platform::ReverseGeocodeAnswer{true, {}});
  }

private:
  QList<PendingLookUp *> m_pending;
};

// An empty optional stands for a field the geocoder did not give, which differs from a present but
// blank string: the blank locality row below depends on that difference.
platform::Placemark place(std::optional<QString> locality, std::optional<QString> country,
                          std::optional<platform::PostalAddress> address) {
  return {std::move(locality), std::move(country), std::move(address)};
}

// With all four parts filled, the expected text is "Marienplatz 1, 80331 München, Deutschland":
// the parts are joined by commas, except that postal code and city share one.
const platform::PostalAddress kMarienplatz{QStringLiteral("Marienplatz 1"), QStringLiteral("80331"),
                                           QStringLiteral("München"),
                                           QStringLiteral("Deutschland")};

// A successful answer with exactly one placemark. The leading false means no error; failures are
// written as {true, {}} and an empty but successful result as {false, {}}.
platform::ReverseGeocodeAnswer found(platform::Placemark placemark) {
  return {false, {std::move(placemark)}};
}

// Runs the event loop twice, so that work posted while the first pass runs gets another chance to
// be delivered before the test compares anything.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

} // namespace

// QTest stores column values by meta type, so these types are declared ahead of the addColumn and
// QFETCH calls that use them. The macro specializes a Qt template and therefore stands outside the
// unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(platform::ReverseGeocodeAnswer)

class TripLocationProviderTest : public QObject {
  Q_OBJECT

  // Made fresh per case: the provider takes the positioning service as its child.
  FakePositioning *m_positioning = nullptr;
  // Owned by the test, unlike the positioning fake, and deleted in cleanup() after the provider.
  FakeGeocoder *m_geocoder = nullptr;
  TripLocationProvider *m_provider = nullptr;

  void make(LocationAuthorization status, bool enabled = true) {
    cleanup();
    m_positioning = new FakePositioning;
    // Status and switch are set before the provider is constructed, because the status found at
    // creation is the one it publishes first.
    m_positioning->status = status;
    m_positioning->enabled = enabled;
    m_geocoder = new FakeGeocoder;
    m_provider = new TripLocationProvider(m_positioning, *m_geocoder);
  }

  // Authorized, one fix delivered at Munich; the look-up waits for its answer.
  void locateMunich() {
    make(LocationAuthorization::authorizedWhenInUse);
    m_provider->requestCurrentLocation();
    Q_EMIT m_positioning->locationsReceived({QGeoCoordinate(48.137, 11.575)});
    settle();
    QCOMPARE(m_geocoder->asked.size(), 1);
  }

private Q_SLOTS:
  // Test mode points QStandardPaths at separate locations, so a run stays away from the user's own
  // settings and data there.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // QTest runs this slot after each test function and data row, and make() calls it as well, so it
  // has to cope with null pointers. The provider goes first: the failure answers sent by
  // answerRest() then reach no provider, and the coroutines finish while the fake geocoder still
  // exists.
  void cleanup() {
    delete m_provider;
    m_provider = nullptr;
    if (m_geocoder) m_geocoder->answerRest();
    delete m_geocoder;
    m_geocoder = nullptr;
  }

  void requestByStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("locating");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<int>("authorizationRequests");
    QTest::addColumn<int>("locationRequests");
    QTest::addColumn<int>("publishedStatus");
    // The fake reports authorizedWhenInUse here, yet the published status stays at restricted, the
    // value from creation, and both counters stay at 0. The check for disabled services thus comes
    // before the status is read.
    QTest::newRow("services off")
        << int(LocationAuthorization::authorizedWhenInUse) << false << false
        << std::optional<QString>(
               QStringLiteral("Die Ortungsdienste sind auf diesem Computer deaktiviert."))
        << 0 << 0 << int(LocationAuthorization::restricted);
    // The provider already counts as locating while the permission question is open, but asks for
    // no position yet: one authorization request, zero location requests.
    QTest::newRow("not determined asks while in use")
        << int(LocationAuthorization::notDetermined) << true << true << std::optional<QString>()
        << 1 << 0 << int(LocationAuthorization::notDetermined);
    QTest::newRow("restricted")
        << int(LocationAuthorization::restricted) << true << false
        << std::optional<QString>(
               QStringLiteral("Der Standortzugriff ist auf diesem Computer eingeschränkt."))
        << 0 << 0 << int(LocationAuthorization::restricted);
    QTest::newRow("denied") << int(LocationAuthorization::denied) << true << false
                            << std::optional<QString>(
                                   QStringLiteral("Der Standortzugriff wurde abgelehnt."))
                            << 0 << 0 << int(LocationAuthorization::denied);
    QTest::newRow("authorized always")
        << int(LocationAuthorization::authorizedAlways) << true << true << std::optional<QString>()
        << 0 << 1 << int(LocationAuthorization::authorizedAlways);
    QTest::newRow("authorized when in use")
        << int(LocationAuthorization::authorizedWhenInUse) << true << true
        << std::optional<QString>() << 0 << 1 << int(LocationAuthorization::authorizedWhenInUse);
    QTest::newRow("undeterminable") << int(LocationAuthorization::undeterminable) << true << false
                                    << std::optional<QString>(QStringLiteral(
                                           "Der Standortstatus konnte nicht bestimmt werden."))
                                    << 0 << 0 << int(LocationAuthorization::undeterminable);
  }
  void requestByStatus() {
    QFETCH(int, status);
    QFETCH(bool, enabled);
    // The provider publishes the status it was created with; "services off" must keep it.
    make(LocationAuthorization::restricted, enabled);
    // Written directly instead of through change(), so no signal is sent and the provider can
    // learn the new status only from the request itself.
    m_positioning->status = LocationAuthorization(status);
    m_provider->requestCurrentLocation();
    QFETCH(bool, locating);
    QFETCH(std::optional<QString>, message);
    QFETCH(int, authorizationRequests);
    QFETCH(int, locationRequests);
    QFETCH(int, publishedStatus);
    QCOMPARE(m_provider->isLocating(), locating);
    QCOMPARE(m_provider->errorMessage(), message);
    QCOMPARE(m_positioning->authorizationRequests, authorizationRequests);
    QCOMPARE(m_positioning->locationRequests, locationRequests);
    QCOMPARE(int(m_provider->authorizationStatus()), publishedStatus);
  }

  void permissionAnswerAfterTheRequest_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("locating");
    QTest::addColumn<int>("locationRequests");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::newRow("granted fixes without a second call")
        << int(LocationAuthorization::authorizedWhenInUse) << true << 1 << std::optional<QString>();
    QTest::newRow("refused") << int(LocationAuthorization::denied) << false << 0
                             << std::optional<QString>(
                                    QStringLiteral("Der Standortzugriff wurde abgelehnt."));
    QTest::newRow("restricted")
        << int(LocationAuthorization::restricted) << false << 0
        << std::optional<QString>(
               QStringLiteral("Der Standortzugriff ist auf diesem Computer eingeschränkt."));
    // The same status found at the moment of the request gives a message in requestByStatus; as
    // the answer to an open permission question it just ends locating.
    QTest::newRow("other value ends silently")
        << int(LocationAuthorization::undeterminable) << false << 0 << std::optional<QString>();
  }
  void permissionAnswerAfterTheRequest() {
    QFETCH(int, answer);
    make(LocationAuthorization::notDetermined);
    m_provider->requestCurrentLocation();
    QVERIFY(m_provider->isLocating());
    m_positioning->change(LocationAuthorization(answer));
    settle();
    QFETCH(bool, locating);
    QFETCH(int, locationRequests);
    QFETCH(std::optional<QString>, message);
    QCOMPARE(int(m_provider->authorizationStatus()), answer);
    QCOMPARE(m_provider->isLocating(), locating);
    QCOMPARE(m_positioning->locationRequests, locationRequests);
    QCOMPARE(m_provider->errorMessage(), message);
    // A later grant without a pending request only updates the status.
    m_positioning->change(LocationAuthorization::authorizedAlways);
    settle();
    // Compared with the same expected count as before the grant: it stays 1 in the granted row and
    // 0 in the others, so the pending request was used up by the first answer.
    QCOMPARE(m_positioning->locationRequests, locationRequests);
    QCOMPARE(m_provider->authorizationStatus(), LocationAuthorization::authorizedAlways);
  }

  void lastOfSeveralPositionsIsUsed() {
    make(LocationAuthorization::authorizedWhenInUse);
    // Attached before the request, so it would also count a change signalled for the first
    // position. One signal for two positions shows that 50, 8 was never published.
    QSignalSpy moved(m_provider, &TripLocationProvider::currentLocationChanged);
    m_provider->requestCurrentLocation();
    Q_EMIT m_positioning->locationsReceived({QGeoCoordinate(50, 8), QGeoCoordinate(52.52, 13.405)});
    settle();
    QCOMPARE(m_provider->currentLocation(), std::optional(QGeoCoordinate(52.52, 13.405)));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(m_geocoder->asked, QList<QGeoCoordinate>{QGeoCoordinate(52.52, 13.405)});
    QVERIFY(m_provider->isLocating()); // until the look-up answers
  }

  void emptyFixListAndFailures_data() {
    QTest::addColumn<int>("kind"); // 0 empty list, 1 failure, 2 denied failure
    QTest::addColumn<QString>("message");
    QTest::newRow("empty list") << 0
                                << QStringLiteral(
                                       "Der aktuelle Standort konnte nicht bestimmt werden.");
    QTest::newRow("failure") << 1
                             << QStringLiteral(
                                    "Der aktuelle Standort konnte nicht bestimmt werden.");
    QTest::newRow("denied") << 2 << QStringLiteral("Der Standortzugriff ist nicht erlaubt.");
  }
  void emptyFixListAndFailures() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    locateMunich();
    // Completes a first round, so there is a place, name and address that the failing second round
    // could wrongly clear.
    m_geocoder->answer(0, found(place(QStringLiteral("München"), {}, kMarienplatz)));
    settle();
    m_provider->requestCurrentLocation();
    // Kind 1 emits locatingFailed(false) and kind 2 locatingFailed(true); the flag alone selects
    // the "nicht erlaubt" message.
    if (kind == 0)
      Q_EMIT m_positioning->locationsReceived({});
    else
      Q_EMIT m_positioning->locatingFailed(kind == 2);
    settle();
    QVERIFY(!m_provider->isLocating());
    QCOMPARE(m_provider->errorMessage(), std::optional(message));
    // Earlier results stay.
    QCOMPARE(m_provider->currentLocation(), std::optional(QGeoCoordinate(48.137, 11.575)));
    QCOMPARE(m_provider->resolvedPlaceName(), std::optional(QStringLiteral("München")));
    QCOMPARE(m_provider->resolvedAddress(),
             std::optional(QStringLiteral("Marienplatz 1, 80331 München, Deutschland")));
  }

  void geocodingOutcomes_data() {
    QTest::addColumn<platform::ReverseGeocodeAnswer>("answer");
    QTest::addColumn<std::optional<QString>>("placeName");
    QTest::addColumn<std::optional<QString>>("address");
    QTest::addColumn<std::optional<QString>>("message");
    // These match the first answer given in geocodingOutcomes(), so a row that expects them says
    // the second answer left that value untouched.
    const std::optional<QString> earlierName = QStringLiteral("Früher");
    const std::optional<QString> earlierAddress = QStringLiteral("Alte Straße 1");
    QTest::newRow("locality wins over country")
        << found(place(QStringLiteral("  München\n"), QStringLiteral("Deutschland"), kMarienplatz))
        << std::optional(QStringLiteral("München"))
        << std::optional(QStringLiteral("Marienplatz 1, 80331 München, Deutschland"))
        << std::optional<QString>();
    QTest::newRow("country without locality")
        << found(place({}, QStringLiteral("Österreich"),
                       platform::PostalAddress{{}, {}, {}, QStringLiteral("Österreich")}))
        << std::optional(QStringLiteral("Österreich"))
        << std::optional(QStringLiteral("Österreich")) << std::optional<QString>();
    // A placemark with neither field resets the name: "Früher" from the first round becomes an
    // empty optional instead of being kept.
    QTest::newRow("neither gives no name")
        << found(place({}, {}, kMarienplatz)) << std::optional<QString>()
        << std::optional(QStringLiteral("Marienplatz 1, 80331 München, Deutschland"))
        << std::optional<QString>();
    // The locality is present, so it is chosen before trimming: "  " becomes an empty string and
    // the country is not consulted.
    QTest::newRow("blank locality does not fall back")
        << found(place(QStringLiteral("  "), QStringLiteral("Deutschland"), kMarienplatz))
        << std::optional(QString())
        << std::optional(QStringLiteral("Marienplatz 1, 80331 München, Deutschland"))
        << std::optional<QString>();
    // Name and address are updated separately: the name changes to "Erding" while the old address
    // stays, and a message tells the user so.
    QTest::newRow("no postal address keeps the address")
        << found(place(QStringLiteral("Erding"), {}, {})) << std::optional(QStringLiteral("Erding"))
        << earlierAddress
        << std::optional(
               QStringLiteral("Der Standort wurde gefunden, aber nicht als Adresse aufgelöst."));
    QTest::newRow("no placemark") << platform::ReverseGeocodeAnswer{false, {}} << earlierName
                                  << earlierAddress
                                  << std::optional(QStringLiteral(
                                         "Für den Standort wurde keine Adresse gefunden."));
    QTest::newRow("error keeps both")
        << platform::ReverseGeocodeAnswer{true, {}} << earlierName << earlierAddress
        << std::optional(QStringLiteral("Die Adresse konnte nicht ermittelt werden."));
  }
  void geocodingOutcomes() {
    QFETCH(platform::ReverseGeocodeAnswer, answer);
    QFETCH(std::optional<QString>, placeName);
    QFETCH(std::optional<QString>, address);
    QFETCH(std::optional<QString>, message);
    locateMunich();
    m_geocoder->answer(
        0, found(place(QStringLiteral("Früher"), {},
                       platform::PostalAddress{QStringLiteral("Alte Straße 1"), {}, {}, {}})));
    settle();
    QCOMPARE(m_provider->resolvedAddress(), std::optional(QStringLiteral("Alte Straße 1")));
    m_provider->requestCurrentLocation();
    Q_EMIT m_positioning->locationsReceived({QGeoCoordinate(48.2, 11.6)});
    settle();
    // Index 1 is the look-up for 48.2, 11.6; index 0 was answered above to set the earlier values.
    m_geocoder->answer(1, answer);
    settle();
    QVERIFY(!m_provider->isLocating());
    QCOMPARE(m_provider->resolvedPlaceName(), placeName);
    QCOMPARE(m_provider->resolvedAddress(), address);
    QCOMPARE(m_provider->errorMessage(), message);
  }

  void newerLookUpReplacesTheOlder() {
    locateMunich();
    Q_EMIT m_positioning->locationsReceived({QGeoCoordinate(52.52, 13.405)});
    settle();
    QCOMPARE(m_geocoder->asked.size(), 2);
    // The newer look-up is answered first and the older one after it. If the late answer were
    // still accepted, the name would end as "München".
    m_geocoder->answer(1, found(place(QStringLiteral("Berlin"), {}, {})));
    m_geocoder->answer(0, found(place(QStringLiteral("München"), {}, {})));
    settle();
    QCOMPARE(m_provider->resolvedPlaceName(), std::optional(QStringLiteral("Berlin")));
  }

  void answerAfterTheProviderWentChangesNothing() {
    locateMunich();
    delete m_provider;
    // Cleared so that cleanup() does not delete the provider a second time.
    m_provider = nullptr;
    m_geocoder->answer(0, found(place(QStringLiteral("München"), {}, {}))); // must not crash
    settle();
  }

  void addressLines() {
    const auto format = [](platform::PostalAddress address) {
      return TripLocationProvider::formattedAddress(place({}, {}, address));
    };
    // Without a postal address there is no text at all; the locality "X" is not used in its place.
    QCOMPARE(TripLocationProvider::formattedAddress(place(QStringLiteral("X"), {}, {})),
             std::nullopt);
    // Blank lines and outer spaces in the street vanish, leaving "Weg 2", and the empty country
    // adds no trailing comma.
    QCOMPARE(format({QStringLiteral(" Weg 2 \n\n \t"), QStringLiteral("12345"),
                     QStringLiteral("Ort"), QString()}),
             std::optional(QStringLiteral("Weg 2, 12345 Ort")));
    // When all parts are blank the result is an empty optional, not an empty string.
    QCOMPARE(format({QStringLiteral("  "), QString(), QString(), QString()}), std::nullopt);
  }
};

// Starts the tests with a QCoreApplication, which supplies the event loop without needing a
// display. The moc include below is required because the Q_OBJECT classes are defined in this
// source file.
QTEST_GUILESS_MAIN(TripLocationProviderTest)
#include "tst_triplocationprovider.moc"
