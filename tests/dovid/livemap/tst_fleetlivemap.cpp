/*
 * Drives the fleet map as a user would, with real mouse and wheel events on a shown window, and
 * checks what it selects, lists, draws and tells a screen reader. The map paints its markers
 * itself, so a test finds a vehicle by turning its coordinate into a screen point and clicking
 * there. The map ignores clicks right after a camera move and takes its time from a clock the
 * tests own, so a test must let that clock advance between a move and a click. Camera moves and
 * list updates may need the event loop, which is why many checks poll with QTRY.
 */
#include "dovid/livemap/fleetlivemap.h"
#include "dovid/livemap/fleetmapmarkers.h"
#include "livetripfixtures.h"
#include "support/accessiblenames.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Three vehicles spread over Munich, far apart at a city zoom.
QList<LiveTrip> spreadTrips() {
  // The third trip has no driver, so a missing name is covered too.
  return {liveTrip(1, QStringLiteral("M-AB 1"), QStringLiteral("Anna Berg"), 48.20, 11.45),
          liveTrip(2, QStringLiteral("M-CD 2"), QStringLiteral("Carl Dorn"), 48.10, 11.70),
          liveTrip(3, QStringLiteral("M-EF 3"), std::nullopt, 48.07, 11.50)};
}

// A fourth vehicle far away keeps the fitted region wide, so these three, a few metres apart,
// form one cluster.
QList<LiveTrip> clusteredTrips() {
  // The plates are not in trip order: sorted by plate the near three are trips 2, 1 and 3, which
  // tells a sorted list from an unsorted one. Trip 2 lacks a driver and trip 3 a plate, to show
  // what their texts fall back to.
  return {liveTrip(1, QStringLiteral("B-X 2"), QStringLiteral("Anna Berg"), 48.1370, 11.5750),
          liveTrip(2, QStringLiteral("A-Y 1"), std::nullopt, 48.13702, 11.57503),
          liveTrip(3, std::nullopt, QStringLiteral("Eva Falk"), 48.13698, 11.57497),
          liveTrip(4, QStringLiteral("M-ZZ 9"), QStringLiteral("Zoe Zahn"), 48.30, 11.90)};
}

// The map's clock: the tests let time pass so that a click does not fall into the quiet time
// after a camera move.
QDateTime clockNow = QDateTime(QDate(2026, 12, 16), QTime(10, 0), QTimeZone::utc());
void letTimePass() {
  // The clock stands still except here. It is shared by the whole run and only moves forward, and
  // one second is longer than the quiet time.
  clockNow = clockNow.addSecs(1);
}

// Gives a shown map that is ready for clicks, or null when its window never becomes exposed.
// Callers therefore check the pointer before they use it.
std::unique_ptr<FleetLiveMap> showMap(bool interactive, const QList<LiveTrip> &trips) {
  auto map = std::make_unique<FleetLiveMap>(interactive);
  // The clock has to be in place before the trips are set, so that the first camera fit is already
  // timed by it and not by the real time.
  map->setClock([] { return clockNow; });
  map->resize(900, 640);
  map->setTrips(trips);
  map->show();
  if (!QTest::qWaitForWindowExposed(map.get())) return nullptr;
  QCoreApplication::processEvents();
  // Setting the trips and showing the map may move the camera, so the quiet time has to be over
  // before a test clicks.
  letTimePass();
  return map;
}

// Gives the place of a trip's pin within the map view for the current camera, so it has to be
// asked again after each camera move. A trip without a pin gives the point 0, 0.
QPoint pointOf(const FleetLiveMap &map, qint64 tripID) {
  for (const FleetMapPin &pin : map.pins())
    if (pin.tripID == tripID) return map.screenPoint(pin.coordinate).toPoint();
  return {};
}

} // namespace

class FleetLiveMapTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // The heading tracker is shared by all maps of the process. Without the reset, headings seen in
  // one test would carry over to the next.
  void init() { FleetHeadingTracker::resetShared(); }

  // The zoom buttons exist in both modes but change place: the passive map has them in its main
  // panel beside the show-all button, the interactive one in a separate system panel.
  void controlsFollowTheMode_data() {
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("systemButtons");
    QTest::newRow("passive") << false
                             << QStringList{"Vergrößern", "Verkleinern", "Alle Fahrzeuge zeigen"}
                             << QStringList{};
    QTest::newRow("interactive") << true << QStringList{"Alle Fahrzeuge zeigen"}
                                 << QStringList{"Vergrößern", "Verkleinern"};
  }
  void controlsFollowTheMode() {
    QFETCH(bool, interactive);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, systemButtons);
    auto map = showMap(interactive, spreadTrips());
    QVERIFY(map);
    // Gives the names of the visible buttons in child order. A panel that does not exist gives an
    // empty list, the same as one that shows no button.
    const auto shownIn = [&](const QString &panelName) {
      QStringList shown;
      if (auto *panel = map->findChild<QFrame *>(panelName))
        for (QToolButton *button : panel->findChildren<QToolButton *>())
          if (button->isVisible()) shown << button->accessibleName();
      return shown;
    };
    QCOMPARE(shownIn(QStringLiteral("fleetMapControls")), buttons);
    QCOMPARE(shownIn(QStringLiteral("fleetMapSystemControls")), systemButtons);

    // The zoom buttons halve and double the shown span.
    const double span = map->mapView()->visibleRegion().latitudeSpan;
    QToolButton *zoomIn = nullptr;
    // Searches the whole map and not one panel, because the button's panel depends on the mode.
    for (QToolButton *button : map->findChildren<QToolButton *>())
      if (button->accessibleName() == QStringLiteral("Vergrößern")) zoomIn = button;
    QVERIFY(zoomIn);
    zoomIn->click();
    // The camera may need a while to arrive, so this polls. The tolerance is 5 percent of the old
    // span, since the new one need not be exactly half.
    QTRY_VERIFY(std::abs(map->mapView()->visibleRegion().latitudeSpan - span / 2) < span * 0.05);
    QCOMPARE(map->mapView()->isInteractive(), interactive);
    QCOMPARE(map->findChild<QLabel *>(QStringLiteral("fleetMapEmptyState"))->isVisible(), false);
    QCOMPARE(controlsWithoutName(map.get()), QStringList());
  }

  // Positions that must not become pins: none at all, 0/0, a latitude without a longitude, and a
  // latitude of 95, which is beyond the pole. The offset of 0.0000001 degrees shows that 0/0 is
  // matched with a tolerance and not exactly.
  void withoutPositionsTheEmptyStateShows_data() {
    QTest::addColumn<QList<LiveTrip>>("trips");
    QTest::newRow("no trips") << QList<LiveTrip>{};
    QTest::newRow("all at 0/0") << QList<LiveTrip>{liveTrip(1, {}, {}, 0.0, 0.0),
                                                   liveTrip(2, {}, {}, 0.0000001, -0.0000001)};
    QTest::newRow("no location, half a location, out of range") << QList<LiveTrip>{
        liveTrip(1, {}, {}, std::nullopt, std::nullopt), liveTrip(2, {}, {}, 48.1, std::nullopt),
        liveTrip(3, {}, {}, 95.0, 11.0)};
  }
  void withoutPositionsTheEmptyStateShows() {
    QFETCH(QList<LiveTrip>, trips);
    auto map = showMap(false, trips);
    QVERIFY(map);
    QVERIFY(map->pins().isEmpty());
    auto *empty = map->findChild<QLabel *>(QStringLiteral("fleetMapEmptyState"));
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("Noch keine Positionsdaten für die offenen Fahrten"));
    // Without a pin there is nothing to zoom to, and the controls are hidden as well.
    QVERIFY(!map->findChild<QFrame *>(QStringLiteral("fleetMapControls"))->isVisible());

    // The first position arrives: the vehicle shows and the empty state goes.
    map->setTrips({liveTrip(9, QStringLiteral("M-X 1"), {}, 48.14, 11.58)});
    QCOMPARE(map->pins().size(), 1);
    QVERIFY(!empty->isVisible());
  }

  void clickOnAVehicleAsksToSelectIt_data() {
    QTest::addColumn<bool>("interactive");
    QTest::newRow("passive") << false;
    QTest::newRow("interactive") << true;
  }
  void clickOnAVehicleAsksToSelectIt() {
    QFETCH(bool, interactive);
    auto map = showMap(interactive, spreadTrips());
    QVERIFY(map);
    // All three have to stand alone, because a click on a cluster would open a list and select
    // nothing.
    QCOMPARE(map->resolvedLayout().singles.size(), 3);
    QSignalSpy selected(map.get(), &FleetLiveMap::onSelect);
    // The click goes to the map view, since the markers are painted and are not widgets of their
    // own.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, pointOf(*map, 2));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).value<LiveTrip>().tripID, 2);
    // The map only asks: the selection stays the page's.
    QCOMPARE(map->selectedTripID(), std::nullopt);

    // A click on empty map selects nothing.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, QPoint(450, 20));
    QCOMPARE(selected.size(), 1);
  }

  void noClickRightAfterTheCameraMoved() {
    auto map = showMap(false, spreadTrips());
    QVERIFY(map);
    // A camera move just now.
    map->mapView()->setRegion(platform::map::regionWithDistance({48.13, 11.57}, 30000, 30000));
    QSignalSpy selected(map.get(), &FleetLiveMap::onSelect);
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, pointOf(*map, 1));
    QCOMPARE(selected.size(), 0);
    letTimePass();
    // The same click works once the time has passed, which shows that the quiet time stopped the
    // first one and not a missed marker. The point is worked out again for the current camera.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, pointOf(*map, 1));
    QCOMPARE(selected.size(), 1);
  }

  void clusterClickOpensItsList() {
    auto map = showMap(false, clusteredTrips());
    QVERIFY(map);
    const FleetResolvedLayout layout = map->resolvedLayout();
    QCOMPARE(layout.clusters.size(), 1);
    QCOMPARE(layout.clusters.first().pins.size(), 3);
    // Screen readers hear the painted markers through the map's description.
    QCOMPARE(map->mapView()->accessibleDescription(),
             QStringLiteral("3 Fahrzeuge: A-Y 1, B-X 2 · Anna Berg, Fzg 103 · Eva Falk; "
                            "M-ZZ 9 · Fahrzeug-4 · Live"));
    const QPoint clusterPoint = map->screenPoint(layout.clusters.first().coordinate).toPoint();

    QSignalSpy selected(map.get(), &FleetLiveMap::onSelect);
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, clusterPoint);
    // A cluster stands for several vehicles, so the click opens the list and leaves the choice to
    // its rows.
    QCOMPARE(selected.size(), 0);
    QVERIFY(map->openList());
    QList<qint64> plates;
    // Trip ids are collected here; they stand for the plates whose order is checked.
    for (const LiveTrip &trip : map->openListMembers())
      plates << trip.tripID;
    // Sorted by plate: A-Y 1, B-X 2, Fzg 103.
    QCOMPARE(plates, (QList<qint64>{2, 1, 3}));
    auto *count = map->findChild<QLabel *>(QStringLiteral("fleetMapListCount"));
    QVERIFY(count && count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("3 FAHRZEUGE"));
    const auto rows = map->findChildren<FleetClusterListRow *>();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0)->accessibleName(), QStringLiteral("A-Y 1 auswählen"));
    QCOMPARE(rows.at(1)->accessibleName(), QStringLiteral("B-X 2 · Anna Berg auswählen"));
    QCOMPARE(rows.at(2)->accessibleName(), QStringLiteral("Fzg 103 · Eva Falk auswählen"));
    QVERIFY(map->findChild<QPushButton *>(QStringLiteral("fleetMapListZoom")));
    QCOMPARE(controlsWithoutName(map.get()), QStringList());

    // Two of the three end their trips: the open list keeps the one left.
    QList<LiveTrip> fewer = clusteredTrips();
    // The higher index goes first: this takes out trip 3 and then trip 1, leaving 2 and 4. The
    // other way round, the first removal would shift the rest and the second would take out trip
    // 4.
    fewer.removeAt(2);
    fewer.removeAt(0);
    map->setTrips(fewer);
    // The open list is updated in place, and this polls until the old rows are gone. Trip 4 is
    // still on the map but does not join the list, as it was no member when the list opened.
    QTRY_COMPARE(map->findChildren<FleetClusterListRow *>().size(), 1);
    QCOMPARE(map->findChild<QLabel *>(QStringLiteral("fleetMapListCount"))->text(),
             QStringLiteral("1 FAHRZEUGE"));

    // A row asks to select its vehicle and closes the list.
    QTest::mouseClick(map->findChildren<FleetClusterListRow *>().first(), Qt::LeftButton);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).value<LiveTrip>().tripID, 2);
    QVERIFY(!map->openList());
  }

  void nearbyBadgeOpensTheHiddenVehicles() {
    auto map = showMap(false, clusteredTrips());
    QVERIFY(map);
    map->setSelectedTripID(1);
    // Selecting trip 1 takes it out of the cluster and shows it alone, and the other two become
    // the vehicles near it that the badge counts.
    QTRY_VERIFY(!map->resolvedLayout().near.isEmpty());
    // The selection may have moved the camera, so the quiet time has to pass before the badge can
    // be clicked.
    letTimePass();
    const FleetResolvedLayout layout = map->resolvedLayout();
    QCOMPARE(layout.near.size(), 2);
    QVERIFY(map->mapView()->accessibleDescription().endsWith(
        QStringLiteral("2 weitere Fahrzeuge in der Nähe")));
    // The badge's centre: 41 points right of the vehicle plus half its estimated width.
    QPointF vehicle;
    for (const FleetMapPin &pin : layout.singles)
      if (pin.tripID == 1) vehicle = map->screenPoint(pin.coordinate);
    // This gives 51.4 points, so the click lands 41 + 25.7 = 66.7 points to the right of the
    // vehicle and on its height.
    const double badgeWidth = 7.2 * 2 + 34 + 3;
    QSignalSpy selected(map.get(), &FleetLiveMap::onSelect);
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {},
                      QPointF(vehicle.x() + 41 + badgeWidth / 2, vehicle.y()).toPoint());
    // The badge belongs to the selected marker, but a click on it opens the list and must not
    // count as a click on the vehicle.
    QCOMPARE(selected.size(), 0);
    QVERIFY(map->openList());
    QList<qint64> members;
    for (const LiveTrip &trip : map->openListMembers())
      members << trip.tripID;
    // The list holds only the hidden two, sorted by plate, and not the selected trip 1.
    QCOMPARE(members, (QList<qint64>{2, 3}));

    // A click on the selected vehicle itself asks to select it again.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, vehicle.toPoint());
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).value<LiveTrip>().tripID, 1);
  }

  void listOfVehiclesThatLeftSaysSo() {
    auto map = showMap(false, clusteredTrips());
    QVERIFY(map);
    const QPoint clusterPoint =
        map->screenPoint(map->resolvedLayout().clusters.first().coordinate).toPoint();
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, clusterPoint);
    QVERIFY(map->openList());
    // Only trip 4 stays, which was never in the cluster. The map still has a vehicle, so the
    // message looked for below is that of the open list and not the empty state of the map.
    map->setTrips({clusteredTrips().last()});
    QTRY_VERIFY(map->findChildren<FleetClusterListRow *>().isEmpty());
    bool saysGone = false;
    // The label is found by its text, and only a visible one counts.
    for (QLabel *label : map->findChildren<QLabel *>())
      saysGone |= label->isVisible() &&
                  label->text() == QStringLiteral("Diese Fahrzeuge sind nicht mehr unterwegs.");
    QVERIFY(saysGone);
  }

  void selectionFollowsTheVehicleAndDrawsItsRoute() {
    auto map = showMap(true, spreadTrips());
    QVERIFY(map);
    map->setSelectedTripID(2);
    QList<TripLocationPoint> points;
    // The points run from 48.08, 11.68 to 48.09, 11.69 with the sequence numbers 1 to 3, so none
    // of them equals the live position at 48.10, 11.70.
    for (int i = 0; i < 3; ++i) {
      TripLocationPoint point;
      point.sequenceNo = i + 1;
      point.latitude = 48.08 + 0.005 * i;
      point.longitude = 11.68 + 0.005 * i;
      points.append(point);
    }
    map->setRoutePoints(points);
    // The recorded points, then the live position that is newer (sequence 10) and elsewhere.
    QCOMPARE(map->routeCoordinates().size(), 4);
    QCOMPARE(map->routeCoordinates().last(), (FleetCoordinate{48.10, 11.70}));

    // The camera centres on the selected vehicle.
    const auto centredOn = [&](FleetCoordinate c) {
      const platform::map::GeoRegion region = map->mapView()->visibleRegion();
      return std::abs(region.center.latitude - c.latitude) < 0.01 &&
             std::abs(region.center.longitude - c.longitude) < 0.01;
    };
    QTRY_VERIFY(centredOn({48.10, 11.70}));

    // The user zooms out about a corner; the follow trigger brings the camera back.
    const QPointF corner(20, 20);
    // An angle delta of 120 is one notch, so -480 turns the wheel four notches towards the user.
    // The zoom keeps the place under the pointer fixed, so doing it in a corner also pushes the
    // centre away from the vehicle.
    QWheelEvent wheel(corner, map->mapView()->mapToGlobal(corner), QPoint(), QPoint(0, -480),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(map->mapView(), &wheel);
    // The camera has to have left the vehicle first. Otherwise the last check would pass even if
    // the trigger did nothing.
    QTRY_VERIFY(map->mapView()->isPositionedByUser());
    QTRY_VERIFY(!centredOn({48.10, 11.70}));
    // The selection is unchanged, so it is the new trigger value alone that brings the camera
    // back.
    map->setFollowTrigger(1);
    QTRY_VERIFY(centredOn({48.10, 11.70}));
  }

  // The compact label's plate must stay legible on either label surface.
  // A new selection glides: the camera travels to the vehicle and the marker grows into its
  // selected look over a fifth of a second, while the old one shrinks back; nothing jumps.
  void selectionMovesSmoothly_data() {
    QTest::addColumn<bool>("animations");
    QTest::newRow("animated") << true;
    QTest::newRow("reduced motion") << false;
  }
  void selectionMovesSmoothly() {
    QFETCH(bool, animations);
    // The effect settings belong to the whole application. They are saved here and put back by the
    // guard, also when a failed check leaves the function early.
    const bool general = QApplication::isEffectEnabled(Qt::UI_General);
    const bool combo = QApplication::isEffectEnabled(Qt::UI_AnimateCombo);
    QApplication::setEffectEnabled(Qt::UI_General, animations);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, animations);
    const auto restore = qScopeGuard([general, combo] {
      QApplication::setEffectEnabled(Qt::UI_General, general);
      QApplication::setEffectEnabled(Qt::UI_AnimateCombo, combo);
    });
    auto map = showMap(true, spreadTrips());
    QVERIFY(map);
    if (!animations) {
      // Reduced motion: the marker takes its selected look at once.
      map->setSelectedTripID(2);
      // No events are processed between the call and this check, so the progress has to be final
      // as soon as the setter returns.
      QCOMPARE(map->selectionProgress(2), 1.0);
      map->setSelectedTripID(3);
      QCOMPARE(map->selectionProgress(2), 0.0);
      QCOMPARE(map->selectionProgress(3), 1.0);
      return;
    }
    const auto centredOn = [&](FleetCoordinate c) {
      const platform::map::GeoRegion region = map->mapView()->visibleRegion();
      return std::abs(region.center.latitude - c.latitude) < 0.01 &&
             std::abs(region.center.longitude - c.longitude) < 0.01;
    };
    QSignalSpy changing(map->mapView(), &platform::map::MapView::cameraChanging);
    const platform::map::MapCamera start = map->mapView()->camera();
    map->setSelectedTripID(2);
    // The animation needs the event loop, which has not run since the call, so neither the camera
    // nor the marker has moved yet.
    QVERIFY(map->mapView()->camera() == start); // still where it was, on its way
    QCOMPARE(map->selectionProgress(2), 0.0);
    QCOMPARE(map->selectionProgress(1), 0.0);
    QTRY_VERIFY(centredOn({48.10, 11.70}));
    QTRY_COMPARE(map->selectionProgress(2), 1.0);
    QVERIFY(changing.size() >= 1);

    map->setSelectedTripID(3);
    QCOMPARE(map->selectionProgress(2), 1.0); // begins to shrink from its full size
    QCOMPARE(map->selectionProgress(3), 0.0);
    QTRY_COMPARE(map->selectionProgress(3), 1.0);
    // Checked without polling: once the new marker is fully grown, the old one must already have
    // shrunk back completely.
    QCOMPARE(map->selectionProgress(2), 0.0);
    QTRY_VERIFY(centredOn({48.07, 11.50}));

    // Clearing the selection also shrinks the marker gradually, with no new vehicle taking over.
    map->setSelectedTripID(std::nullopt);
    QTRY_COMPARE(map->selectionProgress(3), 0.0);
  }

  void scaleOnTheInteractiveMap_data() {
    QTest::addColumn<bool>("interactive");
    QTest::newRow("live page") << true;
    QTest::newRow("dashboard") << false;
  }

  // The interactive map shows its scale, which a screen reader reads with the markers.
  void scaleOnTheInteractiveMap() {
    QFETCH(bool, interactive);
    auto map = showMap(interactive, spreadTrips());
    QVERIFY(map);
    // Both modes describe their markers, but only the interactive map shows a scale and adds it to
    // the description.
    QCOMPARE(map->mapView()->showsScale(), interactive);
    const QString description = map->mapView()->accessibleDescription();
    QVERIFY(description.contains(QStringLiteral("M-AB 1")));
    QCOMPARE(description.contains(QStringLiteral("Maßstab: ")), interactive);
    if (!interactive) return;
    // A copy of the scale before zooming, to compare with later.
    const platform::map::MapScale wide = map->mapView()->scale();
    QVERIFY(wide.label.endsWith(QStringLiteral(" km")) ||
            wide.label.endsWith(QStringLiteral(" m")));
    QVERIFY(description.contains(QStringLiteral("Maßstab: ") + wide.label));
    QToolButton *zoomIn = nullptr;
    for (QToolButton *button : map->findChildren<QToolButton *>())
      if (button->accessibleName() == QStringLiteral("Vergrößern")) zoomIn = button;
    QVERIFY(zoomIn);
    zoomIn->click();
    zoomIn->click();
    QTRY_VERIFY(map->mapView()->scale().meters < wide.meters);
    // The label is read again on each try, so the description has to catch up with the scale that
    // is shown at that moment.
    QTRY_VERIFY(map->mapView()->accessibleDescription().contains(QStringLiteral("Maßstab: ") +
                                                                 map->mapView()->scale().label));
  }

  void compactLabelPlateIsLegibleInBothAppearances_data() {
    QTest::addColumn<QByteArray>("appearance");
    QTest::newRow("light") << QByteArray("light");
    QTest::newRow("dark") << QByteArray("dark");
  }
  void compactLabelPlateIsLegibleInBothAppearances() {
    QFETCH(QByteArray, appearance);
    // The appearance is forced through the environment and has to be set before the marker is
    // painted. It is removed afterwards so that later tests are not affected.
    qputenv("TELMOKAR_APPEARANCE", appearance);
    FleetMapMarker marker;
    marker.trip = liveTrip(1, QStringLiteral("M-TK 1001"), std::nullopt, 48.1, 11.5);
    marker.showsLabel = true;
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent, so an opaque pixel is one that the marker has painted.
    image.fill(Qt::transparent);
    {
      // The inner block ends the painter before the image is read.
      QPainter painter(&image);
      // The marker paints around its own origin, which is put at 120, 120 to leave room above it
      // for the label.
      painter.translate(120, 120);
      marker.paint(painter);
    }
    qunsetenv("TELMOKAR_APPEARANCE");
    // The label sits above the pin: its surface is the commonest colour there, and the plate's
    // letters must stand well apart from it.
    QHash<QRgb, int> counts;
    // Rows 0 to 99 end 20 pixels above the origin. Pixels that are not fully opaque, such as soft
    // edges and shadows, are left out.
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 240; ++x)
        if (qAlpha(image.pixel(x, y)) == 255) ++counts[image.pixel(x, y)];
    // Without any opaque pixel there would be no largest entry to read in the next step.
    QVERIFY(!counts.isEmpty());
    const QRgb surface =
        std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
          return a.second < b.second;
        })->first;
    // Lightness runs from 0 to 255. On a surface of 250, only pixels darker than 130 count as
    // standing well apart.
    const int surfaceLightness = QColor(surface).lightness();
    int farApart = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 240; ++x)
        if (qAlpha(image.pixel(x, y)) == 255 &&
            std::abs(QColor(image.pixel(x, y)).lightness() - surfaceLightness) > 120)
          ++farApart;
    // More than 20 such pixels are needed, so a few stray ones do not pass for letters. The count
    // is printed when the check fails.
    QVERIFY2(farApart > 20, qPrintable(QString::number(farApart)));
  }
};

QTEST_MAIN(FleetLiveMapTest)
#include "tst_fleetlivemap.moc"
