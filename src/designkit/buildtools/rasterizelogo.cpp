// Renders the logo once, at build time, into the image the sign-in screen shows: parsing and
// drawing the vector file at every start cost more than the rest of that screen's drawing.
//
// rasterizelogo <logo.svg> <out.png> <pixels> <corner radius in pixels>
#include "designkit/logoraster.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv) {
  QGuiApplication application(argc, argv);
  if (argc != 5) {
    std::fputs("usage: rasterizelogo <logo.svg> <out.png> <pixels> <corner radius>\n", stderr);
    return 2;
  }
  bool sizeRead = false;
  bool radiusRead = false;
  const int pixels = QByteArray(argv[3]).toInt(&sizeRead);
  const double radius = QByteArray(argv[4]).toDouble(&radiusRead);
  if (!sizeRead || !radiusRead || pixels <= 0 || radius < 0) {
    std::fputs("rasterizelogo: the size and the radius must be positive numbers\n", stderr);
    return 2;
  }
  const QImage image = LogoRaster::render(QString::fromLocal8Bit(argv[1]), pixels, radius);
  if (image.isNull()) {
    std::fprintf(stderr, "rasterizelogo: %s is not a drawable SVG file\n", argv[1]);
    return 1;
  }
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "rasterizelogo: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
