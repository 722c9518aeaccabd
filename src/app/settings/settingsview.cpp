/*
 * Builds the settings page and keeps it in step with its SettingsModel. The constructor puts three
 * cards and a version line into a scroll area, connects the model's two signals to
 * renderServerTest and renderPush, and calls both once so that the first display matches the
 * current state. Clicks go to the model, and its signals bring the results back to the screen.
 * Loading starts when the page is first shown and runs again when the application becomes active
 * later. The render methods use widgets that the card methods create, so the cards have to be
 * built before either runs.
 */
#include "app/settings/settingsview.h"

#include "app/session/logingate.h"
#include "app/settings/accountdeletionsheet.h"
#include "app/settings/settingsmodel.h"
#include "app/settings/symbollabel.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/pageheader.h"
#include "designkit/palettecolor.h"
#include "platform/pushtransport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *text(const QString &content, const QFont &font, const ThemeColor &color, QWidget *parent,
             bool wrap = true) {
  auto *label = new QLabel(content, parent);
  // QLabel guesses the format by default; as plain text, a message containing "<" is shown as it
  // stands.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, color.color());
  return label;
}

QFont footnote() {
  return AppTheme::textStyle(TextStyle::footnote);
}

// A line of fixed height 1 that takes its width from the layout. The colour is read at each paint
// and not stored.
class Divider : public QWidget {
public:
  explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), AppTheme::Colors::divider().color());
  }
};

// A labelled value: the label on the left, the value on the right, selectable.
QWidget *valueRow(const QString &label, const QString &value, QWidget *parent) {
  auto *row = new QWidget(parent);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(
      text(label, AppTheme::Typography::callout(), AppTheme::Colors::textPrimary(), row, false));
  line->addStretch(1);
  QLabel *shown =
      text(value, AppTheme::Typography::callout(), AppTheme::Colors::secondary(), row, false);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line->addWidget(shown);
  return row;
}

// Disabling the focused control hands the focus on to the next one in the chain, where the next
// Space would press it (after "Verbindung testen" that was "Abmelden"). The focus waits on a
// quiet holder instead and goes back when the control is enabled again, unless the user has
// moved it meanwhile.
void setEnabledKeepingFocus(QWidget *control, bool enabled, QWidget *holder) {
  // Names a dynamic property on the holder that records which control gave up its focus, so the
  // record lives and goes with the holder.
  static const char *const kParkedFor = "telmokarFocusParkedFor";
  if (!enabled) {
    // The focus has to move before the control is disabled; afterwards Qt would already have
    // passed it on. The window's focus widget is compared, which also works while the window is
    // inactive. A repeated call to disable finds the control disabled and leaves the record alone.
    if (control->isEnabled() && control->window()->focusWidget() == control) {
      holder->setProperty(kParkedFor, QVariant::fromValue<QObject *>(control));
      holder->setFocus(Qt::OtherFocusReason);
    }
    control->setEnabled(false);
    return;
  }
  // Enabling comes first because a disabled widget does not accept the focus.
  control->setEnabled(true);
  const bool parkedHere = holder->property(kParkedFor).value<QObject *>() == control;
  // The record is cleared in either case, so a focus that the user moved away does not jump back
  // at some later enabling.
  holder->setProperty(kParkedFor, QVariant());
  // If the user has tabbed on to "Abmelden" during a connection test, the holder no longer has the
  // focus and it stays where the user put it.
  if (parkedHere && holder->window()->focusWidget() == holder)
    control->setFocus(Qt::OtherFocusReason);
}

// Hands the layout back through `layout`, which must not be null. Callers create their labels and
// buttons with the returned widget as parent, so these are destroyed together with it.
QWidget *cardContent(QWidget *parent, QMargins margins, QVBoxLayout **layout) {
  auto *content = new QWidget(parent);
  *layout = new QVBoxLayout(content);
  (*layout)->setContentsMargins(margins);
  (*layout)->setSpacing(16);
  return content;
}

} // namespace

