/*
 * Runs the vehicles page, which shows the fleet table, one open vehicle with its tabs, or a
 * placeholder. Methods change a piece of state and call render(), which derives the pane from the
 * selected id and the store's list and then brings header, overview and vehicle pane in line. The
 * page owns its vehicle, energy and damage stores; the reminder store is handed in, and the plan
 * stores are shared. Coroutines that use the page after a wait first check m_lifetime, since the
 * page may have closed meanwhile. One sheet and one removal question can be open at a time.
 */
#include "dovid/vehicles/vehiclesview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/emptystate.h"
#include "designkit/fleetsearchfield.h"
#include "designkit/pageheader.h"
#include "designkit/toast.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/duedates/inspectionrecording.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicles/documentrules.h"
#include "dovid/vehicles/fleetoverview.h"
#include "dovid/vehicles/fleettablemodel.h"
#include "dovid/vehicles/fleettableview.h"
#include "dovid/vehicles/vehicledetailpane.h"
#include "dovid/vehicles/vehiclesectioncontent.h"
#include "platform/appnotifications.h"
#include "platform/atomicfile.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// The scroll area takes ownership of `content`, and the caller's layout takes the scroll area.
QScrollArea *pageScroll(QWidget *content, const QString &name) {
  auto *scroll = new QScrollArea;
  scroll->setObjectName(name);
  scroll->setAccessibleName(QStringLiteral("Fahrzeuge"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content is resized with the viewport, so it follows the page's width. As the horizontal
  // bar is off, anything that cannot shrink to that width is cut off.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The second selector reaches the content, which sits inside the viewport and so two levels
  // below the scroll area. With both levels transparent the page's own background shows through.
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setWidget(content);
  return scroll;
}

} // namespace

// With an initial vehicle the page starts as resolving, so render() shows a blank pane instead of
// a brief overview until loadFleetData() has looked for that vehicle. The flag is read from
// m_inputs because the parameter has already been moved from; m_inputs must therefore be declared
// before it.
VehiclesView::VehiclesView(VehiclesViewInputs inputs, ReminderStore &reminderStore,
                           QNetworkAccessManager &network, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_reminderStore(reminderStore),
      m_store(new VehicleStore(network, this)), m_energyStore(new EnergyEventStore(network, this)),
      m_damageStore(new DamageManagementStore(network, this)), m_model(new FleetTableModel(this)),
      m_isResolvingInitialVehicle(m_inputs.initialVehicleID.has_value()), m_network(network) {
  setObjectName(QStringLiteral("vehiclesPage"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::pageBackground());
  setPalette(palette);

  m_model->setClock(m_inputs.clock);
  // The service column leads with the note of the plan that drives the next service.
  m_model->setNoteProvider([](const Vehicle &vehicle) {
    return ServicePlanNoteStore::shared().noteForVehicle(vehicle);
  });
  connect(&ServicePlanNoteStore::shared(), &ServicePlanNoteStore::notesChanged, m_model,
          &FleetTableModel::refreshTexts);
  // The model starts with what the stores hold now. The reminder store comes from outside and may
  // have been loaded already, in which case no signal would follow.
  m_model->setVehicles(m_store->vehicles());
  m_model->setReminderPreviews(m_reminderStore.vehicles());

  m_column = columnLayout(this, 0);
  // Has to come before the panes are added, because both go into the same column and the header
  // belongs on top.
  buildHeader();

  auto *panesHost = new QWidget;
  m_panes = new QStackedLayout(panesHost);
  m_blankPane = new QWidget;
  m_overviewPane = buildOverviewPane();
  m_vehiclePane = buildVehiclePane();
  m_placeholderPane = new QWidget;
  new QVBoxLayout(m_placeholderPane);
  // All four panes exist from the start, and render() only switches between them. The
  // placeholder's text and a tab's content are made when they are first needed.
  for (QWidget *pane : {m_blankPane, m_overviewPane, m_vehiclePane, m_placeholderPane})
    m_panes->addWidget(pane);
  m_column->addWidget(panesHost, 1);

  // The model gets the new list before render(), since render() also syncs the overview card that
  // shows the model.
  connect(m_store, &VehicleStore::vehiclesChanged, this, [this] {
    m_model->setVehicles(m_store->vehicles());
    ServicePlanNoteStore::shared().refresh(m_store->vehicles());
    render();
  });
  connect(m_store, &VehicleStore::searchTextChanged, this,
          [this] { m_model->setSearchText(m_store->searchText()); });
  connect(m_store, &VehicleStore::isLoadingChanged, this, &VehiclesView::render);
  connect(m_store, &VehicleStore::errorMessageChanged, this, &VehiclesView::render);
  connect(&m_reminderStore, &ReminderStore::vehiclesChanged, this, [this] {
    m_model->setReminderPreviews(m_reminderStore.vehicles());
    render();
  });
  connect(&m_reminderStore, &ReminderStore::errorMessageChanged, this, &VehiclesView::render);
  // A change of the displayed rows cannot change the pane, so syncing the overview is enough here.
  connect(m_model, &FleetTableModel::displayedChanged, this, &VehiclesView::syncOverview);
  render();
  // render() copies the header's search text only when it enters the overview from another pane.
  // This covers a page whose pane was the overview from the beginning.
  if (m_pane == Pane::overview) syncSearchFromHeader();
}

// Both dialogs have the page as parent, so the base class would delete them as well, but only
// after the page's members are gone. Here the members still exist while the dialogs are torn down.
VehiclesView::~VehiclesView() {
  // A sheet is a window of its own: it goes with the page.
  if (m_openSheet) delete m_openSheet.data();
  if (m_removalConfirmation) delete m_removalConfirmation.data();
}

// ---- State ---------------------------------------------------------------------------

void VehiclesView::setSelectedVehicleID(std::optional<qint64> vehicleID) {
  if (vehicleID == m_selectedVehicleID) return;
  m_selectedVehicleID = vehicleID;
  render();
}

// Looks the id up in the store's list on each call, so the answer follows reloads. It is empty
// both when nothing is selected and when the selected id is not in the list; render() tells the
// two apart by looking at m_selectedVehicleID.
std::optional<Vehicle> VehiclesView::selectedVehicle() const {
  if (!m_selectedVehicleID) return std::nullopt;
  for (const Vehicle &vehicle : m_store->vehicles())
    if (vehicle.id == *m_selectedVehicleID) return vehicle;
  return std::nullopt;
}

void VehiclesView::selectRecordSection(VehicleRecordSection section) {
  if (section == m_selectedRecordSection) return;
  m_selectedRecordSection = section;
  // The tab is part of the content's key, so render() replaces the tab's content if a vehicle is
  // open. Without one the choice is just kept for the next vehicle.
  render();
}

FleetChip VehiclesView::overviewFilter() const {
  return m_model->chip();
}

void VehiclesView::toggleOverviewFilter(FleetChip chip) {
  m_model->setChip(fleetchip::toggled(m_model->chip(), chip));
  // Called directly so that the chips follow the new filter even if the model reports no change of
  // its rows.
  syncOverview();
}

// Copies the rows in the order the model displays them now, not the store's full list.
QList<Vehicle> VehiclesView::displayedVehicles() const {
  QList<Vehicle> vehicles;
  for (int row = 0; row < m_model->displayedCount(); ++row)
    vehicles.append(m_model->vehicleAt(row));
  return vehicles;
}

std::optional<VehicleReminderPreview> VehiclesView::reminderPreview(qint64 vehicleID) const {
  for (const VehicleReminderPreview &preview : m_reminderStore.vehicles())
    if (preview.vehicleID == vehicleID) return preview;
  return std::nullopt;
}

void VehiclesView::applyInitialDestination() {
  m_selectedRecordSection = vehiclerecordsection::forDestination(m_inputs.initialDestination);
}

// Opens the vehicle at once if the list already holds it. Otherwise the id is just remembered:
// with an empty list and id 7, nothing changes now, and a first load that is still running opens
// vehicle 7 when it ends.
void VehiclesView::setInitialVehicleID(std::optional<qint64> vehicleID) {
  // The same id again does nothing, so a repeated request does not pull the user back from where
  // they have gone since.
  if (vehicleID == m_inputs.initialVehicleID) return;
  m_inputs.initialVehicleID = vehicleID;
  if (!vehicleID) return;
  for (const Vehicle &vehicle : m_store->vehicles()) {
    if (vehicle.id != *vehicleID) continue;
    applyInitialDestination();
    m_selectedVehicleID = vehicle.id;
    render();
    return;
  }
}

QStringList VehiclesView::existingPlates() const {
  QStringList plates;
  for (const Vehicle &vehicle : m_store->vehicles())
    plates.append(vehicle.licensePlate);
  return plates;
}

// ---- Loads ---------------------------------------------------------------------------

void VehiclesView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The exchange returns the old value and stores true, so only the first showing loads the data;
  // hiding and showing the page again does not.
  if (std::exchange(m_appeared, true)) return;
  ServicePlanNoteStore::shared().refresh(m_store->vehicles());
  // The returned task is dropped on purpose: a QCoro task starts running at once and goes on
  // without its handle.
  loadFleetData();
}

QCoro::Task<> VehiclesView::refreshVehiclesAndReminders() {
  // m_lifetime is a member and dies with the page, which clears this pointer. The coroutine's
  // frame can outlive the page, so the pointer is kept in the frame and tested after the waits.
  QPointer<QObject> alive(&m_lifetime);
  // Both loads are started before the first wait, so they run side by side. The two waits below
  // only collect them, and the announcement goes out after both have ended.
  QCoro::Task<> vehicles = m_store->loadVehicles();
  QCoro::Task<> reminders = m_reminderStore.load();
  co_await std::move(vehicles);
  co_await std::move(reminders);
  if (!alive) co_return;
  announceVehicleListChange();
  if (m_selectedVehicleID && !selectedVehicle()) {
    // The open vehicle vanished: back to the overview.
    m_selectedVehicleID.reset();
    render();
  }
}

QCoro::Task<> VehiclesView::loadFleetData() {
  QPointer<QObject> alive(&m_lifetime);
  QCoro::Task<> refresh = refreshVehiclesAndReminders();
  QCoro::Task<> damages = m_damageStore->loadDamages(); // both run at once
  co_await std::move(refresh);
  // Tested after each wait, because the page can close during either one and the lines below use
  // its members.
  if (!alive) co_return;
  co_await std::move(damages);
  if (!alive) co_return;
  // The requested vehicle is looked for only after vehicles, reminders and damages have all
  // finished loading. The tab is set before the render, so the vehicle opens on the requested one
  // straight away.
  if (m_inputs.initialVehicleID) {
    for (const Vehicle &vehicle : m_store->vehicles()) {
      if (vehicle.id != *m_inputs.initialVehicleID) continue;
      applyInitialDestination();
      m_selectedVehicleID = vehicle.id;
      break;
    }
  }
  // Cleared whether or not the vehicle was found. If it stayed set, an unknown id would leave the
  // page on the blank pane.
  m_isResolvingInitialVehicle = false;
  render();
}

void VehiclesView::startManualRefresh() {
  refreshVehiclesAndReminders();
}

void VehiclesView::announceVehicleListChange() {
  AppNotifications::instance().post(notifications::kVehicleListDataChanged);
}

// The page is drawn with its new selection before the rest of the program hears of the change.
void VehiclesView::reselectAndAnnounce(qint64 vehicleID) {
  m_selectedVehicleID = vehicleID;
  render();
  announceVehicleListChange();
}

// ---- Sheets and their callbacks --------------------------------------------------------

void VehiclesView::openSheet(VehicleSheet sheet, std::optional<Vehicle> vehicle) {
  // A request made while a sheet is open is dropped, not queued.
  if (m_openSheet || !vehicleSheetAvailable(sheet)) return;
  presentSheet(makeVehicleSheet(*this, sheet, vehicle, this), sheet);
}

void VehiclesView::openPlanEditor(const Vehicle &vehicle, const ServicePlanItem &plan) {
  if (m_openSheet) return;
  presentSheet(makeServicePlanEditor(*this, vehicle, plan, this), VehicleSheet::servicePlanEditor);
}

void VehiclesView::presentSheet(QDialog *dialog, VehicleSheet sheet) {
  // makeVehicleSheet answers nullptr for a missing vehicle or an unknown sheet; nothing is opened
  // and the page's state stays as it was.
  if (!dialog) return;
  // Set before the dialog opens, so that a further request is turned away from this point on.
  m_openSheet = dialog;
  m_openSheetKind = sheet;
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QDialog::finished, this, [this, dialog] {
    // Only the dialog that is still the current one clears the state; a late signal from an
    // earlier dialog must not make a newer sheet look closed.
    if (m_openSheet == dialog) {
      m_openSheet = nullptr;
      m_openSheetKind.reset();
    }
    // The dialog is still sending its signal here, so it may only be deleted once control is back
    // in the event loop.
    dialog->deleteLater();
  });
  // open() returns at once and runs no event loop of its own, unlike exec(); the result comes
  // through the finished signal.
  dialog->open();
}

QCoro::Task<bool> VehiclesView::saveVehicleEdits(Vehicle vehicle,
                                                 VehicleStore::VehicleBodyOverCurrent body) {
  QPointer<QObject> alive(&m_lifetime);
  const bool saved = co_await m_store->updateVehicle(vehicle.id, std::move(body));
  // After a failure the page is left as it was. The answer goes back to the sheet in either case,
  // even if the page has gone.
  if (alive && saved) reselectAndAnnounce(vehicle.id);
  co_return saved;
}

QCoro::Task<bool> VehiclesView::uploadVehicleImage(Vehicle vehicle, QByteArray jpegBytes) {
  // No lifetime check is needed, because no member is used after the wait; the same holds for the
  // other methods that only pass the store's answer on.
  co_return co_await m_store->uploadVehicleImage(vehicle.id, std::move(jpegBytes));
}

QCoro::Task<bool> VehiclesView::deleteVehicleImage(Vehicle vehicle) {
  co_return co_await m_store->deleteVehicleImage(vehicle.id);
}

QCoro::Task<bool> VehiclesView::saveInspectionEdit(Vehicle vehicle,
                                                   VehicleStore::VehicleBodyOverCurrent body) {
  co_return co_await saveVehicleEdits(std::move(vehicle), std::move(body));
}

QCoro::Task<bool> VehiclesView::saveTireRecord(Vehicle vehicle, QJsonObject body) {
  co_return co_await m_store->createTireRecord(vehicle.id, std::move(body));
}

QCoro::Task<bool> VehiclesView::saveLeasingEdit(Vehicle vehicle,
                                                VehicleStore::VehicleBodyOverCurrent body) {
  QPointer<QObject> alive(&m_lifetime);
  const bool saved = co_await m_store->updateVehicle(vehicle.id, std::move(body));
  // A closed page ends the work here, but a save that succeeded is still reported as one.
  if (!alive || !saved) co_return saved;
  m_selectedVehicleID = vehicle.id;
  render();
  // reselectAndAnnounce() is not used here because the announcement has to wait until the list has
  // been loaded again; otherwise listeners would hear of the change too early.
  co_await m_store->loadVehicles();
  if (alive) announceVehicleListChange();
  co_return saved;
}

QCoro::Task<TUVCompletionResult> VehiclesView::completeInspection(Vehicle vehicle,
                                                                  TUVCompletionInput input) {
  // This method is not a coroutine: it returns the task of recordInspection, and its parameters
  // end with the return. That is why the callback captures the id by value.
  const qint64 id = vehicle.id;
  return recordInspection(*m_store, &m_lifetime, this, id, std::move(input),
                          [this, id] { reselectAndAnnounce(id); });
}

QCoro::Task<> VehiclesView::reloadAfterCSVImport() {
  QPointer<QObject> alive(&m_lifetime);
  co_await m_store->loadVehicles();
  if (alive) announceVehicleListChange();
}

QCoro::Task<VehicleCreateOutcome> VehiclesView::createVehicle(QJsonObject body) {
  QPointer<QObject> alive(&m_lifetime);
  const std::optional<qint64> id = co_await m_store->createVehicle(std::move(body));
  const QString failed = QStringLiteral("Das Fahrzeug konnte nicht angelegt werden.");
  // The store belongs to the page and is gone with it, so its error text cannot be read. The
  // creation itself may still have succeeded and is reported by the id alone.
  if (!alive)
    co_return id ? VehicleCreateOutcome::success(*id) : VehicleCreateOutcome::failure(failed);
  if (!id) co_return VehicleCreateOutcome::failure(m_store->errorMessage().value_or(failed));
  // The new vehicle is selected first, since the lookup below goes through the selection.
  reselectAndAnnounce(*id);
  // Empty if the store's list does not hold the new vehicle, and then no QR-code sheet follows.
  // After the 350 ms openSheet() also drops the request if another sheet is still open.
  if (const std::optional<Vehicle> created = selectedVehicle()) {
    // The QR-code sheet follows once the new-vehicle sheet has gone. The page is the timer's
    // context: a page closed meanwhile opens nothing.
    QTimer::singleShot(350, this,
                       [this, vehicle = *created] { openSheet(VehicleSheet::qrCode, vehicle); });
  }
  co_return VehicleCreateOutcome::success(*id);
}

QCoro::Task<bool> VehiclesView::saveServiceEntry(Vehicle vehicle, QJsonObject body) {
  const std::optional<qint64> id =
      co_await m_store->createServiceRecord(vehicle.id, std::move(body));
  // The sheet needs only yes or no, so the new record's id is reduced to whether there is one.
  co_return id.has_value();
}

QCoro::Task<> VehiclesView::reloadServiceHistory(Vehicle vehicle) {
  co_await m_store->loadServiceHistory(vehicle.id);
}

QCoro::Task<bool> VehiclesView::deleteServiceRecord(Vehicle vehicle, qint64 serviceRecordID) {
  // The store takes the record's id first and the vehicle's id second. Both are plain integers, so
  // swapping them would still compile.
  co_return co_await m_store->deleteServiceRecord(serviceRecordID, vehicle.id);
}

// ---- Documents -----------------------------------------------------------------------

QCoro::Task<> VehiclesView::openDocument(VehicleDocumentDisplayItem item) {
  QPointer<QObject> alive(&m_lifetime);
  std::optional<QByteArray> bytes;
  // The item's source decides which download its id belongs to; the same number under another
  // source would ask for a different document.
  switch (item.source) {
  case VehicleDocumentSource::serviceReceipt:
    bytes = co_await m_store->downloadServiceReceipt(item.originalID);
    break;
  case VehicleDocumentSource::inspectionReport:
    bytes = co_await m_store->downloadServiceInspectionReport(item.originalID);
    break;
  case VehicleDocumentSource::energyReceipt:
    bytes = co_await m_store->downloadEnergyReceipt(item.originalID);
    break;
  case VehicleDocumentSource::damagePhoto:
    bytes = co_await m_store->downloadDamagePhoto(item.originalID);
    break;
  case VehicleDocumentSource::freeDocument:
    bytes = co_await m_store->downloadVehicleDocument(item.originalID);
    break;
  case VehicleDocumentSource::legacyInspectionReport:
    bytes = co_await m_store->downloadLegacyInspectionReportFile(item.originalID);
    break;
  }
  // Everything below shows toasts on the page or reads its store, so a closed page ends here and
  // the downloaded bytes are dropped.
  if (!alive) co_return;
  const QString failed = QStringLiteral("Das Dokument konnte nicht geöffnet werden.");
  if (!bytes) {
    postAppToast(this,
                 m_store->documentErrorMessage().value_or(
                     QStringLiteral("Das Dokument konnte nicht geladen werden.")),
                 AppToastStyle::error);
    co_return;
  }
  // Worked out from the item and the bytes before anything is written, because the extension
  // becomes part of the file name. Without one no file is created.
  const std::optional<QString> extension = documentFileExtension(item, *bytes);
  if (!extension) {
    postAppToast(this, QStringLiteral("Der Dateityp konnte nicht bestimmt werden."),
                 AppToastStyle::error);
    co_return;
  }
  // Our own folder in the private per-user base, never the shared temporary directory.
  const std::expected<QString, QString> path = platform::writePrivateFile(
      QStringLiteral("TELMOKAR-Dokumente"), documentTempFileName(item, *extension), *bytes);
  if (!path) {
    postAppToast(this, failed, AppToastStyle::error);
    co_return;
  }
  const QUrl url = QUrl::fromLocalFile(*path);
  // An opener set on the page takes the place of the desktop's. Either way a true answer means
  // only that the file was handed over.
  const bool opened = m_openFile ? m_openFile(url) : QDesktopServices::openUrl(url);
  if (!opened) postAppToast(this, failed, AppToastStyle::error);
}

QCoro::Task<VehiclesView::DocumentAnalysisResult> VehiclesView::analyzeDocument(Vehicle vehicle,
                                                                                QByteArray bytes,
                                                                                QString fileName,
                                                                                QString mimeType) {
  QPointer<QObject> alive(&m_lifetime);
  std::optional<VehicleDocumentAnalysis> analysis = co_await m_store->analyzeVehicleDocument(
      vehicle.id, std::move(bytes), std::move(fileName), std::move(mimeType));
  // A finished analysis is returned without asking for the page, as no member is needed for it.
  // Only the failure text below depends on the store, and with a closed page the generic text
  // stands in.
  if (analysis) co_return DocumentAnalysisResult{std::move(analysis), QString()};
  const QString fallback =
      QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden.");
  if (!alive) co_return DocumentAnalysisResult{std::nullopt, fallback};
  co_return DocumentAnalysisResult{
      std::nullopt, m_store->vehicleDocumentAnalysisErrorMessage().value_or(fallback)};
}

QCoro::Task<bool> VehiclesView::uploadDocument(Vehicle vehicle, VehicleDocumentCategory category,
                                               QString title, std::optional<QDate> documentDate,
                                               std::optional<QDate> validUntil, QByteArray bytes,
                                               QString fileName, QString mimeType) {
  // The service gets days as text with leading zeros: month 3, day 5 ends in "03-05". A missing
  // day stays missing and does not become an empty text.
  const auto serverDay = [](const std::optional<QDate> &day) -> std::optional<QString> {
    if (!day) return std::nullopt;
    return day->toString(QStringLiteral("yyyy-MM-dd"));
  };
  co_return co_await m_store->uploadVehicleDocument(
      vehicle.id, category, std::move(title), serverDay(documentDate), serverDay(validUntil),
      std::move(bytes), std::move(fileName), std::move(mimeType));
}

QCoro::Task<> VehiclesView::deleteDocument(VehicleDocumentDisplayItem item, qint64 vehicleID) {
  // Only free documents that allow it are ever deleted here.
  if (item.source != VehicleDocumentSource::freeDocument || !item.canDelete) co_return;
  // `item` and `vehicleID` are values in the coroutine's frame; the page is the one thing used
  // after the wait that may have gone.
  QPointer<QObject> alive(&m_lifetime);
  const bool deleted = co_await m_store->deleteVehicleDocument(item.originalID, vehicleID);
  if (!alive) co_return;
  if (deleted)
    postAppToast(this, QStringLiteral("Dokument gelöscht"), AppToastStyle::success);
  else
    postAppToast(this,
                 m_store->documentErrorMessage().value_or(
                     QStringLiteral("Das Dokument konnte nicht gelöscht werden.")),
                 AppToastStyle::error);
}

// ---- Removal -------------------------------------------------------------------------

void VehiclesView::askToDeleteVehicle(const Vehicle &vehicle) {
  // A second request while the question is open is ignored, so one vehicle's question is never
  // replaced by another's.
  if (m_removalConfirmation) return;
  auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Fahrzeug löschen?"),
                              vehicle.name + QStringLiteral(" – ") + vehicle.licensePlate +
                                  QStringLiteral(" wird aus dem aktiven Fuhrpark entfernt. "
                                                 "Vorhandene Fahrten und Historien bleiben "
                                                 "erhalten."),
                              QMessageBox::NoButton, this);
  box->setAccessibleName(QStringLiteral("Fahrzeug löschen?"));
  QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  QPushButton *remove =
      box->addButton(QStringLiteral("Fahrzeug löschen"), QMessageBox::DestructiveRole);
  // Enter and Escape both lead to the cancel button, so deleting takes a deliberate click on the
  // other one.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  m_removalConfirmation = box;
  // The vehicle is captured by value because the box stays open after this method has returned.
  // Whichever way the box closes, only the remove button counts as a yes.
  connect(box, &QMessageBox::finished, this, [this, box, remove, vehicle] {
    const bool confirmed = box->clickedButton() == remove;
    m_removalConfirmation = nullptr;
    box->deleteLater();
    if (confirmed) deleteVehicle(vehicle);
  });
  box->open();
}

