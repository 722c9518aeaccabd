/*
 * Ties a form's words to its state: the same text goes to the visible line or tool tip and to the
 * accessible description, and its absence hides the line or enables the button.
 */
#include "designkit/fieldmessage.h"

#include <QAbstractButton>

FieldMessage::FieldMessage(QWidget *field, QWidget *parent)
    : DesignText(QString(), AppTheme::textStyle(TextStyle::footnote), AppTheme::Colors::red(),
                 parent),
      m_field(field) {
  setLineLimit(0);
  hide();
}

void FieldMessage::setMessage(const std::optional<QString> &message, Tone tone) {
  if (tone != m_tone) {
    m_tone = tone;
    setColor(tone == Tone::error ? AppTheme::Colors::red() : AppTheme::Colors::secondary());
  }
  const QString text = message.value_or(QString());
  setText(text);
  setAccessibleName(text);
  if (m_field) m_field->setAccessibleDescription(text);
  // An empty string still shows the line; only nullopt hides it.
  setVisible(message.has_value());
}

QString FieldMessage::message() const {
  // isHidden() reads the label's own flag, so a message is reported even while its page is not on
  // screen.
  return isHidden() ? QString() : text();
}

void setEnabledOrSayWhy(QAbstractButton *button, const std::optional<QString> &reason) {
  button->setEnabled(!reason);
  button->setToolTip(reason.value_or(QString()));
  button->setAccessibleDescription(reason.value_or(QString()));
}
