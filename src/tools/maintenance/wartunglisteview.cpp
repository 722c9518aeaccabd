/*
 * Shows the maintenance plans as a searchable table with the history of executions below it.
 * `laden()` fetches the plans and then the executions into members, and `inhaltBauen()` builds the
 * whole content anew from those members; the actions change state or data and then rebuild.
 * Because rows are thrown away on a rebuild, anything that must survive belongs in the page, such
 * as the plan being changed or the reminder switch, which moves from one content to the next.
 * Loads can overlap, so each draws a ticket and just the newest may write its results. Sheets and
 * row actions report back by calling `laden()` through a `QPointer`.
 */
#include "tools/maintenance/wartunglisteview.h"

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
#include "tools/common/wartungsanzeige.h"
#include "tools/damages/schadenteile.h"
#include "tools/maintenance/durchfuehrungaktionen.h"
#include "tools/maintenance/durchfuehrungformular.h"
#include "tools/maintenance/erinnerungsschalter.h"
#include "tools/maintenance/wartungserinnerungen.h"
#include "tools/model/serverdatum.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A cell's one-line text: cut with "…" when its column is too narrow.
DesignText *zelle(const QString &text, TextStyle stil, const ThemeColor &farbe, bool fett = false) {
  QFont font = AppTheme::textStyle(stil);
  if (fett) font.setWeight(QFont::DemiBold);
  return zellenText(text, font, farbe);
}

// Anything other than `ok` is shown in red, so a result added to the enum later would come out red
// as well.
ThemeColor ergebnisFarbe(WartungsErgebnis ergebnis) {
  return ergebnis == WartungsErgebnis::ok ? AppTheme::Colors::green() : AppTheme::Colors::red();
}

} // namespace

// The switch starts without plans and without a parent: `inhaltBauen()` puts it into the content,
// and `laden()` hands it the plans.
WartungListeView::WartungListeView(ToolsAnmeldung &anmeldung,
                                   platform::LocalReminders *erinnerungen, QWidget *parent)
    : ListenSeite(QStringLiteral("WartungListeView"), QStringLiteral("Pläne"),
                  Laden::beiJedemZeigen, parent),
      m_anmeldung(anmeldung), m_erinnerungen(erinnerungen),
      m_schalter(new ErinnerungsSchalter({}, erinnerungen)) {
  aufbauen();
  // The header's and the rows' actions follow the rights of the signed-in account.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    kopfBauen();
    inhaltBauen();
  });
}

// Needs a signed-in state, a known account and the right itself, tested in that order so that
// `konto` is not read while empty. The answer is worked out anew on each call; rows and header
// built earlier catch up through `zustandChanged`.
bool WartungListeView::darfVerwalten() const {
  const ToolsAnmeldung::Zustand &zustand = m_anmeldung.zustand();
  return zustand.art == ToolsAnmeldung::Zustand::Art::angemeldet && zustand.konto &&
         zustand.konto->rechte.werkzeugeVerwalten;
}

void WartungListeView::kopfBauen() {
  QPointer<WartungListeView> self(this);
  QList<QWidget *> aktionen;
  if (darfVerwalten()) {
    auto *anlegen =
        new MacHauptaktion(QStringLiteral("Plan anlegen"), QStringLiteral("plus"), [self] {
          if (self) self->formularOeffnen(std::nullopt);
        });
    anlegen->setAccessibleName(QStringLiteral("Plan anlegen"));
    aktionen << anlegen;
  }
  const QString suchHinweis = QStringLiteral("Plan, Werkzeug");
  kopfSetzen({QStringLiteral("Wartung & Prüfungen"), nullptr, suchHinweis, suchHinweis, aktionen},
             QStringLiteral("wartungZusammenfassung"));
  // Setting the header anew also sets up the summary, so its numbers are written again from the
  // plans already held.
  zusammenfassungAktualisieren();
}

void WartungListeView::formularOeffnen(std::optional<WartungsPlan> plan) {
  // The id is taken before `plan` is moved into the form below. An empty target stands for a new
  // plan, and two empty targets compare equal, so asking for a new plan twice keeps the sheet that
  // is open. With plan 7 open, plan 7 again changes nothing, while plan 9 closes that sheet and
  // opens another.
  const std::optional<qint64> ziel = plan ? std::optional(plan->id) : std::nullopt;
  // The same target keeps its sheet; another one replaces it.
  if (m_formular && m_formularPlan == ziel) return;
  if (m_formular) m_formular->close();
  QPointer<WartungListeView> self(this);
  m_formular = new WartungsPlanFormular(
      m_anmeldung, std::move(plan),
      [self] {
        if (self) self->laden();
      },
      this);
  m_formularPlan = ziel;
  m_formular->open();
}

