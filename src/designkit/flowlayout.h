#pragma once

#include <QLayout>
#include <QList>

// Lays its items out side by side from the leading edge and starts a new row where the next
// one would not fit, so a long run of chips wraps instead of widening its page. Its height
// follows the width it is given; it is never narrower than its widest item.
class FlowLayout : public QLayout {
public:
  explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 6,
                      int verticalSpacing = 6);
  ~FlowLayout() override;

  void addItem(QLayoutItem *item) override;
  int count() const override;
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;

  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect &rect) override;

private:
  // Places the items in `rect` (only when `apply`); returns the height they take.
  int arrange(const QRect &rect, bool apply) const;

  QList<QLayoutItem *> m_items;
  int m_horizontalSpacing;
  int m_verticalSpacing;
};
