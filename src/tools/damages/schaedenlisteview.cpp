/*
 * Loads the damage reports of one state filter and shows them as a table with filter chips, a
 * search and a summary in the header. Choosing a chip stores the filter and starts laden(), which
 * fetches the list, then refreshes the summary and rebuilds the content from the members. The
 * search works only on the list already loaded, through gefiltert(). Rows open the detail page and
 * the header button opens the report sheet; both are given a callback that loads the list again.
 * Callbacks hold the page through a QPointer, because they may run after it is gone.
 */
#include "tools/damages/schaedenlisteview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/macpage.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/schadendetailmac.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/damages/schadenteile.h"
#include "tools/damages/schadentexte.h"
#include "tools/model/serverdatum.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>

using namespace schadentexte;

namespace {

DesignText *zelle(const QString &inhalt, const QFont &font, ThemeColor farbe) {
  auto *t = new DesignText(inhalt, font, std::move(farbe));
  t->setLineLimit(1);
  return t;
}

// Both the person and the name are optional; if either is missing the result is empty, which the
// row shows as a dash and the search skips.
QString personName(const Schaden &schaden) {
  return schaden.mitarbeiter && schaden.mitarbeiter->name ? *schaden.mitarbeiter->name : QString();
}

// One damage of the table: a button over the whole row, read as one element.
class SchadenTabellenZeile : public ListenZeile {
public:
  explicit SchadenTabellenZeile(const Schaden &schaden)
      : ListenZeile(QStringLiteral("SchadenTabellenZeile")) {
    const QString verantwortlich =
        personName(schaden).isEmpty() ? QStringLiteral("–") : personName(schaden);
    // The spoken name gathers what the separate cells show, so the row reads as one element. A
    // report with no person and two photos ends in "Verantwortlich: –, Status: Offen, 2 Foto(s)"
    // when it is open; an empty description or photo list adds no part.
    QStringList teile{datumAnzeige(schaden.datum), schaden.titel};
    if (schaden.beschreibung && !schaden.beschreibung->isEmpty()) teile << *schaden.beschreibung;
    teile << schaden.werkzeugName << QStringLiteral("Schwere: ") + schwereText(schaden.schwere)
          << QStringLiteral("Verantwortlich: ") + verantwortlich
          << QStringLiteral("Status: ") + statusText(schaden.status);
    if (!schaden.fotos.isEmpty()) teile << QStringLiteral("%1 Foto(s)").arg(schaden.fotos.size());
    setAccessibleName(teile.join(QStringLiteral(", ")));
    setAccessibleDescription(QStringLiteral("Öffnet den Schaden mit Fotos und Verlauf"));
    setToolTip(QStringLiteral("Öffnet den Schaden mit Fotos und Verlauf"));

    const QFont ziffern = AppTheme::textStyle(TextStyle::callout);
    // The widths and order of the columns must match the headings in tabelle(): 110, flexible,
    // 200, 90, 170, 140. Changing one side alone puts cells out of line with their headings.
    spalte(zelle(datumAnzeige(schaden.datum), ziffern, AppTheme::Colors::textPrimary()), 110);
    QList<QWidget *> zeilen{zelle(schaden.titel, AppTheme::systemFont(14, QFont::DemiBold),
                                  AppTheme::Colors::textPrimary())};
    if (schaden.beschreibung && !schaden.beschreibung->isEmpty())
      zeilen << zelle(*schaden.beschreibung, AppTheme::textStyle(TextStyle::caption),
                      AppTheme::Colors::secondary());
    spalte(zellenStapel(zeilen), std::nullopt);
    spalte(zelle(schaden.werkzeugName, AppTheme::textStyle(TextStyle::callout),
                 AppTheme::Colors::textPrimary()),
           200);
    spalte(zelle(schwereText(schaden.schwere), AppTheme::textStyle(TextStyle::callout),
                 schwereFarbe(schaden.schwere)),
           90);
    spalte(zelle(verantwortlich, AppTheme::textStyle(TextStyle::callout),
                 AppTheme::Colors::textPrimary()),
           170);
    auto *statusZelle = new QWidget;
    auto *statusRow = rowLayout(statusZelle, 6);
    statusRow->addWidget(new MacStatus(statusText(schaden.status), statusFarbe(schaden.status)));
    if (!schaden.fotos.isEmpty()) {
      auto *foto = new SymbolBild(QStringLiteral("photo"), AppTheme::Colors::secondary(), 13);
      foto->setObjectName(QStringLiteral("fotoSymbol"));
      foto->setToolTip(QStringLiteral("%1 Foto(s)").arg(schaden.fotos.size()));
      // The symbol is drawn without text, so the photo count is also given as its accessible name.
      foto->setAccessibleName(foto->toolTip());
      statusRow->addWidget(foto);
    }
    statusRow->addStretch(1);
    spalte(statusZelle, 140);
    abschliessen(false);
  }
};

} // namespace

