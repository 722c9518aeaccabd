/*
 * Checks the functions that turn recorded positions into map lines, a heading, a speed text and a
 * selected route. Points are laid out in metres north of a fixed place by north and at, so
 * distances in the data rows can be read directly. Most cases sit just on either side of a limit,
 * so a changed threshold or comparison shows up as one failing row. The route test also covers how
 * a live position extends the recorded points.
 */
#include "dovid/common/fleettrack.h"
#include "dovid/livemap/fleetmapmodel.h"

#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>
#include <cmath>

// Data columns carry their values through Qt's meta-type system, so the types used in them are
// made known to it here.
Q_DECLARE_METATYPE(FleetTrackPoint)
Q_DECLARE_METATYPE(FleetCoordinate)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

using Range = std::pair<qsizetype, qsizetype>;
using Ranges = QList<Range>;

namespace {

// A coordinate `meters` north of (48, 11).
FleetCoordinate north(double meters) {
  // One degree of latitude is 111 194.93 m on a sphere of radius 6371 km, so moving along the
  // meridian needs no correction for longitude.
  return {48.0 + meters / 111194.93, 11.0};
}

// Seconds count from a fixed UTC time, which keeps time gaps independent of the machine's zone; no
// second means a point without a time.
FleetTrackPoint at(double meters, std::optional<int> second) {
  const QDateTime base(QDate(2025, 6, 10), QTime(9, 0), Qt::UTC);
  return {north(meters), second ? std::optional(base.addSecs(*second)) : std::nullopt};
}

} // namespace

class FleetTrackTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void segments_data() {
    QTest::addColumn<QList<FleetTrackPoint>>("points");
    QTest::addColumn<Ranges>("ranges");
    QTest::newRow("empty") << QList<FleetTrackPoint>{} << Ranges{};
    QTest::newRow("one point") << QList<FleetTrackPoint>{at(0, 0)} << Ranges{{0, 1}};
    // Each range is a start index and an end index that is not included, so {0, 1} and {1, 2} are
    // two segments of one point each. A gap of 2500 m cuts however short the time.
    QTest::newRow("2500 m apart, close in time")
        << QList<FleetTrackPoint>{at(0, 0), at(2500, 5)} << Ranges{{0, 1}, {1, 2}};
    QTest::newRow("800 m in 20 s stays")
        << QList<FleetTrackPoint>{at(0, 0), at(800, 20)} << Ranges{{0, 2}};
    // Between the short and the long distance limit, time decides: 30 s still joins two points, 31
    // s cuts.
    QTest::newRow("800 m in 31 s cuts")
        << QList<FleetTrackPoint>{at(0, 0), at(800, 31)} << Ranges{{0, 1}, {1, 2}};
    // A missing time counts as not close, so at this distance the segment is cut.
    QTest::newRow("800 m with a time missing cuts")
        << QList<FleetTrackPoint>{at(0, 0), at(800, std::nullopt)} << Ranges{{0, 1}, {1, 2}};
    // Below the short limit times do not matter; 499.9 m stays joined without them, whereas 600 m
    // is cut in the polylines test.
    QTest::newRow("499.9 m without times stays")
        << QList<FleetTrackPoint>{at(0, std::nullopt), at(499.9, std::nullopt)} << Ranges{{0, 2}};
    QTest::newRow("1999 m close in time stays")
        << QList<FleetTrackPoint>{at(0, 0), at(1999, 30)} << Ranges{{0, 2}};
    QTest::newRow("1999 m not close in time cuts")
        << QList<FleetTrackPoint>{at(0, 0), at(1999, 60)} << Ranges{{0, 1}, {1, 2}};
    // The gap of 4900 m splits the four points; index 2 ends the first range and begins the
    // second, so no point is lost or repeated.
    QTest::newRow("cut in the middle")
        << QList<FleetTrackPoint>{at(0, 0), at(100, 10), at(5000, 20), at(5100, 30)}
        << Ranges{{0, 2}, {2, 4}};
  }
  void segments() {
    QFETCH(QList<FleetTrackPoint>, points);
    // The alias is needed in this macro: the comma inside the pair type would be read as
    // separating macro arguments.
    QFETCH(Ranges, ranges);
    QCOMPARE(fleetTrackSegments(points), ranges);
  }

  void polylines() {
    // A point with latitude 91 is dropped first, so its neighbours are compared directly.
    const QList<FleetTrackPoint> withInvalid{at(0, 0), {{91, 11}, std::nullopt}, at(100, 10)};
    QCOMPARE(fleetTrackPolylines(withInvalid),
             (QList<QList<FleetCoordinate>>{{north(0), north(100)}}));
    // Lines of a single point left by cuts are dropped.
    const QList<FleetTrackPoint> lonely{at(0, 0), at(100, 10), at(5000, 20)};
    QCOMPARE(fleetTrackPolylines(lonely), (QList<QList<FleetCoordinate>>{{north(0), north(100)}}));
    // Three coordinates 600 m apart without times give no line at all.
    QVERIFY(fleetCoordinatePolylines({north(0), north(600), north(1200)}).isEmpty());
  }

  void heading_data() {
    QTest::addColumn<QList<FleetCoordinate>>("coordinates");
    QTest::addColumn<std::optional<double>>("heading");
    QTest::newRow("none") << QList<FleetCoordinate>{} << std::optional<double>();
    QTest::newRow("one") << QList<FleetCoordinate>{north(0)} << std::optional<double>();
    QTest::newRow("due north is 0, not 360")
        << QList<FleetCoordinate>{north(0), north(50)} << std::optional<double>(0);
    // Coordinates run from oldest to newest and the heading points towards the last one, so
    // swapping the same two points turns 0 into 180.
    QTest::newRow("due south") << QList<FleetCoordinate>{north(50), north(0)}
                               << std::optional<double>(180);
    // On the equator a line along the parallel is exactly east; 0.001 degrees is about 111 m, well
    // past the 10 m limit.
    QTest::newRow("due east") << QList<FleetCoordinate>{{0, 10}, {0, 10.001}}
                              << std::optional<double>(90);
    QTest::newRow("due west") << QList<FleetCoordinate>{{0, 10.001}, {0, 10}}
                              << std::optional<double>(270);
    // From 25 m back, the point at 21 m is only 4 m away and is passed over; the one at 0 m gives
    // the direction.
    QTest::newRow("skips points closer than 10 m")
        << QList<FleetCoordinate>{north(0), north(21), north(25)} << std::optional<double>(0);
    // Seen from 4 m, the first point at least 10 m away lies 2504 m off. The search ends there and
    // does not go on to the point at 1000 m, which would be in range.
    QTest::newRow("first far point beyond 2000 m gives none")
        << QList<FleetCoordinate>{north(1000), north(-2500), north(0), north(4)}
        << std::optional<double>();
  }
  void heading() {
    QFETCH(QList<FleetCoordinate>, coordinates);
    QFETCH(std::optional<double>, heading);
    const std::optional<double> result = fleetHeading(coordinates);
    QCOMPARE(result.has_value(), heading.has_value());
    if (heading)
      QVERIFY2(std::abs(*result - *heading) < 0.01, qPrintable(QString::number(*result)));
    // A result of -0.001 would pass the tolerance above, so the range is checked separately.
    if (result) QVERIFY(*result >= 0 && *result < 360);
  }

  void headingLooksBackSixtyCoordinates() {
    // Behind 61 coordinates on the spot, the far one is out of reach: no heading.
    QList<FleetCoordinate> parked(61, north(0));
    // There are now 62 entries. The last is the current place, the 60 before it are looked at
    // (indices 60 to 1), and the far one at index 0 is not reached.
    parked.prepend(north(-100));
    QCOMPARE(fleetHeading(parked), std::nullopt);
    // Behind 60 it is the 60th looked at.
    parked.removeLast();
    QCOMPARE(fleetHeading(parked).has_value(), true);
  }

  void speedText_data() {
    QTest::addColumn<std::optional<double>>("speed");
    QTest::addColumn<bool>("show");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("absent") << std::optional<double>() << true << std::optional<QString>();
    QTest::newRow("not shown") << std::optional<double>(12) << false << std::optional<QString>();
    QTest::newRow("negative") << std::optional<double>(-1) << true << std::optional<QString>();
    QTest::newRow("nan") << std::optional<double>(std::nan("")) << true << std::optional<QString>();
    QTest::newRow("infinite") << std::optional<double>(INFINITY) << true
                              << std::optional<QString>();
    // A finite number can still be too large for a sensible whole speed; it gives no text, just
    // like infinity.
    QTest::newRow("huge") << std::optional<double>(1e300) << true << std::optional<QString>();
    QTest::newRow("zero") << std::optional<double>(0) << true
                          << std::optional(QStringLiteral("0 km/h"));
    // The sign of zero must not reach the text as "-0 km/h".
    QTest::newRow("minus zero") << std::optional<double>(-0.0) << true
                                << std::optional(QStringLiteral("0 km/h"));
    QTest::newRow("half up") << std::optional<double>(47.5) << true
                             << std::optional(QStringLiteral("48 km/h"));
    QTest::newRow("below half") << std::optional<double>(47.49) << true
                                << std::optional(QStringLiteral("47 km/h"));
  }
  void speedText() {
    QFETCH(std::optional<double>, speed);
    QFETCH(bool, show);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(fleetSpeedText(speed, show), text);
  }

  void usableCoordinates() {
    QVERIFY(!isUsableMapCoordinate({0, 0}));
    // Only the exact zero pair is refused here: a point about a metre away from it is usable.
    QVERIFY(isUsableMapCoordinate({0.00001, 0}));
    QVERIFY(!isUsableMapCoordinate({91, 0}));
    QVERIFY(!isUsableMapCoordinate({std::nan(""), 10}));
    QVERIFY(!isUsableMapCoordinate({10, -180.5}));
  }

  void routeExtension_data() {
    QTest::addColumn<std::optional<qint64>>("liveSequence");
    QTest::addColumn<FleetCoordinate>("live");
    QTest::addColumn<int>("length");
    QTest::newRow("older live point is not appended")
        << std::optional<qint64>(118) << north(500) << 2;
    QTest::newRow("newer live point is appended") << std::optional<qint64>(121) << north(500) << 3;
    QTest::newRow("without a sequence it is appended")
        << std::optional<qint64>() << north(500) << 3;
    // 0.00000005 degrees is about 6 mm, close enough to count as the last recorded point even
    // though the sequence number is newer.
    QTest::newRow("same place is not appended")
        << std::optional<qint64>(121) << FleetCoordinate{north(100).latitude + 0.00000005, 11.0}
        << 2;
  }
  void routeExtension() {
    QFETCH(std::optional<qint64>, liveSequence);
    QFETCH(FleetCoordinate, live);
    QFETCH(int, length);
    // The live number is compared with the last recorded one, 120: 118 is older and left off, 121
    // is newer and added.
    const QList<FleetRoutePoint> route{{119, north(0)}, {120, north(100)}};
    QCOMPARE(selectedRouteCoordinates(route, live, liveSequence).size(), length);
    // A live position extends a recorded route but does not start one.
    QVERIFY(selectedRouteCoordinates({}, live, liveSequence).isEmpty());
    // Unusable recorded points are left out.
    QCOMPARE(selectedRouteCoordinates({{1, {0, 0}}, {2, north(5)}}, std::nullopt, std::nullopt),
             QList<FleetCoordinate>{north(5)});
  }
};

QTEST_GUILESS_MAIN(FleetTrackTest)
#include "tst_fleettrack.moc"
