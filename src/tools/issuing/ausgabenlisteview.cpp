/*
 * Shows issued tools and cases and lets the user issue, take back and correct them. laden reads
 * the issues, the open issues, the issued cases and the staff into members in three steps, and
 * inhaltBauen redraws the whole body from those members after each step. Changing the filter or
 * the employee asks the server again, while the search only narrows the issues already loaded.
 * Sheets open one at a time and lead back to laden when they succeed. Overlapping loads are told
 * apart by tickets, and only the newest one writes.
 */
#include "tools/issuing/ausgabenlisteview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/knowncount.h"
#include "designkit/macpage.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/common/ladehinweis.h"
#include "tools/common/seitenteile.h"
#include "tools/inventory/objektbildview.h"
#include "tools/issuing/ausgabeanlegenview.h"
#include "tools/issuing/ausgabekorrekturdialog.h"
#include "tools/issuing/ausgaberueckgabeview.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/issuing/dialogteile.h"
#include "tools/issuing/kofferausgabeview.h"
#include "tools/issuing/kofferrueckgabeview.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ausgabetexte;

namespace {

// No default case, so a compiler can warn when Farbe gains a value; the return below the switch
// covers a number outside the enum.
ThemeColor themaFarbe(Farbe farbe) {
  switch (farbe) {
  case Farbe::rot:
    return AppTheme::Colors::red();
  case Farbe::akzent:
    return AppTheme::Colors::accent();
  case Farbe::gruen:
    return AppTheme::Colors::green();
  case Farbe::orange:
    return AppTheme::Colors::orange();
  case Farbe::sekundaer:
    return AppTheme::Colors::secondary();
  }
  return AppTheme::Colors::secondary();
}

QLabel *text(const QString &inhalt, TextStyle stil, const ThemeColor &farbe) {
  auto *label = new QLabel(inhalt);
  label->setTextFormat(Qt::PlainText);
  label->setFont(AppTheme::textStyle(stil));
  setPaletteColor(label, QPalette::WindowText, farbe.color());
  return label;
}

// A cell's one-line text: cut with "…" when its column is too narrow.
DesignText *zellText(const QString &inhalt, TextStyle stil, const ThemeColor &farbe) {
  return zellenText(inhalt, AppTheme::textStyle(stil), farbe);
}

QWidget *mitarbeiterZelle(const Ausgabe::Person &p) {
  QList<QWidget *> teile{zellText(p.name, TextStyle::callout, AppTheme::Colors::textPrimary())};
  if (p.personalnummer)
    teile << zellText(*p.personalnummer, TextStyle::caption, AppTheme::Colors::secondary());
  return zellenStapel(teile);
}

// The due column: "ohne Frist", or the day with the relative text while it matters.
QWidget *faelligZelle(const std::optional<QString> &faellig, bool mitRelativ, bool ueberfaellig,
                      QStringList &namen) {
  const auto tag = faelligTag(faellig);
  if (!tag) {
    namen << QStringLiteral("ohne Frist");
    return zellText(QStringLiteral("ohne Frist"), TextStyle::callout,
                    AppTheme::Colors::secondary());
  }
  // The column's texts also go into `namen`, in reading order, for the row's accessible name. An
  // open issue adds two entries, for example "fällig 05.03.2025" and the relative text; a finished
  // one only the first.
  const QString datum = tag->toString(QStringLiteral("dd.MM.yyyy"));
  namen << QStringLiteral("fällig ") + datum;
  QList<QWidget *> teile{zellText(datum, TextStyle::callout, AppTheme::Colors::textPrimary())};
  if (mitRelativ) {
    const QString relativ = faelligText(*tag, QDateTime::currentDateTime());
    namen << relativ;
    // Red follows the `ueberfaellig` flag handed in; it is not worked out from the date here.
    teile << zellText(relativ, TextStyle::caption,
                      ueberfaellig ? AppTheme::Colors::red() : AppTheme::Colors::secondary());
  }
  return zellenStapel(teile);
}

// A table row: the columns side by side, a blank end cell, one accessible element by its texts.
class TabellenZeile : public QWidget {
public:
  TabellenZeile() { m_row = rowLayout(this, 0, {16, 10, 16, 10}); }
  // Columns are added left to right and must match the order and widths of the table's header. The
  // last one is remembered for abschliessen.
  void spalte(QWidget *zelle, std::optional<double> breite) {
    m_letzte = tabellenSpalte(m_row, zelle, breite);
  }
  // Call once, after the last spalte: it trims the cell remembered there, adds the blank end and
  // makes the row a Tab stop read as one text.
  void abschliessen(const QStringList &namen) {
    // Nothing follows the last column but the row's end.
    if (m_letzte) m_letzte->layout()->setContentsMargins(0, 0, 0, 0);
    auto *ende = new QWidget;
    ende->setFixedWidth(16);
    m_row->addWidget(ende);
    setAccessibleName(namen.join(QStringLiteral(", ")));
    setFocusPolicy(Qt::TabFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DesignPaint::strokeInside(painter, rect(), 4, AppTheme::Colors::accent().color(), 2);
  }
  void focusInEvent(QFocusEvent *e) override {
    QWidget::focusInEvent(e);
    update();
  }
  void focusOutEvent(QFocusEvent *e) override {
    QWidget::focusOutEvent(e);
    update();
  }

private:
  QHBoxLayout *m_row;
  QWidget *m_letzte = nullptr;
};

// The case symbol in its tinted square.
class KofferSymbol : public QWidget {
public:
  KofferSymbol() { setFixedSize(32, 32); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor grund = AppTheme::Colors::accent().color();
    // A faint tint, 12 % of the accent colour, so the full-strength symbol stands out on it.
    grund.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grund);
    painter.drawRoundedRect(rect(), 8, 8);
    DesignPaint::drawSymbol(painter, rect(), QStringLiteral("case"),
                            AppTheme::Colors::accent().color(), 16);
  }
};

// The columns both tables share; the rest of the width goes to the tool or case name.
constexpr double kMitarbeiterBreite = 210;
// With the employee column the fixed columns take 210 + 160 + 170 + 140 + 210 = 890. Header and
// rows read the same constants, which keeps them in line.
constexpr double kAusgegebenBreite = 160;
constexpr double kFaelligBreite = 170;
constexpr double kStatusBreite = 140;
constexpr double kAktionenBreite = 210;

// An empty width marks the column that takes what is left. The order is that of the spalte calls
// in kofferTabelle, so a column added here needs its cell there. The list is built once and
// shared, hence the const reference.
const QList<MacSpalte> &kofferSpalten() {
  static const QList<MacSpalte> spalten{{QStringLiteral("Koffer"), std::nullopt},
                                        {QStringLiteral("Mitarbeiter"), kMitarbeiterBreite},
                                        {QStringLiteral("Ausgegeben"), kAusgegebenBreite},
                                        {QStringLiteral("Fällig"), kFaelligBreite},
                                        {QStringLiteral("Teile offen"), kStatusBreite},
                                        {QStringLiteral("Aktionen"), kAktionenBreite}};
  return spalten;
}

const QList<MacSpalte> &ausgabenSpalten() {
  static const QList<MacSpalte> spalten{{QStringLiteral("Werkzeug"), std::nullopt},
                                        {QStringLiteral("Mitarbeiter"), kMitarbeiterBreite},
                                        {QStringLiteral("Ausgegeben"), kAusgegebenBreite},
                                        {QStringLiteral("Fällig"), kFaelligBreite},
                                        {QStringLiteral("Status"), kStatusBreite},
                                        {QStringLiteral("Aktionen"), kAktionenBreite}};
  return spalten;
}

} // namespace

