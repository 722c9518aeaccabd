/*
 * Lets the user pick a vehicle and then opens an upload form for it; a second route opens a router
 * sheet straight away. The form's vehicle is kept in a member, from which analysis and upload take
 * the id, and both give up when it is unset. The sheets call back into the page through a
 * QPointer, because the coroutines can outlast the page. A successful upload reloads the page
 * before it reports back.
 */
#include "dovid/documentsview/documentsview.h"
#include "dovid/documentsview/documentuploadvehiclepickersheet.h"
#include "dovid/vehicledata/vehiclestore.h"

using namespace documentspage;

// The documents page's upload entry: the vehicle picker and the upload sheets it opens.

void DocumentsView::showVehiclePicker() {
  m_isShowingVehiclePicker = true;
  if (m_picker) return;
  m_picker = new DocumentUploadVehiclePickerSheet(
      m_vehicleStore->vehicles(), m_vehicleStore->isLoading(), m_vehicleStore->errorMessage(),
      [this](const Vehicle &vehicle) {
        m_isShowingVehiclePicker = false;
        m_vehicleForDocumentUpload = vehicle;
        if (m_picker) {
          m_picker->hide();
          m_picker->deleteLater();
        }
        // The form opens once the picker has gone.
        QPointer<DocumentsView> self(this);
        // The vehicle is copied into the queued call, because the reference handed to this
        // callback need not last until the event loop runs again.
        QMetaObject::invokeMethod(
            this,
            [self, vehicle] {
              if (self) self->showDocumentUpload(vehicle);
            },
            Qt::QueuedConnection);
      },
      [this] {
        m_isShowingVehiclePicker = false;
        if (m_picker) m_picker->deleteLater();
      },
      this);
  // Whichever signal fires, list, loading state and error are read afresh together. With the
  // picker as context object, Qt drops these connections when it is destroyed.
  const auto update = [this] {
    if (m_picker)
      m_picker->update(m_vehicleStore->vehicles(), m_vehicleStore->isLoading(),
                       m_vehicleStore->errorMessage());
  };
  connect(m_vehicleStore, &VehicleStore::vehiclesChanged, m_picker, update);
  connect(m_vehicleStore, &VehicleStore::isLoadingChanged, m_picker, update);
  connect(m_vehicleStore, &VehicleStore::errorMessageChanged, m_picker, update);
  m_picker->open();
  // Loading starts after the connections exist, so signals sent during the call already reach the
  // picker. A list that has entries or is being loaded is left alone.
  if (m_vehicleStore->vehicles().isEmpty() && !m_vehicleStore->isLoading())
    m_vehicleStore->loadVehicles();
}

// While m_uploadSheet is set, a further call returns without touching the stored vehicle.
void DocumentsView::showDocumentUpload(const Vehicle &vehicle) {
  if (m_uploadSheet) return;
  m_vehicleForDocumentUpload = vehicle;
  QPointer<DocumentsView> self(this);
  auto *sheet = new VehicleDocumentUploadView(
      vehicle,
      [self](VehicleDocumentSelectedFile file) -> QCoro::Task<VehicleDocumentAnalysisOutcome> {
        // The coroutine is an inner lambda without captures. Its parameters are moved into the
        // coroutine frame and survive suspension, whereas captures would live in the closure
        // object, which may be destroyed while the task is still waiting.
        return [](QPointer<DocumentsView> page,
                  VehicleDocumentSelectedFile file) -> QCoro::Task<VehicleDocumentAnalysisOutcome> {
          const QString fallback =
              QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden.");
          if (!page) co_return VehicleDocumentAnalysisOutcome::failure(fallback);
          QCoro::Task<DocumentAnalysisOutcome> analyzing =
              page->analyzeDocument(file.data, file.fileName, file.mimeType);
          const DocumentAnalysisOutcome outcome = co_await std::move(analyzing);
          if (outcome.analysis)
            co_return VehicleDocumentAnalysisOutcome::fromAnalysis(*outcome.analysis);
          co_return VehicleDocumentAnalysisOutcome::failure(
              outcome.failureMessage.isEmpty() ? fallback : outcome.failureMessage);
        }(self, std::move(file));
      },
      [self](VehicleDocumentUploadInput input) -> QCoro::Task<bool> {
        return [](QPointer<DocumentsView> page,
                  VehicleDocumentUploadInput input) -> QCoro::Task<bool> {
          if (!page) co_return false;
          QCoro::Task<bool> uploading =
              page->uploadDocument(input.category, input.title, input.documentDate,
                                   input.validUntil, input.data, input.fileName, input.mimeType);
          co_return co_await std::move(uploading);
        }(self, std::move(input));
      },
      std::nullopt, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_vehicleStore, &VehicleStore::documentErrorMessageChanged, sheet,
          [this, sheet] { sheet->setSaveErrorMessage(m_vehicleStore->documentErrorMessage()); });
  // Once the dialog has finished, a later analysis or upload call finds no vehicle and fails at
  // its first check.
  connect(sheet, &QDialog::finished, this, [this] { m_vehicleForDocumentUpload.reset(); });
  m_uploadSheet = sheet;
  sheet->open();
}

