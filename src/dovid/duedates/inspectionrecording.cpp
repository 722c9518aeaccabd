/*
 * Saves a completed inspection in two steps: a service record first, then the optional report
 * under the new record's id. The record alone decides success, so a failed upload still counts as
 * saved and is reported by a toast.
 */
#include "dovid/duedates/inspectionrecording.h"

#include "designkit/toast.h"
#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledata/vehiclestore.h"

QCoro::Task<TUVCompletionResult> recordInspection(VehicleStore &store, QPointer<QObject> alive,
                                                  const QWidget *page, qint64 vehicleID,
                                                  TUVCompletionInput input,
                                                  std::function<void()> recorded) {
  // Looked up before the first wait, while the page surely exists; the upload's error toast can
  // then appear even if the page has closed.
  const QPointer<QWidget> toastWindow = appToastWindow(page);
  ServiceEntryDraft draft;
  draft.serviceDate = input.inspectionDate;
  draft.mileage = input.inspectionMileage;
  draft.serviceType = QStringLiteral("TÜV / HU");
  draft.nextServiceDate = input.nextDueDate;
  QCoro::Task<std::optional<qint64>> create =
      store.createServiceRecord(vehicleID, draft.jsonBody());
  const std::optional<qint64> recordID = co_await std::move(create);
  if (!alive) co_return TUVCompletionResult::failed();
  if (!recordID) co_return TUVCompletionResult::failed(store.serviceSaveErrorMessage());
  // Runs before the upload, so the page shows the new record without waiting for the file.
  recorded();
  if (!input.inspectionReport) co_return TUVCompletionResult::saved();
  const TUVInspectionReportFile report = *input.inspectionReport;
  QCoro::Task<bool> upload = store.uploadServiceInspectionReport(*recordID, vehicleID, report.data,
                                                                 report.fileName, report.mimeType);
  const bool uploaded = co_await std::move(upload);
  if (uploaded) co_return TUVCompletionResult::saved();
  postAppToast(
      toastWindow,
      QStringLiteral("TÜV/HU wurde gespeichert, der Prüfbericht konnte nicht hochgeladen werden."),
      AppToastStyle::error);
  co_return TUVCompletionResult::savedReportUploadFailed();
}
