/*
 * Lists the active or the archived locations, filtered by the search, and lets those with the
 * right create, edit, archive and reactivate them. m_archiv decides which list laden() asks for
 * and m_standorte holds the answer unfiltered; karten() filters it and has zeile() build a row for
 * each match. Archiving goes through archivieren() and the base class's aendern(), which loads
 * again on success; creating and editing go through a form that is handed neuLaden(). A click on a
 * row pushes the location's detail page.
 */
#include "tools/staff/standorteview.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/macpage.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/staff/stammfilter.h"
#include "tools/staff/stammseite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace stammseite;

namespace {

// zeile() reads the first four widths by index. The last column, without a title, is for the
// actions; its 190 must equal the fixed width zeile() gives the action cell, or header and rows no
// longer line up.
const QList<MacSpalte> &spalten() {
  static const QList<MacSpalte> werte{{QStringLiteral("Standort"), std::nullopt},
                                      {QStringLiteral("Art"), 140},
                                      {QStringLiteral("Adresse"), 240},
                                      {QStringLiteral("Werkzeuge"), 100},
                                      {QString(), 190}};
  return werte;
}

} // namespace

StandorteListeView::StandorteListeView(ToolsAnmeldung &anmeldung, WerkzeugAnsichten ansichten,
                                       QWidget *parent)
    : StammListenSeite(anmeldung, QStringLiteral("StandorteListeView"), QStringLiteral("Standorte"),
                       {QStringLiteral("Standorte werden geladen …"),
                        QStringLiteral("Standorte nicht verfügbar")},
                       true, parent),
      m_ansichten(std::move(ansichten)) {
  einrichten();
}

// Worked out from the sign-in at each call, not stored; einrichten() rebuilds the page when the
// sign-in changes, so the buttons follow. It governs only what is shown: archivieren() still
// handles a refusal by the server.
bool StandorteListeView::darfAendern() const {
  return StammRechte::aus(anmeldung().zustand()).werkzeugeVerwalten;
}

void StandorteListeView::kopfBauen() {
  QPointer<StandorteListeView> self(this);
  QList<QWidget *> aktionen;
  if (darfAendern()) {
    auto *anlegen =
        new MacHauptaktion(QStringLiteral("Standort anlegen"), QStringLiteral("plus"), [self] {
          if (self) self->formularOeffnen(StandortFormular::Ziel::neu());
        });
    anlegen->setObjectName(QStringLiteral("standortAnlegen"));
    anlegen->setAccessibleName(QStringLiteral("Standort anlegen"));
    aktionen << anlegen;
  }
  kopfSetzen({QStringLiteral("Standorte"), nullptr, QStringLiteral("Name, Art, Adresse"),
              QStringLiteral("Suche: Name, Art, Adresse"), aktionen},
             QStringLiteral("zusammenfassung"));
}

// m_archiv has to be set before laden(), which reads it. Once the list is cleared, nichtsGeladen()
// is true, so the page can show the load's state instead of rows of the other kind.
void StandorteListeView::archivWaehlen(bool archiv) {
  m_archiv = archiv;
  // The list of the other chip is no answer for this one.
  m_standorte.clear();
  inhaltBauen();
  laden();
}

// m_archiv may change while a request runs, so the ticket decides which answer counts: after a
// switch from "aktiv" to "archiviert", a late "aktiv" answer is dropped and does not land under
// the wrong chip. A failed load leaves m_standorte as it was.
QCoro::Task<> StandorteListeView::laden() {
  QPointer<StandorteListeView> self(this);
  const LoadTickets::Ticket ticket = tickets().draw();
  const QString status = m_archiv ? QStringLiteral("archiviert") : QStringLiteral("aktiv");
  setZustand(Zustand::laedt);
  inhaltBauen();
  // Without this->, the name would mean the variable being declared here.
  const ToolsAPI api = this->api();
  const auto ergebnis = co_await api.standorte(status);
  if (!self || !tickets().isNewest(ticket)) co_return;
  if (ergebnis) {
    m_standorte = *ergebnis;
    setZustand(Zustand::fertig);
    ladeFehlerLoeschen();
  } else {
    ladenFehlgeschlagen(ergebnis.error());
  }
  inhaltBauen();
  Q_EMIT geladen();
}

