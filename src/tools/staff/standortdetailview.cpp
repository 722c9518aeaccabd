/*
 * Shows the tools assigned to one location, with its note above them, and can load them again
 * after a tool was changed. The constructor draws the waiting state and the first showEvent()
 * starts laden(). laden() records its outcome in m_laedt, m_fehler, m_werkzeuge and m_angekommen,
 * and zeigen() turns these into a complete new content widget. A click on a row goes through
 * werkzeugOeffnen(), which pushes the tool's page and hands it a callback that runs laden().
 */
#include "tools/staff/standortdetailview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
#include "designkit/macpage.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/staff/stammseite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

using namespace stammseite;

namespace {

// The table card gets its columns from this list and zeigen() takes the cell widths from it by
// index, so entries and cells must keep the same order.
const QList<MacSpalte> &spalten() {
  static const QList<MacSpalte> werte{{QStringLiteral("Werkzeug"), std::nullopt},
                                      {QStringLiteral("Typ"), 200},
                                      {QStringLiteral("Seriennummer"), 180}};
  return werte;
}

QString zusammenfassung(const Standort &standort) {
  QString text = standortart::titel(standort.art);
  if (standort.adresse) text += QStringLiteral(" · ") + *standort.adresse;
  return text;
}

} // namespace

// The location is kept as a copy and laden() fetches only its tools, so its note stays as it was
// when the page was opened. m_bereich must exist before zeigen(), which puts the content into it.
StandortDetailView::StandortDetailView(ToolsAnmeldung &anmeldung, Standort standort,
                                       WerkzeugAnsichten ansichten, QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung), m_standort(std::move(standort)),
      m_ansichten(std::move(ansichten)) {
  setObjectName(QStringLiteral("StandortDetailView"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_bereich = new QScrollArea;
  m_bereich->setWidgetResizable(true);
  m_bereich->setFrameShape(QFrame::NoFrame);
  m_bereich->setAccessibleName(QStringLiteral("Werkzeuge an diesem Standort"));
  column->addWidget(m_bereich);
  zeigen();
}

QWidget *StandortDetailView::imRahmen(ToolsAnmeldung &anmeldung, const Standort &standort,
                                      WerkzeugAnsichten ansichten) {
  return new DetailRahmen(standort.name, zusammenfassung(standort),
                          QStringLiteral("Zur Standortliste"),
                          new StandortDetailView(anmeldung, standort, std::move(ansichten)));
}

void StandortDetailView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // std::exchange returns the old value: false at the first show, which loads, and true at later
  // ones, such as the return from a tool's page, which do not.
  if (std::exchange(m_erschienen, true)) return;
  laden();
}

// Loads may overlap, so each draws a ticket. If a second one starts before the first is answered,
// the first answer is dropped, even if it comes last, and the spinner stays until the second
// clears m_laedt. Tools already listed stay below the spinner meanwhile.
QCoro::Task<> StandortDetailView::laden() {
  QPointer<StandortDetailView> self(this);
  const LoadTickets::Ticket ticket = m_tickets.draw();
  m_laedt = true;
  zeigen();
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const auto ergebnis = co_await api.standortWerkzeuge(m_standort.id);
  // The page is tested first, because m_tickets is a member and goes with it.
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    m_werkzeuge = *ergebnis;
    m_angekommen = true;
    m_fehler.reset();
  } else if (!m_anmeldung.expireOnRefusal(ergebnis.error())) {
    // The earlier tools and m_angekommen are kept: after 4 tools and a failed reload, the card
    // shows the message above the 4 rows and still counts 4.
    m_fehler = ergebnis.error().meldung();
  }
  m_laedt = false;
  zeigen();
  Q_EMIT geladen();
}

// Both checks come before the tool's page is built, so none is made that could not be pushed.
void StandortDetailView::werkzeugOeffnen(const Werkzeug &werkzeug) {
  if (!m_ansichten.detail) return;
  ToolsNavigation *navigation = ToolsNavigation::von(this);
  if (!navigation) return;
  QPointer<StandortDetailView> self(this);
  // A tool moved elsewhere leaves this list when the user comes back.
  navigation->push(m_ansichten.detail(werkzeug, [self] {
    if (self) self->laden();
  }));
}

