/*
 * Runs the documents page: it holds what is selected, loads the archive and the vehicles, and
 * previews, opens, saves and deletes documents. User actions change the selection members and then
 * call refresh, which shows the new state; the stores' signals lead there too. Selection narrows
 * from vehicle to area to receipt year and month, and changing an outer level resets the inner
 * ones. Network work runs in coroutines that keep a copy of m_alive and test it after each wait,
 * before they touch a member again. A download is used only if its document is still the selected
 * one.
 */
#include "dovid/documentsview/documentsview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/pageheader.h"
#include "dovid/documentsview/documentspageheader.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/atomicfile.h"
#include "platform/privatetemp.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

using namespace documentspage;

namespace {

const QString kTitle = QStringLiteral("Dokumente");
const QString kSubtitle = QStringLiteral("Belege, Fahrzeugdokumente und Exporte zentral verwalten");
const QString kRefreshHelp = QStringLiteral("Dokumente aktualisieren");
const QString kOpenError = QStringLiteral("Die Datei konnte nicht geöffnet werden.");
const QString kSaveError = QStringLiteral("Die Datei konnte nicht gespeichert werden.");

} // namespace

DocumentsView::DocumentsView(std::optional<FleetHeaderControls> headerControls,
                             ReminderStore &reminders, QNetworkAccessManager &network,
                             QWidget *parent)
    : QWidget(parent), m_store(new DocumentArchiveStore(network)),
      m_vehicleStore(new VehicleStore(network)), m_reminders(reminders),
      m_headerControls(std::move(headerControls)) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::pageBackground().color());
  setPalette(palette);

  auto *column = columnLayout(this, 0);
  const auto reload = [this] { loadPage(); };
  // With shared controls the window's header is used, otherwise the page builds its own band with
  // a refresh button. Both lead to the same loadPage.
  if (m_headerControls) {
    m_header = new TelmokarHeader(kTitle, kSubtitle, {}, *m_headerControls,
                                  TelmokarHeaderRefresh{kRefreshHelp, false, reload}, std::nullopt);
    column->addWidget(m_header);
  } else {
    auto *refresh = new TelmokarRefreshToolbarAction(kRefreshHelp, false, false, reload);
    refresh->setAccessibleName(kRefreshHelp);
    m_refreshButton = refresh;
    m_pageHeader = new DocumentsPageHeader(reminders, kTitle, kSubtitle, {refresh});
    column->addWidget(m_pageHeader);
  }
  m_row = rowLayout(nullptr, 0);
  column->addLayout(m_row, 1);

  connect(m_store, &DocumentArchiveStore::changed, this, &DocumentsView::refresh);
  // Whichever header exists is told about the loading state; the other pointer is skipped.
  connect(m_store, &DocumentArchiveStore::isLoadingChanged, this, [this] {
    const bool loading = m_store->isLoading();
    if (m_header)
      m_header->setRefresh(TelmokarHeaderRefresh{kRefreshHelp, loading, [this] { loadPage(); }});
    if (auto *refresh = qobject_cast<TelmokarRefreshToolbarAction *>(m_refreshButton))
      refresh->setLoading(loading);
    // The card says "wird geladen" while the archive has not answered yet.
    if (!m_store->areDocumentsKnown()) rebuildCard();
  });
  connect(m_vehicleStore, &VehicleStore::vehiclesChanged, this, &DocumentsView::refresh);
  connect(m_vehicleStore, &VehicleStore::isLoadingChanged, this, &DocumentsView::refresh);
  connect(m_vehicleStore, &VehicleStore::errorMessageChanged, this, &DocumentsView::refresh);
  // Shows the page in its state before any request. Loading starts with the first showEvent.
  refresh();
}

DocumentsView::~DocumentsView() {
  // Coroutines that wait on the stores see the page gone before the stores end their requests.
  *m_alive = false;
  // The stores were created without a parent, so the page has to delete them itself.
  delete m_store;
  delete m_vehicleStore;
}

