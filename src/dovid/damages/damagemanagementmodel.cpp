/*
 * Runs the damages page: loads its lists, keeps track of what is selected and unfolded, and
 * carries out the user's actions. Reports and archived documents come from separate stores; a
 * selection may point into either, and the derived getters look it up anew in the current lists.
 * Store changes come in through `changed`, after a check that the selected entry still exists. The
 * coroutines watch m_requests and stop after a wait once it is gone, since members must not be
 * touched then. Loading and preparing flags keep an archive load or a mail from running twice at
 * once.
 */
#include "dovid/damages/damagemanagementmodel.h"

#include "dovid/damages/damagemailattachments.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/damages/damagephotolibrary.h"
#include "dovid/documents/documentarchivestore.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/workshops/workshopstore.h"
#include "platform/networkaccess.h"

#include <QPointer>

using damagepage::Selection;

namespace {

const QString kNoMailProgram = QStringLiteral("Kein E-Mail-Programm gefunden.");
// The reason is appended directly, hence the blank after the colon.
const QString kPhotoNotPrepared =
    QStringLiteral("Das Schadenfoto konnte nicht vorbereitet werden: ");

} // namespace

// Members are initialised in the order of their declaration: m_environment must come before
// m_network, which reads it, and m_network before the stores, which are handed it.
DamageManagementModel::DamageManagementModel(std::optional<qint64> initialVehicleID,
                                             DamagePageEnvironment environment, QObject *parent)
    : QObject(parent), m_initialVehicleID(initialVehicleID), m_environment(std::move(environment)),
      m_network(m_environment.network ? *m_environment.network : platform::sharedNetworkAccess()),
      m_requests(new QObject(this)), m_store(new DamageManagementStore(m_network, this)),
      m_workshops(new WorkshopStore(m_network, this)),
      m_archive(new DocumentArchiveStore(m_network, this)),
      m_vehicleStore(new TripStore(m_network, this)),
      m_photos(new DamagePhotoLibrary(m_network, this)) {
  // The selection is checked before the signal goes on, so a page that redraws on it does not look
  // for an entry that has just vanished.
  connect(m_store, &DamageManagementStore::changed, this, [this] {
    returnToListWhenSelectionIsGone();
    Q_EMIT changed();
  });
  connect(m_workshops, &WorkshopStore::changed, this, &DamageManagementModel::changed);
  connect(m_archive, &DocumentArchiveStore::changed, this, [this] {
    returnToListWhenSelectionIsGone();
    Q_EMIT changed();
  });
  connect(m_vehicleStore, &TripStore::changed, this, &DamageManagementModel::changed);
}

DamageManagementModel::~DamageManagementModel() {
  // The guard goes first: every coroutine of the page returns at its next step, while the
  // stores, whose requests end now, still see a whole model.
  delete m_requests;
  // Deleted here rather than left to QObject's destructor, which removes children only after this
  // class's own members are gone.
  delete m_photos;
  delete m_store;
  delete m_workshops;
  delete m_archive;
}

// The reports are filtered on reading, so the signal alone narrows them. The archive is also
// filtered by its query and is asked again, but only once initialLoad has finished.
void DamageManagementModel::setInitialVehicleID(std::optional<qint64> vehicleID) {
  if (m_initialVehicleID == vehicleID) return;
  m_initialVehicleID = vehicleID;
  Q_EMIT changed();
  if (m_loadedOnce) loadArchiveDamages();
}

// Derived values.

QList<DamageManagementItem> DamageManagementModel::pageDamages() const {
  return damagepage::pageDamages(m_store->damages(), m_initialVehicleID);
}

QList<UnifiedDocument> DamageManagementModel::archiveDamageDocuments() const {
  return damagepage::archiveDamageDocuments(m_archive->documents(), m_initialVehicleID);
}

// The start of a chain: selectedVehicle takes the vehicle id from here, selectedWorkshop takes the
// vehicle from there, and selectedWorkshopEmail takes the workshop. A gap at one step is passed
// down as "none" to the next.
std::optional<DamageManagementItem> DamageManagementModel::selectedDamage() const {
  if (!m_selection) return std::nullopt;
  return damagepage::selectedDamage(*m_selection, pageDamages(), archiveDamageDocuments());
}

std::optional<UnifiedDocument> DamageManagementModel::selectedArchiveDocument() const {
  if (!m_selection) return std::nullopt;
  return damagepage::selectedArchiveDocument(*m_selection, archiveDamageDocuments());
}

std::optional<Vehicle> DamageManagementModel::selectedVehicle() const {
  const auto damage = selectedDamage();
  return damagepage::vehicleByID(m_vehicleStore->vehicles(),
                                 damage ? std::optional<qint64>(damage->vehicleID) : std::nullopt);
}

