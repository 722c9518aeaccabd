#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QFrame;
class QTimer;
class ToolsAnmeldung;

// The sign-in button's look: full opacity, 0.7 while pressed, grey at 0.4 while disabled.
class FleetLoginDruck : public QPushButton {
  Q_OBJECT

public:
  explicit FleetLoginDruck(QWidget *parent = nullptr);

  void setLaeuft(bool laeuft);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_laeuft = false;
  int m_phase = 0;
  QTimer *m_takt;
};

// The tools module's own sign-in screen: e-mail address and password, signed in through the
// tools session. What the window shows after a sign-in is the window's business.
class AnmeldenView : public QWidget {
  Q_OBJECT

public:
  explicit AnmeldenView(ToolsAnmeldung &anmeldung, std::optional<QString> hinweis = std::nullopt,
                        QWidget *parent = nullptr);
  ~AnmeldenView() override;

  bool laeuft() const { return m_laeuft; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  bool kannAnmelden() const;

  // Starts the sign-in unless the input is incomplete or one is running.
  void anmelden();

Q_SIGNALS:
  void laeuftChanged(bool laeuft);

protected:
  void changeEvent(QEvent *event) override;

private:
  // The application-wide focus signal reaches us while ~QWidget closes the window: cut first.
  QMetaObject::Connection m_focusConnection;
  QCoro::Task<> ablauf(QString email, QString passwort);
  void aktualisieren();
  void farbenSetzen();

  QPointer<ToolsAnmeldung> m_anmeldung;
  std::optional<QString> m_hinweis;
  std::optional<QString> m_fehler;
  bool m_laeuft = false;
  bool m_passwortSichtbar = false;
  bool m_faerbt = false;

  QLabel *m_logo;
  QLabel *m_wortmarke1;
  QLabel *m_wortmarke2;
  QLabel *m_wortmarke3;
  QLabel *m_titel;
  QLabel *m_untertitel;
  QFrame *m_karte;
  QLabel *m_emailTitel;
  QFrame *m_emailBox;
  QLineEdit *m_email;
  QLabel *m_passwortTitel;
  QFrame *m_passwortBox;
  QLineEdit *m_passwort;
  QToolButton *m_sichtbar;
  QWidget *m_fehlerBereich;
  QLabel *m_fehlerSymbol;
  QLabel *m_fehlerZeile;
  FleetLoginDruck *m_knopf;
  QLabel *m_fussnote;
};