AusgabenListeView::AusgabenListeView(ToolsAnmeldung &anmeldung, QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung), m_spalte(new QVBoxLayout(this)),
      m_scroll(new QScrollArea) {
  setObjectName(QStringLiteral("AusgabenListeView"));
  setAccessibleName(QStringLiteral("Ausgabe/Rückgabe"));
  m_spalte->setContentsMargins(0, 0, 0, 0);
  m_spalte->setSpacing(0);
  listenRollbereich(m_scroll, QStringLiteral("Ausgaben und ausgegebene Koffer"));
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  kopfBauen();
  // bannerBauen swaps the old banner for a new one, so an empty widget must stand in the layout
  // before its first call.
  m_banner = new QWidget;
  m_spalte->addWidget(m_banner);
  bannerBauen();
  m_spalte->addWidget(m_scroll, 1);
  inhaltBauen();
  // Header actions and row menus follow the rights of the signed-in account.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    // Only the widgets are rebuilt; a change of the sign-in state sends no load from here.
    kopfBauen();
    inhaltBauen();
  });
}

bool AusgabenListeView::darfVerwalten() const {
  return dialogteile::darfVerwalten(m_anmeldung);
}

QList<Ausgabe> AusgabenListeView::angezeigteAusgaben() const {
  return ausgabetexte::angezeigteAusgaben(m_ausgaben, m_suche);
}

// Counts in the open list, not in the filtered one, so the number stays put when the filter or the
// employee changes.
qsizetype AusgabenListeView::ueberfaelligAnzahl() const {
  return std::count_if(m_offene.cbegin(), m_offene.cend(),
                       [](const Ausgabe &a) { return a.ueberfaellig; });
}

QString AusgabenListeView::zusammenfassungText() const {
  return zusammenfassungZeile().klartext();
}

