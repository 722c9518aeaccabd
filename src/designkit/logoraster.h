#pragma once

#include <QImage>
#include <QString>

// The logo as a picture of one size. The build makes the sign-in screen's copy with it, and the
// tests compare that copy with a fresh drawing.
namespace LogoRaster {

// `svgFile` drawn into a square of `pixels`, with its corners cut round to `cornerRadius`
// pixels; a null image when the file cannot be drawn.
QImage render(const QString &svgFile, int pixels, qreal cornerRadius);

} // namespace LogoRaster