// Without a model the page makes its own, with itself as parent, on the shared login gate and the
// system's push transport. A model passed in keeps its owner and has to stay alive while the page
// is in use, since m_model is used without a null check.
SettingsView::SettingsView(std::optional<FleetHeaderControls> headerControls, SettingsModel *model,
                           QWidget *parent)
    : QWidget(parent),
      m_model(model
                  ? model
                  : new SettingsModel(LoginGate::shared(), platform::systemPushTransport(), this)) {
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, AppTheme::Colors::background().color());
  setPalette(background);

  auto *page = columnLayout(this, 0);
  // Without header controls the page has no header and therefore no manual refresh; the cards are
  // the same either way.
  if (headerControls) {
    page->addWidget(new TelmokarHeader(
        QStringLiteral("Einstellungen"),
        QStringLiteral("Serververbindung und TELMOKAR-Konfiguration"), {}, *headerControls,
        TelmokarHeaderRefresh{QStringLiteral("Mitteilungsstatus neu laden"), false,
                              [this] { m_model->loadOnAppear(); }},
        std::nullopt, {}, this));
  }

  auto *scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Einstellungen"));
  scroll->setObjectName(QStringLiteral("einstellungenSpalte"));
  // Lets the column follow the width of the viewport, so that long labels wrap anew when the
  // window changes size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // A bar that is always present keeps the width for the cards constant when messages appear and
  // change the height.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *column = new QWidget(scroll);
  column->setAutoFillBackground(false);
  auto *cards = columnLayout(column, 24, {24, 20, 24, 20});
  cards->addWidget(serverCard());
  cards->addWidget(accountCard());
  cards->addWidget(notificationsCard());
  QLabel *version =
      text(m_model->versionLine(), footnote(), AppTheme::Colors::secondary(), column, false);
  version->setObjectName(QStringLiteral("versionszeile"));
  cards->addWidget(version);
  cards->addStretch(1);
  scroll->setWidget(column);
  scroll->viewport()->setAutoFillBackground(false);
  page->addWidget(scroll, 1);

  connect(m_model, &SettingsModel::serverTestChanged, this, &SettingsView::renderServerTest);
  connect(m_model, &SettingsModel::pushStateChanged, this, &SettingsView::renderPush);
  // A user who changed the permission in the desktop's settings and comes back gets a fresh status
  // this way. Until the page has been shown once, m_appeared keeps an activation from loading; the
  // first show event does that. With `this` as context the connection ends with the page.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive && m_appeared) m_model->loadOnAppear();
  });
  renderServerTest();
  renderPush();
}

void SettingsView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A page can be shown many times, but only the first show loads; later loads come from an
  // activation or the header's refresh.
  if (!m_appeared) {
    m_appeared = true;
    m_model->loadOnAppear();
  }
}

