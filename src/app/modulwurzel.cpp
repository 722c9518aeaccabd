#include "app/modulwurzel.h"

#include "app/session/logingate.h"
#include "app/toolsbereich.h"
#include "designkit/apptheme.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolskonfiguration.h"
#include "tools/client/toolssitzung.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

QPushButton *segment(const QString &text, QWidget *parent) {
  auto *button = new QPushButton(text, parent);
  button->setCheckable(true);
  button->setFixedHeight(26);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

} // namespace

ModulWurzel::ModulWurzel(LoginGate &loginGate, Builder anmeldeMaske, Builder fleet,
                         Builder toolsFenster, QWidget *parent)
    : QWidget(parent), m_loginGate(loginGate), m_anmeldeMaske(std::move(anmeldeMaske)),
      m_fleet(std::move(fleet)), m_toolsFenster(std::move(toolsFenster)),
      m_sitzung(VerwaltungsSitzung::shared()),
      m_tools(
          new ToolsAnmeldung(toolsURLSession(), ToolsKonfiguration::basisURL(), nullptr, this)) {
  setObjectName(QStringLiteral("ModulWurzel"));

  // The tools module reads the suite's tools token through this provider on every request.
  ToolsSitzung::setTokenAnbieter(
      [] { return VerwaltungsSitzung::shared().speicher().toolsToken(); });

  m_leiste = new QWidget(this);
  m_leiste->setObjectName(QStringLiteral("produktleiste"));
  m_leiste->setAutoFillBackground(true);
  QPalette leistenPalette = m_leiste->palette();
  leistenPalette.setColor(QPalette::Window, AppTheme::Header::background());
  m_leiste->setPalette(leistenPalette);
  auto *leistenLayout = new QHBoxLayout(m_leiste);
  leistenLayout->setContentsMargins(12, 7, 12, 7);
  auto *umschalter = new QWidget(m_leiste);
  umschalter->setObjectName(QStringLiteral("produktumschalter"));
  umschalter->setAccessibleName(QStringLiteral("Produkt"));
  umschalter->setToolTip(QStringLiteral("Zwischen TELMOKAR Dovid und TELMOKAR Tools wechseln"));
  umschalter->setFixedWidth(180);
  auto *segmente = new QHBoxLayout(umschalter);
  segmente->setContentsMargins(0, 0, 0, 0);
  segmente->setSpacing(0);
  m_umschalter = new QButtonGroup(this);
  m_umschalter->setExclusive(true);
  QPushButton *dovid = segment(QStringLiteral("Dovid"), umschalter);
  QPushButton *tools = segment(QStringLiteral("Tools"), umschalter);
  const QString base = QStringLiteral(
      "QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 0 10px; }"
      "QPushButton:checked { background: %4; color: white; border-color: %4; }");
  const QString style = base.arg(AppTheme::styleSheetColor(AppTheme::Colors::fieldBorder()),
                                 AppTheme::styleSheetColor(AppTheme::Colors::cardBackground()),
                                 AppTheme::styleSheetColor(AppTheme::Colors::textPrimary()),
                                 AppTheme::styleSheetColor(AppTheme::Colors::accent()));
  dovid->setStyleSheet(
      style + QStringLiteral(
                  "QPushButton { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"));
  tools->setStyleSheet(
      style +
      QStringLiteral(
          "QPushButton { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"));
  m_umschalter->addButton(dovid, static_cast<int>(VerwaltungsModul::fleet));
  m_umschalter->addButton(tools, static_cast<int>(VerwaltungsModul::tools));
  segmente->addWidget(dovid);
  segmente->addWidget(tools);
  leistenLayout->addStretch(1);
  leistenLayout->addWidget(umschalter);
  leistenLayout->addStretch(1);
  connect(m_umschalter, &QButtonGroup::idClicked, this,
          [this](int id) { setProdukt(static_cast<VerwaltungsModul>(id)); });

  auto *trennlinie = new QWidget(this);
  trennlinie->setFixedHeight(1);
  trennlinie->setAutoFillBackground(true);
  QPalette linienPalette = trennlinie->palette();
  linienPalette.setColor(QPalette::Window, AppTheme::Header::border());
  trennlinie->setPalette(linienPalette);
  connect(this, &ModulWurzel::inhaltGewechselt, trennlinie,
          [this, trennlinie] { trennlinie->setVisible(m_leiste->isVisibleTo(this)); });

  m_zuDovid = new QAction(this);
  m_zuDovid->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  m_zuDovid->setShortcutContext(Qt::WindowShortcut);
  connect(m_zuDovid, &QAction::triggered, this, [this] { setProdukt(VerwaltungsModul::fleet); });
  m_zuTools = new QAction(this);
  m_zuTools->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
  m_zuTools->setShortcutContext(Qt::WindowShortcut);
  connect(m_zuTools, &QAction::triggered, this, [this] { setProdukt(VerwaltungsModul::tools); });
  addAction(m_zuDovid);
  addAction(m_zuTools);

  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_layout->addWidget(m_leiste);
  m_layout->addWidget(trennlinie);

  m_warAngemeldet = m_sitzung.istAngemeldet();
  connect(&m_sitzung, &VerwaltungsSitzung::standChanged, this, &ModulWurzel::anmeldungGeaendert);
  connect(m_tools, &ToolsAnmeldung::zustandChanged, this, &ModulWurzel::toolsZustandGeaendert);
  connect(&m_loginGate, &LoginGate::requiresLoginChanged, this,
          &ModulWurzel::anmeldePflichtGeaendert);
  connect(&m_loginGate, &LoginGate::loginNoticeChanged, this, [this] {
    if (m_zeigtAnmeldung) aktualisieren(true);
  });
  aktualisieren();
}

