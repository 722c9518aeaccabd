#pragma once

// The controls below `root` in the order Tab reaches them: the focus chain from `root` on,
// keeping the visible, enabled widgets that take focus by Tab.
#include <QAccessible>
#include <QStringList>
#include <QWidget>

inline QList<QWidget *> tabOrderWidgets(QWidget *root) {
  QList<QWidget *> widgets;
  QWidget *widget = root->nextInFocusChain();
  for (int guard = 0; widget && widget != root && guard < 100000; ++guard) {
    if (root->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
        (widget->focusPolicy() & Qt::TabFocus))
      widgets << widget;
    widget = widget->nextInFocusChain();
  }
  return widgets;
}

// The same, each control by the accessible name it was given, else by the name the
// accessibility interface reads (a combo box is thus named by its label, not by its value).
inline QStringList tabOrderNames(QWidget *root) {
  QStringList names;
  for (QWidget *widget : tabOrderWidgets(root)) {
    QString name = widget->accessibleName();
    if (name.isEmpty())
      if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget))
        name = accessible->text(QAccessible::Name);
    names << name;
  }
  return names;
}
