#include "app/telmokarloginview.h"

#include "app/session/verwaltungssitzung.h"
#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "platform/apibase.h"
#include "platform/httpexchange.h"
#include "platform/networkaccess.h"
#include "platform/usertext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// A palette colour rather than a style sheet: a sheet gives the label a style of its own to
// parse and polish, which cost the sign-in screen noticeably at start.
void setTextColor(QWidget *label, const QColor &color) {
  setPaletteColor(label, QPalette::WindowText, color);
}

QLabel *wrappedLabel(QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The logo and its shadow, drawn at build time at twice the pixels of their points. Read as the
// PNG files they are: left to find the format, the reader would first load every image format
// plugin to ask whether the file is theirs.
QPixmap signInImage(const QString &file) {
  QImageReader reader(file, "png");
  reader.setAutoDetectImageFormat(false);
  QPixmap pixmap = QPixmap::fromImage(reader.read());
  pixmap.setDevicePixelRatio(2.0);
  return pixmap;
}

const QString kWebsite = QStringLiteral(TELMOKAR_WEBSITE_URL);
const QString kEmailMissing = QStringLiteral("Bitte gib deine E-Mail-Adresse ein.");
// The column is 500 wide with 42 of padding around the form.
constexpr int kFormPadding = 42;
constexpr int kFormWidth = 500 - 2 * kFormPadding;

// The form's column of one width. It asks for the height its wrapped texts need at that width,
// so a short window scrolls the form instead of squeezing its fields.
// It also paints the logo's shadow: a child cannot paint beyond its own bounds, and a graphics
// effect would blur it anew with every paint.
class FormColumn : public QWidget {
public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return withWrappedHeight(QWidget::sizeHint()); }
  QSize minimumSizeHint() const override { return withWrappedHeight(QWidget::minimumSizeHint()); }

  // `shadow` is centred under `logo`, `drop` points lower.
  void setLogoShadow(QWidget *logo, QPixmap shadow, int drop) {
    m_logo = logo;
    m_shadow = std::move(shadow);
    m_drop = drop;
  }

protected:
  void paintEvent(QPaintEvent *) override {
    if (!m_logo || m_shadow.isNull()) return;
    const QSizeF size = m_shadow.deviceIndependentSize();
    const QPointF centre = QRectF(m_logo->geometry()).center() + QPointF(0, m_drop);
    QPainter(this).drawPixmap(centre - QPointF(size.width(), size.height()) / 2, m_shadow);
  }

private:
  QPointer<QWidget> m_logo;
  QPixmap m_shadow;
  int m_drop = 0;

  QSize withWrappedHeight(QSize size) const {
    if (layout() && layout()->hasHeightForWidth())
      size.setHeight(std::max(size.height(), layout()->totalHeightForWidth(width())));
    return size;
  }
};

} // namespace

// A flat button that looks like a link: symbol and text in the accent colour. While busy, a
// small progress indicator stands where the symbol was.
class TelmokarLoginView::LinkButton : public QToolButton {
public:
  LinkButton(const QString &symbol, const QString &text, const QFont &font, const QString &busyName,
             QWidget *parent)
      : QToolButton(parent), m_icon(Symbols::icon(symbol, AppTheme::Colors::accent(), 14)),
        m_spinner(new ActivitySpinner(12, this)) {
    setText(text);
    setFont(font);
    setIcon(m_icon);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // Palette colours, not a style sheet: no widget of the sign-in screen has one, so the
    // program starts without Qt's style sheet engine.
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, AppTheme::Colors::accent());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, AppTheme::Colors::textSecondary());
    setPalette(palette);
    m_spinner->setObjectName(QStringLiteral("progress"));
    m_spinner->setAccessibleName(busyName);
    m_spinner->hide();
  }

  void setBusy(bool busy) {
    if (busy == m_spinner->isVisibleTo(this)) return;
    // An empty picture of the symbol's size keeps the text where it was.
    if (busy) {
      QPixmap blank(iconSize() * devicePixelRatio());
      blank.setDevicePixelRatio(devicePixelRatio());
      blank.fill(Qt::transparent);
      setIcon(QIcon(blank));
    } else {
      setIcon(m_icon);
    }
    m_spinner->setVisible(busy);
    placeSpinner();
  }

