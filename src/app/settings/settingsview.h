#pragma once

#include "designkit/fleetheadercontrols.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class ActivitySpinner;
class AccountDeletionSheet;
class QCheckBox;
class QLabel;
class QPushButton;
class SettingsModel;
class SymbolLabel;

// The Dovid page "Einstellungen": the server card with the connection test, the sign-in card
// with sign-out and account deletion, and the notifications card. Without header controls the
// page shows no header.
class SettingsView : public QWidget {
  Q_OBJECT

public:
  // With no model the page makes its own, on the shared login gate and push transport.
  explicit SettingsView(std::optional<FleetHeaderControls> headerControls,
                        SettingsModel *model = nullptr, QWidget *parent = nullptr);

  SettingsModel &model() const { return *m_model; }
  // The account deletion sheet while it is open.
  AccountDeletionSheet *accountDeletionSheet() const { return m_deletionSheet; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  QWidget *serverCard();
  QWidget *accountCard();
  QWidget *notificationsCard();
  void renderServerTest();
  void renderPush();
  void openAccountDeletion();

  SettingsModel *m_model;
  bool m_appeared = false;

  ActivitySpinner *m_testSpinner = nullptr;
  SymbolLabel *m_testBadge = nullptr;
  QPushButton *m_testButton = nullptr;
  SymbolLabel *m_testMessage = nullptr;

  SymbolLabel *m_pushBadge = nullptr;
  QPushButton *m_allowButton = nullptr;
  QPushButton *m_openSettingsProminent = nullptr;
  QPushButton *m_openSettingsBordered = nullptr;
  QWidget *m_switchRow = nullptr;
  QCheckBox *m_pushSwitch = nullptr;
  ActivitySpinner *m_pushSpinner = nullptr;
  QLabel *m_pushMessage = nullptr;
  QLabel *m_settingsHint = nullptr;

  QPointer<AccountDeletionSheet> m_deletionSheet;
};
