#pragma once

#include "dovid/duedates/leasingeditview.h"
#include "dovid/duedates/leasingrules.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class TelmokarFilterChip;
class TelmokarToolbarAction;
class TelmokarVehicleSelectionCard;
class VehicleStore;

// The leasing page: every vehicle with leasing data, graded by time and kilometres, with the
// contract of the chosen one. It owns its own vehicle store; its one write action opens the
// leasing sheet.
class LeasingManagementView : public QWidget {
  Q_OBJECT

public:
  explicit LeasingManagementView(QWidget *parent = nullptr);
  LeasingManagementView(const platform::DayClock &clock, QWidget *parent);
  ~LeasingManagementView() override;

  VehicleStore &store() const { return *m_store; }

  int leasingVehicleCount() const;
  QList<Vehicle> filteredVehicles() const;
  std::optional<Vehicle> selectedVehicle() const;
  std::optional<qint64> selectedVehicleID() const { return m_selectedVehicleID; }
  LeasingFilter selectedFilter() const { return m_filter; }
  void setSearchText(const QString &text);
  void selectFilter(LeasingFilter filter);
  void selectVehicle(qint64 vehicleID);
  void syncSelection();
  QCoro::Task<> reload();
  void editSelectedVehicle();
  QCoro::Task<bool> saveLeasing(Vehicle vehicle, VehicleUpdateDraft draft);

  // What the page shows, for the tests: "loading", "error", "empty" or "list".
  QString listState() const { return m_listState; }
  QString listStateTitle() const { return m_listStateTitle; }
  QString countText() const;
  QList<TelmokarVehicleSelectionCard *> rows() const { return m_rows; }
  QList<TelmokarFilterChip *> filterChips() const { return m_chips; }
  QLineEdit *searchField() const { return m_searchField; }
  TelmokarToolbarAction *refreshAction() const { return m_refreshAction; }
  TelmokarToolbarAction *editAction() const { return m_editAction; }
  QWidget *detailPane() const { return m_detail; }
  QProgressBar *timeBar() const { return m_timeBar; }
  QProgressBar *kilometerBar() const { return m_kilometerBar; }
  QString recordText() const { return m_recordText; }
  LeasingEditView *editSheet() const { return m_editSheet; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void render();
  void renderList();
  void renderDetail();
  QWidget *makeDetail(const Vehicle &vehicle);
  QWidget *makeProgressSection(const Vehicle &vehicle);
  QWidget *makeRecordSection(const Vehicle &vehicle);

  std::unique_ptr<VehicleStore> m_store;
  platform::DayClock m_clock;
  std::optional<qint64> m_selectedVehicleID;
  LeasingFilter m_filter = LeasingFilter::all;
  QString m_searchText;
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
  QProgressBar *m_timeBar = nullptr;
  QProgressBar *m_kilometerBar = nullptr;
  QString m_recordText;
  QPointer<LeasingEditView> m_editSheet;
  // Destroyed first: a request that ends while the page goes away finds it gone.
  QObject m_lifetime;
};
