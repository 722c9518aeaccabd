#include "tools/inventory/werkzeuglisteview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "designkit/painting.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/ladehinweis.h"
#include "tools/common/seitenteile.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/inventarzugang.h"
#include "tools/inventory/objektbildview.h"
#include "tools/inventory/werkzeuganlegenview.h"
#include "tools/inventory/werkzeugauswahl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kOhneWert = QStringLiteral("–");

DesignText *designText(const QString &inhalt, const QFont &font, ThemeColor farbe) {
  return new DesignText(inhalt, font, std::move(farbe));
}

// One tool of the table: a button over the whole row, named by its texts, tool name first.
class WerkzeugZeile : public ListenZeile {
public:
  WerkzeugZeile(const Werkzeug &werkzeug, ToolsAnmeldung &anmeldung)
      : ListenZeile(QStringLiteral("WerkzeugZeile")) {
    const QString typ = werkzeug.typ.value_or(QStringLiteral("Ohne Typ"));
    const QString hersteller = werkzeug.hersteller.value_or(kOhneWert);
    const QString seriennummer = werkzeug.seriennummer.value_or(kOhneWert);
    const QString status = werkzeug.aktiv ? QStringLiteral("Aktiv") : QStringLiteral("Archiviert");
    setAccessibleName(QStringList{werkzeug.name, typ, hersteller, seriennummer, status}.join(
        QStringLiteral(", ")));

    auto *werkzeugZelle = new QWidget;
    auto *zelle = new QHBoxLayout(werkzeugZelle);
    zelle->setContentsMargins(0, 0, 0, 0);
    zelle->setSpacing(12);
    zelle->addWidget(
        new WerkzeugBildView(werkzeug.id, ObjektBildView::Groesse::vorschau, anmeldung));
    auto *zeilen = new QVBoxLayout;
    zeilen->setSpacing(2);
    zeilen->addWidget(designText(werkzeug.name, AppTheme::systemFont(14, QFont::DemiBold),
                                 AppTheme::Colors::textPrimary()));
    zeilen->addWidget(
        designText(typ, AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary()));
    zelle->addLayout(zeilen, 1);
    spalte(werkzeugZelle, std::nullopt);
    spalte(designText(hersteller, AppTheme::textStyle(TextStyle::callout),
                      AppTheme::Colors::textPrimary()),
           170);
    QFont mono = AppTheme::textStyle(TextStyle::callout);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    spalte(designText(seriennummer, mono, AppTheme::Colors::textPrimary()), 170);
    spalte(statusZelle(status,
                       werkzeug.aktiv ? AppTheme::Colors::green() : AppTheme::Colors::orange()),
           130);
    abschliessen(true);
  }
};

} // namespace

WerkzeugListeView::WerkzeugListeView(bool archiviert, ToolsAnmeldung &anmeldung,
                                     WerkzeugKartenBauer karte, QWidget *parent)
    : QWidget(parent), m_archiviert(archiviert), m_anmeldung(anmeldung), m_karte(std::move(karte)),
      m_spalte(new QVBoxLayout(this)), m_scroll(new QScrollArea) {
  setObjectName(QStringLiteral("WerkzeugListeView"));
  m_spalte->setContentsMargins(0, 0, 0, 0);
  m_spalte->setSpacing(0);
  listenRollbereich(m_scroll, QStringLiteral("Werkzeugbestand"));
  kopfBauen();
  m_spalte->addWidget(m_scroll, 1);
  inhaltBauen();
  // The header's action depends on the rights of the signed-in account.
  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    kopfBauen();
    inhaltBauen();
  });
}

void WerkzeugListeView::kopfBauen() {
  QPointer<WerkzeugListeView> self(this);
  m_zusammenfassung = new QLabel;
  m_zusammenfassung->setFont(AppTheme::textStyle(TextStyle::subheadline));
  m_zusammenfassung->setTextFormat(Qt::RichText);
  QList<QWidget *> aktionen;
  if (!m_archiviert && inventar::darfVerwalten(m_anmeldung))
    aktionen << new MacHauptaktion(QStringLiteral("Werkzeug hinzufügen"), QStringLiteral("plus"),
                                   [self] {
                                     if (self) self->anlegenOeffnen();
                                   });
  const QString suchHinweis = QStringLiteral("Werkzeug, Hersteller, Seriennummer");
  auto *kopf = listenKopf(
      this,
      {m_archiviert ? QStringLiteral("Archiv") : QStringLiteral("Werkzeuge"), m_zusammenfassung,
       suchHinweis, suchHinweis, aktionen},
      [this] { return m_suche; }, [this](const QString &text) { setSuche(text); },
      [this] { laden(); });
  kopfEinsetzen(m_spalte, m_kopf, kopf);
  m_kopf = kopf;
  zusammenfassungAktualisieren();
}

void WerkzeugListeView::zusammenfassungAktualisieren() {
  // Unknown until a list has arrived; an empty answer is a true 0.
  const bool bekannt = m_zustand == Zustand::fertig || !m_werkzeuge.isEmpty();
  const auto anzahl = [bekannt](qsizetype n) {
    return bekannt ? std::optional<qint64>(n) : std::nullopt;
  };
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
  zeile.anzeigen(m_zusammenfassung);
}

void WerkzeugListeView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Shown anew (first time, or back from a tool's page); not when the window is restored.
  if (!event->spontaneous()) laden();
}

