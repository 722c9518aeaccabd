/*
 * Lets the user enter one service of a vehicle and hands the finished draft to the opener's save
 * callback. m_form holds the entry; refresh() derives the hints, the visible cards, the status
 * line and the save button from it, while the sync and rebuild methods fill widgets with contents
 * of their own. The first show starts two loads, workshops and open service plans, whose results
 * rebuild the parts they feed. Saving runs from save() through the coroutine performSave() to
 * finishSave(), with m_isSaving keeping the button disabled in between.
 */
#include "dovid/service/serviceentryview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/clearlayout.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/toast.h"
#include "dovid/service/servicewidgets.h"
#include "dovid/serviceplans/serviceplanapi.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/workshops/workshopstore.h"
#include "platform/networkaccess.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>

using namespace servicewidgets;

// Starts no request: m_network is only preset here, so setNetwork() can still replace it until the
// first show. The form receives the current date once, while m_today is the day later checks are
// given and the one setToday() moves.
ServiceEntryView::ServiceEntryView(const Vehicle &vehicle,
                                   const QList<ServiceRecord> &serviceRecords,
                                   const QList<VehicleTireRecord> &tireRecords,
                                   SaveErrorReader saveErrorMessage, SaveCallback onSave,
                                   QWidget *parent)
    : QDialog(parent), m_form(vehicle, serviceRecords, tireRecords, QDate::currentDate()),
      m_saveErrorMessage(std::move(saveErrorMessage)), m_onSave(std::move(onSave)),
      m_today(QDate::currentDate()), m_network(&platform::sharedNetworkAccess()),
      m_requests(new QObject(this)) {
  setWindowTitle(QStringLiteral("Service eintragen"));
  setAccessibleName(QStringLiteral("Service eintragen"));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(900, 560);
  setMaximumSize(1060, 760);
  resize(980, 680);

  auto *layout = columnLayout(this, 0);
  layout->addWidget(buildHeader());
  layout->addWidget(divider(this));
  auto *scroll = m_scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Serviceformular"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setWidget(buildForm());
  layout->addWidget(scroll, 1);
  layout->addWidget(divider(this));
  layout->addWidget(buildActionBar());

  refresh();
}

ServiceEntryView::~ServiceEntryView() = default;

void ServiceEntryView::setToday(QDate today) {
  m_today = today;
  m_serviceDate->setMaximumDate(
      today, QStringLiteral("Das Servicedatum darf nicht in der Zukunft liegen."));
  refresh();
}

void ServiceEntryView::setNetwork(QNetworkAccessManager &network) {
  // The manager is kept as a plain pointer and not owned, so it must stay alive as long as the
  // sheet uses it. The loads read it on the first show.
  m_network = &network;
}

void ServiceEntryView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // std::exchange() returns the old value: false on the first show, which goes on, and true on a
  // later one, which stops here. Hiding and showing the sheet again therefore creates no second
  // store and repeats no load.
  if (std::exchange(m_loadsStarted, true)) return;
  m_workshopStore = new WorkshopStore(*m_network, this);
  connect(m_workshopStore, &WorkshopStore::changed, this, [this] {
    QStringList names;
    for (const Workshop &workshop : m_workshopStore->workshops())
      names << workshop.name;
    if (names == m_workshopNames) return;
    m_workshopNames = names;
    rebuildWorkshopMenu();
  });
  m_workshopStore->loadWorkshops();
  // The returned task is not kept: a QCoro task starts at once and runs on after its handle is
  // gone.
  loadOpenServicePlans();
}

// ---- Keeping the parts in step ------------------------------------------------------

void ServiceEntryView::syncServiceDate() {
  const bool set = m_form.serviceDate.has_value();
  m_addDate->setVisible(!set);
  m_dateRow->setVisible(set);
  if (set) m_serviceDate->setDate(*m_form.serviceDate);
}

// Copies the tire values from the form into the widgets. refresh() does not do this, so a change
// made to them in the form needs a call here to become visible.
void ServiceEntryView::syncTireWidgets() {
  selectValue(m_tireRecord, m_form.selectedTireRecordID() ? QVariant(*m_form.selectedTireRecordID())
                                                          : QVariant());
  // With no tire set chosen the menu is put on its first entry. Signals are blocked so that this
  // step does not come back as a change made in the menu.
  if (!m_form.selectedTireRecordID()) {
    const QSignalBlocker block(m_tireRecord);
    m_tireRecord->setCurrentIndex(0);
  }
  selectValue(m_tireAction, m_form.tireAction);
  selectValue(m_tireSeason, m_form.tireSeason);
  selectValue(m_tireManufacturer, int(m_form.selectedTireManufacturer()));
  m_otherManufacturer->setText(m_form.tireManufacturer);
  m_otherManufacturerColumn->setVisible(m_form.selectedTireManufacturer() ==
                                        TireManufacturer::other);
  m_tireModel->setText(m_form.tireModel);
  m_tireSize->setText(m_form.tireSize);
  m_treadDepth->setText(m_form.treadDepthText);
}

