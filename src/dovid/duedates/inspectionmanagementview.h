#pragma once

#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/inspectionrules.h"
#include "dovid/duedates/sheetparts.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TelmokarButton;
class TelmokarFilterChip;
class TelmokarToolbarAction;
class TelmokarVehicleSelectionCard;
class VehicleStore;

// The HU/TÜV page: every vehicle of the fleet graded by the days to its due date, searchable
// and filterable, with the inspection file of the chosen vehicle and its stored report. It owns
// its own vehicle store.
class InspectionManagementView : public QWidget {
  Q_OBJECT

public:
  using FileOpener = std::function<bool(const QUrl &)>;

  explicit InspectionManagementView(QWidget *parent = nullptr);
  InspectionManagementView(const platform::DayClock &clock, QWidget *parent);
  ~InspectionManagementView() override;

  VehicleStore &store() const { return *m_store; }
  // Tests replace the open panel and the hand-over to the desktop.
  void setReportChooser(ReportFileChooser chooser) { m_chooser = std::move(chooser); }
  void setFileOpener(FileOpener opener) { m_openFile = std::move(opener); }

  QList<Vehicle> filteredVehicles() const;
  std::optional<Vehicle> selectedVehicle() const;
  std::optional<qint64> selectedVehicleID() const { return m_selectedVehicleID; }
  InspectionFilter selectedFilter() const { return m_filter; }
  QString searchText() const { return m_searchText; }
  void setSearchText(const QString &text);
  void selectFilter(InspectionFilter filter);
  void selectVehicle(qint64 vehicleID);
  QCoro::Task<> reload();
  void syncSelection();

  // The sheets' and report card's actions.
  void editSelectedVehicle();
  void completeInspectionOf(const Vehicle &vehicle);
  QCoro::Task<bool> saveInspectionEdit(Vehicle vehicle, VehicleUpdateDraft draft);
  QCoro::Task<TUVCompletionResult> completeInspection(Vehicle vehicle, TUVCompletionInput input);
  void pickAndUploadReport(const Vehicle &vehicle);
  QCoro::Task<> uploadReport(Vehicle vehicle, QByteArray bytes, QString mediaType);
  QCoro::Task<> openReport(Vehicle vehicle);
  void askToDeleteReport(const Vehicle &vehicle);
  void deleteReport();

  // What the page shows, for the tests.
  // "loading", "error", "list" or "empty".
  QString listState() const { return m_listState; }
  QString listStateTitle() const { return m_listStateTitle; }
  QString countText() const;
  QList<TelmokarVehicleSelectionCard *> rows() const { return m_rows; }
  QList<TelmokarFilterChip *> filterChips() const { return m_chips; }
  QLineEdit *searchField() const { return m_searchField; }
  TelmokarToolbarAction *refreshAction() const { return m_refreshAction; }
  TelmokarToolbarAction *editAction() const { return m_editAction; }
  QWidget *detailPane() const { return m_detail; }
  TelmokarButton *reportPrimaryButton() const { return m_reportButton; }
  QToolButton *reportMenuButton() const { return m_reportMenu; }
  QString reportCardTitle() const { return m_reportTitle; }
  InspectionEditView *editSheet() const { return m_editSheet; }
  InspectionCompletionView *completionSheet() const { return m_completionSheet; }
  QMessageBox *reportDeletionConfirmation() const { return m_deleteConfirmation; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void render();
  void renderList();
  void renderDetail();
  void updateActions();
  QWidget *makeDetail(const Vehicle &vehicle);
  QWidget *makeReportCard(const Vehicle &vehicle);
  void reportFailure();

  std::unique_ptr<VehicleStore> m_store;
  platform::DayClock m_clock;
  ReportFileChooser m_chooser = chooseInspectionReportFile;
  FileOpener m_openFile;
  std::optional<qint64> m_selectedVehicleID;
  QString m_searchText;
  InspectionFilter m_filter = InspectionFilter::all;
  std::optional<Vehicle> m_vehicleForReportDeletion;
  bool m_loadedOnce = false;

  QLineEdit *m_searchField = nullptr;
  TelmokarToolbarAction *m_refreshAction = nullptr;
  TelmokarToolbarAction *m_editAction = nullptr;
  QLabel *m_count = nullptr;
  QList<TelmokarFilterChip *> m_chips;
  QVBoxLayout *m_listColumn = nullptr;
  QWidget *m_listContent = nullptr;
  QList<TelmokarVehicleSelectionCard *> m_rows;
  QString m_listState;
  QString m_listStateTitle;
  QVBoxLayout *m_detailColumn = nullptr;
  QWidget *m_detail = nullptr;
  std::optional<Vehicle> m_detailVehicle;
  bool m_detailBuilt = false;
  TelmokarButton *m_reportButton = nullptr;
  QToolButton *m_reportMenu = nullptr;
  QString m_reportTitle;
  QPointer<InspectionEditView> m_editSheet;
  QPointer<InspectionCompletionView> m_completionSheet;
  QPointer<QMessageBox> m_deleteConfirmation;
  // Destroyed first: a request that ends while the page goes away finds it gone.
  QObject m_lifetime;
};