void DocumentsView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // exchange returns the old value and sets the flag in one step, so only the first show loads.
  // Coming back to the page keeps what is there.
  if (std::exchange(m_started, true)) return;
  loadPage();
}

// ---- State --------------------------------------------------------------------------------

std::optional<UnifiedDocument> DocumentsView::selectedDocument() const {
  // The id can outlive its document, for example when a reload no longer lists it. The result is
  // then empty although an id is still set.
  if (!m_selectedDocumentID) return std::nullopt;
  for (const UnifiedDocument &document : m_store->documents())
    if (document.id() == *m_selectedDocumentID) return document;
  return std::nullopt;
}

std::optional<Vehicle> DocumentsView::selectedVehicle() const {
  if (!m_selectedVehicleID) return std::nullopt;
  for (const Vehicle &vehicle : m_vehicleStore->vehicles())
    if (vehicle.id == *m_selectedVehicleID) return vehicle;
  return std::nullopt;
}

QList<UnifiedDocument> DocumentsView::documentsOfVehicle(qint64 vehicleID) const {
  // The qualified name is needed: inside the class the plain name would find this method and not
  // the free function.
  return documentspage::documentsOfVehicle(m_store->documents(), vehicleID);
}

void DocumentsView::setSelectedVehicleID(std::optional<qint64> id) {
  m_selectedVehicleID = id;
  if (!id) {
    // Both calls are needed. setSelectedArea returns early when no area was open, and a document
    // selected at that point would otherwise stay.
    setSelectedArea(std::nullopt);
    selectDocument(std::nullopt);
  }
}

// The year and month belong to the area being left, so they go with it. Nothing is redrawn here
// unless a document was selected, which is why the callers refresh themselves.
void DocumentsView::setSelectedArea(std::optional<VehicleDocumentArea> area) {
  if (area == m_selectedArea) return;
  m_selectedArea = area;
  m_selectedReceiptsYear.reset();
  m_selectedReceiptsMonth.reset();
  selectDocument(std::nullopt);
}

void DocumentsView::openVehicle(qint64 vehicleID) {
  setSelectedVehicleID(vehicleID);
  setSelectedArea(std::nullopt);
  refresh();
}

void DocumentsView::leaveVehicle() {
  setSelectedVehicleID(std::nullopt);
  m_selectedReceiptsYear.reset();
  m_selectedReceiptsMonth.reset();
  refresh();
}

void DocumentsView::toggleVehicleArea(VehicleDocumentArea area, bool isSelected) {
  // isSelected is the tile's state before the click, so clicking the open area closes it.
  setSelectedArea(isSelected ? std::nullopt : std::optional(area));
  refresh();
}

void DocumentsView::selectReceiptYear(qint64 year) {
  m_selectedReceiptsYear = year;
  // A month kept from the year before would skip the month list: from March 2024, choosing 2023
  // would land in March 2023.
  m_selectedReceiptsMonth.reset();
  refresh();
}

void DocumentsView::selectReceiptMonth(qint64 year, qint64 month) {
  m_selectedReceiptsYear = year;
  m_selectedReceiptsMonth = month;
  refresh();
}

void DocumentsView::backToReceiptYears() {
  m_selectedReceiptsYear.reset();
  m_selectedReceiptsMonth.reset();
  refresh();
}

void DocumentsView::backToReceiptMonths() {
  // Keeps the year and so goes up one level, while backToReceiptYears drops both.
  m_selectedReceiptsMonth.reset();
  refresh();
}

void DocumentsView::selectDocument(const std::optional<QString> &documentID) {
  // Selecting the same document again neither downloads it a second time nor clears a deletion
  // error still on display.
  if (documentID == m_selectedDocumentID) return;
  m_selectedDocumentID = documentID;
  m_deleteError.reset();
  // The new id must be stored before this call, because loadPreview finds its document through
  // selectedDocument. The refresh after it covers the paths on which loadPreview returns without
  // one.
  loadPreview();
  refresh();
}