QStringList ServiceEntryView::workshopMenuEntries() const {
  QStringList entries;
  for (int index = 0; index < m_workshop->count(); ++index)
    entries << m_workshop->itemText(index);
  return entries;
}

void ServiceEntryView::rebuildWorkshopMenu() {
  // clear() and addItem() move the current index, so the signals stay blocked until the menu is
  // complete; otherwise the steps in between would look like choices.
  const QSignalBlocker block(m_workshop);
  m_workshop->clear();
  m_workshop->addItem(QStringLiteral("Keine Werkstatt"), QString());
  // Until the fleet's workshops have arrived (or when they cannot) the prefilled one stands alone.
  for (const QString &name : m_form.workshopChoices(m_workshopNames))
    m_workshop->addItem(name, name);
  // The choice is taken from the form, not from the old menu, so it survives the rebuild.
  // findData() returns -1 for a name that is not in the list, and max(-1, 0) = 0 then selects
  // "Keine Werkstatt".
  int index = m_workshop->findData(m_form.workshop);
  m_workshop->setCurrentIndex(std::max(index, 0));
}

void ServiceEntryView::rebuildPlanSection() {
  clearLayout(m_planLayout);
  // The old picker and explanation leave with the cleared layout. Three of the four states below
  // create no new ones, so the pointers must be null until the last branch sets them.
  m_planPicker = nullptr;
  m_planExplanation = nullptr;
  QWidget *content = m_planLayout->parentWidget();
  const QFont font = AppTheme::systemFont(12);
  const ThemeColor grey = AppTheme::Colors::textSecondary();
  const QString info = QStringLiteral("info.circle");
  // The order of the tests matters: the list of plans can be empty while loading or after a
  // failure too, and only when both are ruled out does empty mean that the vehicle has no open
  // plan.
  if (m_form.isLoadingServicePlans()) {
    auto *row = new QWidget(content);
    auto *layout = rowLayout(row, 8);
    layout->addWidget(new ActivitySpinner(12, row));
    layout->addWidget(
        new SymbolLabel(info, QStringLiteral("Offene Planungen werden geladen …"), font, grey, row),
        1);
    m_planLayout->addWidget(row);
  } else if (m_form.servicePlansError()) {
    m_planLayout->addWidget(
        new SymbolLabel(info,
                        QStringLiteral("Serviceplanungen konnten nicht geladen werden: ") +
                            *m_form.servicePlansError(),
                        font, grey, content));
  } else if (m_form.openServicePlans().isEmpty()) {
    m_planLayout->addWidget(new SymbolLabel(
        info, QStringLiteral("Für dieses Fahrzeug gibt es keine offene Serviceplanung."), font,
        grey, content));
  } else {
    m_planPicker = new QComboBox(content);
    m_planPicker->setAccessibleName(QStringLiteral("Planung (optional)"));
    m_planPicker->setMaximumWidth(520);
    m_planPicker->addItem(QStringLiteral("Keine Planung erledigen"), QVariant());
    for (const ServicePlanItem &plan : m_form.openServicePlans())
      m_planPicker->addItem(ServiceEntryForm::planRowText(plan), plan.id);
    selectValue(m_planPicker, m_form.selectedServicePlanID()
                                  ? QVariant(*m_form.selectedServicePlanID())
                                  : QVariant());
    if (!m_form.selectedServicePlanID()) m_planPicker->setCurrentIndex(0);
    // activated is emitted for a choice by the user, not for setCurrentIndex(), so selecting the
    // form's plan in code does not write back. Only the explanation is updated; rebuilding the
    // section here would replace the picker while it is in use.
    connect(m_planPicker, &QComboBox::activated, this, [this] {
      const QVariant id = m_planPicker->currentData();
      m_form.setSelectedServicePlanID(id.isValid() ? std::optional(id.toLongLong()) : std::nullopt);
      m_planExplanation->setText(m_form.planExplanation());
    });
    m_planLayout->addWidget(captioned(QStringLiteral("Planung (optional)"), m_planPicker, content));
    // Made after the plans arrive, the menu would come last in the Tab order; it follows the
    // section above it, as it stands on screen.
    QWidget::setTabOrder(m_workshop, m_planPicker);
    m_planExplanation = new SymbolLabel(info, m_form.planExplanation(), font, grey, content);
    m_planLayout->addWidget(m_planExplanation);
  }
}

// A date field counts only while its value is in use: a refused text in the warranty field no
// longer matters once hasWarrantyUntil is off. If both fields refuse, the service date's reason is
// the one returned.
std::optional<QString> ServiceEntryView::refusedDate() const {
  if (m_form.serviceDate && m_serviceDate->problem()) return m_serviceDate->problem();
  if (m_form.hasWarrantyUntil && m_warrantyDate && m_warrantyDate->problem())
    return m_warrantyDate->problem();
  return std::nullopt;
}

QString ServiceEntryView::statusText() const {
  // A refused date comes first: the form's own checks see only the last day that was read.
  const auto message = refusedDate() ? refusedDate() : m_form.validationMessage(m_today);
  if (message && !m_isSaving) return *message;
  return QStringLiteral("* Pflichtfelder");
}

bool ServiceEntryView::isSaveEnabled() const {
  return m_form.canSave(m_today) && !refusedDate() && !m_isSaving;
}