ModulWurzel::~ModulWurzel() = default;

VerwaltungsModul ModulWurzel::gewaehltesModul() const {
  return QSettings().value(kProduktwahlKey, QStringLiteral("fleet")).toString() ==
                 QLatin1String("tools")
             ? VerwaltungsModul::tools
             : VerwaltungsModul::fleet;
}

void ModulWurzel::setProdukt(VerwaltungsModul modul) {
  QSettings().setValue(kProduktwahlKey, rohwert(modul));
  aktualisieren();
}

void ModulWurzel::setInhalt(QWidget *inhalt) {
  if (m_inhalt) {
    m_inhalt->hide();
    m_inhalt->deleteLater();
  }
  m_inhalt = inhalt;
  m_layout->addWidget(inhalt, 1);
  inhalt->show();
}

void ModulWurzel::aktualisieren(bool anmeldungNeuBauen) {
  if (!m_sitzung.istAngemeldet()) {
    if (!m_zeigtAnmeldung || anmeldungNeuBauen) {
      setInhalt(m_anmeldeMaske(this));
      m_inhalt->setFocus();
    }
    m_zeigtAnmeldung = true;
    m_gezeigtesModul.reset();
    m_leiste->hide();
    m_zuDovid->setEnabled(false);
    m_zuTools->setEnabled(false);
    Q_EMIT inhaltGewechselt();
    return;
  }

  const VerwaltungsModul modul = gewaehltesModul();
  if (m_zeigtAnmeldung || m_gezeigtesModul != modul) {
    m_zeigtAnmeldung = false;
    m_gezeigtesModul = modul;
    if (modul == VerwaltungsModul::fleet) {
      setInhalt(m_fleet(this));
    } else {
      setInhalt(new ToolsBereich(m_toolsFenster, this));
    }
  }
  if (modul == VerwaltungsModul::tools) toolsBereichAktualisieren();
  m_leiste->show();
  m_umschalter->button(static_cast<int>(modul))->setChecked(true);
  m_zuDovid->setEnabled(true);
  m_zuTools->setEnabled(true);
  Q_EMIT inhaltGewechselt();
}

void ModulWurzel::toolsBereichAktualisieren() {
  if (auto *bereich = qobject_cast<ToolsBereich *>(m_inhalt.data()))
    bereich->zeige(m_tools->zustand());
}

void ModulWurzel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_erschienen) return;
  m_erschienen = true;
  toolsVerbinden();
  anmeldePflichtGeaendert(m_loginGate.requiresLogin());
}

void ModulWurzel::anmeldungGeaendert() {
  const bool angemeldet = m_sitzung.istAngemeldet();
  const bool neu = angemeldet != m_warAngemeldet;
  m_warAngemeldet = angemeldet;
  aktualisieren();
  if (neu && angemeldet) toolsVerbinden();
}

void ModulWurzel::toolsZustandGeaendert() {
  aktualisieren();
  const ToolsAnmeldung::Zustand zustand = m_tools->zustand();
  if (zustand.art != ToolsAnmeldung::Zustand::Art::abgemeldet || !m_sitzung.speicher().toolsToken())
    return;
  if (zustand.hinweis)
    m_sitzung.abmelden(VerwaltungsModul::tools);
  else
    ueberallAbmelden();
}

void ModulWurzel::anmeldePflichtGeaendert(bool requiresLogin) {
  if (!requiresLogin || !m_sitzung.istAngemeldet()) return;
  if (m_loginGate.loginNotice())
    toolsVerbinden();
  else
    ueberallAbmelden();
}

QCoro::Task<> ModulWurzel::toolsVerbinden() {
  if (!m_sitzung.istAngemeldet()) co_return;
  if (m_tools->zustand().art == ToolsAnmeldung::Zustand::Art::angemeldet) co_return;
  co_await toolsUebernehmen();
}

QCoro::Task<> ModulWurzel::toolsUebernehmen() {
  if (!m_sitzung.speicher().toolsToken()) co_return;
  QPointer<ModulWurzel> self(this);
  co_await m_tools->sitzungPruefen();
  if (!self) co_return;
  const ToolsAnmeldung::Zustand zustand = m_tools->zustand();
  if (zustand.art != ToolsAnmeldung::Zustand::Art::angemeldet || !zustand.konto) co_return;
  if (m_sitzung.gehoertZuKonto(zustand.konto->kontoID, zustand.konto->benutzerID)) co_return;
  co_await ueberallAbmelden();
  if (!self) co_return;
  // Set after the sign-out, because the Dovid sign-out clears the notice.
  m_loginGate.setLoginNotice(kAnderesKonto);
}

QCoro::Task<> ModulWurzel::ueberallAbmelden() {
  QPointer<ModulWurzel> self(this);
  co_await m_sitzung.abmeldenUeberall();
  if (!self) co_return;
  m_tools->zuruecksetzen();
  if (!m_loginGate.requiresLogin()) m_loginGate.signOut();
}
