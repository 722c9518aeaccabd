/*
 * Builds the dashboard page from one DashboardDaten: a header with a summary line, a strip of
 * key-figure tiles, and two cards for activities and warnings. The MacDashboardView constructor
 * reads the data once, and the helpers above it turn each part into widgets. A value or list that
 * is absent is kept apart from one that is zero or empty: the first shows a dash or a placeholder,
 * the second a real result. Clicks leave the page through the two callbacks passed in, and an
 * empty callback removes the reload button or disables the tiles.
 */
#include "designkit/macdashboard.h"

#include "designkit/accessibility.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/macpage.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Hinweis = DashboardDaten::Hinweis;

const QString kTrenner = QStringLiteral(" · ");

// The colour of a hint level; `neutral` takes the colour of the place it is drawn.
QColor hinweisFarbe(Hinweis hinweis, const QColor &neutral) {
  switch (hinweis) {
  case Hinweis::gut:
    return AppTheme::Colors::green().color();
  case Hinweis::achtung:
    return AppTheme::Colors::orange().color();
  case Hinweis::kritisch:
    return AppTheme::Colors::red().color();
  // Neutral leaves the switch and gets the caller's colour, since its meaning depends on the
  // place: accent in a badge, primary text for a figure, secondary for a dot.
  case Hinweis::neutral:
    break;
  }
  return neutral;
}

QFont caption(QFont::Weight weight = QFont::Normal) {
  return AppTheme::textStyle(TextStyle::caption, weight);
}

// Created without a parent, so each caller must pass the label on to a layout or a card.
DesignText *text(const QString &value, const QFont &font, ThemeColor color) {
  return new DesignText(value, font, std::move(color));
}

// A round symbol badge of the activity rows: the symbol on its colour at 12 % in a circle.
class SymbolKreis : public QWidget {
public:
  SymbolKreis(QString symbol, Hinweis hinweis) : m_symbol(std::move(symbol)), m_hinweis(hinweis) {
    setFixedSize(30, 30);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is looked up at each paint rather than stored, so a repaint after a change of
    // appearance picks up the current one.
    const QColor farbe = hinweisFarbe(m_hinweis, AppTheme::Colors::accent().color());
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignPaint::withOpacity(farbe, 0.12));
    painter.drawEllipse(QRectF(rect()));
    DesignPaint::drawSymbol(painter, QRectF(rect()), m_symbol, farbe, DesignPaint::symbolSize(14));
  }

private:
  QString m_symbol;
  Hinweis m_hinweis;
};

// A symbol drawn at a given size in a fixed colour.
class SymbolBild : public QWidget {
public:
  SymbolBild(QString symbol, ThemeColor farbe, double groesse)
      : m_symbol(std::move(symbol)), m_farbe(std::move(farbe)), m_groesse(groesse) {
    // Rounded up plus one pixel on each side, so the symbol is not cut at the edge: a size of 15.4
    // gives a square of 18.
    const int seite = qCeil(groesse) + 2;
    setFixedSize(seite, seite);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DesignPaint::drawSymbol(painter, QRectF(rect()), m_symbol, m_farbe.color(), m_groesse);
  }

private:
  QString m_symbol;
  ThemeColor m_farbe;
  double m_groesse;
};

QWidget *trennlinie() {
  return filledRule(AppTheme::Colors::divider().color());
}

// "Noch nicht verfügbar" with its message; read by assistive technology as one element.
QWidget *platzhalter(const QString &meldung) {
  auto *box = new QWidget;
  box->setAccessibleName(DashboardDaten::kNochNichtVerfuegbar + QStringLiteral(". ") + meldung);
  auto *column = columnLayout(box, 4, {0, 6, 0, 6});
  auto *kopf = new QHBoxLayout;
  kopf->setSpacing(6);
  kopf->addWidget(new SymbolBild(QStringLiteral("clock.badge.questionmark"),
                                 AppTheme::Colors::secondary(), DesignPaint::symbolSize(13)));
  kopf->addWidget(text(DashboardDaten::kNochNichtVerfuegbar,
                       AppTheme::systemFont(13, QFont::DemiBold), AppTheme::Colors::secondary()));
  kopf->addStretch();
  column->addLayout(kopf);
  auto *nachricht = text(meldung, caption(), AppTheme::Colors::textTertiary());
  nachricht->setLineLimit(0);
  column->addWidget(nachricht);
  return box;
}

