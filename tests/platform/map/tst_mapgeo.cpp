/*
 * Checks the map's arithmetic without a widget: the Mercator projection between coordinates and a
 * square world plane, ground distances, fitting a region around points, and the camera that turns
 * a region and a view size into a centre and a zoom. The usual path runs from coordinate to map
 * point, to visible rectangle, to view point, and several tests walk it there and back. Expected
 * numbers come from known places or from simple sums, and the tolerances absorb rounding only.
 * Tile addresses and the user agent are checked at the end.
 */
#include "platform/map/geo.h"
#include "platform/map/tiles.h"
#include "platform/useragent.h"

#include <QStandardPaths>
#include <QTest>
#include <cmath>

using namespace platform::map;

// Lets QTest carry a GeoCoordinate in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(platform::map::GeoCoordinate)

class MapGeoTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void projectionKnownPoints_data() {
    QTest::addColumn<GeoCoordinate>("coordinate");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Latitude 0, longitude 0 is the middle of the plane. The corner rows below show that x grows
    // to the east and y to the south, from 0 to kWorldSize.
    QTest::newRow("origin") << GeoCoordinate{0, 0} << kWorldSize / 2 << kWorldSize / 2;
    QTest::newRow("north-west corner") << GeoCoordinate{kMaxMercatorLatitude, -180} << 0.0 << 0.0;
    QTest::newRow("south-east corner")
        << GeoCoordinate{-kMaxMercatorLatitude, 180} << kWorldSize << kWorldSize;
    // Mercator's y runs to infinity at the pole, so the latitude is cut to kMaxMercatorLatitude
    // and lands on the top edge. x is unaffected: (90 + 180) / 360 = 0.75 of the width.
    QTest::newRow("beyond the pole is clamped")
        << GeoCoordinate{90, 90} << kWorldSize * 0.75 << 0.0;
    QTest::newRow("east of greenwich")
        << GeoCoordinate{0, 90} << kWorldSize * 0.75 << kWorldSize / 2;
  }
  void projectionKnownPoints() {
    QFETCH(GeoCoordinate, coordinate);
    QFETCH(double, x);
    QFETCH(double, y);
    const MapPoint point = mapPointForCoordinate(coordinate);
    // The tolerance is in plane units. On failure the value that came out is printed.
    QVERIFY2(std::abs(point.x - x) < 1e-3, qPrintable(QString::number(point.x, 'f', 4)));
    QVERIFY2(std::abs(point.y - y) < 1e-3, qPrintable(QString::number(point.y, 'f', 4)));
  }

  void projectionRoundTrips() {
    // Northern and southern, eastern and western places, one of them close to the equator and to
    // the antimeridian, where a wrong sign would show.
    const QList<GeoCoordinate> coordinates{
        {52.520008, 13.404954}, {48.137154, 11.576124}, {-33.8688, 151.2093}, {0.0001, -179.9}};
    for (const GeoCoordinate &coordinate : coordinates) {
      const GeoCoordinate back = coordinateForMapPoint(mapPointForCoordinate(coordinate));
      QVERIFY(std::abs(back.latitude - coordinate.latitude) < 1e-9);
      QVERIFY(std::abs(back.longitude - coordinate.longitude) < 1e-9);
    }
    // Berlin is in tile (8, 5) at zoom 4 and (1100, 671) at zoom 11.
    const MapPoint berlin = mapPointForCoordinate({52.520008, 13.404954});
    // Zoom 4 has 2^4 = 16 tiles along each side, so a tile is kWorldSize / 16 wide. Berlin's x
    // share is (13.404954 + 180) / 360 = 0.5372, times 16 is 8.6, and int() cuts that to 8. At
    // zoom 11 the same share times 2048 gives 1100.
    QCOMPARE(int(berlin.x / (kWorldSize / 16)), 8);
    QCOMPARE(int(berlin.y / (kWorldSize / 16)), 5);
    QCOMPARE(int(berlin.x / (kWorldSize / 2048)), 1100);
    QCOMPARE(int(berlin.y / (kWorldSize / 2048)), 671);
  }

  // Mercator stretches towards the poles, so the edges at 49.9° and 50.3° do not lie equally far
  // from 50.1° on the plane. Taking the rectangle's middle as the centre latitude would be about
  // 0.0004° off, far beyond the 1e-9 allowed here.
  void regionAndMapRectRoundTrip() {
    const GeoRegion region{{50.1, 8.6}, 0.4, 0.7};
    const MapRect rect = mapRectForRegion(region);
    QVERIFY(rect.width > 0 && rect.height > 0);
    const GeoRegion back = regionForMapRect(rect);
    QVERIFY(std::abs(back.longitudeSpan - 0.7) < 1e-9);
    QVERIFY(std::abs(back.latitudeSpan - 0.4) < 1e-9);
    QVERIFY(std::abs(back.center.longitude - 8.6) < 1e-9);
    QVERIFY(std::abs(back.center.latitude - 50.1) < 1e-9);
  }

  void distances() {
    // Berlin to Munich is about 504 km; one degree of latitude about 111.2 km.
    const double berlinMunich = distanceMeters({52.520008, 13.404954}, {48.137154, 11.576124});
    QVERIFY2(std::abs(berlinMunich - 504200) < 1500, qPrintable(QString::number(berlinMunich)));
    QVERIFY(std::abs(distanceMeters({10, 20}, {11, 20}) - 111195) < 50);
    // QCOMPARE on doubles is relative, so against 0.0 the result must be exactly zero. Rounding
    // inside the formula must not leave a small rest or a NaN for equal points.
    QCOMPARE(distanceMeters({10, 20}, {10, 20}), 0.0);
    const GeoRegion square = regionWithDistance({52.5, 13.4}, 1500, 1500);
    // 1500 m divided by about 111195 m per degree is 0.01349°.
    QVERIFY(std::abs(square.latitudeSpan - 0.013490) < 1e-5);
    // A degree of longitude shrinks with the cosine of the latitude: 1 / cos 52.5° is about 1.64,
    // just above the 1.6 asked for.
    QVERIFY(square.longitudeSpan > square.latitudeSpan * 1.6); // a degree east is shorter up north
    // Half the span to the east of the centre must be half of 1500 m on the ground.
    const GeoCoordinate east{52.5, 13.4 + square.longitudeSpan / 2};
    QVERIFY(std::abs(distanceMeters({52.5, 13.4}, east) - 750) < 1);
  }

  void distanceBetweenMapPoints() {
    // Between map points it is the distance of their coordinates on the ground, not of the
    // plane: the same 1° of longitude is much shorter in the north.
    const auto points = [](GeoCoordinate a, GeoCoordinate b) {
      return mapPointDistanceMeters(mapPointForCoordinate(a), mapPointForCoordinate(b));
    };
    QVERIFY(std::abs(points({52.5, 13.4}, {48.1, 11.6}) -
                     distanceMeters({52.5, 13.4}, {48.1, 11.6})) < 1);
    // cos 60° is 0.5, so one degree east is about half as long there as at the equator. The 0.51
    // leaves a little room.
    QVERIFY(points({60, 10}, {60, 11}) < points({0, 10}, {0, 11}) * 0.51);
    // A pole lies at the plane's edge.
    QVERIFY(std::abs(points({90, 0}, {80, 0}) -
                     distanceMeters({kMaxMercatorLatitude, 0}, {80, 0})) < 1);
  }

  void fitting_data() {
    QTest::addColumn<QList<GeoCoordinate>>("coordinates");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<bool>("hasRegion");
    QTest::addColumn<double>("latitudeSpan");
    QTest::addColumn<double>("longitudeSpan");
    QTest::addColumn<double>("centerLatitude");
    QTest::addColumn<double>("centerLongitude");
    // Without points there is no region. The zeros are placeholders that fitting() does not read,
    // as it returns first.
    QTest::newRow("nothing") << QList<GeoCoordinate>{} << 1.4 << 0.02 << false << 0.0 << 0.0 << 0.0
                             << 0.0;
    // The extent is 0.001°, times 1.4 only 0.0014°, so the minimum of 0.02° wins on both axes.
    QTest::newRow("close points take the minimum")
        << QList<GeoCoordinate>{{52.0, 13.0}, {52.001, 13.001}} << 1.4 << 0.02 << true << 0.02
        << 0.02 << 52.0005 << 13.0005;
    // The span is the extent times the factor: 1° x 1.45 = 1.45° and 2° x 1.45 = 2.9°. The centre
    // is halfway between the outermost values, whatever order the points come in.
    QTest::newRow("extent times the margin") << QList<GeoCoordinate>{{50, 8}, {51, 10}, {50.5, 9}}
                                             << 1.45 << 0.01 << true << 1.45 << 2.9 << 50.5 << 9.0;
    // 122° x 1.4 = 170.8° is cut to 170°, while the longitude keeps its 1° x 1.4. Each axis is
    // limited by itself.
    QTest::newRow("latitude capped at 170") << QList<GeoCoordinate>{{-61, 0}, {61, 1}} << 1.4
                                            << 0.02 << true << 170.0 << 1.4 << 0.0 << 0.5;
    // The points are 1° apart across the antimeridian but are taken as 359° apart. Times 1.45 that
    // is over 350° and gets capped, and the centre falls on longitude 0. The latitude extent is 0,
    // so it takes the minimum.
    QTest::newRow("antimeridian spans the long way, capped at 350")
        << QList<GeoCoordinate>{{10, -179.5}, {10, 179.5}} << 1.45 << 0.01 << true << 0.01 << 350.0
        << 10.0 << 0.0;
  }
  void fitting() {
    QFETCH(QList<GeoCoordinate>, coordinates);
    QFETCH(double, factor);
    QFETCH(double, minimum);
    QFETCH(bool, hasRegion);
    // The last two values are the largest latitude and longitude spans. They are the same for all
    // rows.
    const auto region = regionFitting(coordinates, {factor, minimum, 170, 350});
    QCOMPARE(region.has_value(), hasRegion);
    if (!region) return;
    QFETCH(double, latitudeSpan);
    QFETCH(double, longitudeSpan);
    QFETCH(double, centerLatitude);
    QFETCH(double, centerLongitude);
    QVERIFY(std::abs(region->latitudeSpan - latitudeSpan) < 1e-9);
    QVERIFY(std::abs(region->longitudeSpan - longitudeSpan) < 1e-9);
    QVERIFY(std::abs(region->center.latitude - centerLatitude) < 1e-9);
    QVERIFY(std::abs(region->center.longitude - centerLongitude) < 1e-9);
  }

  // On the plane the region below is about 1.6 times as wide as it is high: 0.12° against 0.05° /
  // cos 48.78°, about 0.076°. So the height limits the 800 x 300 view and the width limits the
  // other two, and both cases get tested.
  void cameraShowsTheWholeRegion_data() {
    QTest::addColumn<QSizeF>("viewSize");
    QTest::newRow("wide") << QSizeF(800, 300);
    QTest::newRow("tall") << QSizeF(300, 800);
    QTest::newRow("square") << QSizeF(500, 500);
  }
  void cameraShowsTheWholeRegion() {
    QFETCH(QSizeF, viewSize);
    const GeoRegion region{{48.78, 9.18}, 0.05, 0.12};
    const MapRect wanted = mapRectForRegion(region);
    const MapCamera camera = cameraFitting(region, viewSize);
    const MapRect shown = visibleMapRect(camera, viewSize);
    // A millionth of a tile's side at this zoom. The allowance has to shrink with the visible
    // area, or it would hide errors when zoomed in.
    const double slack = 1e-6 * kWorldSize / std::exp2(camera.zoom);
    QVERIFY(shown.x <= wanted.x + slack && shown.y <= wanted.y + slack);
    QVERIFY(shown.x + shown.width >= wanted.x + wanted.width - slack);
    QVERIFY(shown.y + shown.height >= wanted.y + wanted.height - slack);
    // Tight on one axis: the largest zoom that fits, not just any.
    const bool tightWidth = std::abs(shown.width - wanted.width) < wanted.width * 1e-9;
    const bool tightHeight = std::abs(shown.height - wanted.height) < wanted.height * 1e-9;
    QVERIFY(tightWidth || tightHeight);
    // The region's centre is in the middle of the view.
    const QPointF middle = viewPoint(shown, viewSize, wanted.center());
    // Compared with the middle of the projected rectangle. On the plane that is not quite the
    // region's centre latitude.
    QVERIFY(std::abs(middle.x() - viewSize.width() / 2) < 1e-6);
    QVERIFY(std::abs(middle.y() - viewSize.height() / 2) < 1e-6);
  }

  // Extreme input must still give a usable zoom: a tiny region and an empty rectangle stop at
  // kMaxZoom, nearly the whole world in 10 pixels stops at kMinZoom.
  void cameraZoomIsBounded() {
    const QSizeF view(400, 300);
    QCOMPARE(cameraFitting(GeoRegion{{52, 13}, 1e-9, 1e-9}, view).zoom, kMaxZoom);
    QCOMPARE(cameraFitting(GeoRegion{{0, 0}, 170, 350}, QSizeF(10, 10)).zoom, kMinZoom);
    QCOMPARE(cameraFitting(MapRect{}, view).zoom, kMaxZoom);
    // Without a view size there is nothing to fit into.
    QCOMPARE(cameraFitting(GeoRegion{{52, 13}, 1, 1}, QSizeF()).zoom, kMaxZoom);
  }

  void viewPointsAndBack() {
    const QSizeF view(640, 480);
    const MapCamera camera{mapPointForCoordinate({52.52, 13.40}), 12.5};
    const MapRect visible = visibleMapRect(camera, view);
    const QPointF middle = viewPoint(visible, view, GeoCoordinate{52.52, 13.40});
    QVERIFY(std::abs(middle.x() - 320) < 1e-6 && std::abs(middle.y() - 240) < 1e-6);
    const QPointF somewhere(17.5, 433.25);
    // From view point to map point and back. The point lies off the middle on both axes, so
    // swapped or mirrored axes would not cancel out.
    const QPointF back = viewPoint(visible, view, mapPointAtViewPoint(visible, view, somewhere));
    QVERIFY(std::abs(back.x() - somewhere.x()) < 1e-6 && std::abs(back.y() - somewhere.y()) < 1e-6);
    // North is up and east is right; points off the view are not clamped.
    QVERIFY(viewPoint(visible, view, GeoCoordinate{52.6, 13.40}).y() < 0);
    QVERIFY(viewPoint(visible, view, GeoCoordinate{52.52, 13.6}).x() > 640);
    // Without a visible rectangle every point is the view's middle.
    QCOMPARE(viewPoint(MapRect{}, view, GeoCoordinate{1, 2}), QPointF(320, 240));
  }

  void zoomKeepsTheAnchorInPlace() {
    const QSizeF view(640, 480);
    const MapCamera camera{mapPointForCoordinate({48.1, 11.5}), 10};
    const QPointF anchor(100, 400);
    // Taken before the zoom. The same map point must lie under the anchor afterwards, and since
    // the anchor is away from the middle, the camera's centre has to move for that.
    const MapPoint under = mapPointAtViewPoint(visibleMapRect(camera, view), view, anchor);
    const MapCamera zoomed = zoomedAbout(camera, view, anchor, 1.5);
    QCOMPARE(zoomed.zoom, 11.5);
    const QPointF after = viewPoint(visibleMapRect(zoomed, view), view, under);
    QVERIFY(std::abs(after.x() - anchor.x()) < 1e-6 && std::abs(after.y() - anchor.y()) < 1e-6);
    // 10 + 40 would be zoom 50, which is cut to kMaxZoom.
    QCOMPARE(zoomedAbout(camera, view, anchor, 40).zoom, kMaxZoom);
  }

  void tileAddresses() {
    // The braces give zoom, x and y in that order. The placeholders are replaced wherever they
    // stand, in the path or, as in the next case, in the query.
    QCOMPARE(tileUrl(QStringLiteral("https://tiles.example/{z}/{x}/{y}.png"), {5, 17, 10}),
             QUrl(QStringLiteral("https://tiles.example/5/17/10.png")));
    QCOMPARE(tileUrl(QStringLiteral("http://127.0.0.1:8080/t?z={z}&x={x}&y={y}"), {1, 0, 1}),
             QUrl(QStringLiteral("http://127.0.0.1:8080/t?z=1&x=0&y=1")));
    // A template with the file scheme gives an empty URL, so it cannot be used to read local
    // files. An empty template gives an empty URL as well.
    QVERIFY(tileUrl(QStringLiteral("file:///etc/{z}/{x}/{y}"), {1, 0, 0}).isEmpty());
    QVERIFY(tileUrl(QString(), {1, 0, 0}).isEmpty());
    QVERIFY(platform::applicationUserAgent().startsWith("TELMOKAR-Desk/"));
  }
};

// Points, sizes and URLs come from QtCore, so no window system is needed to run this.
QTEST_GUILESS_MAIN(MapGeoTest)
#include "tst_mapgeo.moc"
