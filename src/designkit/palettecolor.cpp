/*
 * Changes one role in a copy of the widget's palette, then sets that copy.
 */
#include "designkit/palettecolor.h"

#include <QWidget>

void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color) {
  QPalette palette = widget->palette();
  palette.setColor(role, color);
  widget->setPalette(palette);
}
