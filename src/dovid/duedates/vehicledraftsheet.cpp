/*
 * Runs the save of a vehicle draft sheet and turns its outcome into a closed sheet or an error
 * text. save() marks the sheet busy, refreshes it and starts runSave(), which awaits the owner's
 * task and reports back to finish(). The sheet may be destroyed during that wait, so the coroutine
 * holds no direct reference to it.
 */
#include "dovid/duedates/vehicledraftsheet.h"

#include "designkit/buttons.h"
#include "designkit/toast.h"
#include "dovid/vehicleedit/sheetparts.h"

#include <QPointer>

namespace {

// The parameters are taken by value and live in the coroutine's frame, so the callback, the text
// and `finish` outlast the sheet.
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

// Missing texts become empty strings and a missing vehicle type becomes `owned`, while the
// optional numbers stay optional.
VehicleUpdateDraft VehicleDraftSheet::storedDraft() const {
  const Vehicle &v = m_vehicle;
  VehicleFormFields fields;
  fields.name = v.name;
  fields.manufacturer = v.manufacturer.value_or(QString());
  fields.model = v.model.value_or(QString());
  fields.modelYear = v.modelYear;
  fields.fuelType = v.fuelType.value_or(QString());
  fields.transmission = v.transmission.value_or(QString());
  fields.powerKW = v.powerKW;
  fields.licensePlate = v.licensePlate;
  fields.currentMileage = v.currentMileage;
  fields.vehicleType = v.vehicleType.value_or(VehicleTypes::owned);
  fields.authorizedWorkshop = v.authorizedWorkshop.value_or(QString());
  fields.serviceIntervalMonths = v.serviceIntervalMonths;
  fields.serviceIntervalMileage = v.serviceIntervalMileage;
  return VehicleUpdateDraft::over(v, fields);
}

void VehicleDraftSheet::useFooter(const SheetFooter &footer) {
  m_cancelButton = footer.cancelButton;
  m_spinner = footer.spinner;
  m_saveButton = footer.saveButton;
}

void VehicleDraftSheet::save() {
  if (m_isSaving || !canSave()) return;
  m_errorMessage.reset();
  // Set before the task starts: it may finish without suspending, and finish() has then already
  // run when runSave() returns.
  m_isSaving = true;
  refresh();
  QPointer<VehicleDraftSheet> self(this);
  runSave(m_onSave, draft(), m_texts.saved, [self](bool saved) {
    if (self) self->finish(saved);
  });
}

// The busy flag falls first, so the last refresh() shows a sheet that can save again. A reason "X"
// gives the failed text, a space and "X"; a blank one adds nothing.
void VehicleDraftSheet::finish(bool saved) {
  m_isSaving = false;
  if (saved) {
    accept();
    return;
  }
  m_errorMessage = m_texts.failed;
  const std::optional<QString> reason = m_failureReason ? m_failureReason() : std::nullopt;
  if (reason && !reason->trimmed().isEmpty())
    *m_errorMessage += QStringLiteral(" ") + reason->trimmed();
  refresh();
}