// Reads the text back from the label instead of counting again, so it is what a screen reader
// gets.
QString WartungListeView::zusammenfassung() const {
  return zusammenfassungsLabel()->accessibleName();
}

// Archived plans count towards the total but not towards the two due figures. An active overdue
// plan, an active one with `faellig` and an archived overdue one give 1 overdue, 1 due soon and 3
// plans.
void WartungListeView::zusammenfassungAktualisieren() {
  qsizetype ueberfaellig = 0;
  qsizetype bald = 0;
  for (const WartungsPlan &p : m_plaene) {
    if (!p.aktiv) continue;
    if (p.faelligkeit == Faelligkeit::ueberfaellig) ++ueberfaellig;
    if (p.faelligkeit == Faelligkeit::faellig) ++bald;
  }
  const auto anzahl = [this](qsizetype n) { return bekannteAnzahl(m_plaene.isEmpty(), n); };
  KopfZusammenfassung zeile;
  zeile.zahl(anzahl(ueberfaellig), AppTheme::Colors::red().color())
      .text(QStringLiteral(" überfällig · "))
      .zahl(anzahl(bald), AppTheme::Colors::orange().color())
      .text(QStringLiteral(" bald fällig · "))
      .text(KopfZusammenfassung::zahlText(anzahl(m_plaene.size())) + QStringLiteral(" Pläne"));
  zeile.anzeigen(zusammenfassungsLabel());
}

// Unlike `formularOeffnen()`, this closes an open sheet even when it is for the same plan, so each
// call starts with a fresh form.
void WartungListeView::erfassenOeffnen(const WartungsPlan &plan) {
  if (m_erfassen) m_erfassen->close();
  QPointer<WartungListeView> self(this);
  m_erfassen = new DurchfuehrungFormular(
      m_anmeldung, plan,
      [self] {
        if (self) self->laden();
      },
      this);
  m_erfassen->open();
}

// A match in the title, the tool name or the label of the kind is enough, and the order of the
// plans is kept. The search is trimmed first, so one made of spaces alone returns the full list.
QList<WartungsPlan> WartungListeView::gefiltert(const QList<WartungsPlan> &plaene,
                                                const QString &suche) {
  const QString text = ohneRandLeerzeichen(suche);
  if (text.isEmpty()) return plaene;
  QList<WartungsPlan> treffer;
  for (const WartungsPlan &p : plaene)
    if (enthaeltOhneGrossKlein(p.titel, text) || enthaeltOhneGrossKlein(p.werkzeugName, text) ||
        enthaeltOhneGrossKlein(bezeichnung(p.art), text))
      treffer << p;
  return treffer;
}

// `m_archiv` has to be set before `laden()` starts, because the load copies it at its beginning
// and asks the service for that status.
void WartungListeView::setArchiv(bool archiv) {
  m_archiv = archiv;
  inhaltBauen();
  laden();
}

