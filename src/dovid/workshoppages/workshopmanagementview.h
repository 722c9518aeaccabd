#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/workshoppages/workshopeditorview.h"
#include "dovid/workshoppages/workshopwidgets.h"
#include "dovid/workshops/workshopstore.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
class QLabel;
class QLineEdit;
#include <QMessageBox>
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TelmokarButton;
class TelmokarHeader;
class WorkshopListRow;

// The page "Werkstätten": the list of workshops with a search on the left, the selected
// workshop's cards on the right, the editor, the vehicle assignment and the delete
// confirmation. It owns a workshop store and a vehicle store while it is shown; every request
// goes through them.
class WorkshopManagementView : public QWidget {
  Q_OBJECT

public:
  struct Inputs {
    std::optional<qint64> initialWorkshopID;
    bool openInitialWorkshopEditor = false;
    std::function<void()> onInitialWorkshopHandled;
    FleetHeaderControls headerControls;
    // Opens a workshop's links; QDesktopServices unless a test hands in its own.
    WorkshopUrlOpener openURL;
  };

  explicit WorkshopManagementView(Inputs inputs, QWidget *parent = nullptr);
  WorkshopManagementView(Inputs inputs, QNetworkAccessManager &network, QWidget *parent = nullptr);
  ~WorkshopManagementView() override;

  WorkshopStore &store() { return m_store; }
  VehicleStore &vehicleStore() { return m_vehicleStore; }

  // Loads workshops and vehicles at once, then settles the selection and the main window's
  // request. The page runs it when it is first shown; the header's refresh runs it again.
  QCoro::Task<> refresh();

  QList<Workshop> filteredWorkshops() const;
  std::optional<Workshop> selectedWorkshop() const;
  std::optional<qint64> selectedWorkshopID() const { return m_selectedWorkshopID; }
  void setSearchText(const QString &text);
  void selectWorkshop(std::optional<qint64> workshopID);
  QString countText() const;

  // Opens one of the workshop's links; when no program takes it, the actions say so and offer
  // to copy the address or number.
  void openLink(const Workshop &workshop, WorkshopLink link);
  const std::optional<WorkshopLinkProblem> &linkProblem() const { return m_linkProblem; }
  // The favourite star of a row: an update with the flag flipped; the list follows the reload.
  void toggleFavorite(const Workshop &workshop);
  // The sheets and the confirmation.
  void showNewWorkshop();
  void editWorkshop(const Workshop &workshop);
  void assignVehicles(const Workshop &workshop);
  void requestDeletion(const Workshop &workshop);

  // The sheet or confirmation now open, if any.
  QDialog *openSheet() const { return m_sheet; }
  QMessageBox *deletionConfirmation() const { return m_confirmation; }
  QList<WorkshopListRow *> rows() const;
  QWidget *detailArea() const { return m_detailHolder; }
  QLineEdit *searchField() const { return m_search; }
  TelmokarHeader *header() const { return m_header; }
  // The row's context menu, built for a test or the row's request.
  QMenu *contextMenuFor(const Workshop &workshop, QWidget *parent);

  // The save callbacks of the sheets.
  QCoro::Task<WorkshopSaveResult> saveNewWorkshop(WorkshopDraft draft);
  QCoro::Task<WorkshopSaveResult> saveWorkshopChange(Workshop workshop, WorkshopDraft draft);
  QCoro::Task<bool> saveVehicleAssignment(Workshop workshop, QSet<qint64> vehicleIDs);
  QCoro::Task<> deleteWorkshop(Workshop workshop);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void build();
  void render();
  void renderList();
  void renderDetail();
  void syncHeader();
  void ensureSelection();
  WorkshopActions detailActions();
  WorkshopActions menuActions();
  void presentSheet(QDialog *sheet);

  Inputs m_inputs;
  WorkshopStore m_store;
  VehicleStore m_vehicleStore;
  std::optional<qint64> m_selectedWorkshopID;
  bool m_didHandleInitialWorkshop = false;
  bool m_startedFirstLoad = false;
  QString m_searchText;
  std::optional<WorkshopLinkProblem> m_linkProblem;

  TelmokarHeader *m_header = nullptr;
  QLineEdit *m_search = nullptr;
  QWidget *m_countMeta = nullptr;
  QLabel *m_countLabel = nullptr;
  QVBoxLayout *m_listHolderLayout = nullptr;
  QWidget *m_listContent = nullptr;
  QVBoxLayout *m_detailLayout = nullptr;
  QWidget *m_detailHolder = nullptr;
  QPointer<QWidget> m_detailContent;
  std::optional<qint64> m_detailWorkshopID;
  QPointer<QDialog> m_sheet;
  QPointer<QMessageBox> m_confirmation;
  // Declared last, so it goes first: coroutines of the page see it gone before the stores
  // they await are destroyed.
  QObject m_lifetime;
};
