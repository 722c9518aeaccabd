#pragma once

#include <QCheckBox>

// An on/off switch: a capsule track with a round knob, drawn the same in light and dark, so
// its state reads without the platform style's check mark. It stays a check box for the
// keyboard (Space), for screen readers and for code that asks for its state.
class TelmokarSwitch : public QCheckBox {
  Q_OBJECT

public:
  explicit TelmokarSwitch(QWidget *parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The colours as drawn now (tests compare them across appearances).
  QColor trackColor() const;
  QColor knobColor() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool hitButton(const QPoint &position) const override;
};
