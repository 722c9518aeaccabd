#include "app/modulwurzel.h"

#include "app/rootviewshared.h"
#include "app/session/logingate.h"
#include "app/toolspane.h"
#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/palettecolor.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolskonfiguration.h"
#include "tools/client/toolssitzung.h"

#include <QAction>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

QPushButton *segment(const QString &text, QWidget *parent) {
  auto *button = new SegmentButton(text, parent);
  button->setFixedHeight(26);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Only a digest of the token stays in memory, enough to notice that it changed.
QByteArray tokenDigest(const QString &token) {
  return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

ModulWurzel::ModulWurzel(LoginGate &loginGate, Builder anmeldeMaske, Builder fleet,
                         ToolsBuilder toolsFenster, QWidget *parent)
    : QWidget(parent), m_loginGate(loginGate), m_anmeldeMaske(std::move(anmeldeMaske)),
      m_fleet(std::move(fleet)), m_toolsFenster(std::move(toolsFenster)),
      m_sitzung(VerwaltungsSitzung::shared()),
      m_tools(
          new ToolsAnmeldung(toolsURLSession(), ToolsKonfiguration::basisURL(), nullptr, this)) {
  setObjectName(QStringLiteral("ModulWurzel"));

  // The tools module reads the suite's tools token through this provider on every request.
  ToolsSitzung::setTokenAnbieter(
      [] { return VerwaltungsSitzung::shared().speicher().toolsToken(); });

  m_bar = new QWidget(this);
  m_bar->setObjectName(QStringLiteral("productBar"));
  m_bar->setAutoFillBackground(true);
  setPaletteColor(m_bar, QPalette::Window, AppTheme::Header::background());
  auto *barLayout = new QHBoxLayout(m_bar);
  barLayout->setContentsMargins(12, 7, 12, 7);
  auto *picker = new QWidget(m_bar);
  picker->setObjectName(QStringLiteral("produktumschalter"));
  DesignAccessibility::setRole(picker, QAccessible::PageTabList);
  picker->setAccessibleName(QStringLiteral("Produkt"));
  picker->setToolTip(QStringLiteral("Zwischen TELMOKAR Dovid und TELMOKAR Tools wechseln"));
  picker->setFixedWidth(180);
  auto *segments = rowLayout(picker, 0);
  m_switch = new QButtonGroup(this);
  m_switch->setExclusive(true);
  QPushButton *dovid = segment(QStringLiteral("Dovid"), picker);
  QPushButton *tools = segment(QStringLiteral("Tools"), picker);
  dovid->setAccessibleName(QStringLiteral("Dovid"));
  tools->setAccessibleName(QStringLiteral("Tools"));
  m_switch->addButton(dovid, static_cast<int>(VerwaltungsModul::fleet));
  m_switch->addButton(tools, static_cast<int>(VerwaltungsModul::tools));
  segments->addWidget(dovid);
  segments->addWidget(tools);
  barLayout->addStretch(1);
  barLayout->addWidget(picker);
  barLayout->addStretch(1);
  // The checked state, not the click: a screen reader's "toggle" checks a segment without
  // clicking it.
  connect(m_switch, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) setProduct(static_cast<VerwaltungsModul>(id));
  });

  m_divider = new QWidget(this);
  m_divider->setFixedHeight(1);
  m_divider->setAutoFillBackground(true);
  setPaletteColor(m_divider, QPalette::Window, AppTheme::Header::border());

  m_toDovid = new QAction(this);
  m_toDovid->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  m_toDovid->setShortcutContext(Qt::WindowShortcut);
  connect(m_toDovid, &QAction::triggered, this, [this] { setProduct(VerwaltungsModul::fleet); });
  m_toTools = new QAction(this);
  m_toTools->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
  m_toTools->setShortcutContext(Qt::WindowShortcut);
  connect(m_toTools, &QAction::triggered, this, [this] { setProduct(VerwaltungsModul::tools); });
  addAction(m_toDovid);
  addAction(m_toTools);

  m_stack = new QStackedWidget(this);
  auto *layout = columnLayout(this, 0);
  layout->addWidget(m_bar);
  layout->addWidget(m_divider);
  layout->addWidget(m_stack, 1);

  // A deletion from the Tools settings ends Dovid's session as well: the service has taken its
  // key with the account.
  m_tools->setKontoGeloeschtAktion([this](const QString &hinweis) { kontoGeloescht(hinweis); });

  m_wasSignedIn = m_sitzung.istAngemeldet();
  connect(&m_sitzung, &VerwaltungsSitzung::standChanged, this, &ModulWurzel::anmeldungGeaendert);
  connect(m_tools, &ToolsAnmeldung::zustandChanged, this, &ModulWurzel::toolsZustandGeaendert);
  connect(&ToolsSessionEnd::shared(), &ToolsSessionEnd::announced, this,
          &ModulWurzel::toolsSessionEnded);
  connect(&m_loginGate, &LoginGate::requiresLoginChanged, this,
          &ModulWurzel::anmeldePflichtGeaendert);
  connect(&m_loginGate, &LoginGate::loginNoticeChanged, this, &ModulWurzel::updateContent);
  connect(&Produktwahl::shared(), &Produktwahl::changed, this, &ModulWurzel::updateContent);
  updateContent();
}