// With four open issues a reload keeps showing 4, as the list is not empty. With none, the 0 turns
// unknown while the reload runs and returns once it has finished.
bool AusgabenListeView::offeneBekannt() const {
  // Unknown until a list has arrived; an empty answer is a true 0.
  return m_zustand.art == Zustand::Art::fertig || !m_offene.isEmpty();
}

// Builds the one line used both for the label and as plain text. With 12 open and 3 overdue issues
// it reads "12 offene Ausgaben · 3 überfällig", with the 3 in red; at 0 overdue the number keeps
// the primary colour.
KopfZusammenfassung AusgabenListeView::zusammenfassungZeile() const {
  const bool bekannt = offeneBekannt();
  const qsizetype ueberfaellig = ueberfaelligAnzahl();
  const QColor primaer = AppTheme::Colors::textPrimary().color();
  KopfZusammenfassung zeile;
  zeile.zahl(bekannt ? std::optional<qint64>(m_offene.size()) : std::nullopt, primaer)
      .text(QStringLiteral(" offene Ausgaben · "))
      .zahl(bekannt ? std::optional<qint64>(ueberfaellig) : std::nullopt,
            ueberfaellig > 0 ? AppTheme::Colors::red().color() : primaer)
      .text(QStringLiteral(" überfällig"));
  return zeile;
}

// Builds a fresh header and puts it in place of m_kopf, because the actions depend on the
// account's rights. m_zusammenfassung has to exist before listenKopf receives it, and is filled at
// the end.
void AusgabenListeView::kopfBauen() {
  QPointer<AusgabenListeView> self(this);
  m_zusammenfassung = new QLabel;
  m_zusammenfassung->setFont(AppTheme::textStyle(TextStyle::subheadline));
  m_zusammenfassung->setTextFormat(Qt::RichText);
  QList<QWidget *> aktionen;
  if (darfVerwalten()) {
    aktionen << new MacNebenaktion(QStringLiteral("Koffer ausgeben"), QStringLiteral("case"),
                                   [self] {
                                     if (self) self->kofferAusgebenOeffnen();
                                   });
    aktionen << new MacHauptaktion(QStringLiteral("Werkzeug ausgeben"),
                                   QStringLiteral("arrow.up.forward.circle"), [self] {
                                     if (self) self->werkzeugAusgebenOeffnen();
                                   });
  }
  const QString suchHinweis = QStringLiteral("Werkzeug, Mitarbeiter, Personalnr.");
  auto *kopf = listenKopf(
      this,
      {QStringLiteral("Ausgabe/Rückgabe"), m_zusammenfassung, suchHinweis, suchHinweis, aktionen},
      [this] { return m_suche; }, [this](const QString &text) { setSuche(text); },
      [this] { laden(); });
  kopfEinsetzen(m_spalte, m_kopf, kopf);
  m_kopf = kopf;
  zusammenfassungAktualisieren();
}

// Writes into the existing label, so a finished load updates the counts without replacing the
// header and its search field.
void AusgabenListeView::zusammenfassungAktualisieren() {
  zusammenfassungZeile().anzeigen(m_zusammenfassung);
}

void AusgabenListeView::setMeldung(std::optional<QString> meldung) {
  m_meldung = std::move(meldung);
  bannerBauen();
}

// Without a message an empty hidden widget takes the place, so m_banner always has a slot in the
// layout for the next swap.
void AusgabenListeView::bannerBauen() {
  auto *banner = new QWidget;
  if (m_meldung) {
    banner->setObjectName(QStringLiteral("ergebnisMeldung"));
    banner->setAutoFillBackground(true);
    QColor grund = AppTheme::Colors::green().color();
    grund.setAlphaF(0.08);
    setPaletteColor(banner, QPalette::Window, grund);
    auto *row = rowLayout(banner, 8, {24, 8, 24, 8});
    auto *symbol = Symbols::label(QStringLiteral("checkmark.circle.fill"),
                                  AppTheme::Colors::green().color(), 16);
    symbol->setAccessibleName(QStringLiteral("Erfolg"));
    row->addWidget(symbol);
    row->addWidget(text(*m_meldung, TextStyle::callout, AppTheme::Colors::textPrimary()), 1);
    QPointer<AusgabenListeView> self(this);
    auto *schliessen = new QToolButton;
    schliessen->setAutoRaise(true);
    schliessen->setIcon(
        QIcon(Symbols::pixmap(QStringLiteral("xmark"), AppTheme::Colors::secondary().color(), 12)));
    schliessen->setAccessibleName(QStringLiteral("Hinweis schließen"));
    schliessen->setToolTip(QStringLiteral("Hinweis schließen"));
    connect(schliessen, &QToolButton::clicked, this, [self] {
      if (self) self->setMeldung(std::nullopt);
    });
    row->addWidget(schliessen);
    banner->setAccessibleName(*m_meldung);
  } else {
    banner->hide();
  }
  m_spalte->replaceWidget(m_banner, banner);
  m_banner->hide();
  // The click on the close button comes from inside this banner; deleteLater keeps the button
  // alive until its signal handler has returned.
  m_banner->deleteLater();
  m_banner = banner;
}

