/*
 * Turns the selected section into a visible page. Whatever changes the selection in the sidebar
 * ends in setAuswahl, which emits auswahlChanged only for a new value. The main view answers that
 * signal by building a page through ansicht, wrapping it in a fresh ToolsNavigation and swapping
 * it into the stack. The sidebar does not announce its initial selection, so the main view builds
 * the first page itself.
 */
#include "tools/shell/machauptansicht.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/pageheader.h"
#include "designkit/painting.h"
#include "designkit/windownotifications.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/common/toolsseite.h"
#include "tools/shell/archivmac.h"
#include "tools/shell/dashboardbereich.h"
#include "tools/shell/einstellungenmac.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

SeitenleistenZeile::SeitenleistenZeile(ToolsBereich bereich, QWidget *parent)
    : SidebarItem(toolsbereich::titel(bereich), toolsbereich::symbol(bereich), parent),
      m_bereich(bereich) {}

MacSeitenleiste::MacSeitenleiste(ToolsAnmeldung &anmeldung, QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung),
      m_kontoTyp(toolsbereich::kontoTyp(anmeldung.zustand())) {
  setObjectName(QStringLiteral("MacSeitenleiste"));
  setAccessibleName(QStringLiteral("TELMOKAR Tools"));
  setFixedWidth(sidebarparts::kWidth);
  auto *column = columnLayout(this, 0);

  column->addWidget(sidebarparts::productHeader(QStringLiteral("Tools"), this));
  column->addWidget(sidebarparts::separator(this));

  m_liste = new QVBoxLayout;
  m_liste->setContentsMargins(0, 0, 0, 0);
  column->addLayout(m_liste, 1);
  zeilenBauen();

  connect(&m_anmeldung, &ToolsAnmeldung::zustandChanged, this, &MacSeitenleiste::kontoTypGeaendert);
  // A key figure opens its section only in the window it was clicked in.
  WindowNotifications::instance().observe(
      this, this,
      [this](const QString &name, const QVariantMap &userInfo) { bereichOeffnen(name, userInfo); });
}

// Rebuilds the whole list for m_kontoTyp, which must be set beforehand. The old content is hidden
// at once because deleteLater removes it only on return to the event loop, and both lists would
// show until then.
void MacSeitenleiste::zeilenBauen() {
  if (m_listenInhalt) {
    m_listenInhalt->hide();
    m_listenInhalt->deleteLater();
  }
  m_zeilen.clear();
  m_reihenfolge.clear();
  m_gruppenTitel.clear();
  m_listenInhalt = new QWidget(this);
  // The rows are one list of page tabs to assistive technology.
  DesignAccessibility::setRole(m_listenInhalt, QAccessible::PageTabList);
  m_listenInhalt->setAccessibleName(QStringLiteral("Bereiche"));
  auto *liste = columnLayout(m_listenInhalt, 1, {8, 6, 8, 8});
  for (const ToolsBereichGruppe &gruppe : toolsbereich::gruppen(m_kontoTyp)) {
    QLabel *ueberschrift = sidebarparts::groupCaption(gruppe.titel, m_listenInhalt);
    m_gruppenTitel.append(ueberschrift->text());
    liste->addWidget(ueberschrift);
    for (const ToolsBereich bereich : gruppe.bereiche) {
      auto *zeile = new SeitenleistenZeile(bereich, m_listenInhalt);
      // Carries the selection over to the new rows, as a rebuild that keeps the selection does not
      // go through setAuswahl.
      zeile->setAusgewaehlt(m_auswahl == bereich);
      connect(zeile, &QAbstractButton::clicked, this, [this, bereich] { setAuswahl(bereich); });
      m_zeilen.insert(bereich, zeile);
      m_reihenfolge.append(bereich);
      liste->addWidget(zeile);
    }
  }
  liste->addStretch();
  m_liste->addWidget(m_listenInhalt);
}

QList<ToolsBereich> MacSeitenleiste::zeilenBereiche() const {
  return m_reihenfolge;
}

void MacSeitenleiste::setAuswahl(std::optional<ToolsBereich> auswahl) {
  // The rows are marked before the equality check, so the marking is renewed even if the value
  // stays. Without a selection no key compares equal and every row is cleared.
  for (auto it = m_zeilen.cbegin(); it != m_zeilen.cend(); ++it)
    it.value()->setAusgewaehlt(auswahl == it.key());
  if (m_auswahl == auswahl) return;
  m_auswahl = auswahl;
  Q_EMIT auswahlChanged(auswahl);
}