protected:
  void resizeEvent(QResizeEvent *event) override {
    QToolButton::resizeEvent(event);
    placeSpinner();
  }

private:
  // Where the style draws the symbol: centred in a column of its width and 4 more at the
  // leading edge of the label inside the frame.
  void placeSpinner() {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QRect label = rect().adjusted(frame, frame, -frame, -frame);
    const QRect column(label.left(), label.top(), iconSize().width() + 4, label.height());
    QRect spinner(QPoint(0, 0), m_spinner->size());
    spinner.moveCenter(QStyle::visualRect(layoutDirection(), label, column).center());
    m_spinner->move(spinner.topLeft());
  }

  QIcon m_icon;
  ActivitySpinner *m_spinner;
};

// The filled accent button that signs in, as wide as the form: rounded by 8, a darker fill
// under the pointer, a muted one while it cannot be used, and a ring while it has the focus.
class TelmokarLoginView::SignInButton : public QPushButton {
public:
  SignInButton(const QString &text, QWidget *parent)
      : QPushButton(text, parent), m_spinner(new ActivitySpinner(14, this)) {
    setAttribute(Qt::WA_Hover);
    m_spinner->setObjectName(QStringLiteral("progress"));
    m_spinner->setAccessibleName(QStringLiteral("Anmeldung läuft"));
    m_spinner->hide();
  }