// Counts the whole loaded list, not the matches of the search: two locations with 3 and 4 tools
// give 2 and 7, whatever is searched for. `leer` goes along with both numbers, so a sum of 0 from
// an empty list can be told from locations without tools.
KopfZusammenfassung StandorteListeView::zusammenfassungsZeile() const {
  qint64 werkzeuge = 0;
  for (const Standort &standort : m_standorte)
    werkzeuge += standort.werkzeugAnzahl;
  const bool leer = m_standorte.isEmpty();
  return zweiZahlen(bekannteAnzahl(leer, m_standorte.size()),
                    m_archiv ? QStringLiteral(" archivierte Standorte · ")
                             : QStringLiteral(" Standorte · "),
                    bekannteAnzahl(leer, werkzeuge), QStringLiteral(" Werkzeuge zugeordnet"));
}

// Also true after an answer with no locations; karten() has its own texts for that case.
bool StandorteListeView::nichtsGeladen() const {
  return m_standorte.isEmpty();
}

QWidget *StandorteListeView::karten() {
  const QList<Standort> gezeigt = gefilterteStandorte(m_standorte, suche());
  QList<QWidget *> zeilen;
  for (const Standort &standort : gezeigt)
    zeilen << zeile(standort);
  QString leer;
  // If locations are loaded, only the search can leave the table empty: with 5 loaded and no
  // match, the card says "0 von 5" and this text is used. With none loaded, the chip decides
  // between the other two.
  if (!m_standorte.isEmpty())
    leer = QStringLiteral("Keine Standorte für diese Suche.");
  else if (m_archiv)
    leer = QStringLiteral("Keine archivierten Standorte.");
  else
    leer = QStringLiteral("Noch keine Standorte angelegt.");
  QWidget *platzhalter = leerText(leer, 90);
  if (m_standorte.isEmpty() && !m_archiv && darfAendern()) {
    QPointer<StandorteListeView> self(this);
    auto *erster =
        new TelmokarButton(QStringLiteral("Ersten Standort anlegen"), QStringLiteral("plus"),
                           TelmokarButton::Kind::primary, [self] {
                             if (self) self->formularOeffnen(StandortFormular::Ziel::neu());
                           });
    erster->setObjectName(QStringLiteral("ersterStandort"));
    erster->setAccessibleName(QStringLiteral("Ersten Standort anlegen"));
    // leerText() puts stretch, label and stretch at 0, 1 and 2. Inserting at 2 places the button
    // right under the label and moves the lower stretch to 3, so both stay centred together.
    static_cast<QVBoxLayout *>(platzhalter->layout())->insertWidget(2, erster, 0, Qt::AlignCenter);
  }
  QPointer<StandorteListeView> self(this);
  auto *karte = new MacTabellenKarte(
      m_archiv ? QStringLiteral("Archivierte Standorte") : QStringLiteral("Standorte"),
      QStringLiteral("%1 von %2").arg(gezeigt.size()).arg(m_standorte.size()), spalten(), false,
      chipLeiste(m_archiv,
                 [self](bool archiv) {
                   if (self) self->archivWaehlen(archiv);
                 }),
      tabellenZeilen(zeilen, platzhalter));
  karte->setObjectName(QStringLiteral("standortKarte"));
  return karte;
}

