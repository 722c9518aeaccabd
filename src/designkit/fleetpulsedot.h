#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A round status dot; while it pulses, a fading halo grows out of it again and again (not
// when the desktop asks for reduced motion). The halo may reach past the dot: the widget is
// as large as the full halo and draws the dot in its middle.
class FleetControlPulseDot : public QWidget {
  Q_OBJECT

public:
  FleetControlPulseDot(QColor color, double size, bool pulses, QWidget *parent = nullptr);

  void setColor(const QColor &color);
  void setPulses(bool pulses);
  bool pulses() const { return m_pulses; }
  bool isAnimating() const { return m_animation != nullptr; }
  double dotSize() const { return m_size; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void updateAnimation();

  QColor m_color;
  double m_size;
  bool m_pulses;
  QVariantAnimation *m_animation = nullptr;
  double m_progress = 0; // 0 … 1 through one pulse
};