// ---- Loading ------------------------------------------------------------------------------

QCoro::Task<> DocumentsView::loadPage() {
  // The copy keeps the flag itself alive after the page and its members are gone, so it can still
  // be read after a wait.
  const std::shared_ptr<bool> alive = m_alive;
  // Both tasks start here and are awaited further down, so the requests overlap and do not run one
  // after the other.
  QCoro::Task<> documents = m_store->loadDocuments(std::nullopt);
  QCoro::Task<> areas = m_store->loadAreas();
  // Vehicles are fetched only while the list is empty; a manual refresh with vehicles present
  // reloads only documents and areas.
  if (m_vehicleStore->vehicles().isEmpty()) {
    QCoro::Task<> vehicles = m_vehicleStore->loadVehicles();
    co_await std::move(vehicles);
    if (!*alive) co_return;
  }
  co_await std::move(documents);
  if (!*alive) co_return;
  co_await std::move(areas);
  if (!*alive) co_return;
  refresh();
}

QCoro::Task<> DocumentsView::loadPreview() {
  const std::shared_ptr<bool> alive = m_alive;
  const std::optional<UnifiedDocument> document = selectedDocument();
  if (!document) {
    m_previewData.reset();
    m_previewDocumentID.reset();
    m_isLoadingPreview = false;
    co_return;
  }
  // A blocked document is recorded as the previewed one but without bytes, and nothing is
  // downloaded for it.
  if (isBlocked(*document)) {
    m_previewData.reset();
    m_previewDocumentID = document->id();
    m_isLoadingPreview = false;
    co_return;
  }
  // Everything from the preceding document is cleared before the wait, including page, page count
  // and zoom, so the panel cannot show old content under the new selection.
  m_previewDocumentID = document->id();
  m_previewData.reset();
  m_previewMimeType.reset();
  forgetPreviewPicture();
  m_pdfCurrentPage = 1;
  m_pdfPageCount = 1;
  m_pdfScaleFactor = 1.0;
  m_isLoadingPreview = true;
  refresh();
  QCoro::Task<std::optional<DownloadedFile>> download = m_store->downloadFile(*document);
  const std::optional<DownloadedFile> file = co_await std::move(download);
  // A run overtaken by another selection leaves m_isLoadingPreview alone, since the newer run has
  // already set it.
  if (!*alive) co_return;
  // Only the download of the document still selected reaches the panel.
  if (m_selectedDocumentID != document->id()) co_return;
  if (file) {
    m_previewData = file->bytes;
    // The type reported with the download wins over the one in the document's record.
    m_previewMimeType = file->mimeType ? file->mimeType : document->mimeType;
  } else {
    m_previewData.reset();
    m_previewMimeType = document->mimeType;
  }
  m_previewDocumentID = document->id();
  m_isLoadingPreview = false;
  refresh();
}

const DocumentsView::PreviewPicture &DocumentsView::previewPicture(const QString &documentID,
                                                                   const QByteArray &bytes) {
  // The id alone is not enough as a key, because the same document can arrive with other bytes
  // after a new download.
  if (!m_previewPicture || m_previewPicture->documentID != documentID ||
      m_previewPicture->bytes != bytes) {
    // The entry must be in place before the reading starts, which takes its bytes from there. The
    // caller may get an entry without a result; once the result is in, a queued refresh asks
    // again.
    m_previewPicture = PreviewPicture{documentID, bytes, std::nullopt};
    readPreviewPicture();
  }
  return *m_previewPicture;
}

