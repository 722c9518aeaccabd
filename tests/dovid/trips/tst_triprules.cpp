/*
 * Checks the text and number rules behind the trips page without opening a window: status labels,
 * distances, durations, route rows, finish entries, track thinning and the map card's camera and
 * summary. The helpers in the unnamed namespace build a trip, a location point or a straight line
 * of points, and a test changes just the fields its rule depends on. Functions ending in _data
 * fill a table, and Qt Test runs the function of the same name once per row. Expected strings are
 * German, so the locale set in initTestCase must be in place before any row is built.
 */
#include "dovid/common/fleettrack.h"
#include "dovid/common/livetexts.h"
#include "dovid/trips/finishtripform.h"
#include "dovid/trips/trackpreparation.h"
#include "dovid/trips/tripmapmodel.h"
#include "dovid/trips/triptexts.h"

#include <QtTest>
#include <limits>

using namespace triptexts;

namespace {

// Passed to the time functions explicitly, so the results do not depend on the time zone of the
// machine. On the March dates used here Berlin is one hour ahead of UTC.
const QTimeZone berlin("Europe/Berlin");

// A trip with `finished` false keeps endMileage and finishedAt unset, which is what the rules read
// as running. The two timestamps differ in form on purpose: the start has no offset and is taken
// as Berlin time, the end carries a Z and is UTC. 07:15:00 to 09:45:30Z is therefore 07:15:00 to
// 10:45:30 local time, and the mileage gives 49234 - 48000 = 1234 km.
Trip trip(bool finished = true) {
  Trip t;
  t.id = 7;
  t.vehicleName = QStringLiteral("Crafter");
  t.licensePlate = QStringLiteral("M-TK 1001");
  t.startMileage = 48000;
  t.startedAt = QStringLiteral("2026-03-02 07:15:00");
  if (finished) {
    t.endMileage = 49234;
    t.finishedAt = QStringLiteral("2026-03-02T09:45:30Z");
  }
  return t;
}

// Leaving out the accuracy means it was not stated, which differs from a stated poor one;
// prepareAccuracyAndOrder depends on that difference.
TripLocationPoint point(qint64 sequence, double latitude, double longitude,
                        std::optional<double> accuracy = std::nullopt) {
  TripLocationPoint p;
  p.sequenceNo = sequence;
  p.latitude = latitude;
  p.longitude = longitude;
  p.accuracyM = accuracy;
  return p;
}

// `count` points 10 m apart heading north.
QList<TripLocationPoint> line(qsizetype count) {
  QList<TripLocationPoint> points;
  // The sequence number is i + 1, so the first point has number 1 and the last has `count`. The
  // thinning test uses this to recognise both ends by their number.
  for (qsizetype i = 0; i < count; ++i)
    points << point(i + 1, 48.0 + i * 0.00009, 11.5);
  return points;
}

} // namespace

class TripRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the tests and their data functions. Test mode points the standard paths away
  // from the user's real folders, and the German locale gives the dots in "1.234 km", also where
  // the rows below call QLocale() themselves.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  // ---- Status, figures, route --------------------------------------------------------

  void status_data() {
    // hasOpenDamage has three states. A stated value decides alone; when it is not set,
    // damageReported is used instead.
    QTest::addColumn<bool>("finished");
    QTest::addColumn<std::optional<bool>>("openDamage");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("label");
    QTest::newRow("stated false wins") << true << std::optional<bool>(false) << true << "Beendet";
    QTest::newRow("not stated, reported")
        << true << std::optional<bool>() << true << "Schaden offen";
    // Open damage outranks the running state, so this unfinished trip does not read "Unterwegs".
    QTest::newRow("running with damage")
        << false << std::optional<bool>(true) << false << "Schaden offen";
    QTest::newRow("running") << false << std::optional<bool>() << false << "Unterwegs";
  }
  void status() {
    QFETCH(bool, finished);
    QFETCH(std::optional<bool>, openDamage);
    QFETCH(bool, reported);
    QFETCH(QString, label);
    Trip t = trip(finished);
    t.hasOpenDamage = openDamage;
    t.damageReported = reported;
    QCOMPARE(statusLabel(tripStatus(t)), label);
  }

  // One pair of mileages feeds three texts: the large value, its detail line and the list row.
  // They part ways for a running trip, where the value says "Unterwegs" and the row shows a dash.
  void distances_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<std::optional<qint64>>("end");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("row");
    QTest::newRow("grouped") << qint64(48000) << std::optional<qint64>(49234) << "1.234 km"
                             << "48.000 → 49.234 km"
                             << "1.234 km";
    // An end below the start counts as 0 km instead of -100 km, while the detail still shows both
    // readings as they were stored.
    QTest::newRow("below start") << qint64(500) << std::optional<qint64>(400) << "0 km"
                                 << "500 → 400 km"
                                 << "0 km";
    QTest::newRow("equal") << qint64(500) << std::optional<qint64>(500) << "0 km"
                           << "500 → 500 km"
                           << "0 km";
    QTest::newRow("running") << qint64(500) << std::optional<qint64>() << "Unterwegs"
                             << "500 → — km"
                             << "—";
    // Server numbers at the ends of the range neither overflow nor stop the page.
    QTest::newRow("huge positive difference")
        << std::numeric_limits<qint64>::min()
        << std::optional<qint64>(std::numeric_limits<qint64>::max())
        << QLocale().toString(std::numeric_limits<qint64>::max()) + " km"
        << QLocale().toString(std::numeric_limits<qint64>::min()) + " → " +
               QLocale().toString(std::numeric_limits<qint64>::max()) + " km"
        << QLocale().toString(std::numeric_limits<qint64>::max()) + " km";
    // The exact difference lies far below the range of qint64. Wrapping arithmetic would turn min
    // - max into 1 and show "1 km", so the comparison with the start has to come before the
    // subtraction.
    QTest::newRow("huge negative difference")
        << std::numeric_limits<qint64>::max()
        << std::optional<qint64>(std::numeric_limits<qint64>::min()) << "0 km"
        << QLocale().toString(std::numeric_limits<qint64>::max()) + " → " +
               QLocale().toString(std::numeric_limits<qint64>::min()) + " km"
        << "0 km";
  }
  void distances() {
    QFETCH(qint64, start);
    QFETCH(std::optional<qint64>, end);
    QFETCH(QString, value);
    QFETCH(QString, detail);
    QFETCH(QString, row);
    Trip t = trip();
    t.startMileage = start;
    t.endMileage = end;
    QCOMPARE(distanceValue(t), value);
    QCOMPARE(distanceDetail(t), detail);
    QCOMPARE(rowDistanceText(t), row);
  }

  // The sum stops at the largest qint64: a alone already reaches it, and adding the 5 km of b
  // would overflow. c has no end mileage and adds nothing, so {b, c, b} gives 5 + 0 + 5 = 10.
  void loadedKilometresSaturate() {
    Trip a = trip(), b = trip();
    a.startMileage = 0;
    a.endMileage = std::numeric_limits<qint64>::max();
    b.startMileage = 0;
    b.endMileage = 5;
    Trip c = trip(false);
    QCOMPARE(loadedKilometres({a, b, c}), std::numeric_limits<qint64>::max());
    QCOMPARE(loadedKilometres({b, c, b}), 10);
  }

  void duration_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<std::optional<QString>>("end");
    QTest::addColumn<QString>("text");
    using O = std::optional<QString>;
    // Seconds are cut off, not rounded: 59 s stays at 0 min and 3599 s at 59 min. From 3600 s on
    // the hours appear, and the minutes stay even when they are 0.
    QTest::newRow("59 s") << "2026-03-02 07:00:00" << O("2026-03-02 07:00:59") << "0 min";
    QTest::newRow("3599 s") << "2026-03-02 07:00:00" << O("2026-03-02 07:59:59") << "59 min";
    QTest::newRow("3600 s") << "2026-03-02 07:00:00" << O("2026-03-02 08:00:00") << "1 h 0 min";
    QTest::newRow("9000 s") << "2026-03-02 07:00:00" << O("2026-03-02 09:30:00") << "2 h 30 min";
    // A negative duration is held at zero, like a negative distance.
    QTest::newRow("end before start")
        << "2026-03-02 07:00:00" << O("2026-03-02 06:00:00") << "0 min";
    // 07:15 in Berlin is 06:15 UTC, so the time to 09:45:30Z is 3 h 30 min and 30 s. Reading both
    // stamps in the same zone would give 2 h 30 min.
    QTest::newRow("local and utc")
        << "2026-03-02 07:15:00" << O("2026-03-02T09:45:30Z") << "3 h 30 min";
    // A timestamp that is displayed has a duration too, fractions included.
    QTest::newRow("fractional seconds")
        << "2026-03-02T06:15:00.250Z" << O("2026-03-02T08:45:00.750000+00:00") << "2 h 30 min";
    QTest::newRow("unreadable start") << "gestern" << O("2026-03-02 08:00:00") << "—";
    // A set but empty end means finished with an unknown time, hence the dash. An end that is not
    // set, as in the next row, means the trip is still running.
    QTest::newRow("empty end") << "2026-03-02 07:00:00" << O("") << "—";
    QTest::newRow("running") << "2026-03-02 07:00:00" << O() << "Unterwegs";
  }
  void duration() {
    QFETCH(QString, start);
    QFETCH(std::optional<QString>, end);
    QFETCH(QString, text);
    Trip t = trip();
    t.startedAt = start;
    t.finishedAt = end;
    QCOMPARE(tripDurationText(t, berlin), text);
    // Where a duration was computed, both stamps must be displayable as well. Text that comes back
    // from formatServerDateTime unchanged counts here as not formatted, so the duration and the
    // display have to accept the same spellings.
    if (end && text != u"—" && text != u"Unterwegs") {
      QVERIFY(formatServerDateTime(start, berlin) != start);
      QVERIFY(formatServerDateTime(*end, berlin) != *end);
    }
  }

  // Assigning QString() leaves the optional filled, with an empty text inside. Status and duration
  // detail go by whether the value is set, not by what it contains, and the last route row then
  // has an empty detail rather than "Noch unterwegs".
  void emptyFinishedAtCountsAsFinished() {
    Trip t = trip();
    t.finishedAt = QString();
    QCOMPARE(statusLabel(tripStatus(t)), QStringLiteral("Beendet"));
    QCOMPARE(durationDetail(t), QStringLiteral("abgeschlossen"));
    QCOMPARE(routeRows(t, berlin).last().detail, QString());
  }

  // The two purpose texts treat blanks differently. purposeValue replaces an empty purpose but
  // returns one made of spaces unchanged, while rowPurposeText replaces both. A stopover of blanks
  // counts as none, so it adds no "mit Zwischenziel".
  void purpose() {
    Trip t = trip();
    t.passengers = 1;
    QCOMPARE(purposeDetail(t), QStringLiteral("1 Mitfahrende"));
    t.purpose = QString();
    QCOMPARE(purposeValue(t), QStringLiteral("Dienstfahrt"));
    t.purpose = QStringLiteral("  ");
    QCOMPARE(purposeValue(t), QStringLiteral("  "));
    QCOMPARE(rowPurposeText(t), QStringLiteral("Dienstfahrt"));
    t.stopover = QStringLiteral("Freising");
    QCOMPARE(rowPurposeText(t), QStringLiteral("Dienstfahrt · mit Zwischenziel"));
    t.stopover = QStringLiteral(" ");
    QCOMPARE(rowPurposeText(t), QStringLiteral("Dienstfahrt"));
  }

  void routeRowsAndRowRoute() {
    Trip t = trip();
    t.startLocation = QStringLiteral(" Betriebshof Moosach, 80993 München ");
    t.stopover = QStringLiteral("   ");
    // The blank stopover gets no row, which leaves Start and Ziel. The start place is trimmed, and
    // the UTC end 09:45 appears as 10:45 in Berlin.
    const auto rows = routeRows(t, berlin);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0),
             (RouteRow{"Start", "Betriebshof Moosach, 80993 München", "02.03.2026, 07:15"}));
    QCOMPARE(rows.at(1), (RouteRow{"Ziel", "Nicht eingetragen", "02.03.2026, 10:45"}));
    t.stopover = QStringLiteral("Freising");
    // A real stopover moves in between Start and Ziel. It has no recorded time, so its detail is
    // unset rather than empty.
    QCOMPARE(routeRows(t, berlin).at(1), (RouteRow{"Zwischenziel", "Freising", std::nullopt}));

    // The row shortens places with the function passed in and leaves the stopover out, although
    // "Freising" is still set here. A missing destination reads "Ziel unbekannt" once the trip is
    // finished and "Fahrt läuft" while it is not.
    QCOMPARE(rowRouteText(t, shortPlaceName), QStringLiteral("München → Ziel unbekannt"));
    Trip running = trip(false);
    QCOMPARE(rowRouteText(running, shortPlaceName),
             QStringLiteral("Start unbekannt → Fahrt läuft"));
    QCOMPARE(routeRows(running, berlin).last().detail, QStringLiteral("Noch unterwegs"));
  }

  void countAndDeleteTexts() {
    // No count is given while the first argument is true, when there is an error text, or when the
    // number is 0, so the first two checks get nothing despite their 2 entries.
    QVERIFY(!damageCountMeta(true, std::nullopt, 2));
    QVERIFY(!damageCountMeta(false, QStringLiteral("Fehler"), 2));
    QVERIFY(!damageCountMeta(false, std::nullopt, 0));
    QCOMPARE(damageCountMeta(false, std::nullopt, 1), QStringLiteral("1 Eintrag"));
    QCOMPARE(damageCountMeta(false, std::nullopt, 2), QStringLiteral("2 Einträge"));

    QVERIFY(!deleteTripMessage(std::nullopt, berlin));
    Trip t = trip();
    t.licensePlate = QString();
    // An empty licence plate does not remove the separator: the first line ends in a dash and a
    // space.
    QCOMPARE(*deleteTripMessage(t, berlin),
             QStringLiteral("Crafter – \n02.03.2026, 07:15\n\nDiese Fahrt wird dauerhaft gelöscht. "
                            "Dieser Vorgang kann nicht rückgängig gemacht werden."));
  }

  // Damage types are compared with case. "Technical" matches no known type and gets the general
  // title and symbol, whereas "technical" has its own symbol. reporterText keeps the blanks around
  // a real name and replaces only text that is all whitespace.
  void damageCardTexts() {
    QCOMPARE(damageTypeTitle("exterior"), QStringLiteral("Außenschaden"));
    QCOMPARE(damageTypeTitle("Technical"), QStringLiteral("Schaden"));
    QCOMPARE(damageTypeSymbol("Technical"), QStringLiteral("car.side.rear.open"));
    QCOMPARE(damageTypeSymbol("technical"), QStringLiteral("wrench.and.screwdriver.fill"));
    QCOMPARE(reporterText(QStringLiteral("  Anna ")), QStringLiteral("  Anna "));
    QCOMPARE(reporterText(QStringLiteral(" \n")), QStringLiteral("Nicht angegeben"));
    // The extension follows the leading bytes of the photo, here the PNG signature and the JPEG
    // start marker. No file name or content type is passed in.
    QCOMPARE(damagePhotoFileName(5, QByteArray("\x89PNG\r\n\x1a\nxxxx")),
             QStringLiteral("Schaden-5.png"));
    QCOMPARE(damagePhotoFileName(5, QByteArray("\xff\xd8\xff\xe0")),
             QStringLiteral("Schaden-5.jpg"));
  }

  void pageTexts() {
    QCOMPARE(loadedTripsMetaText({}), QStringLiteral("Keine Fahrten geladen"));
    Trip one = trip();
    one.startMileage = 0;
    one.endMileage = 48;
    QCOMPARE(loadedTripsMetaText({one}), QStringLiteral("48 km · letzte Fahrt"));
    // The other 19 trips are running and add no distance, yet they count in "letzte 20 Fahrten".
    // The first one has an end mileage but no finishedAt, which shows that the sum goes by the
    // mileage alone.
    QList<Trip> twenty(20, trip(false));
    twenty[0].startMileage = 0;
    twenty[0].endMileage = 12345;
    QCOMPARE(loadedTripsMetaText(twenty), QStringLiteral("12.345 km · letzte 20 Fahrten"));
    QCOMPARE(listFooterText(12, 12), QStringLiteral("12 Fahrten geladen · neueste zuerst"));
    // The first argument is the number loaded, the second the number shown. When they differ both
    // are named, and "Fahrt" or "Fahrten" follows the loaded number, as the next check with 1 and
    // 0 shows.
    QCOMPARE(listFooterText(12, 3),
             QStringLiteral("3 von 12 Fahrten geladen angezeigt · neueste zuerst"));
    QCOMPARE(listFooterText(1, 0),
             QStringLiteral("0 von 1 Fahrt geladen angezeigt · neueste zuerst"));
  }

  void shortPlaceNames_data() {
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    using O = std::optional<QString>;
    // The part with a postcode wins over the street before it and loses its number: "80331
    // München" becomes "München".
    QTest::newRow("postcode") << O("Marienplatz 8, 80331 München, Deutschland") << O("München");
    QTest::newRow("state and country") << O("Garching, Bayern, Deutschland") << O("Garching");
    // Regions and countries are skipped as long as something more precise is there. With nothing
    // else left, the first of them is used instead of no name.
    QTest::newRow("only regions") << O("Bayern, Deutschland") << O("Bayern");
    QTest::newRow("only country") << O(" Deutschland ") << O("Deutschland");
    QTest::newRow("blank") << O("  ") << O();
    QTest::newRow("none") << O() << O();
  }
  void shortPlaceNames() {
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(shortPlaceName(text), expected);
  }

  // The unit changes when a full larger one is reached, and the rest is cut off: 90000 s is 25 h
  // and reads "vor 1 d". A time in the future, here -1, has no age text.
  void relativeAges() {
    QCOMPARE(relativeAgeText(59), QStringLiteral("vor 59 s"));
    QCOMPARE(relativeAgeText(60), QStringLiteral("vor 1 min"));
    QCOMPARE(relativeAgeText(7200), QStringLiteral("vor 2 h"));
    QCOMPARE(relativeAgeText(90000), QStringLiteral("vor 1 d"));
    QVERIFY(!relativeAgeText(-1));
  }

  // ---- Finish sheet entries ----------------------------------------------------------

  void endMileage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("value");
    using O = std::optional<qint64>;
    QTest::newRow("plain") << "48350" << O(48350);
    // Dots between groups of three digits and a trailing "km" are accepted. "4.83.50" further down
    // fails because its groups do not have three digits.
    QTest::newRow("grouped with unit") << "48.350 km" << O(48350);
    QTest::newRow("blanks") << " 48350 " << O(48350);
    QTest::newRow("decimal comma") << "48350,5" << O();
    QTest::newRow("decimal point") << "48350.5" << O();
    QTest::newRow("bad grouping") << "4.83.50" << O();
    QTest::newRow("empty") << "" << O();
    QTest::newRow("letters") << "abc" << O();
    QTest::newRow("negative") << "-5" << O();
    // Twenty digits exceed the largest qint64, about 9.2 * 10^18. The text is rejected instead of
    // being capped or wrapped.
    QTest::newRow("past the range") << "99999999999999999999" << O();
    // The superscript two is a numeral in Unicode but not a plain digit, so the whole text is
    // refused rather than read as 4 or 42.
    QTest::newRow("other numerals") << QString::fromUtf8("4²") << O();
  }
  void endMileage() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, value);
    QCOMPARE(finishtrip::parseEndMileage(text), value);
  }

  // The same Entries object is changed step by step, so each check builds on the state left by
  // those before it. An end equal to the start is allowed, and one kilometre less is not; the
  // driven distance is then shown as 0.
  void canFinish() {
    Trip t = trip(false);
    t.startMileage = 48000;
    finishtrip::Entries entries;
    entries.endMileageText = QStringLiteral("48000");
    QVERIFY(finishtrip::canFinish(t, entries));
    entries.endMileageText = QStringLiteral("47999");
    QVERIFY(!finishtrip::canFinish(t, entries));
    QCOMPARE(finishtrip::drivenDistance(t, entries), 0);
    // A text that is no whole number never finishes, even above the start.
    entries.endMileageText = QStringLiteral("48350,5");
    QVERIFY(!finishtrip::canFinish(t, entries));
    entries.endMileageText = QStringLiteral("48.350 km");
    QCOMPARE(finishtrip::drivenDistance(t, entries), 350);

    entries.damageReported = true;
    QVERIFY(!finishtrip::canFinish(t, entries)); // exterior needs a photo
    entries.damagePhotoPath = QStringLiteral("/tmp/a.jpg");
    QVERIFY(finishtrip::canFinish(t, entries));
    // The kind decides what is required: exterior needs the photo, technical a description with
    // more than whitespace. The photo path stays set during the switch.
    entries.damageType = QStringLiteral("technical");
    entries.damageDescription = QStringLiteral(" \n ");
    QVERIFY(!finishtrip::canFinish(t, entries));
    entries.damageDescription = QStringLiteral(" Bremse quietscht \n");
    QVERIFY(finishtrip::canFinish(t, entries));

    // The photo chosen before switching the kind goes along.
    TripFinishDraft draft = finishtrip::makeDraft(entries);
    // The draft carries the parsed number, 48350 from "48.350 km", not the typed text.
    QCOMPARE(draft.endMileage, 48350);
    QCOMPARE(draft.damageType, QStringLiteral("technical"));
    QCOMPARE(draft.damagePhotoPath, QStringLiteral("/tmp/a.jpg"));
    QCOMPARE(draft.damageDescription, QStringLiteral("Bremse quietscht"));
    // Switched off: no kind, no photo, but the trimmed description still travels.
    entries.damageReported = false;
    draft = finishtrip::makeDraft(entries);
    QVERIFY(!draft.damageType);
    QVERIFY(!draft.damagePhotoPath);
    QCOMPARE(draft.damageDescription, QStringLiteral("Bremse quietscht"));
  }

  // ---- Track preparation -----------------------------------------------------------

  void thinning_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kept");
    // The kept counts fit a limit of 2000 and a step of count / 2000 rounded up. 2001 points give
    // step 2 and the indexes 0, 2, ... 2000, which is 1001. 5000 points give step 3 and 0, 3, ...
    // 4998, which is 1667, and the last point, index 4999, is added to make 1668.
    QTest::newRow("2000") << 2000 << 2000;
    QTest::newRow("2001") << 2001 << 1001;
    QTest::newRow("5000") << 5000 << 1668;
  }
  void thinning() {
    QFETCH(int, count);
    QFETCH(int, kept);
    const auto thinned = thinTrackPoints(line(count));
    QCOMPARE(thinned.size(), kept);
    QCOMPARE(thinned.first().sequenceNo, 1);
    QCOMPARE(thinned.last().sequenceNo, count);
  }

  void coordinateThinning() {
    QList<MapCoordinate> coordinates;
    for (int i = 0; i < 1500; ++i)
      coordinates << MapCoordinate{48.0 + i * 0.0001, 11.5};
    // Step 2 over 1500 coordinates keeps 750, up to index 1498, and the end point at 1499 makes
    // 751. A list already within the limit stays as it is, and a limit of 1, too small to hold
    // both ends, leaves the list whole.
    QCOMPARE(thinCoordinates(coordinates, 1000).size(), 751);
    QCOMPARE(thinCoordinates(coordinates.mid(0, 2), 2).size(), 2);
    QCOMPARE(thinCoordinates(coordinates, 1).size(), 1500);
  }

  void prepareEmptyAndSingle() {
    const PreparedTrack none = prepareTrack({});
    QVERIFY(none.displayCoordinates.isEmpty() && none.displaySegments.isEmpty());
    QVERIFY(!none.lastSpeedKmh && !none.lastRecordedAtText);
    const PreparedTrack one = prepareTrack({point(1, 48, 11, 500)}); // poor accuracy still shows
    // One point can be drawn as a position, but a segment needs two.
    QCOMPARE(one.displayCoordinates.size(), 1);
    QVERIFY(one.displaySegments.isEmpty());
    // Each point breaks one rule: latitude beyond 90, longitude beyond 180, a coordinate that is
    // not finite. Bad coordinates are dropped even when nothing remains, unlike poor accuracy.
    const PreparedTrack invalid =
        prepareTrack({point(1, 91, 11), point(2, 48, 200),
                      point(3, std::numeric_limits<double>::infinity(), 11)});
    QVERIFY(invalid.displayCoordinates.isEmpty());
  }

  void prepareAccuracyAndOrder() {
    QList<TripLocationPoint> points = line(10);
    for (auto &p : points)
      p.accuracyM = 80;
    // One accurate point is too few for a track, so the filter is given up and all ten are shown.
    // With a second one at 50 the filter applies and the eight points at 80 drop out.
    points[3].accuracyM = 50;
    QCOMPARE(prepareTrack(points).displayCoordinates.size(), 10);
    points[6].accuracyM = 50;
    QCOMPARE(prepareTrack(points).displayCoordinates.size(), 2);
    // An accuracy that is not a number is not above the limit; an infinite one is.
    points[6].accuracyM = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(prepareTrack(points).displayCoordinates.size(), 2);
    points[6].accuracyM = std::numeric_limits<double>::infinity();
    QCOMPARE(prepareTrack(points).displayCoordinates.size(), 10);

    // The track is ordered by sequence number, not by arrival. Point 3 comes first in the input
    // but ends the sorted track, so the last speed and time are taken from it.
    QList<TripLocationPoint> shuffled{point(3, 48.002, 11.5), point(1, 48.0, 11.5),
                                      point(2, 48.001, 11.5)};
    shuffled[0].speedKmh = 30;
    shuffled[0].recordedAt = QStringLiteral("2026-03-02T08:00:03Z");
    const PreparedTrack track = prepareTrack(shuffled);
    QCOMPARE(track.displayCoordinates.first().latitude, 48.0);
    QCOMPARE(track.displayCoordinates.last().latitude, 48.002);
    QCOMPARE(track.displaySegments.size(), 1);
    QCOMPARE(track.lastSpeedKmh, 30.0);
    QCOMPARE(track.lastRecordedAtText, QStringLiteral("2026-03-02T08:00:03Z"));
  }

  // The speed comes from the working list's last point even when the capped list ends with
  // another point of the same sequence number.
  void lastSpeedFromWorkingList() {
    QList<TripLocationPoint> points = line(2003);
    // line() already gave number 2001 to index 2000, so three points now share it. The expected 55
    // belongs to the last of them in the input, which means points with equal numbers must keep
    // their order when sorted.
    points[2002].sequenceNo = 2001; // same number as the one before it after sorting
    points[2001].sequenceNo = 2001;
    points[2001].speedKmh = 10;
    points[2002].speedKmh = 55;
    const PreparedTrack track = prepareTrack(points);
    QCOMPARE(track.lastSpeedKmh, 55.0);
    QVERIFY(track.displayCoordinates.size() <= 2000);
  }

  // ---- Map card ----------------------------------------------------------------------

  void camera() {
    QVERIFY(!tripmap::fitTrackCamera({}));
    // A single position has no extent, so the camera gets a fixed view of about 1500 m, converted
    // with the metres per degree of latitude. Two equal positions take another path and end at the
    // smallest span, 0.01 degrees.
    const auto single = *tripmap::fitTrackCamera({{48.0, 11.5}});
    QVERIFY(qAbs(single.latitudeSpan * 111132.954 - 1500) < 1);
    const auto same = *tripmap::fitTrackCamera({{48.0, 11.5}, {48.0, 11.5}});
    QCOMPARE(same.latitudeSpan, 0.01);
    QCOMPARE(same.longitudeSpan, 0.01);
    // The longitudes lie 358 degrees apart, and the span is capped at 350. The centre is the plain
    // middle, (10 + 20) / 2 and (-179 + 179) / 2, so a track across the date line is not wrapped.
    const auto wide = *tripmap::fitTrackCamera({{10, -179}, {20, 179}});
    QCOMPARE(wide.longitudeSpan, 350.0);
    QCOMPARE(wide.center, (MapCoordinate{15, 0}));
    const auto button = *tripmap::trackRegion({{48.0, 11.5}}, 1);
    QCOMPARE(button.latitudeSpan, 0.0008);

    double level = 1;
    // Halving 1 five times would give 0.03125, so 0.0625 is the lower stop. In the other direction
    // five doublings would reach 32, and the level stops at 16.
    for (int i = 0; i < 5; ++i)
      level = tripmap::zoomedIn(level);
    QCOMPARE(level, 0.0625);
    level = 1;
    for (int i = 0; i < 5; ++i)
      level = tripmap::zoomedOut(level);
    QCOMPARE(level, 16.0);
  }

  void summaryAndRecency() {
    const QDateTime now(QDate(2026, 3, 2), QTime(8, 10), QTimeZone::utc());
    // The limit of 120 s is inclusive, and a stamp slightly in the future, as from a clock that
    // runs ahead, still counts as recent. With the first argument true the position is not recent,
    // whatever its age.
    QVERIFY(tripmap::isLastPositionRecent(false, now.addSecs(-120), now));
    QVERIFY(!tripmap::isLastPositionRecent(false, now.addSecs(-121), now));
    QVERIFY(tripmap::isLastPositionRecent(false, now.addSecs(30), now));
    QVERIFY(!tripmap::isLastPositionRecent(true, now, now));
    using tripmap::LoadState;
    // The number in the text is the recorded count, not the thinned one: 2000 displayed of 5000
    // reads "5.000 Punkte". The age is added with the fifth argument false, 125 s becoming "vor 2
    // min". With nothing to display the text says there is no recording, even though 3 points were
    // stored.
    QCOMPARE(tripmap::trackSummaryText(LoadState::loaded, 1, 1, true, now, now),
             QStringLiteral("GPS-Aufzeichnung · 1 Punkt"));
    QCOMPARE(
        tripmap::trackSummaryText(LoadState::loaded, 2000, 5000, false, now.addSecs(-125), now),
        QStringLiteral("GPS-Aufzeichnung · 5.000 Punkte · Stand vor 2 min"));
    QCOMPARE(tripmap::trackSummaryText(LoadState::loaded, 0, 3, false, now, now),
             QStringLiteral("Keine GPS-Aufzeichnung"));
    QCOMPARE(tripmap::trackSummaryText(LoadState::failed, 0, 0, false, now, now),
             QStringLiteral("GPS-Aufzeichnung nicht verfügbar"));
    Trip t = trip();
    QVERIFY(!tripmap::storedRouteText(t));
    t.startLocation = QStringLiteral(" Moosach ");
    t.destination = QStringLiteral("Garching");
    QCOMPARE(tripmap::storedRouteText(t), QStringLiteral("Moosach  →  Garching"));
    // The pin is turned by the track's heading minus the second argument, wrapped into 0 to 360.
    // Due east is about 90, and 90 - 100 = -10 becomes 350. The added term carries the small
    // deviation of the computed heading from exactly 90.
    QCOMPARE(*tripmap::pinHeading({{48.0, 11.5}, {48.0, 11.51}}, 100),
             350.0 + (*fleetHeading({{48.0, 11.5}, {48.0, 11.51}}) - 90));
  }
};

// Starts a QCoreApplication without a GUI, which is enough for rules that create no widget. The
// moc include below is needed because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TripRulesTest)
#include "tst_triprules.moc"
