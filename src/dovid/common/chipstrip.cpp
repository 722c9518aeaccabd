#include "dovid/common/chipstrip.h"

#include <QHBoxLayout>
#include <QScrollArea>

QScrollArea *chipStrip(const QList<QWidget *> &chips) {
  auto *chipBar = new QWidget;
  auto *chipRow = new QHBoxLayout(chipBar);
  chipRow->setContentsMargins(6, 10, 6, 10);
  chipRow->setSpacing(2);
  for (QWidget *chip : chips)
    chipRow->addWidget(chip);
  chipRow->addStretch(1);
  auto *chipScroll = new QScrollArea;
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