QWidget *aktivitaetZeile(const DashboardDaten::Aktivitaet &aktivitaet) {
  auto *zeile = new QWidget;
  auto *row = rowLayout(zeile, 12, {0, 9, 0, 9});
  // Aligned to the top, so the badge stays beside the title when the text column is taller.
  row->addWidget(new SymbolKreis(aktivitaet.symbol, aktivitaet.hinweis), 0, Qt::AlignTop);
  auto *texte = new QVBoxLayout;
  texte->setSpacing(2);
  texte->addWidget(text(aktivitaet.text, AppTheme::systemFont(13, QFont::DemiBold),
                        AppTheme::Colors::textPrimary()));
  // An empty detail still takes its line, so the rows keep one height.
  auto *detail = text(aktivitaet.detail, caption(), AppTheme::Colors::secondary());
  detail->setMinimumHeight(QFontMetrics(caption()).height());
  texte->addWidget(detail);
  row->addLayout(texte, 1);
  row->addSpacing(8);
  row->addWidget(text(aktivitaet.zeit, caption(), AppTheme::Colors::secondary()), 0, Qt::AlignTop);
  return zeile;
}

QWidget *warnungZeile(const DashboardDaten::Warnung &warnung) {
  auto *zeile = new QWidget;
  auto *row = rowLayout(zeile, 10, {0, 9, 0, 9});
  // Only the critical level gets the octagon; any other level, neutral included, gets the
  // triangle, and the colour alone tells those apart.
  const QString symbol = warnung.hinweis == Hinweis::kritisch
                             ? QStringLiteral("exclamationmark.octagon.fill")
                             : QStringLiteral("exclamationmark.triangle.fill");
  const Hinweis hinweis = warnung.hinweis;
  // Captures a copy of the level, not the warning: the function is kept inside the colour and can
  // be called after the caller's data is gone. The symbol and the time text share this colour.
  const ThemeColor farbe = ThemeColor::resolved([hinweis](Appearance) {
    return hinweisFarbe(hinweis, AppTheme::Colors::secondary().color());
  });
  row->addWidget(new SymbolBild(symbol, farbe, DesignPaint::symbolSize(18)), 0, Qt::AlignTop);
  auto *texte = new QVBoxLayout;
  texte->setSpacing(2);
  texte->addWidget(text(warnung.titel, AppTheme::systemFont(13, QFont::DemiBold),
                        AppTheme::Colors::textPrimary()));
  texte->addWidget(text(warnung.objekt, caption(), AppTheme::Colors::secondary()));
  row->addLayout(texte, 1);
  row->addSpacing(8);
  row->addWidget(text(warnung.wann, caption(QFont::Medium), farbe), 0, Qt::AlignTop);
  return zeile;
}

QWidget *aktivitaetenInhalt(const DashboardDaten &daten) {
  // No list means that the history is not available, and the placeholder says so. A list that is
  // present but empty gives a box without rows.
  if (!daten.aktivitaeten)
    return platzhalter(
        QStringLiteral("Der Aktivitätsverlauf wird in einer späteren Version angezeigt."));
  auto *box = new QWidget;
  auto *column = columnLayout(box, 0);
  const QList<DashboardDaten::Aktivitaet> &liste = *daten.aktivitaeten;
  for (const DashboardDaten::Aktivitaet &aktivitaet : liste) {
    column->addWidget(aktivitaetZeile(aktivitaet));
    // A line goes between rows, not after the last: ids 1, 2, 3 get lines after 1 and 2. The last
    // row is recognised by its id, so the ids in a list must be distinct. last() needs a non-empty
    // list, which holds inside the loop.
    if (aktivitaet.id != liste.last().id) column->addWidget(trennlinie());
  }
  return box;
}

