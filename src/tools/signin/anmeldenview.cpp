/*
 * Draws the sign-in screen and runs one sign-in at a time. The constructor builds the widgets;
 * farbenSetzen applies the colours that depend on the palette alone, and aktualisieren applies
 * what depends on text, focus, error and running state. Return in the password field or a click on
 * the button reaches anmelden, which locks the form and starts the coroutine ablauf. Its result
 * comes back as an error or nothing, and the form is unlocked again. Listeners follow the run
 * through laeuftChanged. The button paints itself completely, including its spinner.
 */
#include "tools/signin/anmeldenview.h"

#include "designkit/boxlayouts.h"
#include "designkit/symbols.h"
#include "platform/usertext.h"
#include "tools/client/toolsanmeldung.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The screen's own palette: light and dark value of each role.
struct Farben {
  // farbenFuer fills these by position, so a new or moved role must change both of its value lists
  // as well.
  QColor hintergrund, karte, feld, text, textZwei, akzent, knopfText, fehler;
};

Farben farbenFuer(const QPalette &palette) {
  // Dark or light follows from the window colour itself, on a scale of 0 to 255: white at 255
  // gives the light palette, a grey at 60 the dark one.
  const bool dunkel = palette.color(QPalette::Window).lightness() < 128;
  if (dunkel)
    return {QColor(0x0B0D10), QColor(0x161A20), QColor(0x0F1216), QColor(0xF1F4F8),
            QColor(0xA3ADBA), QColor(0x85B8FF), QColor(0x0A1B2E), QColor(0xFF7A6E)};
  return {QColor(0xF2F4F7), QColor(0xFFFFFF), QColor(0xF5F7FA), QColor(0x0F1720),
          QColor(0x556070), QColor(0x0A3861), QColor(0xFFFFFF), QColor(0xB42318)};
}

QLabel *label(const QString &text, int punkte, bool fett, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  QFont f = l->font();
  if (punkte > 0) f.setPointSizeF(punkte);
  f.setBold(fett);
  l->setFont(f);
  return l;
}

QFrame *feldBox(QWidget *parent) {
  auto *box = new QFrame(parent);
  box->setMinimumHeight(52);
  auto *zeile = rowLayout(box, 10, {14, 0, 14, 0});
  return box;
}

} // namespace

FleetLoginDruck::FleetLoginDruck(QWidget *parent) : QPushButton(parent) {
  setMinimumHeight(56);
  setCursor(Qt::PointingHandCursor);
  setFlat(true);
  m_takt = new QTimer(this);
  // Twelve steps of 80 ms make one turn of the spinner in 960 ms.
  m_takt->setInterval(80);
  connect(m_takt, &QTimer::timeout, this, [this] {
    m_phase = (m_phase + 1) % 12;
    update();
  });
}

void FleetLoginDruck::setLaeuft(bool laeuft) {
  m_laeuft = laeuft;
  // aktualisieren calls this each time it runs, so it must bear repetition. Restarting a running
  // timer only delays the next step, and m_phase is kept, so the spinner goes on where it stood.
  if (laeuft)
    m_takt->start();
  else
    m_takt->stop();
  setText(laeuft ? QStringLiteral("Anmeldung läuft …") : QStringLiteral("Anmelden"));
  update();
}

