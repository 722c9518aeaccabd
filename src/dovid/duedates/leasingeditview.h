#pragma once

#include "dovid/duedates/leasingrules.h"
#include "dovid/duedates/vehicledraftsheet.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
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
// reading at the start and the contracted mileage. Saving marks the vehicle as leased.
class LeasingEditView : public VehicleDraftSheet {
  Q_OBJECT

public:
  LeasingEditView(Vehicle vehicle, OnSave onSave, const platform::DayClock &clock = {},
                  QWidget *parent = nullptr);

  bool hasLeasingData() const;
  WideKilometers remainingKilometers() const;
  QString remainingKilometersText() const;
  // Compares days: a contract that ends on its first day is allowed.
  std::optional<QString> dateValidationMessage() const;
  QStringList mileageValidationMessages() const;
  bool canSave() const override;
  // A stored date the sheet could not read goes back unchanged unless the user changed it.
  VehicleUpdateDraft draft() const override;

  QDate leaseStartDate() const { return m_start; }
  QDate leaseEndDate() const { return m_end; }
  qint64 leaseStartMileage() const { return m_startMileage; }
  qint64 leaseTotalMileage() const { return m_totalMileage; }
  QString titleText() const;
  CompactDateField *startField() const { return m_startField; }
  CompactDateField *endField() const { return m_endField; }
  KilometerField *startMileageField() const { return m_startMileageField; }
  KilometerField *totalMileageField() const { return m_totalMileageField; }
  QLabel *remainingLabel() const { return m_remaining; }
  // The texts of the validation banners shown, in order.
  QStringList shownValidationTexts() const;

protected:
  void refresh() override;

private:
  QDate m_start;
  QDate m_end;
  bool m_startTouched = false;
  bool m_endTouched = false;
  qint64 m_startMileage;
  qint64 m_totalMileage;

  QLabel *m_title = nullptr;
  CompactDateField *m_startField;
  CompactDateField *m_endField;
  SheetErrorBanner *m_dateBanner;
  KilometerField *m_startMileageField;
  KilometerField *m_totalMileageField;
  QLabel *m_remaining;
  QList<SheetErrorBanner *> m_mileageBanners;
};
