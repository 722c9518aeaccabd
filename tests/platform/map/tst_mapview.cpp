/*
 * Drives the map widget the way a user and a page would, with mouse, wheel and leave events, and
 * reads back its camera, signals and painted pixels. Most tests use a default-made tile source and
 * look at camera behaviour alone: fitting, dragging, zooming, animation and the scale bar. The
 * tile tests start a small HTTP service in the same process and follow a tile from the request
 * through the store to the picture on screen. Signal spies are mostly created after the first
 * setRegion(), so that they count just what the test itself causes.
 */
#include "fakeservice/fakeservice.h"
#include "platform/map/mapview.h"
#include "platform/map/tiles.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace platform::map;

namespace {

// For tests that are not about tiles. The map then paints its plain background with grid lines.
const TileSource kNoTiles{};

// Makes a single-coloured square picture as PNG bytes. PNG is lossless, so a test may compare the
// exact colour after loading. The buffer writes straight into bytes and must be open before
// save().
QByteArray pngOf(QColor color, int side = 256) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// True if inner lies within outer. A fitted region touches the view's edge on one axis, so
// rounding could put it just outside. The slack of a billionth of the width allows for that.
bool contains(const MapRect &outer, const MapRect &inner) {
  const double slack = outer.width * 1e-9;
  return outer.x <= inner.x + slack && outer.y <= inner.y + slack &&
         outer.x + outer.width >= inner.x + inner.width - slack &&
         outer.y + outer.height >= inner.y + inner.height - slack;
}

} // namespace

class MapViewTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // The region comes before the size the view will have, so the map must keep it and fit it again
  // once it is resized and shown. If it only kept the camera of the first moment, the region would
  // not fit the 600 x 300 view.
  void regionSetBeforeTheViewHasASize() {
    MapView map(kNoTiles);
    QSignalSpy ended(&map, &MapView::cameraChangeEnded);
    const GeoRegion region{{52.52, 13.40}, 0.02, 0.05};
    map.setRegion(region);
    map.resize(600, 300);
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QVERIFY(contains(map.visibleMapRect(), mapRectForRegion(region)));
    QVERIFY(!ended.isEmpty());
    // The signal's second argument is the visible rectangle, and the last signal must agree with
    // what the map reports now.
    const auto rect = ended.last().at(1).value<MapRect>();
    QCOMPARE(rect, map.visibleMapRect());
    const QPointF middle = map.viewPointFor(region.center);
    QVERIFY(std::abs(middle.x() - 300) < 0.5 && std::abs(middle.y() - 150) < 0.5);
  }

  void dragPansAndMarksTheCameraAsTheUsers() {
    MapView map(kNoTiles);
    map.resize(400, 300);
    map.setRegion({{48.14, 11.58}, 0.1, 0.1});
    QSignalSpy positioned(&map, &MapView::positionedByUserChanged);
    QSignalSpy ended(&map, &MapView::cameraChangeEnded);
    QSignalSpy clicked(&map, &MapView::clicked);
    // Remembered before the drag: the place on the ground that lies under the press point.
    const GeoCoordinate under = map.coordinateAt(QPointF(200, 150));

    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&map, QPoint(230, 170));
    QTest::mouseMove(&map, QPoint(250, 190));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(250, 190));

    // The point grabbed stays under the pointer.
    const QPointF now = map.viewPointFor(under);
    // The pointer went 50 pixels right and 40 down, and the grabbed place must have gone along, to
    // within half a pixel.
    QVERIFY2(std::abs(now.x() - 250) < 0.5 && std::abs(now.y() - 190) < 0.5,
             qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
    QVERIFY(map.isPositionedByUser());
    // Two moves are one drag: the user flag changes once and the camera comes to rest once. The
    // release must not be reported as a click either.
    QCOMPARE(positioned.size(), 1);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(clicked.size(), 0);

    // A camera set by the program ends the user's positioning.
    map.setRegion({{48.14, 11.58}, 0.1, 0.1});
    QVERIFY(!map.isPositionedByUser());
    // The second signal is the flag going back to false.
    QCOMPARE(positioned.size(), 2);
  }

  void clickWithoutDragIsReportedAlsoOnAPassiveMap_data() {
    QTest::addColumn<bool>("interactive");
    QTest::newRow("interactive") << true;
    QTest::newRow("passive") << false;
  }
  // Runs the same click, drag and wheel on both kinds of map. The click must be reported each
  // time, but only the interactive map may move its camera.
  void clickWithoutDragIsReportedAlsoOnAPassiveMap() {
    QFETCH(bool, interactive);
    MapView map(kNoTiles);
    map.resize(400, 300);
    map.setInteractive(interactive);
    map.setRegion({{50, 8}, 1, 1});
    const MapCamera before = map.camera();
    QSignalSpy clicked(&map, &MapView::clicked);

    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(120, 80));
    QCOMPARE(clicked.size(), 1);
    // The signal carries the position in view coordinates, not a place on the ground.
    QCOMPARE(clicked.first().first().toPointF(), QPointF(120, 80));

    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&map, QPoint(160, 160));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(160, 160));
    // An angle of 240 is two notches of an ordinary wheel, as Qt counts 120 for each. The event is
    // sent directly and handled before sendEvent() returns, so it may live on the stack.
    QWheelEvent wheel(QPointF(200, 150), map.mapToGlobal(QPointF(200, 150)), {}, QPoint(0, 240),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    if (interactive) {
      QVERIFY(!(map.camera() == before));
      QVERIFY(map.isPositionedByUser());
    } else {
      // Neither the drag nor the wheel may have left a trace in the camera.
      QCOMPARE(map.camera(), before);
      QVERIFY(!map.isPositionedByUser());
      // A drag is no click on a passive map either.
      QCOMPARE(clicked.size(), 1);
    }
  }

  void wheelZoomsAboutThePointer() {
    MapView map(kNoTiles);
    map.resize(400, 300);
    map.setRegion({{50, 8}, 1, 1});
    QSignalSpy ended(&map, &MapView::cameraChangeEnded);
    const double zoom = map.camera().zoom;
    // Away from the middle, so that zooming about the view's centre instead of the pointer would
    // shift the place under it.
    const QPointF pointer(80, 60);
    const GeoCoordinate under = map.coordinateAt(pointer);
    QWheelEvent wheel(pointer, map.mapToGlobal(pointer), {}, QPoint(0, 240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    // An angle of 240 adds exactly one zoom level, so the usual notch of 120 is half a level.
    QVERIFY(std::abs(map.camera().zoom - (zoom + 1)) < 1e-9);
    const QPointF now = map.viewPointFor(under);
    QVERIFY(std::abs(now.x() - pointer.x()) < 0.01 && std::abs(now.y() - pointer.y()) < 0.01);
    // The camera comes to rest once the wheel stops turning.
    QVERIFY(ended.wait(1000));
  }

  // In a scrolled page the wheel scrolls the page; it zooms the map only with Ctrl held or
  // after a click into the map, until the pointer leaves it.
  void embeddedMapZoomsOnlyWhenAsked() {
    QScrollArea page;
    // The scroll area takes ownership of content in setWidget(), and the map is content's child,
    // so nothing is deleted by hand.
    auto *content = new QWidget;
    // Much taller than the 500 pixel page, so the page really has something to scroll.
    content->setFixedSize(400, 1400);
    auto *map = new MapView(kNoTiles, content);
    map->setGeometry(0, 300, 400, 300);
    map->setWheelZoomNeedsActivation(true);
    page.setWidget(content);
    page.resize(420, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    map->setRegion({{50, 8}, 1, 1});
    // Turns the wheel one notch in the direction that zooms out and says whether the event came
    // back accepted, which the test takes as the map having used it. The global position is worked
    // out at each call, as the page may have scrolled in between.
    const auto turn = [&](Qt::KeyboardModifiers modifiers) {
      const QPointF at(200, 150);
      QWheelEvent wheel(at, map->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, modifiers,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(map, &wheel);
      // Qt hands an ignored wheel on to the parents: the scrolled page.
      return wheel.isAccepted();
    };
    const double zoom = map->camera().zoom;
    QVERIFY(!map->isWheelZoomActive());
    QVERIFY(!turn(Qt::NoModifier));
    // Compared without tolerance in mind: an ignored wheel must leave the zoom as it was.
    QCOMPARE(map->camera().zoom, zoom);

    QVERIFY(turn(Qt::ControlModifier));
    QVERIFY(map->camera().zoom < zoom);

    const double zoomed = map->camera().zoom;
    // A click switches the wheel on for plain turning. Until then only Ctrl made it zoom.
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(200, 150));
    QVERIFY(map->isWheelZoomActive());
    QVERIFY(turn(Qt::NoModifier));
    QVERIFY(map->camera().zoom < zoomed);

    // Sent by hand, as no real pointer leaves the map here. It must end what the click switched
    // on.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(map, &leave);
    QVERIFY(!map->isWheelZoomActive());
    const double left = map->camera().zoom;
    QVERIFY(!turn(Qt::NoModifier));
    QCOMPARE(map->camera().zoom, left);
  }

  // Overlays along the edges: a region is fitted into the rest of the view, centred there.
  void regionFitsIntoTheFreeArea() {
    MapView map(kNoTiles);
    map.resize(600, 400);
    const GeoRegion region{{48.14, 11.58}, 0.2, 0.4};
    // The region's north-west and south-east corners in view coordinates. They are worked out from
    // the camera at the time of the call, so calling it again after a new fit gives new positions.
    const auto corners = [&] {
      const MapRect rect = mapRectForRegion(region);
      return QList<QPointF>{
          map.viewPointFor(coordinateForMapPoint({rect.x, rect.y})),
          map.viewPointFor(coordinateForMapPoint({rect.x + rect.width, rect.y + rect.height}))};
    };
    map.setRegion(region);
    // Without insets the region reaches into the top band a legend would cover.
    QVERIFY(std::min(corners().at(0).y(), corners().at(1).y()) < 90 ||
            std::min(corners().at(0).x(), corners().at(1).x()) < 20);

    // Left, top, right, bottom. Of the 600 x 400 view this leaves x from 16 to 540 and y from 90
    // to 374, which is 524 x 284 with its middle at (278, 232).
    const QMarginsF insets(16, 90, 60, 26);
    map.setFitInsets(insets);
    // The region is set again so that it is fitted with the new insets.
    map.setRegion(region);
    const QRectF free = QRectF(0, 0, 600, 400).marginsRemoved(insets);
    const QList<QPointF> fitted = corners();
    for (const QPointF &corner : fitted)
      QVERIFY2(free.adjusted(-0.5, -0.5, 0.5, 0.5).contains(corner),
               qPrintable(QStringLiteral("%1, %2").arg(corner.x()).arg(corner.y())));
    // It fills the free area on one axis and sits in its middle.
    const QPointF centre = map.viewPointFor(region.center);
    QVERIFY(std::abs(centre.x() - free.center().x()) < 1 ||
            std::abs(centre.y() - free.center().y()) < 1);
    // The region is about 1.3 times as wide as high on the plane and the free area about 1.8
    // times, so here the height should be filled and some width left over.
    const QRectF spanned(fitted.at(0), fitted.at(1));
    QVERIFY(std::abs(spanned.width() - free.width()) < 1 ||
            std::abs(spanned.height() - free.height()) < 1);
  }

  // The bar takes the largest round length that fits into 100 pixels, and the rows show steps of
  // 1, 2 and 5 times a power of ten. At 3 m per pixel 300 m would fit, so it is 200 m. At 25 m per
  // pixel it is 2500 m, so 2 km.
  void scaleBar_data() {
    QTest::addColumn<double>("metersPerPixel");
    QTest::addColumn<double>("meters");
    QTest::addColumn<QString>("label");
    QTest::newRow("city") << 3.0 << 200.0 << QStringLiteral("200 m");
    // A length that fills the 100 pixels exactly still fits. From 1000 m on the label changes to
    // kilometres.
    QTest::newRow("exactly a kilometre") << 10.0 << 1000.0 << QStringLiteral("1 km");
    QTest::newRow("region") << 25.0 << 2000.0 << QStringLiteral("2 km");
    QTest::newRow("country") << 1500.0 << 100000.0 << QStringLiteral("100 km");
    QTest::newRow("street") << 0.07 << 5.0 << QStringLiteral("5 m");
    // Labels use the German number format: a comma for decimals here, a point for thousands in the
    // last row.
    QTest::newRow("below a metre") << 0.004 << 0.2 << QStringLiteral("0,2 m");
    QTest::newRow("continent") << 123456.0 << 10000000.0 << QStringLiteral("10.000 km");
  }

  void scaleBar() {
    QFETCH(double, metersPerPixel);
    QFETCH(double, meters);
    QFETCH(QString, label);
    const MapScale scale = mapScaleFor(metersPerPixel, 100);
    QCOMPARE(scale.label, label);
    QVERIFY(std::abs(scale.meters - meters) < meters * 1e-9);
    QVERIFY(std::abs(scale.pixels - meters / metersPerPixel) < 1e-6);
    // The bar may not be wider than asked nor too short to be useful. The shortest in these rows
    // is 50 pixels, 0.2 m at 0.004 m per pixel.
    QVERIFY(scale.pixels <= 100 && scale.pixels > 20);
  }

  void scaleBarFollowsTheZoom() {
    // Zero or NaN metres per pixel have no meaningful scale, and the empty label says so.
    QVERIFY(mapScaleFor(0, 100).label.isEmpty());
    QVERIFY(mapScaleFor(std::nan(""), 100).label.isEmpty());
    MapView map(kNoTiles);
    map.resize(400, 300);
    map.setShowsScale(true);
    map.setRegion({{48.14, 11.58}, 0.05, 0.05});
    const MapScale near = map.scale();
    // Metres per pixel across the middle of the view, as the shown region measures them.
    const GeoRegion shown = map.visibleRegion();
    // Distance on the ground from the left to the right edge at the centre's latitude. Divided by
    // the view's 400 pixels it gives an independent value to hold the bar against, within 2 %.
    const double across =
        distanceMeters({shown.center.latitude, shown.center.longitude - shown.longitudeSpan / 2},
                       {shown.center.latitude, shown.center.longitude + shown.longitudeSpan / 2});
    QVERIFY(std::abs(near.meters / near.pixels - across / 400) < across / 400 * 0.02);
    map.setRegion({{48.14, 11.58}, 5, 5});
    // The region is 100 times larger. Asking for 50 times leaves room for the rounding to a round
    // length.
    QVERIFY(map.scale().meters > near.meters * 50);
  }

  void animatedRegionArrivesAndRests() {
    MapView map(kNoTiles);
    map.resize(400, 300);
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    map.setRegion({{50, 8}, 1, 1});
    QSignalSpy changing(&map, &MapView::cameraChanging);
    QSignalSpy ended(&map, &MapView::cameraChangeEnded);
    const GeoRegion target{{50.2, 8.3}, 0.2, 0.2};
    // The second argument asks for a moving camera. The first region was set without it, so the
    // spies see this movement alone.
    map.setRegion(target, true);
    // Waits for the signal by running the event loop, which the animation needs to advance.
    QVERIFY(ended.wait(2000));
    QVERIFY(changing.size() >= 2); // in steps, not one jump
    QVERIFY(contains(map.visibleMapRect(), mapRectForRegion(target)));
  }

  void drawsContentOnAGridWithoutTiles() {
    MapView map(kNoTiles);
    map.resize(300, 200);
    map.setRegion({{52.0, 13.0}, 0.02, 0.02});
    // The places are taken from view points, so each drawn item lands on a known pixel: the line
    // along y = 100 from x = 50 to 250, the annotation at (150, 40).
    const GeoCoordinate west = map.coordinateAt(QPointF(50, 100));
    const GeoCoordinate east = map.coordinateAt(QPointF(250, 100));
    map.setPolylines({MapPolyline{{west, east}, QColor(255, 138, 0), 5}});
    bool annotationPainted = false;
    map.setAnnotations({MapAnnotation{map.coordinateAt(QPointF(150, 40)), QPointF(),
                                      [&annotationPainted](QPainter &painter) {
                                        annotationPainted = true;
                                        // The painter's origin is at the annotation's place, so a
                                        // square from -3 to 3 is centred on it.
                                        painter.fillRect(QRectF(-3, -3, 6, 6), Qt::blue);
                                      }}});
    map.setMarkers({MapMarker{
        map.coordinateAt(QPointF(60, 160)), QStringLiteral("Start"), QColor(52, 199, 89), {}}});
    const QImage image = map.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // On a high-density screen the grabbed picture has more pixels than the view has units, so
    // view positions are multiplied by the ratio first.
    const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    QCOMPARE(at(150, 100), QColor(255, 138, 0));
    QCOMPARE(at(150, 40), QColor(Qt::blue));
    QVERIFY(annotationPainted);
    // The plain background carries grid lines: not every pixel of a row is the same.
    QSet<QRgb> row;
    for (int x = 0; x < 300; ++x)
      row.insert(at(x, 180).rgb());
    QVERIFY(row.size() > 1);
  }

  // One tile is served and one is refused, to show both outcomes: what the store keeps, what it
  // reports and what it sends along.
  void tilesComeThroughTheStoreWithUserAgent() {
    fake::Service service;
    QVERIFY(service.listen());
    int asked = 0;
    service.route("GET", QStringLiteral("/tiles/(\\d+)/(\\d+)/(\\d+)\\.png"),
                  [&asked](const fake::Request &request) {
                    ++asked;
                    // The second captured number is the tile's x, so {3, 1, 2} gets a 404 and {3,
                    // 0, 2} a picture.
                    if (request.captures.at(1) == QLatin1String("1"))
                      return fake::Response::raw(404, "gone", "text/plain");
                    return fake::Response::raw(200, pngOf(QColor(10, 200, 30)), "image/png");
                  });
    // Declared before the store, which works with it by reference, so that it is destroyed after
    // the store.
    QNetworkAccessManager network;
    TileStore store({service.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png"), QString(), 19},
                    network);
    QSignalSpy arrived(&store, &TileStore::tileArrived);
    store.want({{3, 0, 2}, {3, 1, 2}});
    // Service and store both need the event loop, which QTRY_COMPARE keeps running until the value
    // is right or time is up.
    QTRY_COMPARE(asked, 2);
    // Two requests but one arrival: the failed tile is not reported and stays null in the cache.
    QTRY_COMPARE(arrived.size(), 1);
    QVERIFY(!store.cachedTile({3, 0, 2}).isNull());
    QVERIFY(store.cachedTile({3, 1, 2}).isNull());
    const auto requests = service.receivedFor("GET", QStringLiteral("/tiles/3/0/2.png"));
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().header("user-agent").startsWith("TELMOKAR-Desk/"));
    // Tile requests carry the program's name but no API key.
    QVERIFY(requests.first().header("x-api-key").isEmpty());

    // Loaded and failed tiles are not asked for again at once.
    store.want({{3, 0, 2}, {3, 1, 2}});
    // A missing request cannot be waited for, so a wrong one gets 100 ms to show up before the
    // count is checked.
    QTest::qWait(100);
    QCOMPARE(asked, 2);
  }

  // Tiles are read by the picture reader, at no more than twice the size they are drawn at.
  void tilesAreReadAtTwiceTheirSize() {
    fake::Service service;
    QVERIFY(service.listen());
    service.route("GET", QStringLiteral("/tiles/.*"), [](const fake::Request &) {
      // 1024 pixels a side, well above what is needed, so the reader has to scale it down.
      return fake::Response::raw(200, pngOf(QColor(10, 200, 30), 1024), "image/png");
    });
    QNetworkAccessManager network;
    TileStore store({service.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png"), QString(), 19},
                    network);
    QSignalSpy arrived(&store, &TileStore::tileArrived);
    store.want({{3, 2, 2}});
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 20000);
    const QImage tile = store.cachedTile({3, 2, 2});
    // A tile is drawn at 256, and twice that is 512. Scaling a single-coloured picture keeps its
    // colour, which the next check relies on.
    QCOMPARE(tile.size(), QSize(512, 512));
    QCOMPARE(tile.pixelColor(256, 256), QColor(10, 200, 30));
  }

  void mapDrawsArrivedTilesAndTheAttribution() {
    fake::Service service;
    QVERIFY(service.listen());
    service.route("GET", QStringLiteral("/t/.*"), [](const fake::Request &) {
      return fake::Response::raw(200, pngOf(QColor(10, 200, 30)), "image/png");
    });
    const TileSource source{service.baseUrl() + QStringLiteral("/t/{z}/{x}/{y}.png"),
                            QStringLiteral("© Testkarten"), 19};
    MapView map(source);
    map.resize(300, 200);
    map.setRegion({{52.0, 13.0}, 0.02, 0.02});
    // Painting is what requests the tiles, and grab() paints without the window being shown. The
    // result is not needed here.
    map.grab(); // asks for the tiles
    QTRY_VERIFY(!service.received().isEmpty());
    // The expression is evaluated again at each try, so the map is painted anew until the loaded
    // tile shows up in the middle of the picture.
    QTRY_COMPARE(map.grab().toImage().pixelColor(150, 100), QColor(10, 200, 30));
    QCOMPARE(map.tileSource().attribution, QStringLiteral("© Testkarten"));
  }
};

// Widgets need a full QApplication, so the plain QTEST_MAIN is used and not the variant without a
// GUI.
QTEST_MAIN(MapViewTest)
#include "tst_mapview.moc"
