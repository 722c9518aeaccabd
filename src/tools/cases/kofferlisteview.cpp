/*
 * Loads the list of cases, keeps the whole answer and rebuilds the page from it. Filtering by
 * status and search text happens locally in sichtbar(), so switching a chip needs no request.
 * laden() draws a ticket, shows the interim state, waits, and stores the answer if no newer load
 * has started. From the table a click pushes the page of a case, while the create sheet reports
 * back to angelegt(), which reloads and then opens the new case.
 */
#include "tools/cases/kofferlisteview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "platform/usertext.h"
#include "tools/cases/kofferbearbeitenview.h"
#include "tools/cases/kofferverwaltungmac.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/inventarzugang.h"
#include "tools/inventory/objektbildview.h"
#include "tools/inventory/werkzeugauswahl.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kOhneWert = QStringLiteral("–");

// Brings text to the composed Unicode form, so that "ü" as one character and "u" with a combining
// mark compare as equal. Upper and lower case are left to the comparison itself.
QString vergleichbar(const QString &text) {
  return text.normalized(QString::NormalizationForm_C);
}

// One case of the table: a button over the whole row, named by its texts, case name first.
class KofferZeile : public ListenZeile {
public:
  // The widths 260, 130 and 110 are repeated in the column headings of tabelle() and have to be
  // changed together with them. The name column has no fixed width.
  KofferZeile(const KofferUebersicht &koffer, ToolsAnmeldung &anmeldung)
      : ListenZeile(QStringLiteral("KofferZeile")) {
    // The dash stands in for a missing description, both on screen and in the accessible name, as
    // in "Koffer A, –, 1 Werkzeug, Aktiv".
    const QString beschreibung = koffer.beschreibung.value_or(kOhneWert);
    const QString inhalt = KofferListeView::inhaltText(koffer.anzahlWerkzeuge);
    const QString status = koffer.aktiv ? QStringLiteral("Aktiv") : QStringLiteral("Inaktiv");
    setAccessibleName(
        QStringList{koffer.name, beschreibung, inhalt, status}.join(QStringLiteral(", ")));

    spalte(bildZelle(new KofferBildView(koffer.id, ObjektBildView::Groesse::vorschau, anmeldung),
                     zellenText(koffer.name, AppTheme::systemFont(14, QFont::DemiBold),
                                AppTheme::Colors::textPrimary())),
           std::nullopt);
    spalte(zellenText(beschreibung, AppTheme::textStyle(TextStyle::callout),
                      AppTheme::Colors::secondary()),
           260);
    spalte(zellenText(inhalt, AppTheme::textStyle(TextStyle::callout),
                      AppTheme::Colors::textPrimary()),
           130);
    spalte(
        statusZelle(status, koffer.aktiv ? AppTheme::Colors::green() : AppTheme::Colors::orange()),
        110);
    abschliessen(true);
  }
};

qsizetype aktive(const QList<KofferUebersicht> &koffer) {
  return std::count_if(koffer.begin(), koffer.end(),
                       [](const KofferUebersicht &k) { return k.aktiv; });
}

} // namespace

KofferListeView::KofferListeView(bool nurArchiviert, ToolsAnmeldung &anmeldung, QWidget *parent)
    : ListenSeite(QStringLiteral("KofferListeView"), QStringLiteral("Werkzeugkoffer"),
                  Laden::beiJedemZeigen, parent),
      m_nurArchiviert(nurArchiviert), m_anmeldung(anmeldung) {
  rollbereich()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // By now the members are set and virtual calls reach the overrides of this class, which is not
  // yet so while the base constructor runs.
  aufbauen();
  // The create action depends on the rights of the signed-in account.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] { kopfBauen(); });
}

QList<KofferUebersicht> KofferListeView::sichtbar(const QList<KofferUebersicht> &koffer,
                                                  bool nurArchiviert, bool auchInaktive,
                                                  const QString &suche) {
  // The search text goes through the same normalisation as the names below, otherwise composed and
  // decomposed spellings would miss each other.
  const QString text = vergleichbar(platform::trimmedSpacesAndTabs(suche));
  QList<KofferUebersicht> ergebnis;
  for (const KofferUebersicht &k : koffer) {
    // In archive mode `auchInaktive` has no effect. Outside it, an active case always passes and
    // an inactive one only with the flag set.
    const bool status = nurArchiviert ? !k.aktiv : (k.aktiv || auchInaktive);
    if (!status) continue;
    // An empty search matches everything. A case without a description can be found by its name
    // alone.
    const bool treffer =
        text.isEmpty() || vergleichbar(k.name).contains(text, Qt::CaseInsensitive) ||
        (k.beschreibung && vergleichbar(*k.beschreibung).contains(text, Qt::CaseInsensitive));
    if (treffer) ergebnis << k;
  }
  return ergebnis;
}

