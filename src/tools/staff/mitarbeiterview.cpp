/*
 * Shows two tables, the app accesses with their roles and the staff records with their issue
 * counts, and starts the changes to them. laden() fetches accesses, records and open issues one
 * after another and rebuilds the content after each answer, so the page fills step by step. The
 * "Bekannt" flags and error texts tell an empty answer from one that has not come. Row buttons
 * open a sheet or a question, or start a coroutine that gives its request to aendern(); refusals
 * come back through abgelehnt(). Rights are read from the session state whenever something is
 * built.
 */
#include "tools/staff/mitarbeiterview.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/knowncount.h"
#include "designkit/macpage.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/model/toolsrolle.h"
#include "tools/staff/benutzerzuordnendialog.h"
#include "tools/staff/einladendialog.h"
#include "tools/staff/stammfilter.h"
#include "tools/staff/stammseite.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace stammseite;

namespace {

// zugangZeile() takes its cell widths from here by index, 0 to 3, so a column that is moved or
// added has to be changed there too. The name column sets no width.
const QList<MacSpalte> &zugangSpalten() {
  static const QList<MacSpalte> spalten{{QStringLiteral("Name"), std::nullopt},
                                        {QStringLiteral("E-Mail"), 260},
                                        {QStringLiteral("Rolle"), 190},
                                        {QStringLiteral("Aktionen"), 150}};
  return spalten;
}

// stammZeile() reads these widths by index, 0 to 4. The last column is the widest fixed one
// because an active record has three buttons there.
const QList<MacSpalte> &stammSpalten() {
  static const QList<MacSpalte> spalten{{QStringLiteral("Mitarbeiter"), std::nullopt},
                                        {QStringLiteral("Personalnummer"), 140},
                                        {QStringLiteral("Ausgegeben"), 100},
                                        {QStringLiteral("Überfällig"), 110},
                                        {QStringLiteral("Aktionen"), 330}};
  return spalten;
}

QFont nameSchrift() {
  return AppTheme::systemFont(14, QFont::DemiBold);
}

// The style hint lets Qt choose another fixed-pitch font if the system has no family called
// "monospace".
QFont monoSchrift() {
  QFont schrift = AppTheme::textStyle(TextStyle::callout);
  schrift.setStyleHint(QFont::Monospace);
  schrift.setFamily(QStringLiteral("monospace"));
  return schrift;
}

} // namespace

MitarbeiterBereichView::MitarbeiterBereichView(ToolsAnmeldung &anmeldung, QWidget *parent)
    : StammListenSeite(anmeldung, QStringLiteral("MitarbeiterBereichView"),
                       QStringLiteral("Mitarbeiter"),
                       {QStringLiteral("Mitarbeiter werden geladen …"),
                        QStringLiteral("Mitarbeiter nicht verfügbar")},
                       false, parent) {
  // Called from this constructor's body, where virtual calls already reach the overrides of this
  // class. During the base constructor they would not.
  einrichten();
}

// One condition for two places: laden() requests nothing without this right, and ohneRecht() then
// shows its notice instead.
bool MitarbeiterBereichView::ladenErlaubt() const {
  return StammRechte::aus(anmeldung().zustand()).werkzeugeVerwalten;
}

// Inviting needs both rights, creating a record only the right to manage tools. A user without the
// right to manage roles therefore gets just "Mitarbeiter anlegen", and one without either right
// gets no action.
void MitarbeiterBereichView::kopfBauen() {
  const StammRechte rechte = StammRechte::aus(anmeldung().zustand());
  QList<QWidget *> aktionen;
  QPointer<MitarbeiterBereichView> self(this);
  if (rechte.werkzeugeVerwalten) {
    if (rechte.rollenVerwalten) {
      auto *einladen = new MacNebenaktion(QStringLiteral("Zur App einladen"),
                                          QStringLiteral("envelope.badge.person.crop"), [self] {
                                            if (self) self->einladenOeffnen();
                                          });
      einladen->setObjectName(QStringLiteral("zurAppEinladen"));
      einladen->setAccessibleName(QStringLiteral("Zur App einladen"));
      einladen->setToolTip(QStringLiteral("Person per E-Mail einladen: erhält einen App-Zugang "
                                          "mit Tools-Rolle und wird im Mitarbeiterstamm geführt"));
      aktionen << einladen;
    }
    auto *anlegen =
        new MacHauptaktion(QStringLiteral("Mitarbeiter anlegen"), QStringLiteral("plus"), [self] {
          if (self) self->formularOeffnen(MitarbeiterFormular::Ziel::neu());
        });
    anlegen->setObjectName(QStringLiteral("mitarbeiterAnlegen"));
    anlegen->setAccessibleName(QStringLiteral("Mitarbeiter anlegen"));
    aktionen << anlegen;
  }
  kopfSetzen({QStringLiteral("Mitarbeiter"), nullptr,
              QStringLiteral("Name, E-Mail, Personalnummer"),
              QStringLiteral("Suche: Name, E-Mail, Personalnummer"), aktionen},
             QStringLiteral("zusammenfassung"));
}

