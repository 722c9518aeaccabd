#pragma once

#include "app/settings/accountdeletionapi.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class ActivitySpinner;
class QLabel;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QVBoxLayout;
class SymbolLabel;

// The sheet that deletes the signed-in access or the whole company account: it shows the
// service's preview, asks for the password and a final confirmation, sends the deletion and,
// on success, closes and calls `onDeleted` once.
class AccountDeletionSheet : public QDialog {
  Q_OBJECT

public:
  explicit AccountDeletionSheet(std::function<void()> onDeleted, QWidget *parent = nullptr);
  ~AccountDeletionSheet() override;

  QCoro::Task<> loadPreview();
  QCoro::Task<> performDeletion();

  const std::optional<AccountDeletionPreview> &preview() const { return m_preview; }
  const std::optional<QString> &loadError() const { return m_loadError; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  bool isDeleting() const { return m_isDeleting; }
  // The final question, while it is shown.
  QMessageBox *finalConfirmation() const { return m_confirmation; }

  // The message of the final question for a preview (or none).
  static QString confirmationMessage(const std::optional<AccountDeletionPreview> &preview);

public Q_SLOTS:
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void askForConfirmation();
  void render();
  void fillPreviewCard();
  void fitHeight();

  // Owns the replies. A widget's children go before its QObject part, while a QPointer to it
  // still looks valid; this plain object goes first, so an aborted request finds it gone.
  std::unique_ptr<QObject> m_requests = std::make_unique<QObject>();
  std::function<void()> m_onDeleted;
  std::optional<AccountDeletionPreview> m_preview;
  std::optional<QString> m_loadError;
  std::optional<QString> m_errorMessage;
  bool m_isDeleting = false;
  bool m_loadStarted = false;

  QScrollArea *m_scroll;
  QWidget *m_body;
  QWidget *m_loading;
  QWidget *m_failure;
  SymbolLabel *m_failureText;
  QWidget *m_previewPart;
  QLabel *m_previewHeading;
  QVBoxLayout *m_previewRows;
  QLineEdit *m_password;
  SymbolLabel *m_error;
  QPushButton *m_cancel;
  QPushButton *m_delete;
  ActivitySpinner *m_deleteSpinner;
  QPointer<QMessageBox> m_confirmation;
};