QWidget *SettingsView::serverCard() {
  auto *trailing = new QWidget;
  auto *badgeRow = new QHBoxLayout(trailing);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  // Spinner and badge share one place: renderServerTest shows the spinner during a test, the badge
  // once there is an outcome, and neither before the first test.
  m_testSpinner = new ActivitySpinner(12, trailing);
  m_testBadge = new SymbolLabel(trailing);
  m_testBadge->setObjectName(QStringLiteral("serverStatus"));
  badgeRow->addWidget(m_testSpinner);
  badgeRow->addWidget(m_testBadge);

  QVBoxLayout *layout = nullptr;
  QWidget *content = cardContent(nullptr, QMargins(16, 16, 16, 16), &layout);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(4);
  titles->addWidget(text(QStringLiteral("TELMOKAR Cloud"), AppTheme::Typography::semibold15(),
                         AppTheme::Colors::textPrimary(), content));
  titles->addWidget(text(QStringLiteral("Sichere Verbindung zum TELMOKAR-Server"),
                         AppTheme::Typography::caption(), AppTheme::Colors::secondary(), content));
  layout->addLayout(titles);
  layout->addWidget(new Divider(content));
  layout->addWidget(
      valueRow(QStringLiteral("Serveradresse"), SettingsModel::serverAddress(), content));
  // The model emits its first signal before the request goes out, so renderServerTest has disabled
  // this button by then and a second click cannot start a parallel test.
  m_testButton = new TelmokarButton(
      QStringLiteral("Verbindung testen"), QStringLiteral("network"),
      TelmokarButton::Kind::secondary, [this] { m_model->testServerConnection(); }, content);
  m_testButton->setObjectName(QStringLiteral("verbindungTesten"));
  layout->addWidget(m_testButton, 0, Qt::AlignLeft);
  m_testMessage = new SymbolLabel(content);
  m_testMessage->setObjectName(QStringLiteral("serverTestMeldung"));
  m_testMessage->setWordWrap(true);
  layout->addWidget(m_testMessage);
  layout->addWidget(new Divider(content));
  layout->addWidget(
      valueRow(QStringLiteral("Aktiv verwendet"), SettingsModel::serverAddress(), content));
  layout->addWidget(text(QStringLiteral("TELMOKAR Dovid verbindet sich automatisch mit der "
                                        "TELMOKAR Cloud. Die Serveradresse ist fest eingestellt."),
                         footnote(), AppTheme::Colors::secondary(), content));
  return new ConsoleCard(QStringLiteral("TELMOKAR SERVER"), trailing, content);
}

QWidget *SettingsView::accountCard() {
  // Set once here; no render method updates this badge, unlike those of the other two cards.
  auto *signedIn = new SymbolLabel;
  signedIn->setContent(QStringLiteral("Angemeldet"), QStringLiteral("checkmark.circle.fill"),
                       AppTheme::Colors::green(), AppTheme::Typography::badge());

  QVBoxLayout *layout = nullptr;
  QWidget *content = cardContent(nullptr, QMargins(16, 12, 16, 12), &layout);
  layout->addWidget(text(QStringLiteral("Sie sind mit Ihrem TELMOKAR-Zugang angemeldet. Nach dem "
                                        "Abmelden ist eine erneute Anmeldung mit E-Mail und "
                                        "Passwort erforderlich."),
                         AppTheme::Typography::caption(), AppTheme::Colors::secondary(), content));
  auto *row = new QHBoxLayout;
  row->setSpacing(16);
  auto *signOut = TelmokarButton::destructive(
      QStringLiteral("Abmelden"), QStringLiteral("rectangle.portrait.and.arrow.right"),
      [this] { m_model->signOut(); }, content);
  signOut->setObjectName(QStringLiteral("abmelden"));
  row->addWidget(signOut);
  // The stretch pushes the deletion to the far right, away from the sign-out.
  row->addStretch(1);
  auto *deleteAccount = TelmokarButton::destructive(
      QStringLiteral("Konto löschen"), QStringLiteral("person.crop.circle.badge.xmark"),
      [this] { openAccountDeletion(); }, content);
  deleteAccount->setObjectName(QStringLiteral("kontoLoeschenOeffnen"));
  deleteAccount->setToolTip(QStringLiteral("TELMOKAR-Zugang endgültig löschen"));
  row->addWidget(deleteAccount);
  layout->addLayout(row);
  return new ConsoleCard(QStringLiteral("ANMELDUNG"), signedIn, content);
}

