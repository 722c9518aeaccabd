/*
 * Switches between a progress indicator and the main window as the login gate's state changes.
 * Construction, and later each change at the gate, leads to refresh, which builds or discards the
 * window. Its initial load waits until this widget is visible, so both refresh and showEvent try
 * to start it.
 */
#include "app/dovidproduct.h"

#include "app/productframes.h"
#include "app/session/logingate.h"
#include "app/settings/accountdeletionsheet.h" // completes a type that settingsview.h keeps in a QPointer
#include "app/settings/settingsview.h"

#include <QStackedLayout>

DovidProduct::DovidProduct(LoginGate &loginGate, ContentViewEnvironment environment,
                           QWidget *parent)
    : QWidget(parent), m_loginGate(loginGate), m_environment(std::move(environment)),
      m_stack(new QStackedLayout(this)),
      m_connecting(new ConnectingIndicator(QStringLiteral("Dovid wird verbunden …"), this)) {
  setObjectName(QStringLiteral("DovidProduct"));
  // Captures the gate and not this widget, so the gate has to outlive whatever may still call it.
  m_environment.expireSession = [gate = &m_loginGate] { gate->expireSession(); };
  if (!m_environment.makeSettingsPage)
    m_environment.makeSettingsPage = [](const FleetHeaderControls &headerControls) -> QWidget * {
      return new SettingsView(headerControls);
    };
  // Started here once per window, not on every appearance.
  m_environment.loadOnShow = false;
  m_stack->addWidget(m_connecting);
  connect(&m_loginGate, &LoginGate::requiresLoginChanged, this, &DovidProduct::refresh);
  refresh();
}

bool DovidProduct::showsMainWindow() const {
  return m_mainWindow && m_stack->currentWidget() == m_mainWindow;
}

void DovidProduct::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  startWhenVisible();
}

void DovidProduct::startWhenVisible() {
  if (!m_mainWindow || m_started || !isVisible()) return;
  // Set before loading, so that another show event or refresh cannot start the same window twice.
  m_started = true;
  m_mainWindow->loadInitialData();
}

void DovidProduct::refresh() {
  if (m_loginGate.requiresLogin()) {
    // The main window and its stores go; a new one is built after the next sign-in.
    if (m_mainWindow) m_mainWindow->deleteLater();
    // deleteLater leaves the pointer set until the event loop runs; without clearing it, a sign-in
    // before then would bring back the window about to be deleted.
    m_mainWindow.clear();
    m_started = false;
    m_stack->setCurrentWidget(m_connecting);
    return;
  }
  if (!m_mainWindow) {
    m_mainWindow = new ContentView(m_environment, this);
    m_stack->addWidget(m_mainWindow);
  }
  m_stack->setCurrentWidget(m_mainWindow);
  startWhenVisible();
}
