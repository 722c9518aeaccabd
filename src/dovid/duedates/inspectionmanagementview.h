/*
 * Adapts the shared vehicle page to main inspections. The protected overrides supply filtering,
 * row looks, the detail pane and saving, while the public actions serve the buttons and can also
 * be called directly. Deleting a report takes two calls: askToDeleteReport() remembers the vehicle
 * and deleteReport() consumes it.
 */
#pragma once

#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/inspectionrules.h"
#include "dovid/duedates/sheetparts.h"
#include "dovid/duedates/vehiclemanagementpage.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;
class TelmokarButton;

// The HU/TÜV page: every vehicle of the fleet graded by the days to its due date, searchable
// and filterable, with the inspection file of the chosen vehicle and its stored report.
class InspectionManagementView : public VehicleManagementPage {
  Q_OBJECT

public:
  using FileOpener = std::function<bool(const QUrl &)>;

  explicit InspectionManagementView(QWidget *parent = nullptr);
  InspectionManagementView(const platform::DayClock &clock, QWidget *parent);
  ~InspectionManagementView() override;

  // Tests replace the open panel and the hand-over to the desktop.
  void setReportChooser(ReportFileChooser chooser) { m_chooser = std::move(chooser); }
  void setFileOpener(FileOpener opener) { m_openFile = std::move(opener); }

  // Filter index and enum value are the same number in both directions, with no range check on the
  // cast.
  InspectionFilter selectedFilter() const { return InspectionFilter(filterIndex()); }
  void selectFilter(InspectionFilter filter) { selectFilterIndex(int(filter)); }

  // The sheets' and report card's actions.
  void completeInspectionOf(const Vehicle &vehicle);
  QCoro::Task<bool> saveInspectionEdit(Vehicle vehicle, VehicleUpdateDraft draft);
  QCoro::Task<TUVCompletionResult> completeInspection(Vehicle vehicle, TUVCompletionInput input);
  void pickAndUploadReport(const Vehicle &vehicle);
  // The coroutines take their arguments by value, because they go on using them after the caller
  // has returned.
  QCoro::Task<> uploadReport(Vehicle vehicle, QByteArray bytes, QString mediaType);
  QCoro::Task<> openReport(Vehicle vehicle);
  void askToDeleteReport(const Vehicle &vehicle);
  void deleteReport();

  // What the page shows, for the tests.
  QString countText() const override;
  // Null while no detail pane is shown. Depending on the vehicle, the button opens the stored
  // report or chooses a new one.
  TelmokarButton *reportPrimaryButton() const { return m_reportButton; }
  QToolButton *reportMenuButton() const { return m_reportMenu; }
  QString reportCardTitle() const { return m_reportTitle; }
  // Null if no edit sheet is open.
  InspectionEditView *editSheet() const {
    return qobject_cast<InspectionEditView *>(openEditSheet());
  }
  InspectionCompletionView *completionSheet() const { return m_completionSheet; }
  QMessageBox *reportDeletionConfirmation() const { return m_deleteConfirmation; }

protected:
  bool matchesFilter(const Vehicle &vehicle) const override;
  VehicleRowLook rowLook(const Vehicle &vehicle) const override;
  ListMessage emptyListMessage() const override;
  QWidget *makeDetail(const Vehicle &vehicle) override;
  void forgetDetailParts() override;
  void updateDetailActions() override;
  VehicleDraftSheet *makeEditSheet(const Vehicle &vehicle, EditSave save) override;
  QCoro::Task<bool> saveEdit(Vehicle vehicle, VehicleUpdateDraft draft) override;

private:
  QWidget *makeReportCard(const Vehicle &vehicle);
  void reportFailure();

  ReportFileChooser m_chooser = chooseInspectionReportFile;
  // Empty by default, in which case openReport() uses QDesktopServices.
  FileOpener m_openFile;
  // Set only between the question and its answer; without it deleteReport() does nothing.
  std::optional<Vehicle> m_vehicleForReportDeletion;

  // The two pointers belong to the current detail pane and are reset by forgetDetailParts().
  TelmokarButton *m_reportButton = nullptr;
  QToolButton *m_reportMenu = nullptr;
  QString m_reportTitle;
  // Both windows delete themselves on closing. The QPointers then turn null, which is how the page
  // knows that it may open another.
  QPointer<InspectionCompletionView> m_completionSheet;
  QPointer<QMessageBox> m_deleteConfirmation;
};