QCoro::Task<> DocumentsView::readPreviewPicture() {
  delete m_previewReading; // an older reading is for bytes no longer shown
  // This object stands for one reading. Deleting it clears the QPointer held by the waiting
  // coroutine, which then stops before writing its result. As a child of the page it also goes
  // when the page does.
  m_previewReading = new QObject(this);
  const QPointer<QObject> reading(m_previewReading);
  // The image takes the panel's width inside its padding and at most the screen's height; a
  // screen that tells no height counts as a common one.
  const int screenHeight = screen() ? screen()->availableSize().height() : 0;
  // Both sides are doubled after the fallback is chosen: a screen height of 0 gives 1080 and thus
  // a limit of 2160.
  const QSize bounds = QSize(kPreviewPanelWidth - 24, screenHeight > 0 ? screenHeight : 1080) * 2;
  auto read = platform::readPicture({m_previewPicture->bytes, bounds}, m_previewReading);
  platform::PictureResult result = co_await std::move(read);
  if (!reading) co_return; // the page went, or another preview is read now
  // The member must become null along with the deletion, or the next reading would delete the same
  // object again.
  delete std::exchange(m_previewReading, nullptr);
  m_previewPicture->result = std::move(result);
  // The revision changes with each finished reading, so a result that arrives for unchanged bytes
  // can still be noticed.
  ++m_previewPictureRevision;
  // Not inside the panel's building, which may have started this reading.
  QMetaObject::invokeMethod(this, &DocumentsView::refresh, Qt::QueuedConnection);
}

void DocumentsView::forgetPreviewPicture() {
  delete std::exchange(m_previewReading, nullptr);
  m_previewPicture.reset();
}

// ---- Files --------------------------------------------------------------------------------

QCoro::Task<std::optional<DocumentsView::FileBytes>>
DocumentsView::documentBytes(UnifiedDocument document) {
  // The document is taken by value because the coroutine may still need it after the caller's own
  // object is gone.
  const std::shared_ptr<bool> alive = m_alive;
  // Bytes already loaded for the preview are reused, so opening or saving the previewed document
  // needs no second download.
  if (m_previewDocumentID == document.id() && m_previewData)
    co_return FileBytes{*m_previewData, m_previewMimeType ? m_previewMimeType : document.mimeType};
  QCoro::Task<std::optional<DownloadedFile>> download = m_store->downloadFile(document);
  const std::optional<DownloadedFile> file = co_await std::move(download);
  if (!*alive || !file) co_return std::nullopt;
  co_return FileBytes{file->bytes, file->mimeType ? file->mimeType : document.mimeType};
}

QCoro::Task<> DocumentsView::openDocument(UnifiedDocument document) {
  const std::shared_ptr<bool> alive = m_alive;
  if (isBlocked(document)) co_return;
  QCoro::Task<std::optional<FileBytes>> load = documentBytes(document);
  const std::optional<FileBytes> file = co_await std::move(load);
  if (!*alive) co_return;
  const auto fail = [this] { showFileOutcome(kOpenError); };
  if (!file) co_return fail();
  // Only the types the program handles ever reach the desktop.
  const QString extension = fileExtension(document, file->bytes);
  if (!isPermittedDocumentExtension(extension)) co_return fail();
  const QString folder = platform::privateTempFolder(QStringLiteral("TELMOKAR-Dokumente"));
  // An empty folder path means there is no private place to write to, and the document is then not
  // opened.
  if (folder.isEmpty() || !QDir().mkpath(folder)) co_return fail();
  const QString path = QDir(folder).filePath(tempFileName(document, extension));
  // A result that tests true is the failure here, unlike the usual success flag; saveDocument
  // relies on the same meaning.
  if (platform::writeFileAtomically(path, file->bytes)) co_return fail();
  // Keeps the bytes just opened, so a later save of this document is served by documentBytes
  // without a download.
  m_previewData = file->bytes;
  m_previewDocumentID = document.id();
  m_previewMimeType = file->mimeType;
  const QUrl url = QUrl::fromLocalFile(path);
  // m_openFile, when set, takes the place of the desktop call.
  const bool opened = m_openFile ? m_openFile(url) : QDesktopServices::openUrl(url);
  if (!*alive) co_return;
  // Success passes no error and so clears the message of an earlier failed attempt.
  showFileOutcome(opened ? std::nullopt : std::optional(kOpenError));
}

