/*
 * Drives FleetMapCamera without a map on screen: the tests feed it events such as
 * cameraChangeEnded, pinIDsChanged and userMovedCamera, then check the regions it computes and the
 * moves it requests through moveCamera. The callback installed here only records, so a requested
 * move does not become the visible region until a test reports it back with cameraChangeEnded.
 * Order therefore matters: zooming, following and the list zoom depend on the region reported
 * last.
 */
#include "dovid/livemap/fleetmapcamera.h"

#include <QStandardPaths>
#include <QTest>
#include <cmath>

using Region = FleetMapCamera::Region;
using Pin = FleetMapCamera::Pin;

namespace {

struct Moves {
  QList<std::pair<Region, bool>> list;
};

void record(FleetMapCamera &camera, Moves &moves) {
  // The callback keeps a reference to moves, so moves must stay alive for as long as the camera
  // can call it.
  camera.moveCamera = [&moves](const Region &region, bool animated) {
    moves.list.append({region, animated});
  };
}

bool near(double a, double b, double tolerance = 1e-9) {
  return std::abs(a - b) <= tolerance;
}

} // namespace

class FleetMapCameraTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Keeps QStandardPaths away from the user's real settings and data folders; it has to run before
  // a test touches them.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void fitting() {
    FleetMapCamera camera;
    // One vehicle: the 3000 m square.
    const Region one = *camera.regionFitting({{48.1, 11.5}});
    // 3000 m / 111194.93 m per degree is about 0.02698°; the tolerance of 1e-5° is roughly 1 m.
    QVERIFY(near(one.latitudeSpan, 3000 / 111194.93, 1e-5));
    // Two vehicles 0.001 apart: the minimum 0.02.
    const Region two = *camera.regionFitting({{48.1, 11.5}, {48.101, 11.501}});
    QVERIFY(near(two.latitudeSpan, 0.02) && near(two.longitudeSpan, 0.02));
    // More than 121.43° of latitude: 170.
    QVERIFY(near(camera.regionFitting({{-61, 0}, {61, 1}})->latitudeSpan, 170));
    // (0, 0) is no position.
    QVERIFY(!camera.regionFitting({{0, 0}}));
  }

  void insetShiftsTheRegion() {
    FleetMapCamera camera;
    camera.mapWidth = 1000;
    camera.mapInsetLeading = 200;
    // 200 of 1000 points are covered, so 800 remain and the span grows to 1 · 1000 / 800 = 1.25.
    // The centre moves west by half of the added 0.25, which keeps the asked region in the
    // uncovered part.
    const Region shifted = camera.insetAdjustedRegion({{48, 11}, 1, 1});
    QVERIFY(near(shifted.longitudeSpan, 1.25));
    QVERIFY(near(shifted.center.longitude, 11 - 0.125));
    QVERIFY(near(shifted.latitudeSpan, 1));
    // 900 / 1000 would be 0.9 and stretch the span to 10; with 0.6 it is 1 / 0.4 = 2.5.
    camera.mapInsetLeading = 900; // capped at 0.6
    QVERIFY(near(camera.insetAdjustedRegion({{48, 11}, 1, 1}).longitudeSpan, 2.5));
  }

  void zoomButtons() {
    FleetMapCamera camera;
    Moves moves;
    record(camera, moves);
    camera.zoomIn(); // no visible region yet: nothing
    QVERIFY(moves.list.isEmpty());
    camera.cameraChangeEnded({{48, 11}, 0.003, 0.003}, {});
    camera.zoomIn();
    QVERIFY(near(moves.list.last().first.latitudeSpan, 0.002));
    // From here both axes reach a limit, each its own: 170° of latitude and 350° of longitude.
    camera.cameraChangeEnded({{48, 11}, 100, 200}, {});
    camera.zoomOut();
    QVERIFY(near(moves.list.last().first.latitudeSpan, 170));
    QVERIFY(near(moves.list.last().first.longitudeSpan, 350));
    QVERIFY(moves.list.last().second);
  }

  void newVehiclesFitUnlessTheUserMovedTheMap() {
    FleetMapCamera camera;
    Moves moves;
    record(camera, moves);
    camera.pinIDsChanged({{1, {48.1, 11.5}}});
    QCOMPARE(moves.list.size(), 1);
    QVERIFY(!moves.list.last().second); // the first fit is not animated
    camera.pinIDsChanged({{1, {48.1, 11.5}}, {2, {48.2, 11.6}}});
    QCOMPARE(moves.list.size(), 2);
    QVERIFY(moves.list.last().second);
    camera.pinIDsChanged({{2, {48.2, 11.6}}}); // one left: no fit
    QCOMPARE(moves.list.size(), 2);
    camera.userMovedCamera(true);
    camera.pinIDsChanged({{2, {48.2, 11.6}}, {3, {48.3, 11.7}}});
    QCOMPARE(moves.list.size(), 2);
  }

  void followingTheSelectedVehicle() {
    FleetMapCamera camera;
    Moves moves;
    record(camera, moves);
    QList<Pin> pins{{7, {48.1, 11.5}}};
    camera.selectionChanged(7, pins);
    QVERIFY(camera.isFollowing);
    QCOMPARE(moves.list.size(), 1);
    // Reports the requested region as visible. The central half tested next is measured in it and
    // reaches a quarter of its span to each side of the centre.
    camera.cameraChangeEnded(moves.list.last().first, {});
    // Inside the central half: nothing.
    pins[0].coordinate = {48.103, 11.5};
    camera.followSelectedVehicle(pins);
    QCOMPARE(moves.list.size(), 1);
    // Outside: re-centred, same span.
    pins[0].coordinate = {48.11, 11.5};
    // 48.11 lies 0.01° from the centre, beyond that quarter, while 48.103 was only 0.003° away.
    camera.followSelectedVehicle(pins);
    QCOMPARE(moves.list.size(), 2);
    QVERIFY(near(moves.list.last().first.center.latitude, 48.11));
    QVERIFY(near(moves.list.last().first.latitudeSpan, camera.visibleRegion->latitudeSpan));
    // After a drag, updates no longer move the camera.
    camera.userMovedCamera(true);
    QVERIFY(!camera.isFollowing);
    pins[0].coordinate = {48.2, 11.5};
    camera.followSelectedVehicle(pins);
    QCOMPARE(moves.list.size(), 2);
  }

  void centringTwiceOnOneSpotMovesOnce() {
    FleetMapCamera camera;
    Moves moves;
    record(camera, moves);
    camera.centerOnVehicle({48.1, 11.5});
    // 0.000001° of latitude is about 11 cm, which counts as the same spot.
    camera.centerOnVehicle({48.100001, 11.5});
    QCOMPARE(moves.list.size(), 1);
    camera.userMovedCamera(true);
    camera.centerOnVehicle({48.1, 11.5}); // after a drag it moves back
    QCOMPARE(moves.list.size(), 2);
  }

  void listZoom() {
    FleetMapCamera camera;
    QVERIFY(!camera.openListZoomRegion({{48.1, 11.5}})); // no visible region
    // Members on one spot span 0.0015: the zoom needs 1.5 × that below a visible span.
    camera.cameraChangeEnded({{48.1, 11.5}, 0.0022, 0.002}, {});
    QVERIFY(!camera.openListZoomRegion({{48.1, 11.5}, {48.1, 11.5}}));
    // 1.5 · 0.0015 = 0.00225: 0.0022 is just below it and 0.0023 just above. Longitude stays at
    // 0.002 throughout, so one axis that is wide enough is sufficient.
    camera.cameraChangeEnded({{48.1, 11.5}, 0.0023, 0.002}, {});
    const auto region = camera.openListZoomRegion({{48.1, 11.5}, {48.1, 11.5}});
    QVERIFY(region);
    QVERIFY(near(region->latitudeSpan, 0.0015));
  }

  void headingAndScreenPoints() {
    FleetMapCamera camera;
    camera.cameraChanging(0.5, QDateTime::currentDateTimeUtc());
    QCOMPARE(camera.cameraHeading, 0.0);
    camera.cameraChanging(359, QDateTime::currentDateTimeUtc());
    QCOMPARE(camera.cameraHeading, 359.0);
    camera.mapWidth = 400;
    camera.mapHeight = 300;
    // No visible rectangle has been reported yet, so the point falls back to the middle of the 400
    // × 300 map.
    QCOMPARE(camera.screenPoint({48, 11}), QPointF(200, 150));
    const auto rect = platform::map::mapRectForRegion({{48, 11}, 0.1, 0.1});
    camera.cameraChangeEnded({{48, 11}, 0.1, 0.1}, rect);
    // The point is 1° north of a view 0.1° tall, so its y would be negative.
    QCOMPARE(camera.screenPoint({49, 11}).y(), 0.0); // clamped
  }
};

QTEST_GUILESS_MAIN(FleetMapCameraTest)
#include "tst_fleetmapcamera.moc"
