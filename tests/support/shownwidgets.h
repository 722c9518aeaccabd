#pragma once

#include <QWidget>

namespace telmokar::test {

// Whether `widget` shows below `root`. A widget added to a page already on screen is shown by Qt
// one turn of the event loop later; it counts as shown at once, so a lookup right after a
// rebuild neither misses new rows nor passes a "not there" check for them. Only a widget hidden
// on purpose (hide(), a stack's other pages) on the way up hides it.
inline bool shownBelow(const QWidget *widget, const QWidget *root) {
  for (const QWidget *w = widget; w && w != root; w = w->parentWidget())
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
  return widget != nullptr;
}

} // namespace telmokar::test
