/*
 * Builds the shared parts of list tables: free functions return ready-made widgets for the caption
 * row, the rules and the centred states, and ListTableRow paints the hover fill and focus ring of
 * a clickable row. The functions create their widgets without a parent, so the caller has to put
 * them into a layout. The row relies on HoverButton for the hover state and adds a signal to it.
 */
#include "designkit/listtable.h"

#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace listtable {

const ThemeColor &hoverFill() {
  // Low alpha values, 10 and 15 of 255 (about 4 % and 6 %), let the card show through the tint.
  static const ThemeColor color =
      ThemeColor::adaptive(QColor(0, 0, 0, 10), QColor(255, 255, 255, 15));
  return color;
}

QWidget *headerRow(const QList<Column> &columns, int trailingWidth) {
  auto *header = new QWidget;
  header->setFixedHeight(kHeaderHeight);
  auto *row = rowLayout(header, kSpacing, {kPadding, 0, kPadding, 0});
  for (const Column &column : columns) {
    auto *label =
        new DesignText(column.caption.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                       AppTheme::Colors::textSecondary());
    label->setLetterSpacing(0.6);
    label->setAlignment(column.alignment | Qt::AlignVCenter);
    if (column.width > 0) {
      label->setFixedWidth(column.width);
      row->addWidget(label);
    } else {
      label->setMinimumWidth(column.minimumWidth);
      // Flexible columns all have stretch 1 and so share the remaining room; a row's cells need
      // the same widths and stretches to line up with their captions.
      row->addWidget(label, 1);
    }
  }
  row->addSpacing(trailingWidth);
  return header;
}

QWidget *rule(int inset) {
  return borderRule(inset);
}

QWidget *centred(QWidget *content) {
  auto *frame = new QWidget;
  frame->setMinimumHeight(240);
  auto *box = new QVBoxLayout(frame);
  box->addStretch(1);
  box->addWidget(content, 0, Qt::AlignHCenter);
  box->addStretch(1);
  return frame;
}

QWidget *loadingState(const QString &text, int spinnerSize, int pointSize) {
  auto *box = new QWidget;
  auto *column = new QVBoxLayout(box);
  column->setSpacing(8);
  column->addWidget(new ActivitySpinner(spinnerSize), 0, Qt::AlignHCenter);
  auto *label =
      new DesignText(text, AppTheme::systemFont(pointSize), AppTheme::Colors::textSecondary());
  label->setKeepsIdealWidth(true);
  label->setAccessibleName(text);
  column->addWidget(label, 0, Qt::AlignHCenter);
  box->setAccessibleName(text);
  return centred(box);
}

void clear(QVBoxLayout *column) {
  while (QLayoutItem *item = column->takeAt(0)) {
    // Deleting a layout item does not delete its widget, so the widget needs a call of its own.
    if (QWidget *widget = item->widget()) widget->deleteLater();
    delete item;
  }
}

} // namespace listtable

ListTableRow::ListTableRow(int height, QWidget *parent) : HoverButton(parent), m_height(height) {
  setFixedHeight(height);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QSize ListTableRow::sizeHint() const {
  // The height is the one given to the constructor; only the width comes from the base class.
  return QSize(QAbstractButton::sizeHint().width(), m_height);
}

void ListTableRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (isHovering()) painter.fillRect(rect(), listtable::hoverFill().color());
  if (hasFocus()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::Colors::accent().color(), 1.5));
    // Inset by 1, the 1.5 wide line covers 0.25 to 1.75 from the edge and so stays inside the row.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
}

void ListTableRow::enterEvent(QEnterEvent *event) {
  HoverButton::enterEvent(event);
  // Emitted after the base handler, so a slot that asks isHovering() already gets the new state.
  Q_EMIT hoverChanged(true);
}

void ListTableRow::leaveEvent(QEvent *event) {
  HoverButton::leaveEvent(event);
  Q_EMIT hoverChanged(false);
}
