/*
 * Builds the widgets of list and detail pages from free functions and adds a clickable table row
 * class. Freshly built widgets have no parent until a layout or scroll area takes them.
 * `tabellenSpalte` puts each cell in a frame, `ListenZeile` collects such frames, and
 * `tabellenZeilen` stacks finished rows with dividers. Where a header or scroll content is
 * exchanged, the old widget is hidden at once but deleted through the event loop, so a click
 * handler inside it can still return.
 */
#include "tools/common/seitenteile.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/flowlayout.h"
#include "designkit/macpage.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

QWidget *trennlinie(int einzug) {
  auto *linie = new QWidget;
  linie->setFixedHeight(1);
  auto *row = new QHBoxLayout(linie);
  row->setContentsMargins(einzug, 0, 0, 0);
  auto *strich = new QWidget;
  // A bare QWidget paints no background of its own; auto-fill makes it draw the Window colour set
  // on the next line.
  strich->setAutoFillBackground(true);
  setPaletteColor(strich, QPalette::Window, AppTheme::Colors::divider().color());
  row->addWidget(strich);
  return linie;
}

QLabel *beschriftung(const QString &inhalt, const QFont &font, const ThemeColor &farbe) {
  auto *label = new QLabel(inhalt);
  // QLabel would otherwise guess the format and could render a text that looks like markup as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, farbe.color());
  label->setAccessibleName(inhalt);
  return label;
}

DesignText *zellenText(const QString &inhalt, const QFont &font, const ThemeColor &farbe) {
  return new DesignText(inhalt, font, farbe);
}

QWidget *zellenStapel(const QList<QWidget *> &zeilen) {
  auto *zelle = new QWidget;
  auto *spalte = columnLayout(zelle, 2);
  for (QWidget *zeile : zeilen)
    spalte->addWidget(zeile);
  return zelle;
}

QWidget *statusZelle(const QString &text, ThemeColor farbe) {
  auto *zelle = new QWidget;
  auto *row = new QHBoxLayout(zelle);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new MacStatus(text, std::move(farbe)));
  // The stretch takes all spare width, which keeps the status at the leading edge.
  row->addStretch(1);
  return zelle;
}

QWidget *filterChipLeiste(const QList<QWidget *> &chips, QWidget *ende) {
  auto *zeile = new QWidget;
  auto *row = rowLayout(zeile, 6, {12, 8, 12, 8});
  // Many chips wrap onto further rows: the table below keeps the page's width.
  auto *chipFlaeche = new QWidget;
  auto *fluss = new FlowLayout(chipFlaeche, 6, 6);
  for (QWidget *chip : chips)
    fluss->addWidget(chip);
  // The chips get whatever width `ende` does not need, and the flow layout wraps them inside it.
  row->addWidget(chipFlaeche, 1);
  if (ende) row->addWidget(ende);
  auto *mitLinie = new QWidget;
  auto *column = columnLayout(mitLinie, 0);
  column->addWidget(zeile);
  column->addWidget(trennlinie(0));
  return mitLinie;
}

QList<QWidget *> archivChips(bool archiv, const std::function<void(bool)> &waehlen) {
  // Each chip's handler keeps its own copy of `waehlen`, so a click still works after the caller's
  // reference has gone.
  auto *aktiv =
      new TelmokarFilterChip(QStringLiteral("Aktiv"), !archiv, [waehlen] { waehlen(false); });
  aktiv->setObjectName(QStringLiteral("chipAktiv"));
  auto *archiviert =
      new TelmokarFilterChip(QStringLiteral("Archiviert"), archiv, [waehlen] { waehlen(true); });
  archiviert->setObjectName(QStringLiteral("chipArchiviert"));
  return {aktiv, archiviert};
}

QWidget *tabellenZeilen(const QList<QWidget *> &zeilen, QWidget *leer) {
  auto *liste = new QWidget;
  auto *column = columnLayout(liste, 0);
  // This function takes over `leer`: it either goes into the layout or is deleted at once, so the
  // caller must not use it after passing rows. Deleting a null `leer` does nothing.
  if (zeilen.isEmpty() && leer)
    column->addWidget(leer);
  else
    delete leer;
  for (qsizetype i = 0; i < zeilen.size(); ++i) {
    column->addWidget(zeilen.at(i));
    // A divider follows each row but the last: three rows get two dividers, after index 0 and
    // index 1.
    if (i + 1 < zeilen.size()) column->addWidget(trennlinie(16));
  }
  return liste;
}

