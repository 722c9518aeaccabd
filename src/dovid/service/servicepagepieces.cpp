/*
 * Supplies the small widgets and colours from which vehicle rows and cards are put together.
 * Surface paints the card, text and smallCaption make labels that leave the mouse to what lies
 * under them, and RowHeader takes the clicks and keys without painting anything itself. The two
 * colour functions turn the due states of the rules and of Vehicle into theme colours.
 */
#include "dovid/service/servicepagepieces.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using servicepage::Urgency;

namespace servicepieces {

ThemeColor urgencyColor(Urgency urgency) {
  switch (urgency) {
  case Urgency::red:
    return AppTheme::Colors::red();
  case Urgency::orange:
    return AppTheme::Colors::orange();
  case Urgency::secondary:
    break;
  }
  return AppTheme::Colors::textSecondary();
}

QColor serviceColor(Vehicle::ServiceColor color) {
  switch (color) {
  case Vehicle::ServiceColor::red:
    return AppTheme::Colors::red().color();
  case Vehicle::ServiceColor::orange:
    return AppTheme::Colors::orange().color();
  case Vehicle::ServiceColor::green:
    return AppTheme::Colors::green().color();
  case Vehicle::ServiceColor::gray:
    break;
  }
  return QColor(Qt::gray);
}

Surface::Surface(double radius, QColor outline, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_outline(outline) {}

// Stores both values and schedules a repaint; the widget's size stays the same, as the room for
// the shadow is taken from the card in paintEvent.
void Surface::setOutline(QColor outline, bool shadow) {
  m_outline = outline;
  m_shadow = shadow;
  update();
}

void Surface::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Without a shadow the half-pixel inset keeps the centred 1-wide outline inside the widget. With
  // one, the card shrinks further to leave room, most of it below: a 200 x 60 widget gets a 192 x
  // 52 card at (4, 1).
  const QRectF area = QRectF(rect()).adjusted(m_shadow ? 4 : 0.5, m_shadow ? 1 : 0.5,
                                              m_shadow ? -4 : -0.5, m_shadow ? -7 : -0.5);
  const auto shape = DesignPaint::roundedRect(area, m_radius);
  // Drawn before the fill, so the card covers the part of the shadow beneath it.
  if (m_shadow) DesignPaint::drawShadow(painter, shape, {QColor(0, 0, 0, 10), 7, 0, 3});
  painter.fillPath(shape, AppTheme::Colors::cardBackground().color());
  DesignPaint::strokeCentered(painter, shape, m_outline, 1);
}

QWidget *vbox(QWidget *parent, int spacing, QMargins margins) {
  auto *w = new QWidget(parent);
  auto *l = columnLayout(w, spacing, margins);
  return w;
}

DesignText *text(const QString &value, const QFont &font, ThemeColor color, QWidget *parent,
                 int lines) {
  auto *t = new DesignText(value, font, color, parent);
  t->setLineLimit(lines);
  t->setAttribute(Qt::WA_TransparentForMouseEvents);
  return t;
}

DesignText *smallCaption(const QString &value, QWidget *parent) {
  auto *t = text(value, AppTheme::systemFont(9, QFont::DemiBold), AppTheme::Colors::textSecondary(),
                 parent);
  t->setLetterSpacing(0.4);
  return t;
}

RowHeader::RowHeader(QWidget *parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
}

// QAbstractButton leaves paintEvent pure virtual, so an override is required; it stays empty
// because the row's look comes from other widgets.
void RowHeader::paintEvent(QPaintEvent *) {}

void RowHeader::keyPressEvent(QKeyEvent *event) {
  // Return opens the row as Space does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A held key clicks once, so the row does not flip open and shut; the repeats are still
    // accepted and do not travel on to the parent.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

} // namespace servicepieces