std::optional<Workshop> DamageManagementModel::selectedWorkshop() const {
  return damagepage::workshopOf(selectedVehicle(), m_workshops->workshops());
}

std::optional<QString> DamageManagementModel::selectedWorkshopEmail() const {
  return damagepage::workshopEmail(selectedWorkshop());
}

bool DamageManagementModel::isRefreshing() const {
  return m_store->isLoading() || m_isLoadingArchiveDamages;
}

// State.

void DamageManagementModel::setWorkshopMessage(const QString &text) {
  // An equal text sends no signal, so a view that writes the text back on workshopMessageChanged
  // does not start a loop.
  if (m_workshopMessage == text) return;
  m_workshopMessage = text;
  Q_EMIT workshopMessageChanged();
}

// Error and unsent mail belong to the entry that was selected before, so they go with it. The
// message is filled after m_selection is set because it is built from the new selection; text
// typed for the old one is replaced.
void DamageManagementModel::setSelection(std::optional<Selection> selection) {
  if (m_selection == selection) return;
  m_selection = std::move(selection);
  m_workshopMailError.reset();
  m_unsentWorkshopMail.reset();
  fillWorkshopMessage();
  Q_EMIT changed();
}

// A selected entry that is no longer listed takes the page back to its lists instead of
// showing another report in its place.
void DamageManagementModel::returnToListWhenSelectionIsGone() {
  if (!m_selection || selectedDamage()) return;
  // While a list loads, a missing entry proves nothing yet. The check is repeated when the load
  // reports its end.
  if (m_store->isLoading() || m_isLoadingArchiveDamages) return;
  setSelection(std::nullopt);
}

void DamageManagementModel::fillWorkshopMessage() {
  // Without a selection the first report stands in, so the lookups have one to work with.
  std::optional<DamageManagementItem> damage = selectedDamage();
  if (!m_selection) {
    const auto reports = pageDamages();
    if (!reports.isEmpty()) damage = reports.first();
  }
  // Reached with a selection that is no longer listed, or with no selection and no reports.
  if (!damage) {
    setWorkshopMessage(QString());
    return;
  }
  // Needs the vehicle and workshop lists; until both are loaded the message is built without a
  // workshop. That is why initialLoad and assignWorkshop fill it again.
  const auto vehicle = damagepage::vehicleByID(m_vehicleStore->vehicles(), damage->vehicleID);
  setWorkshopMessage(damagepage::workshopMessage(
      *damage, damagepage::workshopOf(vehicle, m_workshops->workshops())));
}

// Loading.

QCoro::Task<> DamageManagementModel::initialLoad() {
  QPointer<QObject> guard(m_requests);
  // QCoro tasks start when called, so the four loads run side by side. The waits below only
  // collect them, and their order does not slow the loading down.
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
  // From here on a new vehicle id triggers its own archive query.
  m_loadedOnce = true;
  returnToListWhenSelectionIsGone();
  // Filled only now, as vehicles and workshops are both there to find the workshop to address.
  fillWorkshopMessage();
  Q_EMIT changed();
}

QCoro::Task<> DamageManagementModel::refreshAll() {
  QPointer<QObject> guard(m_requests);
  // What is shown next is fetched anew, once.
  m_photos->reset();
  // Both loads are started before the first wait and so overlap. Vehicles and workshops are not
  // loaded again here.
  auto damages = m_store->loadDamages();
  auto archive = loadArchiveDamages();
  co_await std::move(damages);
  if (!guard) co_return;
  co_await std::move(archive);
}

QCoro::Task<> DamageManagementModel::loadArchiveDamages() {
  // A second call during a load returns at once without waiting for the running one, so its caller
  // may go on before the documents are there.
  if (m_isLoadingArchiveDamages) co_return;
  QPointer<QObject> guard(m_requests);
  m_isLoadingArchiveDamages = true;
  Q_EMIT loadingChanged();
  QList<std::pair<QString, QString>> query{{QStringLiteral("limit"), QStringLiteral("200")}};
  // For vehicle 7 the query holds limit=200 and vehicle_id=7; without a vehicle only the limit.
  if (m_initialVehicleID)
    query.append({QStringLiteral("vehicle_id"), QString::number(*m_initialVehicleID)});
  // When no address can be built, nothing is fetched, but the flag is still lowered below.
  if (const auto url = DocumentArchiveStore::documentsURL(query)) {
    const DocumentFetchResult result = co_await m_archive->fetchDocuments(*url);
    // Tested before m_archive is used again, as the model may have been destroyed during the
    // fetch.
    if (!guard || result.ownerGone) co_return;
    // A failed query keeps the documents of the last successful one and shows nothing.
    if (result.documents) m_archive->setDocuments(*result.documents);
  }
  // Must be lowered before the next call, which does nothing while this flag is set.
  m_isLoadingArchiveDamages = false;
  returnToListWhenSelectionIsGone();
  Q_EMIT changed();
}

