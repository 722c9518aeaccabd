#include "fakeservice/fakeservice.h"
#include "platform/map/mapview.h"
#include "platform/map/tiles.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace platform::map;

namespace {

const TileSource kNoTiles{};

QByteArray pngOf(QColor color) {
  QImage image(256, 256, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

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
    const GeoCoordinate under = map.coordinateAt(QPointF(200, 150));

    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&map, QPoint(230, 170));
    QTest::mouseMove(&map, QPoint(250, 190));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(250, 190));

    // The point grabbed stays under the pointer.
    const QPointF now = map.viewPointFor(under);
    QVERIFY2(std::abs(now.x() - 250) < 0.5 && std::abs(now.y() - 190) < 0.5,
             qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
    QVERIFY(map.isPositionedByUser());
    QCOMPARE(positioned.size(), 1);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(clicked.size(), 0);

    // A camera set by the program ends the user's positioning.
    map.setRegion({{48.14, 11.58}, 0.1, 0.1});
    QVERIFY(!map.isPositionedByUser());
    QCOMPARE(positioned.size(), 2);
  }

  void clickWithoutDragIsReportedAlsoOnAPassiveMap_data() {
    QTest::addColumn<bool>("interactive");
    QTest::newRow("interactive") << true;
    QTest::newRow("passive") << false;
  }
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
    QCOMPARE(clicked.first().first().toPointF(), QPointF(120, 80));

    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&map, QPoint(160, 160));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(160, 160));
    QWheelEvent wheel(QPointF(200, 150), map.mapToGlobal(QPointF(200, 150)), {}, QPoint(0, 240),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    if (interactive) {
      QVERIFY(!(map.camera() == before));
      QVERIFY(map.isPositionedByUser());
    } else {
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
    const QPointF pointer(80, 60);
    const GeoCoordinate under = map.coordinateAt(pointer);
    QWheelEvent wheel(pointer, map.mapToGlobal(pointer), {}, QPoint(0, 240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    QVERIFY(std::abs(map.camera().zoom - (zoom + 1)) < 1e-9);
    const QPointF now = map.viewPointFor(under);
    QVERIFY(std::abs(now.x() - pointer.x()) < 0.01 && std::abs(now.y() - pointer.y()) < 0.01);
    // The camera comes to rest once the wheel stops turning.
    QVERIFY(ended.wait(1000));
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
    map.setRegion(target, true);
    QVERIFY(ended.wait(2000));
    QVERIFY(changing.size() >= 2); // in steps, not one jump
    QVERIFY(contains(map.visibleMapRect(), mapRectForRegion(target)));
  }

  void drawsContentOnAGridWithoutTiles() {
    MapView map(kNoTiles);
    map.resize(300, 200);
    map.setRegion({{52.0, 13.0}, 0.02, 0.02});
    const GeoCoordinate west = map.coordinateAt(QPointF(50, 100));
    const GeoCoordinate east = map.coordinateAt(QPointF(250, 100));
    map.setPolylines({MapPolyline{{west, east}, QColor(255, 138, 0), 5}});
    bool annotationPainted = false;
    map.setAnnotations({MapAnnotation{map.coordinateAt(QPointF(150, 40)), QPointF(),
                                      [&annotationPainted](QPainter &painter) {
                                        annotationPainted = true;
                                        painter.fillRect(QRectF(-3, -3, 6, 6), Qt::blue);
                                      }}});
    map.setMarkers({MapMarker{
        map.coordinateAt(QPointF(60, 160)), QStringLiteral("Start"), QColor(52, 199, 89), {}}});
    const QImage image = map.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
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

  void tilesComeThroughTheStoreWithUserAgent() {
    fake::Service service;
    QVERIFY(service.listen());
    int asked = 0;
    service.route("GET", QStringLiteral("/tiles/(\\d+)/(\\d+)/(\\d+)\\.png"),
                  [&asked](const fake::Request &request) {
                    ++asked;
                    if (request.captures.at(1) == QLatin1String("1"))
                      return fake::Response::raw(404, "gone", "text/plain");
                    return fake::Response::raw(200, pngOf(QColor(10, 200, 30)), "image/png");
                  });
    QNetworkAccessManager network;
    TileStore store({service.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png"), QString(), 19},
                    network);
    QSignalSpy arrived(&store, &TileStore::tileArrived);
    store.want({{3, 0, 2}, {3, 1, 2}});
    QTRY_COMPARE(asked, 2);
    QTRY_COMPARE(arrived.size(), 1);
    QVERIFY(!store.cachedTile({3, 0, 2}).isNull());
    QVERIFY(store.cachedTile({3, 1, 2}).isNull());
    const auto requests = service.receivedFor("GET", QStringLiteral("/tiles/3/0/2.png"));
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().header("user-agent").startsWith("TELMOKAR-Desk/"));
    QVERIFY(requests.first().header("x-api-key").isEmpty());

    // Loaded and failed tiles are not asked for again at once.
    store.want({{3, 0, 2}, {3, 1, 2}});
    QTest::qWait(100);
    QCOMPARE(asked, 2);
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
    map.grab(); // asks for the tiles
    QTRY_VERIFY(!service.received().isEmpty());
    QTRY_COMPARE(map.grab().toImage().pixelColor(150, 100), QColor(10, 200, 30));
    QCOMPARE(map.tileSource().attribution, QStringLiteral("© Testkarten"));
  }
};

QTEST_MAIN(MapViewTest)
#include "tst_mapview.moc"
