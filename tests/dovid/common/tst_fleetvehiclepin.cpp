/*
 * Draws the vehicle symbol and the map pin into transparent images and judges them by their
 * pixels, so no reference picture has to be stored. The painting tests first move the painter's
 * origin to the centre of the image, and every expected position is counted from there. The route
 * overlay is plain data and is checked without painting.
 */
#include "dovid/common/fleetvehiclepin.h"

#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>

namespace {

// The mean position of the headlights' pixels in a 64 × 64 picture of a 40 long car.
QPointF headlights(std::optional<double> heading) {
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.translate(32, 32);
    paintFleetVehicleSymbol(painter, heading, 40);
  }
  double x = 0, y = 0;
  int count = 0;
  for (int j = 0; j < 64; ++j)
    for (int i = 0; i < 64; ++i) {
      const QColor c = image.pixelColor(i, j);
      // Full opacity leaves out blended edge pixels, and the limit on all three channels keeps
      // only nearly white ones.
      if (c.alpha() == 255 && c.red() > 225 && c.green() > 225 && c.blue() > 225) {
        x += i;
        y += j;
        ++count;
      }
    }
  return count ? QPointF(x / count, y / count) : QPointF(-1, -1);
}

} // namespace

class FleetVehiclePinTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void carPointsAlongItsHeading() {
    const QPointF up = headlights(std::nullopt);
    // The (-1, -1) returned when no pixel matches fails the first condition. A 40 long car centred
    // on 32 reaches from 12 to 52, so a mean y below 20 lies at its upper end.
    QVERIFY2(up.y() >= 0 && up.y() < 20 && std::abs(up.x() - 32) < 3,
             qPrintable(QStringLiteral("%1,%2").arg(up.x()).arg(up.y())));
    const QPointF right = headlights(90.0);
    QVERIFY2(right.x() > 44 && std::abs(right.y() - 32) < 3,
             qPrintable(QStringLiteral("%1,%2").arg(right.x()).arg(right.y())));
  }

  void routeOverlayIsOrangeRoundAndFiveWide() {
    const QList<QList<FleetCoordinate>> segments{{{48, 11}, {48.1, 11.1}}, {{49, 11}, {49.1, 11}}};
    const auto lines = fleetDrivenRouteOverlay(segments);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().color, QColor(255, 138, 0));
    QCOMPARE(lines.first().width, 5.0);
    QCOMPARE(lines.at(1).coordinates, segments.at(1));
  }

  void pinWithoutExtrasDrawsOnlyTheCar() {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.translate(60, 60);
      FleetVehicleMapPin{std::nullopt, 32, std::nullopt, {}}.paint(painter);
    }
    // Nothing below the car's square (speed label) nor above it.
    for (int x = 0; x < 120; ++x) {
      // A size of 32 ends 16 from the centre, so rows 84 and 36 lie 8 outside it.
      QCOMPARE(image.pixelColor(x, 60 + 16 + 8).alpha(), 0);
      QCOMPARE(image.pixelColor(x, 60 - 16 - 8).alpha(), 0);
    }
    QImage labelled(120, 120, QImage::Format_ARGB32_Premultiplied);
    labelled.fill(Qt::transparent);
    {
      QPainter painter(&labelled);
      painter.translate(60, 60);
      FleetVehicleMapPin{std::nullopt, 32, QStringLiteral("48 km/h"), {}}.paint(painter);
    }
    QVERIFY(labelled.pixelColor(60, 60 + 16 + 8).alpha() > 0);
  }
};

QTEST_MAIN(FleetVehiclePinTest)
#include "tst_fleetvehiclepin.moc"