QCoro::Task<> VehiclesView::deleteVehicle(Vehicle vehicle) {
  // One removal at a time: a second call ends here until the first has finished and reset the
  // flag.
  if (m_isDeletingVehicle) co_return;
  QPointer<QObject> alive(&m_lifetime);
  m_isDeletingVehicle = true;
  render();
  const bool deleted = co_await m_store->deleteVehicle(vehicle.id);
  if (!alive) co_return;
  if (deleted) {
    const QList<Vehicle> &vehicles = m_store->vehicles();
    // The first vehicle left in the store's list is opened next. If 4 and 9 were listed and 4 is
    // deleted, 9 opens; with no vehicle left the selection is empty and render() goes to the
    // overview.
    m_selectedVehicleID =
        vehicles.isEmpty() ? std::nullopt : std::optional<qint64>(vehicles.first().id);
    announceVehicleListChange();
    postAppToast(this, QStringLiteral("Fahrzeug aus dem Fuhrpark entfernt"),
                 AppToastStyle::success);
  } else {
    postAppToast(this,
                 m_store->errorMessage().value_or(
                     QStringLiteral("Das Fahrzeug konnte nicht entfernt werden.")),
                 AppToastStyle::error);
  }
  // Reset after success and failure alike, and before the last render, so that the page is drawn
  // in its idle state.
  m_isDeletingVehicle = false;
  render();
}