void AusgabenListeView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, such as restoring a minimised window, and
  // starts no load; being shown by the application does.
  if (!event->spontaneous()) laden();
}

// The member is set first, as laden takes its copy of the filter when it starts. Picking the
// current filter again sends nothing.
void AusgabenListeView::setFilter(AusgabeFilter filter) {
  if (filter == m_filter) return;
  m_filter = filter;
  inhaltBauen();
  laden();
}

// An empty id means all employees. The id narrows the issues and the cases, while the open list
// behind the counts is read without it.
void AusgabenListeView::setMitarbeiterFilter(std::optional<qint64> id) {
  if (id == m_mitarbeiterFilter) return;
  m_mitarbeiterFilter = id;
  inhaltBauen();
  laden();
}

// Filters the loaded issues on the client, so typing sends no request. The case table does not use
// the search.
void AusgabenListeView::setSuche(const QString &suche) {
  if (suche == m_suche) return;
  m_suche = suche;
  inhaltBauen();
}

// Reads in three steps: the issues together with the open list, then the cases, then the staff.
// Session and page may both go during an await; for the issues and the cases the page is tested
// last, so an expired sign-in takes effect even without it.
QCoro::Task<> AusgabenListeView::laden() {
  // Loads overlap (quick filter changes); only the newest may set the lists and the state.
  const LoadTickets::Ticket ticket = m_tickets.draw();
  // Rows already loaded stay on screen during the reload; inhaltBauen shows the loading text only
  // when there are none.
  m_zustand = {Zustand::Art::laedt, {}};
  inhaltBauen();
  QPointer<AusgabenListeView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const ToolsAPI api = anmeldung->api(toolsToken());
  // Copies from the start of this load, so a filter changed during an await cannot mix two
  // selections in one load.
  const AusgabeFilter filter = m_filter;
  const std::optional<qint64> mitarbeiterID = m_mitarbeiterFilter;
  const AusgabeFilter offen = AusgabeFilter::offen;
  // B is owned by a holder of its own, so a failed A can cancel it.
  QPointer<QObject> bHalter = new QObject(anmeldung.data());
  const ToolsAPI apiB = api.mitBesitzer(bHalter);
  // With the open filter and no employee chosen, A asks what B asks: it is sent once.
  const bool einmal = filter == offen && !mitarbeiterID;
  auto anfrageA = api.ausgaben(filter, mitarbeiterID);
  std::optional<decltype(anfrageA)> anfrageB;
  // Sent before A is awaited, so the two requests run side by side.
  if (!einmal) anfrageB.emplace(apiB.ausgaben(offen));
  const auto a = co_await std::move(anfrageA);
  if (!anmeldung) co_return;
  // After a failed A the holder is deleted before B is awaited; otherwise it lives until B has
  // answered. As a child of the session object it also goes when the session goes.
  if (!a) delete bHalter.data();
  auto b = a;
  if (anfrageB) b = co_await std::move(*anfrageB);
  if (!anmeldung) co_return;
  delete bHalter.data();
  std::optional<ToolsAPIFehler> fehler;
  // A's error comes first: after a failed A the holder of B is gone, so B's own result says
  // nothing of use.
  if (!a)
    fehler = a.error();
  else if (!b)
    fehler = b.error();
  // An expired sign-in ends the load here: the lists keep their values and nothing more is sent.
  if (fehler && anmeldung->expireOnRefusal(*fehler)) co_return;
  if (!self) co_return;
  const bool neueste = m_tickets.isNewest(ticket);
  if (neueste) {
    if (a) m_ausgaben = *a;
    // If A arrives and B fails, m_ausgaben is new, m_offene keeps its last value and the state
    // carries B's message. If A fails, neither list is touched.
    if (b && a) m_offene = *b;
    m_zustand = fehler ? Zustand{Zustand::Art::fehler, fehler->meldung()}
                       : Zustand{Zustand::Art::fertig, {}};
    zusammenfassungAktualisieren();
    inhaltBauen();
  }
  // An older load still asks for the cases and the staff but writes neither. The cases follow the
  // employee, not the status filter.
  auto kofferLesen = api.kofferAusgaben(mitarbeiterID);
  const auto koffer = co_await std::move(kofferLesen);
  if (!anmeldung) co_return;
  if (!koffer && anmeldung->expireOnRefusal(koffer.error())) co_return;
  if (!self) co_return;
  if (m_tickets.isNewest(ticket)) {
    // A failed list is no empty one: the card stays with the reason and the last list.
    if (koffer) {
      m_ausgegebeneKoffer = *koffer;
      m_kofferFehler.reset();
    } else {
      m_kofferFehler = koffer.error().meldung();
    }
    inhaltBauen();
  }
  auto staffLesen = api.mitarbeiterAuswahl();
  const auto staff = co_await std::move(staffLesen);
  if (!anmeldung) co_return;
  if (!self) co_return;
  if (m_tickets.isNewest(ticket)) {
    // A failed staff read keeps the last list of names and is not reported.
    if (staff) m_mitarbeiter = *staff;
    inhaltBauen();
    // Sent only by the newest load that got this far, also when one of its lists failed; a load
    // cut short by an expired sign-in sends nothing.
    Q_EMIT geladen();
  }
}

