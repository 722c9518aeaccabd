#pragma once

#include <QWidget>

class LoginGate;
class QStackedLayout;

// Shows a progress indicator while the login gate asks for a sign-in, else the Dovid window.
class DovidProdukt : public QWidget {
  Q_OBJECT

public:
  explicit DovidProdukt(LoginGate &loginGate, QWidget *parent = nullptr);

  bool zeigtHauptfenster() const;

private:
  void aktualisieren();

  LoginGate &m_loginGate;
  QStackedLayout *m_stapel;
  QWidget *m_anzeige;
  QWidget *m_hauptfenster = nullptr;
};