void ServiceEntryView::refresh() {
  // A date set on the form from outside is shown; a refused text the user typed stays.
  if (m_form.serviceDate && *m_form.serviceDate != m_serviceDate->acceptedDate())
    m_serviceDate->setDate(*m_form.serviceDate);
  m_banner->setVisible(m_errorMessage.has_value());
  if (m_errorMessage)
    m_banner->setText(ServiceEntryForm::bannerText(
        m_saveErrorMessage ? m_saveErrorMessage() : std::nullopt, *m_errorMessage));
  m_costHint->setMessage(m_form.costMessage());
  m_mileageHint->setMessage(m_form.mileageMessage());
  m_oilQuantityHint->setMessage(m_form.oilQuantityMessage());
  m_treadDepthHint->setMessage(m_form.treadDepthMessage());
  m_warrantyColumn->setVisible(m_form.hasWarrantyUntil);
  for (auto it = m_detailCards.cbegin(); it != m_detailCards.cend(); ++it)
    it.value()->setVisible(it.key() == m_form.serviceCategory);

  const auto message = refusedDate() ? refusedDate() : m_form.validationMessage(m_today);
  const bool warns = message && !m_isSaving;
  m_status->setText(statusText());
  m_status->setColor(warns ? AppTheme::Colors::orange() : AppTheme::Colors::textSecondary());
  m_status->setToolTip(warns ? *message : QString());
  m_spinner->setVisible(m_isSaving);
  m_saveButton->setEnabled(isSaveEnabled());
  // A disabled button says why.
  const QString reason = isSaveEnabled() || m_isSaving ? QString() : message.value_or(QString());
  m_saveButton->setToolTip(reason);
  m_saveButton->setAccessibleDescription(reason);
}

// ---- Loading and saving -------------------------------------------------------------

QCoro::Task<> ServiceEntryView::loadOpenServicePlans() {
  m_form.startLoadingServicePlans();
  rebuildPlanSection();
  const qint64 vehicleID = m_form.vehicle().id;
  const ServicePlanListResult result =
      co_await ServicePlanAPI::fetchPlans(*m_network, vehicleID, m_requests);
  // m_requests is a child of the sheet, so an owner that is gone means that the sheet is gone too.
  // This test must stay ahead of the first use of a member after the wait.
  if (result.ownerGone) co_return;
  if (result.error)
    m_form.servicePlansFailed(result.error->text());
  else
    m_form.servicePlansLoaded(result.plans);
  rebuildPlanSection();
  Q_EMIT servicePlansLoaded();
}

void ServiceEntryView::save() {
  m_errorMessage.reset();
  if (const auto refused = refusedDate()) {
    m_errorMessage = refused;
    refresh();
    return;
  }
  if (!m_form.canSave(m_today)) {
    m_errorMessage = m_form.validationMessage(m_today).value_or(
        QStringLiteral("Bitte Servicedatum und Service-km eintragen."));
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
    return;
  }
  // The flag is set and drawn before performSave() is called: the coroutine runs at once up to its
  // first suspension and, if nothing it awaits suspends, reaches finishSave() within this call.
  // Setting the flag afterwards would leave the sheet stuck in its saving state.
  m_isSaving = true;
  refresh();
  performSave(QPointer<ServiceEntryView>(this), m_onSave, m_form.draft(),
              m_form.selectedServicePlanID(), m_form.vehicle().id);
}

QCoro::Task<> ServiceEntryView::performSave(QPointer<ServiceEntryView> self, SaveCallback onSave,
                                            ServiceEntryDraft draft, std::optional<qint64> planID,
                                            qint64 vehicleID) {
  // Everything the task needs is held here, by value: the sheet may close meanwhile, and the
  // record, the plan refresh and the toast still follow; only the sheet is left alone then.
  const QPointer<QWidget> toastWindow = appToastWindow(self);
  const bool success = onSave ? co_await onSave(std::move(draft)) : false;
  if (success) {
    // Awaited before the toast and before finishSave(), so the sheet stays in its saving state
    // until this load has ended.
    co_await ServicePlanListStore::shared().load(vehicleID);
    ServicePlanNoteStore::shared().forgetVehicle(vehicleID);
  }
  if (success)
    postAppToast(toastWindow,
                 planID ? QStringLiteral("Serviceeintrag gespeichert, Planung erledigt")
                        : QStringLiteral("Serviceeintrag gespeichert"),
                 AppToastStyle::success);
  if (!self) co_return;
  self->finishSave(success, planID);
}

void ServiceEntryView::finishSave(bool success, std::optional<qint64>) {
  // Reset before the signal, so that a receiver asking isSaving() already gets false. The signal
  // also comes before accept(): this method has not yet closed the dialog when receivers run.
  m_isSaving = false;
  Q_EMIT saveFinished(success);
  if (success) {
    accept();
    return;
  }
  m_errorMessage = QStringLiteral("Der Service konnte nicht gespeichert werden.");
  refresh();
  // The banner stands at the top of the form: bring it into view.
  m_scroll->verticalScrollBar()->setValue(0);
}