// Actions.

void DamageManagementModel::toggleExpansion(qint64 damageID) {
  // At most one report is unfolded: with 5 open, toggling 5 folds it and toggling 8 moves on to 8.
  m_expandedDamageID = m_expandedDamageID == damageID ? std::nullopt : std::optional(damageID);
  Q_EMIT changed();
}

void DamageManagementModel::openFullPage(const DamageManagementItem &damage) {
  setSelection(Selection::ofReport(damage.id));
}

void DamageManagementModel::backToList() {
  setSelection(std::nullopt);
}

// Clears the failure of the action before, so an old reason does not stand beside a new attempt.
// Without one there is nothing to redraw and no signal.
void DamageManagementModel::beginAction() {
  if (!m_actionFailure) return;
  m_actionFailure.reset();
  Q_EMIT changed();
}

// Has to be called right after the store's answer, while the store's error still belongs to this
// action. A fixed sentence stands in when the store gives no reason.
void DamageManagementModel::noteActionResult(qint64 damageID, bool succeeded) {
  if (succeeded) return;
  // The store keeps only one error for the whole list; the row the user acted on keeps its own.
  m_actionFailure = ActionFailure{damageID, m_store->errorMessage().value_or(QStringLiteral(
                                                "Die Änderung ist fehlgeschlagen."))};
  Q_EMIT changed();
}

// The report is taken by value: the coroutine outlives the call, and a reference into a list could
// dangle after the wait.
QCoro::Task<bool> DamageManagementModel::markAsDone(DamageManagementItem damage) {
  QPointer<QObject> guard(m_requests);
  beginAction();
  // The store announces the change, so the sidebar's open-damage mark follows.
  const QString repaired = QStringLiteral("repaired");
  const bool changedStatus = co_await m_store->updateStatus(damage.id, repaired);
  // False here means only that the page is gone; the service may have stored the change all the
  // same.
  if (!guard) co_return false;
  noteActionResult(damage.id, changedStatus);
  co_return changedStatus;
}

QCoro::Task<> DamageManagementModel::deleteDamage(DamageManagementItem damage) {
  QPointer<QObject> guard(m_requests);
  beginAction();
  // The store announces a successful deletion, so the sidebar's open-damage mark follows.
  const bool deleted = co_await m_store->deleteDamage(damage.id);
  if (!guard) co_return;
  noteActionResult(damage.id, deleted);
  // Compared after the wait, so a user who has meanwhile opened another report stays on it.
  if (deleted && m_selection == Selection::ofReport(damage.id)) setSelection(std::nullopt);
}

// Keyed by the document's id() and kept apart from the unfolded report, so one of each can be open
// at the same time.
void DamageManagementModel::toggleArchiveExpansion(const UnifiedDocument &document) {
  m_expandedArchiveDamageStableID = m_expandedArchiveDamageStableID == document.id()
                                        ? std::nullopt
                                        : std::optional(document.id());
  Q_EMIT changed();
}

void DamageManagementModel::closeArchiveDetail() {
  m_expandedArchiveDamageStableID.reset();
  m_expandedDamageID.reset();
  Q_EMIT changed();
}

void DamageManagementModel::openArchiveDocumentAsReport(const UnifiedDocument &document) {
  setSelection(Selection::ofArchive(document));
}

QCoro::Task<> DamageManagementModel::deleteArchiveDocument(UnifiedDocument document) {
  QPointer<QObject> guard(m_requests);
  const bool deleted = co_await m_archive->deleteVehicleDocument(document);
  if (!guard) co_return;
  if (deleted) {
    // Only marks that point to the deleted document are removed; another unfolded or selected
    // entry stays as it is.
    if (m_expandedArchiveDamageStableID == document.id()) m_expandedArchiveDamageStableID.reset();
    if (const auto selected = selectedArchiveDocument();
        selected && selected->id() == document.id())
      setSelection(std::nullopt);
    // Fetches the list anew after the deletion. If an archive load is already running, this
    // returns at once.
    co_await loadArchiveDamages();
    if (!guard) co_return;
  }
  // Also reached after a failed deletion, so the page is redrawn in both cases.
  Q_EMIT changed();
}