// Builds the body anew from the members, so they must be set before the call. With no issues
// loaded, a running or failed load takes the whole body and the case table is left out too; a
// finished but empty answer goes on to the tables.
void AusgabenListeView::inhaltBauen() {
  QPointer<AusgabenListeView> self(this);
  auto *inhalt = new QWidget;
  inhalt->setObjectName(QStringLiteral("ausgabenInhalt"));
  auto *column = columnLayout(inhalt, 16, {24, 24, 24, 24});
  // The old combo box goes with the old body, and only filterLeiste sets the pointer again; in the
  // loading and error views it stays null.
  m_mitarbeiterAuswahl = nullptr;
  if (m_zustand.art == Zustand::Art::laedt && m_ausgaben.isEmpty()) {
    column->addWidget(ladeHinweis(QStringLiteral("Ausgaben werden geladen …"), 300));
  } else if (m_zustand.art == Zustand::Art::fehler && m_ausgaben.isEmpty()) {
    auto *leer =
        ladeFehlerZustand(QStringLiteral("Ausgaben nicht verfügbar"), m_zustand.text, [self] {
          if (self) self->laden();
        });
    leer->setAccessibleName(QStringLiteral("Ausgaben nicht verfügbar: ") + m_zustand.text);
    column->addWidget(leer);
  } else {
    // kofferTabelle relies on this test: without an error it reads the last case, so there must be
    // one.
    if (!m_ausgegebeneKoffer.isEmpty() || m_kofferFehler) column->addWidget(kofferTabelle());
    column->addWidget(ausgabenTabelle());
  }
  column->addStretch(1);
  m_inhalt = inhalt;
  inhaltTauschen(m_scroll, inhalt);
}

// `ziel` is copied into the actions, so they keep their issue even if a reload replaces the lists.
// The row's name goes into the description because these buttons all share one name.
QWidget *AusgabenListeView::korrekturMenue(const AusgabeKorrektur::Ziel &ziel,
                                           const QString &zeilenName) {
  QPointer<AusgabenListeView> self(this);
  auto *knopf = new QToolButton;
  knopf->setText(QStringLiteral("Ändern"));
  knopf->setAccessibleName(QStringLiteral("Ändern"));
  knopf->setAccessibleDescription(zeilenName);
  knopf->setToolTip(QStringLiteral("Rückgabedatum ändern oder fehlerhafte Ausgabe stornieren"));
  knopf->setPopupMode(QToolButton::InstantPopup);
  knopf->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto *menue = new QMenu(knopf);
  menue->setAccessibleName(QStringLiteral("Ändern"));
  QAction *datum = menue->addAction(QStringLiteral("Rückgabedatum ändern …"));
  connect(datum, &QAction::triggered, this, [self, ziel] {
    if (self) self->korrekturOeffnen(ziel, AusgabeKorrektur::Art::faelligkeit);
  });
  QAction *storno = menue->addAction(QStringLiteral("Ausgabe stornieren …"));
  storno->setIcon(
      QIcon(Symbols::pixmap(QStringLiteral("trash"), AppTheme::Colors::red().color(), 14)));
  connect(storno, &QAction::triggered, this, [self, ziel] {
    if (self) self->korrekturOeffnen(ziel, AusgabeKorrektur::Art::storno);
  });
  knopf->setMenu(menue);
  return knopf;
}

