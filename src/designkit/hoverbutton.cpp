/*
 * Tracks the pointer through enter and leave events and schedules a repaint after each change of
 * the flag.
 */
#include "designkit/hoverbutton.h"

HoverButton::HoverButton(QWidget *parent) : QAbstractButton(parent) {}

void HoverButton::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  m_hovering = true;
  update();
}

void HoverButton::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  m_hovering = false;
  update();
}
