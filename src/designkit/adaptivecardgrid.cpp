/*
 * Arranges cards in a grid whose column count follows the width; addCard and resizeEvent both lead
 * to place, which lays out again only when that count changes.
 */
#include "designkit/adaptivecardgrid.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>

AdaptiveCardGrid::AdaptiveCardGrid(int minColumnWidth, int spacing, QWidget *parent)
    : QWidget(parent), m_minColumnWidth(minColumnWidth), m_grid(new QGridLayout(this)) {
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setSpacing(spacing);
}

void AdaptiveCardGrid::setRowSpacing(int spacing) {
  m_grid->setVerticalSpacing(spacing);
}

void AdaptiveCardGrid::addCard(QWidget *card) {
  m_cards << card;
  // No layout has zero columns, so place cannot return early and leave the new card out.
  m_columns = 0;
  place(width());
}

void AdaptiveCardGrid::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place(event->size().width());
}

void AdaptiveCardGrid::place(int width) {
  const int spacing = m_grid->horizontalSpacing();
  // One extra spacing evens out the missing last gap: width 620, minimum 200 and spacing 10 give
  // 630 / 210 = 3 columns.
  const int columns = std::max(1, (width + spacing) / (m_minColumnWidth + spacing));
  if (columns == m_columns) return;
  m_columns = columns;
  for (QWidget *card : m_cards)
    m_grid->removeWidget(card);
  // The grid keeps its highest column count, so emptied columns would hold on to their stretch and
  // take up width.
  for (int column = 0; column < m_grid->columnCount(); ++column)
    m_grid->setColumnStretch(column, 0);
  for (qsizetype i = 0; i < m_cards.size(); ++i)
    m_grid->addWidget(m_cards[i], int(i / columns), int(i % columns));
  for (int column = 0; column < columns; ++column)
    m_grid->setColumnStretch(column, 1);
}