// Three outcomes: an error without a list gives a card with the reason and an unknown count; an
// error with an older list puts a notice above its rows; otherwise the rows stand alone.
QWidget *AusgabenListeView::kofferTabelle() {
  QPointer<AusgabenListeView> self(this);
  auto *zeilen = new QWidget;
  auto *column = columnLayout(zeilen, 0);
  auto neuLaden = [self] {
    if (self) self->laden();
  };
  const QString titel = QStringLiteral("Ausgegebene Koffer");
  const bool bekannt = !m_ausgegebeneKoffer.isEmpty() || !m_kofferFehler;
  const QString zaehler =
      countText(knownCount(bekannt, m_ausgegebeneKoffer.size())) + QStringLiteral(" offen");
  if (!bekannt) {
    auto *fehler = ladeFehlerZustand(QStringLiteral("Ausgegebene Koffer nicht verfügbar"),
                                     *m_kofferFehler, neuLaden, 160);
    fehler->setObjectName(QStringLiteral("kofferFehler"));
    column->addWidget(fehler);
    return new MacTabellenKarte(titel, zaehler, kofferSpalten(), true, zeilen);
  }
  if (m_kofferFehler) {
    // The rows below are the last list that came.
    auto *zeile = new LadeFehlerZeile(titel, neuLaden);
    zeile->setObjectName(QStringLiteral("kofferFehler"));
    zeile->setContentsMargins(16, 8, 16, 8);
    zeile->setFehler(QStringLiteral("Nicht aktualisiert: ") + *m_kofferFehler);
    column->addWidget(zeile);
    column->addWidget(trennlinie(0));
  }
  // Past this point the list holds at least one case: without an error the caller makes sure of
  // it, and an empty list with an error has returned above.
  const qint64 letzteID = m_ausgegebeneKoffer.last().id;
  for (const AusgegebenerKoffer &k : m_ausgegebeneKoffer) {
    auto *zeile = new TabellenZeile;
    zeile->setObjectName(QStringLiteral("KofferZeile"));
    QStringList namen{k.koffer.name,
                      ausgabetexte::personText(k.mitarbeiter.name, k.mitarbeiter.personalnummer)};
    auto *kofferZelle = new QWidget;
    auto *row = rowLayout(kofferZelle, 10);
    row->addWidget(new KofferSymbol);
    row->addWidget(zellenText(k.koffer.name, AppTheme::systemFont(14, QFont::DemiBold),
                              AppTheme::Colors::textPrimary()),
                   1);
    zeile->spalte(kofferZelle, std::nullopt);
    zeile->spalte(mitarbeiterZelle(k.mitarbeiter), kMitarbeiterBreite);
    const QString zeit = zeitpunktText(k.ausgegebenAm);
    namen << QStringLiteral("ausgegeben ") + zeit;
    zeile->spalte(zellText(zeit, TextStyle::callout, AppTheme::Colors::textPrimary()),
                  kAusgegebenBreite);
    zeile->spalte(faelligZelle(k.faelligAm, true, k.ueberfaellig, namen), kFaelligBreite);
    const QString teile = teileOffenText(k);
    namen << teile;
    zeile->spalte(
        statusZelle(teile, k.ueberfaellig ? AppTheme::Colors::red() : AppTheme::Colors::accent()),
        kStatusBreite);
    auto *aktionen = new QWidget;
    auto *aktionRow = rowLayout(aktionen, 4);
    auto *zurueck = new MacNebenaktion(QStringLiteral("Zurücknehmen"),
                                       QStringLiteral("arrow.down.backward.circle"), [self, k] {
                                         // The row's case is copied into the action, as the list
                                         // may be replaced before the click.
                                         if (self) self->kofferZurueckOeffnen(k);
                                       });
    zurueck->setToolTip(QStringLiteral("Koffer zurücknehmen und jedes Werkzeug kontrollieren"));
    zurueck->setAccessibleDescription(k.koffer.name);
    aktionRow->addWidget(zurueck, 0, Qt::AlignVCenter);
    // Taking back asks for no right here; correcting needs the right to manage. The `true` marks
    // the target as a case, so the sheet sends it as one.
    if (darfVerwalten())
      aktionRow->addWidget(korrekturMenue({k.id, true, k.koffer.name, k.faelligAm}, k.koffer.name),
                           0, Qt::AlignVCenter);
    aktionRow->addStretch(1);
    zeile->spalte(aktionen, kAktionenBreite);
    zeile->abschliessen(namen);
    column->addWidget(zeile);
    // A line between rows, none after the last; ids are compared, so they have to be unique in the
    // list.
    if (k.id != letzteID) column->addWidget(trennlinie(16));
  }
  return new MacTabellenKarte(titel, zaehler, kofferSpalten(), true, zeilen);
}

