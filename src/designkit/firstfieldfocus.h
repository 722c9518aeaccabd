#pragma once

class QDialog;
class QWidget;

// What the user types as soon as a sheet opens lands in its first field, not on a button or on
// the scroll area around the fields.

// The first control below `root` in Tab order that takes input (a text, number or date field, a
// picker, a choice), shown and enabled; none when there is none.
QWidget *firstInputField(QWidget *root);
// Focuses that field, unless a field below `root` has the focus already.
void focusFirstField(QWidget *root);
// Does so each time `sheet` is shown.
void focusFirstFieldWhenShown(QDialog *sheet);