// ---- Building ------------------------------------------------------------------------

void VehiclesView::buildHeader() {
  // Without header controls there is no header at all: m_header and the two action groups stay
  // unset, and the methods that use them test for that.
  if (!m_inputs.headerControls) return;
  // The overview's actions and the open vehicle's actions share the header's action slot.
  auto *actions = new QWidget;
  auto *actionsRow = rowLayout(actions, 8);

  // Buttons are made only for sheets the program has, so neither group shows an action that would
  // do nothing.
  m_overviewActions = new QWidget;
  auto *overviewRow = rowLayout(m_overviewActions, 8);
  if (vehicleSheetAvailable(VehicleSheet::csvImport)) {
    auto *csv = new TelmokarButton(
        QStringLiteral("CSV importieren"), QStringLiteral("square.and.arrow.down.on.square"),
        TelmokarButton::Kind::secondary, [this] { openSheet(VehicleSheet::csvImport); });
    csv->setToolTip(QStringLiteral("Mehrere Fahrzeuge aus einer CSV-Datei importieren"));
    overviewRow->addWidget(csv);
  }
  if (vehicleSheetAvailable(VehicleSheet::newVehicle)) {
    auto *add = new TelmokarButton(QStringLiteral("Fahrzeug hinzufügen"), QStringLiteral("plus"),
                                   TelmokarButton::Kind::primary,
                                   [this] { openSheet(VehicleSheet::newVehicle); });
    add->setToolTip(QStringLiteral("Fahrzeug hinzufügen"));
    overviewRow->addWidget(add);
  }

  m_vehicleActions = new QWidget;
  auto *vehicleRow = rowLayout(m_vehicleActions, 8);
  auto *back = new TelmokarButton(QStringLiteral("Zur Fahrzeugliste"),
                                  QStringLiteral("chevron.left"), TelmokarButton::Kind::secondary,
                                  [this] { setSelectedVehicleID(std::nullopt); });
  back->setToolTip(QStringLiteral("Zurück zur Fahrzeugübersicht"));
  vehicleRow->addWidget(back);
  // Collected by hand in the order of the row, because headerActions() returns this list for an
  // open vehicle.
  m_vehicleActionButtons.append(back);
  if (vehicleSheetAvailable(VehicleSheet::qrCode)) {
    auto *qr = new TelmokarButton(QStringLiteral("QR-Code"), QStringLiteral("qrcode"),
                                  TelmokarButton::Kind::secondary, [this] {
                                    // The vehicle is looked up at the click. The button is built
                                    // once, long before a vehicle is chosen, and the selection
                                    // changes under it.
                                    if (const auto vehicle = selectedVehicle())
                                      openSheet(VehicleSheet::qrCode, vehicle);
                                  });
    vehicleRow->addWidget(qr);
    m_vehicleActionButtons.append(qr);
  }
  if (vehicleSheetAvailable(VehicleSheet::editVehicle)) {
    auto *edit = new TelmokarButton(QStringLiteral("Bearbeiten"), QStringLiteral("pencil"),
                                    TelmokarButton::Kind::primary, [this] {
                                      if (const auto vehicle = selectedVehicle())
                                        openSheet(VehicleSheet::editVehicle, vehicle);
                                    });
    vehicleRow->addWidget(edit);
    m_vehicleActionButtons.append(edit);
  }
  actionsRow->addWidget(m_overviewActions);
  actionsRow->addWidget(m_vehicleActions);

  TelmokarHeaderRefresh refresh{QStringLiteral("Fahrzeugdaten aktualisieren"), false,
                                [this] { startManualRefresh(); }};
  // Both groups go into the header together; syncHeader() shows one and hides the other, and also
  // replaces the title and the refresh state given here.
  m_header = new TelmokarHeader(QStringLiteral("Fahrzeuge"), std::nullopt, {},
                                *m_inputs.headerControls, refresh, std::nullopt, {actions});
  // The header may have no search field, and the field may have no line edit; then there is simply
  // nothing to connect.
  if (FleetControlSearchField *search = m_header->searchField())
    if (QLineEdit *edit = search->lineEdit())
      connect(edit, &QLineEdit::textChanged, this, &VehiclesView::headerSearchChanged);
  m_column->addWidget(m_header);
}