  // A small progress indicator before the text, 8 apart, the two centred together.
  void setBusy(bool busy) {
    m_spinner->setVisible(busy);
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = AppTheme::Colors::accent();
    QColor textColor = Qt::white;
    if (!isEnabled()) {
      fill = AppTheme::Colors::subtleFill();
      textColor = AppTheme::Colors::textSecondary();
    } else if (isDown() || underMouse()) {
      fill = fill.darker(110);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, 8, 8);
    // A light ring inside the edge: an accent ring would vanish on the accent fill.
    if (hasFocus()) {
      QColor ring = isEnabled() ? QColor(Qt::white) : QColor(AppTheme::Colors::accent());
      ring.setAlphaF(0.85f);
      painter.setPen(QPen(ring, 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(area.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
    }
    painter.setPen(textColor);
    painter.setFont(font());
    if (!m_spinner->isVisibleTo(this)) {
      painter.drawText(rect(), Qt::AlignCenter, text());
      return;
    }
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int spinnerWidth = m_spinner->width();
    const int left = (width() - (spinnerWidth + 8 + textWidth)) / 2;
    m_spinner->move(left, (height() - m_spinner->height()) / 2);
    painter.drawText(QRect(left + spinnerWidth + 8, 0, textWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
  }

private:
  ActivitySpinner *m_spinner;
};

// A green confirmation: the symbol before the message, the two centred, the message wrapping
// over as many lines as it needs.
class TelmokarLoginView::Confirmation : public QWidget {
public:
  Confirmation(const QString &symbol, const QString &symbolName, const QString &objectName,
               QWidget *parent)
      : QWidget(parent), m_symbol(Symbols::label(symbol, AppTheme::Colors::green(), 14, this)),
        m_text(new QLabel(this)) {
    m_symbol->setObjectName(objectName + QStringLiteral("Symbol"));
    m_symbol->setAccessibleName(symbolName);
    m_text->setObjectName(objectName);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(AppTheme::Typography::callout());
    setPaletteColor(m_text, QPalette::WindowText, AppTheme::Colors::green());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 0);
    row->addStretch(1);
  }

  QLabel *text() const { return m_text; }
  // `rowWidth`: the width of the form's column, which the row fills.
  void setMessage(const std::optional<QString> &message, int rowWidth) {
    m_text->setText(message.value_or(QString()));
    m_text->setVisible(message.has_value());
    setVisible(message.has_value());
    // On one line where it fits, else as wide as the row allows: a wrapping label would
    // otherwise break even a short message into a narrow column.
    const QMargins margins = contentsMargins();
    const int available = std::max(0, rowWidth - margins.left() - margins.right() -
                                          m_symbol->sizeHint().width() - layout()->spacing());
    const int natural = QFontMetrics(m_text->font()).horizontalAdvance(m_text->text()) + 1;
    m_text->setFixedWidth(std::min(natural, available));
  }

private:
  QLabel *m_symbol;
  QLabel *m_text;
};

TelmokarLoginView::TelmokarLoginView(std::optional<QString> notice, std::function<void()> onLogin,
                                     VerwaltungsSitzung &sitzung, QWidget *parent)
    : QWidget(parent), m_notice(std::move(notice)), m_onLogin(std::move(onLogin)),
      m_sitzung(sitzung),
      m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {
  setObjectName(QStringLiteral("TelmokarLoginView"));
  const QColor secondary = AppTheme::Colors::textSecondary();

  // The form scrolls rather than squeezing its fields when the window is short.
  auto *scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Anmeldung"));
  scroll->setObjectName(QStringLiteral("loginScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *canvas = new QWidget(scroll);
  scroll->viewport()->setAutoFillBackground(false);
  auto *column = new FormColumn(canvas);
  column->setFixedWidth(kFormWidth + 2 * kFormPadding);
  auto *layout = columnLayout(column, 22, {kFormPadding, kFormPadding, kFormPadding, kFormPadding});

  auto *logo = new QLabel(column);
  logo->setObjectName(QStringLiteral("logo"));
  logo->setPixmap(signInImage(QStringLiteral(":/images/telmokar-logo-signin.png")));
  logo->setFixedSize(76, 76);
  column->setLogoShadow(logo,
                        signInImage(QStringLiteral(":/images/telmokar-logo-signin-shadow.png")), 5);
  layout->addWidget(logo, 0, Qt::AlignHCenter);

  auto *titleBlock = new QVBoxLayout;
  titleBlock->setSpacing(4);
  auto *title = new QLabel(QStringLiteral("TELMOKAR"), column);
  title->setFont(AppTheme::textStyle(TextStyle::largeTitle, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  auto *tagline = new QLabel(QStringLiteral("MODULARE SOFTWARE"), column);
  QFont taglineFont = AppTheme::systemFont(10, QFont::Bold);
  taglineFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
  tagline->setFont(taglineFont);
  tagline->setAlignment(Qt::AlignCenter);
  setTextColor(tagline, secondary);
  titleBlock->addWidget(title);
  titleBlock->addWidget(tagline);
  layout->addLayout(titleBlock);

  auto *intro = new QLabel(QStringLiteral("Mit deinem TELMOKAR-Zugang anmelden"), column);
  intro->setAlignment(Qt::AlignCenter);
  setTextColor(intro, secondary);
  layout->addWidget(intro);

  if (m_notice) {
    auto *noticeLabel = wrappedLabel(column);
    noticeLabel->setObjectName(QStringLiteral("notice"));
    noticeLabel->setText(*m_notice);
    noticeLabel->setFont(AppTheme::textStyle(TextStyle::callout, QFont::DemiBold));
    setTextColor(noticeLabel, AppTheme::Colors::orange());
    layout->addWidget(noticeLabel);
  }

  auto *form = new QVBoxLayout;
  form->setSpacing(14);
  m_email = new QLineEdit(column);
  m_email->setObjectName(QStringLiteral("email"));
  m_email->setPlaceholderText(QStringLiteral("E-Mail-Adresse"));
  m_email->setAccessibleName(QStringLiteral("E-Mail-Adresse"));
  m_password = new QLineEdit(column);
  m_password->setObjectName(QStringLiteral("password"));
  m_password->setPlaceholderText(QStringLiteral("Passwort"));
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setAccessibleName(QStringLiteral("Passwort"));
  for (QLineEdit *field : {m_email, m_password}) {
    applyTelmokarTextFieldStyle(field);
    field->setMinimumHeight(32);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  form->addWidget(m_email);
  form->addWidget(m_password);

  auto *hintRow = new QHBoxLayout;
  hintRow->setSpacing(6);
  m_passwordHintIcon =
      Symbols::label(QStringLiteral("lock.fill"), AppTheme::Colors::blue(), 11, column);
  m_passwordHint = new QLabel(QStringLiteral("Mindestens 10 Zeichen"), column);
  m_passwordHint->setObjectName(QStringLiteral("passwordHint"));
  m_passwordHint->setFont(AppTheme::systemFont(10, QFont::Medium));
  hintRow->addWidget(m_passwordHintIcon);
  hintRow->addWidget(m_passwordHint, 1);
  hintRow->setContentsMargins(0, 0, 0, 4);
  form->addLayout(hintRow);

  auto *linkRow = new QHBoxLayout;
  linkRow->setContentsMargins(0, 0, 0, 6);
  const QFont linkFont = AppTheme::textStyle(TextStyle::caption, QFont::DemiBold);
  m_resetButton = new LinkButton(QStringLiteral("key.fill"), QStringLiteral("Passwort vergessen?"),
                                 linkFont, QStringLiteral("E-Mail wird gesendet"), column);
  m_resetButton->setObjectName(QStringLiteral("resetButton"));
  auto *registerButton = new LinkButton(QStringLiteral("person.crop.circle.badge.plus"),
                                        QStringLiteral("Noch kein Konto? Jetzt registrieren"),
                                        linkFont, QString(), column);
  registerButton->setToolTip(
      QStringLiteral("Öffnet die Registrierung auf %1.").arg(QUrl(kWebsite).host()));
  linkRow->addWidget(m_resetButton);
  linkRow->addStretch(1);
  linkRow->addWidget(registerButton);
  form->addLayout(linkRow);
  layout->addLayout(form);

  m_error = wrappedLabel(column);
  m_error->setObjectName(QStringLiteral("error"));
  DesignAccessibility::markAlert(m_error);
  setTextColor(m_error, AppTheme::Colors::red());
  layout->addWidget(m_error);
  m_resendButton = new LinkButton(
      QStringLiteral("envelope.fill"), QStringLiteral("Bestätigungsmail erneut senden"),
      AppTheme::Typography::callout(), QStringLiteral("Bestätigungsmail wird versendet"), column);
  m_resendButton->setObjectName(QStringLiteral("resendButton"));
  layout->addWidget(m_resendButton, 0, Qt::AlignHCenter);

  m_resend = new Confirmation(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Erledigt"),
                              QStringLiteral("resendMessage"), column);
  layout->addWidget(m_resend);
  m_passwordReset =
      new Confirmation(QStringLiteral("envelope.circle.fill"), QStringLiteral("E-Mail versendet"),
                       QStringLiteral("passwordResetMessage"), column);
  m_passwordReset->setContentsMargins(4, 0, 4, 0);
  layout->addWidget(m_passwordReset);

  m_loginButton = new SignInButton(QStringLiteral("Anmelden"), column);
  m_loginButton->setObjectName(QStringLiteral("loginButton"));
  m_loginButton->setMinimumHeight(36);
  m_loginButton->setCursor(Qt::PointingHandCursor);
  m_loginButton->setFont(AppTheme::systemFont(14, QFont::DemiBold));
  layout->addWidget(m_loginButton);

  auto *centred = new QVBoxLayout(canvas);
  centred->setContentsMargins(0, 0, 0, 0);
  centred->addStretch(1);
  centred->addWidget(column, 0, Qt::AlignHCenter);
  centred->addStretch(1);
  scroll->setWidget(canvas);
  // setWidget turns the canvas's background filling on. The window under it is painted in the
  // same colour already, and filling the whole screen a second time was a noticeable part of
  // the first frame.
  canvas->setAutoFillBackground(false);

  auto *outer = columnLayout(this, 0);
  outer->addWidget(scroll, 1);

  auto *version = new QLabel(
      versionText(QCoreApplication::applicationVersion(), QStringLiteral(TELMOKAR_BUILD_NUMBER)),
      this);
  version->setObjectName(QStringLiteral("version"));
  version->setFont(AppTheme::systemFont(10));
  QColor faded = secondary;
  faded.setAlphaF(faded.alphaF() * 0.55f);
  setTextColor(version, faded);
  auto *versionRow = new QHBoxLayout;
  versionRow->addStretch(1);
  versionRow->addWidget(version);
  versionRow->setContentsMargins(0, 0, 14, 10);
  outer->addLayout(versionRow);

  // Editing redraws the hint and the button; the messages change only with an action.
  connect(m_email, &QLineEdit::textChanged, this, &TelmokarLoginView::refresh);
  connect(m_password, &QLineEdit::textChanged, this, &TelmokarLoginView::refresh);
  connect(m_email, &QLineEdit::returnPressed, this, &TelmokarLoginView::submit);
  connect(m_password, &QLineEdit::returnPressed, this, &TelmokarLoginView::submit);
  connect(m_loginButton, &QPushButton::clicked, this, [this] { login(); });
  connect(m_resetButton, &QToolButton::clicked, this, [this] { requestPasswordReset(); });
  connect(m_resendButton, &QToolButton::clicked, this, [this] { resendVerificationEmail(); });
  registerButton->setObjectName(QStringLiteral("registerButton"));
  connect(registerButton, &QToolButton::clicked, this, &TelmokarLoginView::openRegistration);

  // After an expiry or a deletion, or while the suite is still signed in and the user asked to
  // sign in again, the address stays; a sign-out of everything starts empty unless a notice
  // says why it came.
  if (const auto &email = m_sitzung.anmeldeEmail();
      email && (m_notice || !m_sitzung.signedOutEverywhere())) {
    m_email->setText(*email);
    m_keepsLastAddress = !m_notice;
  }
  // The screen may come up while the requests of a sign-out of everything still run: the
  // address goes once they are done, unless the user has changed it meanwhile.
  if (m_keepsLastAddress)
    connect(&m_sitzung, &VerwaltungsSitzung::standChanged, this,
            &TelmokarLoginView::forgetLastAddressAfterSignOut);
  setFocusProxy(m_email->text().isEmpty() ? m_email : m_password);
  refresh();
}

void TelmokarLoginView::forgetLastAddressAfterSignOut() {
  if (!m_keepsLastAddress || !m_sitzung.signedOutEverywhere()) return;
  m_keepsLastAddress = false;
  disconnect(&m_sitzung, &VerwaltungsSitzung::standChanged, this,
             &TelmokarLoginView::forgetLastAddressAfterSignOut);
  if (m_email->isModified()) return;
  const bool passwordWaits = m_password->hasFocus() && m_password->text().isEmpty();
  m_email->clear();
  setFocusProxy(m_email);
  if (passwordWaits) m_email->setFocus();
}

QUrl TelmokarLoginView::registrationURL() {
  static const QUrl url(kWebsite + QStringLiteral("/registrieren/?app=1"));
  return url;
}

QString TelmokarLoginView::versionText(const QString &shortVersion, const QString &buildVersion) {
  return QStringLiteral("Version %1 (%2)")
      .arg(shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion,
           buildVersion.isEmpty() ? QStringLiteral("1") : buildVersion);
}

QString TelmokarLoginView::normalisedEmail() const {
  return m_email->text().trimmed().toLower();
}

void TelmokarLoginView::openRegistration() {
  // Without a browser the click would otherwise end in a console line nobody reads.
  if (m_openUrl && m_openUrl(registrationURL())) return;
  m_errorMessage = browserFailureText();
  refresh();
}

bool TelmokarLoginView::passwordTooShort() const {
  return platform::graphemeCount(m_password->text()) < kMinimumPasswordLength;
}

void TelmokarLoginView::refresh() {
  const bool hintRed = !m_password->text().isEmpty() && passwordTooShort();
  QColor hintColor = AppTheme::Colors::textPrimary();
  if (hintRed)
    hintColor = AppTheme::Colors::red();
  else
    hintColor.setAlphaF(hintColor.alphaF() * 0.75f);
  setTextColor(m_passwordHint, hintColor);
  m_passwordHint->setProperty("warning", hintRed);
  // The red hint is the field's invalid state: a reader hears it on the field itself.
  DesignAccessibility::setInvalid(m_password, hintRed ? m_passwordHint->text() : QString());

  m_resetButton->setEnabled(!m_isRequestingPasswordReset);
  m_resetButton->setBusy(m_isRequestingPasswordReset);
  m_resetButton->setText(m_isRequestingPasswordReset ? QStringLiteral("E-Mail wird gesendet …")
                                                     : QStringLiteral("Passwort vergessen?"));

  const bool newError =
      m_errorMessage && m_error->isVisible() && m_error->text() != *m_errorMessage;
  m_error->setVisible(m_errorMessage.has_value());
  m_error->setText(m_errorMessage.value_or(QString()));
  // A new message in place of a shown one is heard too; appearing announces the first.
  if (newError) DesignAccessibility::announceAlert(m_error);
  const bool askForConfirmation =
      m_errorMessage && m_errorMessage->contains(QStringLiteral("bestätige"), Qt::CaseInsensitive);
  m_resendButton->setVisible(askForConfirmation);
  m_resendButton->setEnabled(!m_isResending);
  m_resendButton->setBusy(m_isResending);
  m_resendButton->setText(m_isResending ? QStringLiteral("Bestätigungsmail wird versendet …")
                                        : QStringLiteral("Bestätigungsmail erneut senden"));

  m_resend->setMessage(m_resendMessage, kFormWidth);
  m_passwordReset->setMessage(m_passwordResetMessage, kFormWidth);

  m_loginButton->setBusy(m_isLoading);
  m_loginButton->setText(m_isLoading ? QStringLiteral("Anmeldung läuft …")
                                     : QStringLiteral("Anmelden"));
  m_loginButton->setEnabled(!m_isLoading && !m_email->text().trimmed().isEmpty() &&
                            !passwordTooShort());
  Q_EMIT stateChanged();
}

void TelmokarLoginView::submit() {
  if (passwordTooShort()) {
    m_errorMessage = QStringLiteral("Das Passwort muss mindestens 10 Zeichen lang sein.");
    refresh();
    return;
  }
  login();
}

QCoro::Task<> TelmokarLoginView::login() {
  const QString email = normalisedEmail();
  // Return in the password field reaches here without the button's check: an empty address is
  // never sent.
  if (email.isEmpty()) {
    m_errorMessage = kEmailMissing;
    refresh();
    co_return;
  }
  QPointer<TelmokarLoginView> self(this);
  const QString password = m_password->text();
  const quint64 ticket = ++m_signInsStarted;
  m_isLoading = true;
  m_errorMessage.reset();
  refresh();

  const VerwaltungsSitzung::SignInResult ergebnis = co_await m_sitzung.anmelden(email, password);
  if (!self || ticket != m_signInsStarted) co_return;
  if (ergebnis) {
    m_password->clear();
    if (m_onLogin) m_onLogin();
  } else if (std::holds_alternative<VerwaltungsSitzung::Superseded>(ergebnis.error())) {
    // Another screen's sign-in came later; its answer is the one that counts.
  } else if (const auto *fehler =
                 std::get_if<VerwaltungsSitzung::AnmeldeFehler>(&ergebnis.error())) {
    m_errorMessage = fehler->meldung;
  } else if (std::get<VerwaltungsSitzung::Unreachable>(ergebnis.error()).timedOut) {
    // It may have answered, only too late: "not reachable" would send the user looking for a
    // network fault.
    m_errorMessage = QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
  } else {
    m_errorMessage = QStringLiteral("Der Server ist nicht erreichbar.");
  }
  if (!self) co_return;
  m_isLoading = false;
  refresh();
}

QCoro::Task<TelmokarLoginView::MailOutcome>
TelmokarLoginView::sendMailRequest(QString path, QString fallbackRefused,
                                   QString fallbackUnreachable) {
  platform::HttpRequest request;
  request.verb = QByteArrayLiteral("POST");
  request.url = platform::apiUrl(path);
  request.timeout = 20s;
  request.withJson(QJsonObject{{QStringLiteral("email"), normalisedEmail()}});
  const platform::HttpResult result =
      co_await platform::send(platform::sharedNetworkAccess(), request, this);
  if (result.ownerGone) co_return MailOutcome{true, std::nullopt};
  if (!result.isHttpAnswer()) co_return MailOutcome{false, fallbackUnreachable};
  const QJsonDocument document = QJsonDocument::fromJson(result.body);
  if (!document.isObject() && !document.isArray())
    co_return MailOutcome{false, fallbackUnreachable};
  if (result.isSuccess()) co_return MailOutcome{};
  co_return MailOutcome{false, platform::serverErrorText(result.body).value_or(fallbackRefused)};
}

QCoro::Task<> TelmokarLoginView::runMailAction(MailAction action) {
  QPointer<TelmokarLoginView> self(this);
  *action.running = true;
  m_errorMessage.reset();
  m_resendMessage.reset();
  refresh();
  const MailOutcome outcome =
      co_await sendMailRequest(action.path, action.refused, action.unreachable);
  if (outcome.abandoned || !self) co_return;
  if (outcome.error)
    m_errorMessage = *outcome.error;
  else
    *action.confirmation = action.confirmed;
  *action.running = false;
  refresh();
}

QCoro::Task<> TelmokarLoginView::requestPasswordReset() {
  if (normalisedEmail().isEmpty()) {
    m_errorMessage = QStringLiteral("Bitte gib zuerst deine E-Mail-Adresse ein.");
    m_passwordResetMessage.reset();
    refresh();
    co_return;
  }
  m_passwordResetMessage.reset();
  // Built before the co_await: GCC 12 cannot keep literals of a co_await expression in the frame.
  MailAction action{
      QStringLiteral("/api/forgot-password"),
      QStringLiteral("Die Reset-E-Mail konnte nicht gesendet werden."),
      QStringLiteral("Die Reset-E-Mail konnte momentan nicht gesendet werden."),
      QStringLiteral("Reset-E-Mail wurde versendet. Bitte prüfe dein Postfach."),
      &m_isRequestingPasswordReset,
      &m_passwordResetMessage,
  };
  co_await runMailAction(std::move(action));
}

QCoro::Task<> TelmokarLoginView::resendVerificationEmail() {
  if (normalisedEmail().isEmpty()) {
    m_errorMessage = kEmailMissing;
    refresh();
    co_return;
  }
  MailAction action{
      QStringLiteral("/api/resend-verification"),
      QStringLiteral("Die E-Mail konnte nicht versendet werden."),
      QStringLiteral("Die Bestätigungsmail konnte nicht versendet werden."),
      QStringLiteral("Neue Bestätigungsmail wurde versendet. Bitte prüfe dein Postfach."),
      &m_isResending,
      &m_resendMessage,
  };
  co_await runMailAction(std::move(action));
}
