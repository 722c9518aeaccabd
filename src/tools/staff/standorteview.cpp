#include "tools/staff/standorteview.h"

#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/ladehinweis.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/staff/stammfilter.h"
#include "tools/staff/stammseite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace stammseite;

namespace {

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
    : QWidget(parent), m_anmeldung(anmeldung), m_ansichten(std::move(ansichten)) {
  setObjectName(QStringLiteral("StandorteListeView"));
  m_spalte = new QVBoxLayout(this);
  m_spalte->setContentsMargins(0, 0, 0, 0);
  m_spalte->setSpacing(0);
  m_bereich = new QScrollArea;
  listenRollbereich(m_bereich, QStringLiteral("Standorte"));
  m_bereich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  kopfBauen();
  m_spalte->addWidget(m_bereich, 1);
  connect(&m_anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    kopfBauen();
    zeigen();
  });
  zeigen();
}

bool StandorteListeView::darfAendern() const {
  return StammRechte::aus(m_anmeldung.zustand()).werkzeugeVerwalten;
}

void StandorteListeView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_erschienen) return;
  m_erschienen = true;
  laden();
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
  m_zusammenfassung = zusammenfassung();
  auto *kopf = listenKopf(
      this,
      {QStringLiteral("Standorte"), m_zusammenfassung, QStringLiteral("Name, Art, Adresse"),
       QStringLiteral("Suche: Name, Art, Adresse"), aktionen},
      [this] { return m_suche; }, [this](const QString &text) { setSuche(text); },
      [this] { laden(); });
  kopfEinsetzen(m_spalte, m_kopf, kopf);
  m_kopf = kopf;
}

void StandorteListeView::setSuche(const QString &suche) {
  if (suche == m_suche) return;
  m_suche = suche;
  zeigen();
}

void StandorteListeView::archivWaehlen(bool archiv) {
  m_archiv = archiv;
  // The list of the other chip is no answer for this one.
  m_standorte.clear();
  zeigen();
  laden();
}

QCoro::Task<> StandorteListeView::laden() {
  QPointer<StandorteListeView> self(this);
  const LoadTickets::Ticket ticket = m_tickets.draw();
  const QString status = m_archiv ? QStringLiteral("archiviert") : QStringLiteral("aktiv");
  m_zustand = Zustand::laedt;
  zeigen();
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const auto ergebnis = co_await api.standorte(status);
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    m_standorte = *ergebnis;
    m_zustand = Zustand::fertig;
    m_ladeFehler.reset();
  } else if (!m_anmeldung.expireOnRefusal(ergebnis.error())) {
    m_zustand = Zustand::fehler;
    m_ladeFehler = ergebnis.error().meldung();
  }
  zeigen();
  Q_EMIT geladen();
}

void StandorteListeView::zeigen() {
  qint64 werkzeuge = 0;
  for (const Standort &standort : m_standorte)
    werkzeuge += standort.werkzeugAnzahl;
  // Unknown until a list has arrived; an empty answer is a true 0.
  const bool bekannt = m_zustand == Zustand::fertig || !m_standorte.isEmpty();
  if (m_zusammenfassung)
    zusammenfassungSetzen(
        m_zusammenfassung, bekannt ? std::optional<qint64>(m_standorte.size()) : std::nullopt,
        m_archiv ? QStringLiteral(" archivierte Standorte · ") : QStringLiteral(" Standorte · "),
        bekannt ? std::optional<qint64>(werkzeuge) : std::nullopt,
        QStringLiteral(" Werkzeuge zugeordnet"));
  QPointer<StandorteListeView> self(this);
  QWidget *inhalt = nullptr;
  if (m_standorte.isEmpty() && m_zustand == Zustand::laedt) {
    inhalt = ladeHinweis(QStringLiteral("Standorte werden geladen …"), 300);
  } else if (m_standorte.isEmpty() && m_zustand == Zustand::fehler) {
    inhalt = ladeFehlerZustand(QStringLiteral("Standorte nicht verfügbar"),
                               m_ladeFehler.value_or(QString()), [self] {
                                 if (self) self->laden();
                               });
  } else {
    inhalt = karte();
  }
  auto *rand = new QWidget;
  auto *column = new QVBoxLayout(rand);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(inhalt);
  column->addStretch(1);
  inhaltErsetzen(m_bereich, rand);
}

