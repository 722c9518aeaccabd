#pragma once

#include <QList>

class QScrollArea;
class QWidget;

// The filter chips atop a list card: one row 6 × 10 in and 2 apart, left-aligned in a strip 46
// high on a transparent ground. The strip never scrolls and takes no focus: the chips take it.
QScrollArea *chipStrip(const QList<QWidget *> &chips);
