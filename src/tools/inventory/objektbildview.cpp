#include "tools/inventory/objektbildview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/painting.h"
#include "designkit/picturebounds.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/inventory/inventarzugang.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace {

struct Masse {
  int breite;
  int hoehe;
  double radius;
  double symbol;
  bool beschriftung;
};

Masse masse(ObjektBildView::Groesse groesse) {
  switch (groesse) {
  case ObjektBildView::Groesse::gross:
    return {240, 150, 16, 54, true};
  case ObjektBildView::Groesse::kompakt:
    return {72, 72, 14, 28, false};
  case ObjektBildView::Groesse::vorschau:
    break;
  }
  return {40, 40, 8, 18, false};
}

} // namespace

ObjektBildView::ObjektBildView(BildArt art, qint64 objektID, Groesse groesse,
                               ToolsAnmeldung &anmeldung, std::function<void(bool)> vorhanden,
                               QWidget *parent)
    : QWidget(parent), m_art(art), m_objektID(objektID), m_groesse(groesse), m_anmeldung(anmeldung),
      m_vorhanden(std::move(vorhanden)) {
  setObjectName(QStringLiteral("ObjektBildView"));
  const Masse m = masse(groesse);
  if (groesse == Groesse::gross) {
    setMaximumWidth(m.breite);
    setFixedHeight(m.hoehe);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedSize(m.breite, m.hoehe);
  }
  beschriftungAktualisieren();
  // After the photo changed, every view of it loads again; one not shown waits until it is.
  connect(&anmeldung.bildSpeicher(), &WerkzeugBildSpeicher::standGeaendert, this,
          [this](const QString &key) {
            if (isVisible() && schluessel() == key) ladenWennNoetig();
          });
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    if (isVisible()) ladenWennNoetig();
  });
}

QSize ObjektBildView::sizeHint() const {
  const Masse m = masse(m_groesse);
  return {m.breite, m.hoehe};
}

std::optional<QString> ObjektBildView::schluessel() const {
  const auto konto = inventar::kontoID(m_anmeldung);
  if (!konto) return std::nullopt;
  return WerkzeugBildSpeicher::schluessel(m_anmeldung.basis(), *konto, m_art, m_objektID);
}

QString ObjektBildView::aufgabe() const {
  const auto key = schluessel();
  const quint64 stand = key ? m_anmeldung.bildSpeicher().stand(*key) : 0;
  return (m_art == BildArt::koffer ? QStringLiteral("koffer") : QStringLiteral("werkzeug")) +
         QLatin1Char('-') + QString::number(m_objektID) + QLatin1Char('-') + QString::number(stand);
}

void ObjektBildView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Shown again: a new load, as when the view appears anew.
  m_letzteAufgabe.clear();
  ladenWennNoetig();
}

void ObjektBildView::ladenWennNoetig() {
  const QString text = aufgabe();
  if (text == m_letzteAufgabe) return;
  m_letzteAufgabe = text;
  laden();
}

QCoro::Task<> ObjektBildView::laden() {
  const LoadTickets::Ticket ticket = m_tickets.draw();
  m_liest = false;
  setLaedt(true);
  const auto konto = inventar::kontoID(m_anmeldung);
  if (!konto) {
    setLaedt(false);
    co_return;
  }
  // The download belongs to the cache, which outlives this view; the view is looked up again.
  QPointer<ObjektBildView> self(this);
  // The session may end before the shared download does.
  QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  // Only a few photos of a list are fetched and read at a time; this one waits for its turn
  // without its bytes, and gives the turn back when this load ends.
  auto anDerReihe = platform::awaitPictureTurn(this);
  const platform::PictureTurn turn = co_await std::move(anDerReihe);
  if (!self || !anmeldung || !turn || !m_tickets.isNewest(ticket)) co_return;
  // Named locals: GCC 12 mishandles temporaries inside a co_await expression.
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto download = anmeldung->bildSpeicher().laden(m_art, m_objektID, *konto, api);
  const auto ergebnis = co_await std::move(download);
  if (!self || !anmeldung || !m_tickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    QImage bild;
    m_lesefehler.clear();
    if (ergebnis->vorhanden) {
      m_liest = true;
      beschriftungAktualisieren();
      update();
      const Masse m = masse(m_groesse);
      auto lesen = platform::readPicture(
          {ergebnis->daten, PictureBounds::filled(QSize(m.breite, m.hoehe))}, this);
      const platform::PictureResult gelesen = co_await std::move(lesen);
      const auto gezeigt = platform::shownPicture(gelesen);
      // The view went away: nothing of it may be touched.
      if (!self || !gezeigt) co_return;
      if (!m_tickets.isNewest(ticket)) co_return;
      m_liest = false;
      // No picture is no photo; why stands in the tooltip.
      bild = gezeigt->image;
      m_lesefehler = gezeigt->reason;
    }
    m_bild = bild.isNull() ? std::nullopt : std::optional<QImage>(bild);
    if (m_vorhanden) m_vorhanden(m_bild.has_value());
  } else if (anmeldung->fehlerText(ergebnis.error())) {
    m_bild.reset();
    m_lesefehler.clear();
  }
  // An expired sign-in signed the session out above; the photo shown stays, and the window
  // may have closed this view meanwhile.
  if (!self) co_return;
  setLaedt(false);
  Q_EMIT geladen();
}

