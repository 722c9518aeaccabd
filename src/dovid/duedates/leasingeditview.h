#pragma once

#include "dovid/duedates/leasingrules.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class ActivitySpinner;
class CompactDateField;
class KilometerField;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SheetErrorBanner;

// The sheet in which a vehicle's leasing contract is entered or edited: start and end, the
// reading at the start and the contracted mileage. Saving marks the vehicle as leased; the
// draft goes to `onSave`, the sheet sends nothing itself.
class LeasingEditView : public QDialog {
  Q_OBJECT

public:
  using OnSave = std::function<QCoro::Task<bool>(VehicleUpdateDraft)>;

  LeasingEditView(Vehicle vehicle, OnSave onSave, const platform::DayClock &clock = {},
                  QWidget *parent = nullptr);

  bool hasLeasingData() const;
  WideKilometers remainingKilometers() const;
  QString remainingKilometersText() const;
  // Compares days: a contract that ends on its first day is allowed.
  std::optional<QString> dateValidationMessage() const;
  QStringList mileageValidationMessages() const;
  bool canSave() const;
  // A stored date the sheet could not read goes back unchanged unless the user changed it.
  VehicleUpdateDraft draft() const;
  void save();

  QDate leaseStartDate() const { return m_start; }
  QDate leaseEndDate() const { return m_end; }
  qint64 leaseStartMileage() const { return m_startMileage; }
  qint64 leaseTotalMileage() const { return m_totalMileage; }
  bool isSaving() const { return m_isSaving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  QString titleText() const;
  CompactDateField *startField() const { return m_startField; }
  CompactDateField *endField() const { return m_endField; }
  KilometerField *startMileageField() const { return m_startMileageField; }
  KilometerField *totalMileageField() const { return m_totalMileageField; }
  QLabel *remainingLabel() const { return m_remaining; }
  QPushButton *saveButton() const { return m_saveButton; }
  QPushButton *cancelButton() const { return m_cancelButton; }
  // The texts of the validation banners shown, in order.
  QStringList shownValidationTexts() const;

private:
  void refresh();
  void finish(bool saved);

  Vehicle m_vehicle;
  OnSave m_onSave;
  platform::DayClock m_clock;
  QDate m_start;
  QDate m_end;
  bool m_startTouched = false;
  bool m_endTouched = false;
  qint64 m_startMileage;
  qint64 m_totalMileage;
  bool m_isSaving = false;
  std::optional<QString> m_errorMessage;

  QLabel *m_title = nullptr;
  SheetErrorBanner *m_banner;
  CompactDateField *m_startField;
  CompactDateField *m_endField;
  SheetErrorBanner *m_dateBanner;
  KilometerField *m_startMileageField;
  KilometerField *m_totalMileageField;
  QLabel *m_remaining;
  QList<SheetErrorBanner *> m_mileageBanners;
  ActivitySpinner *m_spinner;
  QPushButton *m_saveButton;
  QPushButton *m_cancelButton;
};
