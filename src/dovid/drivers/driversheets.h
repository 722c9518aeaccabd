#pragma once

#include "dovid/drivers/driver.h"
#include "dovid/drivers/driverphotopicker.h"
#include "dovid/drivers/driversheetparts.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class ActivitySpinner;
class DriverAvatarView;
class DesignText;
class DriversStore;
class FieldMessage;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QWidget;

// The common frame of the driver sheets: header, body, footer with "Abbrechen" (Escape) and
// the primary button (Return); an error line under the body's card.
class DriverSheetFrame : public QDialog {
  Q_OBJECT

public:
  DriverSheetFrame(QWidget *parent);

  QPushButton *primaryButton() const { return m_primary; }
  QPushButton *cancelButton() const { return m_cancel; }
  bool isSaving() const { return m_saving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }

protected:
  // Builds the layout; `body` goes between the two dividers.
  void build(const QString &symbol, const QString &title, const QString &subtitle, QWidget *body,
             const QString &primaryTitle, const QString &primarySymbol);
  void setSaving(bool saving);
  void setErrorMessage(std::optional<QString> message);
  // Why the primary button is off; none while it may submit.
  virtual std::optional<QString> submitBlocker() const = 0;
  bool canSubmit() const { return !submitBlocker(); }
  virtual void submit() = 0;
  // The primary button and the reason beside it.
  void refreshPrimary();
  // The progress and error line that a change request settles.
  driversheetparts::SheetProgress progress();
  // The error line, for the body to place.
  QWidget *errorLine() const { return m_errorLine; }

private:
  QPushButton *m_primary = nullptr;
  QPushButton *m_cancel = nullptr;
  DesignText *m_reason = nullptr;
  ActivitySpinner *m_spinner = nullptr;
  QWidget *m_errorLine = nullptr;
  DesignText *m_errorText = nullptr;
  bool m_saving = false;
  std::optional<QString> m_errorMessage;
};

// "Fahrer anlegen": first name, last name and PIN. It does not close itself after a success:
// `onCreated` does.
class CreateDriverSheet : public DriverSheetFrame {
  Q_OBJECT

public:
  CreateDriverSheet(DriversStore &store, std::function<void()> onCreated, QWidget *parent);

  QLineEdit *firstNameField() const { return m_firstName; }
  QLineEdit *lastNameField() const { return m_lastName; }
  QLineEdit *pinField() const { return m_pin; }
  // The messages under the fields; empty while hidden.
  QString firstNameMessage() const;
  QString lastNameMessage() const;
  QString pinMessage() const;

protected:
  std::optional<QString> submitBlocker() const override;
  void submit() override;

private:
  void refresh();

  QPointer<DriversStore> m_store;
  std::function<void()> m_onCreated;
  QLineEdit *m_firstName;
  QLineEdit *m_lastName;
  QLineEdit *m_pin;
  FieldMessage *m_firstNameMessage;
  FieldMessage *m_lastNameMessage;
  FieldMessage *m_pinMessage;
};

// "PIN ändern": the new PIN twice, never shown; the current PIN is never asked for.
class ChangePINSheet : public DriverSheetFrame {
  Q_OBJECT

public:
  ChangePINSheet(DriversStore &store, Driver driver, std::function<void()> onChanged,
                 QWidget *parent);

  QLineEdit *newPINField() const { return m_newPIN; }
  QLineEdit *repeatedPINField() const { return m_repeatedPIN; }
  // The message under the new PIN; empty while hidden.
  QString newPINMessage() const;

protected:
  std::optional<QString> submitBlocker() const override;
  void submit() override;

private:
  void refresh();

  QPointer<DriversStore> m_store;
  Driver m_driver;
  std::function<void()> m_onChanged;
  QLineEdit *m_newPIN;
  QLineEdit *m_repeatedPIN;
  FieldMessage *m_newPINMessage;
};

// The callbacks of the edit sheet, all without arguments.
struct EditDriverCallbacks {
  std::function<void()> onSaved;
  std::function<void()> onChangePIN;
  std::function<void()> onChangeStatus;
  std::function<void()> onChangeArchive;
  std::function<void()> onPhotoChanged;
};

// "Fahrer bearbeiten": the name, and the buttons that hand PIN, status and archive back to
// the page as follow-ups.
class EditDriverSheet : public QDialog {
  Q_OBJECT

public:
  EditDriverSheet(DriversStore &store, Driver driver, EditDriverCallbacks callbacks,
                  QWidget *parent);

