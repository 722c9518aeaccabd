#include "dovid/damages/damagemanagementview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/pageheader.h"
#include "designkit/statusviews.h"
#include "designkit/symbols.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/damages/damagephotoview.h"
#include "dovid/damages/damagepieces.h"
#include "dovid/damages/damageworkshopsheet.h"
#include "dovid/documents/documentarchivestore.h"
#include "dovid/tripdata/trip.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/workshops/workshopstore.h"
#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/httpexchange.h"
#include "platform/transporterrortext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;
namespace pieces = damagepieces;
using damagepage::Selection;

namespace {

const QString kNoMailProgram = QStringLiteral("Kein E-Mail-Programm gefunden.");
const QString kPhotoNotPrepared =
    QStringLiteral("Das Schadenfoto konnte nicht vorbereitet werden: ");

QColor secondary() {
  return AppTheme::Colors::textSecondary();
}
QColor tertiary() {
  return AppTheme::Colors::textTertiary();
}
QColor primary() {
  return AppTheme::Colors::textPrimary();
}

QWidget *row(QList<QWidget *> widgets, int spacing, bool stretchAtEnd = false) {
  auto *holder = new QWidget;
  auto *layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget *widget : widgets)
    if (widget) layout->addWidget(widget);
  if (stretchAtEnd) layout->addStretch(1);
  return holder;
}

QVBoxLayout *columnOf(QWidget *owner, int spacing, QMargins margins = {}) {
  auto *layout = new QVBoxLayout(owner);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  return layout;
}

QWidget *plateOrText(const QString &plate, const QString &fallback) {
  if (!plate.isEmpty())
    return new TelmokarLicensePlate(plate, TelmokarLicensePlate::Style::compact);
  if (fallback.isEmpty()) return nullptr;
  return pieces::text(fallback, pieces::font(12, QFont::Medium), secondary());
}

QWidget *cardSurface(QWidget *content) {
  auto *frame = new QFrame;
  frame->setObjectName(QStringLiteral("damageCard"));
  frame->setStyleSheet(QStringLiteral("QFrame#damageCard { background: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(QColor(AppTheme::Colors::cardBackground()).name(QColor::HexArgb),
                                QColor(AppTheme::Colors::border()).name(QColor::HexArgb)));
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content);
  return frame;
}

QString reporterText(const DamageManagementItem &damage, const QString &fallback) {
  if (damage.reportedBy) return *damage.reportedBy;
  if (damage.driverName) return *damage.driverName;
  return fallback;
}

} // namespace