QWidget *StandorteListeView::karte() {
  const QList<Standort> gezeigt = gefilterteStandorte(m_standorte, m_suche);
  QList<QWidget *> zeilen;
  for (const Standort &standort : gezeigt)
    zeilen << zeile(standort);
  QString leer;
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
      zeilenListe(zeilen, platzhalter));
  karte->setObjectName(QStringLiteral("standortKarte"));
  return karte;
}

QWidget *StandorteListeView::zeile(const Standort &standort) {
  QPointer<StandorteListeView> self(this);
  auto *zeile = new QWidget;
  zeile->setObjectName(QStringLiteral("standort-%1").arg(standort.id));
  auto *row = zeilenLayout(zeile);
  row->setContentsMargins(0, 0, 16, 0);

  auto *link = new KlickZeile(
      standort.name, QStringLiteral("Zeigt die Werkzeuge an diesem Standort"), [self, standort] {
        if (self) self->oeffnen(standort);
      });
  link->setObjectName(QStringLiteral("standortLink"));
  auto *zellen = zeilenLayout(link);
  auto *nameZelle = new QWidget;
  auto *nameRow = new QHBoxLayout(nameZelle);
  nameRow->setContentsMargins(0, 0, 0, 0);
  nameRow->setSpacing(10);
  auto *artSymbol = new QLabel;
  artSymbol->setPixmap(
      Symbols::pixmap(standortart::symbol(standort.art), AppTheme::Colors::accent().color(), 18));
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

  const bool gesperrt = m_arbeitetAn.has_value();
  auto *aktionen = new QWidget;
  auto *aktionRow = new QHBoxLayout(aktionen);
  aktionRow->setContentsMargins(0, 10, 0, 10);
  aktionRow->setSpacing(10);
  if (m_arbeitetAn == standort.id) {
    auto *spinner = new ActivitySpinner(14);
    spinner->setAccessibleName(QStringLiteral("Änderung läuft"));
    aktionRow->addWidget(spinner);
  } else if (darfAendern() && m_archiv) {
    aktionRow->addWidget(zeilenKnopf(
        QStringLiteral("Reaktivieren"), standort.name,
        [self, standort] {
          if (self) self->archivieren(standort, true);
        },
        gesperrt));
  } else if (darfAendern()) {
    aktionRow->addWidget(zeilenKnopf(
        QStringLiteral("Bearbeiten"), standort.name,
        [self, standort] {
          if (self) self->formularOeffnen(StandortFormular::Ziel::bearbeiten(standort));
        },
        gesperrt));
    aktionRow->addWidget(zeilenKnopf(
        QStringLiteral("Archivieren"), standort.name,
        [self, standort] {
          if (self) self->archivieren(standort, false);
        },
        gesperrt));
  }
  aktionRow->addStretch(1);
  row->addWidget(aktionen);
  aktionen->setFixedWidth(190);
  return zeile;
}

QCoro::Task<> StandorteListeView::archivieren(Standort standort, bool reaktivieren) {
  if (m_arbeitetAn) co_return;
  QPointer<StandorteListeView> self(this);
  m_arbeitetAn = standort.id;
  zeigen();
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const auto ergebnis = co_await api.standortArchivieren(standort.id, reaktivieren);
  if (!self) co_return;
  if (ergebnis) {
    co_await laden();
  } else if (!m_anmeldung.expireOnRefusal(ergebnis.error())) {
    aenderungNichtMoeglich(this, ergebnis.error().art == ToolsAPIFehler::Art::keineBerechtigung
                                     ? QStringLiteral("Nur Inhaber und Verwalter dürfen "
                                                      "Standorte ändern.")
                                     : ergebnis.error().meldung());
  }
  if (!self) co_return;
  m_arbeitetAn.reset();
  zeigen();
  Q_EMIT aktionBeendet();
}

void StandorteListeView::formularOeffnen(StandortFormular::Ziel ziel) {
  QPointer<StandorteListeView> self(this);
  auto *formular = new StandortFormular(
      m_anmeldung, std::move(ziel),
      [self] {
        if (self) self->laden();
      },
      this);
  formular->setAttribute(Qt::WA_DeleteOnClose);
  formular->open();
}

void StandorteListeView::oeffnen(const Standort &standort) {
  if (ToolsNavigation *navigation = ToolsNavigation::von(this))
    navigation->push(StandortDetailView::imRahmen(m_anmeldung, standort, m_ansichten));
}

namespace standorteview {

QWidget *seite(ToolsAnmeldung &anmeldung, WerkzeugAnsichten ansichten) {
  return new ToolsSeite(ToolsBereich::standorte, true,
                        new StandorteListeView(anmeldung, std::move(ansichten)));
}

} // namespace standorteview