QWidget *warnungenInhalt(const DashboardDaten &daten) {
  if (!daten.warnungen)
    return platzhalter(QStringLiteral(
        "Warnungen zu Prüfungen, Rückgaben und fehlenden Werkzeugen folgen in einer späteren "
        "Version."));
  const QList<DashboardDaten::Warnung> &liste = *daten.warnungen;
  // An empty list is a result, nothing to warn about, and gets the green all-clear; the missing
  // list was handled above and must not reach this branch.
  if (liste.isEmpty()) {
    auto *box = new QWidget;
    box->setAccessibleName(QStringLiteral("Alles in Ordnung"));
    auto *row = rowLayout(box, 6);
    row->addWidget(new SymbolBild(QStringLiteral("checkmark.circle"), AppTheme::Colors::green(),
                                  DesignPaint::symbolSize(13)));
    row->addWidget(text(QStringLiteral("Alles in Ordnung"), AppTheme::textStyle(TextStyle::body),
                        AppTheme::Colors::green()));
    row->addStretch();
    return box;
  }
  auto *box = new QWidget;
  auto *column = columnLayout(box, 0);
  for (const DashboardDaten::Warnung &warnung : liste) {
    column->addWidget(warnungZeile(warnung));
    // The same id comparison as for the activities, so warnings need distinct ids too.
    if (warnung.id != liste.last().id) column->addWidget(trennlinie());
  }
  return box;
}

// One key-figure tile: a flat button whose whole area is clickable.
class KennzahlKachel : public QAbstractButton {
public:
  KennzahlKachel(DashboardDaten::Kennzahl kennzahl, const MacKennzahlenLeiste::Antippen &antippen)
      : m_kennzahl(std::move(kennzahl)) {
    // The width hint is ignored, so the strip's equal stretch decides and a long title cannot
    // widen its tile; paintEvent() shortens the text instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(qCeil(hoehe()));
    setAccessibleName(m_kennzahl.titel);
    // The tile is painted, so a screen reader gets its content only from these strings. A value of
    // 12 with the unit "Stück" and the detail "im Lager" is read as "12 Stück, im Lager".
    const QString wert =
        m_kennzahl.wert ? QString::number(*m_kennzahl.wert) + QLatin1Char(' ') + m_kennzahl.einheit
                        : DashboardDaten::kNochNichtVerfuegbar;
    setAccessibleDescription(wert + QStringLiteral(", ") + m_kennzahl.detail);
    if (antippen) {
      setCursor(Qt::PointingHandCursor);
      setToolTip(m_kennzahl.titel + QStringLiteral(" öffnen"));
      const DashboardDaten::Kennzahl kopie = m_kennzahl;
      // Callback and figure are captured by value, because the parameter is a reference and the
      // click comes long after the constructor has returned.
      connect(this, &QAbstractButton::clicked, this, [antippen, kopie] { antippen(kopie); });
    } else {
      // Without a callback there is nothing to open; a disabled button takes neither clicks nor
      // keyboard focus.
      setEnabled(false);
    }
  }

