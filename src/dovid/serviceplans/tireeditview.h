#pragma once

#include "dovid/serviceplans/tiredraft.h"
#include "dovid/vehicledata/vehicle.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class CompactDateField;
class FieldMessage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The sheet "Reifensatz anlegen": the user enters a new tire set; the sheet hands the draft to
// `onSave` and closes when it reports success. It sends nothing itself.
class TireEditView : public QDialog {
  Q_OBJECT

public:
  using OnSave = std::function<QCoro::Task<bool>(TireDraft)>;
  // The store's reason for a failed save, read after `onSave` reported failure.
  using SaveError = std::function<std::optional<QString>()>;

  TireEditView(const Vehicle &vehicle, OnSave onSave, SaveError saveError = {},
               QWidget *parent = nullptr);

  const TireDraft &draft() const { return m_draft; }
  TireManufacturer selectedManufacturer() const { return m_selectedManufacturer; }
  bool isSaving() const { return m_saving; }
  // The failure of the last save, as the sheet shows it; empty while there is none.
  QString errorText() const;

  // What the save button and Return do. A press while a save runs is ignored, so the same
  // set is never sent twice.
  void save();

  QComboBox *seasonPicker() const { return m_season; }
  QComboBox *manufacturerPicker() const { return m_manufacturer; }
  QLineEdit *otherManufacturerField() const { return m_otherManufacturer; }
  QWidget *otherManufacturerGroup() const { return m_otherGroup; }
  QLineEdit *modelField() const { return m_model; }
  QLineEdit *sizeField() const { return m_size; }
  QLineEdit *treadDepthField() const { return m_treadDepth; }
  CompactDateField *mountedAtField() const { return m_mountedAt; }
  QLineEdit *mileageField() const { return m_mileage; }
  QComboBox *statusPicker() const { return m_status; }
  QLineEdit *storageField() const { return m_storage; }
  QWidget *storageGroup() const { return m_storageGroup; }
  QPlainTextEdit *notesField() const { return m_notes; }
  QPushButton *saveButton() const { return m_saveButton; }
  QPushButton *cancelButton() const { return m_cancelButton; }
  FieldMessage *treadDepthMessage() const { return m_treadDepthMessage; }
  FieldMessage *mileageMessage() const { return m_mileageMessage; }

private:
  QCoro::Task<> runSave();
  void syncVisibility();
  void syncChecks();

  OnSave m_onSave;
  SaveError m_saveError;
  TireDraft m_draft;
  TireManufacturer m_selectedManufacturer = TireManufacturer::continental;
  bool m_saving = false;

  QComboBox *m_season;
  QComboBox *m_manufacturer;
  QWidget *m_otherGroup;
  QLineEdit *m_otherManufacturer;
  QLineEdit *m_model;
  QLineEdit *m_size;
  QLineEdit *m_treadDepth;
  CompactDateField *m_mountedAt;
  QLineEdit *m_mileage;
  QComboBox *m_status;
  QWidget *m_storageGroup;
  QLineEdit *m_storage;
  QPlainTextEdit *m_notes;
  QPushButton *m_saveButton;
  QPushButton *m_cancelButton;
  QLabel *m_error;
  FieldMessage *m_treadDepthMessage;
  FieldMessage *m_mileageMessage;
};

// Field caption of the editor sheets: the text upper-cased (Unicode, so ß becomes SS), small,
// semibold, letter-spaced, in the secondary text colour.
QWidget *editorFieldGroup(const QString &caption, QWidget *control, QWidget *unit = nullptr);
QString editorCaptionText(const QString &caption);
// A 1 point line in the border colour between the parts of a sheet.
QWidget *editorDivider();
