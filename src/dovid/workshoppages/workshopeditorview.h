#pragma once

#include "dovid/workshoppages/workshopsheetparts.h"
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
class QScrollArea;
class ActivitySpinner;
class DesignText;

// What the page's save came to: saved, or refused with the service's reason when it gave one.
struct WorkshopSaveResult {
  bool saved = false;
  std::optional<QString> reason;
};

// The sheet "Neue Werkstatt" / "Werkstatt bearbeiten". It hands the draft to `onSave` and closes
// when that reports success; after a failure it keeps every entry and says why at its top. An
// e-mail, phone or postal code that does not read is refused beside its field. It sends nothing
// itself.
class WorkshopEditorView : public QDialog {
  Q_OBJECT

public:
  using OnSave = std::function<QCoro::Task<WorkshopSaveResult>(WorkshopDraft)>;

  WorkshopEditorView(std::optional<Workshop> workshop, OnSave onSave, QWidget *parent = nullptr);

  // The entries as they stand, untrimmed.
  WorkshopDraft draft() const;
  // A name that is not blank, and contact entries that read.
  bool canSave() const;
  bool isSaving() const { return m_save.isRunning(); }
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
  // The card that shows a failed save, at the top of the form.
  QWidget *errorCard() const { return m_errorCard; }
  QScrollArea *scrollArea() const { return m_scroll; }

private:
  QCoro::Task<> runSave();
  void syncSaveButton();

  OnSave m_onSave;
  WorkshopSheetSave m_save;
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
  DesignText *m_errorLabel;
  QScrollArea *m_scroll;
  ActivitySpinner *m_spinner;
  QPushButton *m_saveButton;
  QPushButton *m_cancelButton;
};
