/*
 * Keeps a vehicle list and a detail pane in step with the store, the search text, the filter index
 * and the selected id. Changes to these end in render(), which rebuilds the list and replaces the
 * detail pane if the selected vehicle differs. A new search, filter or load first runs
 * syncSelection(), so the stored id points at a listed vehicle or is empty. The first load waits
 * until the page is shown.
 */
#include "dovid/duedates/vehiclemanagementpage.h"

#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/emptystate.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

VehicleManagementPage::VehicleManagementPage(const platform::DayClock &clock,
                                             VehicleManagementPageLook look, QWidget *parent)
    : QWidget(parent), m_store(std::make_unique<VehicleStore>()), m_clock(clock),
      m_look(std::move(look)) {
  setWindowTitle(m_look.frame.title);
  const ManagementFrame frame = managementFrame(
      this, m_look.frame, [this] { reload(); }, [this] { editSelectedVehicle(); },
      [this](int index) { selectFilterIndex(index); }, &m_chips);
  m_searchField = frame.searchField;
  m_refreshAction = frame.refreshAction;
  m_editAction = frame.editAction;
  m_count = frame.count;
  m_listColumn = frame.listColumn;
  m_detailColumn = frame.detailColumn;

  connect(m_searchField, &QLineEdit::textChanged, this, &VehicleManagementPage::setSearchText);
  for (auto signal : {&VehicleStore::vehiclesChanged, &VehicleStore::isLoadingChanged,
                      &VehicleStore::errorMessageChanged})
    connect(m_store.get(), signal, this, &VehicleManagementPage::render);
}

// Defined here, where VehicleStore is a complete type, as the unique_ptr needs to delete it.
VehicleManagementPage::~VehicleManagementPage() = default;

void VehicleManagementPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // exchange() sets the flag and returns its old value, so the first show loads and later ones
  // keep what is there.
  if (std::exchange(m_loadedOnce, true)) return;
  reload();
}

QList<Vehicle> VehicleManagementPage::filteredVehicles() const {
  QList<Vehicle> shown;
  for (const Vehicle &vehicle : m_store->vehicles())
    if (vehicleMatchesSearch(vehicle, m_searchText) && matchesFilter(vehicle)) shown << vehicle;
  return shown;
}

// Resolves the stored id against the vehicles now listed without changing it. With 3 and 7 listed,
// no id gives 3 and id 7 gives 7; id 5 gives 3 if `hiddenSelectionShowsFirst` is set, otherwise
// nothing.
std::optional<Vehicle> VehicleManagementPage::selectedVehicle() const {
  const QList<Vehicle> shown = filteredVehicles();
  if (shown.isEmpty()) return std::nullopt;
  if (!m_selectedVehicleID) return shown.first();
  for (const Vehicle &vehicle : shown)
    if (vehicle.id == *m_selectedVehicleID) return vehicle;
  if (m_look.hiddenSelectionShowsFirst) return shown.first();
  return std::nullopt;
}

void VehicleManagementPage::setSearchText(const QString &text) {
  if (m_searchText == text) return;
  // Stored before the field is written: setText() fires textChanged, which calls back in here, and
  // the comparison above then ends that second call.
  m_searchText = text;
  if (m_searchField->text() != text) m_searchField->setText(text);
  syncSelection();
  render();
}

void VehicleManagementPage::selectFilterIndex(int index) {
  m_filterIndex = index;
  syncSelection();
  render();
}

void VehicleManagementPage::selectVehicle(qint64 vehicleID) {
  m_selectedVehicleID = vehicleID;
  render();
}

// An id that is still listed stays; otherwise the first listed vehicle takes over for good. If 7
// is selected and a search leaves just 3, the selection moves to 3 and does not return to 7 when
// the search is cleared.
void VehicleManagementPage::syncSelection() {
  const QList<Vehicle> shown = filteredVehicles();
  if (m_selectedVehicleID)
    for (const Vehicle &vehicle : shown)
      if (vehicle.id == *m_selectedVehicleID) return;
  m_selectedVehicleID = shown.isEmpty() ? std::nullopt : std::optional<qint64>(shown.first().id);
}

QCoro::Task<> VehicleManagementPage::reload() {
  // The page can be destroyed while the load is awaited. The pointer then turns null along with
  // `m_lifetime`, and the coroutine must end before it touches a member.
  QPointer<QObject> alive(&m_lifetime);
  const std::optional<qint64> remembered = m_selectedVehicleID;
  QCoro::Task<> load = m_store->loadVehicles();
  co_await std::move(load);
  if (!alive) co_return;
  // The id from before the load replaces one set by a click, search or filter meanwhile;
  // syncSelection() then drops it if that vehicle is no longer listed.
  if (m_look.reloadRestoresSelection) m_selectedVehicleID = remembered;
  syncSelection();
  render();
}