SchaedenListeView::SchaedenListeView(ToolsAnmeldung &anmeldung, QWidget *parent)
    : ListenSeite(QStringLiteral("SchaedenListeView"), QStringLiteral("Meldungen"),
                  Laden::beiJedemZeigen, parent),
      m_anmeldung(anmeldung) {
  // Called in this constructor's body, where virtual calls already reach this class's overrides;
  // from the base constructor they would not.
  aufbauen();
}

void SchaedenListeView::kopfBauen() {
  QPointer<SchaedenListeView> self(this);
  auto *melden =
      new MacHauptaktion(QStringLiteral("Schaden melden"), QStringLiteral("plus"), [self] {
        if (self) self->meldenOeffnen();
      });
  melden->setObjectName(QStringLiteral("schadenMeldenAktion"));
  melden->setAccessibleName(QStringLiteral("Schaden melden"));
  const QString suchHinweis = QStringLiteral("Schaden, Werkzeug, Mitarbeiter");
  kopfSetzen({QStringLiteral("Schäden & Mängel"), nullptr, suchHinweis, suchHinweis, {melden}},
             QStringLiteral("schaedenZusammenfassung"));
  zusammenfassungAktualisieren();
}

QString SchaedenListeView::zusammenfassung() const {
  return zusammenfassungsLabel()->accessibleName();
}

// Counts over the loaded list, not the search result, so typing a search leaves the numbers alone.
// With three open, one in progress and two done the counts are 3 and 1. Whether the list is empty
// is passed along with each number to bekannteAnzahl().
void SchaedenListeView::zusammenfassungAktualisieren() {
  qsizetype offen = 0;
  qsizetype inBearbeitung = 0;
  for (const Schaden &s : m_schaeden) {
    if (s.status == SchadenStatus::offen) ++offen;
    if (s.status == SchadenStatus::inBearbeitung) ++inBearbeitung;
  }
  const auto anzahl = [this](qsizetype n) { return bekannteAnzahl(m_schaeden.isEmpty(), n); };
  KopfZusammenfassung zeile;
  zeile.zahl(anzahl(offen), AppTheme::Colors::red().color())
      .text(QStringLiteral(" offen · "))
      .zahl(anzahl(inBearbeitung), AppTheme::Colors::orange().color())
      .text(QStringLiteral(" in Bearbeitung"));
  zeile.anzeigen(zusammenfassungsLabel());
}

QCoro::Task<> SchaedenListeView::laden() {
  // Each load draws its own ticket before waiting. If the filter changes during a request, the
  // second load holds the newer ticket and the first answer is dropped, even if it arrives last.
  const LoadTickets::Ticket ticket = tickets().draw();
  setZustand(Zustand::laedt);
  inhaltBauen();
  // The request belongs to the session; the page is looked up again after the answer.
  QPointer<SchaedenListeView> self(this);
  // A guarded copy, since the member m_anmeldung can't be read once the page is destroyed during
  // the wait.
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const SchadenFilter filter = m_filter;
  const std::optional<qint64> keinWerkzeug;
  // A named local lives in the coroutine frame, so the client object outlasts the wait for its
  // request.
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto anfrage = api.schaeden(filter, keinWerkzeug);
  const auto ergebnis = co_await std::move(anfrage);
  if (!anmeldung) co_return;
  // The page is tested first, because tickets() belongs to it. An outdated answer leaves state and
  // content untouched for the newer load to set.
  if (!self || !tickets().isNewest(ticket)) co_return;
  if (ergebnis) {
    m_schaeden = *ergebnis;
    setZustand(Zustand::fertig);
  } else {
    // On failure the earlier list stays in m_schaeden; only the state and the error text change.
    const std::optional<QString> text = anmeldung->fehlerText(ergebnis.error());
    if (!text) co_return; // signed out; the window changes to the sign-in
    setZustand(Zustand::fehler);
    m_fehler = *text;
  }
  // State, list and error text are set before these redraws read them, and the signal comes last,
  // so its receivers find the page already up to date.
  zusammenfassungAktualisieren();
  inhaltBauen();
  Q_EMIT geladen();
}

// Keeps the order of the list. A search for " BOHR " is trimmed and matches the title "Bohrer
// defekt"; one matching field is enough.
QList<Schaden> SchaedenListeView::gefiltert(const QList<Schaden> &schaeden, const QString &suche) {
  const QString text = ohneRandLeerzeichen(suche);
  if (text.isEmpty()) return schaeden;
  QList<Schaden> treffer;
  for (const Schaden &s : schaeden) {
    const bool passt = enthaeltOhneGrossKlein(s.titel, text) ||
                       (s.beschreibung && enthaeltOhneGrossKlein(*s.beschreibung, text)) ||
                       enthaeltOhneGrossKlein(s.werkzeugName, text) ||
                       (!personName(s).isEmpty() && enthaeltOhneGrossKlein(personName(s), text));
    if (passt) treffer << s;
  }
  return treffer;
}

