#pragma once

#include "app/session/verwaltungssitzung.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class LoginGate;
class QAction;
class QButtonGroup;
class QStackedWidget;
class ToolsAnmeldung;
class ToolsPane;

// The content of a window: the sign-in screen or the chosen product, the product switch, and
// the hand-over of the suite's tools token to the Tools product. It keeps the three sign-in
// states (suite, Dovid gate, tools session) consistent. Each window has its own root view with
// its own tools session and sign-in screen; the suite session, the login gate and the product
// choice are the same for all windows.
//
// Only the shown product lives: switching products discards the shown one's window with its
// view state and stores, and builds the other one anew. The window's tools session stays.
class ModulWurzel : public QWidget {
  Q_OBJECT

public:
  using Builder = std::function<QWidget *(QWidget *parent)>;
  // The Tools window is built for the window's tools session.
  using ToolsBuilder = std::function<QWidget *(ToolsAnmeldung &anmeldung, QWidget *parent)>;

  static inline const QString kNoDovidAccess =
      QStringLiteral("Dieses Konto hat keinen Zugang zu Dovid.");
  static inline const QString kOtherAccountNotice = QStringLiteral(
      "Die Tools-Anmeldung gehört zu einem anderen Konto. Bitte melde dich erneut an.");

  // `toolsFenster` builds the Tools main window shown while the tools session is signed in.
  ModulWurzel(LoginGate &loginGate, Builder anmeldeMaske, Builder fleet, ToolsBuilder toolsFenster,
              QWidget *parent = nullptr);
  ~ModulWurzel() override;

  VerwaltungsSitzung &sitzung() const { return m_sitzung; }
  ToolsAnmeldung &tools() const { return *m_tools; }

  // The stored choice: Tools exactly when it is "tools".
  VerwaltungsModul chosenProduct() const;
  void setProduct(VerwaltungsModul modul);

  bool showsSignIn() const;
  QWidget *currentContent() const;

  QCoro::Task<> toolsVerbinden();
  QCoro::Task<> toolsUebernehmen();
  // `entfernterFleetSchluessel`: the fleet key the Dovid sign-out has just removed. False when a
  // sign-in came while the sign-out ran: the products stay signed in with it.
  QCoro::Task<bool>
  ueberallAbmelden(std::optional<QString> entfernterFleetSchluessel = std::nullopt);

Q_SIGNALS:
  void contentChanged();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void updateContent();
  // Dovid cannot be shown: its gate asks for a sign-in, or there is no fleet key at all.
  bool dovidNeedsSignIn() const;
  void showSignIn();
  void showNoDovidAccess();
  // The user asked to sign in again (Tools expired): the sign-in screen until a sign-in or a
  // product choice.
  void anmeldungAnfordern();
  // Takes a product's window off the stack and deletes it once the events in flight are done.
  void discardProduct(QWidget *product);
  void discardProducts();
  void showWidget(QWidget *widget);
  void anmeldungGeaendert();
  void toolsZustandGeaendert();
  // Another window's tools session ended with `hinweis`, and with it the suite's tools token.
  void toolsSessionEnded(const QString &hinweis);
  void anmeldePflichtGeaendert(bool requiresLogin);
  // The rest of signing out everywhere, once the suite is signed out: the tools session and
  // the Dovid gate.
  void produkteAbmelden();
  // The account or access was deleted from the Tools settings.
  void kontoGeloescht(const QString &hinweis);

  LoginGate &m_loginGate;
  Builder m_anmeldeMaske;
  Builder m_fleet;
  ToolsBuilder m_toolsFenster;
  VerwaltungsSitzung &m_sitzung;
  ToolsAnmeldung *m_tools;

  QWidget *m_bar = nullptr;
  QWidget *m_divider = nullptr;
  QButtonGroup *m_switch = nullptr;
  QAction *m_toDovid = nullptr;
  QAction *m_toTools = nullptr;
  QStackedWidget *m_stack = nullptr;
  QPointer<QWidget> m_signIn;
  std::optional<QString> m_signInNotice; // the notice the shown sign-in screen was built with
  QPointer<QWidget> m_dovid;
  // Said in place of the Dovid window when the last sign-in brought no access to it.
  QPointer<QWidget> m_ohneDovid;
  QPointer<ToolsPane> m_toolsPane;
  // A digest of the suite tools token the tools session last took over: a new sign-in brings a
  // new token, which the Tools product must check even when it still shows the old account.
  std::optional<QByteArray> m_handedOverToken;
  bool m_wasSignedIn = false;
  // The last sign-in brought no fleet key: the login has no Dovid.
  bool m_anmeldungOhneDovid = false;
  bool m_anmeldungAngefordert = false;
  bool m_appeared = false;
};