void MacSeitenleiste::kontoTypGeaendert() {
  const std::optional<QString> neu = toolsbereich::kontoTyp(m_anmeldung.zustand());
  if (neu == m_kontoTyp) return;
  m_kontoTyp = neu;
  zeilenBauen();
  if (!m_auswahl) return;
  // Comes after the rebuild so that setAuswahl marks the new rows. If the new type lacks the
  // selected section, the selection moves to the tools section and the page follows through
  // auswahlChanged.
  if (!toolsbereich::sichtbar(m_kontoTyp).contains(*m_auswahl)) setAuswahl(ToolsBereich::werkzeuge);
}

// Ignores what it cannot apply: other notifications, a payload that is not a string, an unknown
// raw value, and a section that sichtbar does not list for this account type.
void MacSeitenleiste::bereichOeffnen(const QString &name, const QVariantMap &userInfo) {
  if (name != notifications::kToolsBereichOeffnen) return;
  const QVariant objekt = userInfo.value(notifications::kObjectKey);
  if (objekt.typeId() != QMetaType::QString) return;
  const std::optional<ToolsBereich> bereich = toolsbereich::ausRohwert(objekt.toString());
  if (!bereich || !toolsbereich::sichtbar(m_kontoTyp).contains(*bereich)) return;
  setAuswahl(*bereich);
}

void MacSeitenleiste::paintEvent(QPaintEvent *) {
  sidebarparts::paintBackground(this);
}

MacHauptansicht::MacHauptansicht(ToolsAnmeldung &anmeldung, ToolsUmgebung umgebung, QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung), m_umgebung(std::move(umgebung)),
      m_seitenleiste(new MacSeitenleiste(anmeldung, this)), m_detail(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("MacHauptansicht"));
  auto *row = rowLayout(this, 0);
  row->addWidget(m_seitenleiste);
  row->addWidget(m_detail, 1);
  connect(m_seitenleiste, &MacSeitenleiste::auswahlChanged, this,
          &MacHauptansicht::auswahlGeaendert);
  m_gezeigt = m_seitenleiste->auswahl().value_or(ToolsBereich::werkzeuge);
  m_navigation = new ToolsNavigation(ansicht(m_gezeigt), m_detail);
  m_detail->addWidget(m_navigation);
}

void MacHauptansicht::auswahlGeaendert(std::optional<ToolsBereich> auswahl) {
  const ToolsBereich bereich = auswahl.value_or(ToolsBereich::werkzeuge);
  // No selection and the tools section show the same page, so going from one to the other keeps
  // the stack and the pages pushed on it.
  if (m_navigation && bereich == m_gezeigt) return;
  m_gezeigt = bereich;
  auto *neu = new ToolsNavigation(ansicht(bereich), m_detail);
  m_detail->addWidget(neu);
  m_detail->setCurrentWidget(neu);
  if (m_navigation) {
    m_detail->removeWidget(m_navigation);
    // Deferred, because the change can start from a click inside the old page, whose code is then
    // still running.
    m_navigation->deleteLater();
  }
  m_navigation = neu;
}

QWidget *MacHauptansicht::ansicht(ToolsBereich bereich) {
  switch (bereich) {
  case ToolsBereich::dashboard:
    return new DashboardBereich(m_anmeldung);
  case ToolsBereich::einstellungen:
    return new EinstellungenMac(m_anmeldung, m_umgebung);
  case ToolsBereich::archiv: {
    // The returned function captures builder and section by value, since it may be called after
    // ansicht has returned. An empty builder or a null page leads to the placeholder.
    const auto liste = [](const std::function<QWidget *()> &bauer, ToolsBereich platzhalter) {
      return [bauer, platzhalter]() -> QWidget * {
        if (QWidget *seite = bauer ? bauer() : nullptr) return seite;
        return new BereichPlatzhalter(toolsbereich::titel(platzhalter));
      };
    };
    auto *archiv = new ArchivMac(0, liste(m_umgebung.archivWerkzeugListe, ToolsBereich::werkzeuge),
                                 liste(m_umgebung.archivKofferListe, ToolsBereich::koffer));
    return new ToolsSeite(bereich, true, archiv);
  }
  default:
    // An empty std::function throws when called, hence the check. A null page falls through to the
    // placeholder below.
    if (m_umgebung.bereichSeite) {
      if (QWidget *seite = m_umgebung.bereichSeite(bereich)) return seite;
    }
    // Sections whose page has not been built yet show their frame with the section's title.
    return new ToolsSeite(bereich, true, new BereichPlatzhalter(toolsbereich::titel(bereich)));
  }
}