DesignText *mittigerHinweis(const QString &text, int hoehe) {
  auto *hinweis =
      new DesignText(text, AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
  hinweis->setAlignment(Qt::AlignCenter);
  hinweis->setMinimumHeight(hoehe);
  hinweis->setAccessibleName(text);
  return hinweis;
}

TelmokarEmptyState *ladeFehlerZustand(const QString &titel, const QString &fehler,
                                      std::function<void()> neuLaden, int hoehe) {
  auto *leer = new TelmokarEmptyState(titel, fehler, QStringLiteral("exclamationmark.triangle"),
                                      QStringLiteral("Erneut laden"),
                                      QStringLiteral("arrow.clockwise"), std::move(neuLaden));
  leer->setMinimumHeight(hoehe);
  leer->setAccessibleName(titel);
  leer->setAccessibleDescription(fehler);
  return leer;
}

MacSeitenkopf *listenKopf(QObject *seite, const ListenKopf &kopf, std::function<QString()> suchText,
                          std::function<void(const QString &)> suchen,
                          std::function<void()> laden) {
  // The pointer becomes null when the page is destroyed. Each callback tests it first, because the
  // handlers reach into the page and the header may still fire while the page is going; the search
  // text then reads as empty.
  const QPointer<QObject> self(seite);
  const FleetSearchTextBinding suche{
      [self, suchText = std::move(suchText)] { return self ? suchText() : QString(); },
      [self, suchen = std::move(suchen)](const QString &text) {
        if (self) suchen(text);
      }};
  auto *neu = new MacSeitenkopf(
      kopf.titel, kopf.zusammenfassung, suche, kopf.suchHinweis,
      [self, laden = std::move(laden)] {
        if (self) laden();
      },
      kopf.aktionen);
  if (QLineEdit *feld = neu->searchEdit()) feld->setAccessibleName(kopf.suchName);
  return neu;
}

void kopfEinsetzen(QVBoxLayout *spalte, QWidget *alt, QWidget *neu) {
  // With both widgets the new one takes the old one's place in the column. `replaceWidget` only
  // takes `alt` out of the layout and leaves it a child of its parent, so it still has to be
  // hidden and deleted below.
  if (alt && neu)
    spalte->replaceWidget(alt, neu);
  else if (neu)
    spalte->insertWidget(0, neu);
  if (alt) {
    // Hidden right away, since deletion waits for the event loop and the old widget would stay on
    // screen beside the new one until then.
    alt->hide();
    alt->deleteLater();
  }
}

TelmokarButton *aktionsKnopf(const QString &titel, const QString &symbol,
                             std::function<void()> aktion) {
  auto *button =
      new TelmokarButton(titel, symbol, TelmokarButton::Kind::secondary, std::move(aktion));
  button->setAccessibleName(titel);
  // Inside a dialog push buttons are auto-default, and Return could then trigger this action by
  // accident.
  button->setAutoDefault(false);
  return button;
}

void sperren(QPushButton *button, bool gesperrt, const QString &warum) {
  button->setEnabled(!gesperrt);
  // Unlocking clears both texts, so an old reason never stays on a usable button.
  button->setToolTip(gesperrt ? warum : QString());
  button->setAccessibleDescription(gesperrt ? warum : QString());
}

QString zitiert(const QString &name) {
  return QStringLiteral("„") + name + QStringLiteral("“");
}

QWidget *tabellenSpalte(QHBoxLayout *row, QWidget *zelle, std::optional<double> breite,
                        bool letzte) {
  auto *rahmen = new QWidget;
  // The gap lies inside the frame, so the column keeps its full width and lines up with its
  // heading: in a frame 100 wide the cell gets 88, in the last column all 100.
  auto *innen = rowLayout(rahmen, 0, {0, 0, letzte ? 0 : kSpaltenAbstand, 0});
  // The cell takes the frame's width, however wide its text: a long one is cut with "…".
  zelle->setSizePolicy(QSizePolicy::Ignored, zelle->sizePolicy().verticalPolicy());
  innen->addWidget(zelle, 1);
  spaltenBreite(row, rahmen, breite);
  return rahmen;
}

void listenRollbereich(QScrollArea *scroll, const QString &name) {
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAccessibleName(name);
  scroll->setFocusPolicy(Qt::NoFocus);
}

void inhaltTauschen(QScrollArea *scroll, QWidget *neu) {
  // `setWidget` deletes the current content immediately. Taking it out first passes ownership to
  // this function, which can then delay the deletion.
  if (QWidget *alt = scroll->takeWidget()) {
    alt->hide();
    alt->deleteLater();
  }
  scroll->setWidget(neu);
}

ListenZeile::ListenZeile(const QString &objektName, QWidget *parent)
    : QAbstractButton(parent), m_zellen(new QHBoxLayout(this)) {
  setObjectName(objektName);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  m_zellen->setContentsMargins(16, 10, 16, 10);
  // No spacing between cells, because the frames from `tabellenSpalte` already carry the gap.
  m_zellen->setSpacing(0);
}

void ListenZeile::spalte(QWidget *zelle, std::optional<double> breite) {
  // Each column is added as if another followed. The latest frame is remembered so that
  // `abschliessen` can remove its gap once the last column is known.
  m_letzteSpalte = tabellenSpalte(m_zellen, zelle, breite);
}

// Call this once, after the last `spalte`: cells added later would keep their gap and catch clicks
// themselves.
void ListenZeile::abschliessen(bool pfeil) {
  // Nothing follows the last column but the row's end.
  if (m_letzteSpalte) m_letzteSpalte->layout()->setContentsMargins(0, 0, 0, 0);
  if (pfeil) {
    // An empty widget that only reserves the arrow's place; `paintEvent` draws the symbol at its
    // geometry.
    m_pfeil = new QWidget;
    m_pfeil->setFixedWidth(16);
    m_zellen->addWidget(m_pfeil);
  }
  // The search covers the whole subtree, so labels nested deep in a cell also let the mouse
  // through to the row.
  for (QWidget *kind : findChildren<QWidget *>())
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// QAbstractButton leaves painting to its subclasses. The fill comes first so that focus ring and
// arrow lie on top of it; the cells, being child widgets, paint after all of this.
void ListenZeile::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || isDown()) painter.fillRect(rect(), AppTheme::Colors::subtleFill().color());
  if (hasFocus())
    DesignPaint::strokeInside(painter, rect(), 4, AppTheme::Colors::accent().color(), 2);
  if (m_pfeil)
    DesignPaint::drawSymbol(painter, m_pfeil->geometry(), QStringLiteral("chevron.right"),
                            AppTheme::Colors::textTertiary().color(), 10);
}

void ListenZeile::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  // The fill depends on `underMouse`, so entering and leaving must each ask for a repaint.
  update();
}

void ListenZeile::keyPressEvent(QKeyEvent *event) {
  // Auto-repeat is left out, so holding the key down opens the row once and not again and again.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void ListenZeile::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  update();
}