QWidget *AusgabenListeView::filterLeiste() {
  QPointer<AusgabenListeView> self(this);
  // The first two counts come from the open list for all employees, so they do not move with the
  // selection. Finished issues and the full list show no count of their own.
  const QList<QPair<AusgabeFilter, QString>> filter{
      {AusgabeFilter::offen,
       QStringLiteral("Offen ") + countText(knownCount(offeneBekannt(), m_offene.size()))},
      {AusgabeFilter::ueberfaellig,
       QStringLiteral("Überfällig ") +
           countText(knownCount(offeneBekannt(), ueberfaelligAnzahl()))},
      {AusgabeFilter::abgeschlossen, QStringLiteral("Abgeschlossen")},
      {AusgabeFilter::alle, QStringLiteral("Alle")}};
  QList<QWidget *> chips;
  for (const auto &[wert, titel] : filter) {
    auto *chip = new TelmokarFilterChip(titel, wert == m_filter, [self, f = wert] {
      if (self) self->setFilter(f);
    });
    chip->setAccessibleName(titel);
    chips << chip;
  }
  auto *auswahl = new QComboBox;
  auswahl->setFixedWidth(220);
  auswahl->setAccessibleName(QStringLiteral("Mitarbeiter"));
  // This entry has no data; its invalid QVariant is what later becomes the empty filter.
  auswahl->addItem(QStringLiteral("Alle Mitarbeiter"));
  for (const auto &[id, name] : mitarbeiterOptionen(m_mitarbeiter, m_offene, m_ausgaben))
    auswahl->addItem(name, id);
  if (m_mitarbeiterFilter) {
    const int index = auswahl->findData(*m_mitarbeiterFilter);
    if (index >= 0) auswahl->setCurrentIndex(index);
  }
  // Connected last: the first addItem already changes the current index. With a filter set, that
  // would reach setMitarbeiterFilter as "all employees", clear the filter and start a load.
  connect(auswahl, &QComboBox::currentIndexChanged, this, [self, auswahl] {
    if (!self) return;
    const QVariant id = auswahl->currentData();
    self->setMitarbeiterFilter(id.isValid() ? std::optional<qint64>(id.toLongLong())
                                            : std::nullopt);
  });
  m_mitarbeiterAuswahl = auswahl;
  return filterChipLeiste(chips, auswahl);
}

// Shows what is left after the search, and the card's count covers the same rows. With none, an
// empty state explains it; the filter bar stays, so the selection can be changed back.
QWidget *AusgabenListeView::ausgabenTabelle() {
  QPointer<AusgabenListeView> self(this);
  const QList<Ausgabe> sichtbar = angezeigteAusgaben();
  auto *zeilen = new QWidget;
  auto *column = columnLayout(zeilen, 0);
  if (sichtbar.isEmpty()) {
    const QString beschreibung =
        leerText(m_suche, m_mitarbeiterFilter.has_value(), darfVerwalten());
    auto *leer = new TelmokarEmptyState(leerTitel(m_filter), beschreibung,
                                        QStringLiteral("arrow.left.arrow.right"));
    leer->setMinimumHeight(220);
    leer->setAccessibleName(leerTitel(m_filter) + QStringLiteral(": ") + beschreibung);
    column->addWidget(leer);
  }
  const qint64 letzteID = sichtbar.isEmpty() ? -1 : sichtbar.last().id;
  for (const Ausgabe &a : sichtbar) {
    auto *zeile = new TabellenZeile;
    zeile->setObjectName(QStringLiteral("AusgabeZeile"));
    const QString detail = detailZeile(a);
    QStringList namen{a.werkzeug.name, detail,
                      ausgabetexte::personText(a.mitarbeiter.name, a.mitarbeiter.personalnummer)};
    auto *name = zellenText(a.werkzeug.name, AppTheme::systemFont(14, QFont::DemiBold),
                            AppTheme::Colors::textPrimary());
    zeile->spalte(bildZelle(new WerkzeugBildView(a.werkzeug.id, ObjektBildView::Groesse::vorschau,
                                                 m_anmeldung),
                            zellenStapel({name, zellText(detail, TextStyle::caption,
                                                         AppTheme::Colors::secondary())})),
                  std::nullopt);
    zeile->spalte(mitarbeiterZelle(a.mitarbeiter), kMitarbeiterBreite);
    const QString zeit = zeitpunktText(a.ausgegebenAm);
    namen << QStringLiteral("ausgegeben ") + zeit;
    QList<QWidget *> ausgegeben{
        zellText(zeit, TextStyle::callout, AppTheme::Colors::textPrimary())};
    if (a.ausgegebenVon) {
      ausgegeben << zellText(QStringLiteral("von ") + *a.ausgegebenVon, TextStyle::caption,
                             AppTheme::Colors::secondary());
      namen << QStringLiteral("von ") + *a.ausgegebenVon;
    }
    zeile->spalte(zellenStapel(ausgegeben), kAusgegebenBreite);
    const bool offen = a.status == Ausgabe::Status::offen;
    zeile->spalte(faelligZelle(a.faelligAm, offen, a.ueberfaellig, namen), kFaelligBreite);
    const StatusText st = status(a);
    namen << st.text;
    zeile->spalte(statusZelle(st.text, themaFarbe(st.farbe)), kStatusBreite);
    auto *aktionen = new QWidget;
    auto *aktionRow = rowLayout(aktionen, 4);
    if (offen) {
      auto *zurueck = new MacNebenaktion(QStringLiteral("Zurücknehmen"),
                                         QStringLiteral("arrow.down.backward.circle"), [self, a] {
                                           if (self) self->zuruecknehmenOeffnen(a);
                                         });
      zurueck->setToolTip(QStringLiteral("Rückgabe erfassen"));
      zurueck->setAccessibleDescription(a.werkzeug.name);
      aktionRow->addWidget(zurueck, 0, Qt::AlignVCenter);
      // A tool that went out as part of a case has no correction here; the case's row offers it
      // for the whole case.
      if (darfVerwalten() && !a.kofferAusgabeID)
        aktionRow->addWidget(
            korrekturMenue({a.id, false, a.werkzeug.name, a.faelligAm}, a.werkzeug.name), 0,
            Qt::AlignVCenter);
    } else if (a.status == Ausgabe::Status::storniert) {
      // Only a cancelled issue says so in the actions column; another finished one leaves it
      // empty.
      aktionRow->addWidget(
          zellText(QStringLiteral("storniert"), TextStyle::caption, AppTheme::Colors::secondary()));
    }
    aktionRow->addStretch(1);
    zeile->spalte(aktionen, kAktionenBreite);
    zeile->abschliessen(namen);
    column->addWidget(zeile);
    if (a.id != letzteID) column->addWidget(trennlinie(16));
  }
  return new MacTabellenKarte(QStringLiteral("Ausgaben"),
                              QStringLiteral("%1 angezeigt").arg(sichtbar.size()),
                              ausgabenSpalten(), true, filterLeiste(), zeilen);
}