void ObjektBildView::setLaedt(bool laedt) {
  m_laedt = laedt;
  beschriftungAktualisieren();
  update();
}

QString ObjektBildView::platzhalterText() const {
  // Also while the photo that came is read: the load ends with the reading.
  if (m_laedt) return QStringLiteral("Foto wird geladen …");
  return QStringLiteral("Kein Foto vorhanden");
}

void ObjektBildView::beschriftungAktualisieren() {
  if (m_bild) {
    setAccessibleName(QStringLiteral("Foto: ") + (m_art == BildArt::koffer
                                                      ? QStringLiteral("Koffer")
                                                      : QStringLiteral("Werkzeug")));
    setToolTip(QString());
    setAccessibleDescription(QString());
  } else {
    setAccessibleName(ObjektPlatzhalter::beschriftung(platzhalterText()));
    setToolTip(m_lesefehler);
    setAccessibleDescription(m_lesefehler);
  }
}

void ObjektBildView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const Masse m = masse(m_groesse);
  const QRectF rahmen = rect();
  painter.save();
  painter.setClipPath(DesignPaint::roundedRect(rahmen, m.radius));
  if (m_bild) {
    // Fill the frame; what sticks out is cut off by the clip.
    const QSizeF gross =
        QSizeF(m_bild->size()).scaled(rahmen.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF ziel(rahmen.center() - QPointF(gross.width() / 2, gross.height() / 2), gross);
    painter.drawImage(ziel, *m_bild);
  } else {
    ObjektPlatzhalter::zeichnen(painter, rahmen, m_art, m_groesse, platzhalterText());
  }
  painter.restore();
  DesignPaint::strokeInside(painter, rahmen, m.radius, AppTheme::Colors::divider().color(), 1);
}

QString ObjektPlatzhalter::beschriftung(const QString &text) {
  QString ohneAuslassung = text;
  if (ohneAuslassung.endsWith(QStringLiteral(" …"))) ohneAuslassung.chop(2);
  return ohneAuslassung;
}

void ObjektPlatzhalter::zeichnen(QPainter &painter, const QRectF &rahmen, BildArt art,
                                 ObjektBildView::Groesse groesse, const QString &text) {
  const QColor blau = AppTheme::Colors::blue().color();
  QLinearGradient verlauf(rahmen.topLeft(), rahmen.bottomRight());
  verlauf.setColorAt(0, DesignPaint::withOpacity(blau, 0.16));
  verlauf.setColorAt(1, DesignPaint::withOpacity(blau, 0.06));
  painter.fillRect(rahmen, verlauf);
  const Masse m = masse(groesse);
  const QString symbol =
      art == BildArt::koffer ? QStringLiteral("case") : QStringLiteral("wrench.and.screwdriver");
  if (!m.beschriftung) {
    DesignPaint::drawSymbol(painter, rahmen, symbol, blau, m.symbol);
    return;
  }
  const QFont font = AppTheme::textStyle(TextStyle::caption);
  // A reason may need two lines.
  const QRectF textRahmen = QFontMetricsF(font).boundingRect(
      QRectF(0, 0, rahmen.width() - 16, rahmen.height()), Qt::AlignCenter | Qt::TextWordWrap, text);
  const double textHoehe = textRahmen.height();
  const double gesamt = m.symbol + 8 + textHoehe;
  const double oben = rahmen.center().y() - gesamt / 2;
  DesignPaint::drawSymbol(painter, QRectF(rahmen.left(), oben, rahmen.width(), m.symbol), symbol,
                          blau, m.symbol);
  painter.setFont(font);
  painter.setPen(AppTheme::Colors::secondary().color());
  painter.drawText(QRectF(rahmen.left() + 8, oben + m.symbol + 8, rahmen.width() - 16, textHoehe),
                   Qt::AlignCenter | Qt::TextWordWrap, text);
}

QWidget *bildZelle(ObjektBildView *bild, QWidget *text) {
  auto *zelle = new QWidget;
  auto *row = rowLayout(zelle, 12);
  row->addWidget(bild);
  row->addWidget(text, 1);
  return zelle;
}