void DocumentsView::showSmartUpload(const Vehicle &vehicle) {
  if (m_router) return;
  m_vehicleForSmartUpload = vehicle;
  QPointer<DocumentsView> self(this);
  auto *router = new DocumentUploadRouterView(
      vehicle, *m_vehicleStore,
      [self]() -> QCoro::Task<> {
        // If the page has gone by the time the router asks for a reload, the task simply
        // completes.
        return [](QPointer<DocumentsView> page) -> QCoro::Task<> {
          if (!page) co_return;
          QCoro::Task<> reload = page->loadPage();
          co_await std::move(reload);
        }(self);
      },
      this);
  router->setAttribute(Qt::WA_DeleteOnClose);
  connect(router, &QDialog::finished, this, [this] { m_vehicleForSmartUpload.reset(); });
  m_router = router;
  router->open();
}

QCoro::Task<DocumentAnalysisOutcome>
DocumentsView::analyzeDocument(QByteArray data, QString fileName, QString mimeType) {
  // The shared flag is copied into the coroutine so that it can still be read after the view is
  // destroyed. After a co_await, members may be used only once it has been checked.
  const std::shared_ptr<bool> alive = m_alive;
  const QString fallback =
      QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden.");
  if (!m_vehicleForDocumentUpload) co_return DocumentAnalysisOutcome{std::nullopt, fallback};
  QCoro::Task<std::optional<VehicleDocumentAnalysis>> analyze =
      m_vehicleStore->analyzeVehicleDocument(m_vehicleForDocumentUpload->id, std::move(data),
                                             std::move(fileName), std::move(mimeType));
  const std::optional<VehicleDocumentAnalysis> analysis = co_await std::move(analyze);
  // m_vehicleStore is a member of the view and out of reach here, so the generic text is returned.
  if (!*alive) co_return DocumentAnalysisOutcome{std::nullopt, fallback};
  if (analysis) co_return DocumentAnalysisOutcome{analysis, QString()};
  const std::optional<QString> message = m_vehicleStore->vehicleDocumentAnalysisErrorMessage();
  co_return DocumentAnalysisOutcome{std::nullopt,
                                    message && !message->isEmpty() ? *message : fallback};
}

QCoro::Task<bool> DocumentsView::uploadDocument(VehicleDocumentCategory category, QString title,
                                                std::optional<QDate> documentDate,
                                                std::optional<QDate> validUntil, QByteArray data,
                                                QString fileName, QString mimeType) {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_vehicleForDocumentUpload) co_return false;
  // An absent date stays absent instead of becoming an empty string.
  const auto dayText = [](const std::optional<QDate> &date) -> std::optional<QString> {
    if (!date) return std::nullopt;
    return date->toString(QStringLiteral("yyyy-MM-dd"));
  };
  QCoro::Task<bool> upload = m_vehicleStore->uploadVehicleDocument(
      m_vehicleForDocumentUpload->id, category, std::move(title), dayText(documentDate),
      dayText(validUntil), std::move(data), std::move(fileName), std::move(mimeType));
  const bool saved = co_await std::move(upload);
  if (!*alive) co_return false;
  if (!saved) co_return false;
  QCoro::Task<> reload = loadPage();
  co_await std::move(reload);
  // The reload suspends as well, so the flag is read again. False at this point means that the
  // view has gone, not that the save failed.
  co_return *alive;
}