void VehicleManagementPage::render() {
  m_count->setText(countText());
  for (qsizetype i = 0; i < m_chips.size(); ++i)
    m_chips[i]->setSelected(int(i) == m_filterIndex);
  renderList();
  renderDetail();
  m_refreshAction->setDisabledState(m_store->isLoading());
  const bool hasSelection = selectedVehicle().has_value();
  m_editAction->setDisabledState(!hasSelection);
  m_editAction->setToolTip(hasSelection ? m_look.frame.editHelp
                                        : QStringLiteral("Kein Fahrzeug ausgewählt."));
  // Runs even when renderDetail() kept the pane, so its actions still follow the current state.
  updateDetailActions();
}

// Loading and error views appear only while the store holds no vehicles, so a refresh of a filled
// list leaves the cards in place. Stored vehicles that all fail the search or filter lead to the
// "empty" state.
void VehicleManagementPage::renderList() {
  if (m_listContent) {
    m_listColumn->removeWidget(m_listContent);
    // Deleted later, not at once: a click on a card reaches this through selectVehicle() while
    // that card is still handling it.
    m_listContent->deleteLater();
  }
  m_rows.clear();
  const bool empty = m_store->vehicles().isEmpty();
  const QList<Vehicle> shown = filteredVehicles();
  const std::optional<Vehicle> selected = selectedVehicle();
  if (m_store->isLoading() && empty) {
    m_listState = QStringLiteral("loading");
    m_listStateTitle = m_look.loadingTitle;
    m_listContent = listLoadingView(m_listStateTitle);
  } else if (m_store->errorMessage() && empty) {
    m_listState = QStringLiteral("error");
    m_listStateTitle = m_look.errorTitle;
    m_listContent =
        new TelmokarEmptyState(m_listStateTitle, *m_store->errorMessage(), m_look.errorSymbol);
  } else if (shown.isEmpty()) {
    m_listState = QStringLiteral("empty");
    const ListMessage message = emptyListMessage();
    m_listStateTitle = message.title;
    m_listContent = new TelmokarEmptyState(message.title, message.text, message.symbol);
  } else {
    m_listState = QStringLiteral("list");
    m_listStateTitle.clear();
    m_listContent = vehicleSelectionList(
        m_look.listName, shown, selected ? std::optional<qint64>(selected->id) : std::nullopt,
        m_look.symbol, m_look.tileColor,
        [this](const Vehicle &vehicle) { return rowLook(vehicle); },
        [this](qint64 id) { selectVehicle(id); }, &m_rows);
  }
  m_listColumn->addWidget(m_listContent, 1);
}

void VehicleManagementPage::renderDetail() {
  const std::optional<Vehicle> vehicle = selectedVehicle();
  // An unchanged vehicle keeps its pane (and its photo); only the busy state follows.
  if (m_detailBuilt && vehicle == m_detailVehicle) return;
  // Needed for a first render without a vehicle: nothing would equal nothing, and the placeholder
  // would never be built.
  m_detailBuilt = true;
  m_detailVehicle = vehicle;
  if (m_detail) {
    m_detailColumn->removeWidget(m_detail);
    m_detail->deleteLater();
  }
  forgetDetailParts();
  if (!vehicle) {
    m_detail =
        new TelmokarEmptyState(QStringLiteral("Kein Fahrzeug ausgewählt"),
                               QStringLiteral("Wähle links ein Fahrzeug aus."), m_look.symbol);
  } else {
    m_detail = detailScroll(m_look.detailNamePrefix + vehicle->name, makeDetail(*vehicle));
  }
  m_detailColumn->addWidget(m_detail, 1);
}

void VehicleManagementPage::editSelectedVehicle() {
  const std::optional<Vehicle> vehicle = selectedVehicle();
  if (!vehicle || m_editSheet) return;
  QPointer<VehicleManagementPage> self(this);
  // A copy, so the sheet and its save keep the vehicle it was opened for even if a reload or
  // another selection follows.
  const Vehicle edited = *vehicle;
  VehicleDraftSheet *sheet =
      makeEditSheet(edited, [self, edited](VehicleUpdateDraft draft) -> QCoro::Task<bool> {
        // With the page gone the save counts as failed. This lambda is no coroutine itself: it
        // reads its captures before it returns a task, and the inner one captures nothing that
        // could dangle.
        if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
        return self->saveEdit(edited, std::move(draft));
      });
  // The store's message of the refused save, which it clears when the save starts.
  sheet->setFailureReason([self]() -> std::optional<QString> {
    return self ? self->store().errorMessage() : std::nullopt;
  });
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_editSheet = sheet;
  // open() returns at once, so the sheet lives on after this method and is deleted when it closes.
  sheet->open();
}