// Gates the opening methods: while one sheet exists, none of them opens another. The members are
// not reset here, so they have to turn null by themselves when a closed sheet is deleted.
QDialog *AusgabenListeView::offenerDialog() const {
  if (m_ausgebenDialog) return m_ausgebenDialog;
  if (m_kofferDialog) return m_kofferDialog;
  if (m_zuruecknehmenDialog) return m_zuruecknehmenDialog;
  if (m_kofferZurueckDialog) return m_kofferZurueckDialog;
  if (m_korrekturDialog) return m_korrekturDialog;
  return nullptr;
}

// The notice stays through the reload, because laden does not touch m_meldung; it goes when closed
// or replaced by the next one.
void AusgabenListeView::erfolg(const QString &meldung) {
  setMeldung(meldung);
  laden();
}

// open shows the sheet without blocking, so the result comes through the callback. `self` guards
// it, since the answer may arrive after the page has gone.
void AusgabenListeView::werkzeugAusgebenOeffnen() {
  if (offenerDialog()) return;
  QPointer<AusgabenListeView> self(this);
  m_ausgebenDialog = new AusgabeAnlegenView(
      m_anmeldung,
      [self](const Ausgabe &ausgabe) {
        if (self) self->erfolg(werkzeugAusgegeben(ausgabe));
      },
      this);
  m_ausgebenDialog->open();
}

void AusgabenListeView::kofferAusgebenOeffnen() {
  if (offenerDialog()) return;
  QPointer<AusgabenListeView> self(this);
  m_kofferDialog = new KofferAusgabeView(
      m_anmeldung,
      [self](const KofferAusgabeErgebnis &ergebnis) {
        if (self) self->erfolg(kofferAusgegeben(ergebnis));
      },
      this);
  m_kofferDialog->open();
}

// The notice is written from the issue the callback receives, not from the row that was clicked.
void AusgabenListeView::zuruecknehmenOeffnen(const Ausgabe &ausgabe) {
  if (offenerDialog()) return;
  QPointer<AusgabenListeView> self(this);
  m_zuruecknehmenDialog = new AusgabeRueckgabeView(
      ausgabe, m_anmeldung,
      [self](const Ausgabe &zurueck) {
        if (self) self->erfolg(werkzeugZurueckgenommen(zurueck));
      },
      this);
  m_zuruecknehmenDialog->open();
}

void AusgabenListeView::kofferZurueckOeffnen(const AusgegebenerKoffer &koffer) {
  if (offenerDialog()) return;
  QPointer<AusgabenListeView> self(this);
  // The notice names the row the sheet was opened for, also when the answer comes late.
  m_kofferZurueckDialog = new KofferRueckgabeView(
      koffer, m_anmeldung,
      [self, koffer](const KofferRueckgabeErgebnis &ergebnis) {
        if (self) self->erfolg(kofferZurueckgenommen(koffer, ergebnis));
      },
      this);
  m_kofferZurueckDialog->open();
}

// One method for tool and case, date and cancellation; `ziel` and `art` carry the difference.
// Unlike the other sheets, a correction only reloads the list and sets no notice of its own.
void AusgabenListeView::korrekturOeffnen(AusgabeKorrektur::Ziel ziel, AusgabeKorrektur::Art art) {
  if (offenerDialog()) return;
  QPointer<AusgabenListeView> self(this);
  AusgabeKorrektur korrektur;
  korrektur.ziel = std::move(ziel);
  korrektur.art = art;
  m_korrekturDialog = new AusgabeKorrekturDialog(
      korrektur, m_anmeldung,
      [self] {
        if (self) self->laden();
      },
      this);
  m_korrekturDialog->open();
}