QCoro::Task<> DocumentsView::saveDocument(UnifiedDocument document) {
  const std::shared_ptr<bool> alive = m_alive;
  if (isBlocked(document)) co_return;
  QCoro::Task<std::optional<FileBytes>> load = documentBytes(document);
  const std::optional<FileBytes> file = co_await std::move(load);
  if (!*alive) co_return;
  const auto fail = [this] { showFileOutcome(kSaveError); };
  if (!file) co_return fail();
  // The extension serves both as the suffix of the dialog and as part of the "doc-…" name built
  // for the proposal.
  const QString extension = fileExtension(document, file->bytes);
  FileChoice choice;
  choice.title = QStringLiteral("Dokument sichern");
  choice.acceptLabel = QStringLiteral("Sichern");
  choice.proposedName =
      platform::safeFileName(document.fileName, tempFileName(document, extension));
  choice.defaultSuffix = extension;
  const std::optional<QString> path =
      m_chooseSave ? m_chooseSave(this, choice) : chooseFileToSave(this, choice);
  // The page can go while the dialog is open, so the flag is tested again. A cancelled dialog ends
  // here and leaves an earlier error message as it was.
  if (!*alive || !path) co_return;
  if (platform::writeFileAtomically(*path, file->bytes)) co_return fail();
  showFileOutcome(std::nullopt);
}

void DocumentsView::showFileOutcome(std::optional<QString> error) {
  m_externalOpenError = std::move(error);
  refresh();
}

// ---- Deletion -----------------------------------------------------------------------------

QCoro::Task<bool> DocumentsView::deleteArchivedDocument(UnifiedDocument document) {
  // The document's own vehicle comes first; the open vehicle only steps in when the record names
  // none.
  const std::optional<qint64> vehicleID =
      document.vehicleID ? document.vehicleID : m_selectedVehicleID;
  VehicleStore &store = *m_vehicleStore;
  const qint64 id = document.recordID;
  // The first switch handles sources deleted by record id alone, the second those that also need a
  // vehicle. An export without a vehicle can therefore be deleted, while a service receipt without
  // one returns false before any request.
  switch (document.source) {
  case DocArchiveSource::export_: {
    QCoro::Task<bool> remove = store.deleteExport(id);
    co_return co_await std::move(remove);
  }
  case DocArchiveSource::energyReceipt: {
    QCoro::Task<bool> remove = store.deleteEnergyReceipt(id);
    co_return co_await std::move(remove);
  }
  case DocArchiveSource::damagePhoto:
    // A damage document of the vehicle archive has its own record: its id names no damage.
    if (document.origin != DocDocumentOrigin::vehicleDocument) {
      QCoro::Task<bool> remove = store.deleteDamagePhoto(id);
      co_return co_await std::move(remove);
    }
    break;
  default:
    break;
  }
  if (!vehicleID) co_return false;
  switch (document.source) {
  case DocArchiveSource::freeDocument:
  // A damage photo gets this far only when its origin is vehicleDocument; the others have returned
  // from the first switch.
  case DocArchiveSource::damagePhoto: {
    QCoro::Task<bool> remove = store.deleteVehicleDocument(id, *vehicleID);
    co_return co_await std::move(remove);
  }
  case DocArchiveSource::serviceReceipt: {
    QCoro::Task<bool> remove = store.deleteServiceReceipt(id, *vehicleID);
    co_return co_await std::move(remove);
  }
  case DocArchiveSource::tuvReportService: {
    QCoro::Task<bool> remove = store.deleteServiceInspectionReport(id, *vehicleID);
    co_return co_await std::move(remove);
  }
  case DocArchiveSource::tuvReportLegacy: {
    // Only the vehicle is passed on; the record id plays no part for this source.
    QCoro::Task<bool> remove = store.deleteLegacyInspectionReport(*vehicleID);
    co_return co_await std::move(remove);
  }
  default:
    break;
  }
  co_return false;
}

