/*
 * Arranges widgets in rows of two or three whose heights depend on their widths. The rule classes
 * do the arithmetic: they split the width, ask the children for their heights through callbacks
 * and return sizes or rectangles. The layout classes connect them to Qt, supplying the callbacks
 * from their items and applying the rectangles. Each rule expects an exact number of children and
 * returns an empty result otherwise.
 */
#include "dovid/livemap/fleetrowlayouts.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

FleetTwoColumnRule::Columns FleetTwoColumnRule::columns(double width) const {
  const double avail = std::max(0.0, width - spacing);
  // The later limits win: maximum over minimum, and the available width over both. With a fraction
  // of 0.3, limits of 300 and 420 and 800 available, 240 is raised to 300 and 500 is left to the
  // leading column.
  double trailing = std::max(trailingFraction * avail, trailingMinWidth);
  trailing = std::min(trailing, trailingMaxWidth);
  trailing = std::min(trailing, avail);
  return {std::max(0.0, avail - trailing), trailing};
}

QSizeF FleetTwoColumnRule::size(std::optional<double> width,
                                const QList<FleetChildHeight> &children) const {
  if (children.size() != 2) return {0, 0};
  const double w = width.value_or(1000);
  const Columns c = columns(w);
  const double h0 = children.at(0)(c.leading);
  const double h1 = children.at(1)(c.trailing);
  double h = std::max(h0, h1);
  // The limit holds back the leading child only; the trailing one must fit. With a limit of 600,
  // heights 900 and 400 give 600, while 900 and 700 give 700.
  if (maxRowHeight) h = std::max(std::min(h, *maxRowHeight), h1);
  return {w, h};
}

QList<QRectF> FleetTwoColumnRule::frames(const QRectF &bounds, qsizetype childCount) const {
  if (childCount != 2) return {};
  const Columns c = columns(bounds.width());
  return {QRectF(bounds.left(), bounds.top(), c.leading, bounds.height()),
          QRectF(bounds.left() + c.leading + spacing, bounds.top(), c.trailing, bounds.height())};
}

FleetOperationsRowRule::Frames
FleetOperationsRowRule::frames(double w, const QList<FleetChildHeight> &children) const {
  if (children.size() != 3) return {};
  const double S = spacing;
  // The third column takes 30 % of the width within 300 to 420, so 360 at 1200, but gives way in a
  // narrow row to leave 200 for the rest.
  const double cap = std::clamp(0.3 * w, 300.0, 420.0);
  const double t = std::min(std::max(0.0, w - S - 200), cap);
  Frames result;
  if (w >= threeColumnMinWidth) {
    const double rest = std::max(0.0, w - t - 2 * S);
    // Splits the rest 36 to 34, so 700 becomes 360 and 340. Only the first is rounded; the second
    // takes the remainder, so the sum stays exact.
    const double first = std::round(rest * 36 / 70);
    const double second = rest - first;
    const double h0 = children.at(0)(first);
    const double h2 = children.at(2)(t);
    double H = 0;
    double firstHeight = 0;
    if (!isCompact) {
      H = std::max({minRowHeight, std::min(maxRowHeight, h0), h2});
      firstHeight = H;
    } else {
      H = std::max({240.0, std::min(h0, maxRowHeight), h2});
      firstHeight = std::min(std::max(compactFirstMinHeight, h0), H);
    }
    result.rects = {QRectF(0, 0, first, firstHeight), QRectF(first + S, 0, second, H),
                    QRectF(first + second + 2 * S, 0, t, H)};
    result.height = H;
    return result;
  }
  const double left = std::max(0.0, w - t - S);
  const double m = isCompact ? 140 : stackedMapHeight;
  const double topLimit = maxRowHeight - m - S;
  const double h0 = children.at(0)(left);
  const double top = std::min(topLimit, h0);
  const double h2 = children.at(2)(t);
  double H = 0;
  double firstHeight = 0;
  double secondHeight = 0;
  if (!isCompact) {
    // A tall third child stretches the row, and the first child takes the surplus while the second
    // keeps its height.
    H = std::max({minRowHeight, top + S + stackedMapHeight, h2});
    firstHeight = H - S - stackedMapHeight;
    secondHeight = stackedMapHeight;
  } else {
    H = std::max({240.0, S + top + 140, h2});
    // Leaves the second child at least 140 and gives it whatever the first does not use.
    firstHeight = std::min(std::max(compactFirstMinHeight, top), H - S - 140);
    secondHeight = H - S - firstHeight;
  }
  result.rects = {QRectF(0, 0, left, firstHeight), QRectF(0, firstHeight + S, left, secondHeight),
                  QRectF(left + S, 0, t, H)};
  result.height = H;
  return result;
}

QSizeF FleetOperationsRowRule::size(std::optional<double> width,
                                    const QList<FleetChildHeight> &children) const {
  if (children.size() != 3) return {0, 0};
  const double w = width.value_or(1200);
  return {w, frames(w, children).height};
}

FleetRowLayoutBase::~FleetRowLayoutBase() {
  while (!m_items.isEmpty())
    delete m_items.takeFirst();
}

QLayoutItem *FleetRowLayoutBase::takeAt(int index) {
  if (index < 0 || index >= m_items.size()) return nullptr;
  return m_items.takeAt(index);
}

QSize FleetRowLayoutBase::sizeHint() const {
  const int width = 1000;
  return QSize(width, heightForWidth(width));
}

QSize FleetRowLayoutBase::minimumSize() const {
  return QSize(0, 0);
}

// The callbacks hold plain item pointers, so they must be used before the item list changes.
// Widths are rounded down, so wrapping text is not measured wider than its column.
QList<FleetChildHeight> FleetRowLayoutBase::childHeights() const {
  QList<FleetChildHeight> heights;
  for (QLayoutItem *item : m_items)
    heights.append([item](double width) -> double {
      const int w = int(std::floor(width));
      if (item->hasHeightForWidth()) return item->heightForWidth(w);
      return item->sizeHint().height();
    });
  return heights;
}

FleetTwoColumnLayout::FleetTwoColumnLayout(FleetTwoColumnRule rule, QWidget *parent)
    : FleetRowLayoutBase(parent), m_rule(rule) {
  setContentsMargins(0, 0, 0, 0);
}

int FleetTwoColumnLayout::heightForWidth(int width) const {
  return int(std::ceil(m_rule.size(width, childHeights()).height()));
}

void FleetTwoColumnLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  const QList<QRectF> frames = m_rule.frames(QRectF(rect), m_items.size());
  for (qsizetype i = 0; i < frames.size(); ++i)
    m_items.at(i)->setGeometry(frames.at(i).toRect());
}

FleetOperationsRowLayout::FleetOperationsRowLayout(FleetOperationsRowRule rule, QWidget *parent)
    : FleetRowLayoutBase(parent), m_rule(rule) {
  setContentsMargins(0, 0, 0, 0);
}

int FleetOperationsRowLayout::heightForWidth(int width) const {
  return int(std::ceil(m_rule.size(width, childHeights()).height()));
}

void FleetOperationsRowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  // The rule works from 0, 0, so the rectangles are moved to the layout's place. Their heights
  // come from the rule, not from the rectangle given.
  const FleetOperationsRowRule::Frames frames = m_rule.frames(rect.width(), childHeights());
  for (qsizetype i = 0; i < frames.rects.size(); ++i)
    m_items.at(i)->setGeometry(frames.rects.at(i).translated(rect.topLeft()).toRect());
}
