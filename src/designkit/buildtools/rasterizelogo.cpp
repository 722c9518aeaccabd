// Renders the logo once, at build time, into the image the sign-in screen shows: parsing and
// drawing the vector file at every start cost more than the rest of that screen's drawing.
// Given a second file, it also draws the logo's soft shadow there, which was blurred anew at
// every start before.
//
// rasterizelogo <logo.svg> <out.png> <pixels> <corner radius in pixels>
//               [<shadow.png> <blur in pixels> <shadow opacity 0-255>]
#include "designkit/logoraster.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

namespace {

bool save(const QImage &image, const char *file) {
  if (image.save(QString::fromLocal8Bit(file), "PNG")) return true;
  std::fprintf(stderr, "rasterizelogo: cannot write %s\n", file);
  return false;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication application(argc, argv);
  if (argc != 5 && argc != 8) {
    std::fputs("usage: rasterizelogo <logo.svg> <out.png> <pixels> <corner radius> "
               "[<shadow.png> <blur> <opacity>]\n",
               stderr);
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
  int blur = 0;
  int opacity = 0;
  if (argc == 8) {
    bool blurRead = false;
    bool opacityRead = false;
    blur = QByteArray(argv[6]).toInt(&blurRead);
    opacity = QByteArray(argv[7]).toInt(&opacityRead);
    if (!blurRead || !opacityRead || blur < 0 || opacity < 0 || opacity > 255) {
      std::fputs("rasterizelogo: the blur must be a positive number, the opacity 0 to 255\n",
                 stderr);
      return 2;
    }
  }
  const QImage image = LogoRaster::render(QString::fromLocal8Bit(argv[1]), pixels, radius);
  if (image.isNull()) {
    std::fprintf(stderr, "rasterizelogo: %s is not a drawable SVG file\n", argv[1]);
    return 1;
  }
  if (!save(image, argv[2])) return 1;
  if (argc == 8 &&
      !save(LogoRaster::shadow(pixels, radius, blur, QColor(0, 0, 0, opacity)), argv[5]))
    return 1;
  return 0;
}
