/*
 * Draws a coloured tag, builds a titled card from two builder functions and shows a picture that
 * is read asynchronously from bytes. The picture widget starts reading in its constructor and
 * paints a waiting text under a spinner. When the coroutine resumes, it stores the image and the
 * reason text, repaints and emits gelesen. From then on paintEvent draws the image, or only a
 * faint fill if there is none.
 */
#include "designkit/aktestuecke.h"

#include "designkit/accessibility.h"
#include "designkit/buttons.h"
#include "designkit/picturebounds.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

namespace {

constexpr int kSeitenRand = 8;
constexpr int kObenUntenRand = 3;
constexpr int kZeichenAbstand = 8;
const QString kVorbereitet = QStringLiteral("Foto wird vorbereitet …");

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
  // Uses the same margins as paintEvent, so the text just fits: 40 wide and 12 high gives 56 by
  // 18.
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
  // Half the height as radius turns the short sides into half circles.
  const qreal radius = kapsel.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(fuellung);
  painter.drawRoundedRect(kapsel, radius, radius);
  painter.setPen(farbe);
  painter.setFont(font());
  painter.drawText(rect().adjusted(kSeitenRand, kObenUntenRand, -kSeitenRand, -kObenUntenRand),
                   Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

// Each builder runs once, during construction. An empty one leaves its part of the card null.
AkteKarte::AkteKarte(const QString &titel, const QString &symbol, const Bauer &rechts,
                     const Bauer &inhalt, QWidget *parent)
    : MacAbschnittKarte(titel, rechts ? rechts() : nullptr, inhalt ? inhalt() : nullptr, parent),
      m_symbol(symbol) {
  setAccessibleName(titel);
}

DatenBild::DatenBild(const QByteArray &daten, QSize groesste, QWidget *parent)
    : QWidget(parent), m_spinner(new ActivitySpinner(16, this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // The spinner lies over the picture; mouse events have to pass through it to this widget.
  m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleDescription(kVorbereitet);
  // Comes last because the coroutine runs at once up to its first wait and later replaces the
  // description set above. Dropping the returned task does not stop it.
  lesen(daten, PictureBounds::fitted(groesste));
}

// The bytes are taken by value: they live in the coroutine's frame, where a reference could
// outlast the caller's data.
QCoro::Task<> DatenBild::lesen(QByteArray daten, QSize grenzen) {
  // Becomes null if the widget is destroyed during the wait, so it has to be checked before any
  // member is touched.
  QPointer<DatenBild> self(this);
  // Named locals: GCC 12 mishandles temporaries inside a co_await expression.
  auto lesung = platform::readPicture({std::move(daten), grenzen}, this);
  const platform::PictureResult ergebnis = co_await std::move(lesung);
  const auto gezeigt = platform::shownPicture(ergebnis);
  // The widget went away: nothing of it may be touched.
  if (!self || !gezeigt) co_return;
  // Cleared before the repaint, so paintEvent no longer draws the waiting text even if there is no
  // image.
  m_liest = false;
  m_spinner->hide();
  m_bild = gezeigt->image;
  m_fehlerText = gezeigt->reason;
  setToolTip(m_fehlerText);
  setAccessibleDescription(m_fehlerText);
  update();
  Q_EMIT gelesen();
}

void DatenBild::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The sign sits above the middle, the text below it.
  const QSize zeichen = m_spinner->sizeHint();
  // In a height of 100 a sign 16 high sits from 30 to 46 and the text starts at 54, which leaves
  // the gap of 8 around the middle.
  m_spinner->setGeometry(QRect(QPoint((width() - zeichen.width()) / 2,
                                      height() / 2 - zeichen.height() - kZeichenAbstand / 2),
                               zeichen));
}

void DatenBild::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (m_bild.isNull()) {
    QColor flaeche = AppTheme::Colors::secondary().color();
    flaeche.setAlphaF(0.1F);
    painter.fillRect(rect(), flaeche);
    if (!m_liest) return;
    painter.setFont(AppTheme::textStyle(TextStyle::caption));
    painter.setPen(AppTheme::Colors::secondary().color());
    const QRect unten(0, height() / 2 + kZeichenAbstand / 2, width(),
                      height() - height() / 2 - kZeichenAbstand / 2);
    painter.drawText(unten.adjusted(6, 0, -6, 0),
                     Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap, kVorbereitet);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!m_seitenverhaeltnis) {
    painter.drawImage(rect(), m_bild);
    return;
  }
  // An image of 400 by 200 in a frame of 100 by 100 becomes 100 by 50 and starts at y = 25.
  const QSize groesse = m_bild.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect ziel(QPoint((width() - groesse.width()) / 2, (height() - groesse.height()) / 2),
                   groesse);
  painter.drawImage(ziel, m_bild);
}

void DatenBild::setSeitenverhaeltnisBehalten(bool behalten) {
  m_seitenverhaeltnis = behalten;
  update();
}
