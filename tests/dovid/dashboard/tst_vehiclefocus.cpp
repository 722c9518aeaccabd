/*
 * Checks the vehicle focus card of the dashboard in three layers: the functions that turn a trip
 * into German texts and colours, the single step row, and the whole card built from both. The text
 * tests read their cases from data tables, so a new case is usually one more row. The helpers at
 * the top build trips around one fixed moment, and the durations in the expected texts count back
 * from it. The card tests build on the text rules checked before them and look at what the card
 * adds: steps, line styles, pulsing, redrawing, scrolling and painting. Expected texts depend on
 * the German default locale set before the first test.
 */
#include "designkit/designtext.h"
#include "designkit/fleetpulsedot.h"
#include "designkit/licenseplate.h"
#include "dovid/dashboard/dashboardtheme.h"
#include "dovid/dashboard/focussteprow.h"
#include "dovid/dashboard/vehiclefocusview.h"
#include "dovid/livemap/dashboardbeaconstatus.h"
#include "dovid/livemap/vehiclefocustexts.h"
#include "support/accessiblenames.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>

// These types are columns of the data tables, and Qt Test moves table values through the meta-type
// system. The macro has to stand at global scope, hence its place ahead of the anonymous
// namespace.
Q_DECLARE_METATYPE(LiveTrip)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<Trip>)
Q_DECLARE_METATYPE(std::optional<FleetVehicleDayStats>)

