#pragma once

// The controls below `root` that a user can reach (visible, enabled, taking the keyboard focus
// or a button) and that the accessibility interface reads without a name, as "Class objectName".
#include <QAbstractButton>
#include <QAccessible>
#include <QStringList>
#include <QWidget>

inline QStringList controlsWithoutName(const QWidget *root) {
  QStringList unnamed;
  for (QWidget *widget : root->findChildren<QWidget *>()) {
    const bool reachable =
        widget->isVisible() && widget->isEnabled() &&
        ((widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton *>(widget));
    if (!reachable) continue;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
      unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                     widget->objectName();
  }
  unnamed.removeDuplicates();
  return unnamed;
}
