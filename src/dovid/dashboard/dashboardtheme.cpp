/*
 * Supplies the dashboard's shared colours and builds its text and symbol labels. Each colour is a
 * function-local static, created on first use and returned by reference, so callers do not depend
 * on the initialization order of other source files.
 */
#include "dovid/dashboard/dashboardtheme.h"

#include "designkit/palettecolor.h"
#include "designkit/symbols.h"

namespace DashboardTheme {

const ThemeColor &mutedText() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(95, 100, 108), QColor(160, 167, 177));
  return color;
}
const ThemeColor &sectionLabel() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(28, 53, 87), QColor(143, 169, 201));
  return color;
}
const ThemeColor &slate() {
  static const ThemeColor color =
      ThemeColor::adaptive(QColor(148, 160, 176), QColor(110, 124, 142));
  return color;
}
const ThemeColor &softLine() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(225, 230, 236), QColor(30, 40, 52));
  return color;
}
const ThemeColor &raisedSurface() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(255, 255, 255), QColor(30, 37, 49));
  return color;
}
// Built from a single colour, unlike its neighbours, which are each given a pair.
const ThemeColor &fuel() {
  static const ThemeColor color = ThemeColor::fixed(QColor::fromRgbF(0.38f, 0.47f, 0.58f));
  return color;
}

QFont textFont(double size, QFont::Weight weight) {
  return AppTheme::systemFont(size, weight);
}

// Plain text format keeps Qt from reading markup in the string, so a name containing "<b>" appears
// literally. With no parent given, the caller has to place the label in a layout or otherwise own
// it.
QLabel *label(const QString &text, const QFont &font, const ThemeColor &color, QWidget *parent) {
  auto *result = new QLabel(text, parent);
  result->setFont(font);
  result->setTextFormat(Qt::PlainText);
  setPaletteColor(result, QPalette::WindowText, color.color());
  return result;
}

// The pixmap is drawn for the label's device pixel ratio at this moment, while the fixed size
// stays in logical pixels.
QLabel *symbol(const QString &name, const ThemeColor &color, int size, QWidget *parent) {
  auto *result = new QLabel(parent);
  result->setPixmap(Symbols::pixmap(name, color.color(), size, result->devicePixelRatioF()));
  result->setFixedSize(size, size);
  result->setAccessibleName(QString());
  return result;
}

} // namespace DashboardTheme
