/*
 * Checks the fleet search and the rules that derive the window's lists from trips, vehicles and
 * damages, with neither a window nor a network. Small builders fill plain fact structs, a test
 * hands them to a free function, and the answer is compared as ids, German texts and targets.
 * Whatever depends on the day goes through one fixed clock, so today is 10 June 2025 in Berlin
 * whenever the tests run. The default locale set before the first test holds for the whole
 * process, and the expected texts are written for it.
 */
#include "dovid/common/appsection.h"
#include "dovid/common/tripsummaries.h"
#include "dovid/mainwindow/fleetsearch.h"

#include <QTimeZone>
#include <QtTest>

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// The trip dates below are sorted into today and earlier by this moment, so moving it means moving
// them too.
const platform::DayClock kClock(kBerlin, QDateTime(QDate(2025, 6, 10), QTime(15, 0), kBerlin));

// Builds a trip that is still running, since finishedAt stays unset. An omitted start, destination
// or purpose stays nullopt, which is not the same as an empty text. The vehicle id is id % 3, so
// trips 1 and 4 share vehicle 1 and trip 3 gets vehicle 0; tests that depend on the vehicle set it
// themselves.
TripFacts trip(qint64 id, const QString &driver, std::optional<QString> start = {},
               std::optional<QString> destination = {}, std::optional<QString> purpose = {}) {
  TripFacts t;
  t.id = id;
  t.vehicleID = id % 3;
  t.driverName = driver;
  t.startLocation = std::move(start);
  t.destination = std::move(destination);
  t.purpose = std::move(purpose);
  t.startedAt = QStringLiteral("2025-06-10 08:00:00");
  return t;
}

// The plate follows from the id: vehicle 3 carries M-TK 3, which is the subtitle expected of its
// search hit.
VehicleSearchFacts vehicle(qint64 id, const QString &name, std::optional<QString> maker = {}) {
  return {id, name, QStringLiteral("M-TK %1").arg(id), std::move(maker), std::nullopt};
}

// Keeps the order of the results, so one comparison covers which hits appear, how they are ranked
// and that there are no extra ones.
QStringList ids(const QList<FleetSearchResult> &results) {
  QStringList list;
  for (const FleetSearchResult &result : results)
    list << result.id;
  return list;
}