DamageManagementView::DamageManagementView(std::optional<qint64> initialVehicleID,
                                           FleetHeaderControls headerControls,
                                           std::function<void(qint64)> onEditWorkshop,
                                           DamagePageEnvironment environment, QWidget *parent)
    : QWidget(parent), m_initialVehicleID(initialVehicleID),
      m_headerControls(std::move(headerControls)), m_onEditWorkshop(std::move(onEditWorkshop)),
      m_environment(std::move(environment)),
      m_network(m_environment.network ? *m_environment.network : platform::sharedNetworkAccess()),
      m_requests(new QObject(this)), m_store(new DamageManagementStore(m_network, this)),
      m_workshops(new WorkshopStore(m_network, this)),
      m_archive(new DocumentArchiveStore(m_network, this)),
      m_vehicleStore(new TripStore(m_network, this)) {
  setObjectName(QStringLiteral("DamageManagementView"));
  setAccessibleName(QStringLiteral("Schäden"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_header = new TelmokarHeader(QStringLiteral("Schäden"), std::nullopt, {}, m_headerControls,
                                TelmokarHeaderRefresh{}, std::nullopt);
  layout->addWidget(m_header);
  m_scroll = new QScrollArea;
  m_scroll->setAccessibleName(QStringLiteral("Schadenmeldungen"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  layout->addWidget(m_scroll, 1);

  connect(m_store, &DamageManagementStore::changed, this, [this] {
    returnToListWhenSelectionIsGone();
    scheduleRebuild();
  });
  connect(m_workshops, &WorkshopStore::changed, this, &DamageManagementView::scheduleRebuild);
  connect(m_archive, &DocumentArchiveStore::changed, this, [this] {
    returnToListWhenSelectionIsGone();
    scheduleRebuild();
  });
  connect(m_vehicleStore, &TripStore::changed, this, &DamageManagementView::scheduleRebuild);
  rebuild();
}

DamageManagementView::~DamageManagementView() {
  // The guard goes first: every coroutine of the page returns at its next step, while the
  // stores, whose requests end now, still see a whole page.
  delete m_requests;
  delete m_store;
  delete m_workshops;
  delete m_archive;
}

void DamageManagementView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || !m_environment.loadOnShow) return;
  initialLoad();
}

void DamageManagementView::setInitialVehicleID(std::optional<qint64> vehicleID) {
  if (m_initialVehicleID == vehicleID) return;
  m_initialVehicleID = vehicleID;
  scheduleRebuild();
  if (m_loadedOnce) loadArchiveDamages();
}

// ---- Derived values ---------------------------------------------------------------------

QList<DamageManagementItem> DamageManagementView::pageDamages() const {
  return damagepage::pageDamages(m_store->damages(), m_initialVehicleID);
}

QList<UnifiedDocument> DamageManagementView::archiveDamageDocuments() const {
  return damagepage::archiveDamageDocuments(m_archive->documents(), m_initialVehicleID);
}

std::optional<DamageManagementItem> DamageManagementView::selectedDamage() const {
  if (!m_selection) return std::nullopt;
  return damagepage::selectedDamage(*m_selection, pageDamages(), archiveDamageDocuments());
}

std::optional<UnifiedDocument> DamageManagementView::selectedArchiveDocument() const {
  if (!m_selection) return std::nullopt;
  return damagepage::selectedArchiveDocument(*m_selection, archiveDamageDocuments());
}

std::optional<Vehicle> DamageManagementView::selectedVehicle() const {
  const auto damage = selectedDamage();
  return damagepage::vehicleByID(m_vehicleStore->vehicles(),
                                 damage ? std::optional<qint64>(damage->vehicleID) : std::nullopt);
}

std::optional<Workshop> DamageManagementView::selectedWorkshop() const {
  return damagepage::workshopOf(selectedVehicle(), m_workshops->workshops());
}

std::optional<QString> DamageManagementView::selectedWorkshopEmail() const {
  return damagepage::workshopEmail(selectedWorkshop());
}

// ---- State ------------------------------------------------------------------------------

void DamageManagementView::setWorkshopMessage(const QString &text) {
  m_workshopMessage = text;
  if (m_editor && m_editor->toPlainText() != text) m_editor->setPlainText(text);
}

void DamageManagementView::setSelection(std::optional<Selection> selection) {
  if (m_selection == selection) return;
  m_selection = std::move(selection);
  m_workshopMailError.reset();
  fillWorkshopMessage();
  scheduleRebuild();
}

// A selected entry that is no longer listed takes the page back to its lists instead of
// showing another report in its place.
void DamageManagementView::returnToListWhenSelectionIsGone() {
  if (!m_selection || selectedDamage()) return;
  if (m_store->isLoading() || m_isLoadingArchiveDamages) return;
  setSelection(std::nullopt);
}

void DamageManagementView::fillWorkshopMessage() {
  // Without a selection the first report stands in, so the lookups have one to work with.
  std::optional<DamageManagementItem> damage = selectedDamage();
  if (!m_selection) {
    const auto reports = pageDamages();
    if (!reports.isEmpty()) damage = reports.first();
  }
  if (!damage) {
    setWorkshopMessage(QString());
    return;
  }
  const auto vehicle = damagepage::vehicleByID(m_vehicleStore->vehicles(), damage->vehicleID);
  setWorkshopMessage(damagepage::workshopMessage(
      *damage, damagepage::workshopOf(vehicle, m_workshops->workshops())));
}

// ---- Loading ----------------------------------------------------------------------------

QCoro::Task<> DamageManagementView::initialLoad() {
  QPointer<QObject> guard(m_requests);
  auto damages = m_store->loadDamages();
  auto vehicles = m_vehicleStore->load();
  auto workshops = m_workshops->loadWorkshops();
  auto archive = loadArchiveDamages();
  co_await std::move(damages);
  if (!guard) co_return;
  co_await std::move(vehicles);
  if (!guard) co_return;
  co_await std::move(workshops);
  if (!guard) co_return;
  co_await std::move(archive);
  if (!guard) co_return;
  m_loadedOnce = true;
  returnToListWhenSelectionIsGone();
  fillWorkshopMessage();
  scheduleRebuild();
}

QCoro::Task<> DamageManagementView::refreshAll() {
  QPointer<QObject> guard(m_requests);
  auto damages = m_store->loadDamages();
  auto archive = loadArchiveDamages();
  co_await std::move(damages);
  if (!guard) co_return;
  co_await std::move(archive);
}

QCoro::Task<> DamageManagementView::loadArchiveDamages() {
  if (m_isLoadingArchiveDamages) co_return;
  QPointer<QObject> guard(m_requests);
  m_isLoadingArchiveDamages = true;
  updateHeader();
  QList<std::pair<QString, QString>> query{{QStringLiteral("limit"), QStringLiteral("200")}};
  if (m_initialVehicleID)
    query.append({QStringLiteral("vehicle_id"), QString::number(*m_initialVehicleID)});
  if (const auto url = DocumentArchiveStore::documentsURL(query)) {
    const DocumentFetchResult result = co_await m_archive->fetchDocuments(*url);
    if (!guard || result.ownerGone) co_return;
    // A failed query keeps the documents of the last successful one and shows nothing.
    if (result.documents) m_archive->setDocuments(*result.documents);
  }
  m_isLoadingArchiveDamages = false;
  returnToListWhenSelectionIsGone();
  scheduleRebuild();
}

// ---- Actions ----------------------------------------------------------------------------

void DamageManagementView::toggleExpansion(qint64 damageID) {
  m_expandedDamageID = m_expandedDamageID == damageID ? std::nullopt : std::optional(damageID);
  scheduleRebuild();
}

void DamageManagementView::openFullPage(const DamageManagementItem &damage) {
  setSelection(Selection::ofReport(damage.id));
}

void DamageManagementView::backToList() {
  setSelection(std::nullopt);
}

QCoro::Task<bool> DamageManagementView::markAsDone(DamageManagementItem damage) {
  // The store announces the change, so the sidebar's open-damage mark follows.
  const QString repaired = QStringLiteral("repaired");
  co_return co_await m_store->updateStatus(damage.id, repaired);
}

void DamageManagementView::requestDeletion(const DamageManagementItem &damage) {
  m_damagePendingDeletion = damage;
  auto *dialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("Schadenmeldung löschen?"),
                                 damage.vehicleName + QStringLiteral(" · ") + damage.licensePlate +
                                     QStringLiteral("\nDie Schadenmeldung und ein vorhandenes "
                                                    "Schadenfoto werden endgültig gelöscht."),
                                 QMessageBox::NoButton, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QPushButton *confirm = dialog->addButton(QStringLiteral("Schadenmeldung endgültig löschen"),
                                           QMessageBox::DestructiveRole);
  confirm->setAccessibleName(confirm->text());
  dialog->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole)
      ->setAccessibleName(QStringLiteral("Abbrechen"));
  connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
    const auto pending = m_damagePendingDeletion;
    if (dialog->clickedButton() == confirm && pending) {
      deleteDamage(*pending);
    } else {
      m_damagePendingDeletion.reset();
    }
  });
  m_deletionDialog = dialog;
  dialog->open();
}

QCoro::Task<> DamageManagementView::deleteDamage(DamageManagementItem damage) {
  QPointer<QObject> guard(m_requests);
  // The store announces a successful deletion, so the sidebar's open-damage mark follows.
  const bool deleted = co_await m_store->deleteDamage(damage.id);
  if (!guard) co_return;
  if (deleted && m_selection == Selection::ofReport(damage.id)) setSelection(std::nullopt);
  m_damagePendingDeletion.reset();
}

void DamageManagementView::toggleArchiveExpansion(const UnifiedDocument &document) {
  m_expandedArchiveDamageStableID = m_expandedArchiveDamageStableID == document.id()
                                        ? std::nullopt
                                        : std::optional(document.id());
  scheduleRebuild();
}

void DamageManagementView::closeArchiveDetail() {
  m_expandedArchiveDamageStableID.reset();
  m_expandedDamageID.reset();
  scheduleRebuild();
}

void DamageManagementView::openArchiveDocumentAsReport(const UnifiedDocument &document) {
  setSelection(Selection::ofArchive(document));
}

