#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class VerwaltungsSitzung;

// The sign-in screen: e-mail and password for the whole suite, the password reset, a new
// confirmation mail when the service asks for one, and the registration link.
class TelmokarLoginView : public QWidget {
  Q_OBJECT

public:
  TelmokarLoginView(std::optional<QString> notice, std::function<void()> onLogin,
                    VerwaltungsSitzung &sitzung, QWidget *parent = nullptr);

  static QUrl registrationURL();
  static QString versionText(const QString &shortVersion, const QString &buildVersion);
  static constexpr int kMinimumPasswordLength = 10;
  static QString browserFailureText() {
    return QStringLiteral("Der Browser konnte nicht geöffnet werden.");
  }

  // How web addresses reach the browser; true when one was started. Tests put in a stand-in.
  void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_openUrl = std::move(opener); }
  void openRegistration();

  bool isLoading() const { return m_isLoading; }
  bool isResending() const { return m_isResending; }
  bool isRequestingPasswordReset() const { return m_isRequestingPasswordReset; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  const std::optional<QString> &resendMessage() const { return m_resendMessage; }
  const std::optional<QString> &passwordResetMessage() const { return m_passwordResetMessage; }

  // Return in either field.
  void submit();
  QCoro::Task<> login();
  QCoro::Task<> requestPasswordReset();
  QCoro::Task<> resendVerificationEmail();

Q_SIGNALS:
  // Every change of the screen's state, for tests and accessibility.
  void stateChanged();

private:
  class LinkButton;
  class SignInButton;
  class Confirmation;
  QString normalisedEmail() const;
  bool passwordTooShort() const;
  struct MailOutcome {
    bool abandoned = false;       // the screen is going away: touch nothing
    std::optional<QString> error; // nothing on success
  };
  // One of the two mail requests of the screen: its running flag and its green confirmation.
  struct MailAction {
    QString path;
    QString refused;     // a refusal without a server text
    QString unreachable; // no answer, or not JSON
    QString confirmed;
    bool *running;
    std::optional<QString> *confirmation;
  };
  QCoro::Task<> runMailAction(MailAction action);
  // POSTs {"email"} to `path`.
  QCoro::Task<MailOutcome> sendMailRequest(QString path, QString fallbackRefused,
                                           QString fallbackUnreachable);
  void refresh();
  void forgetLastAddressAfterSignOut();

  std::optional<QString> m_notice;
  std::function<void()> m_onLogin;
  VerwaltungsSitzung &m_sitzung;

  // The address of the last sign-in was put in without a notice that explains why.
  bool m_keepsLastAddress = false;
  bool m_isLoading = false;
  quint64 m_signInsStarted = 0; // only the newest sign-in of the screen answers on it
  bool m_isResending = false;
  bool m_isRequestingPasswordReset = false;
  std::optional<QString> m_errorMessage;
  std::optional<QString> m_resendMessage;
  std::optional<QString> m_passwordResetMessage;
  std::function<bool(const QUrl &)> m_openUrl;

  QLineEdit *m_email = nullptr;
  QLineEdit *m_password = nullptr;
  QLabel *m_passwordHint = nullptr;
  QLabel *m_passwordHintIcon = nullptr;
  LinkButton *m_resetButton = nullptr;
  QLabel *m_error = nullptr;
  LinkButton *m_resendButton = nullptr;
  Confirmation *m_resend = nullptr;
  Confirmation *m_passwordReset = nullptr;
  SignInButton *m_loginButton = nullptr;
};