QString KofferListeView::inhaltText(qint64 anzahl) {
  return anzahl == 1 ? QStringLiteral("1 Werkzeug") : QStringLiteral("%1 Werkzeuge").arg(anzahl);
}

QString KofferListeView::zusammenfassung() const {
  return zusammenfassungZeile().klartext();
}

// Works on the full list and not on the filtered rows, so chips and search do not change the
// figures. The tool total includes inactive cases: one active case with 3 tools and one inactive
// with 2 give 1 active case and 5 tools.
KopfZusammenfassung KofferListeView::zusammenfassungZeile() const {
  qint64 werkzeuge = 0;
  for (const KofferUebersicht &k : m_koffer)
    werkzeuge += k.anzahlWerkzeuge;
  const auto anzahl = [this](qint64 n) { return bekannteAnzahl(m_koffer.isEmpty(), n); };
  KopfZusammenfassung zeile;
  zeile.zahl(anzahl(aktive(m_koffer)), AppTheme::Colors::textPrimary().color())
      .text(QStringLiteral(" aktive Werkzeugkoffer · "))
      .zahl(anzahl(werkzeuge), AppTheme::Colors::accent().color())
      .text(QStringLiteral(" Werkzeuge zugeordnet"));
  return zeile;
}

void KofferListeView::kopfBauen() {
  QPointer<KofferListeView> self(this);
  QList<QWidget *> aktionen;
  // The create action is left out in archive mode and for accounts without the right to manage.
  // The header is rebuilt when the sign-in state changes, so the button can appear or vanish while
  // the page is open.
  if (!m_nurArchiviert && inventar::darfVerwalten(m_anmeldung))
    aktionen << new MacHauptaktion(QStringLiteral("Koffer anlegen"), QStringLiteral("plus"),
                                   [self] {
                                     if (self) self->anlegenOeffnen();
                                   });
  const QString suchHinweis = QStringLiteral("Koffername oder Beschreibung");
  kopfSetzen({m_nurArchiviert ? QStringLiteral("Archivierte Koffer") : QStringLiteral("Koffer"),
              nullptr, suchHinweis, suchHinweis, aktionen});
  zusammenfassungAktualisieren();
}

void KofferListeView::zusammenfassungAktualisieren() {
  zusammenfassungZeile().anzeigen(zusammenfassungsLabel());
}

// Can be called again while a load is running. Both requests then finish, but only the one with
// the newest ticket changes the list and emits geladen().
QCoro::Task<> KofferListeView::laden() {
  const LoadTickets::Ticket ticket = tickets().draw();
  setZustand(Zustand::laedt);
  // Shows the loading state if there are no cases yet. With cases from an earlier load the table
  // stays up during the wait.
  inhaltBauen();
  // The request belongs to the session; the page is looked up again after the answer.
  QPointer<KofferListeView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const bool alle = true;
  QCoro::Task<ToolsAPI::Ergebnis<QList<KofferUebersicht>>> aufgabe =
      anmeldung->api(toolsToken()).kofferListe(alle);
  const ToolsAPI::Ergebnis<QList<KofferUebersicht>> ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  // Comes before the checks on page and ticket, so a refused request is handled by the session
  // even if the page is gone or a newer load has started.
  if (!ergebnis && anmeldung->expireOnRefusal(ergebnis.error())) co_return;
  // Only the newest load decides what is shown.
  if (!self || !tickets().isNewest(ticket)) co_return;
  if (ergebnis) {
    m_koffer = *ergebnis;
    setZustand(Zustand::fertig);
  } else {
    // m_koffer is left as it was, so cases loaded earlier remain in the table after a failed
    // reload.
    setZustand(Zustand::fehler);
    m_fehler = ergebnis.error().meldung();
  }
  zusammenfassungAktualisieren();
  inhaltBauen();
  Q_EMIT geladen();
}

// Rebuilds from the stored list without a request. The chips are created anew and take their
// selected state from the flag, so it has to be set first.
void KofferListeView::setAuchInaktive(bool auchInaktive) {
  m_auchInaktive = auchInaktive;
  inhaltBauen();
}

