#pragma once

#include "dovid/duedates/leasingeditview.h"
#include "dovid/duedates/leasingrules.h"
#include "dovid/duedates/vehiclemanagementpage.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QProgressBar;

// The leasing page: every vehicle with leasing data, graded by time and kilometres, with the
// contract of the chosen one. Its one write action opens the leasing sheet.
class LeasingManagementView : public VehicleManagementPage {
  Q_OBJECT

public:
  explicit LeasingManagementView(QWidget *parent = nullptr);
  LeasingManagementView(const platform::DayClock &clock, QWidget *parent);
  ~LeasingManagementView() override;

  int leasingVehicleCount() const;
  LeasingFilter selectedFilter() const { return LeasingFilter(filterIndex()); }
  void selectFilter(LeasingFilter filter) { selectFilterIndex(int(filter)); }
  QCoro::Task<bool> saveLeasing(Vehicle vehicle, VehicleUpdateDraft draft);

  // What the page shows, for the tests.
  QString countText() const override;
  QProgressBar *timeBar() const { return m_timeBar; }
  QProgressBar *kilometerBar() const { return m_kilometerBar; }
  QString recordText() const { return m_recordText; }
  LeasingEditView *editSheet() const { return qobject_cast<LeasingEditView *>(openEditSheet()); }

protected:
  bool matchesFilter(const Vehicle &vehicle) const override;
  VehicleRowLook rowLook(const Vehicle &vehicle) const override;
  ListMessage emptyListMessage() const override;
  QWidget *makeDetail(const Vehicle &vehicle) override;
  void forgetDetailParts() override;
  VehicleDraftSheet *makeEditSheet(const Vehicle &vehicle, EditSave save) override;
  QCoro::Task<bool> saveEdit(Vehicle vehicle, VehicleUpdateDraft draft) override;

private:
  QWidget *makeProgressSection(const Vehicle &vehicle);
  QWidget *makeRecordSection(const Vehicle &vehicle);

  QProgressBar *m_timeBar = nullptr;
  QProgressBar *m_kilometerBar = nullptr;
  QString m_recordText;
};
