#pragma once

#include "dovid/duedates/pageparts.h"
#include "dovid/duedates/vehicledraftsheet.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class TelmokarFilterChip;
class TelmokarToolbarAction;
class TelmokarVehicleSelectionCard;
class VehicleStore;

// What sets one vehicle management page apart from the other in its frame, list and detail pane.
struct VehicleManagementPageLook {
  ManagementFrameTexts frame;
  // The list's title while the first load runs and after it failed.
  QString loadingTitle;
  QString errorTitle;
  QString errorSymbol;
  // The list's accessible name, and the symbol and tile colour every row carries; the symbol
  // also stands in the detail pane while no vehicle is chosen.
  QString listName;
  QString symbol;
  ThemeColor tileColor{QColor()};
  // The detail scroll area's name is this and the vehicle's name.
  QString detailNamePrefix;
  // Whether a chosen vehicle that the list does not show gives way to the first one shown.
  bool hiddenSelectionShowsFirst = false;
  // Whether a reload goes back to the vehicle chosen when it started.
  bool reloadRestoresSelection = false;
};

// A page of the fleet's vehicles, searchable and filterable, beside the detail pane of the
// chosen one: the toolbar, list states, selection and the edit sheet's opening. It owns its own
// vehicle store; the pages fill in the grading, the detail and the sheet.
class VehicleManagementPage : public QWidget {
  Q_OBJECT

public:
  using EditSave = std::function<QCoro::Task<bool>(VehicleUpdateDraft)>;

  ~VehicleManagementPage() override;

  VehicleStore &store() const { return *m_store; }

  QList<Vehicle> filteredVehicles() const;
  std::optional<Vehicle> selectedVehicle() const;
  std::optional<qint64> selectedVehicleID() const { return m_selectedVehicleID; }
  QString searchText() const { return m_searchText; }
  void setSearchText(const QString &text);
  void selectVehicle(qint64 vehicleID);
  void syncSelection();
  QCoro::Task<> reload();
  // Opens the page's edit sheet for the chosen vehicle, once at a time.
  void editSelectedVehicle();

  // What the page shows, for the tests: "loading", "error", "empty" or "list".
  QString listState() const { return m_listState; }
  QString listStateTitle() const { return m_listStateTitle; }
  virtual QString countText() const = 0;
  QList<TelmokarVehicleSelectionCard *> rows() const { return m_rows; }
  QList<TelmokarFilterChip *> filterChips() const { return m_chips; }
  QLineEdit *searchField() const { return m_searchField; }
  TelmokarToolbarAction *refreshAction() const { return m_refreshAction; }
  TelmokarToolbarAction *editAction() const { return m_editAction; }
  QWidget *detailPane() const { return m_detail; }

protected:
  struct ListMessage {
    QString title;
    QString text;
    QString symbol;
  };

  // The page calls render() once it is built.
  VehicleManagementPage(const platform::DayClock &clock, VehicleManagementPageLook look,
                        QWidget *parent);

  void showEvent(QShowEvent *event) override;
  void render();

  const platform::DayClock &clock() const { return m_clock; }
  // Guards the requests: destroyed before the store.
  QObject *lifetime() { return &m_lifetime; }
  int filterIndex() const { return m_filterIndex; }
  void selectFilterIndex(int index);
  void setSelectedVehicleID(std::optional<qint64> id) { m_selectedVehicleID = id; }
  QDialog *openEditSheet() const { return m_editSheet; }

  virtual bool matchesFilter(const Vehicle &vehicle) const = 0;
  virtual VehicleRowLook rowLook(const Vehicle &vehicle) const = 0;
  // The list's state when no vehicle passes search and filter.
  virtual ListMessage emptyListMessage() const = 0;
  virtual QWidget *makeDetail(const Vehicle &vehicle) = 0;
  // Drops what the page remembers of the detail pane before it is built again.
  virtual void forgetDetailParts() {}
  // Enables the detail pane's own actions after the toolbar's.
  virtual void updateDetailActions() {}
  virtual VehicleDraftSheet *makeEditSheet(const Vehicle &vehicle, EditSave save) = 0;
  virtual QCoro::Task<bool> saveEdit(Vehicle vehicle, VehicleUpdateDraft draft) = 0;

private:
  void renderList();
  void renderDetail();

  std::unique_ptr<VehicleStore> m_store;
  platform::DayClock m_clock;
  VehicleManagementPageLook m_look;
  std::optional<qint64> m_selectedVehicleID;
  QString m_searchText;
  int m_filterIndex = 0;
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
  QPointer<QDialog> m_editSheet;
  // Destroyed first: a request that ends while the page goes away finds it gone.
  QObject m_lifetime;
};
