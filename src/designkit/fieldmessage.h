#pragma once

#include "designkit/designtext.h"

#include <QString>
#include <optional>

class QAbstractButton;
class QWidget;

// The red line under a form field that says why its text is refused, or in the secondary colour
// what the field still needs before the form can be sent. Hidden while there is nothing to say;
// the field it belongs to carries the same text as its accessible description, so a screen
// reader reads it with the field.
class FieldMessage : public DesignText {
  Q_OBJECT

public:
  enum class Tone { error, hint };

  explicit FieldMessage(QWidget *field, QWidget *parent = nullptr);

  void setMessage(const std::optional<QString> &message, Tone tone = Tone::error);
  Tone tone() const { return m_tone; }
  // The text shown; empty while hidden.
  QString message() const;

private:
  QWidget *m_field;
  Tone m_tone = Tone::error;
};

// Enables `button` when there is no `reason`; a disabled button says why in its tool tip and
// accessible description.
void setEnabledOrSayWhy(QAbstractButton *button, const std::optional<QString> &reason);
