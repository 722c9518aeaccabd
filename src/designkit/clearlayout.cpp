#include "designkit/clearlayout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout *layout) {
  while (QLayoutItem *item = layout->takeAt(0)) {
    // Off the screen at once, gone later: the widget may be the one whose click led here.
    if (QWidget *widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    // A nested layout does not own its widgets: they would stay on the page without it.
    if (QLayout *nested = item->layout()) clearLayout(nested);
    delete item;
  }
}
