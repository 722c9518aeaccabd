/*
 * Checks the texts, order and fallbacks the live trips page takes from plain functions, without a
 * window, store or network. Each test fills a TripSpec, turns it into a LiveTrip with makeTrip and
 * compares what a rule returns with a literal German text, a list of ids or a number. Where a rule
 * needs the time, it is passed in, so results do not depend on when the tests run. Tests with a
 * _data function run once per row.
 */
#include "dovid/livetrips/livetripspagerules.h"
#include "dovid/tripdata/trip.h"

#include <QJsonObject>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// The defaults describe a live trip with a usable position 42 s old, so a test sets just what its
// case is about. Calls such as makeTrip({.age = 500, .speed = -3}) name fields in declaration
// order, so reordering the fields can break them.
struct TripSpec {
  qint64 id = 1;
  QString name = QStringLiteral("Crafter");
  std::optional<QString> plate;
  std::optional<QString> driver;
  std::optional<QString> started;
  QString status = QStringLiteral("live");
  std::optional<double> latitude = 48.1;
  std::optional<qint64> age = 42;
  std::optional<double> speed;
};

// Without a latitude the trip gets no location at all, and age and speed are lost with it. The
// longitude is fixed, so a case spoils the coordinate through the latitude alone: 91 and 95 lie
// outside -90 to 90.
LiveTrip makeTrip(const TripSpec &spec) {
  LiveTrip trip;
  trip.tripID = spec.id;
  trip.vehicle.id = spec.id;
  trip.vehicle.name = spec.name;
  trip.vehicle.licensePlate = spec.plate;
  trip.driverName = spec.driver;
  trip.startedAt = spec.started;
  trip.statusRaw = spec.status;
  if (spec.latitude) {
    LiveTripLocation location;
    location.latitude = spec.latitude;
    location.longitude = 11.5;
    location.ageSeconds = spec.age;
    location.speedKmh = spec.speed;
    trip.location = location;
  }
  return trip;
}

QList<qint64> ids(const QList<LiveTrip> &trips) {
  QList<qint64> result;
  for (const LiveTrip &trip : trips)
    result << trip.tripID;
  return result;
}

const QTimeZone kBerlin("Europe/Berlin");

} // namespace

class LiveTripsPageRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  // NaN and -1 stand for absent values because the columns hold plain numbers; rowTexts turns them
  // back into empty optionals.
  void rowTexts_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("latitude"); // NaN: no location
    QTest::addColumn<qint64>("age");      // -1: none
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("tone");
    const int green = int(LiveDotTone::green), orange = int(LiveDotTone::orange),
              secondary = int(LiveDotTone::secondary);
    // The place is trimmed before it goes between the separators; in the next row a place of
    // blanks counts as none and takes its separator along.
    QTest::newRow("live with place and age") << "live" << 48.1 << qint64(42) << " Berlin "
                                             << "Live · Berlin · vor 42 s" << green;
    QTest::newRow("live without place") << "live" << 48.1 << qint64(42) << "  "
                                        << "Live · vor 42 s" << green;
    QTest::newRow("live alone") << "live" << 48.1 << qint64(-1) << ""
                                << "Live" << green;
    // 300 s are past the limit for a current position: the age reads in minutes (300 / 60 = 5) and
    // the dot goes orange although the status still says live.
    QTest::newRow("stale by age") << "live" << 48.1 << qint64(300) << ""
                                  << "GPS veraltet · vor 5 min" << orange;
    QTest::newRow("waiting, no location") << "waiting" << std::nan("") << qint64(-1) << "Berlin"
                                          << "Warte auf Positionsdaten" << secondary;
    QTest::newRow("unknown status as sent") << "paused" << std::nan("") << qint64(-1) << ""
                                            << "paused" << secondary;
    // An unusable coordinate takes both place and age out of the text, while the dot still follows
    // the status.
    QTest::newRow("latitude 91: status only") << "live" << 91.0 << qint64(5) << "Berlin"
                                              << "Live" << green;
  }
  void rowTexts() {
    QFETCH(QString, status);
    QFETCH(double, latitude);
    QFETCH(qint64, age);
    QFETCH(QString, place);
    QFETCH(QString, detail);
    QFETCH(int, tone);
    TripSpec spec;
    spec.status = status;
    spec.latitude = std::isnan(latitude) ? std::nullopt : std::optional<double>(latitude);
    spec.age = age < 0 ? std::nullopt : std::optional<qint64>(age);
    const LiveTrip trip = makeTrip(spec);
    QCOMPARE(liveRowDetailText(trip, place), detail);
    QCOMPARE(int(liveRowDotTone(trip)), tone);
  }

  void rowNames() {
    TripSpec spec;
    spec.name = QString();
    spec.plate = QStringLiteral("   ");
    spec.driver = QStringLiteral(" \n ");
    const LiveTrip trip = makeTrip(spec);
    QCOMPARE(liveRowVehicleTitle(trip), QStringLiteral("Fahrzeug"));
    QVERIFY(!liveRowPlateText(trip));
    QCOMPARE(liveTripDriverText(trip), QStringLiteral("Fahrer unbekannt"));
    // The plate loses its outer blanks, the title keeps them. A changed spec needs a new makeTrip,
    // because trip holds the values copied earlier.
    spec.plate = QStringLiteral(" M-TK 1 ");
    spec.name = QStringLiteral(" Crafter ");
    QCOMPARE(liveRowPlateText(makeTrip(spec)), QStringLiteral("M-TK 1"));
    QCOMPARE(liveRowVehicleTitle(makeTrip(spec)), QStringLiteral(" Crafter ")); // as received
  }

  void orderAndSearch_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("expected");
    // Trip 2 starts at 06:55 UTC, ahead of 08:10 in Berlin, which is 07:10 UTC. Trips 1 and 70
    // share a start, so the id decides. An unreadable start (3) and a missing one (7) go to the
    // end, again by id.
    QTest::newRow("no query: by start, then by id") << "" << QList<qint64>{2, 1, 70, 3, 7};
    QTest::newRow("blanks only") << "   " << QList<qint64>{2, 1, 70, 3, 7};
    // Trimmed and compared without regard to case, the query is found in the plate of trip 2 and
    // in the driver Abel Kurz of trip 3.
    QTest::newRow("plate and driver") << "  AB " << QList<qint64>{2, 3};
    // A nameless vehicle is searched by the word with its id, and part of the number is enough, so
    // 7 finds 70 as well. Trip 70 comes first because it has a readable start.
    QTest::newRow("display name of a vehicle without name") << "fahrzeug 7" << QList<qint64>{70, 7};
    QTest::newRow("diacritics are not folded") << "muller" << QList<qint64>{};
    QTest::newRow("umlaut") << "MÜLLER" << QList<qint64>{1};
  }
  void orderAndSearch() {
    QFETCH(QString, query);
    QFETCH(QList<qint64>, expected);
    auto trip = [](qint64 id, std::optional<QString> started, QString name,
                   std::optional<QString> plate, std::optional<QString> driver) {
      TripSpec spec;
      spec.id = id;
      spec.started = started;
      spec.name = name;
      spec.plate = plate;
      spec.driver = driver;
      return makeTrip(spec);
    };
    const QList<LiveTrip> trips{
        trip(7, std::nullopt, QString(), std::nullopt, std::nullopt),
        trip(1, "2025-03-05 08:10:00", "Crafter", " M-TK 1 ", "Anna Müller"),
        trip(3, "not a date", "Vito", "M-TK 3", " Abel Kurz "),
        trip(2, "2025-03-05T06:55:00Z", "ID.4", "AB-CD 12", std::nullopt),
        trip(70, "2025-03-05 08:10:00", QString(), std::nullopt, std::nullopt),
    };
    QCOMPARE(ids(filteredLiveTrips(trips, query)), expected);
  }

  void counts() {
    QCOMPARE(liveActiveCountText(5, 5), QStringLiteral("5"));
    // The total comes first, the number that passed the search second; when both are equal the
    // total stands alone.
    QCOMPARE(liveActiveCountText(5, 2), QStringLiteral("2 / 5"));
    QCOMPARE(liveWaitingCountText(1), QStringLiteral("1 Fahrt wartet auf die erste Position"));
    QCOMPARE(liveWaitingCountText(3), QStringLiteral("3 Fahrten warten auf die erste Position"));
    QCOMPARE(liveFinishedCountText(1), QStringLiteral("1 Fahrt"));
    QCOMPARE(liveFinishedCountText(3), QStringLiteral("3 Fahrten"));
    // The count names the rows the card lists, five at the most, so 7 gives 5.
    QCOMPARE(liveFinishedCountText(7), QStringLiteral("5 Fahrten"));
  }

  void checkLine() {
    const QDateTime now(QDate(2025, 3, 5), QTime(10, 0, 12), kBerlin);
    TripSpec young;
    young.age = 5;
    TripSpec old;
    old.id = 2;
    old.age = 90;
    TripSpec nowhere;
    nowhere.id = 3;
    nowhere.latitude = 95; // no coordinate: its age does not count
    nowhere.age = 1;
    // The smallest age with a usable coordinate counts: of 90, 5 and 1 the line takes 5, as the 1
    // belongs to the trip at latitude 95.
    const QList<LiveTrip> trips{makeTrip(old), makeTrip(young), makeTrip(nowhere)};
    QCOMPARE(liveCheckLineText(std::nullopt, now, {}),
             QStringLiteral("Prüfung alle 10 s · Noch nicht aktualisiert"));
    QCOMPARE(liveCheckLineText(now.addSecs(-12), now, trips),
             QStringLiteral("Prüfung alle 10 s · Zuletzt aktualisiert vor 12 s · GPS vor 5 s"));
    // After a failed refresh the positions' age is not this moment's.
    QCOMPARE(
        liveCheckLineText(now.addSecs(-12), now, trips, true),
        QStringLiteral("Prüfung alle 10 s · Zuletzt aktualisiert vor 12 s · GPS nicht verfügbar"));
    // A refresh stamped a little in the future counts as just now.
    QCOMPARE(liveCheckLineText(now.addMSecs(800), now, {}),
             QStringLiteral("Prüfung alle 10 s · Zuletzt aktualisiert vor 0 s"));
  }

  void displayedTripAndRoute() {
    const LiveTrip a = makeTrip({.id = 1}), b = makeTrip({.id = 2});
    // Two trips and no focus leave the choice open, so nothing is displayed. A trip that is alone
    // is displayed without being picked.
    QVERIFY(!liveDisplayedTrip({a, b}, std::nullopt));
    QCOMPARE(liveDisplayedTrip({a}, std::nullopt)->tripID, 1);
    QCOMPARE(liveDisplayedTrip({a, b}, 2)->tripID, 2);
    QCOMPARE(liveDisplayedTrip({a}, 9)->tripID, 1); // the focus left: the only trip

    TripLocationPoint point;
    point.sequenceNo = 4;
    const QList<TripLocationPoint> points{point};
    // The arguments are focus, selection, the trip the points belong to, and the points. Points
    // come back when their trip equals the focus or, without a focus, the selection; this keeps a
    // track still loaded for another trip off the map.
    QCOMPARE(liveMapRoutePoints(std::nullopt, 1, 1, points).size(), 1);
    QCOMPARE(liveMapRoutePoints(2, 1, 1, points).size(), 0); // focus wins over selection
    QCOMPARE(liveMapRoutePoints(2, 1, 2, points).size(), 1);
    QCOMPARE(liveMapRoutePoints(std::nullopt, std::nullopt, 1, points).size(), 0);
  }

  void placeholderRegion_data() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<bool>("hasReference");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("expectedLatitude");
    QTest::addColumn<double>("expectedSpan");
    QTest::newRow("own location wins") << true << 48.0 << 11.0 << 5e6 << 52.5 << 20000.0;
    QTest::newRow("stored, wider") << false << 48.0 << 11.0 << 5e4 << 48.0 << 5e4;
    // The stored span is raised from 10 m to the minimum of 20000 m; the 50000 m in the row above
    // pass unchanged.
    QTest::newRow("stored, at least 20 km") << false << 48.0 << 11.0 << 10.0 << 48.0 << 20000.0;
    // A coordinate that is not a number or out of range drops the stored span too, and a fixed
    // region of 900000 m takes over.
    QTest::newRow("stored NaN") << false << nan << 11.0 << 5e4 << 51.1657 << 900000.0;
    QTest::newRow("stored invalid") << false << 95.0 << 11.0 << 5e4 << 51.1657 << 900000.0;
  }
  void placeholderRegion() {
    QFETCH(bool, hasReference);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, span);
    QFETCH(double, expectedLatitude);
    QFETCH(double, expectedSpan);
    const auto region = livePlaceholderRegion(
        hasReference ? std::optional<MapCoordinate>(MapCoordinate{52.5, 13.4}) : std::nullopt,
        latitude, longitude, span);
    QCOMPARE(region.center.latitude, expectedLatitude);
    QCOMPARE(region.spanMeters, expectedSpan);
  }

  void detailTexts() {
    const QDateTime now(QDate(2025, 3, 5), QTime(10, 10), kBerlin);
    TripSpec spec;
    spec.started = QStringLiteral("2025-03-05 07:55:00");
    spec.speed = 12.5;
    LiveTrip trip = makeTrip(spec);
    QCOMPARE(liveDetailStartText(trip, now), QStringLiteral("07:55"));
    QCOMPARE(liveDetailDurationText(trip, now), QStringLiteral("2 h 15 min"));
    QCOMPARE(liveDetailDurationText(trip, now.addSecs(60)), QStringLiteral("2 h 16 min"));
    bool missing = true;
    // 12.5 is rounded up to 13. The flag starts as true, so the next check fails if the call
    // leaves it untouched.
    QCOMPARE(liveDetailSpeedText(trip, &missing), QStringLiteral("13 km/h"));
    QVERIFY(!missing);
    QCOMPARE(liveGpsDetailText(trip, QStringLiteral(" Hamburg ")),
             QStringLiteral("Live · Hamburg · vor 42 s"));

    trip.startedAt = QStringLiteral("2025-03-04 07:55:00");
    QCOMPARE(liveDetailStartText(trip, now), QStringLiteral("04.03.25 07:55"));
    trip.startedAt = QStringLiteral("gestern");
    QCOMPARE(liveDetailStartText(trip, now), QStringLiteral("—"));
    QCOMPARE(liveDetailDurationText(trip, now), QStringLiteral("—"));

    const LiveTrip waiting = makeTrip({.status = "waiting", .latitude = std::nullopt});
    QCOMPARE(liveGpsDetailText(waiting, QStringLiteral("Hamburg")),
             QStringLiteral("Warte auf Positionsdaten"));
    QCOMPARE(liveDetailSpeedText(waiting, &missing), QStringLiteral("Keine Daten"));
    QVERIFY(missing);
    // 500 s are 8 full minutes and past the limit. A negative speed gives the same text as none,
    // but the flag, still true from the call before, must come back false.
    const LiveTrip stale = makeTrip({.age = 500, .speed = -3});
    QCOMPARE(liveGpsDetailText(stale, std::nullopt),
             QStringLiteral("Positionsdaten veraltet · vor 8 min"));
    QCOMPARE(liveDetailSpeedText(stale, &missing), QStringLiteral("Keine Daten"));
    QVERIFY(!missing); // a speed came, it just cannot be shown
  }

  void routeText() {
    QCOMPARE(liveDetailRouteText(std::nullopt), QStringLiteral("—"));
    Trip trip;
    // The town is what follows the postal code. Where there is none, as in the stopover below, the
    // part before the comma is taken, so Bayern does not appear.
    trip.startLocation = QStringLiteral("Dachauer Straße 412, 80993 München");
    trip.destination = QStringLiteral("Rathausplatz 1, 85521 Ottobrunn");
    QCOMPARE(liveDetailRouteText(trip), QStringLiteral("München → Ottobrunn"));
    trip.stopover = QStringLiteral("Freising, Bayern");
    QCOMPARE(liveDetailRouteText(trip), QStringLiteral("München → Freising → Ottobrunn"));
    trip.stopover.reset();
    trip.destination = QStringLiteral("  ");
    QCOMPARE(liveDetailRouteText(trip), QStringLiteral("München"));
    trip.startLocation.reset();
    QCOMPARE(liveDetailRouteText(trip), QStringLiteral("—"));
  }
};

// Starts a QCoreApplication, so a rule that needs widgets cannot be tested here. The moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(LiveTripsPageRulesTest)
#include "tst_livetripspagerules.moc"
