#pragma once

#include "app/session/verwaltungssitzung.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class LoginGate;
class QAction;
class QButtonGroup;
class QStackedLayout;
class QVBoxLayout;
class ToolsAnmeldung;

// The content of the window: the sign-in screen or the chosen product, the product switch, and
// the hand-over of the suite's tools token to the Tools product. It keeps the three sign-in
// states (suite, Dovid gate, tools session) consistent.
class ModulWurzel : public QWidget {
  Q_OBJECT

public:
  using Builder = std::function<QWidget *(QWidget *parent)>;

  static inline const QString kProduktwahlKey = QStringLiteral("TELMOKAR.produktwahl");
  static inline const QString kAnderesKonto = QStringLiteral(
      "Die Tools-Anmeldung gehört zu einem anderen Konto. Bitte melde dich erneut an.");

  // `toolsFenster` builds the Tools main window shown while the tools session is signed in.
  ModulWurzel(LoginGate &loginGate, Builder anmeldeMaske, Builder fleet, Builder toolsFenster,
              QWidget *parent = nullptr);
  ~ModulWurzel() override;

  VerwaltungsSitzung &sitzung() const { return m_sitzung; }
  ToolsAnmeldung &tools() const { return *m_tools; }

  // The stored choice: Tools exactly when it is "tools".
  VerwaltungsModul gewaehltesModul() const;
  void setProdukt(VerwaltungsModul modul);

  bool zeigtAnmeldung() const { return m_zeigtAnmeldung; }
  QWidget *aktuellerInhalt() const { return m_inhalt; }

  QCoro::Task<> toolsVerbinden();
  QCoro::Task<> toolsUebernehmen();
  QCoro::Task<> ueberallAbmelden();

Q_SIGNALS:
  void inhaltGewechselt();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void aktualisieren(bool anmeldungNeuBauen = false);
  void toolsBereichAktualisieren();
  void anmeldungGeaendert();
  void toolsZustandGeaendert();
  void anmeldePflichtGeaendert(bool requiresLogin);
  void setInhalt(QWidget *inhalt);

  LoginGate &m_loginGate;
  Builder m_anmeldeMaske;
  Builder m_fleet;
  Builder m_toolsFenster;
  VerwaltungsSitzung &m_sitzung;
  ToolsAnmeldung *m_tools;

  QWidget *m_leiste = nullptr;
  QButtonGroup *m_umschalter = nullptr;
  QAction *m_zuDovid = nullptr;
  QAction *m_zuTools = nullptr;
  QVBoxLayout *m_layout = nullptr;
  QPointer<QWidget> m_inhalt;
  bool m_zeigtAnmeldung = false;
  std::optional<VerwaltungsModul> m_gezeigtesModul;
  bool m_warAngemeldet = false;
  bool m_erschienen = false;
};
