/*
 * Lays out child items in one row of equally wide columns. The static functions do the arithmetic
 * on plain numbers, and the QLayout overrides feed them the items' hints and turn the results into
 * whole pixels. sizeHint() and heightForWidth() go through fit(), which measures items at the
 * floored column width; setGeometry() floors the same way, so an item gets the height it was
 * measured with.
 */
#include "dovid/vehicledetail/vehiclestatuscolumnslayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

VehicleStatusColumnsLayout::VehicleStatusColumnsLayout(int columns, double spacing, QWidget *parent)
    : QLayout(parent), m_columns(columns), m_spacing(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns the items given to addItem(); one removed with takeAt() belongs to the caller
// and is not deleted here.
VehicleStatusColumnsLayout::~VehicleStatusColumnsLayout() {
  qDeleteAll(m_items);
}

double VehicleStatusColumnsLayout::columnWidth(double width, int columns, double spacing) {
  const int n = std::max(columns, 1);
  // A row 620 wide with 3 columns and a spacing of 10 gives (620 − 20) / 3 = 200.
  const double w = (width - spacing * (n - 1)) / n;
  return std::isnan(w) || w < 0 ? 0 : w;
}

QList<std::optional<VehicleStatusColumnsLayout::Slot>>
VehicleStatusColumnsLayout::placements(const QRectF &bounds, int columns, double spacing,
                                       int count) {
  const double w = columnWidth(bounds.width(), columns, spacing);
  QList<std::optional<Slot>> places;
  for (int i = 0; i < count; ++i) {
    // The stored column count decides, so 0 or fewer columns place nothing.
    if (i < columns)
      places.append(Slot{bounds.x() + i * (spacing + w), bounds.y(), w});
    else
      places.append(std::nullopt);
  }
  return places;
}

QSizeF VehicleStatusColumnsLayout::sizeThatFits(
    std::optional<double> proposedWidth, int columns, double spacing,
    const QList<double> &idealWidths,
    const std::function<double(int index, double width)> &heightAt) {
  const auto n = idealWidths.size();
  double width = 0;
  if (proposedWidth) {
    width = *proposedWidth;
  } else {
    for (double ideal : idealWidths)
      width += ideal;
    // Without children the gap count is held at 0, not −1, so an empty row does not get a negative
    // width.
    width += spacing * std::max<qsizetype>(n - 1, 0);
  }
  const double w = columnWidth(width, columns, spacing);
  double height = 0;
  for (qsizetype i = 0; i < n; ++i)
    height = std::max(height, heightAt(int(i), w));
  return {width, height};
}

void VehicleStatusColumnsLayout::addItem(QLayoutItem *item) {
  m_items.append(item);
}

// Qt walks a layout's items until it gets null, so an index past the end must answer null.
QLayoutItem *VehicleStatusColumnsLayout::itemAt(int index) const {
  return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *VehicleStatusColumnsLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int VehicleStatusColumnsLayout::itemHeight(QLayoutItem *item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

QSizeF VehicleStatusColumnsLayout::fit(std::optional<double> width) const {
  QList<double> ideals;
  for (QLayoutItem *item : m_items)
    ideals.append(item->sizeHint().width());
  return sizeThatFits(width, m_columns, m_spacing, ideals, [this](int index, double w) {
    return double(itemHeight(m_items.at(index), int(std::floor(w))));
  });
}

QSize VehicleStatusColumnsLayout::sizeHint() const {
  const QSizeF size = fit(std::nullopt);
  return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize VehicleStatusColumnsLayout::minimumSize() const {
  // The row shrinks with its columns; its height follows from the width it is given.
  return {0, 0};
}

int VehicleStatusColumnsLayout::heightForWidth(int width) const {
  return int(std::ceil(fit(double(width)).height()));
}

void VehicleStatusColumnsLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  const auto places = placements(QRectF(rect), m_columns, m_spacing, int(m_items.size()));
  for (qsizetype i = 0; i < m_items.size(); ++i) {
    QLayoutItem *item = m_items.at(i);
    if (!places.at(i)) {
      // Not placed: it takes no room and draws nothing.
      item->setGeometry(QRect(rect.topLeft(), QSize(0, 0)));
      continue;
    }
    const Slot &slot = *places.at(i);
    const int width = int(std::floor(slot.width));
    // The left edge is rounded but the width floored, so neighbours cannot overlap. 100 wide with
    // 3 columns and no spacing gives edges 0, 33 and 67, each 33 wide.
    item->setGeometry(
        QRect(int(std::round(slot.x)), int(std::round(slot.y)), width, itemHeight(item, width)));
  }
}