void DamageManagementView::requestArchiveDeletion(const UnifiedDocument &document) {
  m_archiveDamagePendingDeletion = document;
  auto *dialog = new QMessageBox(
      QMessageBox::Warning, QStringLiteral("Archiviertes Schadensdokument löschen?"),
      QStringLiteral("Das archivierte Schadensdokument und die zugehörige Datei werden endgültig "
                     "gelöscht."),
      QMessageBox::NoButton, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QPushButton *confirm = dialog->addButton(QStringLiteral("Schadensdokument endgültig löschen"),
                                           QMessageBox::DestructiveRole);
  confirm->setAccessibleName(confirm->text());
  dialog->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole)
      ->setAccessibleName(QStringLiteral("Abbrechen"));
  connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
    const auto pending = m_archiveDamagePendingDeletion;
    if (dialog->clickedButton() == confirm && pending)
      deleteArchiveDocument(*pending);
    else
      m_archiveDamagePendingDeletion.reset();
  });
  m_deletionDialog = dialog;
  dialog->open();
}

QCoro::Task<> DamageManagementView::deleteArchiveDocument(UnifiedDocument document) {
  QPointer<QObject> guard(m_requests);
  const bool deleted = co_await m_archive->deleteVehicleDocument(document);
  if (!guard) co_return;
  if (deleted) {
    if (m_expandedArchiveDamageStableID == document.id()) m_expandedArchiveDamageStableID.reset();
    if (const auto selected = selectedArchiveDocument();
        selected && selected->id() == document.id())
      setSelection(std::nullopt);
    co_await loadArchiveDamages();
    if (!guard) co_return;
  }
  m_archiveDamagePendingDeletion.reset();
  scheduleRebuild();
}

void DamageManagementView::openWorkshopAssignment() {
  const auto vehicle = selectedVehicle();
  if (!vehicle || m_sheet) return;
  QPointer<DamageManagementView> self(this);
  const Vehicle captured = *vehicle;
  auto *sheet = new DamageWorkshopAssignmentSheet(
      captured, m_workshops->workshops(),
      [self, captured](Workshop workshop) -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await self->assignWorkshop(std::move(workshop), captured);
      },
      this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_sheet = sheet;
  sheet->open();
}

QCoro::Task<bool> DamageManagementView::assignWorkshop(Workshop workshop, Vehicle vehicle) {
  QPointer<QObject> guard(m_requests);
  const QSet<qint64> ids =
      damagepage::assignmentVehicleIDs(workshop, m_vehicleStore->vehicles(), vehicle.id);
  const bool stored = co_await m_workshops->assignVehicles(workshop.id, ids);
  if (!guard || !stored) co_return false;
  co_await m_vehicleStore->load();
  if (!guard) co_return true;
  m_workshopMailError.reset();
  fillWorkshopMessage();
  scheduleRebuild();
  co_return true;
}

bool DamageManagementView::compose(const MailDraft &draft) {
  return m_environment.composeMail ? m_environment.composeMail(draft)
                                   : composeWithDesktopMail(draft);
}

QCoro::Task<DamageManagementView::Attachment>
DamageManagementView::prepareDamagePhotoAttachment(DamageManagementItem damage) {
  QPointer<QObject> guard(m_requests);
  if (!damage.photoPath) co_return Attachment{};
  if (damage.photoPath->startsWith(QLatin1String("archive://"))) {
    for (const UnifiedDocument &document : archiveDamageDocuments())
      if (document.recordID == damage.id) co_return co_await prepareArchiveAttachment(document);
    co_return Attachment{};
  }
  const QUrl url = platform::apiUrl(QStringLiteral("/api/damages/%1/photo").arg(damage.id));
  if (!url.isValid()) co_return Attachment{};
  platform::HttpRequest request;
  request.url = url;
  request.timeout = 15s;
  request.apiKey = currentAPIKey().trimmed();
  request.accept.reset();
  request.answerLimit = platform::kDownloadAnswerLimit;
  const platform::HttpResult result = co_await platform::send(m_network, request, m_requests);
  if (!guard || result.ownerGone) co_return Attachment{};
  if (!result.isHttpAnswer()) {
    const bool transport = result.transportError != QNetworkReply::NoError || result.timedOut ||
                           result.cancelled || result.tooLarge;
    co_return Attachment{{},
                         transport
                             ? transportErrorText(result.timedOut ? QNetworkReply::TimeoutError
                                                                  : result.transportError)
                             : QStringLiteral("Der Server hat ungültig geantwortet.")};
  }
  if (result.status == 404) co_return Attachment{};
  if (!result.isSuccess())
    co_return Attachment{{},
                         QStringLiteral("Der Server antwortete mit Status %1.").arg(result.status)};
  const QString name = QStringLiteral("TELMOKAR-Schaden-%1.%2")
                           .arg(damage.id)
                           .arg(damagepage::reportPhotoExtension(result.contentType));
  const WrittenAttachment written = writeMailAttachment(name, result.body);
  if (!written.path) co_return Attachment{{}, written.problem};
  co_return Attachment{written.path, {}};
}

QCoro::Task<DamageManagementView::Attachment>
DamageManagementView::prepareArchiveAttachment(UnifiedDocument document) {
  QPointer<QObject> guard(m_requests);
  const auto file = co_await m_archive->downloadFile(document);
  if (!guard || !file) co_return Attachment{};
  const QString name =
      QStringLiteral("TELMOKAR-Archiv-Schaden-%1.%2")
          .arg(document.recordID)
          .arg(damagepage::archiveFileExtension(file->mimeType, document.fileName));
  const WrittenAttachment written = writeMailAttachment(name, file->bytes);
  if (!written.path) co_return Attachment{{}, written.problem};
  co_return Attachment{written.path, {}};
}

QCoro::Task<> DamageManagementView::sendWorkshopMail() {
  const auto damage = selectedDamage();
  if (!damage || m_isPreparingWorkshopMail) co_return;
  QPointer<QObject> guard(m_requests);
  const auto recipient = safeRecipient(selectedWorkshopEmail());
  if (!recipient) {
    m_workshopMailError = QStringLiteral("Die Werkstatt hat keine E-Mail-Adresse.");
    scheduleRebuild();
    co_return;
  }
  m_isPreparingWorkshopMail = true;
  m_workshopMailError.reset();
  scheduleRebuild();
  MailDraft draft{recipient, damagepage::workshopMailSubject(*damage), m_workshopMessage, {}};
  if (damage->photoPath) {
    const Attachment attachment = co_await prepareDamagePhotoAttachment(*damage);
    if (!guard) co_return;
    if (attachment.problem) {
      m_workshopMailError = kPhotoNotPrepared + *attachment.problem;
      m_isPreparingWorkshopMail = false;
      scheduleRebuild();
      co_return;
    }
    draft.attachmentPath = attachment.path;
  }
  if (!compose(draft)) m_workshopMailError = kNoMailProgram;
  m_isPreparingWorkshopMail = false;
  scheduleRebuild();
}