QCoro::Task<bool> DamageManagementModel::assignWorkshop(Workshop workshop, Vehicle vehicle) {
  QPointer<QObject> guard(m_requests);
  // The workshop is sent a whole set of vehicle ids, not just the new one; the set is worked out
  // from the vehicles known at this moment.
  const QSet<qint64> ids =
      damagepage::assignmentVehicleIDs(workshop, m_vehicleStore->vehicles(), vehicle.id);
  const bool stored = co_await m_workshops->assignVehicles(workshop.id, ids);
  if (!guard || !stored) co_return false;
  // The workshop of a vehicle is looked up from the vehicle's data, so the vehicles must be loaded
  // again before the message is filled.
  co_await m_vehicleStore->load();
  // Still true: the assignment was stored before the page went away.
  if (!guard) co_return true;
  m_workshopMailError.reset();
  fillWorkshopMessage();
  Q_EMIT changed();
  co_return true;
}

// The mails.

bool DamageManagementModel::compose(const MailDraft &draft) {
  return m_environment.composeMail ? m_environment.composeMail(draft)
                                   : composeWithDesktopMail(draft);
}

// Copies the selected report and builds the draft before waiting for the photo, so a changed
// selection or further typing does not alter the mail under way. An empty attachment result sends
// the mail without a file; a problem stops it.
QCoro::Task<> DamageManagementModel::sendWorkshopMail() {
  const auto damage = selectedDamage();
  if (!damage || m_isPreparingWorkshopMail) co_return;
  QPointer<QObject> guard(m_requests);
  // Missing and rejected addresses both come back as none and lead to the same message.
  const auto recipient = safeRecipient(selectedWorkshopEmail());
  if (!recipient) {
    m_workshopMailError = QStringLiteral("Die Werkstatt hat keine E-Mail-Adresse.");
    Q_EMIT changed();
    co_return;
  }
  // Blocks a second call while the photo loads. While the model lives, each way out after this
  // line must lower it again, or no further workshop mail could be prepared.
  m_isPreparingWorkshopMail = true;
  m_workshopMailError.reset();
  m_unsentWorkshopMail.reset();
  Q_EMIT changed();
  MailDraft draft{recipient, damagepage::workshopMailSubject(*damage), m_workshopMessage, {}};
  if (damage->photoPath) {
    const MailAttachment attachment = co_await damagemail::prepareDamagePhotoAttachment(
        m_network, m_archive, *damage, archiveDamageDocuments(), m_requests);
    if (!guard) co_return;
    // Ends before compose, so no draft is handed over and none is kept as unsent.
    if (attachment.problem) {
      m_workshopMailError = kPhotoNotPrepared + *attachment.problem;
      m_isPreparingWorkshopMail = false;
      Q_EMIT changed();
      co_return;
    }
    draft.attachmentPath = attachment.path;
  }
  if (!compose(draft)) {
    m_workshopMailError = kNoMailProgram;
    m_unsentWorkshopMail = draft; // shown with "Text kopieren", so the prepared text is not lost
  }
  m_isPreparingWorkshopMail = false;
  Q_EMIT changed();
}

// Unlike the workshop mail, this one goes out even without a recipient, which the user can then
// add. It has a flag and an error of its own, so both mails can be in preparation at once.
QCoro::Task<> DamageManagementModel::sendArchiveMail(UnifiedDocument document) {
  if (m_isPreparingArchiveMail) co_return;
  QPointer<QObject> guard(m_requests);
  m_isPreparingArchiveMail = true;
  m_archiveMailError.reset();
  Q_EMIT changed();
  MailDraft draft{
      {}, damagepage::archiveMailSubject(document), damagepage::archiveMailBody(document), {}};
  const MailAttachment attachment =
      co_await damagemail::prepareArchiveAttachment(m_archive, document, m_requests);
  if (!guard) co_return;
  if (attachment.problem) {
    m_archiveMailError = kPhotoNotPrepared + *attachment.problem;
  } else {
    draft.attachmentPath = attachment.path;
    // Looked up after the download, so a workshop assigned in the meantime is used. The vehicle is
    // the document's own, not that of the selection.
    const auto vehicle = damagepage::vehicleByID(m_vehicleStore->vehicles(), document.vehicleID);
    draft.recipient = safeRecipient(
        damagepage::workshopEmail(damagepage::workshopOf(vehicle, m_workshops->workshops())));
    if (!compose(draft)) m_archiveMailError = kNoMailProgram;
  }
  // Reached after success, a failed preparation and a missing mail program alike, so the action
  // becomes available again.
  m_isPreparingArchiveMail = false;
  Q_EMIT changed();
}