// Fetches plans first, then executions, and rebuilds the page at the start and at the end. Drawing
// a ticket makes earlier loads outdated: if the user switches to the archive while the active
// plans are still on their way, the first load finds its ticket is no longer the newest and leaves
// without touching the page.
QCoro::Task<> WartungListeView::laden() {
  const LoadTickets::Ticket ticket = tickets().draw();
  setZustand(Zustand::laedt);
  inhaltBauen();
  // Page and session can both be destroyed while a request is pending. These guards live in the
  // coroutine and are tested after each await; `self` must be tested before `tickets()`, which
  // belongs to the page.
  QPointer<WartungListeView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const bool archiv = m_archiv;
  const ToolsAPI api = anmeldung->api(toolsToken());
  const QString status = archiv ? QStringLiteral("archiviert") : QStringLiteral("aktiv");
  const std::optional<qint64> alleWerkzeuge;
  auto plaeneAufgabe = api.plaene(status, alleWerkzeuge);
  const auto plaene = co_await std::move(plaeneAufgabe);
  if (!anmeldung) co_return;
  if (!self || !tickets().isNewest(ticket)) co_return;
  std::optional<ToolsAPIFehler> fehler;
  if (plaene) {
    // Stored before the executions are requested, so new plans are kept even when the history then
    // fails. A rebuild during that second request shows them next to the earlier history.
    m_plaene = *plaene;
    auto durchfuehrungenAufgabe = api.durchfuehrungen();
    const auto durchfuehrungen = co_await std::move(durchfuehrungenAufgabe);
    if (!anmeldung) co_return;
    if (!self || !tickets().isNewest(ticket)) co_return;
    if (durchfuehrungen) {
      m_durchfuehrungen = *durchfuehrungen;
      // Not reset by later loads: once a history has arrived, a failed reload leaves the old rows
      // and their count on screen.
      m_historieGeladen = true;
    } else
      fehler = durchfuehrungen.error();
  } else {
    fehler = plaene.error();
  }
  if (fehler) {
    const std::optional<QString> text = anmeldung->fehlerText(*fehler);
    // Asking for the text runs code outside this page, so the page is checked again before its
    // members are written.
    if (!self) co_return;
    if (text) {
      setZustand(Zustand::fehler);
      m_fehler = *text;
    }
  } else {
    // Reached when both requests succeeded. A failure of the history alone therefore also leaves
    // the reminders as they were planned.
    setZustand(Zustand::fertig);
    // Only what this load asked for decides: a load of the archived plans plans nothing.
    if (!archiv && m_erinnerungen)
      wartungserinnerungen::erinnerungenPlanen(*m_erinnerungen, m_plaene);
  }
  m_schalter->setPlaene(m_plaene);
  zusammenfassungAktualisieren();
  inhaltBauen();
  // Announces the end of the load whether it succeeded or failed. A load that was overtaken by a
  // newer one returns earlier and stays silent.
  Q_EMIT geladen();
}

// `plan` is a copy because the reload below replaces `m_plaene` while this coroutine is suspended;
// a reference into that list would not survive it.
QCoro::Task<> WartungListeView::archivieren(WartungsPlan plan, bool reaktivieren) {
  // One change at a time for the whole page: the test asks whether any plan is being changed, not
  // whether it is this one.
  if (m_arbeitetAn) co_return;
  m_arbeitetAn = plan.id;
  // Rebuilt right away so that this plan's row shows the spinner and the other rows lose their
  // actions before the request is sent.
  inhaltBauen();
  QPointer<WartungListeView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto aufgabe = api.planArchivieren(plan.id, reaktivieren);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  if (!self) co_return;
  if (ergebnis) {
    // The reload is awaited while `m_arbeitetAn` is still set. The actions thus stay blocked until
    // the load has ended, and a second click cannot act on the old state.
    auto neuLaden = laden();
    co_await std::move(neuLaden);
    if (!anmeldung) co_return;
    if (!self) co_return;
  } else {
    const std::optional<QString> text = anmeldung->fehlerText(ergebnis.error());
    if (!self) co_return;
    // Without a text there is nothing to show, but the code below still releases the rows.
    if (text) {
      if (m_meldung) m_meldung->close();
      auto *meldung =
          new QMessageBox(QMessageBox::Warning, QStringLiteral("Änderung nicht möglich"), *text,
                          QMessageBox::Ok, this);
      meldung->setAttribute(Qt::WA_DeleteOnClose);
      meldung->setWindowModality(Qt::WindowModal);
      m_meldung = meldung;
      meldung->open();
    }
  }
  // Success and failure both come through here. Leaving `m_arbeitetAn` set would keep the actions
  // of all rows disabled and make each later call return at the top.
  m_arbeitetAn.reset();
  inhaltBauen();
  // Sent after a failed change too, so it marks the end of the attempt and not its success.
  Q_EMIT archiviert();
}

