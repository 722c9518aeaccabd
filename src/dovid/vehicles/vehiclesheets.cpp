#include "dovid/vehicles/vehiclesheets.h"

#include "dovid/serviceplans/serviceplaneditorview.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/serviceplans/tireeditview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicleedit/vehicleqrcodeview.h"
#include "dovid/vehicles/vehiclesview.h"

#include <QPointer>

namespace {

// The tire set goes through the page's store; after a success the tab shows the new set.
QCoro::Task<bool> saveTireSet(QPointer<VehiclesView> page, qint64 vehicleID, TireDraft draft) {
  if (!page) co_return false;
  const bool saved = co_await page->store().createTireRecord(vehicleID, draft.jsonBody());
  if (saved && page) page->store().loadTireRecords(vehicleID);
  co_return saved;
}

// After a plan changed: the vehicle's plans, then the vehicle list (the next service may now
// come from the plan).
QCoro::Task<> reloadAfterPlanChange(QPointer<VehiclesView> page, qint64 vehicleID) {
  co_await ServicePlanListStore::shared().load(vehicleID);
  if (page) co_await page->store().loadVehicles();
}

} // namespace

// Each area adds its sheet here: one case in each function, calling back into the page's
// methods (saveVehicleEdits, createVehicle, completeInspection, ...).

bool vehicleSheetAvailable(VehicleSheet sheet) {
  switch (sheet) {
  case VehicleSheet::tireEdit:
  case VehicleSheet::servicePlanEditor:
  case VehicleSheet::qrCode:
    return true;
  default:
    return false;
  }
}

QDialog *makeVehicleSheet(VehiclesView &page, VehicleSheet sheet,
                          const std::optional<Vehicle> &vehicle, QWidget *parent) {
  QPointer<VehiclesView> view(&page);
  switch (sheet) {
  case VehicleSheet::tireEdit: {
    if (!vehicle) return nullptr;
    const qint64 id = vehicle->id;
    return new TireEditView(
        *vehicle, [view, id](TireDraft draft) { return saveTireSet(view, id, std::move(draft)); },
        parent);
  }
  case VehicleSheet::servicePlanEditor: {
    if (!vehicle) return nullptr;
    const qint64 id = vehicle->id;
    return new ServicePlanEditorView(
        ServicePlanEditRequest{QUuid::createUuid(), *vehicle, std::nullopt},
        [view, id] { return reloadAfterPlanChange(view, id); }, platform::sharedNetworkAccess(),
        parent);
  }
  case VehicleSheet::qrCode:
    return vehicle ? new VehicleQRCodeView(*vehicle, parent) : nullptr;
  default:
    return nullptr;
  }
}