void FleetLoginDruck::paintEvent(QPaintEvent *) {
  const Farben farben = farbenFuer(palette());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(!isEnabled() ? 0.4 : (isDown() ? 0.7 : 1.0));
  // Disabled: the accent without saturation.
  const QColor grund = isEnabled()
                           ? farben.akzent
                           : QColor::fromHsl(farben.akzent.hslHue(), 0, farben.akzent.lightness());
  QPainterPath form;
  form.addRoundedRect(QRectF(rect()), 14, 14);
  p.fillPath(form, grund);

  QFont schrift = font();
  schrift.setBold(true);
  p.setFont(schrift);
  const QFontMetrics metrik(schrift);
  const int zeichen = 18;
  // Symbol, gap and text are centred as one group. With a text 63 wide on a button 350 wide,
  // breite is 90, the symbol starts at 130 and the text at 157.
  const int breite = zeichen + 9 + metrik.horizontalAdvance(text());
  const QPoint start((width() - breite) / 2, (height() - zeichen) / 2);
  const QRect symbolRect(start, QSize(zeichen, zeichen));
  if (m_laeuft) {
    // A small spinner in the label colour.
    p.save();
    p.translate(symbolRect.center());
    for (int i = 0; i < 12; ++i) {
      QColor c = farben.knopfText;
      // Stroke m_phase is transparent and the one before it the strongest: at phase 3, stroke 3
      // gets 0 and stroke 2 gets 11/12. Adding 12 keeps the left side from going negative; i = 0
      // at phase 11 gives 1. As the phase grows, the bright end moves clockwise.
      c.setAlphaF(((i + 12 - m_phase) % 12) / 12.0);
      p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0, -5), QPointF(0, -8));
      p.rotate(30);
    }
    p.restore();
  } else {
    p.drawPixmap(symbolRect, Symbols::pixmap(QStringLiteral("arrow.right.circle.fill"),
                                             farben.knopfText, zeichen, devicePixelRatioF()));
  }
  p.setPen(farben.knopfText);
  p.drawText(QRect(start.x() + zeichen + 9, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
             text());
}