// Builds a complete new content from the members and then swaps it in. Focus, spinners and other
// state held by a row's widgets are lost with the old content, so it must be possible to derive a
// row from the page's members alone.
void WartungListeView::inhaltBauen() {
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 16, {24, 24, 24, 24});
  // The switch outlives every rebuild: it keeps its own state while the page lives.
  auto *schalterZeile = new QWidget;
  auto *schalterRow = new QHBoxLayout(schalterZeile);
  schalterRow->setContentsMargins(0, 0, 0, 0);
  schalterRow->addWidget(m_schalter);
  schalterRow->addStretch(1);
  column->addWidget(schalterZeile);
  QWidget *stand =
      ladeStand(m_plaene.isEmpty(), m_fehler,
                {QStringLiteral("Pläne werden geladen …"),
                 QStringLiteral("Wartung nicht verfügbar"), 240, QStringLiteral("wartungFehler")});
  // A null `stand` means there is no loading or error notice to show, and the table takes its
  // place. The history is added in either case, with its own text for a missing answer.
  column->addWidget(stand ? stand : tabelle());
  column->addWidget(historie());
  column->addStretch(1);
  // The switch moved to the new content above, so the old one goes without it.
  inhaltTauschen(rollbereich(), inhalt);
  // Qt hides a widget when its parent changes, and moving the switch into the new row does just
  // that, so it has to be shown explicitly.
  m_schalter->show();
}

QWidget *WartungListeView::chipZeile() {
  QPointer<WartungListeView> self(this);
  return filterChipLeiste(archivChips(m_archiv, [self](bool archiv) {
    if (self) self->setArchiv(archiv);
  }));
}