QCoro::Task<> WerkzeugListeView::laden() {
  const LoadTickets::Ticket ticket = m_tickets.draw();
  m_zustand = Zustand::laedt;
  inhaltBauen();
  // The request belongs to the session; the page is looked up again after the answer.
  QPointer<WerkzeugListeView> self(this);
  ToolsAnmeldung &anmeldung = m_anmeldung;
  const bool archiviert = m_archiviert;
  const ToolsAPI api = anmeldung.api(toolsToken());
  auto anfrage = api.werkzeuge(archiviert);
  const auto ergebnis = co_await std::move(anfrage);
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    m_werkzeuge = *ergebnis;
    m_zustand = Zustand::fertig;
  } else {
    if (anmeldung.expireOnRefusal(ergebnis.error())) co_return;
    m_zustand = Zustand::fehler;
    m_fehler = ergebnis.error().meldung();
  }
  zusammenfassungAktualisieren();
  inhaltBauen();
  Q_EMIT geladen();
}

void WerkzeugListeView::setSuche(const QString &suche) {
  if (suche == m_suche) return;
  m_suche = suche;
  inhaltBauen();
}

void WerkzeugListeView::setTypFilter(std::optional<QString> typ) {
  m_typFilter = std::move(typ);
  inhaltBauen();
}

void WerkzeugListeView::inhaltBauen() {
  QPointer<WerkzeugListeView> self(this);
  const auto neuLaden = [self] {
    if (self) self->laden();
  };
  auto *inhalt = new QWidget;
  auto *column = new QVBoxLayout(inhalt);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  if (m_zustand == Zustand::laedt && m_werkzeuge.isEmpty()) {
    column->addWidget(ladeHinweis(QStringLiteral("Werkzeuge werden geladen …"), 300));
  } else if (m_zustand == Zustand::fehler && m_werkzeuge.isEmpty()) {
    column->addWidget(
        ladeFehlerZustand(QStringLiteral("Werkzeuge nicht verfügbar"), m_fehler, neuLaden));
  } else if (!m_werkzeuge.isEmpty()) {
    column->addWidget(tabelle());
  } else {
    TelmokarEmptyState *leer = nullptr;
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
  m_inhalt = inhalt;
  inhaltTauschen(m_scroll, inhalt);
}

QWidget *WerkzeugListeView::chipZeile() {
  QPointer<WerkzeugListeView> self(this);
  QList<QWidget *> chips{new TelmokarFilterChip(QStringLiteral("Alle %1").arg(m_werkzeuge.size()),
                                                !m_typFilter, [self] {
                                                  if (self) self->setTypFilter(std::nullopt);
                                                })};
  for (const werkzeugauswahl::Typ &typ : werkzeugauswahl::typen(m_werkzeuge)) {
    const QString name = typ.typ;
    chips << new TelmokarFilterChip(name + QLatin1Char(' ') + QString::number(typ.anzahl),
                                    m_typFilter == name, [self, name] {
                                      if (self) self->setTypFilter(name);
                                    });
  }
  return filterChipLeiste(chips);
}

QWidget *WerkzeugListeView::tabelle() {
  const QList<Werkzeug> sichtbar = werkzeugauswahl::gefiltert(m_werkzeuge, m_suche, m_typFilter);
  auto *zeilen = new QWidget;
  auto *column = new QVBoxLayout(zeilen);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (sichtbar.isEmpty()) {
    auto *keine = designText(QStringLiteral("Keine Werkzeuge für diese Auswahl."),
                             AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
    keine->setAlignment(Qt::AlignCenter);
    keine->setMinimumHeight(80);
    keine->setAccessibleName(QStringLiteral("Keine Werkzeuge für diese Auswahl."));
    column->addWidget(keine);
  }
  QPointer<WerkzeugListeView> self(this);
  const qint64 letzteID = sichtbar.isEmpty() ? -1 : sichtbar.last().id;
  for (const Werkzeug &werkzeug : sichtbar) {
    auto *zeile = new WerkzeugZeile(werkzeug, m_anmeldung);
    QObject::connect(zeile, &QAbstractButton::clicked, this, [self, werkzeug] {
      if (self) self->detailOeffnen(werkzeug);
    });
    column->addWidget(zeile);
    if (werkzeug.id != letzteID) column->addWidget(trennlinie(16));
  }
  return new MacTabellenKarte(
      m_archiviert ? QStringLiteral("Archiv") : QStringLiteral("Werkzeugbestand"),
      QStringLiteral("%1 von %2").arg(sichtbar.size()).arg(m_werkzeuge.size()),
      {{QStringLiteral("Werkzeug"), std::nullopt},
       {QStringLiteral("Hersteller"), 170},
       {QStringLiteral("Seriennummer"), 170},
       {QStringLiteral("Status"), 130}},
      true, chipZeile(), zeilen);
}

void WerkzeugListeView::detailOeffnen(const Werkzeug &werkzeug) {
  ToolsNavigation *navigation = ToolsNavigation::von(this);
  if (!navigation) return;
  QPointer<WerkzeugListeView> self(this);
  // A change made on the tool's page is loaded when this list is shown again, not before: its
  // page may close right after the change, and showing the list loads it anyway.
  navigation->push(new WerkzeugDetailMac(werkzeug, m_anmeldung, m_karte, [self] {
    if (self && self->isVisible()) self->laden();
  }));
}

void WerkzeugListeView::anlegenOeffnen() {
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

QCoro::Task<> WerkzeugListeView::angelegt(Werkzeug werkzeug) {
  // The list first, so the new tool is in it when its page opens on top.
  QPointer<WerkzeugListeView> self(this);
  co_await laden();
  if (!self) co_return;
  detailOeffnen(werkzeug);
}