void KofferListeView::inhaltBauen() {
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 0, {24, 24, 24, 24});
  // Tests the whole list and not the filtered one. A search without a hit therefore still shows
  // the table with its chips, for example "0 von 5", and not the empty page.
  if (!m_koffer.isEmpty()) {
    column->addWidget(tabelle());
  } else if (QWidget *stand = ladeStand(true, m_fehler,
                                        {QStringLiteral("Koffer werden geladen …"),
                                         QStringLiteral("Koffer nicht verfügbar")})) {
    column->addWidget(stand);
  } else {
    // Reached when there are no cases and ladeStand() has returned no widget.
    auto *leer =
        new TelmokarEmptyState(QStringLiteral("Noch keine Werkzeugkoffer"),
                               QStringLiteral("Hier erscheinen die Werkzeugkoffer deines Kontos."),
                               QStringLiteral("case"));
    leer->setMinimumHeight(300);
    column->addWidget(leer);
  }
  column->addStretch(1);
  inhaltTauschen(rollbereich(), inhalt);
}

QWidget *KofferListeView::chipZeile() {
  QPointer<KofferListeView> self(this);
  // The numbers come from the full list and ignore the search: with 4 cases, 3 of them active, the
  // chips read "Aktive 3" and "Alle 4".
  return filterChipLeiste(
      {new TelmokarFilterChip(QStringLiteral("Aktive %1").arg(aktive(m_koffer)), !m_auchInaktive,
                              [self] {
                                if (self) self->setAuchInaktive(false);
                              }),
       new TelmokarFilterChip(QStringLiteral("Alle %1").arg(m_koffer.size()), m_auchInaktive,
                              [self] {
                                if (self) self->setAuchInaktive(true);
                              })});
}

QWidget *KofferListeView::tabelle() {
  const QList<KofferUebersicht> liste =
      sichtbar(m_koffer, m_nurArchiviert, m_auchInaktive, suche());
  QPointer<KofferListeView> self(this);
  QList<QWidget *> zeilen;
  for (const KofferUebersicht &koffer : liste) {
    auto *zeile = new KofferZeile(koffer, m_anmeldung);
    // The case is captured by value. `liste` is gone once this method returns, and a reload may
    // replace m_koffer before the click.
    QObject::connect(zeile, &QAbstractButton::clicked, this, [self, koffer] {
      if (self) self->verwaltungOeffnen(koffer);
    });
    zeilen << zeile;
  }
  return new MacTabellenKarte(QStringLiteral("Werkzeugkoffer"),
                              QStringLiteral("%1 von %2").arg(liste.size()).arg(m_koffer.size()),
                              {{QStringLiteral("Koffer"), std::nullopt},
                               {QStringLiteral("Beschreibung"), 260},
                               {QStringLiteral("Inhalt"), 130},
                               {QStringLiteral("Status"), 110}},
                              true, chipZeile(), tabellenZeilen(zeilen));
}

void KofferListeView::verwaltungOeffnen(const KofferUebersicht &koffer) {
  ToolsNavigation *navigation = ToolsNavigation::von(this);
  // Without a surrounding navigation there is nowhere to push the page, and the call does nothing.
  if (!navigation) return;
  QPointer<KofferListeView> self(this);
  // A change made on the case's page is loaded when this list is shown again, not before: its
  // page may close right after the change, and showing the list loads it anyway.
  navigation->push(new KofferVerwaltungMac(koffer.id, koffer.name, m_anmeldung, [self] {
    if (self && self->isVisible()) self->laden();
  }));
}

void KofferListeView::anlegenOeffnen() {
  // m_anlegen is a QPointer and becomes null when the sheet is deleted, so at most one create
  // sheet exists and another can be opened afterwards.
  if (m_anlegen) return;
  QPointer<KofferListeView> self(this);
  m_anlegen = new KofferBearbeitenView(
      std::nullopt, m_anmeldung,
      [self](const KofferUebersicht &koffer) {
        if (self) self->angelegt(koffer);
      },
      this);
  // open() returns at once; a created case arrives later through the callback given above.
  m_anlegen->open();
}

void KofferListeView::angelegt(const KofferUebersicht &koffer) {
  // A reload first; the new case's page then opens on top. The newest load wins, so the
  // new case is in the list when its page is closed.
  laden();
  // laden() is not awaited: it runs until its first wait and hands control back, so this page
  // opens without waiting for the list.
  verwaltungOeffnen(koffer);
}

namespace kofferview {
// The `false` selects the normal list and not the archive. The page is returned without a parent,
// so the caller has to place it in a window or layout.
QWidget *seite(ToolsAnmeldung &anmeldung) {
  return new ToolsSeite(ToolsBereich::koffer, true, new KofferListeView(false, anmeldung));
}
} // namespace kofferview
