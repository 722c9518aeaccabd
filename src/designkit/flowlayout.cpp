/*
 * Wraps layout items into rows with a single routine, arrange(), that both measures and places.
 * heightForWidth() runs it without applying and setGeometry() runs it with applying, so the height
 * promised for a width matches the rows placed in it. The layout owns its items until takeAt()
 * hands one back. Items that report themselves empty are skipped in every size calculation and
 * take no gap.
 */
#include "designkit/flowlayout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  // takeAt() returns null once the list is empty, which ends the loop.
  while (QLayoutItem *item = takeAt(0))
    delete item;
}

void FlowLayout::addItem(QLayoutItem *item) {
  m_items.append(item);
}

int FlowLayout::count() const {
  return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const {
  // value() gives null for an index out of range, which Qt's own loops over itemAt() use as their
  // end.
  return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index) {
  if (index < 0 || index >= m_items.size()) return nullptr;
  return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const {
  return {};
}

bool FlowLayout::hasHeightForWidth() const {
  return true;
}

int FlowLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem *item : m_items)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
  // Ideally all in one row.
  int width = 0;
  int height = 0;
  int shown = 0;
  for (const QLayoutItem *item : m_items) {
    if (item->isEmpty()) continue;
    width += item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
    ++shown;
  }
  // n items have n - 1 gaps; the max keeps a layout with nothing shown from going negative.
  width += std::max(shown - 1, 0) * m_horizontalSpacing;
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem *item : m_items) {
    if (item->isEmpty()) continue;
    // An item wider than the area is cut to its width, so it fills one row instead of sticking
    // out.
    const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
    // A new row when this item would cross the trailing edge, unless the row is still empty.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + m_verticalSpacing;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + m_horizontalSpacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  const QMargins margins = contentsMargins();
  // With no margins, width 100 and spacing 6, items of 60×20 and 50×24 need two rows, as 66 + 50 >
  // 100: y becomes 26 and the height 50.
  return y + rowHeight - rect.y() + margins.bottom();
}
