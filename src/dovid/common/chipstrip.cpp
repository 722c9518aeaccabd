/*
 * Lays chip widgets out in one row and wraps it in a frameless scroll area with its scroll bars
 * switched off.
 */
#include "dovid/common/chipstrip.h"

#include "designkit/boxlayouts.h"

#include <QHBoxLayout>
#include <QScrollArea>

QScrollArea *chipStrip(const QList<QWidget *> &chips) {
  auto *chipBar = new QWidget;
  auto *chipRow = rowLayout(chipBar, 2, {6, 10, 6, 10});
  for (QWidget *chip : chips)
    chipRow->addWidget(chip);
  // Takes up the spare width, so the chips stay packed at the left.
  chipRow->addStretch(1);
  auto *chipScroll = new QScrollArea;
  // The scroll area takes ownership of the bar, and with it of the chips.
  chipScroll->setWidget(chipBar);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setFixedHeight(46);
  chipScroll->setFocusPolicy(Qt::NoFocus);
  chipScroll->setStyleSheet(QStringLiteral("background: transparent;"));
  chipBar->setStyleSheet(QStringLiteral("background: transparent;"));
  return chipScroll;
}
