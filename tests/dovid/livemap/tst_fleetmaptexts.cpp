/*
 * Checks the German texts shown for live trips: plate and driver, status lines, tooltips,
 * accessible names and roster entries, along with the choice of trips that get a pin or a place in
 * an open list. Trips come from the liveTrip fixture and are changed where a case needs it. Blank
 * and missing values are a main subject, because the functions treat them differently: some trim,
 * some fall back to another text and some keep the raw value.
 */
#include "dovid/livemap/fleetmaptrips.h"
#include "dovid/livemap/fleetrostertexts.h"
#include "livetripfixtures.h"

#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

class FleetMapTextsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void plateAndDriverTexts_data() {
    QTest::addColumn<std::optional<QString>>("plate");
    QTest::addColumn<std::optional<QString>>("driver");
    QTest::addColumn<QString>("plateText");
    QTest::addColumn<QString>("plateDriver");
    QTest::addColumn<QString>("subtitle");
    // A cell must have exactly its column's type, so a missing value is a typed optional, not a
    // bare std::nullopt.
    const std::optional<QString> none;
    QTest::newRow("both") << std::optional<QString>(" M-AB 1 ")
                          << std::optional<QString>(" Anna Berg\n") << "M-AB 1"
                          << "M-AB 1 · Anna Berg"
                          << " M-AB 1  · Anna Berg";
    // The subtitle trims the driver but not the plate: two blanks from the plate and one from the
    // separator give the three expected here. A blank driver counts as unknown.
    QTest::newRow("blank plate, blank driver")
        << std::optional<QString>("  ") << std::optional<QString>(" \t") << "Fzg 107"
        << "Fzg 107"
        << "   · Fahrer unbekannt";
    // The number in the fallback text is not the trip id, which is 7.
    QTest::newRow("no plate, no driver") << none << none << "Fzg 107"
                                         << "Fzg 107"
                                         << "Fahrer unbekannt";
    // An empty plate drops out of the subtitle together with its separator, unlike a blank one.
    QTest::newRow("empty plate") << std::optional<QString>("") << std::optional<QString>("Eva")
                                 << "Fzg 107"
                                 << "Fzg 107 · Eva"
                                 << "Eva";
  }
  void plateAndDriverTexts() {
    QFETCH(std::optional<QString>, plate);
    QFETCH(std::optional<QString>, driver);
    QFETCH(QString, plateText);
    QFETCH(QString, plateDriver);
    QFETCH(QString, subtitle);
    const LiveTrip trip = liveTrip(7, plate, driver, 48.1, 11.5);
    QCOMPARE(fleetPlateText(trip), plateText);
    QCOMPARE(fleetPlateDriverText(trip), plateDriver);
    QCOMPARE(fleetRosterSubtitle(trip), subtitle);
  }

  void vehicleNameFallsBackToItsId() {
    LiveTrip trip = liveTrip(12, {}, {}, 48.1, 11.5);
    trip.vehicle.id = 12;
    trip.vehicle.name = QString();
    QCOMPARE(fleetVehicleDisplayName(trip), QStringLiteral("Fahrzeug 12"));
    // Only an empty name falls back; blanks are shown as they are.
    trip.vehicle.name = QStringLiteral("  ");
    QCOMPARE(fleetVehicleDisplayName(trip), QStringLiteral("  "));
  }

  void statusTexts_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<std::optional<double>>("latitude");
    QTest::addColumn<std::optional<qint64>>("age");
    QTest::addColumn<std::optional<QString>>("place");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");
    QTest::addColumn<std::optional<QString>>("staleAge");
    const std::optional<QString> munich = QStringLiteral("München");
    const std::optional<QString> none;
    // 75 s are shown as 1 min, without the remaining seconds.
    QTest::newRow("live, place and age")
        << "live" << std::optional<double>(48.1) << std::optional<qint64>(75) << munich
        << "Live · München · vor 1 min"
        << "Live" << none;
    // Latitude ends at 90, so this position is invalid and its age is dropped; the place is kept.
    QTest::newRow("live at latitude 95: no age")
        << "live" << std::optional<double>(95) << std::optional<qint64>(75) << munich
        << "Live · München"
        << "Live" << none;
    QTest::newRow("stale without place or location")
        << "stale" << std::optional<double>() << std::optional<qint64>() << none
        << "Positionsdaten veraltet"
        << "Positionsdaten veraltet" << none;
    // At 300 s the age overrides the server's word, which it did not at 75 s.
    QTest::newRow("old position is stale whatever the server says")
        << "live" << std::optional<double>(48.1) << std::optional<qint64>(300) << none
        << "Positionsdaten veraltet · vor 5 min"
        << "Positionsdaten veraltet" << std::optional<QString>("vor 5 min");
    // The place passed in is ignored for this status, and for the unknown one below.
    QTest::newRow("waiting never has a detail")
        << "waiting" << std::optional<double>() << std::optional<qint64>() << munich
        << "Warte auf Positionsdaten"
        << "Warte auf Positionsdaten" << none;
    QTest::newRow("unknown state shows the raw text")
        << "paused" << std::optional<double>() << std::optional<qint64>() << munich << "paused"
        << "paused" << none;
    // An empty place must not leave two separators in a row.
    QTest::newRow("empty place is no place")
        << "live" << std::optional<double>(48.1) << std::optional<qint64>(5)
        << std::optional<QString>("") << "Live · vor 5 s"
        << "Live" << none;
  }
  void statusTexts() {
    QFETCH(QString, status);
    QFETCH(std::optional<double>, latitude);
    QFETCH(std::optional<qint64>, age);
    QFETCH(std::optional<QString>, place);
    QFETCH(QString, line);
    QFETCH(QString, word);
    QFETCH(std::optional<QString>, staleAge);
    // Longitude follows latitude, so a trip has either both values or neither.
    const LiveTrip trip =
        liveTrip(1, QStringLiteral("M-A 1"), {}, latitude,
                 latitude ? std::optional<double>(11.5) : std::nullopt, status, age);
    QCOMPARE(fleetTripStatusLineText(trip, place), line);
    QCOMPARE(fleetStatusWord(trip), word);
    QCOMPARE(fleetStaleAgeText(trip), staleAge);
  }

  void markerTooltip() {
    const LiveTrip trip =
        liveTrip(1, QStringLiteral("M-A 1"), {}, std::nullopt, std::nullopt, "waiting");
    QCOMPARE(fleetMarkerTooltip(trip),
             QStringLiteral("M-A 1 · Fahrzeug-1 · Warte auf Positionsdaten"));
  }

  void clusterAndBadgeTexts() {
    // Listed out of order, so the results show that entries are sorted. The cluster tooltip joins
    // them with a middle dot, the accessible name and the nearby tooltip with commas.
    const QList<QString> entries{QStringLiteral("B-X 2"), QStringLiteral("A-Y 1")};
    QCOMPARE(fleetClusterTooltip(entries), QStringLiteral("A-Y 1 · B-X 2"));
    QCOMPARE(fleetClusterAccessibleName(2, entries), QStringLiteral("2 Fahrzeuge: A-Y 1, B-X 2"));
    QCOMPARE(fleetNearbyTooltip(1, {QStringLiteral("M-A 1 · Eva")}),
             QStringLiteral("1 weiteres Fahrzeug in der Nähe: M-A 1 · Eva"));
    QCOMPARE(fleetNearbyTooltip(2, entries),
             QStringLiteral("2 weitere Fahrzeuge in der Nähe: A-Y 1, B-X 2"));
    QCOMPARE(fleetNearbyAccessibleName(1), QStringLiteral("1 weitere Fahrzeuge in der Nähe"));
  }

  void pinsNeedAUsablePosition() {
    // Trip 2 has both values at 0, trip 3 lacks a longitude and trip 4 is past 180. Trip 5 stays:
    // a single 0 is a real position on the equator.
    const QList<LiveTrip> trips{liveTrip(1, {}, {}, 48.1, 11.5), liveTrip(2, {}, {}, 0.0, 0.0),
                                liveTrip(3, {}, {}, 48.1, std::nullopt),
                                liveTrip(4, {}, {}, 48.1, 181.0), liveTrip(5, {}, {}, 0.0, 11.5)};
    QCOMPARE(fleetPinIDs(fleetMapPins(trips)), (QList<qint64>{1, 5}));
  }

  void openListMembersAreSortedAndKeepOnlyPinnedTrips() {
    const QList<LiveTrip> trips{liveTrip(1, QStringLiteral("B-X 2"), {}, 48.1, 11.5),
                                liveTrip(2, QStringLiteral("A-Y 1"), {}, 48.1, 11.5),
                                liveTrip(3, {}, {}, 48.1, 11.5),
                                liveTrip(4, QStringLiteral("A-A 0"), {}, 0.0, 0.0),
                                liveTrip(2, QStringLiteral("Z-Z 9"), {}, 48.1, 11.5)};
    // Trip 4 has no pin, 99 has no trip, and of the two entries with id 2 the first is taken. Trip
    // 3 has no plate and is placed by its fallback text.
    const QList<LiveTrip> members =
        fleetOpenListMembers(trips, fleetMapPins(trips), {1, 2, 3, 4, 99});
    QStringList plates;
    for (const LiveTrip &trip : members)
      plates << fleetPlateText(trip);
    QCOMPARE(plates, (QStringList{"A-Y 1", "B-X 2", "Fzg 103"}));
  }

  void durationAndStartTitle() {
    LiveTrip trip = liveTrip(1, {}, {}, 48.1, 11.5);
    // Without a start time there is nothing to measure, whatever the current time is.
    QCOMPARE(fleetRosterDuration(trip, QDateTime::currentDateTime()), std::nullopt);
    QCOMPARE(fleetRosterStartTitle(trip), std::nullopt);
    trip.startedAt = QStringLiteral("2026-12-16T08:15:00+01:00");
    // Berlin is on winter time in December, one hour ahead of UTC like the start time, so 08:15 to
    // 09:20 is 65 min, or 1 h 5 min.
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 20), QTimeZone("Europe/Berlin"));
    QCOMPARE(fleetRosterDuration(trip, now), QStringLiteral("1 h 5 min"));
    // The locale is passed in so that the time format does not follow the computer's settings.
    QCOMPARE(fleetRosterStartTitle(trip, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("START 08:15"));
    QCOMPARE(fleetRosterPlace(QStringLiteral("  Garching \n")), QStringLiteral("Garching"));
    // Blank text becomes no place rather than an empty one.
    QCOMPARE(fleetRosterPlace(QStringLiteral("  ")), std::nullopt);
  }
};

QTEST_GUILESS_MAIN(FleetMapTextsTest)
#include "tst_fleetmaptexts.moc"