// The columns are added in the order and with the widths that `tabelle()` gives its header: 150,
// flexible, 200, 150, 250. The two must be changed together, or cells and headings no longer line
// up. The fixed columns take 750, and the plan column gets what is left.
QWidget *WartungListeView::planZeile(const WartungsPlan &plan) {
  auto *zeile = new QWidget;
  zeile->setObjectName(QStringLiteral("WartungsPlanZeile"));
  auto *row = rowLayout(zeile, 0, {16, 10, 16, 10});
  const ThemeColor farbe = faelligkeitFarbe(plan.faelligkeit);
  // An archived plan reads "Archiviert" in the secondary colour, whatever its due state says.
  const QString faellig = plan.aktiv ? plan.faelligkeitText() : QStringLiteral("Archiviert");
  const QString datum = datumAnzeige(plan.naechsteFaelligkeit);
  tabellenSpalte(row,
                 zellenStapel({zelle(datum, TextStyle::body, AppTheme::Colors::textPrimary(), true),
                               zelle(faellig, TextStyle::caption,
                                     plan.aktiv ? farbe : AppTheme::Colors::secondary())}),
                 150);
  const QString unter = bezeichnung(plan.art) + QStringLiteral(" · ") + plan.intervallText() +
                        QStringLiteral(" · Erinnerung %1 Tage vorher").arg(plan.erinnerungTage);
  auto *planZelle = new QWidget;
  auto *planRow = rowLayout(planZelle, 8);
  auto *symbol = new SymbolBild(wartungsSymbol(plan.art), farbe, 16);
  symbol->setFixedWidth(20);
  planRow->addWidget(symbol);
  auto *titel = zellenText(plan.titel, AppTheme::systemFont(14, QFont::DemiBold),
                           AppTheme::Colors::textPrimary());
  planRow->addWidget(
      zellenStapel({titel, zelle(unter, TextStyle::caption, AppTheme::Colors::secondary())}), 1);
  tabellenSpalte(row, planZelle, std::nullopt);
  tabellenSpalte(row, zelle(plan.werkzeugName, TextStyle::body, AppTheme::Colors::textPrimary()),
                 200);
  // Collects the same words for the accessible name of the row, so the column and the spoken text
  // cannot drift apart. A plan without an execution gives "–" in both.
  QStringList zuletztText;
  if (plan.letzteDurchfuehrung) {
    const auto &letzte = *plan.letzteDurchfuehrung;
    const QString ergebnis = bezeichnung(letzte.ergebnis);
    zuletztText << datumAnzeige(letzte.datum) << ergebnis;
    tabellenSpalte(
        row,
        zellenStapel({zelle(zuletztText.first(), TextStyle::body, AppTheme::Colors::textPrimary()),
                      zelle(ergebnis, TextStyle::caption, ergebnisFarbe(letzte.ergebnis))}),
        150);
  } else {
    zuletztText << QStringLiteral("–");
    tabellenSpalte(row, zelle(QStringLiteral("–"), TextStyle::body, AppTheme::Colors::secondary()),
                   150);
  }
  auto *aktionen = new QWidget;
  aktionen->setObjectName(QStringLiteral("planAktionen"));
  auto *aktionRow = rowLayout(aktionen, 10);
  QPointer<WartungListeView> self(this);
  // An empty `m_arbeitetAn` equals no id, so the spinner appears just in the row whose plan is
  // being changed. It replaces the buttons of that row.
  if (m_arbeitetAn == plan.id) {
    aktionRow->addWidget(new ActivitySpinner(14));
  } else if (darfVerwalten()) {
    // An archived plan offers reactivation alone; recording and editing are left out until it is
    // active again.
    const bool reaktivieren = !plan.aktiv;
    if (!reaktivieren) {
      auto *erfassen = new QPushButton(QStringLiteral("Erfassen"));
      erfassen->setObjectName(QStringLiteral("planErfassen"));
      erfassen->setFlat(true);
      erfassen->setToolTip(QStringLiteral("Durchgeführte Wartung oder Prüfung erfassen"));
      erfassen->setAccessibleName(QStringLiteral("Erfassen: ") + plan.titel);
      erfassen->setAccessibleDescription(erfassen->toolTip());
      // The click handler needs its own copy: `plan` refers to an element of the filtered list in
      // `tabelle()`, which is gone once the table is built.
      const WartungsPlan zuErfassen = plan;
      connect(erfassen, &QPushButton::clicked, this, [self, zuErfassen] {
        if (self) self->erfassenOeffnen(zuErfassen);
      });
      aktionRow->addWidget(erfassen);
      auto *bearbeiten = new QPushButton(QStringLiteral("Bearbeiten"));
      bearbeiten->setObjectName(QStringLiteral("planBearbeiten"));
      bearbeiten->setFlat(true);
      bearbeiten->setAccessibleName(QStringLiteral("Bearbeiten: ") + plan.titel);
      const WartungsPlan zuBearbeiten = plan;
      connect(bearbeiten, &QPushButton::clicked, this, [self, zuBearbeiten] {
        if (self) self->formularOeffnen(zuBearbeiten);
      });
      aktionRow->addWidget(bearbeiten);
    }
    auto *knopf = new QPushButton(reaktivieren ? QStringLiteral("Reaktivieren")
                                               : QStringLiteral("Archivieren"));
    knopf->setObjectName(reaktivieren ? QStringLiteral("planReaktivieren")
                                      : QStringLiteral("planArchivieren"));
    knopf->setFlat(true);
    knopf->setAccessibleName(knopf->text() + QStringLiteral(": ") + plan.titel);
    const WartungsPlan kopie = plan;
    connect(knopf, &QPushButton::clicked, this, [self, kopie, reaktivieren] {
      if (self) self->archivieren(kopie, reaktivieren);
    });
    aktionRow->addWidget(knopf);
  }
  aktionRow->addStretch(1);
  // Blocks the actions in the other rows as well while one change is running, matching the check
  // at the start of `archivieren()`.
  if (m_arbeitetAn) {
    aktionen->setEnabled(false);
    aktionen->setToolTip(QStringLiteral("Eine Änderung wird gerade gespeichert."));
    // The tooltip sits on the surrounding widget, so the reason is also written to each button for
    // screen readers. It replaces the description "Erfassen" was given above.
    for (QPushButton *knopf : aktionen->findChildren<QPushButton *>())
      knopf->setAccessibleDescription(aktionen->toolTip());
  }
  // Added even when it holds no button, as for an account without the right, so that the row keeps
  // its last column.
  tabellenSpalte(row, aktionen, 250, true);
  zeile->setAccessibleName(
      QStringList{datum, faellig, plan.titel, unter, plan.werkzeugName,
                  QStringLiteral("Zuletzt: ") + zuletztText.join(QStringLiteral(", "))}
          .join(QStringLiteral(", ")));
  return zeile;
}

