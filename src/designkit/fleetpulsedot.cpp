/*
 * Paints a round dot and, while it pulses, a halo driven by an endlessly looping animation. The
 * animation object exists only while the dot is visible and pulsing, so its presence also tells
 * paintEvent() whether to draw a halo.
 */
#include "designkit/fleetpulsedot.h"

#include "designkit/painting.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr double kHaloScale = 2.6;
constexpr int kPulseMilliseconds = 1600;
} // namespace

FleetControlPulseDot::FleetControlPulseDot(QColor color, double size, bool pulses, QWidget *parent)
    : QWidget(parent), m_color(color), m_size(size), m_pulses(pulses) {
  // Rounded up so that the full halo fits: a dot of size 8 needs 20.8 and gets a side of 21.
  const int side = int(std::ceil(size * kHaloScale));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FleetControlPulseDot::setColor(const QColor &color) {
  m_color = color;
  update();
}

void FleetControlPulseDot::setPulses(bool pulses) {
  if (m_pulses == pulses) return;
  m_pulses = pulses;
  updateAnimation();
}

void FleetControlPulseDot::showEvent(QShowEvent *) {
  updateAnimation();
}

void FleetControlPulseDot::hideEvent(QHideEvent *) {
  // A hidden dot needs no running timer; showEvent() starts a new animation if the dot still
  // pulses.
  delete m_animation;
  m_animation = nullptr;
}

void FleetControlPulseDot::updateAnimation() {
  const bool animate = m_pulses && !reduceMotion() && isVisible();
  if (!animate) {
    delete m_animation;
    m_animation = nullptr;
    m_progress = 0;
    update();
    return;
  }
  // A running animation is kept, so a repeated call does not make the pulse jump back to its
  // start.
  if (m_animation) return;
  m_animation = new QVariantAnimation(this);
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(1.0);
  m_animation->setDuration(kPulseMilliseconds);
  m_animation->setEasingCurve(QEasingCurve::OutCubic);
  m_animation->setLoopCount(-1);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    m_progress = value.toDouble();
    update();
  });
  m_animation->start();
}

void FleetControlPulseDot::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QPointF center = QRectF(rect()).center();
  if (m_animation) {
    // The halo grows from the dot's size to 2.6 times and fades from 0.9 to nothing.
    const double radius = m_size / 2 * (1 + (kHaloScale - 1) * m_progress);
    // At progress 0.5 a dot of size 10 has a halo radius of 5 * 1.8 = 9 and an alpha of 0.1575.
    QColor halo = m_color;
    halo.setAlphaF(0.35 * 0.9 * (1 - m_progress));
    painter.setBrush(halo);
    painter.drawEllipse(center, radius, radius);
  }
  // Drawn last, so the dot covers the middle of the halo.
  painter.setBrush(m_color);
  painter.drawEllipse(center, m_size / 2, m_size / 2);
}
