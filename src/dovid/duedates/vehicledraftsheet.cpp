#include "dovid/duedates/vehicledraftsheet.h"

#include "designkit/buttons.h"
#include "designkit/toast.h"
#include "dovid/vehicleedit/sheetparts.h"

#include <QPointer>

namespace {

QCoro::Task<> runSave(VehicleDraftSheet::OnSave onSave, VehicleUpdateDraft draft, QString savedText,
                      std::function<void(bool)> finish) {
  QCoro::Task<bool> pending = onSave(std::move(draft));
  const bool saved = co_await std::move(pending);
  // The toast follows a successful save even when the sheet was closed meanwhile.
  if (saved) postAppToast(savedText, AppToastStyle::success);
  finish(saved);
}

} // namespace

VehicleDraftSheet::VehicleDraftSheet(Vehicle vehicle, OnSave onSave,
                                     const platform::DayClock &clock, VehicleDraftSheetTexts texts,
                                     QWidget *parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_clock(clock), m_onSave(std::move(onSave)),
      m_texts(std::move(texts)) {
  setWindowModality(Qt::WindowModal);
}

VehicleUpdateDraft VehicleDraftSheet::storedDraft() const {
  const Vehicle &v = m_vehicle;
  VehicleUpdateDraft draft;
  draft.name = v.name;
  draft.manufacturer = v.manufacturer.value_or(QString());
  draft.model = v.model.value_or(QString());
  draft.modelYear = v.modelYear;
  draft.fuelType = v.fuelType.value_or(QString());
  draft.transmission = v.transmission.value_or(QString());
  draft.powerKW = v.powerKW;
  draft.licensePlate = v.licensePlate;
  draft.currentMileage = v.currentMileage;
  draft.vehicleType = v.vehicleType.value_or(VehicleTypes::owned);
  draft.authorizedWorkshop = v.authorizedWorkshop.value_or(QString());
  draft.serviceIntervalMonths = v.serviceIntervalMonths;
  draft.serviceIntervalMileage = v.serviceIntervalMileage;
  draft.inspectionDate = v.inspectionDate;
  draft.inspectionMileage = v.inspectionMileage;
  draft.tuvDueDate = v.tuvDueDate;
  draft.tuvAppointmentDate = v.tuvAppointmentDate;
  draft.originalVehicle = v;
  draft.leaseStartDate = v.leaseStartDate;
  draft.leaseEndDate = v.leaseEndDate;
  draft.leaseStartMileage = v.leaseStartMileage;
  draft.leaseTotalMileage = v.leaseTotalMileage;
  return draft;
}

void VehicleDraftSheet::useFooter(const SheetFooter &footer) {
  m_cancelButton = footer.cancelButton;
  m_spinner = footer.spinner;
  m_saveButton = footer.saveButton;
}

void VehicleDraftSheet::save() {
  if (m_isSaving || !canSave()) return;
  m_errorMessage.reset();
  m_isSaving = true;
  refresh();
  QPointer<VehicleDraftSheet> self(this);
  runSave(m_onSave, draft(), m_texts.saved, [self](bool saved) {
    if (self) self->finish(saved);
  });
}

void VehicleDraftSheet::finish(bool saved) {
  m_isSaving = false;
  if (saved) {
    accept();
    return;
  }
  m_errorMessage = m_texts.failed;
  refresh();
}
