#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The logo as a picture of one size. The build makes the sign-in screen's copy with it, and the
// tests compare that copy with a fresh drawing.
namespace LogoRaster {

// `svgFile` drawn into a square of `pixels`, with its corners cut round to `cornerRadius`
// pixels; a null image when the file cannot be drawn.
QImage render(const QString &svgFile, int pixels, qreal cornerRadius);

// The soft shadow of a rounded square of `pixels` with `cornerRadius`: its shape in `color`,
// blurred over `blurPixels`. The square sits in the middle of the image, `shadowMargin`
// (blurPixels) pixels in from every side.
QImage shadow(int pixels, qreal cornerRadius, int blurPixels, const QColor &color);
int shadowMargin(int blurPixels);

} // namespace LogoRaster