QWidget *SettingsView::notificationsCard() {
  m_pushBadge = new SymbolLabel;
  m_pushBadge->setObjectName(QStringLiteral("pushStatus"));

  QVBoxLayout *layout = nullptr;
  QWidget *content = cardContent(nullptr, QMargins(16, 16, 16, 16), &layout);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(8);
  titles->addWidget(text(QStringLiteral("Verwaltungsmitteilungen für Fuhrparkverantwortliche"),
                         AppTheme::Typography::semibold15(), AppTheme::Colors::textPrimary(),
                         content));
  titles->addWidget(text(QStringLiteral("Service · HU/TÜV · Leasing · Schäden"),
                         AppTheme::Typography::caption(), AppTheme::Colors::secondary(), content));
  layout->addLayout(titles);
  layout->addWidget(new Divider(content));
  layout->addWidget(
      text(QStringLiteral("Diese Mitteilungen werden an angemeldete Owner/Admin-Geräte gesendet."),
           footnote(), AppTheme::Colors::secondary(), content));

  // Of this button and the two after it renderPush shows at most one: this one while the
  // permission is not determined, the prominent one when it is denied and the bordered one when it
  // is unknown. The last two do the same and differ only in weight.
  m_allowButton = new TelmokarButton(
      QStringLiteral("Mitteilungen erlauben"), QStringLiteral("bell.badge.fill"),
      TelmokarButton::Kind::primary, [this] { m_model->requestNotificationPermission(); }, content);
  m_allowButton->setObjectName(QStringLiteral("mitteilungenErlauben"));
  layout->addWidget(m_allowButton, 0, Qt::AlignLeft);
  const QString openTitle = QStringLiteral("Mitteilungen der Arbeitsumgebung öffnen");
  m_openSettingsProminent = new TelmokarButton(
      openTitle, QStringLiteral("gear"), TelmokarButton::Kind::primary,
      [this] { m_model->openNotificationSettings(); }, content);
  m_openSettingsProminent->setObjectName(QStringLiteral("mitteilungenOeffnenHervorgehoben"));
  layout->addWidget(m_openSettingsProminent, 0, Qt::AlignLeft);
  m_openSettingsBordered = new TelmokarButton(
      openTitle, QStringLiteral("gear"), TelmokarButton::Kind::secondary,
      [this] { m_model->openNotificationSettings(); }, content);
  m_openSettingsBordered->setObjectName(QStringLiteral("mitteilungenOeffnenUmrandet"));
  layout->addWidget(m_openSettingsBordered, 0, Qt::AlignLeft);

  m_switchRow = new QWidget(content);
  auto *switchLine = rowLayout(m_switchRow, 12);
  m_pushSwitch = new QCheckBox(QStringLiteral("TELMOKAR-Mitteilungen"), m_switchRow);
  m_pushSwitch->setObjectName(QStringLiteral("pushSchalter"));
  switchLine->addWidget(m_pushSwitch);
  m_pushSpinner = new ActivitySpinner(12, m_switchRow);
  switchLine->addWidget(m_pushSpinner);
  switchLine->addStretch(1);
  layout->addWidget(m_switchRow);
  // The switch keeps showing the service's state until the change has gone through.
  connect(m_pushSwitch, &QCheckBox::clicked, this, [this](bool wanted) {
    // The click has already flipped the box, so this puts it back. With the state off, a click
    // gives wanted = true, the box returns to off, and renderPush ticks it once the service lists
    // the device as active. Listening to clicked and not to toggled matters: setChecked emits
    // toggled, so this call and the one in renderPush would otherwise start changes themselves.
    m_pushSwitch->setChecked(m_model->serverPushEnabled());
    m_model->setServerPush(wanted);
  });

  m_pushMessage = text(QString(), footnote(), AppTheme::Colors::secondary(), content);
  m_pushMessage->setObjectName(QStringLiteral("pushMeldung"));
  layout->addWidget(m_pushMessage);
  m_settingsHint = text(QString(), footnote(), AppTheme::Colors::secondary(), content);
  m_settingsHint->setObjectName(QStringLiteral("einstellungenHinweis"));
  layout->addWidget(m_settingsHint);
  return new ConsoleCard(QStringLiteral("MITTEILUNGEN"), m_pushBadge, content);
}

