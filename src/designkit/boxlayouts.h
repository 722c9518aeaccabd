#pragma once

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The row and column layouts the pages are built of, each with its margins and the space between
// its items set at once. `owner` may be null for a layout that is nested into another one.
QHBoxLayout *rowLayout(QWidget *owner, int spacing, const QMargins &margins = {});
QVBoxLayout *columnLayout(QWidget *owner, int spacing, const QMargins &margins = {});
