#pragma once

// What is wrong with a shown table row at its present size, each fault as text: two cells of
// the row's layout that overlap; a text cut off without "…" (a label narrower than its text);
// a text whose painted end comes closer than `gap` pixels to the next cell, so that it reads
// as one with that cell's text.
#include "designkit/designtext.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>

inline QStringList rowFaults(const QWidget *row, int gap = 8) {
  QStringList faults;
  QList<QWidget *> cells;
  for (int i = 0; row->layout() && i < row->layout()->count(); ++i)
    if (QWidget *cell = row->layout()->itemAt(i)->widget(); cell && !cell->isHidden())
      cells << cell;
  std::sort(cells.begin(), cells.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
  for (qsizetype i = 0; i + 1 < cells.size(); ++i)
    if (cells.at(i)->geometry().right() >= cells.at(i + 1)->x())
      faults << QStringLiteral("cells %1 and %2 overlap").arg(i).arg(i + 1);

  for (qsizetype i = 0; i < cells.size(); ++i) {
    QList<QWidget *> texts = cells.at(i)->findChildren<QWidget *>();
    texts.prepend(cells.at(i));
    for (QWidget *widget : std::as_const(texts)) {
      if (!widget->isVisibleTo(row)) continue;
      QString text;
      double advance = 0;
      bool elides = false;
      if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
          continue;
        text = label->text();
        advance = QFontMetricsF(label->font()).horizontalAdvance(text);
      } else if (auto *designText = qobject_cast<DesignText *>(widget)) {
        if (designText->text().isEmpty() || designText->hasHeightForWidth()) continue;
        text = designText->text();
        // A one-line text asks for its whole width and a pixel.
        advance = designText->sizeHint().width() - 1;
        elides = true;
      } else {
        continue;
      }
      const QRect room(widget->mapTo(row, widget->contentsRect().topLeft()),
                       widget->contentsRect().size());
      if (!elides && advance > room.width() + 0.5)
        faults << QStringLiteral("„%1“ is cut without an ellipsis").arg(text);
      const double end = room.left() + std::min<double>(advance, room.width());
      if (i + 1 < cells.size() && end > cells.at(i + 1)->x() - gap)
        faults << QStringLiteral("„%1“ runs into the next column").arg(text);
    }
  }
  return faults;
}
