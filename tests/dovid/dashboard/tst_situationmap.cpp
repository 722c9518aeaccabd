/*
 * Checks the dashboard's situation map from its rules up to the whole panel. The first tests call
 * plain functions that sort trips into positions and waiting trips, work out the area to show and
 * word the status. The later ones put widgets on screen, feed a LiveTripStore from a fake service
 * and look at which map, count and status chip appear. The panel shows a live map while a trip has
 * a position and a still map otherwise. The area last seen passes between them through QSettings,
 * which is why the settings are emptied before each test.
 */
#include "accounts.h"
#include "designkit/console.h"
#include "dovid/dashboard/situationmappanel.h"
#include "dovid/livemap/fleetlivemap.h"
#include "dovid/livemap/livetripfixtures.h"
#include "dovid/livemap/situationmap.h"
#include "dovid/livetripdata/livetripstore.h"
#include "fakeservice.h"
#include "platform/map/geo.h"
#include "platform/map/mapview.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

using MapCoordinates = QList<MapCoordinate>;
// Lets an optional number be a column of the data tables, so a missing coordinate can be a test
// value like the others.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// A fixed present keeps the texts for "today" and "yesterday" stable. Berlin is at UTC+1 on this
// day, so 06:45Z reads 07:45.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0), kBerlin);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The keys are spelled out here so the tests can check what is really stored. Changing them in the
// application would lose the area users already have.
const QString kLatitudeKey = QStringLiteral("dashboardSituationMap.lastLatitude");
const QString kLongitudeKey = QStringLiteral("dashboardSituationMap.lastLongitude");
const QString kSpanKey = QStringLiteral("dashboardSituationMap.lastSpanMeters");

// Both coordinates are optional and separate, so a trip with only one of them can be built as
// well.
LiveTrip trip(qint64 id, std::optional<double> latitude, std::optional<double> longitude,
              const QString &status = QStringLiteral("waiting")) {
  return liveTrip(id, std::nullopt, std::nullopt, latitude, longitude, status);
}

// A trip as the service lists it; without coordinates it has no location.
QJsonObject liveTripJson(qint64 id, std::optional<double> latitude = std::nullopt,
                         std::optional<double> longitude = 11.5) {
  // Passing only a latitude is enough for a position, since the longitude defaults to 11.5.
  // Vehicle numbers start above 100, so trip 3 has vehicle 103 and the two ids can't be mixed up
  // unnoticed.
  QJsonObject object{{"trip_id", id},
                     {"vehicle", QJsonObject{{"id", 100 + id},
                                             {"name", QStringLiteral("Wagen %1").arg(id)},
                                             {"license_plate", QStringLiteral("M-TK %1").arg(id)}}},
                     {"started_at", "2025-03-05 07:45:00"},
                     {"status", latitude ? "live" : "waiting"}};
  // The latitude decides whether there is a location at all. With a latitude but an empty
  // longitude the object is sent with a null in it.
  if (latitude)
    object.insert("location",
                  QJsonObject{{"latitude", *latitude},
                              {"longitude", longitude ? QJsonValue(*longitude) : QJsonValue()},
                              {"age_seconds", 5}});
  return object;
}

// A missing key gives NaN, which equals none of the numbers the tests expect, so a value that was
// not written can't pass as 0.
double storedNumber(const QString &key) {
  return QSettings().value(key, kNaN).toDouble();
}

// Turns a colour into a word so that a failed comparison can be read in the log.
QString colourName(const std::optional<ThemeColor> &colour) {
  if (!colour) return QStringLiteral("none");
  const QList<std::pair<QString, const ThemeColor *>> known{
      {QStringLiteral("green"), &AppTheme::Colors::green()},
      {QStringLiteral("orange"), &AppTheme::Colors::orange()},
      {QStringLiteral("secondary"), &AppTheme::Colors::secondary()}};
  // Colours count as equal only if they match in light and in dark mode; two tokens could share
  // one of the two.
  for (const auto &[name, token] : known)
    if (token->resolve(Appearance::light) == colour->resolve(Appearance::light) &&
        token->resolve(Appearance::dark) == colour->resolve(Appearance::dark))
      return name;
  return QStringLiteral("other");
}

} // namespace

