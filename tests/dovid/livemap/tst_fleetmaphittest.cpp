/*
 * Checks what a point on the map resolves to: a vehicle, a cluster or the badge for vehicles near
 * the selected one. The cases build an input, run it through rebuildLayoutCache and
 * resolvedLayout, and hand the layout to fleetHitTest or to the functions that open a list. The
 * visible rectangle is read from the input, so it is needed even when the layout is finished. The
 * time of the last camera move and the current time are arguments, so no test has to wait.
 */
#include "dovid/livemap/fleetmaphittest.h"

#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

using platform::map::MapRect;

namespace {

// One map point per screen point at a map size of 800 × 600, so the x and y in the cases are
// screen points.
const MapRect kVisible{140000000, 90000000, 800, 600};

FleetCoordinate at(double x, double y) {
  return platform::map::coordinateForMapPoint({kVisible.x + x, kVisible.y + y});
}

FleetMapPin pin(qint64 id, double x, double y) {
  return {id, at(x, y), {QStringLiteral("M-AB %1").arg(id), std::nullopt, std::nullopt}};
}

FleetMapLayoutInput input(QList<FleetMapPin> pins, std::optional<qint64> selected = {}) {
  FleetMapLayoutInput in;
  in.pins = std::move(pins);
  in.selectedTripID = selected;
  in.visibleMapRect = kVisible;
  in.mapSize = QSizeF(800, 600);
  return in;
}

const QDateTime kNow = QDateTime(QDate(2025, 6, 10), QTime(9, 0), Qt::UTC);
const QDateTime kLongAgo = kNow.addSecs(-60);

// Gives nothing for a miss and also for a cluster or badge, so an expected id proves that a
// vehicle was hit.
std::optional<qint64> vehicleOf(const std::optional<FleetMapHit> &hit) {
  if (!hit || !std::holds_alternative<FleetMapPin>(*hit)) return std::nullopt;
  return std::get<FleetMapPin>(*hit).tripID;
}

} // namespace

class FleetMapHitTestTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void priorities() {
    // 9 selected at (400, 300) with 5 behind its badge; a cluster of 1 and 2 at (150, 150);
    // single 3 at (600, 450).
    const auto in = input(
        {pin(9, 400, 300), pin(5, 400, 250), pin(1, 150, 150), pin(2, 160, 150), pin(3, 600, 450)},
        9);
    const FleetResolvedLayout layout = resolvedLayout(in, rebuildLayoutCache(in));
    QCOMPARE(layout.near.size(), 1);
    // x 445 falls on the badge: it is 7.2 · 2 + 37 = 51.4 points wide and centred at 466.7, so it
    // runs from 441 to 492.4.
    QVERIFY(std::holds_alternative<FleetMapNearbyHit>(
        *fleetHitTest(in, layout, QPointF(445, 300), kLongAgo, kNow)));
    QCOMPARE(vehicleOf(fleetHitTest(in, layout, QPointF(420, 320), kLongAgo, kNow)), 9);
    const auto cluster = fleetHitTest(in, layout, QPointF(150, 150), kLongAgo, kNow);
    QVERIFY(cluster && std::holds_alternative<QString>(*cluster));
    // Trips 1 and 2 are equally far from their mean at x 155; trip 1 gives the cluster its name.
    QCOMPARE(std::get<QString>(*cluster), QStringLiteral("cluster-1"));
    QCOMPARE(vehicleOf(fleetHitTest(in, layout, QPointF(610, 460), kLongAgo, kNow)), 3);
    // Its label (above the marker) counts as well.
    QCOMPARE(vehicleOf(fleetHitTest(in, layout, QPointF(600, 450 - 35), kLongAgo, kNow)), 3);
    QVERIFY(!fleetHitTest(in, layout, QPointF(300, 500), kLongAgo, kNow));
  }

  void nothingRightAfterACameraMoveOrInTheControlCorners() {
    const auto in = input({pin(3, 780, 60), pin(4, 300, 300)});
    const FleetResolvedLayout layout = resolvedLayout(in, rebuildLayoutCache(in));
    QVERIFY(!fleetHitTest(in, layout, QPointF(300, 300), kNow.addMSecs(-300), kNow));
    // The pause after a camera move includes 300 ms itself; 301 ms is the first value that hits.
    QCOMPARE(vehicleOf(fleetHitTest(in, layout, QPointF(300, 300), kNow.addMSecs(-301), kNow)), 4);
    // Trip 3 is at this very point, but the corner belongs to the map controls.
    QVERIFY(!fleetHitTest(in, layout, QPointF(780, 60), kLongAgo, kNow));
    auto withoutRect = in;
    withoutRect.visibleMapRect.reset();
    QVERIFY(!fleetHitTest(withoutRect, layout, QPointF(300, 300), kLongAgo, kNow));
  }

  void nearestCandidateWins() {
    // 47 points apart: two singles; (330, 280.5) lies on trip 1's label and trip 2's square.
    const auto in = input({pin(1, 300, 300), pin(2, 347, 300)});
    const FleetResolvedLayout layout = resolvedLayout(in, rebuildLayoutCache(in));
    // Without trip 1's label the next check would have a single candidate and would not compare
    // distances.
    QVERIFY(layout.labeledIDs.contains(1));
    // The distances are √(30² + 19.5²) ≈ 35.8 to trip 1 and √(17² + 19.5²) ≈ 25.9 to trip 2.
    QCOMPARE(vehicleOf(fleetHitTest(in, layout, QPointF(330, 280.5), kLongAgo, kNow)), 2);
    QCOMPARE(vehicleOf(fleetHitTest(in, layout, QPointF(300, 270), kLongAgo, kNow)), 1);
  }

  void lists() {
    const auto in =
        input({pin(9, 400, 300), pin(5, 400, 250), pin(1, 150, 150), pin(2, 160, 150)}, 9);
    const FleetResolvedLayout layout = resolvedLayout(in, rebuildLayoutCache(in));
    const auto screen = [&in](FleetCoordinate c) { return in.screenPoint(c); };
    const auto cluster = openClusterList(layout, QStringLiteral("cluster-1"), screen);
    QVERIFY(cluster);
    QCOMPARE(cluster->memberIDs, (QList<qint64>{1, 2}));
    QVERIFY(!openClusterList(layout, QStringLiteral("cluster-77"), screen));
    const auto nearby = openNearbyList(in, layout, screen);
    QVERIFY(nearby);
    QCOMPARE(nearby->memberIDs, QList<qint64>{5});
    // "+1": 2 characters; the badge centre lies (7.2·2+37)/2 + 41 right of the vehicle.
    QVERIFY(std::abs(nearby->anchor.x() - (400 + (7.2 * 2 + 37) * 0.5 + 41)) < 1e-6);
  }
};

QTEST_GUILESS_MAIN(FleetMapHitTestTest)
#include "tst_fleetmaphittest.moc"
