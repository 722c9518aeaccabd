#pragma once

#include "dovid/uploads/uploadwidgets.h"
#include "dovid/uploads/vehicledocumentupload.h"
#include "dovid/vehicledata/vehicle.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class CompactDateField;
class DesignText;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SideBySideOrStackedLayout;
class TelmokarButton;
class TelmokarTextAction;

// The sheet in which one document is added to a vehicle's archive: choose a file, let the
// service analyse it, check or edit what it proposes, and save.
class VehicleDocumentUploadView : public QDialog {
  Q_OBJECT

public:
  using AnalyzeAction =
      std::function<QCoro::Task<VehicleDocumentAnalysisOutcome>(VehicleDocumentSelectedFile)>;
  using SaveAction = std::function<QCoro::Task<bool>(VehicleDocumentUploadInput)>;

  // The sheet starts without a message: what its owner reported before it opened is not its own.
  VehicleDocumentUploadView(Vehicle vehicle, AnalyzeAction onAnalyze, SaveAction onSave,
                            std::optional<VehicleDocumentCategory> preferredCategory = std::nullopt,
                            QWidget *parent = nullptr);

  void setFileChooser(uploadwidgets::FileChooser chooser) { m_chooser = std::move(chooser); }
  // The owner's current error text of its document requests.
  void setSaveErrorMessage(std::optional<QString> message);

  const VehicleDocumentUploadState &state() const { return m_state; }

  // Actions.
  void chooseFile();
  void removeFile();
  void startAnalysis();
  void toggleManualFields();
  void saveDocument();

  // The controls, for tests.
  QComboBox *categoryPicker() const { return m_category; }
  QLineEdit *titleField() const { return m_title; }
  QCheckBox *documentDateSwitch() const { return m_hasDocumentDate; }
  CompactDateField *documentDateField() const { return m_documentDate; }
  QCheckBox *validUntilSwitch() const { return m_hasValidUntil; }
  CompactDateField *validUntilField() const { return m_validUntil; }
  TelmokarButton *saveButton() const { return m_save; }
  QPushButton *analyzeButton() const { return m_analyze; }
  QWidget *analysisCard() const { return m_analysisCard; }
  // The two date fields: side by side while they fit, else one under the other.
  bool showsDatesSideBySide() const;

  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void refresh();
  // Why a date that is switched on refuses its text; none while both read.
  std::optional<QString> refusedDate() const;
  void rebuildFileCard();
  void rebuildAnalysisCard();
  void analysisArrived(const QUuid &fileID, const VehicleDocumentAnalysisOutcome &outcome);
  void saveReturned(bool stored);

  Vehicle m_vehicle;
  std::optional<QString> m_saveErrorMessage;
  AnalyzeAction m_onAnalyze;
  SaveAction m_onSave;
  uploadwidgets::FileChooser m_chooser;
  VehicleDocumentUploadState m_state;
  bool m_appeared = false;

  QVBoxLayout *m_body = nullptr;
  QWidget *m_fileCardContent = nullptr;
  QVBoxLayout *m_fileCardLayout = nullptr;
  QWidget *m_fileRows = nullptr;
  QPushButton *m_analyze = nullptr;
  QWidget *m_analysisCard = nullptr;
  int m_analysisCardIndex = 1;
  TelmokarTextAction *m_manualToggle = nullptr;
  DesignText *m_titleMissing = nullptr;
  QWidget *m_manualCard = nullptr;
  QComboBox *m_category = nullptr;
  DesignText *m_categoryMark = nullptr;
  QLineEdit *m_title = nullptr;
  DesignText *m_titleMark = nullptr;
  DesignText *m_titleTooLong = nullptr;
  QCheckBox *m_hasDocumentDate = nullptr;
  CompactDateField *m_documentDate = nullptr;
  DesignText *m_documentDateMark = nullptr;
  QCheckBox *m_hasValidUntil = nullptr;
  CompactDateField *m_validUntil = nullptr;
  DesignText *m_validUntilMark = nullptr;
  QWidget *m_dates = nullptr;
  SideBySideOrStackedLayout *m_datesLayout = nullptr;
  QPushButton *m_cancel = nullptr;
  QWidget *m_savingSpinner = nullptr;
  TelmokarButton *m_save = nullptr;
};
