/*
 * Builds the dialogs that the vehicles page opens and wires their callbacks back to that page.
 * makeVehicleSheet picks the dialog by enum value; the small coroutines above it turn a sheet's
 * draft into a call on the page or its store. The callbacks reach the page through a QPointer and
 * test it first, because a sheet's answer may come after the page has gone. They hold the vehicle,
 * or its id, by value, so a sheet goes on working for the vehicle it was opened with even if the
 * page selects another.
 */
#include "dovid/vehicles/vehiclesheets.h"

#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/leasingeditview.h"
#include "dovid/importexport/vehiclecsvimportview.h"
#include "dovid/service/serviceentryview.h"
#include "dovid/service/servicehistoryview.h"
#include "dovid/serviceplans/serviceplaneditorview.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/serviceplans/tireeditview.h"
#include "dovid/uploads/vehicledocumentuploadview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicleedit/editvehicleview.h"
#include "dovid/vehicleedit/newvehicleview.h"
#include "dovid/vehicleedit/vehicleqrcodeview.h"
#include "dovid/vehicles/vehiclesview.h"

#include <QPointer>

namespace {

// The tire set goes through the page's store; after a success the tab shows the new set.
QCoro::Task<bool> saveTireSet(QPointer<VehiclesView> page, qint64 vehicleID, TireDraft draft) {
  // The arguments are taken by value so that they live in the coroutine's frame across the wait;
  // references into the calling lambda could dangle by then.
  if (!page) co_return false;
  const bool saved = co_await page->store().createTireRecord(vehicleID, draft.jsonBody());
  // The page is tested again because it may have been destroyed during the wait. The reload is
  // started but not awaited, so the sheet gets its answer without waiting for the new tire list.
  if (saved && page) page->store().loadTireRecords(vehicleID);
  co_return saved;
}

// After a plan changed: the vehicle's plans, then the vehicle list (the next service may now
// come from the plan).
// The page reloads plans, notes and vehicles and tells the window; without it the plans alone.
QCoro::Task<> reloadAfterPlanChange(QPointer<VehiclesView> page, Vehicle vehicle) {
  // Both ways load the plan list from the shared store, which does not belong to the page and so
  // can still be used without it. The test is made once; if the page closes later,
  // servicePlanChanged stops at its own checks.
  if (page)
    co_await page->servicePlanChanged(std::move(vehicle));
  else
    co_await ServicePlanListStore::shared().load(vehicle.id);
}

// The vehicle sheets' callbacks: the page's store does the work; a page closed meanwhile
// answers false (or the generic failure) without touching anything.
QCoro::Task<bool> saveVehicle(QPointer<VehiclesView> page, Vehicle vehicle,
                              VehicleUpdateDraft draft) {
  if (!page) co_return false;
  // The sheet's changes go over the vehicle as the service has it at the moment of saving.
  VehicleStore::VehicleBodyOverCurrent body = [draft](const Vehicle &current) {
    // The draft is captured by value, so the function carries all it needs and does not depend on
    // this coroutine's frame.
    return draft.requestBody(current);
  };
  co_return co_await page->saveVehicleEdits(std::move(vehicle), std::move(body));
}

// The HU/TÜV and leasing sheets' drafts go over the vehicle as the service has it then, so
// that a field the sheet did not change is sent as the service holds it.
QCoro::Task<bool> saveInspection(QPointer<VehiclesView> page, Vehicle vehicle,
                                 VehicleUpdateDraft draft) {
  if (!page) co_return false;
  VehicleStore::VehicleBodyOverCurrent body = [draft](const Vehicle &current) {
    return draft.requestBody(current);
  };
  // On the page this takes the same way as saveVehicleEdits: update, select the vehicle again,
  // announce the change.
  co_return co_await page->saveInspectionEdit(std::move(vehicle), std::move(body));
}

QCoro::Task<bool> saveLeasing(QPointer<VehiclesView> page, Vehicle vehicle,
                              VehicleUpdateDraft draft) {
  if (!page) co_return false;
  VehicleStore::VehicleBodyOverCurrent body = [draft](const Vehicle &current) {
    return draft.requestBody(current);
  };
  // Unlike the other two saves, this one also makes the page load the vehicle list again after a
  // success.
  co_return co_await page->saveLeasingEdit(std::move(vehicle), std::move(body));
}

// The message the page's store gave the refused save; it clears it when a save starts.
VehicleDraftSheet::FailureReason storeFailure(QPointer<VehiclesView> page) {
  // Hands out a function instead of a text, so the message is read at the moment the sheet asks. A
  // text taken here would stay the one from when the sheet was opened.
  return [page]() -> std::optional<QString> {
    return page ? page->store().errorMessage() : std::nullopt;
  };
}

QCoro::Task<TUVCompletionResult> completeInspection(QPointer<VehiclesView> page, Vehicle vehicle,
                                                    TUVCompletionInput input) {
  if (!page) co_return TUVCompletionResult::failed();
  co_return co_await page->completeInspection(std::move(vehicle), std::move(input));
}

QCoro::Task<bool> uploadPhoto(QPointer<VehiclesView> page, Vehicle vehicle, QByteArray jpeg) {
  if (!page) co_return false;
  // The photo calls go through the page straight to its store; neither of them selects the vehicle
  // again or announces a change.
  co_return co_await page->uploadVehicleImage(std::move(vehicle), std::move(jpeg));
}

QCoro::Task<bool> removePhoto(QPointer<VehiclesView> page, Vehicle vehicle) {
  if (!page) co_return false;
  co_return co_await page->deleteVehicleImage(std::move(vehicle));
}

QCoro::Task<VehicleCreateOutcome> createVehicle(QPointer<VehiclesView> page,
                                                VehicleCreateDraft draft) {
  if (!page)
    co_return VehicleCreateOutcome::failure(
        QStringLiteral("Das Fahrzeug konnte nicht angelegt werden."));
  // The body is built right here: a new vehicle has no current state at the service to lay the
  // draft over, unlike the update drafts above.
  co_return co_await page->createVehicle(draft.requestBody());
}

} // namespace

