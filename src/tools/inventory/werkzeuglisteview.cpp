/*
 * Shows the tool inventory or its archive as a searchable table with type chips. Each load draws a
 * ticket, stores the answer in m_werkzeuge and then rebuilds the summary and the content from that
 * stored list; a chip only changes m_typFilter and rebuilds the content, without a request. A row
 * click pushes the tool's page, and a newly created tool goes through a reload before its page
 * opens. Callbacks and coroutines hold the page through a QPointer, because it can be gone by the
 * time they run.
 */
#include "tools/inventory/werkzeuglisteview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/inventarzugang.h"
#include "tools/inventory/objektbildview.h"
#include "tools/inventory/werkzeuganlegenview.h"
#include "tools/inventory/werkzeugauswahl.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Stands in for a missing manufacturer or serial number, both in the cell and in the row's
// accessible name.
const QString kOhneWert = QStringLiteral("–");

// One tool of the table: a button over the whole row, named by its texts, tool name first.
class WerkzeugZeile : public ListenZeile {
public:
  WerkzeugZeile(const Werkzeug &werkzeug, ToolsAnmeldung &anmeldung)
      : ListenZeile(QStringLiteral("WerkzeugZeile")) {
    const QString typ = werkzeug.typ.value_or(QStringLiteral("Ohne Typ"));
    const QString hersteller = werkzeug.hersteller.value_or(kOhneWert);
    const QString seriennummer = werkzeug.seriennummer.value_or(kOhneWert);
    const QString status = werkzeug.aktiv ? QStringLiteral("Aktiv") : QStringLiteral("Archiviert");
    // A tool without type, manufacturer and serial number reads "Bohrhammer, Ohne Typ, –, –,
    // Aktiv": gaps are filled, so the five parts keep their places.
    setAccessibleName(QStringList{werkzeug.name, typ, hersteller, seriennummer, status}.join(
        QStringLiteral(", ")));

    // The columns follow the header list in tabelle(): the same order and the same values,
    // nullopt, 170, 170 and 130. A change on one side needs the same change on the other.
    spalte(
        bildZelle(new WerkzeugBildView(werkzeug.id, ObjektBildView::Groesse::vorschau, anmeldung),
                  zellenStapel({zellenText(werkzeug.name, AppTheme::systemFont(14, QFont::DemiBold),
                                           AppTheme::Colors::textPrimary()),
                                zellenText(typ, AppTheme::textStyle(TextStyle::caption),
                                           AppTheme::Colors::secondary())})),
        std::nullopt);
    spalte(zellenText(hersteller, AppTheme::textStyle(TextStyle::callout),
                      AppTheme::Colors::textPrimary()),
           170);
    QFont mono = AppTheme::textStyle(TextStyle::callout);
    // The style hint lets Qt pick another fixed-pitch font where no family called "monospace" is
    // found.
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    spalte(zellenText(seriennummer, mono, AppTheme::Colors::textPrimary()), 170);
    spalte(statusZelle(status,
                       werkzeug.aktiv ? AppTheme::Colors::green() : AppTheme::Colors::orange()),
           130);
    abschliessen(true);
  }
};

} // namespace

WerkzeugListeView::WerkzeugListeView(bool archiviert, ToolsAnmeldung &anmeldung,
                                     WerkzeugKartenBauer karte, QWidget *parent)
    : ListenSeite(QStringLiteral("WerkzeugListeView"), QStringLiteral("Werkzeugbestand"),
                  Laden::beiJedemZeigen, parent),
      m_archiviert(archiviert), m_anmeldung(anmeldung), m_karte(std::move(karte)) {
  // Called in the body, when the members are set and this class's overrides are in force, so that
  // building uses kopfBauen() and inhaltBauen() from here.
  aufbauen();
  // The header's action depends on the rights of the signed-in account.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    kopfBauen();
    // The empty state offers the create action under the same right as the header, so the content
    // is rebuilt too. The stored list stays; nothing is requested.
    inhaltBauen();
  });
}

void WerkzeugListeView::kopfBauen() {
  QPointer<WerkzeugListeView> self(this);
  QList<QWidget *> aktionen;
  // The archive offers no create action, whatever the rights are.
  if (!m_archiviert && inventar::darfVerwalten(m_anmeldung))
    aktionen << new MacHauptaktion(QStringLiteral("Werkzeug hinzufügen"), QStringLiteral("plus"),
                                   [self] {
                                     if (self) self->anlegenOeffnen();
                                   });
  const QString suchHinweis = QStringLiteral("Werkzeug, Hersteller, Seriennummer");
  kopfSetzen({m_archiviert ? QStringLiteral("Archiv") : QStringLiteral("Werkzeuge"), nullptr,
              suchHinweis, suchHinweis, aktionen});
  zusammenfassungAktualisieren();
}