QCoro::Task<> DocumentsView::deleteConfirmedDocument(UnifiedDocument document) {
  const std::shared_ptr<bool> alive = m_alive;
  // Stays set through the reload that follows a successful deletion and is cleared on the failure
  // path too, so each way out on a living page has to reset it.
  m_isDeletingDocument = true;
  m_deleteError.reset();
  refresh();
  QCoro::Task<bool> remove = deleteArchivedDocument(document);
  const bool deleted = co_await std::move(remove);
  if (!*alive) co_return;
  if (!deleted) {
    m_isDeletingDocument = false;
    // The legacy report is the vehicle's own field: its failure is the store's general text.
    m_deleteError = document.source == DocArchiveSource::tuvReportLegacy
                        ? m_vehicleStore->errorMessage()
                        : m_vehicleStore->documentErrorMessage();
    // The store may report failure without a text, as deleteArchivedDocument does when no vehicle
    // is known; this gives the user a message all the same.
    if (!m_deleteError)
      m_deleteError = QStringLiteral("Das Dokument konnte nicht gelöscht werden.");
    refresh();
    co_return;
  }
  // The preview members are cleared together with the selection, so the deleted document's bytes
  // cannot be reused by documentBytes.
  m_selectedDocumentID.reset();
  m_previewDocumentID.reset();
  m_previewData.reset();
  m_previewMimeType.reset();
  m_pdfCurrentPage = 1;
  m_pdfPageCount = 1;
  refresh();
  QCoro::Task<> reload = loadPage();
  co_await std::move(reload);
  if (!*alive) co_return;
  // Must follow the reload, since it tests what is left. After the last receipt of March 2024 is
  // deleted, the month is dropped and the page falls back to the months of 2024; if 2024 has no
  // bucket either, the year goes too and the list of years appears.
  if (m_selectedArea == VehicleDocumentArea::receipts && m_selectedVehicleID) {
    const QList<UnifiedDocument> receipts =
        documentsIn(VehicleDocumentArea::receipts, documentsOfVehicle(*m_selectedVehicleID));
    if (m_selectedReceiptsYear && m_selectedReceiptsMonth &&
        receiptsIn(receipts, *m_selectedReceiptsYear, *m_selectedReceiptsMonth).isEmpty())
      m_selectedReceiptsMonth.reset();
    if (m_selectedReceiptsYear && !m_selectedReceiptsMonth) {
      bool left = false;
      for (const ReceiptYearBucket &bucket : receiptYearBuckets(receipts))
        left = left || bucket.year == *m_selectedReceiptsYear;
      if (!left) m_selectedReceiptsYear.reset();
    }
  }
  m_isDeletingDocument = false;
  refresh();
}

void DocumentsView::requestDeletion(const UnifiedDocument &document) {
  const std::shared_ptr<bool> alive = m_alive;
  m_deletePendingDocument = document;
  ConfirmationQuestion question;
  question.title = QStringLiteral("Dokument löschen?");
  question.message = QStringLiteral("Dieses Dokument wird dauerhaft gelöscht. Diese Aktion kann "
                                    "nicht rückgängig gemacht werden.");
  question.confirmLabel = QStringLiteral("Löschen");
  question.destructive = true;
  // m_confirm, when set, replaces the dialog. The page can be destroyed while the question is
  // open, hence the test of the flag before any member is touched.
  const bool confirmed = m_confirm ? m_confirm(this, question) : askForConfirmation(this, question);
  if (!*alive) return;
  m_deletePendingDocument.reset();
  // The task is not awaited: the deletion runs on by itself with its own copy of the document and
  // reports through m_deleteError and refresh.
  if (confirmed) deleteConfirmedDocument(document);
}