// Each area adds its sheet here: one case in each function, calling back into the page's
// methods (saveVehicleEdits, createVehicle, completeInspection, ...).

namespace {

// A ready answer for the sheet lambdas, which return a task without being coroutines themselves.
// In a coroutine lambda the captures would stay in the lambda object, not in the frame, and would
// dangle if that object were destroyed during a wait.
QCoro::Task<bool> refused() {
  co_return false;
}
QCoro::Task<> nothing() {
  co_return;
}

QDialog *serviceEntrySheet(VehiclesView &page, const Vehicle &vehicle, QWidget *parent) {
  QPointer<VehiclesView> self(&page);
  QPointer<VehicleStore> store(&page.store());
  // The service and tire records are handed over as the store holds them now. Only the save error
  // is connected below, so records loaded later do not reach the sheet from here.
  auto *sheet = new ServiceEntryView(
      vehicle, page.store().serviceRecordsOf(vehicle.id), page.store().tireRecordsOf(vehicle.id),
      [store]() -> std::optional<QString> {
        return store ? store->serviceSaveErrorMessage() : std::nullopt;
      },
      [self, vehicle](ServiceEntryDraft draft) -> QCoro::Task<bool> {
        if (!self) return refused();
        return self->saveServiceEntry(vehicle, draft.jsonBody());
      },
      parent);
  // The sheet is the receiver, so Qt drops the connection when the sheet is destroyed.
  QObject::connect(&page.store(), &VehicleStore::serviceSaveErrorMessageChanged, sheet,
                   &ServiceEntryView::refresh);
  return sheet;
}

QCoro::Task<VehicleDocumentAnalysisOutcome> analysisRefused() {
  co_return VehicleDocumentAnalysisOutcome::failure(
      QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden."));
}

// Turns the page's result into the outcome the sheet expects. An analysis wins; without one the
// page's message is used, and an empty message is replaced by the generic text, so a failure never
// arrives without words.
QCoro::Task<VehicleDocumentAnalysisOutcome>
analyzeForSheet(QPointer<VehiclesView> page, Vehicle vehicle, VehicleDocumentSelectedFile file) {
  if (!page)
    co_return VehicleDocumentAnalysisOutcome::failure(
        QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden."));
  QCoro::Task<VehiclesView::DocumentAnalysisResult> analyzing =
      page->analyzeDocument(vehicle, file.data, file.fileName, file.mimeType);
  // The page is not touched after this wait: the result is a value of its own and stays usable if
  // the page has closed meanwhile.
  VehiclesView::DocumentAnalysisResult result = co_await std::move(analyzing);
  if (result.analysis) co_return VehicleDocumentAnalysisOutcome::fromAnalysis(*result.analysis);
  co_return VehicleDocumentAnalysisOutcome::failure(
      result.failureMessage.isEmpty()
          ? QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden.")
          : result.failureMessage);
}

// The upload form of the documents tab: the page's analysis and upload, its error text
// following the page store's.
QDialog *documentUploadSheet(VehiclesView &page, const Vehicle &vehicle, QWidget *parent) {
  QPointer<VehiclesView> self(&page);
  auto *sheet = new VehicleDocumentUploadView(
      vehicle,
      [self, vehicle](VehicleDocumentSelectedFile file) {
        if (!self) return analysisRefused();
        return analyzeForSheet(self, vehicle, std::move(file));
      },
      [self, vehicle](VehicleDocumentUploadInput input) -> QCoro::Task<bool> {
        if (!self) return refused();
        // The input is taken apart here, since the page's method takes single values; it also
        // turns the two dates into the text form that is sent.
        return self->uploadDocument(vehicle, input.category, input.title, input.documentDate,
                                    input.validUntil, input.data, input.fileName, input.mimeType);
      },
      std::nullopt, parent);
  QPointer<VehicleStore> store(&page.store());
  QObject::connect(&page.store(), &VehicleStore::documentErrorMessageChanged, sheet,
                   [sheet, store] {
                     // The message is passed on as it stands, so a message that the store has
                     // cleared is cleared in the sheet too.
                     if (store) sheet->setSaveErrorMessage(store->documentErrorMessage());
                   });
  return sheet;
}

QDialog *serviceHistorySheet(VehiclesView &page, const Vehicle &vehicle, QWidget *parent) {
  QPointer<VehiclesView> self(&page);
  VehicleStore &store = page.store();
  // These first inputs show the store's state before the reload that is started at the end of this
  // function.
  auto *sheet = new ServiceHistoryView(
      vehicle, store.serviceRecordsOf(vehicle.id), store.isLoadingServiceHistoryOf(vehicle.id),
      store.serviceErrorMessageOf(vehicle.id),
      [self, vehicle]() -> QCoro::Task<> {
        if (!self) return nothing();
        return self->reloadServiceHistory(vehicle);
      },
      [self, vehicle](ServiceRecord record) -> QCoro::Task<bool> {
        if (!self) return refused();
        return self->deleteServiceRecord(vehicle, record.id);
      },
      parent);
  // Only this vehicle's history: the store may still hold the one of the vehicle shown before.
  auto update = [sheet, &store, id = vehicle.id] {
    // One handler serves all three signals by reading the three values afresh each time. It may
    // hold the store by reference because it runs only from the store's own signals.
    sheet->setInputs(store.serviceRecordsOf(id), store.isLoadingServiceHistoryOf(id),
                     store.serviceErrorMessageOf(id));
  };
  // Connected before the reload starts, so that a change signalled while it is starting reaches
  // the sheet as well. The braced list compiles only while the three signals have the same
  // signature.
  for (auto signal :
       {&VehicleStore::serviceRecordsChanged, &VehicleStore::isLoadingServiceHistoryChanged,
        &VehicleStore::serviceErrorMessageChanged})
    QObject::connect(&store, signal, sheet, update);
  // The sheet shows the vehicle's own history, loaded as it opens.
  page.reloadServiceHistory(vehicle);
  return sheet;
}

} // namespace

// Must list the same sheets as makeVehicleSheet. A sheet missing here gets no header button and is
// turned away by openSheet; one listed only here yields nullptr there, and the page then opens
// nothing.
bool vehicleSheetAvailable(VehicleSheet sheet) {
  switch (sheet) {
  case VehicleSheet::tireEdit:
  case VehicleSheet::servicePlanEditor:
  case VehicleSheet::qrCode:
  case VehicleSheet::editVehicle:
  case VehicleSheet::newVehicle:
  case VehicleSheet::serviceEntry:
  case VehicleSheet::serviceHistory:
  case VehicleSheet::csvImport:
  case VehicleSheet::inspectionEdit:
  case VehicleSheet::inspectionCompletion:
  case VehicleSheet::leasingEdit:
  case VehicleSheet::documentUpload:
    return true;
  default:
    return false;
  }
}

QDialog *makeServicePlanEditor(VehiclesView &page, const Vehicle &vehicle,
                               std::optional<ServicePlanItem> plan, QWidget *parent) {
  QPointer<VehiclesView> view(&page);
  // Without a plan the request stands for a new one. Each call creates a fresh id for the request,
  // so opening the same plan twice gives two different requests.
  return new ServicePlanEditorView(
      ServicePlanEditRequest{QUuid::createUuid(), vehicle, std::move(plan)},
      [view, vehicle] { return reloadAfterPlanChange(view, vehicle); },
      platform::sharedNetworkAccess(), parent);
}

// Sheets that need a vehicle return nullptr without one; the new-vehicle and import sheets ignore
// the argument. Callers must therefore be ready for nullptr even for an available sheet.
QDialog *makeVehicleSheet(VehiclesView &page, VehicleSheet sheet,
                          const std::optional<Vehicle> &vehicle, QWidget *parent) {
  QPointer<VehiclesView> view(&page);
  switch (sheet) {
  case VehicleSheet::tireEdit: {
    if (!vehicle) return nullptr;
    // Saving a tire set needs no more than the id, so the callback does not carry the whole
    // vehicle.
    const qint64 id = vehicle->id;
    return new TireEditView(
        *vehicle, [view, id](TireDraft draft) { return saveTireSet(view, id, std::move(draft)); },
        [view]() -> std::optional<QString> {
          return view ? view->store().tireErrorMessage() : std::nullopt;
        },
        parent);
  }
  case VehicleSheet::servicePlanEditor:
    return vehicle ? makeServicePlanEditor(page, *vehicle, std::nullopt, parent) : nullptr;
  case VehicleSheet::qrCode:
    return vehicle ? new VehicleQRCodeView(*vehicle, parent) : nullptr;
  case VehicleSheet::editVehicle: {
    if (!vehicle) return nullptr;
    // `vehicle` is a reference that need not outlive this call, while the callbacks run much
    // later. They capture this copy.
    const Vehicle edited = *vehicle;
    return new EditVehicleView(
        edited,
        [view, edited](VehicleUpdateDraft draft) {
          return saveVehicle(view, edited, std::move(draft));
        },
        [view, edited](QByteArray jpeg) { return uploadPhoto(view, edited, std::move(jpeg)); },
        [view, edited] { return removePhoto(view, edited); }, parent);
  }
  case VehicleSheet::inspectionEdit: {
    if (!vehicle) return nullptr;
    const Vehicle edited = *vehicle;
    auto *sheet = new InspectionEditView(
        edited,
        [view, edited](VehicleUpdateDraft draft) {
          return saveInspection(view, edited, std::move(draft));
        },
        page.clock(), parent);
    // The save itself answers only true or false; this lets the sheet fetch the store's reason for
    // a refusal.
    sheet->setFailureReason(storeFailure(view));
    return sheet;
  }
  case VehicleSheet::inspectionCompletion: {
    if (!vehicle) return nullptr;
    const Vehicle done = *vehicle;
    return new InspectionCompletionView(
        done,
        [view, done](TUVCompletionInput input) {
          return completeInspection(view, done, std::move(input));
        },
        page.clock(), parent);
  }
  case VehicleSheet::leasingEdit: {
    if (!vehicle) return nullptr;
    const Vehicle edited = *vehicle;
    auto *sheet = new LeasingEditView(
        edited,
        [view, edited](VehicleUpdateDraft draft) {
          return saveLeasing(view, edited, std::move(draft));
        },
        page.clock(), parent);
    sheet->setFailureReason(storeFailure(view));
    return sheet;
  }
  case VehicleSheet::newVehicle:
    return new NewVehicleView(
        [view](VehicleCreateDraft draft) { return createVehicle(view, std::move(draft)); }, parent);
  case VehicleSheet::serviceEntry:
    return vehicle ? serviceEntrySheet(page, *vehicle, parent) : nullptr;
  case VehicleSheet::serviceHistory:
    return vehicle ? serviceHistorySheet(page, *vehicle, parent) : nullptr;
  case VehicleSheet::documentUpload:
    return vehicle ? documentUploadSheet(page, *vehicle, parent) : nullptr;
  case VehicleSheet::csvImport: {
    // The known plates are collected once, as the sheet opens.
    return new VehicleCSVImportView(
        VehicleCSVImportView::knownPlates(page.store()),
        [view]() -> QCoro::Task<> {
          if (!view) return nothing();
          return view->reloadAfterCSVImport();
        },
        parent);
  }
  default:
    return nullptr;
  }
}
