/*
 * Runs the common course of a list page: aufbauen asks the page for header and content, showing
 * the page starts laden, and a changed search text rebuilds the content from what is loaded. The
 * header's search field and refresh lead back into setSuche and laden. ladeStand turns the load's
 * state into the widget shown in place of an empty list.
 */
#include "tools/common/listenseite.h"

#include "designkit/apptheme.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "tools/common/ladehinweis.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

ListenSeite::ListenSeite(const QString &objektName, const QString &bereichName, Laden laden,
                         QWidget *parent)
    : QWidget(parent), m_spalte(new QVBoxLayout(this)), m_scroll(new QScrollArea), m_laden(laden) {
  setObjectName(objektName);
  m_spalte->setContentsMargins(0, 0, 0, 0);
  m_spalte->setSpacing(0);
  listenRollbereich(m_scroll, bereichName);
}

// Not done in this class's constructor, because there the page's own kopfBauen and inhaltBauen
// cannot be reached by a virtual call yet.
void ListenSeite::aufbauen() {
  kopfBauen();
  m_spalte->addWidget(m_scroll, 1);
  inhaltBauen();
}

void ListenSeite::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_laden == Laden::beimErstenZeigen) {
    // exchange answers the old value: false at the first showing, which loads, and true from then
    // on.
    if (std::exchange(m_erschienen, true)) return;
    laden();
  } else if (!event->spontaneous()) {
    laden();
  }
}

void ListenSeite::setSuche(const QString &suche) {
  if (suche == m_suche) return;
  // Stored before the rebuild, since inhaltBauen can read the new text through suche().
  m_suche = suche;
  inhaltBauen();
}

void ListenSeite::kopfSetzen(ListenKopf kopf, const QString &zusammenfassungName) {
  m_zusammenfassung = new QLabel;
  if (!zusammenfassungName.isEmpty()) m_zusammenfassung->setObjectName(zusammenfassungName);
  m_zusammenfassung->setFont(AppTheme::textStyle(TextStyle::subheadline));
  m_zusammenfassung->setTextFormat(Qt::RichText);
  kopf.zusammenfassung = m_zusammenfassung;
  MacSeitenkopf *neu = listenKopf(
      this, kopf, [this] { return m_suche; }, [this](const QString &text) { setSuche(text); },
      [this] { laden(); });
  // Needs the old header still in m_kopf, to put the new one in its place; m_kopf moves on only
  // afterwards.
  kopfEinsetzen(m_spalte, m_kopf, neu);
  m_kopf = neu;
}

QWidget *ListenSeite::ladeStand(bool leer, const QString &fehler, const LadeTexte &texte) {
  // Rows already there win over the state: if a reload fails while 12 records are held, this
  // answers nullptr and the page can keep showing them.
  if (!leer) return nullptr;
  if (m_zustand == Zustand::laedt) return ladeHinweis(texte.laedt, texte.hoehe);
  if (m_zustand != Zustand::fehler) return nullptr;
  // The retry may be pressed after the page is gone; the guarded pointer is null then and nothing
  // loads.
  QPointer<ListenSeite> self(this);
  TelmokarEmptyState *stand = ladeFehlerZustand(
      texte.nichtVerfuegbar, fehler,
      [self] {
        if (self) self->laden();
      },
      texte.hoehe);
  if (!texte.fehlerName.isEmpty()) stand->setObjectName(texte.fehlerName);
  return stand;
}
