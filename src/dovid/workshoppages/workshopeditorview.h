#pragma once

#include "dovid/workshops/workshop.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ActivitySpinner;

// The sheet "Neue Werkstatt" / "Werkstatt bearbeiten". It hands the draft to `onSave` and closes
// when that reports success; after a failure it keeps every entry and says so. It sends nothing
// itself.
class WorkshopEditorView : public QDialog {
  Q_OBJECT

public:
  using OnSave = std::function<QCoro::Task<bool>(WorkshopDraft)>;

  WorkshopEditorView(std::optional<Workshop> workshop, OnSave onSave, QWidget *parent = nullptr);

  // The entries as they stand, untrimmed.
  WorkshopDraft draft() const;
  // A name that is not blank.
  bool canSave() const;
  bool isSaving() const { return m_saving; }
  // The failure line, empty while there is none.
  QString errorText() const;
  // What "Speichern" and Return do; ignored while it cannot save or a save runs.
  void save();

  QLineEdit *nameField() const { return m_name; }
  QLineEdit *contactPersonField() const { return m_contactPerson; }
  QLineEdit *phoneField() const { return m_phone; }
  QLineEdit *emailField() const { return m_email; }
  QLineEdit *websiteField() const { return m_website; }
  QLineEdit *streetField() const { return m_street; }
  QLineEdit *postalCodeField() const { return m_postalCode; }
  QLineEdit *cityField() const { return m_city; }
  QPlainTextEdit *notesField() const { return m_notes; }
  QCheckBox *favoriteToggle() const { return m_favorite; }
  QCheckBox *serviceToggle() const { return m_service; }
  QCheckBox *inspectionToggle() const { return m_inspection; }
  QCheckBox *tiresToggle() const { return m_tires; }
  QCheckBox *leasingReturnToggle() const { return m_leasingReturn; }
  QPushButton *saveButton() const { return m_saveButton; }
  QPushButton *cancelButton() const { return m_cancelButton; }
  QString subtitleText() const;

private:
  QCoro::Task<> runSave();
  void syncSaveButton();

  OnSave m_onSave;
  bool m_saving = false;
  QLabel *m_subtitle;
  QLineEdit *m_name;
  QLineEdit *m_contactPerson;
  QCheckBox *m_favorite;
  QLineEdit *m_phone;
  QLineEdit *m_email;
  QLineEdit *m_website;
  QLineEdit *m_street;
  QLineEdit *m_postalCode;
  QLineEdit *m_city;
  QCheckBox *m_service;
  QCheckBox *m_inspection;
  QCheckBox *m_tires;
  QCheckBox *m_leasingReturn;
  QPlainTextEdit *m_notes;
  QWidget *m_errorCard;
  QLabel *m_errorLabel;
  ActivitySpinner *m_spinner;
  QPushButton *m_saveButton;
  QPushButton *m_cancelButton;
};