// Every slot works with the same service and network manager. What a test changes on the service
// stays there until init() or the test itself takes it back.
class SituationMapTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // The open trips' answers are kept back until the test releases them.
  bool m_holdLiveTrips = false;

  // Changes only what the service will answer; a store sees the new list at its next refresh.
  void listTrips(const QJsonArray &trips) {
    m_service.state("livetrips") = QJsonObject{{"live_trips", trips}};
  }
  // Returns after the first list has come, so a panel built on this store starts with trips and
  // skips its loading state.
  std::unique_ptr<LiveTripStore> loadedStore(const QJsonArray &trips) {
    listTrips(trips);
    auto store = std::make_unique<LiveTripStore>(m_network);
    QCoro::waitFor(store->refresh());
    return store;
  }
  // Stands for one round of polling: the service gets a new list and the store fetches it before
  // this returns.
  void publish(LiveTripStore &store, const QJsonArray &trips) {
    listTrips(trips);
    QCoro::waitFor(store.refresh());
  }
  // Writes the keys directly, as an earlier run of the application would have left them.
  static void storeArea(double latitude, double longitude, double span) {
    QSettings settings;
    settings.setValue(kLatitudeKey, latitude);
    settings.setValue(kLongitudeKey, longitude);
    settings.setValue(kSpanKey, span);
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // QSettings finds its storage by these two names. They must be set before the first access,
    // and being the test's own, they keep clear() away from the application's settings.
    QCoreApplication::setOrganizationName(QStringLiteral("TelmokarSituationMapTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_situationmap"));
    QVERIFY(fake::serveDemoFleet(m_service));
    // Runs for each answer to the live trips request. An answer already held for another reason
    // stays held, and the flag is read at answering time, so a test can switch it between
    // requests.
    m_service.alterAnswers(QStringLiteral("/api/live-trips"), [this](fake::Response answer) {
      answer.held = answer.held || m_holdLiveTrips;
      return answer;
    });
  }

  // The flag goes down before held answers are released, so a request left over from an earlier
  // test can finish and none is held back anew.
  void init() {
    m_holdLiveTrips = false;
    m_service.releaseHeld();
    QSettings().clear();
    m_service.clearReceived();
    // The expected texts are German, whatever the computer running the tests is set to.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  void cleanupTestCase() { QSettings().clear(); }

  // ---- Rules ----------------------------------------------------------------------------

  void whatCountsAsAPosition_data() {
    QTest::addColumn<std::optional<double>>("latitude");
    QTest::addColumn<std::optional<double>>("longitude");
    QTest::addColumn<bool>("isPosition");
    const std::optional<double> none;
    QTest::newRow("valid") << std::optional(48.1) << std::optional(11.5) << true;
    // A single 0 is a real place: the equator and the prime meridian count.
    QTest::newRow("on the equator") << std::optional(0.0) << std::optional(11.5) << true;
    QTest::newRow("on the prime meridian") << std::optional(48.1) << std::optional(0.0) << true;
    QTest::newRow("edges of the range") << std::optional(-90.0) << std::optional(180.0) << true;
    // Both numbers at 0 stand for a missing fix, not for a place in the sea, so the trip waits.
    QTest::newRow("exactly 0, 0") << std::optional(0.0) << std::optional(0.0) << false;
    QTest::newRow("no location") << none << none << false;
    QTest::newRow("latitude only") << std::optional(48.1) << none << false;
    QTest::newRow("not finite") << std::optional(kNaN) << std::optional(11.5) << false;
    QTest::newRow("latitude out of range") << std::optional(90.5) << std::optional(11.5) << false;
    QTest::newRow("longitude out of range")
        << std::optional(48.1) << std::optional(-181.0) << false;
  }
  void whatCountsAsAPosition() {
    QFETCH(std::optional<double>, latitude);
    QFETCH(std::optional<double>, longitude);
    QFETCH(bool, isPosition);
    // The trip among others: counted and listed in the trips' order, or waiting.
    const QList<LiveTrip> trips{trip(1, 52.52, 13.40), trip(2, latitude, longitude),
                                trip(3, std::nullopt, std::nullopt)};
    // Trip 1 has a position and trip 3 has none, so trip 2 alone decides: two positions and {3}
    // waiting, or one position and {2, 3} waiting.
    const MapCoordinates positions = situationPositions(trips);
    QCOMPARE(positions.size(), isPosition ? 2 : 1);
    QCOMPARE(positions.front(), (MapCoordinate{52.52, 13.40}));
    if (isPosition) QCOMPARE(positions.back(), (MapCoordinate{*latitude, *longitude}));
    QList<qint64> waiting;
    for (const LiveTrip &t : situationWaitingTrips(trips))
      waiting << t.tripID;
    // Each trip falls into exactly one of the two lists, and the waiting ones keep their order.
    QCOMPARE(waiting, isPosition ? QList<qint64>({3}) : QList<qint64>({2, 3}));
  }

  void countText_data() {
    QTest::addColumn<int>("positions");
    QTest::addColumn<QString>("text");
    // German uses the plural for 0 as well; only 1 takes the singular.
    QTest::newRow("none") << 0 << QStringLiteral("0 Positionen");
    QTest::newRow("one") << 1 << QStringLiteral("1 Position");
    QTest::newRow("several") << 12 << QStringLiteral("12 Positionen");
  }
  void countText() {
    QFETCH(int, positions);
    QFETCH(QString, text);
    QCOMPARE(situationCountText(positions), text);
  }

  void signatureRoundsToTwoDecimals_data() {
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("changes");
    QTest::newRow("jitter within 48.12") << 48.1210 << 48.1240 << false;
    // The two values are only 0.0002 degrees apart but round to 48.12 and 48.13. What counts is
    // the rounded value, not the distance moved.
    QTest::newRow("across 48.125") << 48.1249 << 48.1251 << true;
    QTest::newRow("negative, within -33.87") << -33.8712 << -33.8695 << false;
  }
  void signatureRoundsToTwoDecimals() {
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(bool, changes);
    // The second position is the same in both lists, so any difference comes from the first.
    const QString first = situationPositionSignature({{before, 11.5}, {52.52, 13.405}});
    const QString second = situationPositionSignature({{after, 11.5}, {52.52, 13.405}});
    QCOMPARE(first != second, changes);
  }

  void signatureIsTheSameInEveryLocale() {
    // German writes a decimal comma, which would collide with the comma between latitude and
    // longitude.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(situationPositionSignature({{48.1210, 11.5}, {-33.8712, 151.2}}),
             QStringLiteral("48.12,11.50|-33.87,151.20"));
    QCOMPARE(situationPositionSignature({}), QString());
    // The identity rounds the centre to two decimals and the span to whole kilometres: 20400 m
    // becomes 20.
    QCOMPARE(passiveMapIdentity({48.1234, 11.5678}, 20400), QStringLiteral("48.12,11.57,20"));
    QCOMPARE(passiveMapIdentity({51.1657, 10.4515}, 900000), QStringLiteral("51.17,10.45,900"));
  }

  void fleetArea_data() {
    QTest::addColumn<MapCoordinates>("positions");
    QTest::addColumn<MapCoordinate>("center");
    QTest::addColumn<double>("span");
    QTest::newRow("one position: its place, 20 km")
        << MapCoordinates{{48.137, 11.575}} << MapCoordinate{48.137, 11.575} << 20000.0;
    // The 0.045 degrees are about 5 km, and 1.4 times that is 7 km, below the minimum of 20 km.
    QTest::newRow("5 km apart: still 20 km") << MapCoordinates{{48.10, 11.50}, {48.145, 11.50}}
                                             << MapCoordinate{48.1225, 11.50} << 20000.0;
    // The diagonal times 1.4 would be far above the limit, so the span is cut to 900 km while the
    // centre stays the plain middle.
    QTest::newRow("about 1000 km apart: at most 900 km")
        << MapCoordinates{{47.0, 6.0}, {55.0, 15.0}} << MapCoordinate{51.0, 10.5} << 900000.0;
    // One degree of latitude is 111.2 km on the ground; × 1.4.
    QTest::newRow("111 km apart: the diagonal × 1.4")
        << MapCoordinates{{48.0, 11.0}, {49.0, 11.0}} << MapCoordinate{48.5, 11.0} << 155673.0;
    // The ground distance, not degrees: a degree east at 60° north is only 55.6 km.
    QTest::newRow("east-west up north")
        << MapCoordinates{{60.0, 10.0}, {60.0, 11.0}} << MapCoordinate{60.0, 10.5} << 77836.0;
    // The middle of the extremes, not the mean of all positions.
    QTest::newRow("centre of the bounding box")
        << MapCoordinates{{48.0, 11.0}, {48.1, 11.1}, {48.1, 11.1}, {49.0, 12.0}}
        << MapCoordinate{48.5, 11.5} << 186743.0;
  }
  // The centre has to match the table, while the span may differ by up to 5 m because the expected
  // values are rounded to whole metres.
  void fleetArea() {
    QFETCH(MapCoordinates, positions);
    QFETCH(MapCoordinate, center);
    QFETCH(double, span);
    const auto area = fleetAreaOf(positions);
    QVERIFY(area);
    QCOMPARE(area->latitude, center.latitude);
    QCOMPARE(area->longitude, center.longitude);
    QVERIFY2(std::abs(area->spanMeters - span) < 5, qPrintable(QString::number(area->spanMeters)));
  }

  // An empty list has no extremes to take a middle from, so the result is empty rather than an
  // area at 0, 0.
  void noAreaWithoutPositions() { QVERIFY(!fleetAreaOf({})); }

  // The order of choice is the stored area, then this computer's location, then Germany. NaN in
  // the table stands for a coordinate that was not stored.
  void waitingRegion_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("span");
    QTest::addColumn<bool>("hasReference");
    QTest::addColumn<MapCoordinate>("center");
    QTest::addColumn<double>("expectedSpan");
    const MapCoordinate germany{51.1657, 10.4515};
    const MapCoordinate reference{52.52, 13.405};
    const MapCoordinate stored{48.14, 11.58};
    QTest::newRow("fresh installation: Germany")
        << kNaN << kNaN << 0.0 << false << germany << 900000.0;
    QTest::newRow("location known") << kNaN << kNaN << 0.0 << true << reference << 20000.0;
    // Unlike the live page, the fleet's last area wins over this computer's location.
    QTest::newRow("stored area wins over the location")
        << 48.14 << 11.58 << 150000.0 << true << stored << 150000.0;
    // The stored centre is still good without a usable span; the span is then raised to the
    // minimum of 20 km.
    QTest::newRow("stored span below 20 km") << 48.14 << 11.58 << 0.0 << false << stored << 20000.0;
    // Half a centre is no centre. The stored span of 50 km goes with it, so the location gets the
    // usual 20 km.
    QTest::newRow("stored latitude missing")
        << kNaN << 11.58 << 5e4 << true << reference << 20000.0;
    QTest::newRow("stored centre out of range")
        << 95.0 << 11.58 << 5e4 << false << germany << 900000.0;
  }
  void waitingRegion() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, span);
    QFETCH(bool, hasReference);
    QFETCH(MapCoordinate, center);
    QFETCH(double, expectedSpan);
    // The reference repeats the one in the table above; both must change together.
    const SituationRegion region = situationWaitingRegion(
        StoredFleetArea{latitude, longitude, span},
        hasReference ? std::optional<MapCoordinate>(MapCoordinate{52.52, 13.405}) : std::nullopt);
    QCOMPARE(region.center, center);
    QCOMPARE(region.spanMeters, expectedSpan);
  }

  void storedAreaInTheSettings() {
    // Nothing stored yet: no centre, span 0.
    StoredFleetArea area = StoredFleetArea::read();
    QVERIFY(std::isnan(area.latitude) && std::isnan(area.longitude));
    QCOMPARE(area.spanMeters, 0.0);
    QVERIFY(!area.center());

    // The three numbers come back unchanged: nothing is rounded when the area is stored.
    StoredFleetArea{48.14, 11.58, 42000}.write();
    area = StoredFleetArea::read();
    QVERIFY(area.center());
    QCOMPARE(*area.center(), (MapCoordinate{48.14, 11.58}));
    QCOMPARE(area.spanMeters, 42000.0);

    // A value without a number is no value; NaN is never written: its key goes.
    StoredFleetArea{kNaN, 11.0, std::numeric_limits<double>::infinity()}.write();
    QVERIFY(!QSettings().contains(kLatitudeKey));
    QVERIFY(!QSettings().contains(kSpanKey));
    // Each number is handled on its own: the finite longitude is written though its two neighbours
    // were not.
    QCOMPARE(storedNumber(kLongitudeKey), 11.0);
    QSettings().setValue(kSpanKey, QStringLiteral("weit"));
    // Qt reads the text "inf" as a valid number, infinity, so reading must check that a number is
    // finite and not only that the conversion worked.
    QSettings().setValue(kLatitudeKey, QStringLiteral("inf"));
    area = StoredFleetArea::read();
    QVERIFY(std::isnan(area.latitude));
    QCOMPARE(area.longitude, 11.0);
    QCOMPARE(area.spanMeters, 0.0);
  }

  void statusChip_data() {
    QTest::addColumn<bool>("hasLoaded");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<LiveTrip>>("trips");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dot");
    QTest::addColumn<QString>("detail"); // empty: none

    const QString waitingTitle = QStringLiteral("GPS wird initialisiert");
    // Makes a list with a single waiting trip. Only then does the chip tell the start time and the
    // beacon instead of a number of trips.
    auto started = [](const QString &at, std::optional<LiveTripBeacon> beacon = std::nullopt) {
      LiveTrip t = trip(7, std::nullopt, std::nullopt);
      t.startedAt = at;
      t.beacon = beacon;
      return QList<LiveTrip>{t};
    };
    LiveTripBeacon heard;
    heard.id = 3;
    heard.ageSeconds = 30;

    QTest::newRow("loading") << false << QString() << QList<LiveTrip>{}
                             << QStringLiteral("Live-Daten werden geladen") << "none" << QString();
    // The trip with a position makes no difference here: until a list has loaded, an error decides
    // the title.
    QTest::newRow("never loaded, failed")
        << false << QStringLiteral("Serverfehler 500") << QList<LiveTrip>{trip(1, 48.1, 11.5)}
        << QStringLiteral("Live-Daten nicht erreichbar") << "none" << QString();
    QTest::newRow("ready") << true << QString() << QList<LiveTrip>{} << QStringLiteral("Bereit")
                           << "green" << QStringLiteral("Positionen erscheinen bei Fahrtbeginn");
    // After one successful load a failure is left to the tool tip, so a short outage doesn't
    // replace the last known state.
    QTest::newRow("loaded once, failing now: the title stays")
        << true << QStringLiteral("Serverfehler 500") << QList<LiveTrip>{}
        << QStringLiteral("Bereit") << "green"
        << QStringLiteral("Positionen erscheinen bei Fahrtbeginn");
    // Trip 1 has a position and is skipped. The dot follows trip 2, the first one waiting, hence
    // orange although trips 1 and 3 report live.
    QTest::newRow("two waiting, first stale")
        << true << QString()
        << QList<LiveTrip>{trip(1, 48.1, 11.5, "live"),
                           trip(2, std::nullopt, std::nullopt, "stale"),
                           trip(3, std::nullopt, std::nullopt, "live")}
        << waitingTitle << "orange" << QStringLiteral("2 Fahrten warten auf die erste Position");
    QTest::newRow("first waiting reports live")
        << true << QString()
        << QList<LiveTrip>{trip(2, std::nullopt, std::nullopt, "live"),
                           trip(3, std::nullopt, std::nullopt, "stale")}
        << waitingTitle << "green" << QStringLiteral("2 Fahrten warten auf die erste Position");
    // A state without a colour of its own gets the neutral one; the live trip behind it isn't
    // consulted.
    QTest::newRow("unknown state")
        << true << QString()
        << QList<LiveTrip>{trip(2, std::nullopt, std::nullopt, "paused"),
                           trip(3, std::nullopt, std::nullopt, "live")}
        << waitingTitle << "secondary" << QStringLiteral("2 Fahrten warten auf die erste Position");
    QTest::newRow("a trip at 0, 0 waits")
        << true << QString() << QList<LiveTrip>{trip(4, 0.0, 0.0, "waiting"), trip(5, 0.0, 0.0)}
        << waitingTitle << "secondary" << QStringLiteral("2 Fahrten warten auf die erste Position");
    QTest::newRow("every trip has a position")
        << true << QString() << QList<LiveTrip>{trip(1, 48.1, 11.5, "live")} << waitingTitle
        << "none" << QString();
    // The UTC time is turned into Berlin time. It falls on the clock's own day, so the date is
    // left out.
    QTest::newRow("one waiting, started today")
        << true << QString() << started(QStringLiteral("2025-03-05T06:45:00Z")) << waitingTitle
        << "secondary" << QStringLiteral("Fahrt gestartet 07:45 · Beacon-Status unbekannt");
    // This start carries no time zone and is shown with the same 07:45. As the day is not the
    // clock's, the date comes first.
    QTest::newRow("one waiting, started yesterday")
        << true << QString() << started(QStringLiteral("2025-03-04 07:45:00")) << waitingTitle
        << "secondary"
        << QStringLiteral("Fahrt gestartet 04.03.2025, 07:45 · Beacon-Status unbekannt");
    // An unreadable start drops out with its separator, and only the beacon part is left.
    QTest::newRow("one waiting, start unreadable, beacon heard")
        << true << QString() << started(QStringLiteral("gestern früh"), heard) << waitingTitle
        << "secondary" << QStringLiteral("Beacon erkannt");
  }
  void statusChip() {
    QFETCH(bool, hasLoaded);
    QFETCH(QString, error);
    QFETCH(QList<LiveTrip>, trips);
    QFETCH(QString, title);
    QFETCH(QString, dot);
    QFETCH(QString, detail);
    const std::optional<QString> errorMessage =
        error.isEmpty() ? std::nullopt : std::optional<QString>(error);
    // The fixed clock decides what today is, so the result doesn't depend on when the test runs.
    const SituationStatus status =
        situationStatus(hasLoaded, errorMessage, trips, platform::DayClock(kBerlin, kNow));
    QCOMPARE(status.title, title);
    QCOMPARE(colourName(status.dot), dot);
    QCOMPARE(status.detail.value_or(QString()), detail);
    // The line before can't tell a missing detail from an empty one; this one demands that no text
    // means no value.
    QCOMPARE(status.detail.has_value(), !detail.isEmpty());
    // The tool tip carries the error in every state and is empty without one.
    QCOMPARE(status.toolTip, error);
  }

  // ---- Still map ------------------------------------------------------------------------

  void passiveMapIsStillAndRebuiltOnlyForANewPlace() {
    FleetPassiveMap map({48.1210, 11.5}, 20000);
    map.resize(400, 240);
    map.show();
    // The guarded pointer turns null when the view is deleted. That is how the test sees whether a
    // map was kept or replaced.
    QPointer<platform::map::MapView> first = map.mapView();
    QVERIFY(first && !first->isInteractive());
    // Both the widget and its inner view let the mouse through; if one of them took the events,
    // wheel and clicks over the map would stop there.
    QVERIFY(map.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&map);
    QVERIFY(accessible);
    // The still map is decoration: assistive tools find it marked invisible and without children.
    QVERIFY(accessible->state().invisible);
    QCOMPARE(accessible->childCount(), 0);
    const auto shown = first->visibleRegion();
    QVERIFY(std::abs(shown.center.latitude - 48.1210) < 0.001);
    QVERIFY(std::abs(shown.center.longitude - 11.5) < 0.001);

    // Same rounded place and span: the map stays as it is.
    map.setArea({48.1240, 11.5012}, 20400);
    QCOMPARE(map.mapView(), first.data());
    QCOMPARE(map.identity(), QStringLiteral("48.12,11.50,20"));

    // 48.1251 rounds to 48.13 where 48.12 was shown, so the identity changes and the old view is
    // deleted.
    map.setArea({48.1251, 11.5}, 20400);
    QVERIFY(!first); // built anew
    QVERIFY(!map.mapView()->isInteractive());
    QCOMPARE(map.identity(), QStringLiteral("48.13,11.50,20"));
    QPointer<platform::map::MapView> second = map.mapView();
    // The same place with 60 instead of 20 km is a new identity too.
    map.setArea({48.1251, 11.5}, 60000);
    QVERIFY(!second);
    QTRY_VERIFY(std::abs(map.mapView()->visibleRegion().center.latitude - 48.1251) < 0.001);
    // The larger span shows a larger area.
    QVERIFY(map.mapView()->visibleRegion().latitudeSpan > shown.latitudeSpan * 2);
    // A rebuilt map takes the place of the old one; views must not pile up under the widget.
    QCOMPARE(map.findChildren<platform::map::MapView *>().size(), 1);
  }

  // ---- Panel ----------------------------------------------------------------------------

  void freshInstallationThenReady() {
    // This store hasn't fetched anything yet, which is the state right after the application
    // starts.
    LiveTripStore store(m_network);
    int opened = 0;
    DashboardSituationMapPanel panel(store, std::nullopt, [&opened] { ++opened; });
    panel.setClock(platform::DayClock(kBerlin, kNow));
    panel.resize(520, 280);
    panel.show();
    QVERIFY(!panel.liveMap());
    QVERIFY(panel.passiveMap());
    QCOMPARE(panel.passiveMap()->identity(), QStringLiteral("51.17,10.45,900"));
    QCOMPARE(panel.statusChip()->title(), QStringLiteral("Live-Daten werden geladen"));
    QVERIFY(!panel.statusChip()->hasDot());
    QVERIFY(!panel.statusChip()->detail());
    QVERIFY(panel.statusChip()->toolTip().isEmpty());
    // The dash means "not known yet", in contrast to the 0 that follows once an empty list has
    // come.
    QCOMPARE(panel.countText(), QStringLiteral("– Positionen"));

    panel.setReferenceLocation(MapCoordinate{52.5200, 13.4060});
    // The location replaces the view of Germany at once, with 13.4060 rounded to 13.41 and a span
    // of 20 km.
    QCOMPARE(panel.passiveMap()->identity(), QStringLiteral("52.52,13.41,20"));

    publish(store, {});
    QCOMPARE(panel.countText(), QStringLiteral("0 Positionen"));
    QCOMPARE(panel.statusChip()->title(), QStringLiteral("Bereit"));
    QVERIFY(panel.statusChip()->hasDot());
    QCOMPARE(panel.statusChip()->detail().value_or(QString()),
             QStringLiteral("Positionen erscheinen bei Fahrtbeginn"));
    // Neither Germany nor this computer's location may be stored, or it would later pass for the
    // place where the fleet was seen.
    QCOMPARE(QSettings().allKeys(), QStringList()); // nothing to remember

    // The head's link opens the live page.
    auto *link = panel.findChild<ConsoleHeadAction *>();
    QVERIFY(link);
    link->click();
    QCOMPARE(opened, 1);
    QCOMPARE(controlsWithoutName(&panel), QStringList());

    // Once the fleet has been seen somewhere, that area wins over this computer's location.
    storeArea(48.14, 11.58, 150000);
    panel.setReferenceLocation(MapCoordinate{50.0, 8.0});
    QCOMPARE(panel.passiveMap()->identity(), QStringLiteral("48.14,11.58,150"));
  }

  void failingFirstLoadShowsOnTheChip() {
    LiveTripStore store(m_network);
    DashboardSituationMapPanel panel(store, std::nullopt, {});
    panel.show();
    // One scripted failure meets the first refresh, so the store has an error without ever having
    // had a list.
    m_service.scriptNext("GET", QStringLiteral("/api/live-trips"), fake::Response::error(500, "x"));
    QCoro::waitFor(store.refresh());
    QVERIFY(store.errorMessage());
    QCOMPARE(panel.statusChip()->title(), QStringLiteral("Live-Daten nicht erreichbar"));
    QVERIFY(!panel.statusChip()->hasDot());
    QCOMPARE(panel.statusChip()->toolTip(), *store.errorMessage());
  }

  // The head counts the positions of a list that came: while the first list loads and after it
  // failed it reads "–" beside the chip's title, never 0.
  void headCountsOnlyAListThatCame_data() {
    QTest::addColumn<bool>("slow");
    QTest::addColumn<QString>("title");
    QTest::newRow("slow") << true << QStringLiteral("Live-Daten werden geladen");
    QTest::newRow("failing") << false << QStringLiteral("Live-Daten nicht erreichbar");
  }
  void headCountsOnlyAListThatCame() {
    QFETCH(bool, slow);
    QFETCH(QString, title);
    // Two of the three trips have a position, so the count after loading is 2 and can't be
    // confused with the number of trips.
    listTrips({liveTripJson(1, 48.10), liveTripJson(2, 48.20, 11.60), liveTripJson(3)});
    LiveTripStore store(m_network);
    DashboardSituationMapPanel panel(store, std::nullopt, {});
    panel.resize(520, 280);
    panel.show();
    // The flag must be set before the refresh starts, as it is read when the service answers.
    m_holdLiveTrips = slow;
    if (!slow)
      m_service.scriptNext("GET", QStringLiteral("/api/live-trips"),
                           fake::Response::error(500, QStringLiteral("kaputt")));
    // The task is kept, not awaited: the panel has to be looked at while the request is still
    // open.
    QCoro::Task<> first = store.refresh();
    if (slow)
      QTRY_COMPARE(m_service.heldCount(), 1);
    else
      QTRY_VERIFY(store.errorMessage() && !store.isLoading());
    QCOMPARE(panel.statusChip()->title(), title);
    QCOMPARE(panel.countText(), QStringLiteral("– Positionen"));

    m_holdLiveTrips = false;
    // The held answer is what the first task waits for, so it must be released before the wait
    // below.
    m_service.releaseHeld();
    QCoro::waitFor(std::move(first));
    // In the failing case the first task brought no list; the script is used up, and a second
    // refresh gets the real one.
    if (!slow) QCoro::waitFor(store.refresh());
    QVERIFY(store.hasLoaded());
    QCOMPARE(panel.countText(), QStringLiteral("2 Positionen"));
  }

  void contentFollowsThePositions() {
    // The store is loaded before the panel exists, so the panel must take over the present list
    // and not only react to later changes.
    auto store =
        loadedStore({liveTripJson(1, 48.10), liveTripJson(2, 48.20, 11.60), liveTripJson(3)});
    DashboardSituationMapPanel panel(*store, MapCoordinate{52.52, 13.405}, {});
    panel.resize(520, 280);
    panel.show();
    QVERIFY(panel.liveMap());
    QVERIFY(!panel.passiveMap());
    QVERIFY(panel.liveMap()->isVisible());
    // The live map on the dashboard can't be moved; the page behind the head's link is there for
    // that.
    QVERIFY(!panel.liveMap()->isInteractive());
    QCOMPARE(panel.liveMap()->trips().size(), 3); // also the one still waiting
    QCOMPARE(panel.countText(), QStringLiteral("2 Positionen"));
    QCOMPARE(controlsWithoutName(&panel), QStringList());

    publish(*store, {liveTripJson(1, 48.30)});
    QCOMPARE(panel.countText(), QStringLiteral("1 Position"));
    QCOMPARE(panel.liveMap()->trips().size(), 1);

    // The last position went: the still map shows where the fleet was, not this computer.
    publish(*store, {liveTripJson(3)});
    QCOMPARE(panel.countText(), QStringLiteral("0 Positionen"));
    // The live map may take a moment to go, so this waits for it; the still map has to be there by
    // then.
    QTRY_VERIFY(!panel.liveMap());
    QVERIFY(panel.passiveMap());
    QVERIFY(panel.passiveMap()->isVisible());
    // 48.30 comes from the list before. The panel stored it when the position moved, and it wins
    // over the location at 52.52 given above.
    QCOMPARE(panel.passiveMap()->identity(), QStringLiteral("48.30,11.50,20"));
    QCOMPARE(panel.statusChip()->title(), QStringLiteral("GPS wird initialisiert"));
    QCOMPARE(controlsWithoutName(&panel), QStringList());

    // The way back works as well: one position is enough to bring the live map in and remove the
    // still one.
    publish(*store, {liveTripJson(1, 48.10)});
    QVERIFY(panel.liveMap());
    QVERIFY(!panel.passiveMap());
  }

  void remembersTheAreaOnFirstShowAndWhenThePositionsMove() {
    auto store = loadedStore({liveTripJson(1, 48.1210)});
    DashboardSituationMapPanel panel(*store, std::nullopt, {});
    // A panel that is built but not shown leaves no trace in the settings.
    QVERIFY(!QSettings().contains(kLatitudeKey)); // not before it shows
    panel.show();
    QCOMPARE(storedNumber(kLatitudeKey), 48.1210);
    QCOMPARE(storedNumber(kLongitudeKey), 11.5);
    // A single position has no extent, so the minimum of 20 km is stored.
    QCOMPARE(storedNumber(kSpanKey), 20000.0);

    // A marker shows whether the panel writes again.
    QSettings().setValue(kLatitudeKey, 1.0);
    // 48.1240 rounds to 48.12 like 48.1210 before, so the signature is the same and the marker
    // survives.
    publish(*store, {liveTripJson(1, 48.1240)});
    QCOMPARE(storedNumber(kLatitudeKey), 1.0);
    panel.hide();
    panel.show();
    QCOMPARE(storedNumber(kLatitudeKey), 1.0); // only the first show writes

    publish(*store, {liveTripJson(1, 48.1251)});
    // The new signature triggers the write, but what is stored is the exact latitude and not the
    // rounded 48.13.
    QCOMPARE(storedNumber(kLatitudeKey), 48.1251);

    // Two vehicles far apart: the middle between them, 900 km at most.
    publish(*store, {liveTripJson(1, 47.0, 6.0), liveTripJson(2, 55.0, 15.0)});
    QCOMPARE(storedNumber(kLatitudeKey), 51.0);
    QCOMPARE(storedNumber(kLongitudeKey), 10.5);
    QCOMPARE(storedNumber(kSpanKey), 900000.0);

    // A trip at 0, 0 is no position: it neither moves nor widens the area.
    publish(*store, {liveTripJson(1, 48.2, 11.6), liveTripJson(2, 0.0, 0.0)});
    QCOMPARE(storedNumber(kLatitudeKey), 48.2);
    QCOMPARE(storedNumber(kLongitudeKey), 11.6);
    QCOMPARE(storedNumber(kSpanKey), 20000.0);
    QCOMPARE(panel.countText(), QStringLiteral("1 Position"));
    // A second marker: a list without a position must leave the last area alone, since the still
    // map falls back on it.
    QSettings().setValue(kLatitudeKey, 2.0);
    publish(*store, {liveTripJson(2, 0.0, 0.0)});
    QCOMPARE(storedNumber(kLatitudeKey), 2.0);
    QVERIFY(panel.passiveMap());
    QCOMPARE(panel.statusChip()->title(), QStringLiteral("GPS wird initialisiert"));
  }

  void pickingATripSelectsItAndShowsItsRoute() {
    // Each track starts at 48.0 plus a tenth of the trip's id, so trip 2 begins at 48.2 and a
    // route can be told from that of trip 1.
    QJsonObject tracks;
    for (int id = 1; id <= 2; ++id)
      tracks.insert(
          QString::number(id),
          QJsonArray{
              QJsonObject{{"sequence_no", 1}, {"latitude", 48.0 + id / 10.0}, {"longitude", 11.4}},
              QJsonObject{
                  {"sequence_no", 2}, {"latitude", 48.05 + id / 10.0}, {"longitude", 11.45}}});
    m_service.state("trips").insert("locations", tracks);
    auto store = loadedStore({liveTripJson(1, 48.10), liveTripJson(2, 48.20)});
    DashboardSituationMapPanel panel(*store, std::nullopt, {});
    panel.resize(520, 280);
    panel.show();
    FleetLiveMap *map = panel.liveMap();
    QVERIFY(map);
    QVERIFY(map->routeCoordinates().isEmpty());

    // Emitting the map's signal stands for a click on a marker, which would need a drawn map.
    // Entry 1 of the list is trip 2.
    Q_EMIT map->onSelect(store->liveTrips().at(1));
    QCOMPARE(store->selectedTripID(), std::optional<qint64>(2));
    QCOMPARE(map->selectedTripID(), std::optional<qint64>(2));
    // The selection is there at once, but the route comes with a request of its own, so it has to
    // be waited for.
    QTRY_COMPARE(store->routeTripID(), std::optional<qint64>(2));
    QCOMPARE(m_service.receivedFor("GET", QStringLiteral("/api/trips/2/locations")).size(), 1);
    QTRY_VERIFY(!map->routeCoordinates().isEmpty());
    QCOMPARE(map->routeCoordinates().front(), (MapCoordinate{48.2, 11.4}));

    // Another selection without its route yet: no route on the map.
    store->selectTrip(1);
    // No event loop runs between the selection and these checks, so the route of trip 1 can't have
    // arrived. The route of trip 2 must be gone already, or it would be drawn for the wrong trip.
    QCOMPARE(map->selectedTripID(), std::optional<qint64>(1));
    QVERIFY(map->routeCoordinates().isEmpty());
    // The tracks belong to the shared service and init() doesn't remove them.
    m_service.state("trips").remove("locations");
  }

  // The panel must survive its store, as the order in which the two are destroyed isn't fixed.
  void storeMayGoFirst() {
    auto store = loadedStore({liveTripJson(1, 48.10)});
    DashboardSituationMapPanel panel(*store, std::nullopt, {});
    panel.show();
    store.reset();
    // A new location and another show both make the panel update itself, here with no store to
    // ask.
    panel.setReferenceLocation(MapCoordinate{52.52, 13.405});
    panel.hide();
    panel.show();
    // The count keeps its last value instead of falling back to the dash or to 0.
    QCOMPARE(panel.countText(), QStringLiteral("1 Position"));
  }
};

// Widgets are shown here, so the test needs a full GUI application and not just an event loop.
QTEST_MAIN(SituationMapTest)
#include "tst_situationmap.moc"