AnmeldenView::AnmeldenView(ToolsAnmeldung &anmeldung, std::optional<QString> hinweis,
                           QWidget *parent)
    : QWidget(parent), m_anmeldung(&anmeldung), m_hinweis(std::move(hinweis)) {
  setAccessibleName(QStringLiteral("TELMOKAR Tools Anmeldung"));
  auto *aussen = new QVBoxLayout(this);
  aussen->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Anmeldung"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content grow to the size of the viewport, which gives the stretches above and below
  // the form room to centre it; a lower window scrolls instead.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  aussen->addWidget(scroll);

  auto *inhalt = new QWidget(scroll);
  inhalt->setObjectName(QStringLiteral("anmeldenHintergrund"));
  scroll->setWidget(inhalt);
  auto *mitte = new QHBoxLayout(inhalt);
  mitte->setContentsMargins(24, 0, 24, 0);
  auto *spalte = new QWidget(inhalt);
  // In a wide window the column stops at 390 and the side stretches take the remaining width; in a
  // narrow one only the margins of 24 remain.
  spalte->setMaximumWidth(390);
  mitte->addStretch();
  mitte->addWidget(spalte, 1);
  mitte->addStretch();
  auto *liste = columnLayout(spalte, 0);
  liste->addSpacing(44);
  liste->addStretch();

  // Brand block, read as one element.
  auto *marke = new QWidget(spalte);
  marke->setAccessibleName(QStringLiteral("TELMOKAR Tools"));
  auto *markeListe = new QVBoxLayout(marke);
  markeListe->setSpacing(13);
  markeListe->setAlignment(Qt::AlignHCenter);
  m_logo = new QLabel(marke);
  m_logo->setFixedSize(88, 88);
  m_logo->setAlignment(Qt::AlignCenter);
  const QString logo = QStringLiteral(":/images/telmokar-logo.svg");
  // The label has a fixed size, so a missing image leaves an empty square and the rest stays in
  // place.
  if (QFile::exists(logo)) m_logo->setPixmap(QIcon(logo).pixmap(88, 88));
  markeListe->addWidget(m_logo, 0, Qt::AlignHCenter);
  auto *zeilen = new QVBoxLayout;
  zeilen->setSpacing(1);
  m_wortmarke1 = label(QStringLiteral("TELMOKAR"), 28, true, marke);
  m_wortmarke2 = label(QStringLiteral("Tools"), 24, true, marke);
  m_wortmarke3 = label(QStringLiteral("MODULARE SOFTWARE"), 8, true, marke);
  for (QLabel *l : {m_wortmarke1, m_wortmarke2, m_wortmarke3}) {
    l->setAlignment(Qt::AlignHCenter);
    zeilen->addWidget(l);
  }
  QFont gesperrt = m_wortmarke3->font();
  gesperrt.setLetterSpacing(QFont::AbsoluteSpacing, 1.55);
  m_wortmarke3->setFont(gesperrt);
  QFont eng = m_wortmarke1->font();
  eng.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  m_wortmarke1->setFont(eng);
  markeListe->addLayout(zeilen);
  liste->addWidget(marke);
  liste->addSpacing(28);

  m_titel = label(QStringLiteral("Anmelden"), 26, true, spalte);
  m_titel->setAlignment(Qt::AlignHCenter);
  m_untertitel = new QLabel(QStringLiteral("Melde dich mit deinem TELMOKAR-Zugang an."), spalte);
  m_untertitel->setAlignment(Qt::AlignHCenter);
  m_untertitel->setWordWrap(true);
  liste->addWidget(m_titel);
  liste->addSpacing(6);
  liste->addWidget(m_untertitel);
  liste->addSpacing(22);

  m_karte = new QFrame(spalte);
  m_karte->setObjectName(QStringLiteral("anmeldenKarte"));
  auto *karte = columnLayout(m_karte, 16, {20, 20, 20, 20});

  const auto feldZeile = [this, karte](const QString &titel, QLabel *&titelLabel, QFrame *&box,
                                       QLineEdit *&feld) {
    auto *zeile = new QWidget(m_karte);
    auto *stapel = columnLayout(zeile, 8);
    titelLabel = label(titel, 0, true, zeile);
    box = feldBox(zeile);
    feld = new QLineEdit(box);
    feld->setFrame(false);
    feld->setMinimumHeight(24);
    feld->setAccessibleName(titel);
    box->layout()->addWidget(feld);
    stapel->addWidget(titelLabel);
    stapel->addWidget(box);
    karte->addWidget(zeile);
  };
  feldZeile(QStringLiteral("E-Mail-Adresse"), m_emailTitel, m_emailBox, m_email);
  feldZeile(QStringLiteral("Passwort"), m_passwortTitel, m_passwortBox, m_passwort);
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
  m_passwort->setEchoMode(QLineEdit::Password);
  m_passwort->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText);

  m_sichtbar = new QToolButton(m_passwortBox);
  m_sichtbar->setFixedSize(36, 36);
  m_sichtbar->setAutoRaise(true);
  m_sichtbar->setCursor(Qt::PointingHandCursor);
  m_passwortBox->layout()->addWidget(m_sichtbar);
  connect(m_sichtbar, &QToolButton::clicked, this, [this] {
    m_passwortSichtbar = !m_passwortSichtbar;
    m_passwort->setEchoMode(m_passwortSichtbar ? QLineEdit::Normal : QLineEdit::Password);
    aktualisieren();
  });

  m_fehlerBereich = new QWidget(m_karte);
  auto *fehlerReihe = rowLayout(m_fehlerBereich, 6);
  m_fehlerSymbol = new QLabel(m_fehlerBereich);
  m_fehlerSymbol->setAlignment(Qt::AlignTop);
  m_fehlerZeile = new QLabel(m_fehlerBereich);
  m_fehlerZeile->setWordWrap(true);
  // A QLabel otherwise guesses whether its text is rich text; with this, a message appears exactly
  // as it was received.
  m_fehlerZeile->setTextFormat(Qt::PlainText);
  fehlerReihe->addWidget(m_fehlerSymbol);
  fehlerReihe->addWidget(m_fehlerZeile, 1);
  karte->addWidget(m_fehlerBereich);

  m_knopf = new FleetLoginDruck(m_karte);
  m_knopf->setObjectName(QStringLiteral("passwort-anmelden"));
  m_knopf->setAccessibleName(QStringLiteral("Anmelden"));
  m_knopf->setDefault(true);
  m_knopf->setAutoDefault(true);
  m_knopf->setLaeuft(false);
  karte->addWidget(m_knopf);
  liste->addWidget(m_karte);

  m_fussnote = new QLabel(
      QStringLiteral("Gespeichert wird nur eine Sitzung im Schlüsselbund dieses Geräts, nie dein "
                     "Passwort."),
      spalte);
  m_fussnote->setWordWrap(true);
  m_fussnote->setAlignment(Qt::AlignHCenter);
  m_fussnote->setContentsMargins(8, 0, 8, 0);
  liste->addSpacing(18);
  liste->addWidget(m_fussnote);
  liste->addStretch();
  liste->addSpacing(44);

  // Return in the address field only moves on; the attempt starts from the password field.
  connect(m_email, &QLineEdit::returnPressed, m_passwort, [this] { m_passwort->setFocus(); });
  connect(m_passwort, &QLineEdit::returnPressed, this, &AnmeldenView::anmelden);
  connect(m_knopf, &QPushButton::clicked, this, &AnmeldenView::anmelden);
  connect(m_email, &QLineEdit::textChanged, this, &AnmeldenView::aktualisieren);
  connect(m_passwort, &QLineEdit::textChanged, this, &AnmeldenView::aktualisieren);
  // Titles and borders follow the keyboard focus.
  m_focusConnection =
      connect(qApp, &QApplication::focusChanged, this, &AnmeldenView::aktualisieren);

  farbenSetzen();
  aktualisieren();
}

