#pragma once

#include <QAbstractButton>

// A painted button that knows whether the pointer is over it and repaints when that changes.
class HoverButton : public QAbstractButton {
  Q_OBJECT

public:
  explicit HoverButton(QWidget *parent = nullptr);
  bool isHovering() const { return m_hovering; }

protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  bool m_hovering = false;
};
