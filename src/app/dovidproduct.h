#pragma once

#include "dovid/mainwindow/contentview.h"

#include <QPointer>
#include <QWidget>

class LoginGate;
class QStackedLayout;

// Shows a progress indicator while the login gate asks for a sign-in, else the Dovid window.
// The window runs its start-up sequence once, when it is first shown.
class DovidProduct : public QWidget {
  Q_OBJECT

public:
  // `environment` gives the window its surroundings; the gate's session expiry and the
  // settings page are filled in here.
  explicit DovidProduct(LoginGate &loginGate, ContentViewEnvironment environment = {},
                        QWidget *parent = nullptr);
  DovidProduct(LoginGate &loginGate, QWidget *parent)
      : DovidProduct(loginGate, ContentViewEnvironment{}, parent) {}

  bool showsMainWindow() const;
  ContentView *mainWindow() const { return m_mainWindow; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void refresh();
  void startWhenVisible();

  LoginGate &m_loginGate;
  ContentViewEnvironment m_environment;
  QStackedLayout *m_stack;
  QWidget *m_connecting;
  QPointer<ContentView> m_mainWindow;
  bool m_started = false; // the start-up sequence of the current window has run
};