// Counts the whole loaded list, not the rows left by search or chip, so a filter change needs no
// update here. Twelve tools for which typen() yields three entries are summed up as 12 Werkzeuge
// and 3 Typen; the archive names only the first number.
void WerkzeugListeView::zusammenfassungAktualisieren() {
  const auto anzahl = [this](qsizetype n) { return bekannteAnzahl(m_werkzeuge.isEmpty(), n); };
  const QColor primaer = AppTheme::Colors::textPrimary().color();
  KopfZusammenfassung zeile;
  if (m_archiviert) {
    zeile.zahl(anzahl(m_werkzeuge.size()), primaer).text(QStringLiteral(" archivierte Werkzeuge"));
  } else {
    zeile.zahl(anzahl(m_werkzeuge.size()), primaer)
        .text(QStringLiteral(" Werkzeuge · "))
        .zahl(anzahl(werkzeugauswahl::typen(m_werkzeuge).size()),
              AppTheme::Colors::accent().color())
        .text(QStringLiteral(" Typen"));
  }
  zeile.anzeigen(zusammenfassungsLabel());
}

QCoro::Task<> WerkzeugListeView::laden() {
  // Drawn before anything is sent. If load A starts, then load B, and A answers last, A's ticket
  // is no longer the newest and its answer is dropped, error included.
  const LoadTickets::Ticket ticket = tickets().draw();
  setZustand(Zustand::laedt);
  // Shows the loading state at once. The old list is still in m_werkzeuge at this point and stays
  // there if the load fails.
  inhaltBauen();
  // The request belongs to the session; the page is looked up again after the answer.
  QPointer<WerkzeugListeView> self(this);
  // The session gets its own guarded pointer, because m_anmeldung is reached through the page and
  // the page may be gone after the await.
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const bool archiviert = m_archiviert;
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto anfrage = api.werkzeuge(archiviert);
  const auto ergebnis = co_await std::move(anfrage);
  if (!anmeldung) co_return;
  // The order matters: tickets() belongs to the page, so it may only be asked once the page is
  // known to exist.
  if (!self || !tickets().isNewest(ticket)) co_return;
  if (ergebnis) {
    m_werkzeuge = *ergebnis;
    setZustand(Zustand::fertig);
  } else {
    // When the session takes the error as its end, the coroutine returns without touching the page
    // again and without emitting geladen().
    if (anmeldung->expireOnRefusal(ergebnis.error())) co_return;
    setZustand(Zustand::fehler);
    m_fehler = ergebnis.error().meldung();
  }
  zusammenfassungAktualisieren();
  inhaltBauen();
  // Reached after success and after an ordinary failure alike, so a listener has to look at the
  // state to tell them apart.
  Q_EMIT geladen();
}

// Without a value all types are shown. The choice outlives a reload, since laden() does not reset
// it.
void WerkzeugListeView::setTypFilter(std::optional<QString> typ) {
  m_typFilter = std::move(typ);
  inhaltBauen();
}

void WerkzeugListeView::inhaltBauen() {
  QPointer<WerkzeugListeView> self(this);
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 0, {24, 24, 24, 24});
  // The load state comes first; only when ladeStand() returns no widget do the table or the empty
  // state get their turn.
  if (QWidget *stand = ladeStand(m_werkzeuge.isEmpty(), m_fehler,
                                 {QStringLiteral("Werkzeuge werden geladen …"),
                                  QStringLiteral("Werkzeuge nicht verfügbar")})) {
    column->addWidget(stand);
  } else if (!m_werkzeuge.isEmpty()) {
    column->addWidget(tabelle());
  } else {
    TelmokarEmptyState *leer = nullptr;
    // The three texts differ by what the reader can do: the archive explains itself, an account
    // with the right to manage gets a create button, others only learn what will appear here.
    if (m_archiviert) {
      leer = new TelmokarEmptyState(
          QStringLiteral("Archiv ist leer"),
          QStringLiteral(
              "Archivierte Werkzeuge bleiben mit Historie erhalten und erscheinen hier."),
          QStringLiteral("archivebox"));
    } else if (inventar::darfVerwalten(m_anmeldung)) {
      leer = new TelmokarEmptyState(QStringLiteral("Noch keine Werkzeuge"),
                                    QStringLiteral("Lege das erste Werkzeug deines Kontos an."),
                                    QStringLiteral("wrench.and.screwdriver"),
                                    QStringLiteral("Werkzeug hinzufügen"), QStringLiteral("plus"),
                                    [self] {
                                      if (self) self->anlegenOeffnen();
                                    });
    } else {
      leer = new TelmokarEmptyState(
          QStringLiteral("Noch keine Werkzeuge"),
          QStringLiteral("Hier erscheinen die aktiven Werkzeuge deines Kontos."),
          QStringLiteral("wrench.and.screwdriver"));
    }
    leer->setMinimumHeight(300);
    column->addWidget(leer);
  }
  column->addStretch(1);
  // A chip's click arrives here through setTypFilter(), so the content swapped out can contain the
  // very button whose signal is still being handled.
  inhaltTauschen(rollbereich(), inhalt);
}

