#include "designkit/aktestuecke.h"

#include "designkit/accessibility.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSeitenRand = 8;
constexpr int kObenUntenRand = 3;

QFont markenSchrift() {
  return AppTheme::textStyle(TextStyle::caption, QFont::DemiBold);
}

} // namespace

AkteMarke::AkteMarke(const QString &text, ThemeColor farbe, QWidget *parent)
    : QWidget(parent), m_text(text), m_farbe(std::move(farbe)) {
  setFont(markenSchrift());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  DesignAccessibility::install();
  setAccessibleName(text);
}

QSize AkteMarke::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(m_text) + 2 * kSeitenRand,
          metrics.height() + 2 * kObenUntenRand};
}

void AkteMarke::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor farbe = m_farbe.color();
  QColor fuellung = farbe;
  fuellung.setAlphaF(0.12F);
  const QRectF kapsel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = kapsel.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(fuellung);
  painter.drawRoundedRect(kapsel, radius, radius);
  painter.setPen(farbe);
  painter.setFont(font());
  painter.drawText(rect().adjusted(kSeitenRand, kObenUntenRand, -kSeitenRand, -kObenUntenRand),
                   Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

AkteKarte::AkteKarte(const QString &titel, const QString &symbol, const Bauer &rechts,
                     const Bauer &inhalt, QWidget *parent)
    : MacAbschnittKarte(titel, rechts ? rechts() : nullptr, inhalt ? inhalt() : nullptr, parent),
      m_symbol(symbol) {
  setAccessibleName(titel);
}

DatenBild::DatenBild(const QByteArray &daten, QWidget *parent)
    : QWidget(parent), m_bild(QImage::fromData(daten)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void DatenBild::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (m_bild.isNull()) {
    QColor flaeche = AppTheme::Colors::secondary().color();
    flaeche.setAlphaF(0.1F);
    painter.fillRect(rect(), flaeche);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!m_seitenverhaeltnis) {
    painter.drawImage(rect(), m_bild);
    return;
  }
  const QSize groesse = m_bild.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect ziel(QPoint((width() - groesse.width()) / 2, (height() - groesse.height()) / 2),
                   groesse);
  painter.drawImage(ziel, m_bild);
}

void DatenBild::setSeitenverhaeltnisBehalten(bool behalten) {
  m_seitenverhaeltnis = behalten;
  update();
}