ModulWurzel::~ModulWurzel() {
  // The products' windows, a discarded one not yet deleted among them, go before the tools
  // session whose network their requests use: an aborted request then finds its page gone
  // instead of a window half destroyed.
  delete m_stack;
}

VerwaltungsModul ModulWurzel::chosenProduct() const {
  return Produktwahl::shared().gewaehlt();
}

void ModulWurzel::setProduct(VerwaltungsModul modul) {
  // Choosing a product leaves a sign-in the user asked for in this window; every window then
  // shows the chosen product.
  m_anmeldungAngefordert = false;
  Produktwahl::shared().waehlen(modul);
}

void ModulWurzel::anmeldungAnfordern() {
  m_anmeldungAngefordert = true;
  updateContent();
}

bool ModulWurzel::showsSignIn() const {
  return m_signIn && m_stack->currentWidget() == m_signIn;
}

QWidget *ModulWurzel::currentContent() const {
  return m_stack->currentWidget();
}

bool ModulWurzel::dovidNeedsSignIn() const {
  return m_loginGate.requiresLogin() || !m_sitzung.aktiveModule().contains(VerwaltungsModul::fleet);
}

void ModulWurzel::showWidget(QWidget *widget) {
  if (m_stack->indexOf(widget) < 0) m_stack->addWidget(widget);
  m_stack->setCurrentWidget(widget);
  // A fresh sign-in screen each time one is needed.
  if (m_signIn && widget != m_signIn) {
    QWidget *old = m_signIn;
    m_signIn.clear();
    m_signInNotice.reset();
    m_stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
}

void ModulWurzel::showSignIn() {
  const std::optional<QString> notice = m_loginGate.loginNotice();
  if (m_signIn && m_signInNotice == notice) {
    m_stack->setCurrentWidget(m_signIn);
    return;
  }
  // No screen yet, or a new notice: the screen is built anew with it.
  QWidget *old = m_signIn;
  m_signIn = m_anmeldeMaske(m_stack);
  m_signInNotice = notice;
  showWidget(m_signIn);
  if (old) {
    m_stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  m_signIn->setFocus();
}

void ModulWurzel::discardProduct(QWidget *product) {
  if (!product) return;
  m_stack->removeWidget(product);
  product->hide();
  product->deleteLater(); // a running request of its window may still be on the stack
}

void ModulWurzel::discardProducts() {
  discardProduct(m_dovid);
  discardProduct(m_toolsPane);
  m_dovid.clear();
  m_toolsPane.clear();
}

void ModulWurzel::showNoDovidAccess() {
  if (!m_ohneDovid) {
    auto *hinweis = new QLabel(kNoDovidAccess, m_stack);
    hinweis->setObjectName(QStringLiteral("noDovidAccess"));
    hinweis->setAlignment(Qt::AlignCenter);
    hinweis->setWordWrap(true);
    hinweis->setFont(AppTheme::textStyle(TextStyle::title3));
    hinweis->setAccessibleName(kNoDovidAccess);
    m_ohneDovid = hinweis;
  }
  showWidget(m_ohneDovid);
}

void ModulWurzel::updateContent() {
  const bool signedIn = m_sitzung.istAngemeldet();
  if (!signedIn) {
    discardProducts();
    showSignIn();
  } else if (m_anmeldungAngefordert) {
    showSignIn();
  } else if (chosenProduct() == VerwaltungsModul::fleet) {
    if (m_anmeldungOhneDovid && !m_loginGate.loginNotice()) {
      showNoDovidAccess();
    } else if (dovidNeedsSignIn()) {
      // The Dovid window and its stores go; the next sign-in builds a new one.
      discardProduct(m_dovid);
      m_dovid.clear();
      showSignIn();
    } else {
      if (!m_dovid) m_dovid = m_fleet(m_stack);
      showWidget(m_dovid);
    }
    // The product switched away from is built anew when the user comes back to it.
    discardProduct(m_toolsPane);
    m_toolsPane.clear();
  } else {
    discardProduct(m_dovid);
    m_dovid.clear();
    if (!m_toolsPane)
      m_toolsPane =
          new ToolsPane([this](QWidget *parent) { return m_toolsFenster(*m_tools, parent); },
                        [this] { anmeldungAnfordern(); }, m_stack);
    m_toolsPane->showState(m_tools->zustand());
    showWidget(m_toolsPane);
  }

  // The switch stays while one product is usable; not while everything is being signed out.
  const bool signingOut = m_loginGate.requiresLogin() && !m_loginGate.loginNotice();
  const bool withSwitch = signedIn && !signingOut;
  m_bar->setVisible(withSwitch);
  m_divider->setVisible(withSwitch);
  m_toDovid->setEnabled(withSwitch);
  m_toTools->setEnabled(withSwitch);
  {
    const QSignalBlocker quiet(m_switch);
    m_switch->button(static_cast<int>(chosenProduct()))->setChecked(true);
  }
  Q_EMIT contentChanged();
}

void ModulWurzel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (std::exchange(m_appeared, true)) return;
  toolsVerbinden();
  anmeldePflichtGeaendert(m_loginGate.requiresLogin());
}

void ModulWurzel::anmeldungGeaendert() {
  const bool signedIn = m_sitzung.istAngemeldet();
  const bool turnedTrue = signedIn && !m_wasSignedIn;
  m_wasSignedIn = signedIn;
  if (!signedIn) {
    m_handedOverToken.reset();
    m_anmeldungOhneDovid = false;
    // Signed out from another window: this window's tools session ends with the suite's, as it
    // does in the window that signed out.
    if (m_tools->zustand().art == ToolsAnmeldung::Zustand::Art::angemeldet)
      m_tools->zuruecksetzen();
  }
  // A sign-in stores new tokens even while the suite counted as signed in (a Dovid expiry
  // keeps the tools token): the Tools product then checks the new token at once.
  const std::optional<QString> token = m_sitzung.speicher().toolsToken();
  const bool newToken = token && m_handedOverToken != tokenDigest(*token);
  if (signedIn && (turnedTrue || newToken)) {
    m_anmeldungAngefordert = false;
    // The window opens on the product the login has.
    const QSet<VerwaltungsModul> module = m_sitzung.aktiveModule();
    m_anmeldungOhneDovid = !module.contains(VerwaltungsModul::fleet);
    if (m_anmeldungOhneDovid && module.contains(VerwaltungsModul::tools))
      Produktwahl::shared().waehlen(VerwaltungsModul::tools);
    else if (!module.contains(VerwaltungsModul::tools) && module.contains(VerwaltungsModul::fleet))
      Produktwahl::shared().waehlen(VerwaltungsModul::fleet);
  }
  updateContent();
  if (!signedIn) return;

  if (newToken && m_tools->zustand().art == ToolsAnmeldung::Zustand::Art::angemeldet)
    m_tools->setZustand(ToolsAnmeldung::Zustand::pruefe());
  if (turnedTrue || newToken) toolsVerbinden();
}

void ModulWurzel::toolsZustandGeaendert() {
  updateContent();
  const ToolsAnmeldung::Zustand zustand = m_tools->zustand();
  if (zustand.art != ToolsAnmeldung::Zustand::Art::abgemeldet || !m_sitzung.speicher().toolsToken())
    return;
  if (!zustand.hinweis) {
    // The user signed out of Tools (or the stored text is no tools token at all).
    ueberallAbmelden();
    return;
  }
  m_sitzung.abmelden(VerwaltungsModul::tools);
  // The other windows' Tools used the same token: they end now, with the same notice.
  ToolsSessionEnd::shared().announce(*zustand.hinweis);
}

void ModulWurzel::toolsSessionEnded(const QString &hinweis) {
  if (m_tools->zustand().art == ToolsAnmeldung::Zustand::Art::abgemeldet) return;
  m_tools->endSession(hinweis);
}

void ModulWurzel::anmeldePflichtGeaendert(bool requiresLogin) {
  updateContent();
  if (!requiresLogin) return;
  if (m_loginGate.loginNotice()) {
    if (m_sitzung.istAngemeldet()) toolsVerbinden();
    return;
  }
  // The Dovid sign-out has removed the fleet key already. The sign-out of a token still stored
  // ends it at the service too; with none left (Tools had expired, or Dovid alone) the removed
  // key is sent itself, or the service would keep it valid.
  std::optional<QString> entfernterFleetSchluessel = m_loginGate.takeSignedOutKey();
  if (m_sitzung.istAngemeldet())
    ueberallAbmelden();
  else if (entfernterFleetSchluessel)
    ueberallAbmelden(std::move(entfernterFleetSchluessel));
}

QCoro::Task<> ModulWurzel::toolsVerbinden() {
  if (!m_sitzung.istAngemeldet()) co_return;
  if (m_tools->zustand().art == ToolsAnmeldung::Zustand::Art::angemeldet) co_return;
  co_await toolsUebernehmen();
}

QCoro::Task<> ModulWurzel::toolsUebernehmen() {
  const std::optional<QString> token = m_sitzung.speicher().toolsToken();
  if (!token) co_return;
  m_handedOverToken = tokenDigest(*token);
  QPointer<ModulWurzel> self(this);
  // The tools session is a child of this view: when the view is destroyed, its ~QWidget deletes
  // the session, whose dying reply resumes us while `self` still points at a half-destroyed
  // widget. The session says that it is ending, so it is checked before `self`.
  QPointer<ToolsAnmeldung> tools(m_tools);
  co_await tools->sitzungPruefen();
  if (!tools || tools->isEnding() || !self) co_return;
  const ToolsAnmeldung::Zustand zustand = m_tools->zustand();
  if (zustand.art != ToolsAnmeldung::Zustand::Art::angemeldet || !zustand.konto) co_return;
  if (m_sitzung.gehoertZuKonto(zustand.konto->kontoID, zustand.konto->benutzerID)) co_return;
  const bool signedOut = co_await ueberallAbmelden();
  if (!self || !signedOut) co_return;
  // Set after the sign-out, because the Dovid sign-out clears the notice.
  m_loginGate.setLoginNotice(kOtherAccountNotice);
}

QCoro::Task<bool> ModulWurzel::ueberallAbmelden(std::optional<QString> entfernterFleetSchluessel) {
  QPointer<ModulWurzel> self(this);
  const bool signedOut =
      co_await SuiteSignOut::shared().run(m_sitzung, std::move(entfernterFleetSchluessel));
  // A sign-in made meanwhile keeps the Dovid gate and the tools session it brought.
  if (!self || !signedOut) co_return false;
  produkteAbmelden();
  co_return true;
}

void ModulWurzel::produkteAbmelden() {
  m_tools->zuruecksetzen();
  if (!m_loginGate.requiresLogin()) m_loginGate.signOut();
}

void ModulWurzel::kontoGeloescht(const QString &hinweis) {
  // The service has ended every token with the account: a sign-out request would only be
  // refused.
  m_sitzung.lokalAbmeldenUeberall();
  produkteAbmelden();
  // After the Dovid sign-out, which clears the notice.
  m_loginGate.setLoginNotice(hinweis);
}
