#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

// Items in adaptive columns: as many columns of at least `minColumnWidth` as the width holds,
// `spacing` apart (rows `rowSpacing` apart when given), each column stretched to an equal share.
class AdaptiveCardGrid : public QWidget {
  Q_OBJECT

public:
  AdaptiveCardGrid(int minColumnWidth, int spacing, QWidget *parent = nullptr);
  void setRowSpacing(int spacing);
  void addCard(QWidget *card);
  QList<QWidget *> cards() const { return m_cards; }
  int columnCount() const { return m_columns; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void place(int width);

  int m_minColumnWidth;
  QGridLayout *m_grid;
  QList<QWidget *> m_cards;
  int m_columns = 0;
};