// Builds on trip() and adds an end. The blanks around the driver's name let readinessOrder() see
// that names are trimmed. The start mileage is 1000, so an end mileage of 1042 stands for 42 km.
TripFacts finished(qint64 id, qint64 vehicleID, const QString &start, const QString &end,
                   std::optional<qint64> endMileage = {}) {
  TripFacts t = trip(id, QStringLiteral(" Anna "));
  t.vehicleID = vehicleID;
  t.startedAt = start;
  t.finishedAt = end;
  t.startMileage = 1000;
  t.endMileage = endMileage;
  return t;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class FleetSearchTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    // Sends QStandardPaths to separate test directories, which keeps the user's own settings and
    // data out of the run.
    QStandardPaths::setTestModeEnabled(true);
    // The window runs in German whatever the system says; times and distances read as there.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  void sectionsRoundTripTheirRawValues() {
    // The count and both ends of the list are pinned, so adding a section or moving the first or
    // last one has to be matched here.
    QCOMPARE(allAppSections().size(), 15);
    QCOMPARE(allAppSections().first(), AppSection::dashboard);
    QCOMPARE(allAppSections().last(), AppSection::settings);
    for (AppSection section : allAppSections())
      QCOMPARE(appSectionFromRawValue(rawValue(section)), std::optional<AppSection>(section));
    // The lookup is exact: another case or a German title gives nullopt, not the nearest section.
    QCOMPARE(appSectionFromRawValue(QStringLiteral("Dashboard")), std::nullopt);
    QCOMPARE(appSectionFromRawValue(QString()), std::nullopt);
    QCOMPARE(appSectionFromRawValue(QStringLiteral("Fahrzeuge")), std::nullopt);
    QCOMPARE(title(AppSection::exports), QStringLiteral("Dokumente"));
    QCOMPARE(title(AppSection::importExport), QStringLiteral("Import / Export"));
    QCOMPARE(title(AppSection::inspection), QStringLiteral("TÜV"));
    QCOMPARE(systemImage(AppSection::dueDates), QStringLiteral("flag.checkered"));
  }

  void matching_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("case") << "BMW"
                          << "bmw" << true;
    // The text ends in a plain e followed by a combining accent, while the query holds the single
    // composed letter. They can match only if both count as the same character.
    QTest::newRow("composed vs decomposed")
        << QStringLiteral("Jose\u0301") << QStringLiteral("José") << true;
    // Case is ignored but accents are not, so a plain e does not find an accented one.
    QTest::newRow("diacritics count") << QStringLiteral("José") << "Jose" << false;
    QTest::newRow("umlaut case") << QStringLiteral("ÜBERFÜHRUNG") << QStringLiteral("überf")
                                 << true;
  }
  void matching() {
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    QCOMPARE(fleetSearchMatches(text, query), matches);
    QVERIFY(!fleetSearchMatches(std::nullopt, query));
  }

  void resultsInOrderWithTheirTexts() {
    FleetSearchInput input;
    // The driver is missing in two ways. For nullopt the title says "Fahrer unbekannt"; an empty
    // name is used as it stands, so the second title begins with the separator.
    input.liveTrips = {{7, QStringLiteral("Golf"), QStringLiteral("M-G 1"), std::nullopt,
                        LiveTripSearchFacts::LiveState::stale, QStringLiteral("live")},
                       {8, QStringLiteral("Golf 2"), std::nullopt, QString(),
                        LiveTripSearchFacts::LiveState::unrecognised, QStringLiteral("paused")}};
    input.vehicles = {vehicle(3, QStringLiteral("Golf Variant")),
                      vehicle(4, QStringLiteral("Passat"))};
    // Trips 1 and 2 share the driver Golfer and become one driver hit with 2 Fahrten. The trips
    // hit counts trip 1 by its start and trip 3 by its purpose. Trip 2 matches by its driver alone
    // and is left out there, so that count is 2 as well.
    input.trips = {
        trip(1, QStringLiteral("Golfer"), QStringLiteral("Golfplatz"), QStringLiteral("Büro")),
        trip(2, QStringLiteral("Golfer")),
        trip(3, QStringLiteral("Eva"), std::nullopt, std::nullopt, QStringLiteral("Golf-Turnier"))};
    const QList<FleetSearchResult> results = fleetSearchResults(QStringLiteral("  Golf \n"), input);
    // Live trips come first, then vehicles, drivers and one combined hit for trips. The id
    // trips-Golf also shows that the query was trimmed before use.
    QCOMPARE(ids(results),
             (QStringList{"live-7", "live-8", "vehicle-3", "driver-Golfer", "trips-Golf"}));
    QCOMPARE(results[0].title, QStringLiteral("Fahrer unbekannt · Golf"));
    QCOMPARE(results[0].subtitle, QStringLiteral("Positionsdaten veraltet"));
    QCOMPARE(results[0].target, (FleetSearchTarget{FleetSearchTarget::Kind::liveTrip, 7, {}}));
    QCOMPARE(results[1].title, QStringLiteral(" · Golf 2"));
    // An unrecognised state has no German wording, so the raw status text is shown.
    QCOMPARE(results[1].subtitle, QStringLiteral("paused"));
    QCOMPARE(results[2].subtitle, QStringLiteral("M-TK 3"));
    QCOMPARE(results[2].actionTitle, QStringLiteral("Fahrzeug öffnen"));
    QCOMPARE(results[3].subtitle, QStringLiteral("2 Fahrten"));
    // A driver hit searches for the full name, not for the Golf that was typed.
    QCOMPARE(results[3].target.searchText, QStringLiteral("Golfer"));
    QCOMPARE(results[4].title, QStringLiteral("Fahrten mit „Golf“"));
    QCOMPARE(results[4].subtitle, QStringLiteral("2 Fahrten (Route oder Zweck)"));
    QCOMPARE(results[4].target,
             (FleetSearchTarget{FleetSearchTarget::Kind::trips, 0, QStringLiteral("Golf")}));
    // A query of blanks is empty once trimmed and finds nothing, rather than matching every entry.
    QVERIFY(fleetSearchResults(QStringLiteral(" \n "), input).isEmpty());
  }

  // The trips page filters by a trip's vehicle too: its hit counts those trips, so opening it
  // shows as many trips as it names.
  void tripsOfAVehicleAsTheTripsPageFindsThem() {
    FleetSearchInput input;
    TripFacts caddy1 =
        trip(1, QStringLiteral("Eva"), QStringLiteral("Lager"), QStringLiteral("Büro"));
    caddy1.vehicleName = QStringLiteral("VW Caddy");
    caddy1.licensePlate = QStringLiteral("M-BH 1021");
    TripFacts caddy2 = caddy1;
    caddy2.id = 2;
    TripFacts other = trip(3, QStringLiteral("Eva"), QStringLiteral("Caddy-Halle"));
    other.vehicleName = QStringLiteral("Sprinter");
    input.trips = {caddy1, caddy2, other, trip(4, QStringLiteral("Jonas"))};
    // The vehicle itself is not among the loaded vehicles.
    QList<FleetSearchResult> results = fleetSearchResults(QStringLiteral("M-BH 1021"), input);
    // Both Caddy trips are found through the plate held by the trip itself.
    QCOMPARE(ids(results), QStringList{"trips-M-BH 1021"});
    QCOMPARE(results.first().subtitle, QStringLiteral("2 Fahrten (Fahrzeug, Route oder Zweck)"));
    results = fleetSearchResults(QStringLiteral("caddy"), input);
    QCOMPARE(ids(results), QStringList{"trips-caddy"});
    // Two trips match by vehicle name and the third by its start, Caddy-Halle. The subtitle
    // mentions Fahrzeug although one of the three matched by route.
    QCOMPARE(results.first().subtitle, QStringLiteral("3 Fahrten (Fahrzeug, Route oder Zweck)"));
    QCOMPARE(results.first().target,
             (FleetSearchTarget{FleetSearchTarget::Kind::trips, 0, QStringLiteral("caddy")}));
    results = fleetSearchResults(QStringLiteral("halle"), input);
    // Here the match comes from the route alone, so Fahrzeug is dropped from the wording, and a
    // count of one takes the singular.
    QCOMPARE(results.first().subtitle, QStringLiteral("1 Fahrt (Route oder Zweck)"));
  }

  void vehiclesMatchByMakerAndTheListIsCut() {
    FleetSearchInput input;
    for (int i = 1; i <= 9; ++i)
      input.vehicles.append(vehicle(i, QStringLiteral("Wagen %1").arg(i), QStringLiteral("BMW")));
    input.trips = {trip(1, QStringLiteral("bmw-Fahrer"))};
    const QList<FleetSearchResult> results = fleetSearchResults(QStringLiteral("bmw"), input);
    // Nine vehicles and one driver match, which makes ten hits. The cut to eight falls on the
    // joined list, so vehicle 9 and the driver are both lost.
    QCOMPARE(results.size(), 8);
    QCOMPARE(results.last().id, QStringLiteral("vehicle-8"));
  }

  void driversInCodePointOrderFourAtMost() {
    FleetSearchInput input;
    for (const char *name : {"anna", "Zora", "Ada", "bea", "Clara", "dana"})
      input.trips.append(trip(1, QString::fromLatin1(name)));
    input.trips.append(trip(2, QStringLiteral("Zora")));
    const QList<FleetSearchResult> results = fleetSearchResults(QStringLiteral("a"), input);
    // Code-point order puts capitals before small letters: Ada, Clara, Zora, anna, bea, dana. The
    // limit of four applies after sorting; taking the first four trips instead would have kept bea
    // and lost Clara.
    QCOMPARE(ids(results).mid(0, 4),
             (QStringList{"driver-Ada", "driver-Clara", "driver-Zora", "driver-anna"}));
    QCOMPARE(results.size(), 5); // the fifth and sixth name are left out; "Start unbekannt" matches
    // Trips are counted per list entry, not per distinct id: six of these seven carry id 1.
    QCOMPARE(results.last().subtitle, QStringLiteral("7 Fahrten (Route oder Zweck)"));
    QCOMPARE(results[2].subtitle, QStringLiteral("2 Fahrten"));
    QCOMPARE(results[0].subtitle, QStringLiteral("1 Fahrt"));
  }

  void unknownRouteEndsMatchTheirPlaceholder() {
    FleetSearchInput input;
    // A blank start counts as unknown, so trip 1 is searched under the placeholder the user sees.
    // Trip 2 has both ends and does not match.
    input.trips = {trip(1, QStringLiteral("Eva"), QStringLiteral("  "), QStringLiteral("Lager")),
                   trip(2, QStringLiteral("Eva"), QStringLiteral("Lager"), QStringLiteral("Büro"))};
    const QList<FleetSearchResult> results = fleetSearchResults(QStringLiteral("unbekannt"), input);
    QCOMPARE(ids(results), QStringList{"trips-unbekannt"});
    QCOMPARE(results.first().subtitle, QStringLiteral("1 Fahrt (Route oder Zweck)"));
  }

  void bellStatus() {
    // The flag raises the level from warning to overdue, but has no effect while the count is 0.
    QCOMPARE(notificationStatus(0, true), TelmokarStatus::neutral);
    QCOMPARE(notificationStatus(2, false), TelmokarStatus::warning);
    QCOMPARE(notificationStatus(2, true), TelmokarStatus::overdue);
  }

  // An invalid QDateTime in the expected column marks a text that must be rejected.
  void timestamps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("iso Z") << "2025-06-10T08:00:00Z"
                           << QDateTime(QDate(2025, 6, 10), QTime(8, 0), QTimeZone::utc());
    // Without an offset the text is read in the clock's zone, so this is 08:00 in Berlin, two
    // hours before the same time with a Z.
    QTest::newRow("space form") << "2025-06-10 08:00:00"
                                << QDateTime(QDate(2025, 6, 10), QTime(8, 0), kBerlin);
    // Six digits are accepted and kept as milliseconds, .123456 becoming 123 ms. The same form
    // with three digits is refused.
    QTest::newRow("six digits") << "2025-06-10T08:00:00.123456"
                                << QDateTime(QDate(2025, 6, 10), QTime(8, 0, 0, 123), kBerlin);
    QTest::newRow("three digits") << "2025-06-10T08:00:00.123" << QDateTime();
    QTest::newRow("leading blank") << " 2025-06-10 08:00:00" << QDateTime();
    // 08:00 at one hour ahead of UTC is 07:00 UTC.
    QTest::newRow("offset without colon")
        << "2025-06-10T08:00:00+0100"
        << QDateTime(QDate(2025, 6, 10), QTime(7, 0), QTimeZone::utc());
    // A fraction goes with neither an offset nor the blank between day and time.
    QTest::newRow("fraction with offset") << "2025-06-10T08:00:00.123456Z" << QDateTime();
    QTest::newRow("short fraction with offset") << "2025-06-10T08:00:00.12345Z" << QDateTime();
    QTest::newRow("fraction after a blank") << "2025-06-10 08:00:00.123456" << QDateTime();
    QTest::newRow("bare day") << "2025-06-10" << QDateTime();
    QTest::newRow("no such day") << "2025-02-30 08:00:00" << QDateTime();
  }
  void timestamps() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = parseTimestamp(text, kClock);
    // Validity is compared first, so a rejected text needs no date. Accepted ones are compared as
    // instants, whichever zone each side carries.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed) QCOMPARE(*parsed, expected);
  }

  void finishedTripsPreferToday() {
    QList<TripFacts> trips;
    // The ends run from 01:30 for trip 0 to 07:30 for trip 6. As all start at 07:00, trips 0 to 5
    // end before they start and are still listed; without them there would not be five lines.
    for (int i = 0; i < 7; ++i)
      trips.append(finished(i, 1, QStringLiteral("2025-06-10 07:00:00"),
                            QStringLiteral("2025-06-10 0%1:30:00").arg(i + 1), 1042));
    // This end, 14:00, is the latest of all, but the unreadable start also keeps it out of
    // lastFinishedAt, which stays at 07:30.
    trips.append(finished(20, 2, QStringLiteral("garbled"), QStringLiteral("2025-06-10 14:00:00")));
    trips.append(finished(21, 2, QStringLiteral("2025-06-08 22:00:00"),
                          QStringLiteral("2025-06-09 23:00:00")));
    const FleetFinishedTripsSummary summary = finishedTripsSummary(trips, 5, kClock);
    QVERIFY(summary.isToday);
    QCOMPARE(summary.trips.size(), 5);
    QCOMPARE(summary.trips.first().id, 6); // ended latest; the unreadable start is not listed
    QCOMPARE(summary.trips.first().timeText, QStringLiteral("07:00–07:30"));
    QCOMPARE(summary.trips.first().distanceText, std::optional<QString>(QStringLiteral("42 km")));
    QVERIFY(!summary.trips.first().dayText);
    QCOMPARE(summary.trips.first().routeText, QStringLiteral("Start unbekannt → Ziel unbekannt"));
    QCOMPARE(summary.lastFinishedAt,
             std::optional<QDateTime>(QDateTime(QDate(2025, 6, 10), QTime(7, 30), kBerlin)));

    // With no trip from today the summary falls back to earlier ones and adds a day text. The day
    // is that of the end: trip 21 starts on 8 June and shows 09.06.2025.
    const FleetFinishedTripsSummary older = finishedTripsSummary({trips.last()}, 5, kClock);
    QVERIFY(!older.isToday);
    QCOMPARE(older.trips.first().dayText, std::optional<QString>(QStringLiteral("09.06.2025")));
    QVERIFY(finishedTripsSummary(trips, 0, kClock).trips.isEmpty());
    QVERIFY(!finishedTripsSummary({}, 5, kClock).lastFinishedAt);
  }

  void readinessOrder() {
    // Trip 4 has the latest end, but vehicle 99 is not in the vehicle list, so it gets no line.
    const QList<TripFacts> trips{
        finished(1, 10, QStringLiteral("garbled"), QStringLiteral("2025-06-10 09:00:00"), 1100),
        finished(2, 10, QStringLiteral("2025-06-10 07:00:00"),
                 QStringLiteral("2025-06-10 09:00:00")),
        finished(3, 11, QStringLiteral("2025-06-09 07:00:00"),
                 QStringLiteral("2025-06-09 09:00:00")),
        finished(4, 99, QStringLiteral("2025-06-10 07:00:00"),
                 QStringLiteral("2025-06-10 12:00:00"))};
    const QList<ReadinessVehicleFacts> vehicles{
        {12, QStringLiteral("BMW"), QStringLiteral("B"), 5},
        {11, QStringLiteral("Gestern"), QStringLiteral("G"), 6},
        {13, QStringLiteral("audi"), QStringLiteral("A"), 7},
        {10, QStringLiteral("Heute"), QStringLiteral("H"), 8}};
    const QList<FleetVehicleReadiness> lines = vehicleReadiness(trips, vehicles, kClock);
    QStringList names;
    for (const FleetVehicleReadiness &line : lines)
      names << line.name;
    // Vehicles with a finished trip come first, latest end on top. The others follow by name with
    // case ignored; code-point order would put BMW before audi.
    QCOMPARE(names, (QStringList{"Heute", "Gestern", "audi", "BMW"}));
    // Equal end times: the earlier trip of the list stays, unreadable start or not.
    QCOMPARE(lines[0].lastDistanceKm, std::optional<qint64>(100));
    QCOMPARE(lines[0].lastDriverName, std::optional<QString>(QStringLiteral("Anna")));
    QVERIFY(!lines[2].lastFinishedAt);
  }

  void windowRules() {
    TripFacts first = trip(5, QStringLiteral("A"));
    TripFacts duplicate = trip(5, QStringLiteral("B"));
    TripFacts ended = trip(6, QStringLiteral("C"));
    ended.finishedAt = QString(); // an empty end text counts as finished
    // The first of two trips with the same id wins, so trip 5 keeps driver A.
    const auto running = activeTripsByID({first, duplicate, ended});
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.value(5).driverName, QStringLiteral("A"));

    // The status must be exactly open or in_progress. Vehicle 1 has one of each and counts 2; the
    // near spellings leave vehicle 2 out of the map altogether, not at 0.
    const auto counts =
        openDamageCounts({{"open", 1}, {"in_progress", 1}, {"Open", 2}, {"in progress", 2}});
    QCOMPARE(counts.value(1), 2);
    QVERIFY(!counts.contains(2));

    const QSet<qint64> known{1, 2};
    // The same loss of id 1 would ask for a reload if the first argument were true, as the last
    // check shows for id 2.
    QVERIFY(!liveTripChangeNeedsTripReload(false, {1}, {}, known));
    QVERIFY(!liveTripChangeNeedsTripReload(true, {1}, {1, 2}, known));
    // A new live id asks for a reload when it is not among the known trips: 3 does, while 2 above
    // does not.
    QVERIFY(liveTripChangeNeedsTripReload(true, {1}, {1, 3}, known));
    // Ids are compared as sets, so another order or a repeated id is no change.
    QVERIFY(liveTripChangeNeedsTripReload(true, {1, 2}, {2, 1, 2}, known) == false);
    QVERIFY(liveTripChangeNeedsTripReload(true, {1, 2}, {2}, known));
  }
};

// Creates a QCoreApplication, enough for code without widgets. The moc file is included below
// because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(FleetSearchTest)
#include "tst_fleetsearch.moc"