QCoro::Task<> DamageManagementView::sendArchiveMail(UnifiedDocument document) {
  if (m_isPreparingArchiveMail) co_return;
  QPointer<QObject> guard(m_requests);
  m_isPreparingArchiveMail = true;
  m_archiveMailError.reset();
  scheduleRebuild();
  MailDraft draft{
      {}, damagepage::archiveMailSubject(document), damagepage::archiveMailBody(document), {}};
  const Attachment attachment = co_await prepareArchiveAttachment(document);
  if (!guard) co_return;
  if (attachment.problem) {
    m_archiveMailError = kPhotoNotPrepared + *attachment.problem;
  } else {
    draft.attachmentPath = attachment.path;
    const auto vehicle = damagepage::vehicleByID(m_vehicleStore->vehicles(), document.vehicleID);
    draft.recipient = safeRecipient(
        damagepage::workshopEmail(damagepage::workshopOf(vehicle, m_workshops->workshops())));
    if (!compose(draft)) m_archiveMailError = kNoMailProgram;
  }
  m_isPreparingArchiveMail = false;
  scheduleRebuild();
}

// ---- Drawing ----------------------------------------------------------------------------

void DamageManagementView::scheduleRebuild() {
  updateHeader();
  if (m_rebuildScheduled) return;
  m_rebuildScheduled = true;
  // Deferred: a change may come from a control of the content that the rebuild replaces.
  QTimer::singleShot(0, this, [this] {
    m_rebuildScheduled = false;
    rebuild();
  });
}

void DamageManagementView::updateHeader() {
  QList<TelmokarHeaderSummaryItem> summary;
  if (!(m_store->isLoading() && m_store->damages().isEmpty()))
    summary = {{QStringLiteral("damages"), static_cast<int>(pageDamages().size()),
                QStringLiteral("Schaden vorhanden"), QStringLiteral("Schäden vorhanden"),
                std::nullopt}};
  m_header->setSummary(summary);
  QPointer<DamageManagementView> self(this);
  m_header->setRefresh(TelmokarHeaderRefresh{
      QStringLiteral("Schadenmeldungen und archivierte Schadensdokumente aktualisieren"),
      m_store->isLoading() || m_isLoadingArchiveDamages, [self] {
        if (self) self->refreshAll();
      }});
}

void DamageManagementView::rebuild() {
  updateHeader();
  const int scrollValue = m_scroll->verticalScrollBar()->value();
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("damageContent"));
  if (m_selection) {
    auto *layout = columnOf(content, 20);
    if (const auto damage = selectedDamage()) {
      layout->addWidget(fullPage(*damage));
    } else {
      layout->addWidget(new TelmokarEmptyState(QStringLiteral("Keine Schadenmeldung ausgewählt"),
                                               QStringLiteral("Wähle eine Schadenmeldung aus."),
                                               QStringLiteral("exclamationmark.triangle")));
    }
    layout->addStretch(1);
  } else {
    auto *layout = columnOf(content, 20, QMargins(24, 20, 24, 20));
    layout->addWidget(reportCard());
    const auto documents = archiveDamageDocuments();
    if (!documents.isEmpty()) layout->addWidget(archiveCard(documents));
    layout->addStretch(1);
  }
  m_editor.clear();
  QWidget *old = m_scroll->takeWidget();
  m_scroll->setWidget(content);
  if (old) old->deleteLater();
  if (!m_selection) {
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), scrollValue] {
      if (scroll) scroll->verticalScrollBar()->setValue(scrollValue);
    });
  }
  Q_EMIT contentRebuilt();
}

QWidget *DamageManagementView::reportCard() {
  const auto reports = pageDamages();
  QPointer<DamageManagementView> self(this);
  auto *trailing =
      row({consoleHeadMeta(damagepage::reportCountText(reports.size())),
           pieces::iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Aktualisieren"),
                              [self] {
                                if (self) self->m_store->loadDamages();
                              })},
          8);
  auto *body = new QWidget;
  auto *layout = columnOf(body, 12, QMargins(16, 16, 16, 16));
  if (m_store->isLoading() && m_store->damages().isEmpty()) {
    auto *loading = row(
        {new ActivitySpinner(16), pieces::text(QStringLiteral("Schadenmeldungen werden geladen …"),
                                               pieces::font(13), secondary())},
        8);
    layout->addWidget(loading, 0, Qt::AlignCenter);
  } else if (m_store->errorMessage() && m_store->damages().isEmpty()) {
    layout->addWidget(new TelmokarEmptyState(QStringLiteral("Schäden konnten nicht geladen werden"),
                                             *m_store->errorMessage(),
                                             QStringLiteral("exclamationmark.triangle.fill")));
  } else if (!reports.isEmpty()) {
    for (const DamageManagementItem &damage : reports)
      layout->addWidget(reportRow(damage));
  } else {
    layout->addWidget(new TelmokarEmptyState(
        QStringLiteral("Keine Schäden"), QStringLiteral("Es liegen keine Schadenmeldungen vor."),
        QStringLiteral("checkmark.circle.fill")));
  }
  return cardSurface(new ConsoleCard(QStringLiteral("SCHADENMELDUNGEN"), trailing, body));
}

