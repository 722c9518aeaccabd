#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

// One row of equal columns: child i (for i below `columns`) goes into column i, each child
// takes the height it needs for the column width, and the row is as tall as the tallest.
// Children past the last column are not placed. The status blocks of a vehicle's overview
// stand side by side in it.
class VehicleStatusColumnsLayout : public QLayout {
  Q_OBJECT

public:
  VehicleStatusColumnsLayout(int columns, double spacing, QWidget *parent = nullptr);
  ~VehicleStatusColumnsLayout() override;

  int columns() const { return m_columns; }
  double columnSpacing() const { return m_spacing; }

  // The arithmetic, free of widgets so it can be checked on its own.
  // Column width for a row `width` wide: (width − spacing × (n − 1)) / n with n = max(columns, 1),
  // and 0 when that is negative or not a number.
  static double columnWidth(double width, int columns, double spacing);
  // Where each of `count` children goes within `bounds`: its left edge, the top and the width
  // proposed to it; nothing for a child past the last column.
  struct Slot {
    double x = 0;
    double y = 0;
    double width = 0;
  };
  static QList<std::optional<Slot>> placements(const QRectF &bounds, int columns, double spacing,
                                               int count);
  // The size the row reports: the proposed width, or without one the children's ideal widths
  // and the gaps between them; the height of the tallest child at the column width.
  static QSizeF sizeThatFits(std::optional<double> proposedWidth, int columns, double spacing,
                             const QList<double> &idealWidths,
                             const std::function<double(int index, double width)> &heightAt);

  // QLayout
  void addItem(QLayoutItem *item) override;
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;
  int count() const override { return int(m_items.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  void setGeometry(const QRect &rect) override;

private:
  QSizeF fit(std::optional<double> width) const;
  static int itemHeight(QLayoutItem *item, int width);

  int m_columns;
  double m_spacing;
  QList<QLayoutItem *> m_items;
};
