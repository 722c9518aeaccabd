/*
 * Puts the keyboard focus into the first usable input when a sheet is shown. An event filter on
 * the dialog waits for its Show event; the Tab chain is then walked from the root until a widget
 * is both reachable and takes input. An input below the root that already holds the focus keeps
 * it.
 */
#include "designkit/firstfieldfocus.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool takesInput(const QWidget *widget) {
  if (auto *text = qobject_cast<const QLineEdit *>(widget)) return !text->isReadOnly();
  if (auto *text = qobject_cast<const QPlainTextEdit *>(widget)) return !text->isReadOnly();
  if (auto *text = qobject_cast<const QTextEdit *>(widget)) return !text->isReadOnly();
  if (auto *box = qobject_cast<const QAbstractSpinBox *>(widget)) return !box->isReadOnly();
  if (qobject_cast<const QComboBox *>(widget)) return true;
  // Check boxes, radio buttons and segments choose; a plain button acts.
  if (auto *button = qobject_cast<const QAbstractButton *>(widget)) return button->isCheckable();
  return false;
}

bool reachable(const QWidget *widget, const QWidget *root) {
  // isVisibleTo() asks whether the widget shows once the root does, so the test also holds before
  // the sheet is on screen.
  return root->isAncestorOf(widget) && widget->window() == root->window() &&
         widget->isVisibleTo(root) && widget->isEnabled() &&
         (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

class FirstFieldFocus : public QObject {
public:
  // The dialog is the filter's parent, so the filter is deleted with it.
  explicit FirstFieldFocus(QDialog *sheet) : QObject(sheet) { sheet->installEventFilter(this); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // The sheet's children are shown before the sheet hears of its own showing, and the focus
    // set now is the one the window passes on once it is active.
    if (event->type() == QEvent::Show && watched == parent())
      focusFirstField(static_cast<QWidget *>(watched));
    return false;
  }
};

} // namespace

QWidget *firstInputField(QWidget *root) {
  QWidget *widget = root->nextInFocusChain();
  // The focus chain is a ring: coming back to the root ends the walk, and the guard caps it at
  // 100000 steps.
  for (int guard = 0; widget && widget != root && guard < 100000; ++guard) {
    if (reachable(widget, root) && takesInput(widget)) return widget;
    widget = widget->nextInFocusChain();
  }
  return nullptr;
}

void focusFirstField(QWidget *root) {
  if (QWidget *focused = root->window()->focusWidget();
      focused && root->isAncestorOf(focused) && focused->isVisibleTo(root)) {
    // The focus may sit on a part inside an input control, so its parents up to the root are
    // tested too. A focused plain button does not count, and the focus moves on.
    for (QWidget *part = focused; part && part != root; part = part->parentWidget())
      if (takesInput(part)) return;
  }
  if (QWidget *field = firstInputField(root)) field->setFocus(Qt::TabFocusReason);
}

void focusFirstFieldWhenShown(QDialog *sheet) {
  new FirstFieldFocus(sheet);
}
