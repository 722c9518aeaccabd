#include "dovid/common/taborder.h"

namespace {

// The controls inside `block` (itself included) that Tab can reach, in the order of the focus
// chain. A control inside another one moves with it and is left out.
QList<QWidget *> tabStopsIn(QWidget *block) {
  QList<QWidget *> stops;
  const auto insideAStop = [&stops](QWidget *widget) {
    for (QWidget *stop : stops)
      if (stop->isAncestorOf(widget)) return true;
    return false;
  };
  QWidget *widget = block;
  do {
    if ((widget == block || block->isAncestorOf(widget)) &&
        (widget->focusPolicy() & Qt::TabFocus) && !insideAStop(widget))
      stops << widget;
    widget = widget->nextInFocusChain();
  } while (widget && widget != block);
  return stops;
}

} // namespace

void chainTabOrder(const QList<QWidget *> &blocks) {
  QList<QWidget *> stops;
  for (QWidget *block : blocks)
    if (block) stops << tabStopsIn(block);
  for (qsizetype i = 1; i < stops.size(); ++i)
    QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}
