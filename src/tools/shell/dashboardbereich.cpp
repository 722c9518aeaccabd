#include "tools/shell/dashboardbereich.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macdashboard.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsbereich.h"
#include "tools/shell/dashboarddatenbau.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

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

// The rows of the activity and warning cards are painted: each row gets its first text as name
// and the rest in reading order as description, so a screen reader hears the whole row. The row
// is the widget that holds the text the record shows first.
void zeilenBenennen(QWidget *ansicht, const DashboardDaten &daten) {
  QList<DesignText *> texte = ansicht->findChildren<DesignText *>();
  const auto benennen = [&texte](const QString &erster, const QStringList &rest) {
    for (DesignText *text : texte) {
      QWidget *zeile = text->parentWidget();
      if (text->text() != erster || !zeile || !zeile->accessibleName().isEmpty()) continue;
      zeile->setAccessibleName(erster);
      QStringList gezeigt;
      for (const QString &teil : rest)
        if (!teil.trimmed().isEmpty()) gezeigt << teil;
      zeile->setAccessibleDescription(gezeigt.join(QStringLiteral(", ")));
      return;
    }
  };
  if (daten.aktivitaeten)
    for (const DashboardDaten::Aktivitaet &aktivitaet : *daten.aktivitaeten)
      benennen(aktivitaet.text, {aktivitaet.detail, aktivitaet.zeit});
  if (daten.warnungen)
    for (const DashboardDaten::Warnung &warnung : *daten.warnungen)
      benennen(warnung.titel, {warnung.objekt, warnung.wann});
}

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
  if (std::exchange(m_erschienen, true)) return;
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
  const ToolsAPI dienst = m_anmeldung.api(toolsToken());
  auto aufgabe = dashboardDatenLaden(dienst, privat);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    m_daten = *ergebnis;
    m_fehler.reset();
  } else if (m_anmeldung.expireOnRefusal(ergebnis.error())) {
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
    neu = new MacDashboardView(*m_daten, false, neuLaden,
                               [self](const DashboardDaten::Kennzahl &kennzahl) {
                                 if (self) kennzahlOeffnen(kennzahl, self);
                               });
    // The page is named by its title, which a reader hears when entering it.
    neu->setAccessibleName(m_daten->privat ? QStringLiteral("Meine Werkzeuge")
                                           : QStringLiteral("Werkzeuge im Überblick"));
    zeilenBenennen(neu, *m_daten);
  } else if (m_fehler) {
    neu = new TelmokarEmptyState(QStringLiteral("Dashboard nicht verfügbar"), *m_fehler,
                                 QStringLiteral("exclamationmark.triangle"),
                                 QStringLiteral("Erneut laden"), QStringLiteral("arrow.clockwise"),
                                 neuLaden);
    neu->setAccessibleName(QStringLiteral("Dashboard nicht verfügbar"));
    neu->setAccessibleDescription(*m_fehler);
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
