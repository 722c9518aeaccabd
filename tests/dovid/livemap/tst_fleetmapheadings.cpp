/*
 * Checks how FleetHeadingTracker turns successive positions into headings. An update() passes the
 * vehicles currently on the map; the tracker measures movement from a kept reference position, and
 * markerHeading() answers from the result or from a route. Headings are shared between trackers,
 * so one built later starts with what an earlier one learned.
 */
#include "dovid/livemap/fleetmapheadings.h"

#include <QStandardPaths>
#include <QTest>
#include <cmath>

namespace {
FleetCoordinate north(double meters) {
  return {50.0 + meters / 111194.93, 8.0};
}
} // namespace

class FleetMapHeadingsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Runs before each test; without it headings from one test would leak into the next through the
  // shared state.
  void init() { FleetHeadingTracker::resetShared(); }

  void smallMovesAddUp() {
    FleetHeadingTracker tracker;
    tracker.update({{1, north(0)}});
    tracker.update({{1, north(9)}});
    QCOMPARE(tracker.markerHeading(1, false, {}), std::nullopt);
    // Both steps are 9 m, too short alone. The reference stays at 0, so this update measures 18 m
    // and gives a heading.
    tracker.update({{1, north(18)}});
    QVERIFY(std::abs(*tracker.markerHeading(1, false, {})) < 1e-6);
  }

  void jumpsKeepTheHeadingAndMoveTheReference() {
    FleetHeadingTracker tracker;
    tracker.update({{1, north(0)}});
    tracker.update({{1, north(100)}});
    tracker.update({{1, north(-2400)}}); // 2.5 km south
    QVERIFY(std::abs(*tracker.markerHeading(1, false, {})) < 1e-6);
    QCOMPARE(tracker.references().value(1), north(-2400));
  }

  void eastIsNinety() {
    FleetHeadingTracker tracker;
    tracker.update({{1, {50, 8}}});
    tracker.update({{1, {50, 8.001}}});
    // The great circle between two points on the 50th parallel starts slightly north of east: 90 −
    // 0.001 · sin 50° / 2 ≈ 89.9996.
    QVERIFY(std::abs(*tracker.markerHeading(1, false, {}) - 89.9996) < 0.0005);
  }

  void aNewMapStartsWithTheKnownHeadingsAndEndedTripsGo() {
    {
      FleetHeadingTracker dashboard;
      dashboard.update({{1, north(0)}, {2, north(0)}});
      dashboard.update({{1, north(50)}, {2, north(-50)}});
    }
    FleetHeadingTracker livePage;
    QVERIFY(livePage.markerHeading(2, false, {}));
    // Trip 2 is absent from this update, which also removes it from the shared state that the
    // tracker named later starts from.
    livePage.update({{1, north(50)}});
    QCOMPARE(livePage.markerHeading(2, false, {}), std::nullopt);
    QVERIFY(!livePage.references().contains(2));
    FleetHeadingTracker later;
    QVERIFY(!later.headings().contains(2));
  }

  void selectedVehicleFollowsItsRoute() {
    FleetHeadingTracker tracker;
    tracker.update({{1, north(0)}});
    tracker.update({{1, north(100)}}); // tracked: north
    const QList<FleetCoordinate> southbound{north(500), north(400)};
    QVERIFY(std::abs(*tracker.markerHeading(1, true, southbound) - 180) < 1e-6);
    QVERIFY(std::abs(*tracker.markerHeading(1, false, southbound)) < 1e-6);
    QVERIFY(std::abs(*tracker.markerHeading(1, true, {north(0)})) < 1e-6); // route gives none
  }

  void turnAgainstTheCamera() {
    // Heading minus camera, wrapped to stay from 0 to below 360: 45 − 90 = −45 becomes 315, and 10
    // − 370 = −360 becomes 0.
    QCOMPARE(FleetHeadingTracker::relativeToCamera(45, 90), 315.0);
    QCOMPARE(FleetHeadingTracker::relativeToCamera(90, 0), 90.0);
    QCOMPARE(FleetHeadingTracker::relativeToCamera(10, 370), 0.0);
  }
};

QTEST_GUILESS_MAIN(FleetMapHeadingsTest)
#include "tst_fleetmapheadings.moc"
