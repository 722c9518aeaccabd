/*
 * Gives line edits and plain text editors a shared rounded box. The widget's own background is
 * made transparent, and an event filter paints the box just before the widget handles the same
 * paint event, so text and cursor land on top.
 */
#include "designkit/textfields.h"

#include "designkit/apptheme.h"
#include "designkit/painting.h"

#include <QEvent>
#include <QPainter>

namespace {

void paintFieldBox(QWidget *widget, const QWidget *focusOwner) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(area, 8);
  painter.fillPath(shape, AppTheme::Colors::fieldBackground().color());
  // The focused field shows it in its outline, as the other fields of the kit do.
  const bool focused = focusOwner->hasFocus();
  DesignPaint::strokeCentered(
      painter, shape,
      focused ? AppTheme::Colors::accent().color() : AppTheme::Colors::fieldBorder().color(), 1);
}

// Paints the box under the widget's own drawing.
class FieldBoxPainter : public QObject {
public:
  FieldBoxPainter(QWidget *target, const QWidget *focusOwner)
      : QObject(target), m_target(target), m_focusOwner(focusOwner) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == m_target && event->type() == QEvent::Paint)
      paintFieldBox(m_target, m_focusOwner);
    // Returning false passes the paint event on, so the widget still draws its text over the box.
    return false;
  }

private:
  QWidget *m_target;
  const QWidget *m_focusOwner;
};

void clearBackground(QWidget *widget) {
  QPalette palette = widget->palette();
  // An opaque base colour would cover the box painted beneath it.
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, AppTheme::Colors::textPrimary().color());
  widget->setPalette(palette);
}

} // namespace

void applyTelmokarTextFieldStyle(QLineEdit *field) {
  field->setFrame(false);
  // The margin of 9 plus those 2 px places the text 11 px from the edge.
  field->setTextMargins(11 - 2, 0, 11 - 2, 0); // the line edit keeps 2 px of its own
  field->setMinimumHeight(30);
  clearBackground(field);
  // The filter is a child of the field and is deleted with it. Style a field once, as each call
  // adds another filter.
  field->installEventFilter(new FieldBoxPainter(field, field));
}

TelmokarTextField::TelmokarTextField(const QString &placeholder, QWidget *parent)
    : QLineEdit(parent) {
  setPlaceholderText(placeholder);
  applyTelmokarTextFieldStyle(this);
}

void telmokarTextEditorStyle(QPlainTextEdit *editor) {
  editor->setFrameShape(QFrame::NoFrame);
  editor->viewport()->setAutoFillBackground(false);
  clearBackground(editor);
  editor->setBackgroundVisible(false);
  // An editor paints its content on the viewport but holds the focus itself, so the filter is
  // given both.
  editor->viewport()->installEventFilter(new FieldBoxPainter(editor->viewport(), editor));
}