namespace {

// Declared before kClock, which reads it: constants in one source file are initialised from top to
// bottom.
const QTimeZone kBerlin("Europe/Berlin");
// The fixed "now" is 10:00 in Berlin on a winter day, one hour ahead of UTC. Moving it changes the
// expected durations: the default start of 08:15 gives "1 h 45 min" only against this moment.
const platform::DayClock kClock(kBerlin, QDateTime(QDate(2026, 12, 16), QTime(10, 0), kBerlin));
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The base trip has a driver, a plate and a readable start but no location and no beacon. The
// status goes in as the raw string, so tests can also pass words the program does not know. Tests
// change single fields on their own copy.
LiveTrip openTrip(const QString &status) {
  LiveTrip trip;
  trip.tripID = 41;
  trip.vehicle = {7, std::nullopt, QStringLiteral("Crafter"), QStringLiteral("B-TK 204")};
  trip.driverName = QStringLiteral("Anna Weber");
  trip.startedAt = QStringLiteral("2026-12-16T08:15:00+01:00");
  trip.statusRaw = status;
  return trip;
}

// Takes the trip by value and returns the changed copy, so one base trip can serve many table
// rows. The whole location is replaced, so a speed set earlier is dropped unless it is passed
// again. An absent age or speed stays absent and does not turn into 0.
LiveTrip located(LiveTrip trip, double latitude, double longitude, std::optional<qint64> age,
                 std::optional<double> speed = std::nullopt) {
  LiveTripLocation location;
  location.latitude = latitude;
  location.longitude = longitude;
  location.ageSeconds = age;
  location.speedKmh = speed;
  trip.location = location;
  return trip;
}

// The start is optional so that a missing value can be told apart from a blank or unreadable one.
LiveTrip startedAt(LiveTrip trip, std::optional<QString> start) {
  trip.startedAt = std::move(start);
  return trip;
}

// Carries the same trip and vehicle numbers as openTrip, 41 and 7, so the logbook entry and the
// live trip describe the same journey. Keep the two in step.
Trip logbookTrip(std::optional<QString> start, std::optional<QString> destination) {
  Trip trip;
  trip.id = 41;
  trip.vehicleID = 7;
  trip.startLocation = std::move(start);
  trip.destination = std::move(destination);
  return trip;
}

// Two tokens are the same colour when they agree in both appearances.
bool sameColor(const ThemeColor &actual, const ThemeColor &expected) {
  return actual.resolve(Appearance::light) == expected.resolve(Appearance::light) &&
         actual.resolve(Appearance::dark) == expected.resolve(Appearance::dark);
}

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row. A failed QCOMPARE or QVERIFY returns
// from the function at once, so a check placed before a dereference also guards it.
class VehicleFocusTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before all tests. Test mode points the standard paths at separate directories, away
  // from the user's real settings. The default locale matters for code that builds a QLocale
  // without arguments; the card, for one, is given a clock but no locale.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(kGerman);
  }
  // Runs after each test and each table row, also when a check failed and left the function early.
  // That is why the variable is removed here and not at the end of the tests that set it;
  // otherwise a dark run could leak into the next test.
  void cleanup() { qunsetenv("TELMOKAR_APPEARANCE"); }

  // ---- Texts ---------------------------------------------------------------------------

  void positionText_data() {
    // The wording follows the live state and the number follows the age: 12 s is current, 300 s is
    // the last known position and reads "5 min". With a place name in front the phrase starts in
    // lower case, without one in upper case. A name that is empty or only white space counts as no
    // name.
    QTest::addColumn<LiveTrip>("trip");
    QTest::addColumn<std::optional<QString>>("placeName");
    QTest::addColumn<QString>("expected");
    const LiveTrip live = openTrip(QStringLiteral("live"));
    const LiveTrip waiting = openTrip(QStringLiteral("waiting"));
    QTest::newRow("live 12 s") << located(live, 52.52, 13.40, 12) << std::optional<QString>()
                               << QStringLiteral("Aktuelle Position vor 12 s");
    QTest::newRow("live 12 s with place")
        << located(live, 52.52, 13.40, 12) << std::optional<QString>(QStringLiteral("Berlin"))
        << QStringLiteral("Berlin · aktuelle Position vor 12 s");
    QTest::newRow("empty place name")
        << located(live, 52.52, 13.40, 12) << std::optional<QString>(QString())
        << QStringLiteral("Aktuelle Position vor 12 s");
    QTest::newRow("blank place name")
        << located(live, 52.52, 13.40, 12) << std::optional<QString>(QStringLiteral(" \n"))
        << QStringLiteral("Aktuelle Position vor 12 s");
    QTest::newRow("stale 300 s") << located(live, 52.52, 13.40, 300) << std::optional<QString>()
                                 << QStringLiteral("Letzte Position vor 5 min");
    QTest::newRow("waiting without location")
        << waiting << std::optional<QString>() << QStringLiteral("Warte auf Positionsdaten");
    // A location object alone is not enough: both coordinates have to be there. Here the longitude
    // is taken away again while latitude and age stay valid.
    LiveTrip halfLocation = located(waiting, 52.52, 13.40, 12);
    halfLocation.location->longitude.reset();
    QTest::newRow("latitude without longitude")
        << halfLocation << std::optional<QString>() << QStringLiteral("Warte auf Positionsdaten");
    // Latitude ends at 90, so 91 is treated like a missing position even though status and age
    // look fine.
    QTest::newRow("latitude out of range")
        << located(live, 91, 13.40, 12) << std::optional<QString>()
        << QStringLiteral("Warte auf Positionsdaten");
    // (0, 0) is no position anywhere in the program, so the card waits too.
    QTest::newRow("waiting at 0, 0") << located(waiting, 0, 0, 20) << std::optional<QString>()
                                     << QStringLiteral("Warte auf Positionsdaten");
    QTest::newRow("live at 0, 0 with place")
        << located(live, 0, 0, 20) << std::optional<QString>(QStringLiteral("Golf von Guinea"))
        << QStringLiteral("Warte auf Positionsdaten");
    // Without a usable age the sentence stays and a dash takes the place of the time. A negative
    // age, meaning a position from the future, is handled the same way and does not show as "vor
    // -5 s".
    QTest::newRow("live without age")
        << located(live, 52.52, 13.40, std::nullopt) << std::optional<QString>()
        << QStringLiteral("Aktuelle Position —");
    QTest::newRow("negative age") << located(live, 52.52, 13.40, -5) << std::optional<QString>()
                                  << QStringLiteral("Aktuelle Position —");
    // A status the program does not know cannot claim a current position, so the wording falls
    // back to "letzte Position" even though no age says that it is old.
    QTest::newRow("unknown status without age")
        << located(openTrip(QStringLiteral("paused")), 48.1, 11.6, std::nullopt)
        << std::optional<QString>(QStringLiteral("München"))
        << QStringLiteral("München · letzte Position —");
    // A waiting trip that still has a valid position shows it with its age, here 7200 s as "2 h".
    // The waiting text is kept for trips without a usable position.
    QTest::newRow("waiting with an old position")
        << located(waiting, 48.1, 11.6, 7200) << std::optional<QString>()
        << QStringLiteral("Letzte Position vor 2 h");
  }
  void positionText() {
    QFETCH(LiveTrip, trip);
    QFETCH(std::optional<QString>, placeName);
    QFETCH(QString, expected);
    QCOMPARE(VehicleFocus::positionText(trip, placeName), expected);
  }

  void liveStateGivesLabelAndTone_data() {
    QTest::addColumn<LiveTrip>("trip");
    QTest::addColumn<QString>("label");
    QTest::addColumn<TelmokarStatus>("tone");
    QTest::addColumn<QColor>("dotColor");
    QTest::addColumn<QColor>("textColor");
    // The expected colours are resolved for the light appearance, which gives plain QColor values
    // that can be stored in the table and compared directly.
    const QColor green = AppTheme::Colors::green().resolve(Appearance::light);
    const QColor orange = AppTheme::Colors::orange().resolve(Appearance::light);
    const QColor secondary = AppTheme::Colors::secondary().resolve(Appearance::light);
    const QColor muted = DashboardTheme::mutedText().resolve(Appearance::light);
    QTest::newRow("live") << located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12)
                          << QStringLiteral("Live") << TelmokarStatus::active << green << green;
    // The raw status still says "live"; the age of 300 s alone turns label and tone to the warning
    // state.
    QTest::newRow("stale by age") << located(openTrip(QStringLiteral("live")), 52.5, 13.4, 300)
                                  << QStringLiteral("Positionsdaten veraltet")
                                  << TelmokarStatus::warning << orange << orange;
    // In the neutral tone dot and text differ: the dot takes the secondary colour, the text the
    // muted one. In the other tones both share one colour.
    QTest::newRow("waiting") << openTrip(QStringLiteral("waiting"))
                             << QStringLiteral("Warte auf Positionsdaten")
                             << TelmokarStatus::neutral << secondary << muted;
    QTest::newRow("waiting at 0, 0") << located(openTrip(QStringLiteral("waiting")), 0, 0, 12)
                                     << QStringLiteral("Warte auf Positionsdaten")
                                     << TelmokarStatus::neutral << secondary << muted;
    // An unknown status is shown word for word as its own label and gets the neutral tone.
    QTest::newRow("unknown raw status")
        << openTrip(QStringLiteral("Pausiert (Werkstatt)"))
        << QStringLiteral("Pausiert (Werkstatt)") << TelmokarStatus::neutral << secondary << muted;
  }
  void liveStateGivesLabelAndTone() {
    QFETCH(LiveTrip, trip);
    QFETCH(QString, label);
    QFETCH(TelmokarStatus, tone);
    QFETCH(QColor, dotColor);
    QFETCH(QColor, textColor);
    QCOMPARE(VehicleFocus::liveLabel(trip), label);
    // Once this check has passed, the tone from the table equals the computed one, so the two
    // colour checks below hold for the trip's real tone too.
    QCOMPARE(VehicleFocus::tone(trip.liveStatus()), tone);
    QCOMPARE(VehicleFocus::toneDotColor(tone).resolve(Appearance::light), dotColor);
    QCOMPARE(VehicleFocus::toneTextColor(tone).resolve(Appearance::light), textColor);
  }

  void startTimeAndDuration_data() {
    QTest::addColumn<std::optional<QString>>("start");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("duration");
    // The offset is converted to the clock's zone: 07:15 UTC is 08:15 in Berlin, and from there to
    // 10:00 is 1 h 45 min.
    QTest::newRow("with offset") << std::optional<QString>(QStringLiteral("2026-12-16T07:15:00Z"))
                                 << QStringLiteral("08:15") << QStringLiteral("1 h 45 min");
    // A time without an offset is read as local Berlin time. From 09:58:30 to 10:00 are 90
    // seconds, and whole minutes are cut off rather than rounded, which gives "1 min".
    QTest::newRow("server form, local")
        << std::optional<QString>(QStringLiteral("2026-12-16 09:58:30")) << QStringLiteral("09:58")
        << QStringLiteral("1 min");
    // 1 h 55 min up to midnight plus 10 h after it make 11 h 55 min. The duration crosses the day
    // boundary, while the time is shown without a date.
    QTest::newRow("yesterday shows only the time")
        << std::optional<QString>(QStringLiteral("2026-12-15T22:05:00+01:00"))
        << QStringLiteral("22:05") << QStringLiteral("11 h 55 min");
    // A start 30 minutes ahead of the clock keeps its time, but the duration stops at 0 instead of
    // going negative.
    QTest::newRow("in the future")
        << std::optional<QString>(QStringLiteral("2026-12-16T10:30:00+01:00"))
        << QStringLiteral("10:30") << QStringLiteral("0 min");
    // Unreadable, blank and absent starts end alike, with a dash for both the time and the
    // duration.
    QTest::newRow("unreadable") << std::optional<QString>(QStringLiteral("gestern früh"))
                                << QStringLiteral("—") << QStringLiteral("—");
    QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << QStringLiteral("—")
                           << QStringLiteral("—");
    QTest::newRow("absent") << std::optional<QString>() << QStringLiteral("—")
                            << QStringLiteral("—");
  }
  void startTimeAndDuration() {
    QFETCH(std::optional<QString>, start);
    QFETCH(QString, time);
    QFETCH(QString, duration);
    const LiveTrip trip = startedAt(openTrip(QStringLiteral("live")), start);
    QCOMPARE(VehicleFocus::startTimeText(trip, kClock, kGerman), time);
    QCOMPARE(VehicleFocus::durationText(trip, kClock), duration);
  }

  void placesOfTheLogbookTrip_data() {
    QTest::addColumn<std::optional<Trip>>("detail");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("destination");
    // No logbook entry at all and an entry without places look the same to the reader: a dash for
    // each place.
    QTest::newRow("no detail") << std::optional<Trip>() << QStringLiteral("—")
                               << QStringLiteral("—");
    QTest::newRow("trimmed") << std::optional<Trip>(logbookTrip(QStringLiteral("  Berlin\n"),
                                                                QStringLiteral("Potsdam ")))
                             << QStringLiteral("Berlin") << QStringLiteral("Potsdam");
    // The two places are judged separately, so a blank destination does not take the known start
    // away.
    QTest::newRow("blank destination")
        << std::optional<Trip>(logbookTrip(QStringLiteral("Berlin"), QStringLiteral("   ")))
        << QStringLiteral("Berlin") << QStringLiteral("—");
    QTest::newRow("absent places") << std::optional<Trip>(logbookTrip(std::nullopt, std::nullopt))
                                   << QStringLiteral("—") << QStringLiteral("—");
  }
  void placesOfTheLogbookTrip() {
    QFETCH(std::optional<Trip>, detail);
    QFETCH(QString, start);
    QFETCH(QString, destination);
    QCOMPARE(VehicleFocus::startLocationText(detail), start);
    QCOMPARE(VehicleFocus::destinationText(detail), destination);
  }

  void speed_data() {
    QTest::addColumn<LiveTrip>("trip");
    QTest::addColumn<QString>("expected");
    const LiveTrip live = openTrip(QStringLiteral("live"));
    QTest::newRow("no location") << live << QStringLiteral("Keine Daten");
    QTest::newRow("no speed") << located(live, 52.5, 13.4, 12) << QStringLiteral("Keine Daten");
    // 47.5 rounds up to 48. The value lies exactly on the half, so cutting off the fraction would
    // show up here as 47.
    QTest::newRow("rounded") << located(live, 52.5, 13.4, 12, 47.5) << QStringLiteral("48 km/h");
    // Standing still is a measured speed and has to stay distinct from having no speed at all.
    QTest::newRow("standing") << located(live, 52.5, 13.4, 12, 0.0) << QStringLiteral("0 km/h");
    QTest::newRow("negative") << located(live, 52.5, 13.4, 12, -3.0)
                              << QStringLiteral("Keine Daten");
    // Comparisons with NaN are false, so a test for "less than zero" alone would let it through.
    // It needs its own handling to end up as missing data.
    QTest::newRow("not a number") << located(live, 52.5, 13.4, 12, std::nan(""))
                                  << QStringLiteral("Keine Daten");
  }
  void speed() {
    QFETCH(LiveTrip, trip);
    QFETCH(QString, expected);
    QCOMPARE(VehicleFocus::speedText(trip), expected);
  }

  void dayStats_data() {
    QTest::addColumn<std::optional<FleetVehicleDayStats>>("stats");
    QTest::addColumn<QString>("expected");
    using Stats = std::optional<FleetVehicleDayStats>;
    // Three cases are kept apart: no statistics give a dash, statistics without a distance say
    // that the kilometres follow at the end of the trip, and a distance of 0 is printed as a real
    // value. The word is "Fahrt" for exactly one trip and "Fahrten" otherwise, including zero.
    QTest::newRow("none") << Stats() << QStringLiteral("—");
    QTest::newRow("one trip, no distance") << Stats(FleetVehicleDayStats{1, std::nullopt})
                                           << QStringLiteral("1 Fahrt · km nach Fahrtende");
    QTest::newRow("zero trips, 0 km") << Stats(FleetVehicleDayStats{0, 0})
                                      << QStringLiteral("0 Fahrten · 0 km (ohne laufende Fahrt)");
    // 1234 becomes "1.234" because the German locale groups thousands with a point.
    QTest::newRow("grouped distance")
        << Stats(FleetVehicleDayStats{3, 1234})
        << QStringLiteral("3 Fahrten · 1.234 km (ohne laufende Fahrt)");
    QTest::newRow("one trip with distance")
        << Stats(FleetVehicleDayStats{1, 86})
        << QStringLiteral("1 Fahrt · 86 km (ohne laufende Fahrt)");
  }
  void dayStats() {
    QFETCH(std::optional<FleetVehicleDayStats>, stats);
    QFETCH(QString, expected);
    QCOMPARE(VehicleFocus::dayStatsText(stats, kGerman), expected);
  }

  void driverAndPlate_data() {
    QTest::addColumn<std::optional<QString>>("driver");
    QTest::addColumn<std::optional<QString>>("plate");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<std::optional<QString>>("plateText");
    using Text = std::optional<QString>;
    QTest::newRow("both") << Text(QStringLiteral(" Anna Weber\n"))
                          << Text(QStringLiteral("B-TK 204")) << QStringLiteral("Anna Weber")
                          << Text(QStringLiteral("B-TK 204"));
    // The two fields treat a missing value differently: the driver gets a substitute text, the
    // plate stays an empty optional. That lets the card hide the plate, as
    // cardRedrawsFromEveryPoll checks. Blank and empty strings count as missing for both.
    QTest::newRow("absent") << Text() << Text() << QStringLiteral("Fahrer unbekannt") << Text();
    QTest::newRow("blank") << Text(QStringLiteral(" \n\t")) << Text(QStringLiteral("  "))
                           << QStringLiteral("Fahrer unbekannt") << Text();
    QTest::newRow("empty") << Text(QString()) << Text(QString())
                           << QStringLiteral("Fahrer unbekannt") << Text();
  }
  void driverAndPlate() {
    QFETCH(std::optional<QString>, driver);
    QFETCH(std::optional<QString>, plate);
    QFETCH(QString, driverText);
    QFETCH(std::optional<QString>, plateText);
    LiveTrip trip = openTrip(QStringLiteral("live"));
    trip.driverName = driver;
    trip.vehicle.licensePlate = plate;
    QCOMPARE(VehicleFocus::driverText(trip), driverText);
    QCOMPARE(VehicleFocus::plateText(trip), plateText);
  }

  // ---- Step rows -----------------------------------------------------------------------

  void stepRowHeadShowsTitleInCapitalsAndOptionalTime() {
    FocusStepRow withTime(FocusStepMarker::hollow(AppTheme::Colors::green()),
                          FocusStepLine{AppTheme::Colors::accent(), false}, QStringLiteral("Jetzt"),
                          QStringLiteral("08:15"), QStringLiteral("Berlin"));
    FocusStepRow withoutTime(FocusStepMarker::hollow(AppTheme::Colors::green()), std::nullopt,
                             QStringLiteral("Ziel"), std::nullopt, QStringLiteral("Potsdam"));
    // Both rows have to be shown first: a child reports itself visible only when its window is
    // shown, and showing also runs the layout that gives the geometry compared below.
    withTime.show();
    withoutTime.show();
    QCOMPARE(withTime.titleText()->text(), QStringLiteral("JETZT"));
    QVERIFY(withTime.timeText()->isVisible());
    QCOMPARE(withTime.timeText()->text(), QStringLiteral("08:15"));
    QCOMPARE(withoutTime.titleText()->text(), QStringLiteral("ZIEL"));
    // isHidden asks whether the label itself was hidden, so it does not become true merely because
    // a parent is not shown.
    QVERIFY(withoutTime.timeText()->isHidden());
    // No gap is kept for the missing time: the title is the head's last visible piece.
    QVERIFY(withoutTime.titleText()->geometry().right() < withTime.timeText()->geometry().left());
  }

  // A step value is drawn in the quiet colour only when the dash is the entire text. "Keine Daten"
  // counts as an ordinary value here, unlike in the card's "Tempo" fact, which
  // cardDrawsMissingValuesQuietly expects in the quiet colour.
  void stepValueColour_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("dash") << QStringLiteral("—") << true;
    QTest::newRow("no data is a value") << QStringLiteral("Keine Daten") << false;
    QTest::newRow("place") << QStringLiteral("Berlin") << false;
    QTest::newRow("dash inside a text") << QStringLiteral("Berlin — Mitte") << false;
  }
  void stepValueColour() {
    QFETCH(QString, value);
    QFETCH(bool, quiet);
    FocusStepRow row(FocusStepMarker::hollow(AppTheme::Colors::green()), std::nullopt,
                     QStringLiteral("Start"), std::nullopt, value);
    QVERIFY(sameColor(row.valueText()->color(),
                      quiet ? AppTheme::Colors::textTertiary() : AppTheme::Colors::textPrimary()));
  }

  // A step with a line keeps 16 px below its text for the line to reach the next step; the
  // value wraps to at most two lines, and the row grows for the second one.
  void stepRowHeight() {
    // Builds a new row for each measurement, so that two results differ only through the
    // arguments. The width stays at 220 px, because the wrapping depends on it.
    const auto rowHeight = [](bool withLine, const QString &value) {
      FocusStepRow row(
          FocusStepMarker::hollow(AppTheme::Colors::green()),
          withLine ? std::optional<FocusStepLine>(FocusStepLine{AppTheme::Colors::accent(), false})
                   : std::nullopt,
          QStringLiteral("Start"), std::nullopt, value);
      return row.heightForWidth(220);
    };
    const QString shortValue = QStringLiteral("Berlin");
    // 380 characters would need many more than two lines at 220 px. The extra height can equal a
    // single line only if the limit of two lines works.
    const QString longValue = QStringLiteral("Sehr lange Adresse ").repeated(20);
    QCOMPARE(rowHeight(true, shortValue) - rowHeight(false, shortValue), 16);
    const int extra = rowHeight(false, longValue) - rowHeight(false, shortValue);
    const int lineHeight = QFontMetrics(AppTheme::textStyle(TextStyle::body)).lineSpacing();
    // The 2 px leave room for a small difference between the font's nominal line spacing and the
    // height the label really takes.
    QVERIFY2(std::abs(extra - lineHeight) <= 2,
             qPrintable(QStringLiteral("extra %1, line %2").arg(extra).arg(lineHeight)));
  }

  void stepLineIsSolidOrDashed_data() {
    QTest::addColumn<bool>("dashed");
    QTest::newRow("solid") << false;
    QTest::newRow("dashed") << true;
  }
  void stepLineIsSolidOrDashed() {
    QFETCH(bool, dashed);
    FocusStepRow row(FocusStepMarker::hollow(AppTheme::Colors::green()),
                     FocusStepLine{QColor(Qt::red), dashed}, QStringLiteral("Start"), std::nullopt,
                     QStringLiteral("Sehr lange Adresse ").repeated(20));
    // The long text makes the row tall and so gives the line enough length to judge. The row is
    // set to exactly the height it asks for, so the bottom edge of the image is the bottom edge of
    // the step.
    row.resize(240, row.heightForWidth(240));
    // Grabbing renders the row without showing it. The fixed coordinates below count image pixels
    // and match the widget's own at a device pixel ratio of 1. Column 7 runs through the middle of
    // both the marker and the line.
    const QImage image = row.grab().toImage();
    // The hollow ring's middle shows the background.
    const QRgb background = image.pixel(7, 8);
    QVERIFY(background != QColor(Qt::red).rgb());
    // Between the marker and the bottom edge.
    QList<bool> drawn;
    // One entry for each pixel down the line's column, true where something other than the
    // background was painted. Half-transparent edge pixels of a dash count as drawn.
    for (int y = 17; y < image.height(); ++y)
      drawn << (image.pixel(7, y) != background);
    // With too few pixels the share of gaps would say little, so a short row fails here first.
    QVERIFY(drawn.size() > 30);
    // The dashed case checks a share, not an exact pattern. In 42 pixels, for example, six periods
    // of 7 px would nominally leave 24 gap pixels; the round ends lower that number, and the test
    // accepts 11 to 30.
    const qsizetype gaps = drawn.count(false);
    if (!dashed) {
      QCOMPARE(gaps, 0);
      // The solid line has to reach the last pixel row, or a break would show between this step
      // and the next one.
      QCOMPARE(image.pixel(7, image.height() - 1), QColor(Qt::red).rgb());
    } else {
      // Dashes of 3 px with gaps of 4 px, the round ends eating into each gap.
      QVERIFY2(gaps > drawn.size() / 4 && gaps < drawn.size() * 3 / 4,
               qPrintable(QString::number(gaps)));
    }
  }

  // ---- Card ----------------------------------------------------------------------------

  void cardButtonsCallTheirActions() {
    // The card's actions hold references to these counters, so they are declared before the card
    // and outlive it.
    int livePage = 0;
    int vehicle = 0;
    FleetVehicleFocusView card(
        located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12), std::nullopt, std::nullopt,
        std::nullopt, [&] { ++livePage; }, [&] { ++vehicle; }, nullptr, kClock);
    card.resize(380, 700);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QCOMPARE(card.livePageButton()->accessibleName(), QStringLiteral("Live-Ansicht"));
    QCOMPARE(card.vehicleButton()->accessibleName(), QStringLiteral("Fahrzeug öffnen"));
    QTest::mouseClick(card.livePageButton(), Qt::LeftButton);
    // Both counters are checked after each click. Swapped actions, or a click that triggers both,
    // would fail here.
    QCOMPARE(livePage, 1);
    QCOMPARE(vehicle, 0);
    QTest::mouseClick(card.vehicleButton(), Qt::LeftButton);
    QCOMPARE(livePage, 1);
    QCOMPARE(vehicle, 1);
    QVERIFY2(controlsWithoutName(&card).isEmpty(),
             qPrintable(controlsWithoutName(&card).join(QStringLiteral(", "))));
  }

  void cardStepsFollowTheLiveState_data() {
    QTest::addColumn<LiveTrip>("trip");
    QTest::addColumn<bool>("pulses");
    QTest::addColumn<QColor>("nowColor");
    QTest::addColumn<QColor>("startLineColor");
    QTest::addColumn<bool>("startLineDashed");
    QTest::addColumn<QString>("label");
    using namespace AppTheme::Colors;
    // In its own initialiser the new variable already hides the function of the same name, so
    // green and orange have to be called with the full qualification. accentColor has a different
    // name and can use the short form.
    const QColor green = AppTheme::Colors::green().resolve(Appearance::light);
    const QColor orange = AppTheme::Colors::orange().resolve(Appearance::light);
    const QColor grey = AppTheme::Colors::secondary().resolve(Appearance::light);
    const QColor accentColor = accent().resolve(Appearance::light);
    const QColor tertiary = textTertiary().resolve(Appearance::light);
    // Only the live row pulses and has a solid line. A stale trip turns both the marker and the
    // line orange; waiting and unknown trips use two different greys, secondary for the marker and
    // tertiary for the line.
    QTest::newRow("live") << located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12) << true
                          << green << accentColor << false << QStringLiteral("Live");
    QTest::newRow("stale") << located(openTrip(QStringLiteral("live")), 52.5, 13.4, 300) << false
                           << orange << orange << true << QStringLiteral("Positionsdaten veraltet");
    QTest::newRow("waiting") << openTrip(QStringLiteral("waiting")) << false << grey << tertiary
                             << true << QStringLiteral("Warte auf Positionsdaten");
    QTest::newRow("unknown") << openTrip(QStringLiteral("pausiert")) << false << grey << tertiary
                             << true << QStringLiteral("pausiert");
  }
  void cardStepsFollowTheLiveState() {
    QFETCH(LiveTrip, trip);
    QFETCH(bool, pulses);
    QFETCH(QColor, nowColor);
    QFETCH(QColor, startLineColor);
    QFETCH(bool, startLineDashed);
    QFETCH(QString, label);
    qputenv("TELMOKAR_APPEARANCE", "light");
    FleetVehicleFocusView card(trip, std::nullopt, std::nullopt, std::nullopt, {}, {}, nullptr,
                               kClock);
    QCOMPARE(card.liveLabelText()->text(), label);
    QCOMPARE(card.statusDot()->pulses(), pulses);

    // The steps have a fixed order: 0 is the start, 1 the current position, 2 the destination. A
    // line belongs to the step above it and leads down to the next, so the live state shows in the
    // line of step 0.
    const FocusStepRow *start = card.step(0);
    QCOMPARE(start->title(), QStringLiteral("Start"));
    QCOMPARE(start->marker().kind, FocusStepMarker::Kind::hollow);
    QVERIFY(sameColor(start->marker().color, AppTheme::Colors::green()));
    QVERIFY(start->line());
    QCOMPARE(start->line()->color.resolve(Appearance::light), startLineColor);
    QCOMPARE(start->line()->isDashed, startLineDashed);

    const FocusStepRow *now = card.step(1);
    QCOMPARE(now->title(), QStringLiteral("Jetzt"));
    QCOMPARE(now->time(), std::nullopt);
    QCOMPARE(now->marker().kind, FocusStepMarker::Kind::current);
    QCOMPARE(now->marker().color.resolve(Appearance::light), nowColor);
    QCOMPARE(now->marker().pulses, pulses);
    QCOMPARE(now->pulseDot()->pulses(), pulses);
    // The line from the current position to the destination stays dashed in the same colour
    // whatever the live state; only the part behind the vehicle changes.
    QVERIFY(now->line());
    QVERIFY(sameColor(now->line()->color, AppTheme::Colors::borderStrong()));
    QVERIFY(now->line()->isDashed);
    // The card was given no place name, so its text has to match the function's result without
    // one. The wording itself is covered by the positionText rows.
    QCOMPARE(now->value(), VehicleFocus::positionText(trip, std::nullopt));

    const FocusStepRow *goal = card.step(2);
    QCOMPARE(goal->title(), QStringLiteral("Ziel"));
    QCOMPARE(goal->marker().kind, FocusStepMarker::Kind::hollow);
    QVERIFY(sameColor(goal->marker().color, AppTheme::Colors::textTertiary()));
    // The destination is the last step, so there is nothing for a line to lead to.
    QVERIFY(!goal->line());
  }

  void cardDrawsMissingValuesQuietly_data() {
    QTest::addColumn<bool>("known");
    QTest::newRow("nothing known") << false;
    QTest::newRow("everything known") << true;
  }
  void cardDrawsMissingValuesQuietly() {
    QFETCH(bool, known);
    LiveTrip trip = located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12,
                            known ? std::optional<double>(47.5) : std::nullopt);
    // An unreadable start takes away two values at once: the time of the start step and the
    // duration.
    if (!known) trip.startedAt = QStringLiteral("kaputt");
    const std::optional<Trip> detail =
        known
            ? std::optional<Trip>(logbookTrip(QStringLiteral("Berlin"), QStringLiteral("Potsdam")))
            : std::nullopt;
    FleetVehicleFocusView card(trip, detail, std::nullopt, std::nullopt, {}, {}, nullptr, kClock);
    const ThemeColor &expected =
        known ? AppTheme::Colors::textPrimary() : AppTheme::Colors::textTertiary();
    // The start step keeps its time field and fills it with a dash when the time is unknown, while
    // the "Jetzt" step has no time at all.
    QCOMPARE(card.step(0)->time(),
             std::optional<QString>(known ? QStringLiteral("08:15") : QStringLiteral("—")));
    QCOMPARE(card.step(0)->value(), known ? QStringLiteral("Berlin") : QStringLiteral("—"));
    QVERIFY(sameColor(card.step(0)->valueText()->color(), expected));
    QCOMPARE(card.step(2)->value(), known ? QStringLiteral("Potsdam") : QStringLiteral("—"));
    QVERIFY(sameColor(card.step(2)->valueText()->color(), expected));
    const DesignText *duration = card.factValue(QStringLiteral("Dauer"));
    const DesignText *speed = card.factValue(QStringLiteral("Tempo"));
    QCOMPARE(duration->text(), known ? QStringLiteral("1 h 45 min") : QStringLiteral("—"));
    QCOMPARE(speed->text(), known ? QStringLiteral("48 km/h") : QStringLiteral("Keine Daten"));
    QVERIFY(sameColor(duration->color(), expected));
    QVERIFY(sameColor(speed->color(), expected));
    // The statistics are left out in both rows, so the dash is expected even when everything else
    // is known.
    QCOMPARE(card.dayStatsText(), QStringLiteral("—"));
  }

  void cardShowsBeaconInItsStateColour() {
    LiveTrip trip = located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12);
    // The beacon is optional and needs an object before its fields can be set. Its age of 400 s is
    // separate from the position's 12 s: the trip is live while its beacon counts as lost.
    trip.beacon = LiveTripBeacon{};
    trip.beacon->id = 5;
    trip.beacon->ageSeconds = 400;
    FleetVehicleFocusView card(trip, std::nullopt, std::nullopt, std::nullopt, {}, {}, nullptr,
                               kClock);
    const DesignText *beacon = card.factValue(QStringLiteral("Beacon"));
    QCOMPARE(beacon->text(), QStringLiteral("Beacon-Signal verloren"));
    // The state colour comes from a function that takes the appearance, so both appearances are
    // compared; a colour fixed at construction would match one of them at most.
    QCOMPARE(beacon->color().resolve(Appearance::dark),
             beaconStateColor(Appearance::dark, DashboardBeaconStatus::signalLost));
    QCOMPARE(beacon->color().resolve(Appearance::light),
             beaconStateColor(Appearance::light, DashboardBeaconStatus::signalLost));
  }

  // A poll hands new values to the same card: it redraws in place, so a running pulse is not
  // restarted and the plate comes and goes with the trip.
  void cardRedrawsFromEveryPoll() {
    LiveTrip trip = located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12);
    FleetVehicleFocusView card(trip, std::nullopt, std::nullopt, std::nullopt, {}, {}, nullptr,
                               kClock);
    card.resize(380, 700);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // This pointer is kept across the update. Finding the same object at step 1 afterwards proves
    // that the row was reused and not built anew.
    const FocusStepRow *now = card.step(1);
    QVERIFY(card.plate()->isVisible());
    QCOMPARE(card.plate()->text(), QStringLiteral("B-TK 204"));
    QVERIFY(now->pulseDot()->isAnimating() || now->pulseDot()->pulses());

    // Starts from the first trip, so everything not set here stays the same. The age of 300 s
    // makes the trip stale, the plate is present but empty, and the start at 06:00 gives exactly
    // "4 h", with no minutes added.
    LiveTrip later = located(trip, 52.6, 13.5, 300, 30.0);
    later.vehicle.licensePlate = QString();
    later.startedAt = QStringLiteral("2026-12-16T06:00:00+01:00");
    card.setInputs(later, logbookTrip(QStringLiteral("Berlin"), QStringLiteral("Leipzig")),
                   QStringLiteral("Spandau"), FleetVehicleDayStats{2, 40});
    QCOMPARE(card.step(1), now);
    QCOMPARE(card.positionText(), QStringLiteral("Spandau · letzte Position vor 5 min"));
    QCOMPARE(card.liveLabelText()->text(), QStringLiteral("Positionsdaten veraltet"));
    QVERIFY(!card.statusDot()->pulses());
    // Not only the setting but the running animation has to stop once the trip is stale.
    QVERIFY(!now->pulseDot()->isAnimating());
    QVERIFY(!card.plate()->isVisible());
    QCOMPARE(card.factValue(QStringLiteral("Dauer"))->text(), QStringLiteral("4 h"));
    QCOMPARE(card.factValue(QStringLiteral("Tempo"))->text(), QStringLiteral("30 km/h"));
    QCOMPARE(card.step(2)->value(), QStringLiteral("Leipzig"));
    QCOMPARE(card.dayStatsText(), QStringLiteral("2 Fahrten · 40 km (ohne laufende Fahrt)"));
  }

  // Too low for its content the card scrolls it, and the buttons stay at its bottom edge.
  void cardScrollsKeepingTheButtons_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("low") << 260 << true;
    QTest::newRow("tall") << 900 << false;
  }
  void cardScrollsKeepingTheButtons() {
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    FleetVehicleFocusView card(located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12),
                               logbookTrip(QStringLiteral("Berlin"), QStringLiteral("Potsdam")),
                               QStringLiteral("Berlin-Mitte"), FleetVehicleDayStats{1, 12}, {}, {},
                               nullptr, kClock);
    card.resize(380, height);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // A scroll bar has a maximum above 0 exactly when the content is taller than the visible area.
    QCOMPARE(card.scrollArea()->verticalScrollBar()->maximum() > 0, scrolls);
    for (QPushButton *button : {card.livePageButton(), card.vehicleButton()}) {
      QVERIFY(button->isVisible());
      // The button's position is relative to its own parent, so it is mapped to the card before
      // comparing it with the card's rectangle.
      const QRect frame(button->mapTo(&card, QPoint()), button->size());
      QVERIFY(card.rect().contains(frame));
      // The lower edge has to lie within the last 50 px: below 210 in the low card and below 850
      // in the tall one. The tall case shows that the buttons do not move up to follow short
      // content.
      QVERIFY(frame.bottom() > height - 50);
    }
  }

  // The card resolves its colours when it paints, in the appearance of the moment.
  void cardPaintsInBothAppearances_data() {
    QTest::addColumn<QByteArray>("appearance");
    QTest::newRow("light") << QByteArray("light");
    QTest::newRow("dark") << QByteArray("dark");
  }
  void cardPaintsInBothAppearances() {
    QFETCH(QByteArray, appearance);
    // Set before the card is built and painted, so that the program's own choice of appearance
    // agrees with the scheme used for the expected colours.
    qputenv("TELMOKAR_APPEARANCE", appearance);
    const Appearance scheme = appearance == "dark" ? Appearance::dark : Appearance::light;
    // On the panel's surface, as the dashboard shows it.
    QWidget panel;
    // The panel paints its own background, so places the card leaves unpainted show a known colour
    // that the second pixel check can compare.
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, AppTheme::Console::panelBackground().resolve(scheme));
    panel.setPalette(palette);
    auto *layout = new QVBoxLayout(&panel);
    // Without margins the card starts at the panel's corner, which the fixed pixel positions below
    // rely on.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new FleetVehicleFocusView(
        located(openTrip(QStringLiteral("live")), 52.5, 13.4, 12, 47.0),
        logbookTrip(QStringLiteral("Berlin"), QStringLiteral("Potsdam")),
        QStringLiteral("Berlin-Mitte"), FleetVehicleDayStats{3, 1234}, {}, {}, nullptr, kClock);
    layout->addWidget(card);
    panel.resize(380, 640);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QImage image = panel.grab().toImage();
    // Saves the picture for viewing by eye when the variable names a directory, which has to exist
    // already. Whether saving works has no influence on the test result.
    if (const QByteArray dir = qgetenv("TELMOKAR_SHOTS"); !dir.isEmpty())
      image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/vehiclefocus-") +
                 QString::fromLatin1(appearance) + QStringLiteral(".png"));
    // Inside the header box, left of its texts; below the boxes the panel shows through.
    QCOMPARE(image.pixelColor(20, 16).rgb(),
             AppTheme::Console::focusBackground().resolve(scheme).rgb());
    QCOMPARE(image.pixelColor(200, 480).rgb(),
             AppTheme::Console::panelBackground().resolve(scheme).rgb());
  }
};

// Supplies main with the application object that widgets need. The generated moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(VehicleFocusTest)
#include "tst_vehiclefocus.moc"