  // The form's height limit for a screen of that visible height (none: no screen).
  static double formScrollLimit(std::optional<double> visibleScreenHeight);
  // The screen the sheet is measured against: its visible height, none without a screen.
  // The sheet starts with the primary screen's.
  void setVisibleScreenHeight(std::optional<double> visibleScreenHeight);
  // The form's scroll area: as high as the form's column needs at its width, up to the limit;
  // it follows the column whenever that grows or shrinks (an error line, the photo row).
  QScrollArea *formScroll() const { return m_formScroll; }
  int formContentHeight() const;

  bool hasChanges() const;
  bool isSaving() const { return m_saving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  QLineEdit *firstNameField() const { return m_firstName; }
  QLineEdit *lastNameField() const { return m_lastName; }
  // The messages under the name fields, and why "Name speichern" is off; empty while hidden.
  QString firstNameMessage() const;
  QString lastNameMessage() const;
  QString saveReason() const;
  QPushButton *saveButton() const { return m_save; }
  QPushButton *pinButton() const { return m_pinButton; }
  QPushButton *statusButton() const { return m_statusButton; }
  QPushButton *archiveButton() const { return m_archiveButton; }

  // Photo card.
  bool hasPhoto() const { return m_hasPhoto; }
  bool isPhotoBusy() const { return m_photoBusy; }
  bool isPhotoEditingDenied() const { return m_photoDenied; }
  std::optional<QString> photoErrorMessage() const { return m_photoErrorMessage; }
  // The picture reader's reason behind the message, in its tooltip and description.
  QString photoErrorReason() const { return m_photoErrorReason; }
  QPushButton *uploadPhotoButton() const { return m_uploadPhoto; }
  QPushButton *removePhotoButton() const { return m_removePhoto; }
  QString photoStateText() const;
  // The file panel; tests hand in a chooser of their own.
  using PhotoChooser = std::function<std::optional<QString>(QWidget *)>;
  void setPhotoChooser(PhotoChooser chooser) { m_chooser = std::move(chooser); }
  // Opens the panel; a chosen file is prepared ("Foto wird vorbereitet …"), then uploaded. Both
  // go on when the sheet closes meanwhile, as the upload alone would.
  void pickPhoto();
  bool isPreparingPhoto() const { return m_preparingPhoto; }
  void removePhoto(); // the confirmed removal

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void fitForm();
  void fitFormLater();
  QWidget *buildPhotoCard();
  void refreshPhotoCard();
  void setPhotoBusy(bool busy);
  void prepareAndUpload(const QString &path);
  void showPhotoError(const DriverPhotoError &error);
  void photoChanged(bool hasPhoto);

  std::optional<QString> saveBlocker() const;
  void refreshSave();
  void setSaving(bool saving);
  void setErrorMessage(std::optional<QString> message);
  void save();
  QWidget *buildForm();

  QPointer<DriversStore> m_store;
  Driver m_driver;
  EditDriverCallbacks m_callbacks;
  QScrollArea *m_formScroll = nullptr;
  QWidget *m_form = nullptr;
  double m_formLimit = 510;
  bool m_fitQueued = false;
  QLineEdit *m_firstName = nullptr;
  QLineEdit *m_lastName = nullptr;
  FieldMessage *m_firstNameMessage = nullptr;
  FieldMessage *m_lastNameMessage = nullptr;
  QPushButton *m_save = nullptr;
  DesignText *m_saveReason = nullptr;
  QPushButton *m_pinButton = nullptr;
  QPushButton *m_statusButton = nullptr;
  QPushButton *m_archiveButton = nullptr;
  ActivitySpinner *m_spinner = nullptr;
  QWidget *m_errorLine = nullptr;
  DesignText *m_errorText = nullptr;
  bool m_saving = false;
  std::optional<QString> m_errorMessage;

  bool m_hasPhoto = false;
  bool m_photoBusy = false;
  bool m_photoDenied = false;
  std::optional<QString> m_photoErrorMessage;
  QString m_photoErrorReason;
  bool m_preparingPhoto = false;
  PhotoChooser m_chooser;
  DriverAvatarView *m_titleAvatar = nullptr;
  DriverAvatarView *m_photoAvatar = nullptr;
  DesignText *m_photoState = nullptr;
  QPushButton *m_uploadPhoto = nullptr;
  QPushButton *m_removePhoto = nullptr;
  ActivitySpinner *m_photoSpinner = nullptr;
  QWidget *m_photoErrorLine = nullptr;
  DesignText *m_photoErrorText = nullptr;
};