QWidget *WerkzeugListeView::chipZeile() {
  QPointer<WerkzeugListeView> self(this);
  // The numbers on the chips come from the whole list and ignore the search text. This chip is the
  // active one while no type is set.
  QList<QWidget *> chips{new TelmokarFilterChip(QStringLiteral("Alle %1").arg(m_werkzeuge.size()),
                                                !m_typFilter, [self] {
                                                  if (self) self->setTypFilter(std::nullopt);
                                                })};
  for (const werkzeugauswahl::Typ &typ : werkzeugauswahl::typen(m_werkzeuge)) {
    // Copied for the callback, which runs long after the list returned by typen() has ended.
    const QString name = typ.typ;
    chips << new TelmokarFilterChip(name + QLatin1Char(' ') + QString::number(typ.anzahl),
                                    m_typFilter == name, [self, name] {
                                      if (self) self->setTypFilter(name);
                                    });
  }
  return filterChipLeiste(chips);
}

QWidget *WerkzeugListeView::tabelle() {
  const QList<Werkzeug> sichtbar = werkzeugauswahl::gefiltert(m_werkzeuge, suche(), m_typFilter);
  QPointer<WerkzeugListeView> self(this);
  QList<QWidget *> zeilen;
  for (const Werkzeug &werkzeug : sichtbar) {
    auto *zeile = new WerkzeugZeile(werkzeug, m_anmeldung);
    // The tool is captured by value, because `sichtbar` ends with this function while the row
    // lives on.
    QObject::connect(zeile, &QAbstractButton::clicked, this, [self, werkzeug] {
      if (self) self->detailOeffnen(werkzeug);
    });
    zeilen << zeile;
  }
  return new MacTabellenKarte(
      m_archiviert ? QStringLiteral("Archiv") : QStringLiteral("Werkzeugbestand"),
      QStringLiteral("%1 von %2").arg(sichtbar.size()).arg(m_werkzeuge.size()),
      {{QStringLiteral("Werkzeug"), std::nullopt},
       {QStringLiteral("Hersteller"), 170},
       {QStringLiteral("Seriennummer"), 170},
       {QStringLiteral("Status"), 130}},
      true, chipZeile(),
      tabellenZeilen(zeilen,
                     mittigerHinweis(QStringLiteral("Keine Werkzeuge für diese Auswahl."), 80)));
}

void WerkzeugListeView::detailOeffnen(const Werkzeug &werkzeug) {
  ToolsNavigation *navigation = ToolsNavigation::von(this);
  // Without a surrounding navigation there is nowhere to push the page, so the click has no
  // effect.
  if (!navigation) return;
  QPointer<WerkzeugListeView> self(this);
  // A change made on the tool's page is loaded when this list is shown again, not before: its
  // page may close right after the change, and showing the list loads it anyway.
  navigation->push(new WerkzeugDetailMac(werkzeug, m_anmeldung, m_karte, [self] {
    // The returned task may be dropped: a QCoro task starts at once and runs on without its
    // handle.
    if (self && self->isVisible()) self->laden();
  }));
}

void WerkzeugListeView::anlegenOeffnen() {
  // One sheet at a time. The QPointer turns null when the sheet is destroyed, and only then can a
  // new one open.
  if (m_anlegen) return;
  QPointer<WerkzeugListeView> self(this);
  m_anlegen = new WerkzeugAnlegenView(
      std::nullopt, m_anmeldung,
      [self](const Werkzeug &werkzeug) {
        if (self) self->angelegt(werkzeug);
      },
      this);
  m_anlegen->open();
}

// Takes the tool by value: it is used after the await, when the reference given by the sheet may
// no longer be valid.
QCoro::Task<> WerkzeugListeView::angelegt(Werkzeug werkzeug) {
  // The list first, so the new tool is in it when its page opens on top.
  QPointer<WerkzeugListeView> self(this);
  co_await laden();
  if (!self) co_return;
  // Uses the tool handed in, not an entry of the list, so the page opens even when the reload
  // failed or was overtaken by a newer one.
  detailOeffnen(werkzeug);
}
