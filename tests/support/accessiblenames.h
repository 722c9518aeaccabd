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

// The combo boxes below `root` that a screen reader hears by their current choice, not by a
// name of their own (their label), as "<current text>".
#include <QComboBox>
inline QStringList comboBoxesReadByChoice(const QWidget *root) {
  QStringList wrong;
  for (QComboBox *box : root->findChildren<QComboBox *>()) {
    if (!box->isVisible()) continue;
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(box);
    const QString name = read ? read->text(QAccessible::Name) : QString();
    if (name.isEmpty() || name != box->accessibleName()) wrong << box->currentText();
  }
  return wrong;
}

// The buttons below `root` of which only one in their group can be chosen, that a screen reader
// hears as anything but a radio button, as "<name>: <role>".
#include <QButtonGroup>
inline QStringList exclusiveChoicesNotRadio(const QWidget *root) {
  QStringList wrong;
  for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
    if (!button->isVisible() || !button->isCheckable() || !button->group() ||
        !button->group()->exclusive())
      continue;
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
    if (!read || read->role() != QAccessible::RadioButton || !read->state().checkable ||
        bool(read->state().checked) != button->isChecked())
      wrong << button->text() + QStringLiteral(": role %1").arg(read ? int(read->role()) : -1);
  }
  return wrong;
}