void StandortDetailView::zeigen() {
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 16, {24, 24, 24, 24});
  if (m_standort.notiz && !m_standort.notiz->isEmpty()) {
    auto *notiz = new QLabel(*m_standort.notiz);
    // By default QLabel guesses the format, and a note that looks like HTML would be shown as
    // markup.
    notiz->setTextFormat(Qt::PlainText);
    notiz->setWordWrap(true);
    notiz->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notiz->setAccessibleName(QStringLiteral("Notiz: ") + *m_standort.notiz);
    auto *karte = new MacAbschnittKarte(QStringLiteral("Notiz"), notiz);
    karte->setObjectName(QStringLiteral("notizKarte"));
    column->addWidget(karte);
  }

  QList<QWidget *> zeilen;
  // Loading wins over an error, as laden() leaves an older one in m_fehler until a load succeeds.
  // With tools listed and neither of the two, there is no status row.
  QWidget *status = nullptr;
  if (m_laedt) {
    status = new ActivitySpinner(18);
    status->setAccessibleName(QStringLiteral("Werkzeuge werden geladen …"));
  } else if (m_fehler) {
    status = leerText(*m_fehler, 80);
  } else if (m_werkzeuge.isEmpty()) {
    status = leerText(QStringLiteral("Diesem Standort sind keine Werkzeuge zugeordnet. Zuordnen "
                                     "lässt sich ein Werkzeug in seiner Detailansicht."),
                      80);
  }
  if (status) {
    auto *feld = new QWidget;
    feld->setMinimumHeight(80);
    auto *mitte = new QVBoxLayout(feld);
    mitte->addWidget(status, 0, Qt::AlignCenter);
    zeilen << feld;
  }
  QPointer<StandortDetailView> self(this);
  for (const Werkzeug &werkzeug : m_werkzeuge) {
    QWidget *zeile = nullptr;
    QHBoxLayout *row = nullptr;
    if (m_ansichten.detail) {
      // The row holds its own copy of the tool, as a reload replaces m_werkzeuge and the loop's
      // reference would not last until the click.
      auto *klick =
          new KlickZeile(werkzeug.name, QStringLiteral("Öffnet das Werkzeug"), [self, werkzeug] {
            if (self) self->werkzeugOeffnen(werkzeug);
          });
      row = klick->zellen();
      row->setSpacing(12);
      zeile = klick;
    } else {
      zeile = new QWidget;
      zeile->setAccessibleName(werkzeug.name);
      row = zeilenLayout(zeile, 12);
    }
    zeile->setObjectName(QStringLiteral("werkzeug-%1").arg(werkzeug.id));
    auto *werkzeugZelle = new QWidget;
    auto *werkzeugRow = rowLayout(werkzeugZelle, 10);
    // An unset `bild` and one that returns null both lead to the symbol.
    QWidget *bild = m_ansichten.bild ? m_ansichten.bild(werkzeug.id) : nullptr;
    if (!bild) {
      auto *symbol = Symbols::label(QStringLiteral("wrench.and.screwdriver"),
                                    AppTheme::Colors::secondary().color(), 22);
      symbol->setFixedSize(32, 32);
      symbol->setAlignment(Qt::AlignCenter);
      bild = symbol;
    }
    werkzeugRow->addWidget(bild);
    werkzeugRow->addWidget(zelle(werkzeug.name, AppTheme::systemFont(14, QFont::DemiBold)), 1);
    spaltenBreite(row, werkzeugZelle, spalten().at(0).breite);
    auto *typ =
        zelle(werkzeug.typ.value_or(QStringLiteral("–")), AppTheme::textStyle(TextStyle::callout));
    typ->setObjectName(QStringLiteral("typ"));
    spaltenBreite(row, typ, spalten().at(1).breite);
    QFont mono = AppTheme::textStyle(TextStyle::callout);
    mono.setFamily(QStringLiteral("monospace"));
    auto *seriennummer = zelle(werkzeug.seriennummer.value_or(QStringLiteral("–")), mono);
    seriennummer->setObjectName(QStringLiteral("seriennummer"));
    spaltenBreite(row, seriennummer, spalten().at(2).breite);
    zeilen << zeile;
  }
  // Before a list has come, while it loads or after it failed, the count is not known.
  auto *karte = new MacTabellenKarte(QStringLiteral("Werkzeuge an diesem Standort"),
                                     countText(knownCount(m_angekommen, m_werkzeuge.size())),
                                     spalten(), false, tabellenZeilen(zeilen));
  karte->setObjectName(QStringLiteral("werkzeugKarte"));
  column->addWidget(karte);
  column->addStretch(1);
  inhaltErsetzen(m_bereich, inhalt);
}