void MitarbeiterBereichView::stammFilterWaehlen(bool archiv) {
  // Has to be set before laden(), which copies it for its request.
  m_stammArchiv = archiv;
  // The records of the other chip are no answer for this one.
  m_stamm.clear();
  // With the list empty and this flag down, stammAnzahl() reports no number instead of 0 until the
  // new answer comes. The rebuild below shows that state at once.
  m_stammBekannt = false;
  inhaltBauen();
  laden();
}

// Makes three requests in sequence, each shown as soon as it arrives. After each wait the
// coroutine ends silently if the page is gone or a newer load has drawn a ticket; geladen() then
// comes from the newer load, not from this one. Without the right to load it returns before
// drawing a ticket and emits nothing.
QCoro::Task<> MitarbeiterBereichView::laden() {
  if (!ladenErlaubt()) co_return;
  QPointer<MitarbeiterBereichView> self(this);
  const LoadTickets::Ticket ticket = tickets().draw();
  // Copied before the first wait, so the later request for the records belongs to the filter this
  // load began with.
  const bool archiv = m_stammArchiv;
  setZustand(Zustand::laedt);
  inhaltBauen();
  const ToolsAPI api = this->api();
  // Captures the bare page pointer, so it may be called only after the test of self that follows
  // each wait. vorDemStamm is true if the failure came before the records did; the staff table
  // then needs the reason as well. If ladenFehlgeschlagen() returns false, no error text is stored
  // and nothing is rebuilt here.
  const auto fehlgeschlagen = [this](const ToolsAPIFehler &fehler, bool vorDemStamm) {
    if (!ladenFehlgeschlagen(fehler,
                             QStringLiteral("Nur Inhaber und Verwalter sehen die Mitarbeiter.")))
      return;
    if (vorDemStamm) m_stammFehler = ladeFehler();
    // Every failure ends the load before the open issues came.
    m_offenFehler = ladeFehler();
    inhaltBauen();
  };

  const auto zugaenge = co_await api.rollen();
  // self has to be tested first, because tickets() belongs to the page and cannot be called once
  // it is destroyed.
  if (!self || !tickets().isNewest(ticket)) co_return;
  if (!zugaenge) {
    fehlgeschlagen(zugaenge.error(), true);
    Q_EMIT geladen();
    co_return;
  }
  m_zugaenge = *zugaenge;
  m_zugaengeBekannt = true;
  // Shows the accesses while the records are still on their way.
  inhaltBauen();

  const QString status = archiv ? QStringLiteral("archiviert") : QStringLiteral("aktiv");
  const auto stamm = co_await api.mitarbeiterListe(status);
  if (!self || !tickets().isNewest(ticket)) co_return;
  if (!stamm) {
    fehlgeschlagen(stamm.error(), true);
    Q_EMIT geladen();
    co_return;
  }
  m_stamm = *stamm;
  m_stammBekannt = true;
  // Drops the reason left by an earlier failed load, now that there is an answer.
  m_stammFehler.reset();
  inhaltBauen();

  const auto offen = co_await api.ausgaben(AusgabeFilter::offen);
  if (!self || !tickets().isNewest(ticket)) co_return;
  if (!offen) {
    // The records have already arrived, so their table stays as it is and only the issue counts
    // get a reason.
    fehlgeschlagen(offen.error(), false);
    Q_EMIT geladen();
    co_return;
  }
  m_offen = *offen;
  m_offenBekannt = true;
  m_offenFehler.reset();
  // The state becomes finished only here, after the third answer; until then the page counts as
  // loading although it already shows rows.
  setZustand(Zustand::fertig);
  ladeFehlerLoeschen();
  inhaltBauen();
  Q_EMIT geladen();
}

