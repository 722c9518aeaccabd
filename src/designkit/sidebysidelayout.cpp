/*
 * Arranges blocks in a row or, when the row is too wide, in a column. fitsSideBySide() makes that
 * choice for both heightForWidth() and setGeometry(), so the height asked for and the placement
 * follow the same rule. Measuring and placing go through shownItems() and heightAt(), which leave
 * out empty items and respect blocks whose height depends on their width. Widths passed to
 * fitsSideBySide() include the margins, while stackedHeight() expects them already taken off.
 */
#include "designkit/sidebysidelayout.h"

#include <QWidget>
#include <algorithm>

SideBySideOrStackedLayout::SideBySideOrStackedLayout(int horizontalSpacing, int verticalSpacing,
                                                     QWidget *parent)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing) {
  // Replaces the margins the style would otherwise supply.
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt() returns null once the list is empty, which ends the
// loop.
SideBySideOrStackedLayout::~SideBySideOrStackedLayout() {
  while (QLayoutItem *item = takeAt(0))
    delete item;
}

void SideBySideOrStackedLayout::addItem(QLayoutItem *item) {
  m_items.append(item);
  invalidate();
}

int SideBySideOrStackedLayout::count() const {
  return int(m_items.size());
}

QLayoutItem *SideBySideOrStackedLayout::itemAt(int index) const {
  // value() yields null for an index out of range, as Qt expects when it walks a layout.
  return m_items.value(index);
}

QLayoutItem *SideBySideOrStackedLayout::takeAt(int index) {
  if (index < 0 || index >= m_items.size()) return nullptr;
  QLayoutItem *item = m_items.takeAt(index);
  invalidate();
  return item;
}

QList<QLayoutItem *> SideBySideOrStackedLayout::shownItems() const {
  QList<QLayoutItem *> shown;
  for (QLayoutItem *item : m_items)
    if (!item->isEmpty()) shown << item;
  return shown;
}

int SideBySideOrStackedLayout::heightAt(QLayoutItem *item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

// Blocks 100 and 80 wide with a spacing of 12 need 192, plus the margins.
int SideBySideOrStackedLayout::sideBySideWidth() const {
  const QList<QLayoutItem *> shown = shownItems();
  int width = 0;
  for (QLayoutItem *item : shown)
    width += item->sizeHint().width();
  if (shown.size() > 1) width += m_horizontalSpacing * int(shown.size() - 1);
  const QMargins margins = contentsMargins();
  return width + margins.left() + margins.right();
}

bool SideBySideOrStackedLayout::fitsSideBySide(int width) const {
  return width >= sideBySideWidth();
}

// A block gets its ideal width at most, the same cap setGeometry() uses; the two must stay in step
// or the column would not match its height.
int SideBySideOrStackedLayout::stackedHeight(int width) const {
  const QList<QLayoutItem *> shown = shownItems();
  int height = 0;
  for (QLayoutItem *item : shown)
    height += heightAt(item, std::min(width, item->sizeHint().width()));
  if (shown.size() > 1) height += m_verticalSpacing * int(shown.size() - 1);
  return height;
}

QSize SideBySideOrStackedLayout::sizeHint() const {
  int height = 0;
  for (QLayoutItem *item : shownItems())
    height = std::max(height, heightAt(item, item->sizeHint().width()));
  const QMargins margins = contentsMargins();
  return QSize(sideBySideWidth(), height + margins.top() + margins.bottom());
}

// As narrow as the widest minimum among the blocks, and as high as the column is at that width.
QSize SideBySideOrStackedLayout::minimumSize() const {
  int width = 0;
  for (QLayoutItem *item : shownItems())
    width = std::max(width, item->minimumSize().width());
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(),
               stackedHeight(width) + margins.top() + margins.bottom());
}

Qt::Orientations SideBySideOrStackedLayout::expandingDirections() const {
  return {};
}

bool SideBySideOrStackedLayout::hasHeightForWidth() const {
  return true;
}

int SideBySideOrStackedLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int inner = width - margins.left() - margins.right();
  const int vertical = margins.top() + margins.bottom();
  // sizeHint() describes the row and already includes the vertical margins.
  if (fitsSideBySide(width)) return sizeHint().height();
  return stackedHeight(inner) + vertical;
}

void SideBySideOrStackedLayout::setGeometry(const QRect &rect) {
  // Must come first: contentsRect() is computed from the geometry stored here.
  QLayout::setGeometry(rect);
  const QRect area = contentsRect();
  const bool sideBySide = fitsSideBySide(rect.width());
  int x = area.left();
  int y = area.top();
  for (QLayoutItem *item : shownItems()) {
    // The cap matters in the column, where a block wider than the area is narrowed and may grow
    // taller.
    const int width = std::min(item->sizeHint().width(), area.width());
    const int height = heightAt(item, width);
    item->setGeometry(QRect(x, y, width, height));
    if (sideBySide)
      x += width + m_horizontalSpacing;
    else
      y += height + m_verticalSpacing;
  }
}
