#pragma once

#include <QPalette>

class QColor;
class QWidget;

// Gives `widget` its own colour for one role of its palette (text, background, …), keeping the
// rest of the palette it inherits.
void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);
