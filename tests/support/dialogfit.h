#pragma once

// The controls and texts of a shown dialog that a user cannot see whole at its present size:
// lying behind the edge of a scroll area (so it would have to be scrolled to), squashed below
// their own height, or outside the dialog. Each as "<name>: <fault>".
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

inline QStringList controlsOutOfView(const QWidget *dialog) {
  QStringList faults;
  for (QWidget *widget : dialog->findChildren<QWidget *>()) {
    if (!widget->isVisible()) continue;
    const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(widget);
    const bool text =
        read &&
        (read->role() == QAccessible::StaticText || read->role() == QAccessible::AlertMessage) &&
        !read->text(QAccessible::Name).isEmpty();
    if (!text && !(widget->focusPolicy() & Qt::TabFocus)) continue;
    // A frame that only scrolls, and the inner parts of a composite control, are no controls.
    if (qobject_cast<QScrollArea *>(widget)) continue;
    QWidget *parent = widget->parentWidget();
    if (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent)) continue;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        area && area->viewport() == widget)
      continue;
    const QString name = widget->accessibleName().isEmpty()
                             ? QString::fromLatin1(widget->metaObject()->className()) +
                                   QLatin1Char(' ') + widget->objectName()
                             : widget->accessibleName();
    const QRect inDialog(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    if (!dialog->rect().contains(inDialog)) faults << name + QStringLiteral(": outside the dialog");
    // A height of the control's own choosing wins over the style's.
    const int needed =
        widget->minimumHeight() > 0 ? widget->minimumHeight() : widget->minimumSizeHint().height();
    if (widget->height() < needed)
      faults
          << name +
                 QStringLiteral(": squashed to %1 of %2 pixels").arg(widget->height()).arg(needed);
    for (QWidget *above = parent; above && above != dialog; above = above->parentWidget()) {
      auto *area = qobject_cast<QAbstractScrollArea *>(above);
      if (!area) continue;
      const QRect inViewport(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
      if (!area->viewport()->rect().contains(inViewport))
        faults << name + QStringLiteral(": behind the edge of a scroll area");
    }
  }
  return faults;
}