  static QFont titelFont() {
    QFont font = AppTheme::textStyle(TextStyle::caption2, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
  }
  static QFont wertFont() { return AppTheme::systemFont(28, QFont::Bold); }
  // Must add up the same lines and gaps that paintEvent() steps through, or the detail line is cut
  // off. With line heights of 13, 34 and 14 the result is 13 + 6 + 34 + 6 + 14 = 73, and painting
  // starts its lines at 0, 19 and 59. It is static because the strip needs the height even without
  // a tile.
  static double hoehe() {
    return QFontMetricsF(titelFont()).height() + 6 + QFontMetricsF(wertFont()).height() + 6 +
           QFontMetricsF(caption()).height();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double x = 18;
    const double breite = width() - 2 * x;
    const QColor sekundaer = AppTheme::Colors::secondary().color();
    double y = 0;

    painter.setFont(titelFont());
    painter.setPen(sekundaer);
    const QFontMetricsF titelMetrik(titelFont());
    // The title is shortened after the change to upper case, as capitals are wider and the cut
    // must be measured on what is drawn.
    painter.drawText(QRectF(x, y, breite, titelMetrik.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titelMetrik.elidedText(m_kennzahl.titel.toUpper(), Qt::ElideRight, breite));
    y += titelMetrik.height() + 6;

    const QFontMetricsF wertMetrik(wertFont());
    // Number and unit are drawn from a point, which Qt takes as the baseline, so the smaller unit
    // stands level with the foot of the large number.
    const double grundlinie = y + wertMetrik.ascent();
    painter.setFont(wertFont());
    if (m_kennzahl.wert) {
      const QString wert = QString::number(*m_kennzahl.wert);
      painter.setPen(hinweisFarbe(m_kennzahl.hinweis, AppTheme::Colors::textPrimary().color()));
      painter.drawText(QPointF(x, grundlinie), wert);
      // The unit gets what the number leaves. In a tile 200 wide the text area is 164; a number 32
      // wide puts the unit at 18 + 32 + 6 = 56 and leaves it 18 + 164 - 56 = 126 before it is
      // shortened.
      const double einheitX = x + wertMetrik.horizontalAdvance(wert) + 6;
      const QFont einheitFont = AppTheme::textStyle(TextStyle::callout, QFont::DemiBold);
      painter.setFont(einheitFont);
      painter.setPen(AppTheme::Colors::textPrimary().color());
      painter.drawText(QPointF(einheitX, grundlinie),
                       QFontMetricsF(einheitFont)
                           .elidedText(m_kennzahl.einheit, Qt::ElideRight, x + breite - einheitX));
    } else {
      painter.setPen(AppTheme::Colors::textTertiary().color());
      painter.drawText(QPointF(x, grundlinie), QStringLiteral("–"));
    }
    y += wertMetrik.height() + 6;

    const QFontMetricsF detailMetrik(caption());
    // The dot is 6 across and centred on the detail line by its middle; the text starts 11 in,
    // which leaves a gap of 5 after the dot.
    const double mitte = y + detailMetrik.height() / 2;
    // A figure that is not known gets a faded dot whatever its level, so that a level is not shown
    // for a missing value.
    const QColor punkt = m_kennzahl.wert ? hinweisFarbe(m_kennzahl.hinweis, sekundaer)
                                         : DesignPaint::withOpacity(sekundaer, 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(punkt);
    painter.drawEllipse(QRectF(x, mitte - 3, 6, 6));
    painter.setFont(caption());
    painter.setPen(sekundaer);
    painter.drawText(QRectF(x + 11, y, breite - 11, detailMetrik.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     detailMetrik.elidedText(m_kennzahl.detail, Qt::ElideRight, breite - 11));
    if (hasFocus())
      DesignAccessibility::drawFocusRing(painter, QRectF(rect()).adjusted(4, 0, -4, 0), 8);
  }

private:
  DashboardDaten::Kennzahl m_kennzahl;
};

// The 1-wide vertical line between tiles, inset 4 at top and bottom.
class KachelTrenner : public QWidget {
public:
  KachelTrenner() { setFixedWidth(1); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(QRectF(0, 4, 1, height() - 8), AppTheme::Colors::border().color());
  }
};

// The reload button of the dashboard header: a borderless symbol button.
class NeuLadenKnopf : public QAbstractButton {
public:
  // The action is called without a check, and an empty std::function would throw on the click, so
  // the caller must test it first, as MacDashboardView does.
  explicit NeuLadenKnopf(std::function<void()> aktion) {
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Aktualisieren"));
    setAccessibleName(QStringLiteral("Aktualisieren"));
    connect(this, &QAbstractButton::clicked, this, [aktion] { aktion(); });
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor farbe = underMouse() ? AppTheme::Colors::textPrimary().color()
                                      : AppTheme::Colors::secondary().color();
    DesignPaint::drawSymbol(painter, QRectF(rect()), QStringLiteral("arrow.clockwise"), farbe, 16);
    if (hasFocus()) DesignAccessibility::drawFocusRing(painter, QRectF(rect()), 8);
  }
};

// Returns rich text, so the label that shows it must be set to Qt::RichText. Without a colour the
// number keeps the label's own and differs only by its weight.
QString fett(qint64 zahl, const QString &farbe = {}) {
  const QString stil = farbe.isEmpty() ? QStringLiteral("font-weight:600")
                                       : QStringLiteral("font-weight:600;color:%1").arg(farbe);
  return QStringLiteral("<span style=\"%1\">%2</span>").arg(stil, QString::number(zahl));
}

// Finds a tile by its exact title, so the titles act as keys: renaming one in the data silently
// drops its part from the summary line. The first match wins, and the result is a copy.
std::optional<DashboardDaten::Kennzahl> ersteKachel(const DashboardDaten &daten,
                                                    const QString &titel) {
  for (const DashboardDaten::Kennzahl &kennzahl : daten.kennzahlen)
    if (kennzahl.titel == titel) return kennzahl;
  return std::nullopt;
}

} // namespace

MacKennzahlenLeiste::MacKennzahlenLeiste(QList<DashboardDaten::Kennzahl> kennzahlen,
                                         Antippen antippen, QWidget *parent)
    : QWidget(parent) {
  setAccessibleName(QStringLiteral("Kennzahlen"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The left margin of 3 keeps the tiles off the accent stripe that paintEvent() draws there; the
  // 16 above and below are the 32 added to the minimum height further down.
  auto *row = rowLayout(this, 0, {3, 16, 0, 16});
  bool erste = true;
  for (const DashboardDaten::Kennzahl &kennzahl : kennzahlen) {
    // The line goes before each tile except the first, so four tiles get three lines and a single
    // tile none.
    if (!erste) row->addWidget(new KachelTrenner);
    erste = false;
    row->addWidget(new KennzahlKachel(kennzahl, antippen), 1, Qt::AlignTop);
  }
  // An empty strip is still a framed band of the tiles' height.
  setMinimumHeight(qCeil(KennzahlKachel::hoehe()) + 32);
}

void MacKennzahlenLeiste::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  const QPainterPath shape = DesignPaint::roundedRect(bounds, 14);
  painter.save();
  // The clip rounds the ends of the square accent stripe along with the panel. It is lifted again
  // before the border, which is drawn last so that the fills cannot cover it.
  painter.setClipPath(shape);
  painter.fillRect(bounds, AppTheme::Colors::panelBackground().color());
  painter.fillRect(QRectF(0, 0, 3, height()), AppTheme::Colors::accent().color());
  painter.restore();
  DesignPaint::strokeInside(painter, bounds, 14, AppTheme::Colors::divider().color(), 1);
}

MacDashboardView::MacDashboardView(const DashboardDaten &daten, bool beispieldaten,
                                   std::function<void()> aktualisieren,
                                   MacKennzahlenLeiste::Antippen kennzahlAntippen, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("MacDashboardView"));
  auto *column = columnLayout(this, 0);

  QList<QWidget *> aktionen;
  // The button exists only when there is something to call, which also meets its need for a
  // non-empty action.
  if (aktualisieren) aktionen.append(new NeuLadenKnopf(aktualisieren));
  if (beispieldaten) {
    QFont font = AppTheme::textStyle(TextStyle::caption2, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    auto *badge = new CapsuleText(QStringLiteral("BEISPIELDATEN"), font, AppTheme::Colors::orange(),
                                  0.12, 8, 4);
    badge->setToolTip(QStringLiteral("Lokale Beispieldaten der Vorschau – keine echten Daten"));
    aktionen.append(badge);
  }
  auto *summary = new QLabel(zusammenfassung(daten));
  // The summary contains styled spans, which would appear as literal text in plain format.
  summary->setTextFormat(Qt::RichText);
  summary->setFont(AppTheme::textStyle(TextStyle::subheadline));
  setPaletteColor(summary, QPalette::WindowText, AppTheme::Colors::secondary().color());
  column->addWidget(new MacSeitenkopf(
      daten.privat ? QStringLiteral("Meine Werkzeuge") : QStringLiteral("Werkzeuge im Überblick"),
      summary, std::nullopt, QStringLiteral("Suchen"), {}, aktionen));

  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(QStringLiteral("Dashboard"));
  // The content follows the width of the viewport, so the tiles and cards stretch with the window
  // and scrolling is needed only for height.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *inhalt = new QWidget;
  inhalt->setAutoFillBackground(false);
  auto *spalte = columnLayout(inhalt, 16, {24, 24, 24, 24});
  spalte->addWidget(new MacKennzahlenLeiste(daten.kennzahlen, kennzahlAntippen));

  auto *karten = new QHBoxLayout;
  karten->setSpacing(16);
  auto *aktivitaetenZahl =
      text(aktivitaetenZaehler(daten), caption(), AppTheme::Colors::secondary());
  karten->addWidget(new MacAbschnittKarte(QStringLiteral("Letzte Aktivitäten"), aktivitaetenZahl,
                                          aktivitaetenInhalt(daten)),
                    1, Qt::AlignTop);
  auto *warnungenZahl = text(warnungenZaehler(daten), caption(), AppTheme::Colors::secondary());
  auto *warnungen =
      new MacAbschnittKarte(QStringLiteral("Warnungen"), warnungenZahl, warnungenInhalt(daten));
  // Private data gives both cards an equal share; otherwise the warnings keep 420 and the
  // activities take the rest. For a content width of 1000 and the gap of 16 that is 492 each, or
  // 564 beside 420.
  if (daten.privat) {
    karten->addWidget(warnungen, 1, Qt::AlignTop);
  } else {
    warnungen->setFixedWidth(420);
    karten->addWidget(warnungen, 0, Qt::AlignTop);
  }
  spalte->addLayout(karten);
  // Takes up the spare height, so that strip and cards stay at the top of a tall window.
  spalte->addStretch(1);
  scroll->setWidget(inhalt);
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
}

// Joins the known parts with the separator. With 12 tools, 3 archived, 2 cases and one warning the
// text reads "12 Werkzeuge · 3 archiviert · 1 Handlungsbedarf"; the cases give way because a
// warnings list is there.
QString MacDashboardView::zusammenfassung(const DashboardDaten &daten) {
  // The total is taken by position, not by title, so the tool count has to stay the first tile.
  // The check comes first because first() must not be called on an empty list.
  const qint64 werkzeuge =
      daten.kennzahlen.isEmpty() ? 0 : daten.kennzahlen.first().wert.value_or(0);
  QString zeile = fett(werkzeuge, AppTheme::Colors::textPrimary().color().name()) +
                  QStringLiteral(" Werkzeuge");
  // A part appears when its tile exists and has a value; a known 0 is still shown, an unknown
  // value leaves the part out.
  if (const auto archiviert = ersteKachel(daten, QStringLiteral("Archiviert"));
      archiviert && archiviert->wert)
    zeile += kTrenner + fett(*archiviert->wert) + QStringLiteral(" archiviert");
  // The cases are shown only while there is no warnings list, so this part and the one for action
  // needed exclude each other.
  if (const auto koffer = ersteKachel(daten, QStringLiteral("Koffer"));
      koffer && koffer->wert && !daten.warnungen)
    zeile += kTrenner + fett(*koffer->wert) + QStringLiteral(" aktive Koffer");
  if (const auto ausgegeben = ersteKachel(daten, QStringLiteral("Ausgegeben"));
      ausgegeben && ausgegeben->wert)
    zeile += kTrenner + fett(*ausgegeben->wert) + QStringLiteral(" ausgegeben");
  if (daten.warnungen)
    zeile += kTrenner + fett(daten.warnungen->size(), AppTheme::Colors::orange().color().name()) +
             QStringLiteral(" Handlungsbedarf");
  return zeile;
}

QString MacDashboardView::aktivitaetenZaehler(const DashboardDaten &daten) {
  // An empty list counts as "0" here; the dash is kept for a missing list.
  return daten.aktivitaeten ? QString::number(daten.aktivitaeten->size()) : QStringLiteral("–");
}

QString MacDashboardView::warnungenZaehler(const DashboardDaten &daten) {
  // This must be tested before the list is used, as an absent optional has no list to ask. A
  // missing list gives "–", an empty one "keine", and two warnings "2 offen".
  if (!daten.warnungen) return QStringLiteral("–");
  if (daten.warnungen->isEmpty()) return QStringLiteral("keine");
  return QString::number(daten.warnungen->size()) + QStringLiteral(" offen");
}

void MacDashboardView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
}
