/*
 * Draws two capsule-shaped status widgets sized by their text: a badge with a dot, whose
 * background can pulse, and a pill with an optional leading symbol. The badge's animation holds
 * just the position in its loop; each tick asks for a repaint, and painting gets the current
 * strength from backgroundOpacity(). The animation is started in updatePulse() alone, so a change
 * of the pulse flag, the visibility or the motion setting has to reach it. The size hints and the
 * painting use the same offsets and must change together.
 */
#include "designkit/statusviews.h"

#include "designkit/accessibility.h"
#include "designkit/painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kPulseHalfCycleMs = 1100;

// Ease in and out over each half of the cycle: rising, then falling back.
double pulsePhase(double t) {
  // Mirrors the second half onto the first: t = 0.25 and t = 0.75 both end at 0.5, and the phase
  // is 0 at both ends, so the loop restarts without a jump.
  const double half = t < 0.5 ? t * 2 : (1 - t) * 2;
  return (1 - std::cos(half * M_PI)) / 2;
}
} // namespace

TelmokarStatusBadge::TelmokarStatusBadge(const QString &text, TelmokarStatus status, bool pulses,
                                         QWidget *parent)
    : QWidget(parent), m_text(text), m_status(status), m_pulses(pulses) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  DesignAccessibility::install();
  m_pulse.setStartValue(0.0);
  m_pulse.setEndValue(1.0);
  // One loop holds the rise and the fall, 2200 ms in all; the loop count of -1 repeats it until
  // stop().
  m_pulse.setDuration(2 * kPulseHalfCycleMs);
  m_pulse.setLoopCount(-1);
  connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void TelmokarStatusBadge::setText(const QString &text) {
  if (text == m_text) return;
  m_text = text;
  DesignAccessibility::shownTextChanged(this);
}

void TelmokarStatusBadge::setStatus(TelmokarStatus status) {
  m_status = status;
  // The size does not depend on the status, so a repaint is enough.
  update();
}

void TelmokarStatusBadge::setPulses(bool pulses) {
  if (m_pulses == pulses) return;
  m_pulses = pulses;
  updatePulse();
}

void TelmokarStatusBadge::updatePulse() {
  const bool condition = m_pulses && !reduceMotion();
  if (condition && isVisible()) {
    m_isPulsing = true;
    if (m_pulse.state() != QAbstractAnimation::Running) m_pulse.start();
  } else {
    m_isPulsing = false;
    m_pulse.stop();
  }
  // A stopped animation sends no more ticks, so this repaint brings the background back to rest.
  update();
}

double TelmokarStatusBadge::backgroundOpacity() const {
  if (!m_isPulsing || !m_pulses || reduceMotion()) return 0.1;
  const double t = m_pulse.currentValue().toDouble();
  // At 550 ms t is 0.25, the phase 0.5 and the opacity 0.15; at 1100 ms it peaks at 0.2.
  return 0.1 + 0.1 * pulsePhase(t);
}

void TelmokarStatusBadge::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  updatePulse();
}

void TelmokarStatusBadge::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Stops directly and not through updatePulse(), because Qt also sends hide events for a
  // minimised window, where isVisible() can stay true.
  m_pulse.stop();
  m_isPulsing = false;
}

QSize TelmokarStatusBadge::sizeHint() const {
  const QFontMetricsF metrics(AppTheme::Typography::badge());
  // Padding, dot, gap, text, padding: a text 40.3 wide gives 66.3, rounded up to 67, and one spare
  // pixel makes 68.
  const double width = 8 + 6 + 4 + metrics.horizontalAdvance(m_text) + 8;
  const double height = 4 + std::max(6.0, metrics.height()) + 4;
  return QSize(static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(height)));
}

void TelmokarStatusBadge::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = telmokarStatusColor(m_status).color();
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::capsule(area);
  painter.fillPath(shape, DesignPaint::withOpacity(color, backgroundOpacity()));
  const QFont font = AppTheme::Typography::badge();
  const QFontMetricsF metrics(font);
  const double centreY = area.center().y();
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRectF(8, centreY - 3, 6, 6));
  painter.setFont(font);
  painter.setPen(color);
  // Starts where the dot and its gap end; the 2 extra units keep the text from being clipped at
  // its measured width.
  painter.drawText(QRectF(8 + 6 + 4, 0, metrics.horizontalAdvance(m_text) + 2, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
  DesignPaint::strokeCentered(painter, shape, DesignPaint::withOpacity(color, 0.22), 1);
}

TelmokarStatusPill::TelmokarStatusPill(const QString &title, std::optional<QString> systemImage,
                                       TelmokarStatusStyle style, QWidget *parent)
    : QWidget(parent), m_title(title), m_systemImage(std::move(systemImage)), m_style(style) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  DesignAccessibility::install();
}

QSize TelmokarStatusPill::sizeHint() const {
  const QFontMetricsF metrics(TelmokarDesign::Typography::semibold11());
  double width = 10 + metrics.horizontalAdvance(m_title) + 10;
  if (m_systemImage) width += DesignPaint::symbolSize(11) + 4;
  return QSize(static_cast<int>(std::ceil(width)) + 1,
               static_cast<int>(std::ceil(6 + metrics.height() + 6)));
}

void TelmokarStatusPill::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = telmokarStatusStyleColor(m_style).color();
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::capsule(area);
  painter.fillPath(shape, DesignPaint::withOpacity(color, 0.1));
  double x = 10;
  if (m_systemImage) {
    const double size = DesignPaint::symbolSize(11);
    DesignPaint::drawSymbol(painter, QRectF(x, 0, size, height()), *m_systemImage, color, size);
    // Moves the title by the same amount that sizeHint() adds for a symbol.
    x += size + 4;
  }
  painter.setFont(TelmokarDesign::Typography::semibold11());
  painter.setPen(color);
  painter.drawText(QRectF(x, 0, width() - x, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
  DesignPaint::strokeCentered(painter, shape, DesignPaint::withOpacity(color, 0.16), 1);
}