// The base class takes down the children and may move the focus while doing so. Without this,
// focusChanged could still call aktualisieren when the members of this class are already gone.
AnmeldenView::~AnmeldenView() {
  disconnect(m_focusConnection);
}

// An address of spaces and tabs alone counts as empty, while a password of one space is accepted,
// since spaces can belong to a password.
bool AnmeldenView::kannAnmelden() const {
  return !platform::trimmedSpacesAndTabs(m_email->text()).isEmpty() &&
         !m_passwort->text().isEmpty();
}

void AnmeldenView::anmelden() {
  // The Return key gets here without regard to the button's enabled state, so the conditions are
  // tested again.
  if (!kannAnmelden() || m_laeuft || !m_anmeldung) return;
  m_laeuft = true;
  m_fehler.reset();
  aktualisieren();
  Q_EMIT laeuftChanged(true);
  ablauf(m_email->text(), m_passwort->text());
}

QCoro::Task<> AnmeldenView::ablauf(QString email, QString passwort) {
  // The request belongs to the session, so it ends even when this screen goes away first.
  QPointer<AnmeldenView> self(this);
  QPointer<ToolsAnmeldung> sitzung = m_anmeldung;
  const std::optional<ToolsAPIFehler> fehler = co_await sitzung->anmelden(email, passwort);
  if (!self) co_return;
  // Cleared after success and failure alike; the address stays. Clearing a filled field triggers
  // aktualisieren through textChanged while m_laeuft is still true, so the form unlocks only in
  // the call further down.
  m_passwort->clear();
  if (fehler) m_fehler = fehler->meldung();
  m_laeuft = false;
  aktualisieren();
  // Comes last, because a receiver may delete the view; nothing is touched afterwards.
  Q_EMIT laeuftChanged(false);
}

void AnmeldenView::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Setting the style sheets below sends change events of its own.
  if (event->type() == QEvent::PaletteChange && !m_faerbt) farbenSetzen();
}

