/*
 * Checks how vehicles are grouped, labelled and cached for the live map. computeMarkerLayout
 * splits the pins into singles, clusters and those near the selected vehicle; labeledPinIDs then
 * decides which singles show a label. rebuildLayoutCache keeps that outcome, and resolvedLayout
 * applies it to newer pins without grouping again. computeMarkerLayoutPlain serves as the
 * reference: the fast pass has to give the same groups in the same order, on hand-made cases and
 * on random ones.
 */
#include "dovid/livemap/fleetmaplayout.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

using platform::map::MapRect;

namespace {

// A view of 800 × 600 points that shows 800 × 600 map points around Munich: screen points
// and map points differ only by the origin, so cases are written in screen points.
const MapRect kVisible{140000000, 90000000, 800, 600};
// Must match the size of kVisible; at another ratio the positions below would no longer be screen
// points.
const QSizeF kSize(800, 600);

FleetCoordinate at(double x, double y) {
  return platform::map::coordinateForMapPoint({kVisible.x + x, kVisible.y + y});
}

FleetMapPin pin(qint64 id, double x, double y, QString plate = QStringLiteral("M-AB 1")) {
  return {id, at(x, y), {plate, std::nullopt, std::nullopt}};
}

FleetMapLayoutInput input(QList<FleetMapPin> pins, std::optional<qint64> selected = {}) {
  FleetMapLayoutInput in;
  in.pins = std::move(pins);
  in.selectedTripID = selected;
  in.visibleMapRect = kVisible;
  in.mapSize = kSize;
  return in;
}

QList<qint64> ids(const QList<FleetMapPin> &pins) {
  QList<qint64> list;
  for (const FleetMapPin &p : pins)
    list.append(p.tripID);
  return list;
}

QList<QList<qint64>> clusterIDs(const QList<FleetMapCluster> &clusters) {
  QList<QList<qint64>> list;
  for (const FleetMapCluster &c : clusters)
    list.append(ids(c.pins));
  return list;
}

// Compares order as well as content. A failed QCOMPARE returns from this helper, so the loop is
// reached only with equally many clusters on both sides and its index is valid for both.
void compareLayouts(const FleetMarkerLayout &fast, const FleetMarkerLayout &plain) {
  QCOMPARE(ids(fast.singles), ids(plain.singles));
  QCOMPARE(clusterIDs(fast.clusters), clusterIDs(plain.clusters));
  QCOMPARE(ids(fast.near), ids(plain.near));
  for (qsizetype i = 0; i < fast.clusters.size(); ++i)
    QCOMPARE(fast.clusters.at(i).anchorID, plain.clusters.at(i).anchorID);
}

} // namespace

class FleetMapLayoutTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void seedDistance_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("clusters");
    // The limit is exclusive: a pin joins when it is less than 46 points from the seed.
    QTest::newRow("45.9 points cluster") << 45.9 << 1;
    QTest::newRow("46 points stay single") << 46.0 << 0;
    QTest::newRow("close singles never merge") << 47.0 << 0;
  }
  void seedDistance() {
    QFETCH(double, distance);
    QFETCH(int, clusters);
    const auto in = input({pin(1, 300, 300), pin(2, 300 + distance, 300)});
    const FleetMarkerLayout layout = computeMarkerLayout(in);
    QCOMPARE(layout.clusters.size(), qsizetype(clusters));
    QCOMPARE(layout.singles.size(), qsizetype(clusters ? 0 : 2));
    compareLayouts(layout, computeMarkerLayoutPlain(in));
  }

  void seedKeepsItsPlaceSoMembersSpreadWide() {
    // Trips 2 and 3 are 80 points apart but each only 40 from trip 1. Measured from the mean of
    // trips 1 and 2, at x 280, trip 3 would be 60 away and past the limit.
    const auto in = input({pin(1, 300, 300), pin(2, 260, 300), pin(3, 340, 300)});
    const FleetMarkerLayout layout = computeMarkerLayout(in);
    QCOMPARE(clusterIDs(layout.clusters), (QList<QList<qint64>>{{1, 2, 3}}));
    QCOMPARE(layout.clusters.first().anchorID, 1); // closest to the mean
    QCOMPARE(layout.clusters.first().identity(), QStringLiteral("cluster-1"));
  }

  void singleOverlappingAClusterJoinsTheEarlierGroup() {
    // Trips 1 and 2 cluster; trip 3's square overlaps the cluster's frame (about 120 wide).
    const auto in = input({pin(3, 360, 300), pin(2, 300, 300), pin(1, 290, 300)});
    // Trip 3 is 70 points from trip 1 and 60 from trip 2, too far for the 46-point rule, so only
    // the overlap brings it in. Members come out by trip id although the input lists 3, 2, 1.
    const FleetMarkerLayout layout = computeMarkerLayout(in);
    QCOMPARE(clusterIDs(layout.clusters), (QList<QList<qint64>>{{1, 2, 3}}));
    QVERIFY(layout.singles.isEmpty());
    compareLayouts(layout, computeMarkerLayoutPlain(in));
  }

  void selectedVehicleReservesItsSpace() {
    // 5 sits on the selected vehicle's label band, 6 far away.
    const auto in = input({pin(9, 400, 300), pin(5, 400, 250), pin(6, 100, 500)}, 9);
    const FleetMarkerLayout layout = computeMarkerLayout(in);
    QCOMPARE(ids(layout.near), QList<qint64>{5});
    QCOMPARE(ids(layout.singles), (QList<qint64>{6, 9})); // the selected one last
    compareLayouts(layout, computeMarkerLayoutPlain(in));
    // Its label is shown even over a cluster.
    const QSet<qint64> labeled = labeledPinIDs(in, layout.singles, {QRectF(0, 0, 800, 600)});
    QVERIFY(labeled.contains(9));
    QVERIFY(!labeled.contains(6));
  }

  void noClusteringWithoutARectOrWithOnePin() {
    auto in = input({pin(1, 300, 300), pin(2, 301, 300)});
    // Screen positions need the visible rectangle. Without it the pins stay single and keep their
    // labels, though they are 1 point apart.
    in.visibleMapRect.reset();
    QCOMPARE(ids(computeMarkerLayout(in).singles), (QList<qint64>{1, 2}));
    QCOMPARE(labeledPinIDs(in, in.pins, {}), (QSet<qint64>{1, 2}));
    QCOMPARE(ids(computeMarkerLayout(input({pin(1, 1, 1)})).singles), QList<qint64>{1});
  }

  void sizeEstimates() {
    // "2 Fahrzeuge": 11 characters → w = 7.2 × 11 + 47 = 126.2.
    const QRectF cluster = clusterMarkerRect(2, QPointF(100, 100));
    // The frame adds 4 points on each side: 126.2 + 8 = 134.2, which puts the left edge at 100 −
    // 67.1 = 32.9.
    QVERIFY(qFuzzyCompare(cluster.width(), 134.2));
    QVERIFY(qFuzzyCompare(cluster.left(), 100 - 63.1 - 4));
    QCOMPARE(cluster.top(), 100 - 20.5);
    QCOMPARE(cluster.height(), 41.0);
    const FleetMarkerTexts texts{QStringLiteral("M-AB 1"), QStringLiteral("Ute"),
                                 QStringLiteral("vor 5 min")};
    // Not selected: 7.2·6+16 + 6.4·3+4 + 5.8·9+4 = 138.6.
    const QRectF label = markerLabelRect(texts, false, QPointF(0, 0));
    // A margin of 3 points on each side: 138.6 + 6 = 144.6, and 205 + 6 = 211 when selected.
    QVERIFY(qFuzzyCompare(label.width(), 144.6));
    QCOMPARE(label.top(), -46.0);
    // Selected: 9.6·6+44 + 7.6·3+7 + 7.4·9+7 = 205.
    QVERIFY(qFuzzyCompare(markerLabelRect(texts, true, QPointF(0, 0)).width(), 211.0));
    // Characters are what a reader counts.
    QCOMPARE(fleetCharacterCount(QStringLiteral("Mü\u0308ller")), 6);
    const QList<QRectF> reserved = selectedReservedRects(texts, QPointF(0, 0));
    QCOMPARE(reserved.size(), 4);
    QVERIFY(qFuzzyCompare(reserved.at(3).width(), 64.6));
  }

  // The expected offset is the shift from the label's usual place. At y 30 its top would be at −16
  // and moves to 73, a shift of 89; at x 5 its left edge would be at −27.6 and moves to 4, a shift
  // of 31.6.
  void labelOffsets_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QPointF>("offset");
    QTest::newRow("inside: none") << 400.0 << 300.0 << QStringLiteral("M-AB 1") << QPointF(0, 0);
    // Near the top the label (y − 46) moves below the marker: b = y + 18 + 25.
    QTest::newRow("top: below the marker")
        << 400.0 << 30.0 << QStringLiteral("M-AB 1") << QPointF(0, (30 + 43) - (30 - 46));
    // Left edge: the label's left edge is put 4 points in.
    QTest::newRow("left edge") << 5.0 << 300.0 << QStringLiteral("M-AB 1")
                               << QPointF(4 - (5 - (7.2 * 6 + 16) / 2 - 3), 0);
    // The shift depends on the vehicle itself being on the map; a label is not pulled in for one
    // outside it.
    QTest::newRow("off screen: none") << -5.0 << 300.0 << QStringLiteral("M-AB 1") << QPointF(0, 0);
    // 7.2 · 120 + 16 = 880 points do not fit into 800. The left edge goes from −43 to 4, so the
    // start of the plate stays readable.
    QTest::newRow("wider than the map: left aligned")
        << 400.0 << 300.0 << QString(120, QLatin1Char('X'))
        << QPointF(4 - (400 - (7.2 * 120 + 16) / 2 - 3), 0);
  }
  void labelOffsets() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, plate);
    QFETCH(QPointF, offset);
    const auto in = input({pin(1, x, y, plate)});
    const QPointF result = labelOffset(in, in.pins.first());
    QVERIFY2(std::abs(result.x() - offset.x()) < 0.01 && std::abs(result.y() - offset.y()) < 0.01,
             qPrintable(QStringLiteral("%1,%2").arg(result.x()).arg(result.y())));
  }

  void labelsDoNotCollide() {
    // Two singles 60 points apart on one row: the later id's label is hidden; an off-screen
    // single never blocks.
    const auto in = input({pin(2, 360, 300), pin(1, 300, 300), pin(3, 900, 300)});
    // Both labels are 65.2 wide, so at 60 points apart they overlap by 5.2. Trip 1 wins by its id,
    // not by its place in the input.
    const QSet<qint64> labeled = labeledPinIDs(in, in.pins, {});
    QCOMPARE(labeled, QSet<qint64>{1});
  }

  void cacheFollowsMovesAndDissolves() {
    auto in = input({pin(1, 300, 300), pin(2, 320, 300), pin(3, 600, 100)});
    const FleetMarkerLayoutCache cache = rebuildLayoutCache(in);
    QCOMPARE(cache.clusters.size(), 1);
    QCOMPARE(cache.clusters.first().memberIDs, (QList<qint64>{1, 2}));
    QVERIFY(cache.labeledIDs && cache.labeledIDs->contains(3));
    // The vehicles move apart: the grouping holds until the next pass.
    in.pins[1] = pin(2, 700, 500);
    FleetResolvedLayout resolved = resolvedLayout(in, cache);
    QCOMPARE(clusterIDs(resolved.clusters), (QList<QList<qint64>>{{1, 2}}));
    // The group survives, but without a frame, now that a member is no longer where the pass found
    // it.
    QVERIFY(!resolved.clusters.first().screenFrame);
    QCOMPARE(ids(resolved.singles), QList<qint64>{3});
    // Trip 2 ended: the cluster dissolves and trip 1 shows alone; a new trip shows as single.
    in.pins = {pin(1, 300, 300), pin(3, 600, 100), pin(4, 10, 10)};
    resolved = resolvedLayout(in, cache);
    QVERIFY(resolved.clusters.isEmpty());
    QCOMPARE(ids(resolved.singles), (QList<qint64>{1, 3, 4}));
    // Without a label set every pin is labelled.
    QCOMPARE(resolvedLayout(in, FleetMarkerLayoutCache{}).labeledIDs, (QSet<qint64>{1, 3, 4}));
  }

  void duplicateIDsKeepTheFirstPin() {
    // Trip 2 is 10 points from the first pin of trip 1 and 290 from the second.
    const auto in = input({pin(1, 300, 300), pin(1, 600, 300), pin(2, 310, 300)});
    const FleetResolvedLayout resolved = resolvedLayout(in, rebuildLayoutCache(in));
    for (const FleetMapCluster &cluster : resolved.clusters)
      for (const FleetMapPin &member : cluster.pins)
        if (member.tripID == 1) QCOMPARE(member.coordinate, at(300, 300));
  }

  // Each of the first four copies changes a single input, so a difference shows that this input
  // alone alters the signature.
  void signatureChangesWithItsInputs() {
    const auto in = input({pin(1, 300, 300)});
    const QString base = layoutSignature(in);
    auto moved = in;
    moved.pins[0] = pin(1, 301, 300);
    auto resized = in;
    resized.mapSize = QSizeF(801, 600);
    auto selected = in;
    selected.selectedTripID = 1;
    auto panned = in;
    panned.visibleMapRect->x += 1;
    for (const auto &other : {moved, resized, selected, panned})
      QVERIFY(layoutSignature(other) != base);
    auto nudged = in;
    nudged.visibleMapRect->x += 0.3; // less than a map point
    QCOMPARE(layoutSignature(nudged), base);
  }

  void fastPassMatchesThePlainOne_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("spread");
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("dense") << 400 << 300.0 << false;
    QTest::newRow("dense with selection") << 400 << 300.0 << true;
    QTest::newRow("city") << 1500 << 2000.0 << true;
    QTest::newRow("sparse") << 200 << 800.0 << false;
  }
  void fastPassMatchesThePlainOne() {
    QFETCH(int, count);
    QFETCH(double, spread);
    QFETCH(bool, withSelection);
    // The seed is fixed, so a run can be repeated with the same pins. Both dense rows share it,
    // 400 · 7 + 300 = 3100, and so differ only in the selection.
    QRandomGenerator random(count * 7 + int(spread));
    QList<FleetMapPin> pins;
    for (int i = 0; i < count; ++i) {
      const QString plate = QStringLiteral("M-X %1").arg(random.bounded(1, 99999));
      // Ids are drawn from 1 to 2 · count − 1, so repeats are to be expected. Positions start a
      // quarter of the spread left of and above the map, which brings in pins outside the view.
      pins.append(pin(random.bounded(1, count * 2), random.bounded(spread) - spread / 4,
                      random.bounded(spread) - spread / 4, plate));
    }
    const auto in =
        input(pins, withSelection ? std::optional(pins.at(count / 2).tripID) : std::nullopt);
    compareLayouts(computeMarkerLayout(in), computeMarkerLayoutPlain(in));
  }
};

QTEST_GUILESS_MAIN(FleetMapLayoutTest)
#include "tst_fleetmaplayout.moc"