// Gives a number once an answer has come, even 0, and none before that. The header line and the
// card's counter can thus tell "no accesses" from "not yet known".
std::optional<qint64> MitarbeiterBereichView::zugaengeAnzahl() const {
  return m_zugaengeBekannt || !m_zugaenge.isEmpty() ? std::optional<qint64>(m_zugaenge.size())
                                                    : std::nullopt;
}

// Follows the same rule for the records. After a change of filter it has no value again, because
// stammFilterWaehlen() resets both the list and the flag.
std::optional<qint64> MitarbeiterBereichView::stammAnzahl() const {
  return m_stammBekannt || !m_stamm.isEmpty() ? std::optional<qint64>(m_stamm.size())
                                              : std::nullopt;
}

KopfZusammenfassung MitarbeiterBereichView::zusammenfassungsZeile() const {
  return zweiZahlen(zugaengeAnzahl(), QStringLiteral(" Tools-Zugänge · "), stammAnzahl(),
                    QStringLiteral(" im Mitarbeiterstamm"));
}

// Looks at the lists alone, not at the flags, so an answer without entries also counts as nothing
// loaded.
bool MitarbeiterBereichView::nichtsGeladen() const {
  return m_zugaenge.isEmpty() && m_stamm.isEmpty();
}

// Null means that the right is there and nothing replaces the normal content.
QWidget *MitarbeiterBereichView::ohneRecht() {
  if (ladenErlaubt()) return nullptr;
  auto *leer = new TelmokarEmptyState(
      QStringLiteral("Nur für Inhaber und Verwalter"),
      QStringLiteral("Mitarbeiter und Tools-Zugänge verwalten Inhaber und Verwalter deines "
                     "Kontos."),
      QStringLiteral("person.2"));
  leer->setMinimumHeight(300);
  return leer;
}

QWidget *MitarbeiterBereichView::karten() {
  auto *inhalt = new QWidget;
  auto *karten = new QVBoxLayout(inhalt);
  karten->setSpacing(16);
  karten->addWidget(zugangKarte());
  karten->addWidget(stammKarte());
  // The stretch takes the spare height, so short cards stay at the top and keep their size.
  karten->addStretch(1);
  return inhalt;
}

