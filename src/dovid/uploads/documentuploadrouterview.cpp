/*
 * Drives a modal sheet as a small state machine: each action updates the members, records a stage
 * and lets render() rebuild the screen from them. A picked file either goes straight to a form in
 * manual mode, or through a background analysis whose result is classified and shown for
 * confirmation. Analyses carry a generation number, so a result that a newer pick or a switch to
 * manual entry has overtaken is ignored. Code that waits holds guarded pointers, because the sheet
 * or the store can be gone when it resumes.
 */
#include "dovid/uploads/documentuploadrouterview.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/symbols.h"
#include "dovid/uploads/archivedocumentform.h"
#include "dovid/uploads/energyreceiptform.h"
#include "dovid/uploads/vehicledocumentupload.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace uploadwidgets;

// Sits outside the unnamed namespace because the class befriends it by this name at global scope;
// a struct of the same name inside that namespace would be another type without access to
// analysisFinished().
struct RouterAnalysisAccess {
  static void finished(DocumentUploadRouterView &router, int generation,
                       std::optional<EnergyReceiptAnalysis> receipt,
                       std::optional<VehicleDocumentAnalysis> document,
                       std::optional<QString> failure) {
    router.analysisFinished(generation, std::move(receipt), std::move(document),
                            std::move(failure));
  }
};

namespace {

// Runs both analyses one after the other; holds the store and a guarded router, never the
// router itself, so a closed sheet simply drops the result.
QCoro::Task<> runAnalysis(QPointer<VehicleStore> store, QPointer<DocumentUploadRouterView> router,
                          qint64 vehicleID, QByteArray data, QString fileName, QString mimeType,
                          bool isImage, int generation) {
  // The parameters are taken by value because the coroutine outlives the pickFile() call that
  // starts it; references would dangle after the first co_await.
  std::optional<VehicleDocumentAnalysis> document;
  // Why the document analysis gave nothing, in the store's words.
  std::optional<QString> failure;
  if (store) {
    QCoro::Task<std::optional<VehicleDocumentAnalysis>> analyzing =
        store->analyzeVehicleDocument(vehicleID, data, fileName, mimeType);
    document = co_await std::move(analyzing);
    // The store is tested again after each wait, since it can be destroyed while the coroutine is
    // suspended. Its message is read before the receipt analysis starts, so that the second
    // request cannot come between.
    if (!document && store) failure = store->vehicleDocumentAnalysisErrorMessage();
  }
  std::optional<EnergyReceiptAnalysis> receipt;
  // Only JPEG and PNG files get the receipt analysis. For a PDF the receipt stays empty and the
  // classification rests on the document analysis.
  if (isImage && store) {
    QCoro::Task<std::optional<EnergyReceiptAnalysis>> reading =
        store->analyzeEnergyReceipt(data, fileName, mimeType);
    receipt = co_await std::move(reading);
  }
  // Covers both a store that is gone and one that reports no message, so a result without a
  // document always carries a reason.
  if (!document && !failure)
    failure = QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden.");
  if (router) RouterAnalysisAccess::finished(*router, generation, receipt, document, failure);
}

} // namespace

