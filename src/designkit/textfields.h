#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

// The look of the single-line fields of the forms: no bezel, 11 px inset left and right, at
// least 30 high, a rounded field-background box with a thin outline. Focus and editing stay
// the line edit's own.
void applyTelmokarTextFieldStyle(QLineEdit *field);

// A line edit with the Telmokar field look.
class TelmokarTextField : public QLineEdit {
  Q_OBJECT

public:
  explicit TelmokarTextField(const QString &placeholder = {}, QWidget *parent = nullptr);
};

// The matching look for a multi-line editor: its own background hidden, primary text colour,
// the same rounded box and outline, no extra inset.
void telmokarTextEditorStyle(QPlainTextEdit *editor);