QWidget *DamageManagementView::reportRow(const DamageManagementItem &damage) {
  QPointer<DamageManagementView> self(this);
  const qint64 id = damage.id;
  auto *card = new DamageCardFrame(
      QStringLiteral("Schadenmeldung %1 %2").arg(damage.vehicleName, damage.licensePlate),
      [self, id] {
        if (self) self->toggleExpansion(id);
      });
  card->setObjectName(QStringLiteral("damageReport-%1").arg(id));
  auto *layout = columnOf(card, 14, QMargins(12, 12, 12, 12));
  const QColor status = pieces::statusColor(damage.statusColor());
  const bool technical = damage.damageType == QLatin1String("technical");
  const QString typeSymbol = technical ? QStringLiteral("wrench.and.screwdriver.fill")
                                       : QStringLiteral("car.side.rear.open");

  QWidget *picture =
      damage.hasPhoto()
          ? static_cast<QWidget *>(new DamagePhotoView(DamagePhotoView::Kind::thumbnail, damage.id,
                                                       true, {}, std::nullopt, m_network))
          : pieces::symbolTile(typeSymbol, status, QSize(112, 72));

  auto *vehicleColumn = new QWidget;
  vehicleColumn->setMinimumWidth(150);
  auto *vehicleLayout = columnOf(vehicleColumn, 4);
  vehicleLayout->addWidget(
      row({pieces::text(damage.vehicleName, pieces::font(14, QFont::Medium), primary()),
           plateOrText(damage.licensePlate, QStringLiteral("Ohne Kennzeichen"))},
          8, true));
  vehicleLayout->addWidget(pieces::label(QStringLiteral("person.fill"),
                                         reporterText(damage, QStringLiteral("Unbekannter Fahrer")),
                                         pieces::font(12), secondary()));
  vehicleLayout->addWidget(pieces::label(QStringLiteral("calendar"),
                                         formatServerDateTime(damage.createdAt), pieces::font(12),
                                         secondary()));

  auto *typeColumn = new QWidget;
  typeColumn->setMinimumWidth(130);
  auto *typeLayout = columnOf(typeColumn, 4);
  typeLayout->addWidget(
      pieces::label(typeSymbol, damage.kindText(), pieces::font(12, QFont::Medium), status));
  if (const auto description = damage.trimmedDescription())
    typeLayout->addWidget(pieces::text(*description, pieces::font(12), primary(), 2));
  else
    typeLayout->addWidget(pieces::text(QStringLiteral("Keine Beschreibung hinterlegt"),
                                       pieces::font(12), secondary()));
  typeLayout->addStretch(1);

  QWidget *cost = pieces::costColumn(pieces::AnalysisValues::of(damage), false);
  cost->setMinimumWidth(170);

  auto *statusColumn = new QWidget;
  auto *statusLayout = columnOf(statusColumn, 8);
  statusLayout->addWidget(pieces::capsule(damage.statusText(), status), 0, Qt::AlignRight);
  QList<QWidget *> actions;
  if (damage.status == QLatin1String("repaired") || damage.status == QLatin1String("closed")) {
    const DamageManagementItem captured = damage;
    actions << pieces::iconButton(QStringLiteral("trash"), QStringLiteral("Schadenmeldung löschen"),
                                  [self, captured] {
                                    if (self) self->requestDeletion(captured);
                                  });
  }
  auto *chevron = new QLabel;
  chevron->setPixmap(Symbols::pixmap(m_expandedDamageID == id ? QStringLiteral("chevron.down")
                                                              : QStringLiteral("chevron.right"),
                                     tertiary(), 12, chevron->devicePixelRatioF()));
  actions << chevron;
  statusLayout->addWidget(row(actions, 12), 0, Qt::AlignRight);

  auto *collapsed = row({picture, vehicleColumn, pieces::verticalDivider(48), typeColumn,
                         pieces::verticalDivider(48), cost, statusColumn},
                        12);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretch(2, 0);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(vehicleColumn, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(typeColumn, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(cost, 1);
  layout->addWidget(collapsed);

  if (m_expandedDamageID == id) {
    layout->addWidget(unfoldedDetail(damage));
    layout->addWidget(pieces::horizontalLine());
    QList<QWidget *> bar;
    const DamageManagementItem captured = damage;
    if (damage.status != QLatin1String("repaired") && damage.status != QLatin1String("closed"))
      bar << pieces::cardAction(QStringLiteral("Als erledigt markieren"),
                                QStringLiteral("checkmark.circle.fill"), false,
                                QStringLiteral("Als erledigt markieren"), [self, captured] {
                                  if (self) self->markAsDone(captured);
                                });
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar << spacer
        << pieces::cardAction(QStringLiteral("Werkstattauftrag"), QStringLiteral("arrow.right"),
                              true, QStringLiteral("Werkstattauftrag"), [self, captured] {
                                if (self) self->openFullPage(captured);
                              });
    layout->addWidget(row(bar, 12));
  }
  return card;
}

QWidget *DamageManagementView::largePhoto(const DamageManagementItem &damage, QSize size) {
  const bool hasPhoto = damage.hasPhoto();
  DamagePhotoView *view = nullptr;
  if (damage.photoPath && damage.photoPath->startsWith(QLatin1String("archive://")) &&
      selectedArchiveDocument()) {
    const UnifiedDocument document = *selectedArchiveDocument();
    view = new DamagePhotoView(DamagePhotoView::Kind::large, document.recordID, hasPhoto,
                               QPointer<DocumentArchiveStore>(m_archive), document, m_network);
  } else {
    view =
        new DamagePhotoView(DamagePhotoView::Kind::large, damage.id,
                            damage.photoPath.has_value() && hasPhoto, {}, std::nullopt, m_network);
  }
  view->setDisplaySize(size);
  return view;
}

QWidget *DamageManagementView::unfoldedDetail(const DamageManagementItem &damage) {
  auto *detail = new QWidget;
  auto *layout = columnOf(detail, 16);
  layout->addWidget(pieces::horizontalLine());

  auto *photo = new QWidget;
  photo->setFixedWidth(250);
  auto *photoLayout = columnOf(photo, 12);
  photoLayout->addWidget(
      pieces::text(QStringLiteral("Schadenfoto"), pieces::font(14, QFont::Medium), primary()));
  photoLayout->addWidget(largePhoto(damage, QSize(250, 170)));
  photoLayout->addStretch(1);

  QWidget *analysis = pieces::box(pieces::analysisPanel(pieces::AnalysisValues::of(damage)));
  analysis->setMinimumWidth(280);

  auto *facts = new QWidget;
  auto *factsLayout = columnOf(facts, 12);
  factsLayout->addWidget(
      pieces::text(QStringLiteral("Details"), pieces::font(14, QFont::Medium), primary()));
  factsLayout->addWidget(pieces::factRow(QStringLiteral("car.fill"), QStringLiteral("Fahrzeug"),
                                         damage.vehicleName + QStringLiteral(" (") +
                                             damage.licensePlate + QLatin1Char(')')));
  factsLayout->addWidget(pieces::factRow(QStringLiteral("person.fill"),
                                         QStringLiteral("Gemeldet von"),
                                         reporterText(damage, QStringLiteral("Unbekannt"))));
  factsLayout->addWidget(pieces::factRow(QStringLiteral("calendar"), QStringLiteral("Gemeldet am"),
                                         formatServerDateTime(damage.createdAt)));
  factsLayout->addWidget(
      pieces::factRow(QStringLiteral("tag.fill"), QStringLiteral("Typ"), damage.kindText()));
  factsLayout->addWidget(
      pieces::factRow(QStringLiteral("doc.text.fill"), QStringLiteral("Beschreibung"),
                      damage.trimmedDescription().value_or(QStringLiteral("Keine Beschreibung"))));
  factsLayout->addWidget(
      pieces::statusRow(damage.statusText(), pieces::statusColor(damage.statusColor())));
  QWidget *factsBox = pieces::box(facts);
  factsBox->setMinimumWidth(280);

  auto *panels = row({photo, analysis, factsBox}, 16);
  static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(analysis, 6);
  static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(factsBox, 5);
  layout->addWidget(panels);
  auto *hint = pieces::text(QStringLiteral("Zum Zuklappen erneut auf die Schadenmeldung klicken"),
                            pieces::font(12), tertiary());
  layout->addWidget(hint, 0, Qt::AlignRight);
  return detail;
}

QWidget *DamageManagementView::archiveCard(const QList<UnifiedDocument> &documents) {
  QPointer<DamageManagementView> self(this);
  QWidget *refresh =
      pieces::iconButton(QStringLiteral("arrow.clockwise"),
                         QStringLiteral("Archivierte Schadensdokumente aktualisieren"), [self] {
                           if (self) self->loadArchiveDamages();
                         });
  refresh->setEnabled(!m_isLoadingArchiveDamages);
  auto *trailing =
      row({consoleHeadMeta(damagepage::documentCountText(documents.size())), refresh}, 8);
  auto *body = new QWidget;
  auto *layout = columnOf(body, 12, QMargins(16, 16, 16, 16));
  for (const UnifiedDocument &document : documents)
    layout->addWidget(archiveRow(document));
  if (m_archiveMailError && !m_archiveMailError->trimmed().isEmpty()) {
    auto *banner = new QLabel(QStringLiteral("⚠ ") + *m_archiveMailError);
    banner->setWordWrap(true);
    banner->setFont(pieces::font(12));
    const QColor orange = AppTheme::Colors::orange();
    banner->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,0.1);"
                                         " border-radius: 8px; padding: 10px; margin: 0 4px; }")
                              .arg(orange.name())
                              .arg(orange.red())
                              .arg(orange.green())
                              .arg(orange.blue()));
    layout->addWidget(banner);
  }
  return cardSurface(
      new ConsoleCard(QStringLiteral("ARCHIVIERTE SCHADENSDOKUMENTE"), trailing, body));
}

