#include "tools/shell/dashboardbereich.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macdashboard.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/shell/dashboarddatenbau.h"
#include "tools/common/toolsbereich.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

class Fortschritt : public QWidget {
public:
  Fortschritt() {
    setAccessibleName(QStringLiteral("Dashboard wird geladen …"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new ActivitySpinner(20), 0, Qt::AlignHCenter);
    auto *text =
        new DesignText(QStringLiteral("Dashboard wird geladen …"),
                       AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::secondary());
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
  }
};

} // namespace

MacDashboardLadeansicht::MacDashboardLadeansicht(ToolsAnmeldung &anmeldung, QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung),
      m_privat(toolsbereich::istPrivat(anmeldung.zustand())) {
  setObjectName(QStringLiteral("MacDashboardLadeansicht"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&m_anmeldung, &ToolsAnmeldung::zustandChanged, this,
          &MacDashboardLadeansicht::zustandGeaendert);
  zeigen();
}

void MacDashboardLadeansicht::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_erschienen) return;
  m_erschienen = true;
  laden();
}

void MacDashboardLadeansicht::zustandGeaendert() {
  const bool privat = toolsbereich::istPrivat(m_anmeldung.zustand());
  if (privat == m_privat) return;
  m_privat = privat;
  // The figures depend on the account type: load again; the newer load wins.
  if (m_erschienen) laden();
}

void MacDashboardLadeansicht::laden() {
  ladenAusfuehren();
}

QCoro::Task<> MacDashboardLadeansicht::ladenAusfuehren() {
  // The requests belong to the session, which outlives this page; the page is looked up
  // again after the answer.
  QPointer<MacDashboardLadeansicht> self(this);
  const LoadTickets::Ticket ticket = m_tickets.draw();
  const bool privat = toolsbereich::istPrivat(m_anmeldung.zustand());
  const auto ergebnis = co_await dashboardDatenLaden(m_anmeldung.api(toolsToken()), privat);
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    m_daten = *ergebnis;
    m_fehler.reset();
  } else if (ergebnis.error().art == ToolsAPIFehler::Art::nichtAngemeldet) {
    m_anmeldung.lokalAbmelden();
    m_anmeldung.setZustand(ToolsAnmeldung::Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen));
    co_return;
  } else {
    m_fehler = ergebnis.error().meldung();
  }
  zeigen();
  Q_EMIT geladen();
}

void MacDashboardLadeansicht::zeigen() {
  QWidget *neu = nullptr;
  QPointer<MacDashboardLadeansicht> self(this);
  const auto neuLaden = [self] {
    if (self) self->laden();
  };
  if (m_daten) {
    neu = new MacDashboardView(*m_daten, false, neuLaden, &kennzahlOeffnen);
  } else if (m_fehler) {
    neu = new TelmokarEmptyState(QStringLiteral("Dashboard nicht verfügbar"), *m_fehler,
                                 QStringLiteral("exclamationmark.triangle"),
                                 QStringLiteral("Erneut laden"), QStringLiteral("arrow.clockwise"),
                                 neuLaden);
  } else {
    neu = new Fortschritt;
  }
  if (m_inhalt) {
    // The old view may be the one whose button started this: let its click finish first.
    m_inhalt->hide();
    m_inhalt->deleteLater();
  }
  m_inhalt = neu;
  layout()->addWidget(neu);
}

DashboardBereich::DashboardBereich(ToolsAnmeldung &anmeldung, QWidget *parent)
    : QWidget(parent), m_ladeansicht(new MacDashboardLadeansicht(anmeldung, this)) {
  setObjectName(QStringLiteral("DashboardBereich"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_ladeansicht);
}