QWidget *VehiclesView::buildOverviewPane() {
  m_overviewCard = new FleetOverviewCard(
      *m_store, *m_model, [this](FleetChip chip) { toggleOverviewFilter(chip); },
      [this](qint64 id) { setSelectedVehicleID(id); });
  m_overviewCard->table()->setNetworkAccess(&m_network);
  auto *content = new QWidget;
  auto *column = columnLayout(content, 0, {24, 18, 24, 20});
  column->addWidget(m_overviewCard);
  // The stretch takes the spare height, so the card stays at the top of a tall window.
  column->addStretch(1);
  return pageScroll(content, QStringLiteral("fleetScroll"));
}

QWidget *VehiclesView::buildVehiclePane() {
  auto *content = new QWidget;
  auto *column = columnLayout(content, 16, {24, 20, 24, 20});
  // Starts with an empty vehicle. syncVehiclePane() fills in the real one within the same render()
  // that first shows this pane.
  m_factsCard = new VehicleFactsCard(Vehicle{});
  column->addWidget(m_factsCard);
  m_tabBar = new VehicleSectionTabBar(
      [this](VehicleRecordSection section) { selectRecordSection(section); });
  column->addWidget(m_tabBar);
  auto *sectionHost = new QWidget;
  // This inner layout holds nothing but the current tab's content, so rebuildSectionContent() can
  // exchange it without disturbing the cards above.
  m_sectionHost = columnLayout(sectionHost, 0);
  column->addWidget(sectionHost);
  column->addStretch(1);
  m_vehicleScroll = pageScroll(content, QStringLiteral("vehicleDetailScroll"));
  return m_vehicleScroll;
}

