#pragma once

#include <Qt>

class QColor;
class QWidget;

// A line one point high in the border colour, across the width and `inset` in from both ends:
// the rule between the parts of a sheet or the rows of a list.
QWidget *borderRule(int inset = 0);
// The same rule `leading` in from the left end and `trailing` in from the right one.
QWidget *borderRule(int leading, int trailing, QWidget *parent = nullptr);

// A line one point thick filled with `color` (its background, so it follows no paint code):
// across the width when horizontal, down the height when vertical.
QWidget *filledRule(const QColor &color, Qt::Orientation orientation = Qt::Horizontal,
                    QWidget *parent = nullptr);
