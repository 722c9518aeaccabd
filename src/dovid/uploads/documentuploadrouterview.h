/*
 * Declares the upload sheet together with its stages, its read-only state and the actions that
 * move it along. The actions change the private members and redraw, while the accessors let
 * callers follow the outcome without reaching into the widgets. Kind, category, file and analysis
 * results are separate optionals or buffers, because steps backwards clear different subsets of
 * them.
 */
#pragma once

#include "dovid/uploads/documentkind.h"
#include "dovid/uploads/uploadwidgets.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class ArchiveDocumentForm;
class DesignText;
class EnergyReceiptForm;
class QLabel;
class QVBoxLayout;
class VehicleStore;

// The sheet in which one document or receipt of a vehicle is taken in: by the service's
// analysis or by hand, through kind and file, to the energy receipt form or the archive form.
class DocumentUploadRouterView : public QDialog {
  Q_OBJECT

public:
  // With analysis the path is start, picker, review, then energy or legacy; by hand it is start,
  // kind, picker, then energy or legacy. The stage legacy hosts the archive form for kinds other
  // than energy, and failure can be left through the retry and manual actions.
  enum class Stage { start, picker, kind, review, energy, legacy, failure };
  enum class UploadMode { ai, manual };
  using SavedAction = std::function<QCoro::Task<>()>;

  // The store must not be null, hence the reference, but it is not owned and may be destroyed
  // before the sheet.
  DocumentUploadRouterView(Vehicle vehicle, VehicleStore &vehicleStore, SavedAction onSaved,
                           QWidget *parent = nullptr);

  // Replaces the default file dialog. With an empty function pickFile() returns without effect.
  void setFileChooser(uploadwidgets::FileChooser chooser) { m_chooser = std::move(chooser); }

  // State.
  Stage stage() const { return m_stage; }
  // Empty until an entry is chosen; pickFile() then behaves as in analysis mode.
  std::optional<UploadMode> uploadMode() const { return m_uploadMode; }
  std::optional<DocumentKind> selectedKind() const { return m_selectedKind; }
  // Can be empty although a kind is selected, as after switchToManualEntry().
  std::optional<VehicleDocumentCategory> preferredCategory() const { return m_preferredCategory; }
  const QByteArray &data() const { return m_data; }
  QString fileName() const { return m_fileName; }
  QString mimeType() const { return m_mimeType; }
  bool isAnalyzing() const { return m_isAnalyzing; }
  // This and the other accessors returning references expose live members, whose content changes
  // with the next action or finished analysis.
  const std::optional<EnergyReceiptAnalysis> &analysis() const { return m_analysis; }
  const std::optional<VehicleDocumentAnalysis> &vehicleAnalysis() const {
    return m_vehicleAnalysis;
  }
  const std::optional<UniversalClassification> &classification() const { return m_classification; }
  std::optional<DocumentKind> reviewSelection() const { return m_reviewSelection; }
  // Meaningful in the failure stage; the actions that leave it do not clear the text.
  std::optional<QString> failureMessage() const { return m_failureMessage; }
  // Why the document analysis gave nothing; none after a completed one.
  std::optional<QString> analysisFailure() const { return m_analysisFailure; }
  QString stageTitle() const;
  QString stageSymbol() const;

  // The hosted form of the stage shown, if any.
  EnergyReceiptForm *energyForm() const;
  ArchiveDocumentForm *archiveForm() const;
  // The widget belongs to the sheet and is only lent, so don't keep the pointer across an action
  // that redraws.
  QWidget *stageContent() const { return m_stageWidget; }

  // Actions.
  void chooseAIEntry();
  void chooseManualEntry();
  void selectKind(const DocumentKind &kind);
  void pickFile();
  void switchToManualEntry();
  void chooseOtherKind();
  void selectReviewKind(const DocumentKind &kind);
  void confirmReviewSelection();
  void returnToFilePicker();
  void retryFileChoice();
  void openEnergyFormManually();
  // "Manuell erfassen" of the failure screen: the form of the chosen kind.
  void enterManually();
  void pickAnotherFile();
  QCoro::Task<bool> uploadArchiveDocument(QString title);
  void showSaveFailure(const QString &message);
  void closeRouter();

private:
  // Lets the analysis coroutine, a free function, deliver its result without making
  // analysisFinished() public.
  friend struct RouterAnalysisAccess;
  void setStage(Stage stage);
  void clearFile();
  void clearAnalyses();
  void applyClassification();
  void analysisFinished(int generation, std::optional<EnergyReceiptAnalysis> receipt,
                        std::optional<VehicleDocumentAnalysis> document,
                        std::optional<QString> failure);
  void render();
  QWidget *startStage();
  QWidget *kindStage();
  QWidget *pickerStage();
  QWidget *reviewStage();
  QWidget *failureStage();
  QWidget *energyStage();
  QWidget *legacyStage();
  QWidget *fileSummary();
  QWidget *cancelFooter();

  Vehicle m_vehicle;
  // Becomes null by itself when the store is destroyed.
  QPointer<VehicleStore> m_vehicleStore;
  SavedAction m_onSaved;
  uploadwidgets::FileChooser m_chooser;

  Stage m_stage = Stage::start;
  std::optional<VehicleDocumentCategory> m_preferredCategory;
  std::optional<DocumentKind> m_selectedKind;
  QByteArray m_data;
  QString m_fileName;
  QString m_mimeType;
  bool m_isAnalyzing = false;
  // Number of the newest run; a result is accepted only if it carries the same number.
  int m_analysisGeneration = 0;
  std::optional<EnergyReceiptAnalysis> m_analysis;
  std::optional<VehicleDocumentAnalysis> m_vehicleAnalysis;
  // Derived from the two analyses above, so it must be recomputed or cleared when they change.
  std::optional<UniversalClassification> m_classification;
  std::optional<DocumentKind> m_reviewSelection;
  std::optional<QString> m_failureMessage;
  std::optional<QString> m_analysisFailure;
  std::optional<UploadMode> m_uploadMode;

  QLabel *m_headerSymbol = nullptr;
  DesignText *m_headerTitle = nullptr;
  QVBoxLayout *m_content = nullptr;
  QWidget *m_stageWidget = nullptr;
  std::optional<Stage> m_renderedStage;
};
