#include "app/dovidprodukt.h"

#include "app/produktplatzhalter.h"
#include "app/session/logingate.h"
#include "app/settings/accountdeletionsheet.h" // completes a type that settingsview.h keeps in a QPointer
#include "app/settings/settingsview.h"
#include "dovid/mainwindow/contentview.h"

#include <QStackedLayout>

DovidProdukt::DovidProdukt(LoginGate &loginGate, QWidget *parent)
    : QWidget(parent), m_loginGate(loginGate), m_stapel(new QStackedLayout(this)),
      m_anzeige(new Verbindungsanzeige(QStringLiteral("Dovid wird verbunden …"), this)) {
  setObjectName(QStringLiteral("DovidProdukt"));
  m_stapel->addWidget(m_anzeige);
  connect(&m_loginGate, &LoginGate::requiresLoginChanged, this, &DovidProdukt::aktualisieren);
  aktualisieren();
}

bool DovidProdukt::zeigtHauptfenster() const {
  return m_hauptfenster && m_stapel->currentWidget() == m_hauptfenster;
}

void DovidProdukt::aktualisieren() {
  if (m_loginGate.requiresLogin()) {
    // The main window and its stores go; a new one is built after the next sign-in.
    if (m_hauptfenster) {
      m_hauptfenster->deleteLater();
      m_hauptfenster = nullptr;
    }
    m_stapel->setCurrentWidget(m_anzeige);
    return;
  }
  if (!m_hauptfenster) {
    ContentViewEnvironment environment;
    environment.expireSession = [gate = &m_loginGate] { gate->expireSession(); };
    environment.makeSettingsPage = [](const FleetHeaderControls &headerControls) -> QWidget * {
      return new SettingsView(headerControls);
    };
    m_hauptfenster = new ContentView(std::move(environment), this);
    m_stapel->addWidget(m_hauptfenster);
  }
  m_stapel->setCurrentWidget(m_hauptfenster);
}