// The search runs over the accesses already loaded and sends no request. The counter gets both the
// number of rows shown and the total, which differ while a search is active.
QWidget *MitarbeiterBereichView::zugangKarte() {
  const StammRechte rechte = StammRechte::aus(anmeldung().zustand());
  const QList<ToolsZugang> gezeigt = gefilterteZugaenge(m_zugaenge, suche());
  QList<QWidget *> zeilen;
  for (const ToolsZugang &zugang : gezeigt)
    zeilen << zugangZeile(zugang);
  // Stays null for a user who may manage roles; everyone else gets a band above the rows that says
  // why the roles are fixed.
  QWidget *filter = nullptr;
  if (!rechte.rollenVerwalten) {
    filter = new QWidget;
    auto *column = columnLayout(filter, 0);
    auto *hinweis =
        new DesignText(QStringLiteral("Rollen ändern kann nur der Inhaber des Kontos."),
                       AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
    hinweis->setContentsMargins(16, 8, 16, 8);
    column->addWidget(hinweis);
    auto *linie = new QFrame;
    linie->setFrameShape(QFrame::HLine);
    column->addWidget(linie);
  }
  auto *karte = new MacTabellenKarte(
      QStringLiteral("App-Zugänge (Anmeldung und Rolle)"),
      zaehlerText(gezeigt.size(), zugaengeAnzahl()), zugangSpalten(), false, filter,
      tabellenZeilen(zeilen, leerText(QStringLiteral("Keine Tools-Zugänge für diese Suche."), 70)));
  karte->setObjectName(QStringLiteral("zugangKarte"));
  return karte;
}

QWidget *MitarbeiterBereichView::zugangZeile(const ToolsZugang &zugang) {
  const StammRechte rechte = StammRechte::aus(anmeldung().zustand());
  // One decision steers two cells: a changeable access gets the role selection and the button for
  // withdrawal, another one a plain status and no button.
  const bool aenderbar = zugangAenderbar(rechte, zugang);
  // While a change is running, the role selection is disabled and its tooltip gives the reason.
  const bool gesperrt = arbeitetAn().has_value();
  const QString name = zugang.anzeigeName();
  auto *zeile = new QWidget;
  zeile->setObjectName(QStringLiteral("zugang-%1").arg(zugang.benutzerID));
  auto *row = zeilenLayout(zeile);

  QList<QWidget *> nameZeilen{zelle(name, nameSchrift())};
  // Marks the signed-in user's own row.
  if (rechte.benutzerID == zugang.benutzerID)
    nameZeilen << zelle(QStringLiteral("Das bist du"), AppTheme::textStyle(TextStyle::caption),
                        AppTheme::Colors::secondary());
  spaltenBreite(row, zellenStapel(nameZeilen), zugangSpalten().at(0).breite);
  auto *email =
      zelle(zugang.email.value_or(QStringLiteral("–")), AppTheme::textStyle(TextStyle::callout));
  email->setAccessibleName(QStringLiteral("E-Mail: ") + zugang.email.value_or(QStringLiteral("–")));
  spaltenBreite(row, email, zugangSpalten().at(1).breite);

  QPointer<MitarbeiterBereichView> self(this);
  QWidget *rolle = nullptr;
  if (aenderbar) {
    auto *auswahl = new QComboBox;
    auswahl->setObjectName(QStringLiteral("rollenAuswahl"));
    auswahl->setFixedWidth(150);
    auswahl->addItem(QStringLiteral("Verwalter"), static_cast<int>(ToolsRolle::verwalter));
    auswahl->addItem(QStringLiteral("Mitarbeiter"), static_cast<int>(ToolsRolle::mitarbeiter));
    // The index has to match the order of the two entries added above: 0 is Verwalter, 1 is
    // Mitarbeiter.
    auswahl->setCurrentIndex(zugang.rolle == ToolsRolle::verwalter ? 0 : 1);
    auswahl->setAccessibleName(QStringLiteral("Rolle von ") + name);
    auswahl->setEnabled(!gesperrt);
    auswahl->setToolTip(gesperrt ? kGesperrt : QString());
    // activated fires only on a choice by the user, so setting the index above starts no change.
    // It also fires if the current entry is picked again, which rolleAendern() filters out. The
    // access is captured by value because its row and list can be replaced while the callback
    // exists.
    connect(auswahl, &QComboBox::activated, this, [self, zugang, auswahl](int index) {
      if (!self) return;
      self->rolleAendern(zugang, static_cast<ToolsRolle>(auswahl->itemData(index).toInt()));
    });
    rolle = auswahl;
  } else {
    // The accent colour is kept for the owner; other roles shown as a status are green.
    const ThemeColor farbe = zugang.rolle == ToolsRolle::inhaber ? AppTheme::Colors::accent()
                                                                 : AppTheme::Colors::green();
    rolle = new MacStatus(rollenText(zugang.rolle), farbe);
    rolle->setAccessibleName(QStringLiteral("Rolle von ") + name + QStringLiteral(": ") +
                             rollenText(zugang.rolle));
  }
  auto *rolleZelle = new QWidget;
  auto *rolleRow = new QHBoxLayout(rolleZelle);
  rolleRow->setContentsMargins(0, 0, 0, 0);
  rolleRow->addWidget(rolle);
  rolleRow->addStretch(1);
  spaltenBreite(row, rolleZelle, zugangSpalten().at(2).breite);

  QWidget *aktionZelle = aktionsZelle(
      zugang.benutzerID,
      [&]() -> QList<QWidget *> {
        if (aenderbar)
          return {zeilenKnopf(QStringLiteral("Zugang entziehen"),
                              QStringLiteral("Zugang von ") + name, [self, zugang] {
                                if (self) self->entziehenFragen(zugang);
                              })};
        // A row without an action hands over a blank widget one pixel high in place of the button.
        auto *frei = new QWidget;
        frei->setFixedHeight(1);
        return {frei};
      },
      0);
  spaltenBreite(row, aktionZelle, zugangSpalten().at(3).breite);
  return zeile;
}

QWidget *MitarbeiterBereichView::stammKarte() {
  const QList<Mitarbeiter> gezeigt = gefilterterStamm(m_stamm, suche());
  QList<QWidget *> zeilen;
  for (const Mitarbeiter &person : gezeigt)
    zeilen << stammZeile(person);
  QString leer;
  // The order of these tests matters. If records are loaded, only the search can have emptied the
  // table. Otherwise an error comes before the loading text, and the two texts that claim there
  // are no records come last, when the answer is known to be empty.
  if (!m_stamm.isEmpty())
    leer = QStringLiteral("Keine Mitarbeiter für diese Suche.");
  else if (m_stammFehler)
    // A load that failed has not said whether there are records: say why the list is empty.
    leer = *m_stammFehler;
  else if (!m_stammBekannt)
    leer = QStringLiteral("Mitarbeiter werden geladen …");
  else if (m_stammArchiv)
    leer = QStringLiteral("Keine archivierten Mitarbeiter.");
  else
    leer = QStringLiteral("Noch keine Mitarbeiter im Mitarbeiterstamm.");
  auto *karte =
      new MacTabellenKarte(QStringLiteral("Mitarbeiterstamm (Empfänger von Ausgaben)"),
                           zaehlerText(gezeigt.size(), stammAnzahl()), stammSpalten(), false,
                           stammBand(), tabellenZeilen(zeilen, leerText(leer, 70)));
  karte->setObjectName(QStringLiteral("stammKarte"));
  return karte;
}

QWidget *MitarbeiterBereichView::stammBand() {
  QPointer<MitarbeiterBereichView> self(this);
  // The chip passes true for the archive and false for the active records, the same meaning as
  // m_stammArchiv.
  QWidget *chips = chipLeiste(
      m_stammArchiv,
      [self](bool archiv) {
        if (self) self->stammFilterWaehlen(archiv);
      },
      QStringLiteral("Personen, an die Werkzeuge ausgegeben werden – mit oder ohne eigenen "
                     "App-Zugang."));
  // The note appears only if the issues are unknown, their load has failed and there are rows to
  // explain. If counts from an earlier load are still held, the rows show those and the note stays
  // away.
  if (m_offenBekannt || !m_offenFehler || m_stamm.isEmpty()) return chips;
  // The rows read "–" for their issues: say why, above them.
  auto *band = new QWidget;
  auto *column = columnLayout(band, 0);
  column->addWidget(chips);
  auto *fehler =
      new DesignText(QStringLiteral("Offene Ausgaben nicht verfügbar: ") + *m_offenFehler,
                     AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  fehler->setObjectName(QStringLiteral("ausgabenFehler"));
  fehler->setLineLimit(0);
  auto *abstand = new QWidget;
  columnLayout(abstand, 0, {16, 8, 16, 8})->addWidget(fehler);
  column->addWidget(abstand);
  column->addWidget(trennlinie(0));
  return band;
}

QWidget *MitarbeiterBereichView::stammZeile(const Mitarbeiter &person) {
  // Counts from the open issues already held in m_offen, so a row needs no request of its own.
  const AusgabenZahl zahl = ausgabenVon(m_offen, person.id);
  auto *zeile = new QWidget;
  zeile->setObjectName(QStringLiteral("mitarbeiter-%1").arg(person.id));
  auto *row = zeilenLayout(zeile);
  spaltenBreite(row, zelle(person.name, nameSchrift()), stammSpalten().at(0).breite);
  auto *nummer = zelle(person.personalnummer.value_or(QStringLiteral("–")), monoSchrift());
  nummer->setAccessibleName(QStringLiteral("Personalnummer: ") +
                            person.personalnummer.value_or(QStringLiteral("–")));
  spaltenBreite(row, nummer, stammSpalten().at(1).breite);
  // Until the open issues have come, neither count is known: no 0, no all-clear.
  const std::optional<qint64> anzahl = knownCount(m_offenBekannt, zahl.ausgegeben);
  auto *ausgegeben = zelle(countText(anzahl), AppTheme::textStyle(TextStyle::callout));
  ausgegeben->setObjectName(QStringLiteral("ausgegeben"));
  ausgegeben->setAccessibleName(anzahl ? QStringLiteral("Ausgegeben: %1").arg(*anzahl)
                                       : QStringLiteral("Ausgegeben: nicht bekannt"));
  spaltenBreite(row, ausgegeben, stammSpalten().at(2).breite);
  QWidget *ueberfaellig = nullptr;
  // Three cases: unknown, none and some. The first two both show "–" and differ only in their
  // accessible names; the third is a red status, for example "2 überfällig" for a count of 2.
  if (!m_offenBekannt) {
    ueberfaellig = zelle(QStringLiteral("–"), AppTheme::textStyle(TextStyle::callout),
                         AppTheme::Colors::secondary());
    ueberfaellig->setAccessibleName(QStringLiteral("Überfällig: nicht bekannt"));
  } else if (zahl.ueberfaellig < 1) {
    ueberfaellig = zelle(QStringLiteral("–"), AppTheme::textStyle(TextStyle::callout),
                         AppTheme::Colors::secondary());
    ueberfaellig->setAccessibleName(QStringLiteral("Nichts überfällig"));
  } else {
    const QString text = QStringLiteral("%1 überfällig").arg(zahl.ueberfaellig);
    ueberfaellig = new MacStatus(text, AppTheme::Colors::red());
    ueberfaellig->setAccessibleName(text);
  }
  ueberfaellig->setObjectName(QStringLiteral("ueberfaellig"));
  auto *ueberfaelligZelle = new QWidget;
  auto *ueberfaelligRow = new QHBoxLayout(ueberfaelligZelle);
  ueberfaelligRow->setContentsMargins(0, 0, 0, 0);
  ueberfaelligRow->addWidget(ueberfaellig);
  ueberfaelligRow->addStretch(1);
  spaltenBreite(row, ueberfaelligZelle, stammSpalten().at(3).breite);

  // The callbacks hold a guarded page and their own copy of the record. laden() replaces m_stamm,
  // so a reference into the list could dangle by the time a button is pressed.
  QPointer<MitarbeiterBereichView> self(this);
  QWidget *aktionen = aktionsZelle(
      person.id,
      [&]() -> QList<QWidget *> {
        // An archived record can only be reactivated; editing, linking and archiving are offered
        // for active ones. The second argument of archivieren() is true to reactivate and false to
        // archive.
        if (m_stammArchiv)
          return {zeilenKnopf(QStringLiteral("Reaktivieren"), person.name, [self, person] {
            if (self) self->archivieren(person, true);
          })};
        return {zeilenKnopf(QStringLiteral("Bearbeiten"), person.name,
                            [self, person] {
                              if (self)
                                self->formularOeffnen(
                                    MitarbeiterFormular::Ziel::bearbeiten(person));
                            }),
                zeilenKnopf(person.mitLogin == true ? QStringLiteral("App-Zugang ändern")
                                                    : QStringLiteral("App-Zugang zuordnen"),
                            person.name,
                            [self, person] {
                              if (self) self->zuordnenOeffnen(person);
                            }),
                zeilenKnopf(QStringLiteral("Archivieren"), person.name, [self, person] {
                  if (self) self->archivieren(person, false);
                })};
      },
      10);
  spaltenBreite(row, aktionen, stammSpalten().at(4).breite);
  return zeile;
}

// The access is taken by value because a coroutine's parameters have to last across its waits,
// while the row it came from may be rebuilt. Picking "Verwalter" for someone who already has that
// role returns here without a request.
QCoro::Task<> MitarbeiterBereichView::rolleAendern(ToolsZugang zugang, ToolsRolle rolle) {
  if (zugang.rolle && *zugang.rolle == rolle) co_return;
  // Only one change runs at a time; a second one is dropped, not queued.
  if (arbeitetAn()) co_return;
  auto anfrage = nurFehler(api().rolleSetzen(zugang.benutzerID, rolle));
  // The id tells aendern() which entry is being worked on, and the handler from abgelehnt() deals
  // with a refusal.
  auto aenderung = aendern(zugang.benutzerID, std::move(anfrage), abgelehnt(Aktion::rolle));
  co_await std::move(aenderung);
}

// Sends DELETE with no role value, where rolleAendern() sets a new role. The question to the user
// comes earlier, in entziehenFragen(), so calling this directly withdraws the access without
// asking.
QCoro::Task<> MitarbeiterBereichView::entziehen(ToolsZugang zugang) {
  const QByteArray verb = QByteArrayLiteral("DELETE");
  auto anfrage = nurFehler(api().rolleSenden(zugang.benutzerID, verb, std::nullopt));
  auto aenderung = aendern(zugang.benutzerID, std::move(anfrage), abgelehnt(Aktion::rolle));
  co_await std::move(aenderung);
}

// Covers both directions through the flag. It uses Aktion::stamm, so a refusal names the right to
// manage the staff list and not the owner's role.
QCoro::Task<> MitarbeiterBereichView::archivieren(Mitarbeiter person, bool reaktivieren) {
  if (arbeitetAn()) co_return;
  auto anfrage = nurFehler(api().mitarbeiterArchivieren(person.id, reaktivieren));
  auto aenderung = aendern(person.id, std::move(anfrage), abgelehnt(Aktion::stamm));
  co_await std::move(aenderung);
}

// Builds the handler for a failed change. It holds a guarded pointer, as the answer may come after
// the page was closed, and then does nothing. An entry that was not found means the list is out of
// date, so the page says so and loads again. Other errors go to aenderungAbgelehnt() with the text
// that fits the action.
std::function<void(const ToolsAPIFehler &)> MitarbeiterBereichView::abgelehnt(Aktion aktion) {
  QPointer<MitarbeiterBereichView> self(this);
  return [self, aktion](const ToolsAPIFehler &fehler) {
    if (!self) return;
    if (fehler.art == ToolsAPIFehler::Art::nichtGefunden) {
      self->aenderungNichtMoeglich(
          QStringLiteral("Der Eintrag wurde nicht gefunden. Die Liste wird neu geladen."));
      self->laden();
      return;
    }
    // Archiving needs the right to manage tools, not the owner's role.
    self->aenderungAbgelehnt(
        fehler,
        aktion == Aktion::stamm
            ? QStringLiteral("Nur Inhaber und Verwalter dürfen den Mitarbeiterstamm pflegen.")
            : QStringLiteral("Rollen ändern kann nur der Inhaber des Kontos."));
  };
}

// Serves both creating and editing; the target alone decides which of the two the sheet does.
void MitarbeiterBereichView::formularOeffnen(MitarbeiterFormular::Ziel ziel) {
  blattOeffnen(new MitarbeiterFormular(anmeldung(), std::move(ziel), neuLaden(), this));
}

void MitarbeiterBereichView::einladenOeffnen() {
  blattOeffnen(new EinladenDialog(anmeldung(), m_stamm, neuLaden(), this));
}

// neuLaden() supplies the callback that the dialog runs after an accepted save. The dialog keeps
// its own copy, so the callback runs even if the sheet was closed during the request.
void MitarbeiterBereichView::zuordnenOeffnen(const Mitarbeiter &person) {
  blattOeffnen(new BenutzerZuordnenDialog(anmeldung(), person, neuLaden(), this));
}

// Only builds and opens the question, then returns; the withdrawal starts later from the button's
// signal. The access is therefore copied into the callback, since the reference need not last that
// long.
void MitarbeiterBereichView::entziehenFragen(const ToolsZugang &zugang) {
  const QString titel = QStringLiteral("Tools-Zugang von %1 entziehen?").arg(zugang.anzeigeName());
  auto *frage = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, this);
  frage->setObjectName(QStringLiteral("entziehenFrage"));
  frage->setInformativeText(
      QStringLiteral("Die Person kann sich danach nicht mehr bei TELMOKAR Tools anmelden. Ihr "
                     "Dovid-Zugang und ausgegebene Werkzeuge bleiben unverändert."));
  // The box lives on the heap and no pointer to it is kept, so it has to delete itself when it
  // closes.
  frage->setAttribute(Qt::WA_DeleteOnClose);
  frage->setWindowModality(Qt::WindowModal);
  QPushButton *entziehenKnopf =
      frage->addButton(QStringLiteral("Zugang entziehen"), QMessageBox::DestructiveRole);
  entziehenKnopf->setObjectName(QStringLiteral("zugangEntziehen"));
  QPushButton *abbrechen = frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Cancelling is both the default and the escape choice, so pressing Return or Escape right after
  // opening does not withdraw the access.
  frage->setDefaultButton(abbrechen);
  frage->setEscapeButton(abbrechen);
  QPointer<MitarbeiterBereichView> self(this);
  connect(entziehenKnopf, &QPushButton::clicked, this, [self, zugang] {
    if (self) self->entziehen(zugang);
  });
  frage->open();
}

namespace mitarbeiterview {

// Neither widget is given a parent here, so the caller has to place the returned page in a widget
// tree or delete it.
QWidget *seite(ToolsAnmeldung &anmeldung) {
  return new ToolsSeite(ToolsBereich::mitarbeiter, true, new MitarbeiterBereichView(anmeldung));
}

} // namespace mitarbeiterview
