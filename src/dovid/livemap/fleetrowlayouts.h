#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <functional>
#include <limits>
#include <optional>

// The two row arrangements of the dashboard's panels. The rules are plain functions of the
// offered width and the children's heights (a child is measured by its height at a width), so
// they can be checked without widgets; the QLayout classes carry them out.

using FleetChildHeight = std::function<double(double width)>;

struct FleetTwoColumnRule {
  double spacing = 16;
  double trailingFraction = 0.34;
  double trailingMinWidth = 300;
  double trailingMaxWidth = 420;
  std::optional<double> maxRowHeight;

  struct Columns {
    double leading = 0;
    double trailing = 0;
  };
  Columns columns(double width) const;
  // The row's size for a proposed width (1000 when none); (0, 0) unless there are two children.
  QSizeF size(std::optional<double> width, const QList<FleetChildHeight> &children) const;
  // Each child's frame in `bounds`; empty unless there are two children.
  QList<QRectF> frames(const QRectF &bounds, qsizetype childCount) const;
};

struct FleetOperationsRowRule {
  double spacing = 16;
  double threeColumnMinWidth = 1060;
  double minRowHeight = 340;
  double maxRowHeight = 540;
  double stackedMapHeight = 200;
  bool isCompact = false;
  double compactFirstMinHeight = 200;

  struct Frames {
    QList<QRectF> rects; // relative to the row's top-leading corner
    double height = 0;
  };
  // Needs exactly three children.
  Frames frames(double width, const QList<FleetChildHeight> &children) const;
  QSizeF size(std::optional<double> width, const QList<FleetChildHeight> &children) const;
};

// The item list and measuring shared by the two layouts.
class FleetRowLayoutBase : public QLayout {
public:
  using QLayout::QLayout;
  ~FleetRowLayoutBase() override;

  void addItem(QLayoutItem *item) override { m_items.append(item); }
  int count() const override { return int(m_items.size()); }
  QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
  QLayoutItem *takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  QSize sizeHint() const override;
  QSize minimumSize() const override;

protected:
  QList<FleetChildHeight> childHeights() const;
  QList<QLayoutItem *> m_items;
};

// Two children side by side: a flexible leading column and a trailing column whose width is
// a share of the row, kept within bounds.
class FleetTwoColumnLayout : public FleetRowLayoutBase {
public:
  explicit FleetTwoColumnLayout(FleetTwoColumnRule rule, QWidget *parent = nullptr);
  const FleetTwoColumnRule &rule() const { return m_rule; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect &rect) override;

private:
  FleetTwoColumnRule m_rule;
};

// Three children: three columns on a wide row; on a narrow one the first above the second
// (the map) at the left and the third at the right.
class FleetOperationsRowLayout : public FleetRowLayoutBase {
public:
  explicit FleetOperationsRowLayout(FleetOperationsRowRule rule, QWidget *parent = nullptr);
  const FleetOperationsRowRule &rule() const { return m_rule; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect &rect) override;

private:
  FleetOperationsRowRule m_rule;
};