QWidget *DamageManagementView::archiveRow(const UnifiedDocument &document) {
  QPointer<DamageManagementView> self(this);
  const UnifiedDocument captured = document;
  const bool unfolded = m_expandedArchiveDamageStableID == document.id();
  auto *card = new DamageCardFrame(
      QStringLiteral("Archiviertes Schadensdokument %1 %2")
          .arg(document.vehicleName.value_or(QString()), document.licensePlate.value_or(QString())),
      [self, captured] {
        if (self) self->toggleArchiveExpansion(captured);
      });
  card->setObjectName(QStringLiteral("archiveDocument-%1").arg(document.id()));
  card->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(card, &QWidget::customContextMenuRequested, card, [self, captured, card](QPoint at) {
    QMenu menu(card);
    QAction *mail = menu.addAction(Symbols::icon(QStringLiteral("paperplane"), secondary(), 14),
                                   QStringLiteral("Per E-Mail senden"));
    if (menu.exec(card->mapToGlobal(at)) == mail && self) self->sendArchiveMail(captured);
  });
  auto *layout = columnOf(card, 14, QMargins(12, 12, 12, 12));

  auto *picture =
      new DamagePhotoView(DamagePhotoView::Kind::archiveThumbnail, document.recordID, true,
                          QPointer<DocumentArchiveStore>(m_archive), document, m_network);
  auto *vehicleColumn = new QWidget;
  vehicleColumn->setMinimumWidth(150);
  auto *vehicleLayout = columnOf(vehicleColumn, 4);
  const QString plate = document.licensePlate.value_or(QString());
  vehicleLayout->addWidget(row({pieces::text(document.vehicleName.value_or(QString()),
                                             pieces::font(14, QFont::Medium), primary()),
                                plateOrText(plate, QString())},
                               8, true));
  vehicleLayout->addWidget(pieces::label(QStringLiteral("calendar"),
                                         damagepage::archiveDateText(document), pieces::font(12),
                                         secondary()));
  vehicleLayout->addStretch(1);
  QWidget *analysisLine = pieces::archiveAnalysisLine(pieces::AnalysisValues::of(document));
  analysisLine->setMinimumWidth(130);
  QWidget *cost = pieces::costColumn(pieces::AnalysisValues::of(document), true);
  cost->setMinimumWidth(170);

  auto *statusColumn = new QWidget;
  auto *statusLayout = columnOf(statusColumn, 8);
  statusLayout->addWidget(pieces::capsule(QStringLiteral("Erledigt"), AppTheme::Colors::green()), 0,
                          Qt::AlignRight);
  auto *chevron = new QLabel;
  chevron->setPixmap(
      Symbols::pixmap(unfolded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                      tertiary(), 12, chevron->devicePixelRatioF()));
  statusLayout->addWidget(
      row({pieces::iconButton(QStringLiteral("trash"),
                              QStringLiteral("Archiviertes Schadensdokument löschen"),
                              [self, captured] {
                                if (self) self->requestArchiveDeletion(captured);
                              }),
           chevron},
          12),
      0, Qt::AlignRight);

  auto *collapsed = row({picture, vehicleColumn, pieces::verticalDivider(48), analysisLine,
                         pieces::verticalDivider(48), cost, statusColumn},
                        12);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(vehicleColumn, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(analysisLine, 1);
  static_cast<QHBoxLayout *>(collapsed->layout())->setStretchFactor(cost, 1);
  layout->addWidget(collapsed);

  if (unfolded) {
    auto *detail = new QWidget;
    auto *detailLayout = columnOf(detail, 16);
    detailLayout->addWidget(pieces::horizontalLine());
    auto *photo = new QWidget;
    photo->setFixedWidth(250);
    auto *photoLayout = columnOf(photo, 12);
    photoLayout->addWidget(
        pieces::text(QStringLiteral("Außenschaden"), pieces::font(14, QFont::Medium), primary()));
    auto *preview =
        new DamagePhotoView(DamagePhotoView::Kind::archiveThumbnail, document.recordID, true,
                            QPointer<DocumentArchiveStore>(m_archive), document, m_network);
    preview->setDisplaySize(QSize(250, 170));
    photoLayout->addWidget(preview);
    photoLayout->addStretch(1);
    QWidget *analysis = pieces::box(pieces::analysisPanel(pieces::AnalysisValues::of(document)));
    analysis->setMinimumWidth(280);

    auto *facts = new QWidget;
    auto *factsLayout = columnOf(facts, 12);
    factsLayout->addWidget(
        pieces::text(QStringLiteral("Details"), pieces::font(14, QFont::Medium), primary()));
    const QString name =
        document.vehicleName ? document.vehicleName->trimmed() : QStringLiteral("—");
    const QString plateText =
        document.licensePlate ? document.licensePlate->trimmed() : QStringLiteral("—");
    factsLayout->addWidget(
        pieces::factRow(QStringLiteral("car.fill"), QStringLiteral("Fahrzeug"),
                        name + QStringLiteral(" (") + plateText + QLatin1Char(')')));
    factsLayout->addWidget(pieces::factRow(QStringLiteral("doc.text.fill"), QStringLiteral("Titel"),
                                           QStringLiteral("Außenschaden")));
    factsLayout->addWidget(pieces::factRow(QStringLiteral("calendar"),
                                           QStringLiteral("Archiviert am"),
                                           damagepage::archivedOnText(document)));
    factsLayout->addWidget(pieces::factRow(QStringLiteral("tag.fill"), QStringLiteral("Quelle"),
                                           QStringLiteral("vehicle_documents")));
    const bool pdf =
        document.mimeType && document.mimeType->contains(QLatin1String("pdf"), Qt::CaseInsensitive);
    const QString file = !document.fileName.isEmpty()
                             ? document.fileName
                             : document.mimeType.value_or(QStringLiteral("—"));
    factsLayout->addWidget(
        pieces::factRow(pdf ? QStringLiteral("doc.richtext.fill") : QStringLiteral("photo.fill"),
                        QStringLiteral("Datei"), file));
    factsLayout->addWidget(pieces::statusRow(QStringLiteral("Archiv"), secondary()));
    QWidget *factsBox = pieces::box(facts);
    factsBox->setMinimumWidth(280);
    auto *panels = row({photo, analysis, factsBox}, 16);
    static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(analysis, 6);
    static_cast<QHBoxLayout *>(panels->layout())->setStretchFactor(factsBox, 5);
    detailLayout->addWidget(panels);
    detailLayout->addWidget(
        pieces::text(QStringLiteral("Zum Zuklappen erneut auf den Archiv-Schaden klicken"),
                     pieces::font(12), tertiary()),
        0, Qt::AlignRight);
    layout->addWidget(detail);
    layout->addWidget(pieces::horizontalLine());

    const QString status = document.aiAnalysisStatus.value_or(QString());
    const QString help =
        !document.aiAnalysisStatus
            ? QStringLiteral("Werkstattauftrag vorbereiten (KI noch nicht ausgewertet)")
        : status == QLatin1String("completed")
            ? QStringLiteral("Werkstattauftrag vorbereiten")
            : QStringLiteral("Werkstattauftrag vorbereiten (KI noch nicht abgeschlossen)");
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(
        row({pieces::cardAction(QStringLiteral("Als erledigt markieren"),
                                QStringLiteral("checkmark.circle.fill"), false,
                                QStringLiteral("Bearbeitung im Archiv schließen (rein lokal)"),
                                [self] {
                                  if (self) self->closeArchiveDetail();
                                }),
             spacer,
             pieces::cardAction(QStringLiteral("Werkstattauftrag"), QStringLiteral("arrow.right"),
                                true, help,
                                [self, captured] {
                                  if (self) self->openArchiveDocumentAsReport(captured);
                                })},
            12));
  }
  return card;
}

QWidget *DamageManagementView::fullPage(const DamageManagementItem &damage) {
  QPointer<DamageManagementView> self(this);
  auto *page = new QWidget;
  auto *layout = columnOf(page, 18, QMargins(24, 18, 24, 18));
  auto *back = new TelmokarTextAction(QStringLiteral("‹ Zur Schadenübersicht"), false,
                                      TelmokarTextAction::Tone::secondary, std::nullopt, [self] {
                                        if (self) self->backToList();
                                      });
  back->setAccessibleName(QStringLiteral("Zur Schadenübersicht"));
  layout->addWidget(row({back}, 0, true));

  QWidget *ready = selectedWorkshop() ? new TelmokarStatusBadge(QStringLiteral("Bereit"),
                                                                TelmokarStatus::completed, false)
                                      : nullptr;
  auto *order = new QWidget;
  auto *orderLayout = columnOf(order, 16, QMargins(16, 16, 16, 16));
  orderLayout->addWidget(workshopOrderPanel(damage));
  layout->addWidget(cardSurface(new ConsoleCard(QStringLiteral("WERKSTATTAUFTRAG"), ready, order)));

  const auto values = pieces::AnalysisValues::of(damage);
  auto *analysis = new QWidget;
  auto *analysisLayout = new QHBoxLayout(analysis);
  analysisLayout->setContentsMargins(16, 16, 16, 16);
  analysisLayout->setSpacing(20);
  auto *photo = new QWidget;
  auto *photoLayout = columnOf(photo, 10);
  photoLayout->addWidget(
      pieces::text(QStringLiteral("Schadenfoto"), pieces::font(14, QFont::Medium), primary()));
  photoLayout->addWidget(largePhoto(damage, QSize(280, 190)));
  photoLayout->addStretch(1);
  analysisLayout->addWidget(photo, 0, Qt::AlignTop);
  QWidget *analysisColumn = pieces::fullPageAnalysis(values);
  analysisColumn->setMinimumWidth(260);
  analysisLayout->addWidget(analysisColumn, 1, Qt::AlignTop);
  layout->addWidget(
      cardSurface(new ConsoleCard(QStringLiteral("SCHADENANALYSE UND KOSTENSCHÄTZUNG"),
                                  pieces::analysisCompletedBadge(values), analysis)));
  return page;
}

QWidget *DamageManagementView::workshopOrderPanel(const DamageManagementItem &damage) {
  QPointer<DamageManagementView> self(this);
  auto *panel = new QWidget;
  auto *layout = columnOf(panel, 16);
  auto *head = new QWidget;
  auto *headLayout = columnOf(head, 4);
  headLayout->addWidget(
      pieces::text(damage.vehicleName, pieces::font(14, QFont::Medium), primary()));
  headLayout->addWidget(plateOrText(damage.licensePlate, QStringLiteral("Ohne Kennzeichen")), 0,
                        Qt::AlignLeft);
  headLayout->addWidget(
      pieces::text(QStringLiteral("Schaden zur Prüfung an die Werkstatt übermitteln"),
                   pieces::font(12), secondary()));
  layout->addWidget(head);
  layout->addWidget(pieces::horizontalLine());

  const auto workshop = selectedWorkshop();
  if (!workshop) {
    auto *notice = new QWidget;
    auto *noticeLayout = columnOf(notice, 4);
    noticeLayout->addWidget(pieces::label(QStringLiteral("exclamationmark.triangle.fill"),
                                          QStringLiteral("Keine Werkstatt zugeordnet"),
                                          pieces::font(14, QFont::Medium),
                                          AppTheme::Colors::orange()));
    noticeLayout->addWidget(
        pieces::text(QStringLiteral("Dem Fahrzeug ist keine vorhandene Werkstatt zugeordnet."),
                     pieces::font(11), secondary()));
    auto *assign =
        new TelmokarButton(QStringLiteral("Werkstatt zuweisen"), QStringLiteral("building.2.fill"),
                           TelmokarButton::Kind::primary, [self] {
                             if (self) self->openWorkshopAssignment();
                           });
    assign->setAccessibleName(QStringLiteral("Werkstatt zuweisen"));
    assign->setToolTip(QStringLiteral("Werkstatt für %1 auswählen").arg(damage.vehicleName));
    assign->setEnabled(selectedVehicle().has_value());
    auto *noticeRow = row({notice}, 12);
    static_cast<QHBoxLayout *>(noticeRow->layout())->addStretch(1);
    static_cast<QHBoxLayout *>(noticeRow->layout())->addWidget(assign);
    layout->addWidget(noticeRow);
  } else {
    const auto email = damagepage::workshopEmail(workshop);
    auto *recipient = new QWidget;
    auto *recipientLayout = columnOf(recipient, 8);
    recipientLayout->addWidget(
        pieces::text(workshop->name, pieces::font(14, QFont::Medium), primary()));
    const QString contact =
        workshop->contactPerson ? workshop->contactPerson->trimmed() : QString();
    recipientLayout->addWidget(
        pieces::text(contact.isEmpty() ? QStringLiteral("Nicht hinterlegt") : contact,
                     pieces::font(12), secondary()));
    auto *address = new QLabel(email.value_or(QStringLiteral("Nicht hinterlegt")));
    address->setFont(pieces::font(12));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setStyleSheet(QStringLiteral("color: %1;").arg(secondary().name()));
    recipientLayout->addWidget(address);
    if (!email) {
      const qint64 workshopID = workshop->id;
      auto *complete =
          new TelmokarButton(QStringLiteral("E-Mail ergänzen"), QStringLiteral("pencil"),
                             TelmokarButton::Kind::secondary, [self, workshopID] {
                               if (self && self->m_onEditWorkshop)
                                 self->m_onEditWorkshop(workshopID);
                             });
      complete->setAccessibleName(QStringLiteral("E-Mail ergänzen"));
      recipientLayout->addWidget(complete, 0, Qt::AlignLeft);
    }
    layout->addWidget(recipient);
    layout->addWidget(pieces::horizontalLine());

    auto *message = new QWidget;
    auto *messageLayout = columnOf(message, 8);
    messageLayout->addWidget(
        row({pieces::text(QStringLiteral("NACHRICHT AN DIE WERKSTATT"),
                          pieces::font(11, QFont::DemiBold), secondary()),
             new QWidget,
             pieces::text(QStringLiteral("vor Versand bearbeitbar"), pieces::font(12), tertiary())},
            8));
    auto *editor = new QTextEdit;
    editor->setAccessibleName(QStringLiteral("Nachricht an die Werkstatt"));
    editor->setAcceptRichText(false);
    editor->setPlainText(m_workshopMessage);
    editor->setFont(pieces::font(13));
    editor->setMinimumHeight(220);
    editor->setMaximumHeight(320);
    connect(editor, &QTextEdit::textChanged, this,
            [this, editor] { m_workshopMessage = editor->toPlainText(); });
    m_editor = editor;
    messageLayout->addWidget(editor);
    layout->addWidget(message);

    auto *notes = new QWidget;
    auto *notesLayout = columnOf(notes, 4);
    if (damage.photoPath)
      notesLayout->addWidget(pieces::label(QStringLiteral("photo.fill"),
                                           QStringLiteral("Schadenfoto wird angehängt"),
                                           pieces::font(11), secondary()));
    if (!email)
      notesLayout->addWidget(pieces::label(QStringLiteral("exclamationmark.triangle.fill"),
                                           QStringLiteral("E-Mail-Adresse fehlt"), pieces::font(11),
                                           AppTheme::Colors::orange()));
    auto *send = new TelmokarButton(
        m_isPreparingWorkshopMail ? QStringLiteral("Wird vorbereitet …")
                                  : QStringLiteral("Werkstatt-Mail öffnen"),
        m_isPreparingWorkshopMail ? std::nullopt : std::optional(QStringLiteral("paperplane.fill")),
        TelmokarButton::Kind::primary, [self] {
          if (self) self->sendWorkshopMail();
        });
    send->setAccessibleName(QStringLiteral("Werkstatt-Mail öffnen"));
    send->setEnabled(email.has_value() && !m_isPreparingWorkshopMail);
    auto *footer = row({notes}, 12);
    static_cast<QHBoxLayout *>(footer->layout())->addStretch(1);
    if (m_isPreparingWorkshopMail)
      static_cast<QHBoxLayout *>(footer->layout())->addWidget(new ActivitySpinner(14));
    static_cast<QHBoxLayout *>(footer->layout())->addWidget(send);
    layout->addWidget(footer);
  }
  if (m_workshopMailError) {
    layout->addWidget(pieces::horizontalLine());
    layout->addWidget(pieces::label(QStringLiteral("exclamationmark.circle.fill"),
                                    *m_workshopMailError, pieces::font(11),
                                    AppTheme::Colors::red()));
  }
  return panel;
}
