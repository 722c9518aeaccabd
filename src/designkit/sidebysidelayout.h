#pragma once

#include <QLayout>
#include <QList>

// Blocks side by side, each at its ideal width and aligned to the top, while that fits the
// width the layout gets; otherwise one under the other, aligned to the left. The first of the
// two arrangements that fits horizontally is used; the space the blocks leave stays free.
class SideBySideOrStackedLayout : public QLayout {
public:
  SideBySideOrStackedLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
  ~SideBySideOrStackedLayout() override;

  void addItem(QLayoutItem *item) override;
  int count() const override;
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect &rect) override;

  // Whether the blocks stand side by side at `width` (the layout's whole width).
  bool fitsSideBySide(int width) const;

private:
  QList<QLayoutItem *> shownItems() const;
  int sideBySideWidth() const;
  int stackedHeight(int width) const;
  static int heightAt(QLayoutItem *item, int width);

  QList<QLayoutItem *> m_items;
  int m_horizontalSpacing;
  int m_verticalSpacing;
};