void SettingsView::renderServerTest() {
  const std::optional<bool> outcome = m_model->serverTestSucceeded();
  m_testSpinner->setVisible(m_model->isTestingServer());
  m_testBadge->setVisible(!m_model->isTestingServer() && outcome.has_value());
  if (outcome) {
    // Without an outcome the badge keeps its old content, which does no harm because it is hidden
    // then.
    if (*outcome)
      m_testBadge->setContent(QStringLiteral("Erreichbar"), QStringLiteral("checkmark.circle.fill"),
                              AppTheme::Colors::green(), AppTheme::Typography::badge());
    else
      m_testBadge->setContent(QStringLiteral("Nicht erreichbar"),
                              QStringLiteral("xmark.circle.fill"), AppTheme::Colors::red(),
                              AppTheme::Typography::badge());
  }
  // The card's content widget holds the focus during the test, so a Space pressed meanwhile
  // triggers no other button.
  setEnabledKeepingFocus(m_testButton, !m_model->isTestingServer(), m_testButton->parentWidget());
  const std::optional<QString> &message = m_model->serverTestMessage();
  m_testMessage->setVisible(message.has_value());
  if (message) {
    // The model sets message and outcome together before it signals; a message without an outcome
    // would be shown as a failure.
    const bool succeeded = outcome.value_or(false);
    m_testMessage->setContent(*message,
                              succeeded ? QStringLiteral("checkmark.circle.fill")
                                        : QStringLiteral("exclamationmark.triangle.fill"),
                              succeeded ? AppTheme::Colors::green() : AppTheme::Colors::red(),
                              footnote());
  }
}

void SettingsView::renderPush() {
  using platform::NotificationAuthorization;
  const NotificationAuthorization status = m_model->notificationAuthorizationStatus();
  const bool granted = platform::isGranted(status);
  m_pushBadge->setContent(m_model->pushStatusTitle(), m_model->pushStatusSymbol(),
                          m_model->pushStatusColor(), AppTheme::Typography::badge());

  m_allowButton->setVisible(status == NotificationAuthorization::notDetermined);
  m_openSettingsProminent->setVisible(status == NotificationAuthorization::denied);
  m_openSettingsBordered->setVisible(status == NotificationAuthorization::other);
  m_switchRow->setVisible(granted);
  // Shows the last known state of the service, even after a failed load; the switch is disabled in
  // that case.
  m_pushSwitch->setChecked(m_model->serverPushEnabled());
  // The switch can be used only when the service's state is known and no change is running. Its
  // own row holds the focus while it is disabled.
  setEnabledKeepingFocus(m_pushSwitch,
                         m_model->serverPushStatusLoaded() && !m_model->isUpdatingServerPush(),
                         m_switchRow);
  m_pushSpinner->setVisible(m_model->isUpdatingServerPush());
  const std::optional<QString> &message = m_model->pushStatusMessage();
  // Message and hint never show together: the message belongs to the switch and needs a granted
  // permission, while the hint helps to find the settings as long as the permission is missing.
  m_pushMessage->setVisible(granted && message.has_value());
  m_pushMessage->setText(message.value_or(QString()));
  const std::optional<QString> &hint = m_model->notificationSettingsHint();
  m_settingsHint->setVisible(!granted && hint.has_value());
  m_settingsHint->setText(hint.value_or(QString()));
}

void SettingsView::openAccountDeletion() {
  // One sheet at a time: another request while it exists changes nothing.
  if (m_deletionSheet) return;
  SettingsModel *model = m_model;
  // The callback captures a guarded pointer to the model and not the page, so it does nothing if
  // the model is gone when the deletion succeeds.
  QPointer<SettingsModel> guard(model);
  m_deletionSheet = new AccountDeletionSheet(
      [guard] {
        if (guard) guard->accountDeleted(); // a deleted account ends signed out
      },
      this);
  // Closing destroys the sheet, so the next opening builds a new one with its own preview and an
  // empty password field.
  m_deletionSheet->setAttribute(Qt::WA_DeleteOnClose);
  // Returns at once with the sheet modal to its window; unlike exec() it runs no nested event
  // loop.
  m_deletionSheet->open();
}