// ---- Drawing -------------------------------------------------------------------------

QList<QWidget *> VehiclesView::headerActions() const {
  QList<QWidget *> actions;
  if (m_pane == Pane::vehicle) return m_vehicleActionButtons;
  // Only the direct children count as actions; a deeper search would also return the widgets
  // inside the buttons.
  if (m_overviewActions)
    for (QWidget *child : m_overviewActions->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      actions.append(child);
  return actions;
}

void VehiclesView::headerSearchChanged(const QString &text) {
  // Typing while a vehicle is open does not touch the fleet search. render() picks the text up
  // through syncSearchFromHeader() on the way back to the overview.
  if (m_pane == Pane::overview) m_store->setSearchText(text);
}

void VehiclesView::syncSearchFromHeader() {
  // `get` is a function that may be unset, and calling an empty one would fail, so it is tested
  // before use.
  if (!m_inputs.headerControls || !m_inputs.headerControls->searchText.get) return;
  m_store->setSearchText(m_inputs.headerControls->searchText.get());
}

void VehiclesView::render() {
  const Pane previous = m_pane;
  const std::optional<Vehicle> vehicle = selectedVehicle();
  // The order of the tests matters. No id means resolving or overview. With an id, a listed
  // vehicle opens; id 7 in a list of 3 and 5 gives missing, and id 7 with an empty list gives
  // welcome.
  if (!m_selectedVehicleID && m_isResolvingInitialVehicle)
    m_pane = Pane::resolving;
  else if (!m_selectedVehicleID)
    m_pane = Pane::overview;
  else if (vehicle)
    m_pane = Pane::vehicle;
  else
    m_pane = m_store->vehicles().isEmpty() ? Pane::welcome : Pane::missing;

  if (m_pane != previous || m_pane == Pane::missing || m_pane == Pane::welcome) {
    if (m_pane == Pane::missing || m_pane == Pane::welcome) {
      const bool welcome = m_pane == Pane::welcome;
      // The kind of placeholder is remembered in a property, so repeated renders keep the widget
      // and rebuild it only when it changes between welcome and missing.
      if (!m_placeholder || m_placeholder->property("welcome").toBool() != welcome) {
        delete m_placeholder.data();
        const bool canAdd = welcome && vehicleSheetAvailable(VehicleSheet::newVehicle);
        m_placeholder =
            welcome
                ? new TelmokarEmptyState(
                      QStringLiteral("Willkommen in deinem Fuhrpark"),
                      QStringLiteral("Füge dein erstes Fahrzeug hinzu, um Fahrten, Wartungen und "
                                     "Termine zu verwalten."),
                      QStringLiteral("car.2"),
                      canAdd ? std::optional(QStringLiteral("Fahrzeug hinzufügen")) : std::nullopt,
                      QStringLiteral("plus"),
                      canAdd ? DesignAction([this] { openSheet(VehicleSheet::newVehicle); })
                             : DesignAction())
                : new TelmokarEmptyState(QStringLiteral("Kein Fahrzeug ausgewählt"),
                                         QStringLiteral("Wähle ein Fahrzeug aus der Übersicht."),
                                         QStringLiteral("car"));
        m_placeholder->setProperty("welcome", welcome);
        m_placeholderPane->layout()->addWidget(m_placeholder);
      }
    }
  }
  switch (m_pane) {
  case Pane::resolving:
    m_panes->setCurrentWidget(m_blankPane);
    break;
  case Pane::overview:
    m_panes->setCurrentWidget(m_overviewPane);
    break;
  case Pane::vehicle:
    m_panes->setCurrentWidget(m_vehiclePane);
    break;
  case Pane::missing:
  case Pane::welcome:
    m_panes->setCurrentWidget(m_placeholderPane);
    break;
  }
  // Only on entering the overview; doing it on each render would write the header's text into the
  // store again and again.
  if (m_pane == Pane::overview && previous != Pane::overview) syncSearchFromHeader();
  // With the key cleared, opening a vehicle again loads its plans afresh, even if it is the same
  // vehicle with unchanged dates.
  if (m_pane != Pane::vehicle) m_planKey.clear();
  if (m_pane != Pane::vehicle && m_sectionContent) {
    // The tab's content and its loads end with the open vehicle.
    delete m_sectionContent.data();
    // If the key stayed, opening the same vehicle on the same tab would count as unchanged, and
    // the tab would remain empty.
    m_sectionKey.reset();
    Q_EMIT sectionContentChanged();
  }
  // The three syncs read m_pane, so they come after it has been settled.
  syncHeader();
  syncOverview();
  syncVehiclePane();
  // Sent last, so that listeners find the page fully drawn.
  if (m_pane != previous) Q_EMIT paneChanged();
}

void VehiclesView::syncHeader() {
  if (!m_header) return;
  // Blank and placeholder panes show no header.
  const bool shown = m_pane == Pane::overview || m_pane == Pane::vehicle;
  m_header->setVisible(shown);
  m_header->setRefresh({QStringLiteral("Fahrzeugdaten aktualisieren"), m_store->isLoading(),
                        [this] { startManualRefresh(); }});
  m_overviewActions->setVisible(m_pane != Pane::vehicle);
  m_vehicleActions->setVisible(m_pane == Pane::vehicle);
  if (m_pane == Pane::vehicle) {
    // The dereference relies on render(): it chooses the vehicle pane only when the lookup has
    // found one, and it calls this method in the same pass.
    const Vehicle vehicle = *selectedVehicle();
    m_header->setTitle(vehicle.name);
    m_header->setSummary(vehicleSummaryItems(reminderPreview(vehicle.id)));
  } else {
    m_header->setTitle(QStringLiteral("Fahrzeuge"));
    m_header->setSummary(fleetSummaryItems(m_store->isLoading(), knownVehicleCount(),
                                           chipCounts().of(FleetChip::warning)));
  }
}

FleetChipCounts VehiclesView::chipCounts() const {
  // Until a preview has come (while the first one loads, or it failed) nothing is known to be
  // due: the reminder chips count nothing.
  return fleetChipCounts(knownVehicleCount(), m_reminderStore.vehicles(),
                         m_reminderStore.hasLoaded());
}

// Keeps "not known yet" apart from an empty fleet: nullopt until the store knows its list, then
// the count, which may be 0.
std::optional<int> VehiclesView::knownVehicleCount() const {
  if (!m_store->isVehicleListKnown()) return std::nullopt;
  return int(m_store->vehicles().size());
}

void VehiclesView::syncOverview() {
  if (!m_overviewCard) return;
  m_overviewCard->setChipCounts(chipCounts());
  m_overviewCard->sync();
}

void VehiclesView::syncVehiclePane() {
  if (m_pane != Pane::vehicle) return;
  const Vehicle vehicle = *selectedVehicle();
  m_factsCard->setVehicle(vehicle);
  m_tabBar->setSelected(m_selectedRecordSection);
  // Called on each render; it decides by its key whether the tab's content is kept or built anew.
  rebuildSectionContent(vehicle);
}

void VehiclesView::loadPlansWhenDue(const Vehicle &vehicle) {
  // The overview and service tabs load the plans again whenever the vehicle's next service
  // date or mileage changes.
  if (m_selectedRecordSection != VehicleRecordSection::overview &&
      m_selectedRecordSection != VehicleRecordSection::service) {
    // Forgotten on the other tabs, so coming back to overview or service loads the plans again.
    m_planKey.clear();
    return;
  }
  // The key joins id, date and mileage. Vehicle 7 without a date at 45000 gives "7||45000", and a
  // missing mileage counts as 0.
  const QString key = QString::number(vehicle.id) + QLatin1Char('|') +
                      vehicle.nextServiceDate.value_or(QString()) + QLatin1Char('|') +
                      QString::number(vehicle.nextServiceMileage.value_or(0));
  if (key == m_planKey) return;
  // Stored before the load starts, so a render during the load finds the key unchanged and does
  // not start a second one.
  m_planKey = key;
  ServicePlanListStore::shared().load(vehicle.id);
}

QCoro::Task<> VehiclesView::servicePlanChanged(Vehicle vehicle) {
  QPointer<QObject> alive(&m_lifetime);
  co_await ServicePlanListStore::shared().load(vehicle.id);
  if (!alive) co_return;
  // The old note is dropped before the vehicles are loaded, because the vehiclesChanged handler
  // already refreshes the notes when the new list arrives.
  ServicePlanNoteStore::shared().forgetVehicle(vehicle.id);
  co_await m_store->loadVehicles();
  if (!alive) co_return;
  // Refreshed once more after the load has ended, before other parts of the program are told to
  // look at the vehicles again.
  ServicePlanNoteStore::shared().refresh(m_store->vehicles());
  announceVehicleListChange();
}

void VehiclesView::rebuildSectionContent(const Vehicle &vehicle) {
  loadPlansWhenDue(vehicle);
  const std::pair<qint64, VehicleRecordSection> key{vehicle.id, m_selectedRecordSection};
  // Same vehicle and same tab: the widget stays, with whatever the user has open in it, and only
  // receives the vehicle's new value. The cast gives null for a tab without content or with
  // content of another type, which is then left alone.
  if (m_sectionKey == key) {
    if (auto *content = qobject_cast<VehicleSectionContent *>(m_sectionContent.data()))
      content->setVehicle(vehicle);
    return;
  }
  // The old content goes first, and with it whatever work is tied to it, before the new tab starts
  // its own loads.
  delete m_sectionContent.data();
  // Set even if no content comes back, so a tab without content is not asked for again on each
  // render.
  m_sectionKey = key;
  m_sectionContent = makeVehicleSectionContent(*this, vehicle, m_selectedRecordSection);
  if (m_sectionContent) m_sectionHost->addWidget(m_sectionContent);
  Q_EMIT sectionContentChanged();
}
