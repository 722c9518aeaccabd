#pragma once

#include <QList>
#include <QWidget>

// Puts the controls of `blocks` into the Tab order one block after the other, each block's
// controls in the order they already have among themselves. For pages whose parts are built
// or rebuilt at different times, so that Tab still follows the order they stand on screen.
void chainTabOrder(const QList<QWidget *> &blocks);
