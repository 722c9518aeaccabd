#pragma once

#include "designkit/apptheme.h"

#include <QFont>
#include <QLabel>
#include <QString>

// The dashboard's own colour values and the small label helper its panels share.
namespace DashboardTheme {

const ThemeColor &mutedText();     // dates, details, captions, empty texts
const ThemeColor &sectionLabel();  // small capital group titles
const ThemeColor &slate();         // private trips
const ThemeColor &softLine();      // chart zero and grid lines
const ThemeColor &raisedSurface(); // chart callout
const ThemeColor &fuel();          // fuel events

QFont textFont(double size, QFont::Weight weight = QFont::Normal);
QLabel *label(const QString &text, const QFont &font, const ThemeColor &color,
              QWidget *parent = nullptr);
// A symbol drawn as a label of `size` pixels.
QLabel *symbol(const QString &name, const ThemeColor &color, int size, QWidget *parent = nullptr);

} // namespace DashboardTheme