void SchaedenListeView::setFilter(SchadenFilter filter) {
  // The filter must be stored first, as laden() copies it when it starts. The returned task is not
  // awaited: the load carries on by itself.
  m_filter = filter;
  laden();
}

// Builds the whole content anew from the current members and swaps it in. ladeStand() returns a
// widget for a loading or error display, or null when the table is to be shown.
void SchaedenListeView::inhaltBauen() {
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 0, {24, 24, 24, 24});
  QWidget *stand =
      ladeStand(m_schaeden.isEmpty(), m_fehler,
                {QStringLiteral("Schäden werden geladen …"),
                 QStringLiteral("Schäden nicht verfügbar"), 300, QStringLiteral("schaedenFehler")});
  column->addWidget(stand ? stand : tabelle());
  column->addStretch(1);
  inhaltTauschen(rollbereich(), inhalt);
}

QWidget *SchaedenListeView::chipZeile() {
  QPointer<SchaedenListeView> self(this);
  QList<QWidget *> chips;
  for (const SchadenFilter filter : alleFilter()) {
    // The filter is captured by value, since the loop variable is gone when the chip is clicked.
    auto *chip = new TelmokarFilterChip(filterText(filter), filter == m_filter, [self, filter] {
      if (self) self->setFilter(filter);
    });
    chip->setObjectName(QStringLiteral("filter-") + rohwert(filter));
    chips << chip;
  }
  return filterChipLeiste(chips);
}

QWidget *SchaedenListeView::tabelle() {
  const QList<Schaden> sichtbar = gefiltert(m_schaeden, suche());
  QPointer<SchaedenListeView> self(this);
  QList<QWidget *> zeilen;
  for (const Schaden &schaden : sichtbar) {
    // Only the id is kept for the click: the damage itself belongs to the local filtered list,
    // which ends with this function.
    const qint64 id = schaden.id;
    auto *zeile = new SchadenTabellenZeile(schaden);
    connect(zeile, &QAbstractButton::clicked, this, [self, id] {
      if (self) self->detailOeffnen(id);
    });
    zeilen << zeile;
  }
  QWidget *leer =
      mittigerHinweis(m_schaeden.isEmpty() ? QStringLiteral("Keine Meldungen in dieser Auswahl.")
                                           : QStringLiteral("Keine Meldungen für diese Suche."),
                      90);
  auto *karte =
      new MacTabellenKarte(QStringLiteral("Meldungen"),
                           QStringLiteral("%1 von %2").arg(sichtbar.size()).arg(m_schaeden.size()),
                           {{QStringLiteral("Festgestellt"), 110},
                            {QStringLiteral("Schaden"), std::nullopt},
                            {QStringLiteral("Werkzeug"), 200},
                            {QStringLiteral("Schwere"), 90},
                            {QStringLiteral("Verantwortlich"), 170},
                            {QStringLiteral("Status"), 140}},
                           false, chipZeile(), tabellenZeilen(zeilen, leer));
  karte->setObjectName(QStringLiteral("meldungenKarte"));
  return karte;
}

void SchaedenListeView::detailOeffnen(qint64 schadenID) {
  ToolsNavigation *navigation = ToolsNavigation::von(this);
  // Without a navigation around the page there is nowhere to push the detail, so the click has no
  // effect.
  if (!navigation) return;
  QPointer<SchaedenListeView> self(this);
  navigation->push(new SchadenDetailMac(schadenID, m_anmeldung, [self] {
    if (self) self->laden();
  }));
}

void SchaedenListeView::meldenOeffnen() {
  // One sheet at a time: the QPointer becomes null when the sheet is destroyed, and until then
  // further calls do nothing.
  if (m_melden) return;
  QPointer<SchaedenListeView> self(this);
  // No existing damage is set, so the sheet starts as a new report, and no tool is preset either.
  SchadenMeldenView::Optionen optionen;
  optionen.onFertig = [self](const Schaden &) {
    if (self) self->laden();
  };
  m_melden = new SchadenMeldenView(m_anmeldung, std::move(optionen), this);
  m_melden->open();
}

namespace schaedenview {

QWidget *seite(ToolsAnmeldung &anmeldung) {
  return new ToolsSeite(ToolsBereich::schaeden, true, new SchaedenListeView(anmeldung));
}

} // namespace schaedenview