QWidget *WartungListeView::tabelle() {
  const QList<WartungsPlan> sichtbar = gefiltert(m_plaene, suche());
  QList<QWidget *> zeilen;
  for (const WartungsPlan &plan : sichtbar)
    zeilen << planZeile(plan);
  // The order of the tests matters: if plans are held, an empty table can just be the result of
  // the search, so that text comes first. With no plans held, the archive and the active list each
  // have their own text.
  const QString text = !m_plaene.isEmpty() ? QStringLiteral("Keine Pläne für diese Suche.")
                       : m_archiv          ? QStringLiteral("Keine archivierten Pläne.")
                                  : QStringLiteral("Noch keine Wartungs- oder Prüfpläne.");
  auto *leer = new QWidget;
  auto *column = columnLayout(leer, 0);
  column->addWidget(mittigerHinweis(text, 90));
  // Offered when there are no active plans at all, not when a search finds none, and just to
  // accounts that may create one.
  if (m_plaene.isEmpty() && !m_archiv && darfVerwalten()) {
    QPointer<WartungListeView> self(this);
    auto *erster = new QPushButton(QStringLiteral("Ersten Plan anlegen"));
    erster->setObjectName(QStringLiteral("erstenPlanAnlegen"));
    erster->setAccessibleName(QStringLiteral("Ersten Plan anlegen"));
    connect(erster, &QPushButton::clicked, this, [self] {
      if (self) self->formularOeffnen(std::nullopt);
    });
    column->addWidget(erster, 0, Qt::AlignHCenter);
    column->addSpacing(8);
  }
  // The subtitle compares hits with plans held: a search that finds 3 of 12 plans shows "3 von
  // 12".
  auto *karte =
      new MacTabellenKarte(m_archiv ? QStringLiteral("Archivierte Pläne") : QStringLiteral("Pläne"),
                           QStringLiteral("%1 von %2").arg(sichtbar.size()).arg(m_plaene.size()),
                           {{QStringLiteral("Fällig"), 150},
                            {QStringLiteral("Plan"), std::nullopt},
                            {QStringLiteral("Werkzeug"), 200},
                            {QStringLiteral("Zuletzt"), 150},
                            {QString(), 250}},
                           false, chipZeile(), tabellenZeilen(zeilen, leer));
  karte->setObjectName(QStringLiteral("planKarte"));
  return karte;
}

// Joining a list avoids stray separators: with just `erfasstVon` set, the text is "erfasst: " and
// the name, without a leading dot. With neither set it is empty, and the row then leaves it out of
// its spoken description.
QString WartungListeView::durchgefuehrtVonText(const Durchfuehrung &d) {
  QStringList teile;
  if (d.durchgefuehrtVon) teile << *d.durchgefuehrtVon;
  if (d.erfasstVon) teile << QStringLiteral("erfasst: ") + *d.erfasstVon;
  return teile.join(QStringLiteral(" · "));
}

// Searches just the list it is given. The page passes `m_plaene`, which holds either active or
// archived plans, so an execution whose plan is in the other set gets no plan, the same as one
// without `planID`.
std::optional<WartungsPlan> WartungListeView::planVon(const Durchfuehrung &d,
                                                      const QList<WartungsPlan> &plaene) {
  if (!d.planID) return std::nullopt;
  for (const WartungsPlan &p : plaene)
    if (p.id == *d.planID) return p;
  return std::nullopt;
}