// Writes the colours into style sheets as fixed values, which would not follow a switch between
// light and dark by themselves. m_faerbt stays set until aktualisieren is done too, since that
// sets further style sheets; without the flag, changeEvent could call back in here.
void AnmeldenView::farbenSetzen() {
  m_faerbt = true;
  const Farben f = farbenFuer(palette());
  const auto name = [](const QColor &c) { return c.name(); };
  // The first two rules find their widgets by the object names given in the constructor. The line
  // edits are transparent, so the box around them supplies the ground and the frame.
  setStyleSheet(QStringLiteral("#anmeldenHintergrund { background: %1; }"
                               "#anmeldenKarte { background: %2; border-radius: 24px; }"
                               "QLineEdit { background: transparent; color: %3;"
                               " selection-background-color: %4; border: none; }")
                    .arg(name(f.hintergrund), name(f.karte), name(f.text), name(f.akzent)));
  m_wortmarke1->setStyleSheet(QStringLiteral("color: %1;").arg(name(f.text)));
  m_wortmarke2->setStyleSheet(QStringLiteral("color: %1;").arg(name(f.akzent)));
  m_wortmarke3->setStyleSheet(QStringLiteral("color: %1;").arg(name(f.textZwei)));
  m_titel->setStyleSheet(QStringLiteral("color: %1;").arg(name(f.text)));
  m_untertitel->setStyleSheet(QStringLiteral("color: %1;").arg(name(f.textZwei)));
  m_fussnote->setStyleSheet(QStringLiteral("color: %1;").arg(name(f.textZwei)));
  aktualisieren();
  m_faerbt = false;
}

// Derives the visible state afresh from the members, so it can be called as often as needed once
// the widgets exist. Callers change m_fehler, m_laeuft or m_passwortSichtbar first.
void AnmeldenView::aktualisieren() {
  const Farben f = farbenFuer(palette());
  const bool emailFokus = m_email->hasFocus();
  const bool passwortFokus = m_passwort->hasFocus();
  // An error outranks focus for the colour, while focus decides the width: error with focus gives
  // 1.4px in the error colour, error alone 1px, focus alone 1.4px in the accent, neither no
  // border. Both boxes show an error together, as it is not tied to one field.
  const auto rahmen = [&](QFrame *box, bool fokus) {
    QString rand = QStringLiteral("none");
    if (m_fehler)
      rand = QStringLiteral("%1px solid %2").arg(fokus ? 1.4 : 1.0).arg(f.fehler.name());
    else if (fokus)
      rand = QStringLiteral("1.4px solid %1").arg(f.akzent.name());
    box->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 18px; border: %2; }")
                           .arg(f.feld.name(), rand));
    box->setProperty("fehlerRahmen", bool(m_fehler));
  };
  rahmen(m_emailBox, emailFokus);
  rahmen(m_passwortBox, passwortFokus);
  m_emailTitel->setStyleSheet(
      QStringLiteral("color: %1;").arg((emailFokus ? f.akzent : f.textZwei).name()));
  m_passwortTitel->setStyleSheet(
      QStringLiteral("color: %1;").arg((passwortFokus ? f.akzent : f.textZwei).name()));

  m_email->setEnabled(!m_laeuft);
  m_passwort->setEnabled(!m_laeuft);
  m_knopf->setEnabled(kannAnmelden() && !m_laeuft);
  m_knopf->setLaeuft(m_laeuft);

  const QString symbol =
      m_passwortSichtbar ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.fill");
  const QString sichtbarName = m_passwortSichtbar ? QStringLiteral("Passwort verbergen")
                                                  : QStringLiteral("Passwort anzeigen");
  m_sichtbar->setAccessibleName(sichtbarName);
  m_sichtbar->setToolTip(sichtbarName);
  m_sichtbar->setIcon(Symbols::icon(symbol, f.akzent, 18));

  // A failed attempt displaces the opening hint; anmelden resets the error, so the hint is back
  // while the next attempt runs. The test is for presence, so even an empty error text takes the
  // hint's place.
  const std::optional<QString> zeile = m_fehler ? m_fehler : m_hinweis;
  m_fehlerBereich->setVisible(zeile.has_value());
  m_fehlerSymbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.circle.fill"), f.fehler,
                                            14, devicePixelRatioF()));
  m_fehlerZeile->setText(zeile.value_or(QString()));
  m_fehlerZeile->setAccessibleName(zeile.value_or(QString()));
  m_fehlerZeile->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(f.fehler.name()));
}