// The vehicle is copied, while the store is only observed through a QPointer and must be tested
// before use.
DocumentUploadRouterView::DocumentUploadRouterView(Vehicle vehicle, VehicleStore &vehicleStore,
                                                   SavedAction onSaved, QWidget *parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_vehicleStore(&vehicleStore),
      m_onSaved(std::move(onSaved)),
      m_chooser(documentFileChooser(QStringLiteral("Datei auswählen"))) {
  setWindowTitle(QStringLiteral("Dokument hinzufügen"));
  setAccessibleName(QStringLiteral("Dokument hinzufügen"));
  setWindowModality(Qt::WindowModal);
  setMinimumWidth(460);
  resize(520, 560);
  auto *layout = columnLayout(this, 14, {20, 20, 20, 20});

  auto *header = new QHBoxLayout;
  header->setSpacing(8);
  m_headerSymbol = new QLabel;
  header->addWidget(m_headerSymbol);
  m_headerTitle =
      text(QString(), AppTheme::textStyle(TextStyle::headline), AppTheme::Colors::textPrimary());
  header->addWidget(m_headerTitle, 1);
  auto *close = new QPushButton;
  close->setIcon(
      Symbols::icon(QStringLiteral("xmark"), AppTheme::Colors::textSecondary().color(), 12));
  close->setAccessibleName(QStringLiteral("Schließen"));
  close->setToolTip(QStringLiteral("Schließen"));
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could otherwise
  // trigger this one and close the sheet.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, [this] { closeRouter(); });
  header->addWidget(close);
  layout->addLayout(header);
  layout->addWidget(text(m_vehicle.name + QStringLiteral(" · ") + m_vehicle.licensePlate,
                         AppTheme::textStyle(TextStyle::caption),
                         AppTheme::Colors::textSecondary()));
  layout->addWidget(divider());
  m_content = new QVBoxLayout;
  m_content->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(m_content, 1);
  render();
}

// ---- State ------------------------------------------------------------------------------

QString DocumentUploadRouterView::stageTitle() const {
  switch (m_stage) {
  case Stage::start:
    return QStringLiteral("Dokument hinzufügen");
  case Stage::picker:
    return m_selectedKind ? m_selectedKind->addTitle() + QStringLiteral(" – Datei wählen")
                          : QStringLiteral("Datei auswählen");
  case Stage::kind:
    return QStringLiteral("Dokumentart wählen");
  case Stage::review:
    return QStringLiteral("Dokumentart prüfen");
  case Stage::energy:
    // Only the exact lowercase unit "kwh" selects the charging title. Another unit, or no analysis
    // at all, gives the fuel title; stageSymbol() applies the same test, so title and symbol
    // agree.
    return m_analysis && m_analysis->unit == QStringLiteral("kwh")
               ? QStringLiteral("Ladebeleg erkannt")
               : QStringLiteral("Tankbeleg erkannt");
  case Stage::legacy:
    return m_selectedKind ? m_selectedKind->addTitle() : QStringLiteral("Dokument prüfen");
  case Stage::failure:
    return QStringLiteral("Beleg konnte nicht gespeichert werden");
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
  // warn when a new stage is not handled here.
  return {};
}

QString DocumentUploadRouterView::stageSymbol() const {
  switch (m_stage) {
  case Stage::start:
    return QStringLiteral("doc.badge.plus");
  case Stage::picker:
    return m_selectedKind ? m_selectedKind->symbolName() : QStringLiteral("doc.badge.plus");
  case Stage::kind:
    return QStringLiteral("folder.badge.gearshape");
  case Stage::review:
    return m_classification && m_classification->suggested ? QStringLiteral("checkmark.circle")
                                                           : QStringLiteral("questionmark.circle");
  case Stage::energy:
    return m_analysis && m_analysis->unit == QStringLiteral("kwh")
               ? QStringLiteral("bolt.fill")
               : QStringLiteral("fuelpump.fill");
  case Stage::legacy:
    return QStringLiteral("paperclip");
  case Stage::failure:
    return QStringLiteral("exclamationmark.triangle.fill");
  }
  return {};
}

EnergyReceiptForm *DocumentUploadRouterView::energyForm() const {
  // Searches the descendants of the stage widget, at any depth but not the widget itself. Null
  // therefore means that the screen shown has no such form, which showSaveFailure() uses to choose
  // where a message goes.
  return m_stageWidget ? m_stageWidget->findChild<EnergyReceiptForm *>() : nullptr;
}

ArchiveDocumentForm *DocumentUploadRouterView::archiveForm() const {
  return m_stageWidget ? m_stageWidget->findChild<ArchiveDocumentForm *>() : nullptr;
}

// Records the stage without touching the screen; the caller must follow with render().
// showSaveFailure() depends on this split to delay the redraw.
void DocumentUploadRouterView::setStage(Stage stage) {
  m_stage = stage;
}

void DocumentUploadRouterView::clearFile() {
  m_data.clear();
  m_fileName.clear();
  m_mimeType.clear();
}

// Leaves the chosen kind, the file, the busy flag and the generation alone, so callers that
// abandon an analysis must handle those themselves.
void DocumentUploadRouterView::clearAnalyses() {
  m_analysis.reset();
  m_vehicleAnalysis.reset();
  m_analysisFailure.reset();
  m_classification.reset();
  m_reviewSelection.reset();
}

// ---- Actions ----------------------------------------------------------------------------

void DocumentUploadRouterView::chooseAIEntry() {
  m_uploadMode = UploadMode::ai;
  setStage(Stage::picker);
  render();
}

// Kind and category are dropped together, because a category left over from an earlier choice
// would otherwise decide where the archive upload goes.
void DocumentUploadRouterView::chooseManualEntry() {
  m_uploadMode = UploadMode::manual;
  m_selectedKind.reset();
  m_preferredCategory.reset();
  setStage(Stage::kind);
  render();
}

void DocumentUploadRouterView::selectKind(const DocumentKind &kind) {
  // The category is derived here, since uploadArchiveDocument() refuses to run without one. A file
  // picked for another kind is discarded.
  m_selectedKind = kind;
  m_preferredCategory = kind.category();
  clearFile();
  setStage(Stage::picker);
  render();
}

void DocumentUploadRouterView::pickFile() {
  if (!m_chooser) return;
  QPointer<DocumentUploadRouterView> self(this);
  // The chooser may run its own event loop, in which the sheet can be destroyed. The local copy
  // keeps the function alive while it runs, and self is tested before a member is touched again. A
  // cancelled choice leaves the state as it was.
  const uploadwidgets::FileChooser choose = m_chooser;
  const std::optional<QString> path = choose(this);
  if (!self || !path) return;
  std::expected<RouterPickedFile, QString> picked = readRouterFile(*path);
  if (!picked) {
    m_failureMessage = picked.error();
    setStage(Stage::failure);
    render();
    return;
  }
  m_data = picked->data;
  m_fileName = picked->fileName;
  m_mimeType = picked->mimeType;
  // A mode that was never set counts as analysis here, just like UploadMode::ai.
  if (m_uploadMode != UploadMode::manual) {
    // The new number outdates earlier runs. If this pick gets 1 and switchToManualEntry() then
    // raises the counter to 2, the result tagged 1 is dropped in analysisFinished().
    const int generation = ++m_analysisGeneration;
    m_isAnalyzing = true;
    // Lowercased so that "IMAGE/PNG" is also taken as an image. The analysis gets this form, while
    // m_mimeType keeps the original spelling for the upload.
    const QString mimeType = m_mimeType.toLower();
    const bool isImage =
        mimeType == QLatin1String("image/jpeg") || mimeType == QLatin1String("image/png");
    render();
    // The task starts at once and keeps running although its handle is dropped. It can even finish
    // within this call, for example when the store is gone, so the busy flag and the render()
    // above must come first; otherwise they would overwrite the finished state.
    runAnalysis(m_vehicleStore, QPointer<DocumentUploadRouterView>(this), m_vehicle.id, m_data,
                m_fileName, mimeType, isImage, generation);
    return;
  }
  // Removes results of an earlier analysis, which the energy stage would otherwise take for this
  // file's.
  clearAnalyses();
  m_isAnalyzing = false;
  // An empty m_selectedKind compares unequal to energy and so leads to the archive form.
  setStage(m_selectedKind == DocumentKind::energy() ? Stage::energy : Stage::legacy);
  render();
}

void DocumentUploadRouterView::analysisFinished(int generation,
                                                std::optional<EnergyReceiptAnalysis> receipt,
                                                std::optional<VehicleDocumentAnalysis> document,
                                                std::optional<QString> failure) {
  if (generation != m_analysisGeneration) return;
  m_analysis = std::move(receipt);
  m_vehicleAnalysis = std::move(document);
  m_analysisFailure = std::move(failure);
  m_isAnalyzing = false;
  // Must precede render(), because the review title symbol and the preselected kind come from the
  // classification.
  applyClassification();
  setStage(Stage::review);
  render();
}

void DocumentUploadRouterView::applyClassification() {
  m_classification =
      UniversalClassification::classify(m_vehicleAnalysis, EnergyAutoDetection::detect(m_analysis));
  // Preselects the suggestion. Without one the selection stays empty, and confirmReviewSelection()
  // does nothing until selectReviewKind() has set it.
  m_reviewSelection = m_classification->suggested;
}

void DocumentUploadRouterView::switchToManualEntry() {
  // Raising the counter without starting a run makes a pending result stale; it would otherwise
  // pull the user back to the review stage. The picked file is kept, and energy is preset as the
  // kind.
  ++m_analysisGeneration;
  m_isAnalyzing = false;
  clearAnalyses();
  m_uploadMode = UploadMode::manual;
  m_selectedKind = DocumentKind::energy();
  m_preferredCategory.reset();
  setStage(Stage::kind);
  render();
}

void DocumentUploadRouterView::chooseOtherKind() {
  m_selectedKind.reset();
  m_preferredCategory.reset();
  clearFile();
  setStage(Stage::kind);
  render();
}

void DocumentUploadRouterView::selectReviewKind(const DocumentKind &kind) {
  m_reviewSelection = kind;
  render();
}

void DocumentUploadRouterView::confirmReviewSelection() {
  if (!m_reviewSelection) return;
  m_selectedKind = m_reviewSelection;
  m_preferredCategory = m_reviewSelection->category();
  if (*m_reviewSelection == DocumentKind::energy()) {
    // A receipt analysis judged unusable is dropped even though the user chose energy, so the
    // energy stage starts without its values.
    if (m_classification && !m_classification->energyUsable) m_analysis.reset();
    setStage(Stage::energy);
  } else {
    setStage(Stage::legacy);
  }
  render();
}

// Forgets file and analyses but keeps kind and mode, so the next pick takes the same branch in
// pickFile(). retryFileChoice() drops only the receipt analysis, and pickAnotherFile() only the
// file.
void DocumentUploadRouterView::returnToFilePicker() {
  clearAnalyses();
  m_isAnalyzing = false;
  clearFile();
  setStage(Stage::picker);
  render();
}

void DocumentUploadRouterView::retryFileChoice() {
  m_isAnalyzing = false;
  m_analysis.reset();
  setStage(Stage::picker);
  render();
}

void DocumentUploadRouterView::openEnergyFormManually() {
  // The file stays in place; only the values read from it are given up.
  m_analysis.reset();
  setStage(Stage::energy);
  render();
}

void DocumentUploadRouterView::enterManually() {
  // Manual entry goes on with the kind already chosen; without one, the user chooses it.
  if (!m_selectedKind) {
    chooseManualEntry();
    return;
  }
  if (*m_selectedKind == DocumentKind::energy()) {
    openEnergyFormManually();
    return;
  }
  setStage(Stage::legacy);
  render();
}

void DocumentUploadRouterView::pickAnotherFile() {
  clearFile();
  setStage(Stage::picker);
  render();
}

// Resolves to true once the document is stored and the saved action has finished. On failure it
// resolves to false and, where an archive form is still shown, puts the reason there.
QCoro::Task<bool> DocumentUploadRouterView::uploadArchiveDocument(QString title) {
  QPointer<DocumentUploadRouterView> self(this);
  if (!m_preferredCategory) {
    m_failureMessage = QStringLiteral("Es wurde keine Dokumentart ausgewählt.");
    setStage(Stage::failure);
    render();
    co_return false;
  }
  QPointer<VehicleStore> store = m_vehicleStore;
  if (!store) co_return false;
  // Copied before the first wait, because the sheet and its members may no longer exist
  // afterwards.
  const SavedAction onSaved = m_onSaved;
  QCoro::Task<bool> uploading =
      store->uploadVehicleDocument(m_vehicle.id, *m_preferredCategory, title, std::nullopt,
                                   std::nullopt, m_data, m_fileName, m_mimeType);
  const bool saved = co_await std::move(uploading);
  // Handled before self is tested and with locals only, so the saved action still runs when the
  // sheet was closed during the upload.
  if (saved) {
    if (onSaved) {
      QCoro::Task<> reloading = onSaved();
      co_await std::move(reloading);
    }
    co_return true;
  }
  // From here on members are used again, so the sheet must still exist. The store is tested
  // separately, as it can vanish on its own.
  if (!self) co_return false;
  const std::optional<QString> message = store ? store->documentErrorMessage() : std::nullopt;
  // The form stays with what was typed and says why under the title.
  if (ArchiveDocumentForm *form = archiveForm())
    form->setSaveErrorMessage(
        message && !message->isEmpty()
            ? *message
            : QStringLiteral("Das Dokument konnte nicht gespeichert werden."));
  co_return false;
}

void DocumentUploadRouterView::showSaveFailure(const QString &message) {
  // The energy form stays with what was typed and says why at its top.
  if (EnergyReceiptForm *form = energyForm()) {
    form->showSaveFailure(message);
    return;
  }
  m_failureMessage = message;
  setStage(Stage::failure);
  // Reported from inside a save: the screen changes once that has returned.
  QPointer<DocumentUploadRouterView> self(this);
  // Stage and message are already set, so stage() reports the failure before the screen follows.
  // Qt discards the queued call if the sheet is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->render();
      },
      Qt::QueuedConnection);
}

// Rejecting through the event queue lets the click handler or other caller return before the
// dialog ends, since whoever shows the sheet may delete it then.
void DocumentUploadRouterView::closeRouter() {
  QPointer<DocumentUploadRouterView> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->reject();
      },
      Qt::QueuedConnection);
}