// Builds the cells from left to right and collects their words in `vorgelesen` along the way, so a
// new cell needs its text added there as well. The widths 100, flexible, 180, 150, 170 and 230
// must match the header in `historie()`.
QWidget *WartungListeView::durchfuehrungZeile(const Durchfuehrung &d) {
  auto *zeile = new QWidget;
  zeile->setObjectName(QStringLiteral("DurchfuehrungZeile"));
  zeile->setProperty("durchfuehrungID", d.id);
  auto *row = rowLayout(zeile, 0, {16, 8, 16, 8});
  const QString datum = datumAnzeige(d.datum);
  tabellenSpalte(row, zelle(datum, TextStyle::body, AppTheme::Colors::textPrimary()), 100);
  QStringList vorgelesen{datum, d.titel};
  QList<QWidget *> planZeilen{
      zelle(d.titel, TextStyle::body, AppTheme::Colors::textPrimary(), true)};
  // A missing note and an empty one are treated alike: no second line in the cell and no gap in
  // the spoken text.
  if (d.notiz && !d.notiz->isEmpty()) {
    planZeilen << zelle(*d.notiz, TextStyle::caption, AppTheme::Colors::secondary());
    vorgelesen << *d.notiz;
  }
  tabellenSpalte(row, zellenStapel(planZeilen), std::nullopt);
  tabellenSpalte(row, zelle(d.werkzeugName, TextStyle::body, AppTheme::Colors::textPrimary()), 180);
  vorgelesen << d.werkzeugName;
  auto *ergebnisZelle = new QWidget;
  auto *ergebnisRow = rowLayout(ergebnisZelle, 6);
  const QString ergebnis = bezeichnung(d.ergebnis);
  auto *status = new MacStatus(ergebnis, ergebnisFarbe(d.ergebnis));
  status->setAccessibleName(ergebnis);
  ergebnisRow->addWidget(status);
  vorgelesen << ergebnis;
  if (d.schadenID) {
    auto *warnung =
        new SymbolBild(QStringLiteral("exclamationmark.triangle"), AppTheme::Colors::red(), 14);
    warnung->setObjectName(QStringLiteral("schadenAngelegt"));
    warnung->setToolTip(QStringLiteral("Schaden wurde angelegt"));
    warnung->setAccessibleName(QStringLiteral("Schaden wurde angelegt"));
    ergebnisRow->addWidget(warnung);
    vorgelesen << QStringLiteral("Schaden wurde angelegt");
  }
  ergebnisRow->addStretch(1);
  tabellenSpalte(row, ergebnisZelle, 150);
  const QString von = durchgefuehrtVonText(d);
  auto *vonZelle = zelle(von, TextStyle::caption, AppTheme::Colors::secondary());
  vonZelle->setLineLimit(2);
  tabellenSpalte(row, vonZelle, 170);
  if (!von.isEmpty()) vorgelesen << von;
  QPointer<WartungListeView> self(this);
  // The right to manage and the matching plan are passed as they stand now. They stay current
  // because a change of the account state or a reload builds the rows again.
  auto *aktionen =
      new DurchfuehrungAktionen(m_anmeldung, d, darfVerwalten(), planVon(d, m_plaene), [self] {
        if (self) self->laden();
      });
  aktionen->setSheetHost(this);
  tabellenSpalte(row, aktionen, 230, true);
  if (d.storniertAm) {
    // A cancelled execution stays in the history, dimmed.
    auto *blass = new QGraphicsOpacityEffect(zeile);
    blass->setOpacity(0.55);
    zeile->setGraphicsEffect(blass);
    // Dimming cannot be heard, so the cancellation is also put into words.
    vorgelesen << QStringLiteral("Storniert");
  }
  zeile->setAccessibleName(QStringLiteral("Durchführung ") + d.titel);
  zeile->setAccessibleDescription(vorgelesen.join(QStringLiteral(", ")));
  return zeile;
}

QWidget *WartungListeView::historie() {
  QList<QWidget *> zeilen;
  // `first()` must not be asked for more entries than the list has, hence the `min`. The limit
  // cuts just the rows; the card's title below still gives the full number of executions.
  for (const Durchfuehrung &d :
       m_durchfuehrungen.first(std::min(m_durchfuehrungen.size(), kHistorieZeilen)))
    zeilen << durchfuehrungZeile(d);
  // Stays null while there are rows, as the hint is needed for an empty history alone.
  DesignText *leer = nullptr;
  if (m_durchfuehrungen.isEmpty()) {
    // A history that never answered is unknown, not empty.
    QString text = QStringLiteral("Noch keine Durchführungen erfasst.");
    if (!m_historieGeladen)
      text = zustand() == Zustand::fehler
                 ? QStringLiteral("Historie nicht verfügbar – %1").arg(m_fehler)
                 : QStringLiteral("Historie wird geladen …");
    leer = mittigerHinweis(text, 70);
    leer->setObjectName(QStringLiteral("historieLeer"));
  }
  // "–" stands for a number not yet known. After the first answer the count is shown, including a
  // real 0.
  auto *karte = new MacTabellenKarte(QStringLiteral("Durchgeführt (Historie)"),
                                     m_historieGeladen ? QString::number(m_durchfuehrungen.size())
                                                       : QStringLiteral("–"),
                                     {{QStringLiteral("Datum"), 100},
                                      {QStringLiteral("Plan"), std::nullopt},
                                      {QStringLiteral("Werkzeug"), 180},
                                      {QStringLiteral("Ergebnis"), 150},
                                      {QStringLiteral("Durchgeführt von"), 170},
                                      {QStringLiteral("Protokoll · Aktionen"), 230}},
                                     false, tabellenZeilen(zeilen, leer));
  karte->setObjectName(QStringLiteral("historieKarte"));
  return karte;
}

namespace wartungview {

// `erinnerungen` may be null: `laden()` then plans no reminders, and the switch refuses to be
// turned on.
QWidget *seite(ToolsAnmeldung &anmeldung, platform::LocalReminders *erinnerungen) {
  return new ToolsSeite(ToolsBereich::wartung, true, new WartungListeView(anmeldung, erinnerungen));
}

} // namespace wartungview
