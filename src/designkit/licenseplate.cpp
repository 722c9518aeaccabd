/*
 * Draws a number plate entirely in paintEvent() from one table of measures per style. sizeHint()
 * and the painting read the same table, font and upper-case text, so the hint leaves room for what
 * is drawn. The text is the only content that changes later, and setText() renews the accessible
 * name, the size and the picture together.
 */
#include "designkit/licenseplate.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/painting.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

// The values are assigned by position, so both rows must follow the order of the fields in
// Metrics; a field inserted in the middle shifts all that come after it.
const TelmokarLicensePlate::Metrics &TelmokarLicensePlate::metrics(Style style) {
  static const Metrics standard{22,  100, 12,  12.5, true, 0.3, 6,   4,
                                1.5, 1.0, 1.2, 3.3,  6.3,  6.6, 15.2};
  static const Metrics compact{16.5, 92,   9,   10.5, false, 0.2, 5,   3,
                               1,    0.55, 0.9, 2.4,  4.8,   5,   11.6};
  return style == Style::standard ? standard : compact;
}

TelmokarLicensePlate::TelmokarLicensePlate(const QString &text, Style style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style) {
  DesignAccessibility::install();
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("Kennzeichen ") + text);
}

void TelmokarLicensePlate::setText(const QString &text) {
  m_text = text;
  setAccessibleName(QStringLiteral("Kennzeichen ") + text);
  // The size policy is fixed, so a longer text gets its room only when the layout asks for the
  // hint again.
  updateGeometry();
  update();
}

QFont TelmokarLicensePlate::textFont() const {
  const Metrics &m = metrics(m_style);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Pixel sizes are whole numbers: 12.5 becomes 13 and 10.5 becomes 11.
  font.setPixelSize(static_cast<int>(std::round(m.textSize)));
  font.setWeight(m.boldText ? QFont::Bold : QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, m.tracking);
  return font;
}

QSize TelmokarLicensePlate::sizeHint() const {
  const Metrics &m = metrics(m_style);
  const double ideal =
      m.stripWidth + m.textPadding * 2 + QFontMetricsF(textFont()).horizontalAdvance(displayText());
  // Rounded up so that nothing is cut off: the compact plate is 16.5 high and asks for 17.
  return QSize(static_cast<int>(std::ceil(std::max(m.minimumWidth, ideal))),
               static_cast<int>(std::ceil(m.plateHeight)));
}

void TelmokarLicensePlate::paintEvent(QPaintEvent *) {
  const Metrics &m = metrics(m_style);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF plate(0, 0, width(), m.plateHeight);
  const QPainterPath shape = DesignPaint::roundedRect(plate, m.cornerRadius);
  // The clip gives the square-cornered strip the plate's round corners.
  painter.setClipPath(shape);
  painter.fillPath(shape, AppTheme::Colors::plateBackground().color());
  painter.fillRect(QRectF(0, 0, m.stripWidth, m.plateHeight),
                   AppTheme::Colors::plateBand().color());
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppTheme::Colors::plateStars().color());
  for (int i = 0; i < 12; ++i) {
    // Twelve steps of 30 degrees. Step 3 of the standard style lands at (6, 9.6), below the ring's
    // centre, because y grows downwards.
    const double angle = 2 * M_PI * i / 12.0;
    const QPointF centre(m.stripWidth / 2 + m.starRingRadius * std::cos(angle),
                         m.starRingCentre + m.starRingRadius * std::sin(angle));
    painter.drawEllipse(centre, m.starDiameter / 2, m.starDiameter / 2);
  }
  QFont letter = AppTheme::systemFont(m.letterSize, QFont::Bold);
  letter.setPixelSize(std::max(5, static_cast<int>(std::round(m.letterSize))));
  painter.setFont(letter);
  painter.setPen(AppTheme::Colors::plateBandText().color());
  painter.drawText(QRectF(0, m.letterCentre - 6, m.stripWidth, 12), Qt::AlignCenter,
                   QStringLiteral("D"));
  painter.setFont(textFont());
  painter.setPen(AppTheme::Colors::plateText().color());
  painter.drawText(QRectF(m.stripWidth + m.textPadding, 0,
                          width() - m.stripWidth - 2 * m.textPadding, m.plateHeight),
                   Qt::AlignCenter | Qt::TextSingleLine, displayText());
  // The border comes last, over the strip, so that it runs unbroken round the plate.
  painter.setClipping(false);
  DesignPaint::strokeInside(
      painter, plate, m.cornerRadius,
      DesignPaint::withOpacity(AppTheme::Colors::plateText().color(), m.borderOpacity),
      m.borderWidth);
}