// The clickable part and the actions lie side by side instead of nested, so a click on an action
// does not also open the location.
QWidget *StandorteListeView::zeile(const Standort &standort) {
  QPointer<StandorteListeView> self(this);
  auto *zeile = new QWidget;
  zeile->setObjectName(QStringLiteral("standort-%1").arg(standort.id));
  auto *row = zeilenLayout(zeile);
  // Drops the insets of zeilenLayout() except the right one, so the link reaches the row's other
  // edges; the action cell gets its own 10 above and below further down.
  row->setContentsMargins(0, 0, 16, 0);

  auto *link = new KlickZeile(
      standort.name, QStringLiteral("Zeigt die Werkzeuge an diesem Standort"), [self, standort] {
        if (self) self->oeffnen(standort);
      });
  link->setObjectName(QStringLiteral("standortLink"));
  QHBoxLayout *zellen = link->zellen();
  auto *nameZelle = new QWidget;
  auto *nameRow = rowLayout(nameZelle, 10);
  auto *artSymbol =
      Symbols::label(standortart::symbol(standort.art), AppTheme::Colors::accent().color(), 18);
  artSymbol->setFixedWidth(22);
  nameRow->addWidget(artSymbol);
  nameRow->addWidget(zelle(standort.name, AppTheme::systemFont(14, QFont::DemiBold)), 1);
  spaltenBreite(zellen, nameZelle, spalten().at(0).breite);
  spaltenBreite(zellen,
                zelle(standortart::titel(standort.art), AppTheme::textStyle(TextStyle::callout)),
                spalten().at(1).breite);
  auto *adresse = zelle(standort.adresse.value_or(QStringLiteral("–")),
                        AppTheme::textStyle(TextStyle::callout));
  adresse->setObjectName(QStringLiteral("adresse"));
  spaltenBreite(zellen, adresse, spalten().at(2).breite);
  spaltenBreite(
      zellen,
      zelle(QString::number(standort.werkzeugAnzahl), AppTheme::textStyle(TextStyle::callout)),
      spalten().at(3).breite);
  spaltenBreite(row, link, std::nullopt);

  // The outer lambda may capture by reference, because aktionsZelle() calls it before it returns.
  // The buttons' lambdas run later and need their own copy of the location.
  QWidget *aktionen = aktionsZelle(
      standort.id,
      [&]() -> QList<QWidget *> {
        if (!darfAendern()) return {};
        if (m_archiv)
          return {zeilenKnopf(QStringLiteral("Reaktivieren"), standort.name, [self, standort] {
            if (self) self->archivieren(standort, true);
          })};
        return {zeilenKnopf(QStringLiteral("Bearbeiten"), standort.name,
                            [self, standort] {
                              if (self)
                                self->formularOeffnen(StandortFormular::Ziel::bearbeiten(standort));
                            }),
                zeilenKnopf(QStringLiteral("Archivieren"), standort.name, [self, standort] {
                  if (self) self->archivieren(standort, false);
                })};
      },
      10);
  aktionen->layout()->setContentsMargins(0, 10, 0, 10);
  row->addWidget(aktionen);
  aktionen->setFixedWidth(190);
  return zeile;
}

// Takes the location by value, as the coroutine outlasts the row that called it: aendern()
// replaces the content at once. The check for a running change comes before the request is made,
// because QCoro starts a task as soon as it is called.
QCoro::Task<> StandorteListeView::archivieren(Standort standort, bool reaktivieren) {
  if (arbeitetAn()) co_return;
  QPointer<StandorteListeView> self(this);
  auto anfrage = nurFehler(api().standortArchivieren(standort.id, reaktivieren));
  auto aenderung = aendern(standort.id, std::move(anfrage), [self](const ToolsAPIFehler &fehler) {
    if (self)
      self->aenderungAbgelehnt(
          fehler, QStringLiteral("Nur Inhaber und Verwalter dürfen Standorte ändern."));
  });
  co_await std::move(aenderung);
}

void StandorteListeView::formularOeffnen(StandortFormular::Ziel ziel) {
  blattOeffnen(new StandortFormular(anmeldung(), std::move(ziel), neuLaden(), this));
}

// Where the page stands in no ToolsNavigation, a click builds and opens nothing.
void StandorteListeView::oeffnen(const Standort &standort) {
  if (ToolsNavigation *navigation = ToolsNavigation::von(this))
    navigation->push(StandortDetailView::imRahmen(anmeldung(), standort, m_ansichten));
}

namespace standorteview {

QWidget *seite(ToolsAnmeldung &anmeldung, WerkzeugAnsichten ansichten) {
  return new ToolsSeite(ToolsBereich::standorte, true,
                        new StandorteListeView(anmeldung, std::move(ansichten)));
}

} // namespace standorteview
