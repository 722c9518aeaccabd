/*
 * Paints a check box as a sliding switch while QCheckBox keeps the state, keyboard and click
 * handling. Painting reads the checked, enabled and focus state afresh each time, and the track is
 * centred in whatever size the widget has.
 */
#include "designkit/switchcontrol.h"

#include "designkit/apptheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kWidth = 38;
constexpr int kHeight = 22;
constexpr int kInset = 2;
} // namespace

TelmokarSwitch::TelmokarSwitch(QWidget *parent) : QCheckBox(parent) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
}

QSize TelmokarSwitch::sizeHint() const {
  // Room for the focus ring around the track.
  return {kWidth + 4, kHeight + 4};
}

// Makes the whole widget clickable, where a plain check box takes clicks on the areas its style
// gives to the indicator and label.
bool TelmokarSwitch::hitButton(const QPoint &position) const {
  return rect().contains(position);
}

QColor TelmokarSwitch::trackColor() const {
  if (isChecked()) return AppTheme::Colors::accent().color();
  // Off: an opaque grey that keeps 3:1 against light and dark cards alike.
  static const ThemeColor off =
      ThemeColor::adaptive(QColor(0x8e, 0x8e, 0x93), QColor(0x6e, 0x6e, 0x73));
  return off.color();
}

QColor TelmokarSwitch::knobColor() const {
  return QColor(Qt::white);
}

void TelmokarSwitch::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.45);
  const QRectF track((width() - kWidth) / 2.0, (height() - kHeight) / 2.0, kWidth, kHeight);
  if (hasFocus()) {
    QPen ring(AppTheme::Colors::accent().color(), 2);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // The radius grows by the same 1.5 as the rectangle, so the ring stays parallel to the track.
    painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), kHeight / 2.0 + 1.5,
                            kHeight / 2.0 + 1.5);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(trackColor());
  painter.drawRoundedRect(track, kHeight / 2.0, kHeight / 2.0);
  const double knob = kHeight - 2 * kInset;
  // At the hinted size of 42 by 26 the track spans x = 2 to 40 and the knob is 18 wide, so it
  // starts at 4 when off and at 20 when on.
  const double x = isChecked() ? track.right() - kInset - knob : track.left() + kInset;
  const QRectF knobRect(x, track.top() + kInset, knob, knob);
  // A thin edge keeps the white knob apart from a light track.
  painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  painter.setBrush(knobColor());
  painter.drawEllipse(knobRect);
}
