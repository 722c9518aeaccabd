/*
 * Builds the service page and keeps it in step with a vehicle store that the page owns. Search
 * text, filter and selected id are the page's own state; the setters change them and call
 * redrawList, which reconciles the rows with the filtered vehicles and ends in redrawPanel for the
 * expanded row. Store signals take the same redraw paths, so a load delivers its result through
 * the store rather than through a return value. The first load starts when the page is first
 * shown. Entry and history sheets get copies of records plus callbacks into the store, and the
 * coroutines behind them check after a wait that page and store still exist before touching them.
 */
#include "dovid/service/servicemanagementview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/clearlayout.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/knowncount.h"
#include "designkit/licenseplate.h"
#include "designkit/pageheader.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/service/serviceentryview.h"
#include "dovid/service/servicehistoryview.h"
#include "dovid/service/servicepagepieces.h"
#include "dovid/service/servicepanel.h"
#include "dovid/service/servicevehiclepicker.h"
#include "dovid/service/servicewidgets.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

using namespace servicepage;
using namespace servicewidgets;
using namespace servicepieces;

namespace {

// One vehicle of the list: its head and, when selected, its service panel below.
class VehicleRow : public Surface {
public:
  // Builds the widgets once with empty texts and leaves the filling to setVehicle, so a new row
  // and a refreshed one take the same path. The expansion below the head starts hidden and empty.
  VehicleRow(const Vehicle &vehicle, QWidget *parent)
      : Surface(14, AppTheme::Colors::border().color(), parent) {
    auto *layout = columnLayout(this, 0);
    head = new RowHeader(this);
    auto *row = rowLayout(head, 18, {16, 12, 16, 12});
    photo = new AuthenticatedVehicleImage(vehicle.id, 82, 60, 11, QStringLiteral("car.side.fill"),
                                          24, head);
    // The whole head acts as one button. Its children let mouse events through, so a click on the
    // photo or a text reaches the head and toggles the row.
    photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(photo);

    auto *identity = vbox(head, 6);
    identity->setMinimumWidth(180);
    identity->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    name = text({}, AppTheme::systemFont(14, QFont::Medium), AppTheme::Colors::textPrimary(),
                identity);
    nameRow->addWidget(name);
    plate = new TelmokarLicensePlate({}, TelmokarLicensePlate::Style::compact, identity);
    plate->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameRow->addWidget(plate);
    noPlate = text(QStringLiteral("Ohne Kennzeichen"), AppTheme::systemFont(12, QFont::DemiBold),
                   AppTheme::Colors::accent(), identity);
    nameRow->addWidget(noPlate);
    nameRow->addStretch();
    // QLayout itself has no addLayout, hence the cast; it relies on vbox installing a QVBoxLayout.
    static_cast<QVBoxLayout *>(identity->layout())->addLayout(nameRow);
    mileage = new SymbolLabel(QStringLiteral("gauge.with.dots.needle.50percent"), {},
                              AppTheme::textStyle(TextStyle::caption),
                              AppTheme::Colors::textSecondary(), identity);
    mileage->setAttribute(Qt::WA_TransparentForMouseEvents);
    identity->layout()->addWidget(mileage);
    row->addWidget(identity, 1);

    auto *next = vbox(head, 4);
    // Rows do not share a grid. The minimum widths of these columns keep them at similar places
    // from one row to the next.
    next->setMinimumWidth(155);
    next->setAttribute(Qt::WA_TransparentForMouseEvents);
    next->layout()->addWidget(smallCaption(QStringLiteral("NÄCHSTER SERVICE"), next));
    nextDate =
        text({}, AppTheme::systemFont(12, QFont::DemiBold), AppTheme::Colors::textPrimary(), next);
    next->layout()->addWidget(nextDate);
    nextKilometres =
        text({}, AppTheme::textStyle(TextStyle::caption2), AppTheme::Colors::textSecondary(), next);
    next->layout()->addWidget(nextKilometres);
    row->addWidget(next);

    auto *workshopColumn = vbox(head, 4);
    workshopColumn->setMinimumWidth(175);
    workshopColumn->setMaximumWidth(230);
    workshopColumn->setAttribute(Qt::WA_TransparentForMouseEvents);
    workshopColumn->layout()->addWidget(smallCaption(QStringLiteral("WERKSTATT"), workshopColumn));
    workshop = new SymbolLabel(QStringLiteral("building.2.fill"), {},
                               AppTheme::systemFont(12, QFont::Medium),
                               AppTheme::Colors::textPrimary(), workshopColumn);
    workshop->setAttribute(Qt::WA_TransparentForMouseEvents);
    workshopColumn->layout()->addWidget(workshop);
    row->addWidget(workshopColumn);

    auto *status = new QWidget(head);
    status->setMinimumWidth(145);
    status->setMaximumWidth(185);
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *statusRow = rowLayout(status, 7);
    // Gray is a placeholder; setVehicle sets the status colour before the constructor ends.
    dot = new DotView(QColor(Qt::gray), 7, 0, status);
    statusRow->addWidget(dot);
    due = text({}, AppTheme::systemFont(11.5, QFont::DemiBold), AppTheme::Colors::textPrimary(),
               status, 2);
    statusRow->addWidget(due, 1);
    row->addWidget(status);

    chevron = new QLabel(head);
    chevron->setFixedSize(30, 30);
    chevron->setAlignment(Qt::AlignCenter);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);

    layout->addWidget(head);
    expansion = vbox(this, 0);
    layout->addWidget(expansion);
    expansion->hide();
    // Starts unselected; redrawList calls setVehicle again with the real selection when it places
    // the row.
    setVehicle(vehicle, false);
  }

  // Refills the existing widgets, so the photo is left alone on a refresh. The labels must be
  // filled before the accessible description is put together, because that reads its parts back
  // from them.
  void setVehicle(const Vehicle &vehicle, bool selected) {
    name->setText(vehicle.name);
    plate->setText(vehicle.licensePlate);
    // The plate and the "Ohne Kennzeichen" text share one place: exactly one of them is made
    // visible.
    plate->setVisible(!vehicle.licensePlate.isEmpty());
    noPlate->setVisible(vehicle.licensePlate.isEmpty());
    mileage->setText(vehicle.mileageText());
    nextDate->setText(nextServiceValue(vehicle));
    const KilometreLine line = kilometreLine(vehicle);
    nextKilometres->setText(line.text);
    nextKilometres->setColor(urgencyColor(line.urgency));
    workshop->setText(servicepage::workshopText(vehicle));
    dot->setColor(serviceColor(vehicle.serviceStatusColor()));
    due->setText(vehicle.serviceDueText());
    chevron->setPixmap(Symbols::pixmap(
        selected ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
        DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(), 0.72), 12));
    // The plate is appended only when there is one: "Bus 3" with plate "X 12" is announced as "Bus
    // 3, X 12", without a plate just as "Bus 3".
    head->setAccessibleName(vehicle.name + (vehicle.licensePlate.isEmpty()
                                                ? QString()
                                                : QStringLiteral(", ") + vehicle.licensePlate));
    // The row head is one button: the rest of what it shows follows its name in reading order.
    QStringList shown{mileage->text(), QStringLiteral("Nächster Service: ") + nextDate->text()};
    if (!line.text.isEmpty()) shown << line.text;
    shown << QStringLiteral("Werkstatt: ") + workshop->text() << due->text()
          << (selected ? QStringLiteral("geöffnet") : QStringLiteral("geschlossen"));
    // Drops parts that are still empty, such as a missing mileage or due text; joining them would
    // give a gap like "A, , B".
    shown.removeAll(QString());
    head->setAccessibleDescription(shown.join(QStringLiteral(", ")));
    // The outline colour is picked for the appearance at the time of this call. The selected alpha
    // values are about 16 % white on dark (41 of 255) and 12 % black on light (31 of 255).
    const bool dark = currentAppearance() == Appearance::dark;
    setOutline(selected ? (dark ? QColor(255, 255, 255, 41) : QColor(0, 0, 0, 31))
                        : AppTheme::Colors::border().color(),
               selected);
  }

  // Replaces what is below the head. The layout takes the given panel into the row's widget tree,
  // so the row owns it from then on; null closes the expansion and leaves its layout empty, which
  // redrawPanel uses to tell open rows from closed ones.
  void setPanel(QWidget *panel) {
    clearLayout(expansion->layout());
    if (!panel) {
      expansion->hide();
      return;
    }
    expansion->layout()->addWidget(divider(expansion, 16, 16));
    auto *inset = vbox(expansion, 18, QMargins(16, 16, 16, 16));
    inset->layout()->addWidget(panel);
    expansion->layout()->addWidget(inset);
    expansion->show();
  }

  // These are plain pointers to widgets owned through their Qt parents. The page uses head for the
  // click and expansion to see whether a panel is present.
  RowHeader *head;
  AuthenticatedVehicleImage *photo;
  DesignText *name;
  TelmokarLicensePlate *plate;
  DesignText *noPlate;
  SymbolLabel *mileage;
  DesignText *nextDate;
  DesignText *nextKilometres;
  SymbolLabel *workshop;
  DotView *dot;
  DesignText *due;
  QLabel *chevron;
  QWidget *expansion;
};

} // namespace

// ---- Page ------------------------------------------------------------------------

ServiceManagementView::ServiceManagementView(FleetHeaderControls controls, ReminderStore &reminders,
                                             QNetworkAccessManager &network, QWidget *parent)
    : QWidget(parent), m_store(new VehicleStore(network, this)), m_network(network) {
  // The store is a child of the page and goes with it. The network manager is held by reference
  // and must outlive the page.
  setAccessibleName(QStringLiteral("Service"));
  auto *layout = columnLayout(this, 0);

  // Created before the header, which takes the button as one of its actions.
  m_capture = new TelmokarButton(
      QStringLiteral("Service erfassen"), QStringLiteral("plus"), TelmokarButton::Kind::primary,
      [this] { captureService(); }, this);
  m_capture->setToolTip(QStringLiteral("Fahrzeug auswählen und Service erfassen"));
  m_header = new ServicePageHeader(reminders, std::move(controls), {m_capture}, this);
  layout->addWidget(m_header);

  auto *content = new QWidget(this);
  content->setAutoFillBackground(true);
  setPaletteColor(content, QPalette::Window, AppTheme::Colors::windowBackground().color());
  auto *column = columnLayout(content, 18, {24, 20, 24, 20});
  // The three build functions also fill m_tileCounts, m_chips, m_footerCount and m_refresh.
  // redrawCounts uses them without a null check, so they have to run before the first redraw.
  column->addWidget(buildTiles());
  column->addWidget(buildFilterRow());
  m_scroll = new QScrollArea(content);
  m_scroll->setAccessibleName(QStringLiteral("Fahrzeugliste"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_listHost = new QWidget(m_scroll);
  m_list = columnLayout(m_listHost, 12, {0, 0, 0, 8});
  // The stretch stays the last item and pushes the rows to the top; redrawList inserts from index
  // 0, in front of it.
  m_list->addStretch();
  m_scroll->setWidget(m_listHost);
  column->addWidget(m_scroll, 1);
  column->addWidget(buildFooter());
  layout->addWidget(content, 1);

  connect(m_store, &VehicleStore::vehiclesChanged, this, [this] {
    redrawCounts();
    redrawList();
  });
  // Loading affects both parts: the refresh button's enabled state in the counts, and the choice
  // between spinner and rows in the list.
  connect(m_store, &VehicleStore::isLoadingChanged, this, [this] {
    redrawCounts();
    redrawList();
  });
  connect(m_store, &VehicleStore::errorMessageChanged, this, &ServiceManagementView::redrawList);
  for (auto signal :
       {&VehicleStore::serviceRecordsChanged, &VehicleStore::isLoadingServiceHistoryChanged,
        &VehicleStore::serviceErrorMessageChanged})
    connect(m_store, signal, this, [this] {
      // A change in the service records leaves the vehicle list as it is, so rebuilding the open
      // panel is enough here.
      redrawPanel();
      if (m_historySheet) {
        // The sheet keeps to the vehicle it was opened for, not to the selection, which can change
        // on its own.
        const qint64 shown = m_historyVehicleID;
        m_historySheet->setInputs(m_store->serviceRecordsOf(shown),
                                  m_store->isLoadingServiceHistoryOf(shown),
                                  m_store->serviceErrorMessageOf(shown));
      }
    });
  redrawCounts();
  redrawList();
}

ServiceManagementView::~ServiceManagementView() = default;

ServiceEntryView *ServiceManagementView::entrySheet() const {
  return m_entrySheet;
}
ServiceHistoryView *ServiceManagementView::historySheet() const {
  return m_historySheet;
}

void ServiceManagementView::setHeaderControls(FleetHeaderControls controls) {
  m_header->setControls(std::move(controls));
}

// Loads on the first show only. std::exchange returns the old flag and sets it in one step: the
// first call sees false and loads, later ones see true and return.
void ServiceManagementView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (std::exchange(m_started, true)) return;
  reloadVehicles();
}

QWidget *ServiceManagementView::buildTiles() {
  auto *row = new QWidget(this);
  auto *layout = rowLayout(row, 12);
  struct Tile {
    QString symbol;
    ThemeColor color;
    QString title;
    QString subtitle;
  };
  // The order must match tileFilters in redrawCounts, because labels and filters are paired by
  // index: 0 due soon, 1 overdue, 2 without interval.
  const QList<Tile> tiles = {
      {QStringLiteral("clock.badge.exclamationmark"), AppTheme::Colors::orange(),
       QStringLiteral("Bald fällig"), QStringLiteral("Service einplanen")},
      {QStringLiteral("exclamationmark.triangle.fill"), AppTheme::Colors::red(),
       QStringLiteral("Überfällig"), QStringLiteral("Handlungsbedarf")},
      {QStringLiteral("minus.circle.fill"), AppTheme::Colors::textSecondary(),
       QStringLiteral("Ohne Intervall"), QStringLiteral("noch nicht hinterlegt")},
  };
  for (const Tile &tile : tiles) {
    auto *surface = new Surface(14, AppTheme::Colors::border().color(), row);
    surface->setMinimumHeight(82);
    auto *tileRow = rowLayout(surface, 14, {14, 14, 14, 14});
    tileRow->addWidget(symbolTile(tile.symbol, tile.color.color(), 42, 20, 11, 0.09, surface));
    auto *texts = vbox(surface, 1);
    // Shows the text for an unknown count until the first redrawCounts.
    auto *count = text(countText(std::nullopt), AppTheme::systemFont(20, QFont::Bold),
                       AppTheme::Colors::textPrimary(), texts);
    m_tileCounts << count;
    texts->layout()->addWidget(count);
    texts->layout()->addWidget(text(tile.title, AppTheme::systemFont(12, QFont::DemiBold),
                                    AppTheme::Colors::textPrimary(), texts));
    texts->layout()->addWidget(text(tile.subtitle, AppTheme::textStyle(TextStyle::caption2),
                                    AppTheme::Colors::textSecondary(), texts));
    tileRow->addWidget(texts, 1);
    surface->setAccessibleName(tile.title);
    layout->addWidget(surface, 1);
  }
  return row;
}

QWidget *ServiceManagementView::buildFilterRow() {
  auto *row = new QWidget(this);
  auto *layout = rowLayout(row, 10);
  auto *search = new Surface(11, AppTheme::Colors::border().color(), row);
  search->setFixedSize(330, 38);
  auto *searchRow = rowLayout(search, 8, {13, 0, 13, 0});
  auto *glass = Symbols::label(QStringLiteral("magnifyingglass"),
                               AppTheme::Colors::textSecondary().color(), 14, search);
  searchRow->addWidget(glass);
  auto *field = new QLineEdit(search);
  field->setFrame(false);
  field->setPlaceholderText(QStringLiteral("Fahrzeug oder Kennzeichen suchen …"));
  field->setAccessibleName(QStringLiteral("Fahrzeug oder Kennzeichen suchen"));
  // A transparent base lets the rounded surface behind the field show through.
  setPaletteColor(field, QPalette::Base, Qt::transparent);
  // textChanged fires with each edit, so the list is filtered while typing, without a separate
  // search step.
  connect(field, &QLineEdit::textChanged, this, &ServiceManagementView::setSearchText);
  searchRow->addWidget(field, 1);
  layout->addWidget(search);
  for (const ServiceFilter filter : allFilters()) {
    auto *chip = new TelmokarFilterChip(
        chipLabel(filter), filter == m_filter, [this, filter] { setFilter(filter); }, row);
    chip->setAccessibleName(chipLabel(filter));
    // Chips are stored in the order of allFilters; setFilter finds a chip's filter by the same
    // index.
    m_chips << chip;
    layout->addWidget(chip);
  }
  layout->addStretch();
  return row;
}

QWidget *ServiceManagementView::buildFooter() {
  auto *bar = new Surface(10, AppTheme::Colors::border().color(), this);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(14, 10, 14, 10);
  m_footerCount = new DesignText({}, AppTheme::textStyle(TextStyle::callout, QFont::Medium),
                                 AppTheme::Colors::textPrimary(), bar);
  m_footerCount->setKeepsIdealWidth(true);
  row->addWidget(m_footerCount);
  row->addStretch();
  m_refresh = new QPushButton(QStringLiteral("Aktualisieren"), bar);
  m_refresh->setFlat(true);
  m_refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"),
                                   AppTheme::Colors::textPrimary().color(), 14));
  connect(m_refresh, &QPushButton::clicked, this, [this] { reloadVehicles(); });
  row->addWidget(m_refresh);
  return bar;
}

// ---- State -------------------------------------------------------------------------

QList<Vehicle> ServiceManagementView::filteredVehicles() const {
  // The namespace qualifier is needed: inside the class the bare name would find this member,
  // which takes no arguments.
  return servicepage::filteredVehicles(m_store->vehicles(), m_searchText, m_filter);
}

// Looks in the store's full list, not the filtered one. A selected vehicle hidden by search or
// filter therefore stays selected and its row opens again when it is back in the list. Gives
// nothing when the id is no longer in the store.
std::optional<Vehicle> ServiceManagementView::selectedVehicle() const {
  if (!m_selectedVehicleID) return std::nullopt;
  for (const Vehicle &v : m_store->vehicles())
    if (v.id == *m_selectedVehicleID) return v;
  return std::nullopt;
}

// Setting the same id again does nothing, so neither the list nor the history is touched.
// Otherwise the row opens or closes first and the history load follows; its result reaches the
// panel through the store's signals. With no selection there is nothing to load.
void ServiceManagementView::setSelectedVehicleID(std::optional<qint64> id) {
  if (id == m_selectedVehicleID) return;
  m_selectedVehicleID = id;
  redrawList();
  loadSelectedHistory();
}

// Chips are updated here rather than on the click, so a call from code also moves the highlight.
void ServiceManagementView::setFilter(ServiceFilter filter) {
  m_filter = filter;
  const auto filters = allFilters();
  for (qsizetype i = 0; i < m_chips.size(); ++i)
    m_chips[i]->setSelected(filters[i] == filter);
  redrawList();
}

void ServiceManagementView::setSearchText(const QString &text) {
  m_searchText = text;
  redrawList();
}

// The state last chosen by redrawList: "loading", "error", "empty" or "list".
QString ServiceManagementView::listState() const {
  return m_listState;
}

// Reads the labels instead of counting again, so the result is what the tiles show.
QStringList ServiceManagementView::tileCountTexts() const {
  QStringList texts;
  for (const DesignText *count : m_tileCounts)
    texts << count->text();
  return texts;
}

QString ServiceManagementView::footerCountText() const {
  return m_footerCount->text();
}

// Counts the store's whole list, so search and filter chips do not change the tiles or the footer.
void ServiceManagementView::redrawCounts() {
  const QList<Vehicle> &vehicles = m_store->vehicles();
  const QList<ServiceFilter> tileFilters = {ServiceFilter::dueSoon, ServiceFilter::overdue,
                                            ServiceFilter::missing};
  // While the first list loads or after a failed load the store holds no list: nothing counts.
  const bool known = m_store->isVehicleListKnown();
  for (qsizetype i = 0; i < m_tileCounts.size(); ++i)
    m_tileCounts[i]->setText(countText(knownCount(known, count(vehicles, tileFilters[i]))));
  m_footerCount->setText(vehicleCountText(knownCount(known, vehicles.size())));
  // Disabled during a load so that the button cannot start a second one.
  m_refresh->setEnabled(!m_store->isLoading());
  m_capture->setEnabled(!vehicles.isEmpty());
}

// The order of the cases matters. Loading and error take the page only while there are no
// vehicles, so a reload, even a failed one, leaves existing rows on screen as long as the store
// keeps its vehicles. An empty store that neither loads nor has an error ends in "empty".
void ServiceManagementView::redrawList() {
  const QList<Vehicle> &vehicles = m_store->vehicles();
  QString state;
  QWidget *statePage = nullptr;
  if (m_store->isLoading() && vehicles.isEmpty()) {
    state = QStringLiteral("loading");
    statePage = new QWidget(m_listHost);
    auto *l = new QHBoxLayout(statePage);
    l->addStretch();
    l->addWidget(new ActivitySpinner(16, statePage));
    l->addWidget(new DesignText(QStringLiteral("Servicedaten werden geladen …"),
                                AppTheme::systemFont(13), AppTheme::Colors::textSecondary(),
                                statePage));
    l->addStretch();
  } else if (m_store->errorMessage() && vehicles.isEmpty()) {
    state = QStringLiteral("error");
    statePage =
        new TelmokarEmptyState(QStringLiteral("Service nicht erreichbar"), *m_store->errorMessage(),
                               QStringLiteral("wrench.and.screwdriver.fill"), std::nullopt,
                               QStringLiteral("plus"), {}, m_listHost);
  } else if (filteredVehicles().isEmpty()) {
    state = QStringLiteral("empty");
    statePage = new TelmokarEmptyState(
        QStringLiteral("Keine Fahrzeuge gefunden"), QStringLiteral("Passe Suche oder Filter an."),
        QStringLiteral("magnifyingglass"), std::nullopt, QStringLiteral("plus"), {}, m_listHost);
  } else {
    state = QStringLiteral("list");
  }
  m_listState = state;
  // The state page is made anew on each redraw, so the previous one has to leave the layout first.
  if (m_statePage) {
    m_list->removeWidget(m_statePage);
    m_statePage->deleteLater();
    m_statePage = nullptr;
  }

  // Rows are kept per vehicle, so their photos load once; only order and contents change.
  QHash<qint64, QWidget *> kept;
  // Outside "list" nothing is shown, so the steps below remove the remaining rows.
  const QList<Vehicle> shown = state == u"list" ? filteredVehicles() : QList<Vehicle>();
  for (const Vehicle &v : shown) {
    // take moves a row out of m_rows and gives null for an unknown id, so what is left afterwards
    // is no longer shown. With rows 1, 2, 3 and vehicles 2, 4 to show, 2 is reused, 4 is built,
    // and 1 and 3 are removed. The cast holds because only VehicleRow objects are put into this
    // map. A row that was filtered out is built again when its vehicle returns.
    auto *row = static_cast<VehicleRow *>(m_rows.take(v.id));
    if (!row) {
      row = new VehicleRow(v, m_listHost);
      const qint64 id = v.id;
      connect(row->head, &QAbstractButton::clicked, this, [this, id] {
        // A click on the open row closes it, a click on another moves the selection: with 7 open,
        // 7 gives none and 9 gives 9. The id is captured by value because the loop's vehicle is
        // gone by the time of the click.
        setSelectedVehicleID(m_selectedVehicleID == id ? std::nullopt : std::optional(id));
      });
    }
    kept.insert(v.id, row);
  }
  for (QWidget *gone : std::as_const(m_rows)) {
    m_list->removeWidget(gone);
    // Deletion waits for the event loop, so a signal handler of the row that is still running can
    // finish.
    gone->deleteLater();
  }
  m_rows = kept;
  for (const Vehicle &v : shown) {
    auto *row = static_cast<VehicleRow *>(m_rows.value(v.id));
    // Takes the kept rows out before any is inserted again; otherwise old positions would shift
    // the indexes used below.
    m_list->removeWidget(row);
  }
  int index = 0;
  for (const Vehicle &v : shown) {
    auto *row = static_cast<VehicleRow *>(m_rows.value(v.id));
    row->setVehicle(v, m_selectedVehicleID == v.id);
    m_list->insertWidget(index++, row);
    // A child widget created after its parent is on screen stays hidden until it is shown.
    row->show();
  }
  if (statePage) {
    statePage->setMinimumHeight(300);
    // No rows are in the layout in this case, so index 0 puts the page directly before the
    // stretch.
    m_list->insertWidget(0, statePage);
    m_statePage = statePage;
  }
  // Comes last because it fills the panels of the rows now in m_rows.
  redrawPanel();
}

// Rebuilds the selected row's panel from the store's current data and closes the others that still
// have one. Nothing inside a panel survives a redraw, so state worth keeping has to live outside
// it.
void ServiceManagementView::redrawPanel() {
  for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
    auto *row = static_cast<VehicleRow *>(it.value());
    const bool selected = m_selectedVehicleID == it.key();
    // isVisible is false for the expansion while the page itself is hidden, so the item count is
    // checked as well; without it a panel could stay in a row that is no longer selected.
    const bool hasPanel = row->expansion->isVisible() || row->expansion->layout()->count() > 0;
    if (selected) {
      if (const auto vehicle = selectedVehicle()) {
        QPointer<ServiceManagementView> self(this);
        ServicePanelActions actions;
        actions.openEntry = [self](const Vehicle &chosen) {
          if (self) self->openServiceEntry(chosen);
        };
        actions.openHistory = [self](const Vehicle &chosen) {
          if (self) self->openServiceHistory(chosen);
        };
        row->setPanel(servicePanel(*vehicle, *m_store, actions));
      }
    } else if (hasPanel) {
      row->setPanel(nullptr);
    }
  }
}

// ---- Loads and sheets ---------------------------------------------------------------

QCoro::Task<> ServiceManagementView::reloadVehicles() {
  // m_lifetime is a member, so this pointer turns null when the page's members are destroyed,
  // which happens before the QWidget base and the child store go. It lives in the coroutine and
  // can be read after the page is gone.
  QPointer<QObject> alive(&m_lifetime);
  const std::optional<qint64> remembered = m_selectedVehicleID;
  co_await m_store->loadVehicles();
  // After the wait the page may have been destroyed; members must not be used before this check.
  if (!alive) co_return;
  std::optional<qint64> keep;
  if (remembered)
    for (const Vehicle &v : m_store->vehicles())
      if (v.id == *remembered) keep = remembered;
  // Keeps the remembered selection if its vehicle is in the new list; otherwise the empty value
  // closes the row.
  setSelectedVehicleID(keep);
}

void ServiceManagementView::loadSelectedHistory() {
  if (const auto vehicle = selectedVehicle()) m_store->loadServiceHistory(vehicle->id);
}

// With no vehicle nothing happens, with one its entry sheet opens directly, and with several the
// picker asks first. A further call while the picker is there is ignored.
void ServiceManagementView::captureService() {
  const QList<Vehicle> &vehicles = m_store->vehicles();
  if (vehicles.isEmpty()) return;
  if (vehicles.size() == 1) {
    openServiceEntry(vehicles.first());
    return;
  }
  if (m_picker) return;
  QPointer<ServiceManagementView> self(this);
  auto *picker = new ServiceVehiclePicker(
      vehicles,
      [self](const Vehicle &vehicle) {
        // The picker leaves the screen before the entry sheet's loads start.
        QTimer::singleShot(0, self, [self, vehicle] {
          // The vehicle is captured as a copy, since the picker's reference need not live until
          // the timer fires. self is checked again because the page may have gone in between.
          if (self) self->openServiceEntry(vehicle);
        });
      },
      this);
  m_picker = picker;
  picker->open();
}

// The coroutine is static and takes the vehicle by value: a reference parameter would not be
// copied into its frame and could dangle after the first wait.
void ServiceManagementView::openServiceEntry(const Vehicle &vehicle) {
  runOpenServiceEntry(QPointer<ServiceManagementView>(this), vehicle);
}

QCoro::Task<> ServiceManagementView::runOpenServiceEntry(QPointer<ServiceManagementView> self,
                                                         Vehicle vehicle) {
  // One after the other: the entry form needs the history and the tire sets in the store.
  if (!self) co_return;
  QPointer<QObject> alive(&self->m_lifetime);
  QPointer<VehicleStore> store(self->m_store);
  co_await store->loadServiceHistory(vehicle.id);
  // Each wait can outlast the page or the store, so both are checked again before the next step.
  if (!alive || !store) co_return;
  co_await store->loadTireRecords(vehicle.id);
  if (!alive || !store) co_return;
  self->presentServiceEntry(vehicle);
}

void ServiceManagementView::presentServiceEntry(const Vehicle &vehicle) {
  // Checked here, after the loads, because two requests can wait at the same time; the first to
  // arrive opens its sheet and the other ends here.
  if (m_entrySheet) return;
  QPointer<ServiceManagementView> self(this);
  QPointer<VehicleStore> store(m_store);
  const qint64 vehicleID = vehicle.id;
  auto *sheet = new ServiceEntryView(
      vehicle, m_store->serviceRecordsOf(vehicleID), m_store->tireRecordsOf(vehicleID),
      [store]() -> std::optional<QString> {
        return store ? store->serviceSaveErrorMessage() : std::nullopt;
      },
      [self, vehicleID](ServiceEntryDraft draft) {
        // The draft becomes JSON before the coroutine starts, and saveEntry works on copies, so it
        // does not depend on the sheet while it waits.
        return saveEntry(self, vehicleID, draft.jsonBody());
      },
      this);
  sheet->setNetwork(m_network);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // With the sheet as receiver the connection ends when the sheet is deleted.
  connect(m_store, &VehicleStore::serviceSaveErrorMessageChanged, sheet,
          &ServiceEntryView::refresh);
  m_entrySheet = sheet;
  // open returns at once instead of waiting for the sheet to close, so the signal below means that
  // it was opened, not that something was saved.
  sheet->open();
  Q_EMIT serviceEntryOpened();
}

QCoro::Task<bool> ServiceManagementView::saveEntry(QPointer<ServiceManagementView> self,
                                                   qint64 vehicleID, QJsonObject body) {
  if (!self) co_return false;
  QPointer<QObject> alive(&self->m_lifetime);
  QPointer<VehicleStore> store(self->m_store);
  const std::optional<qint64> created = co_await store->createServiceRecord(vehicleID, body);
  // No id means that no record was created; the selection stays as it was.
  if (!created) co_return false;
  // The saved vehicle becomes the expanded row.
  if (alive) self->setSelectedVehicleID(vehicleID);
  // True even when the page has gone meanwhile, since the record was created; just the selection
  // is skipped then.
  co_return true;
}

void ServiceManagementView::openServiceHistory(const Vehicle &vehicle) {
  if (m_historySheet) return;
  // The callbacks hold the store, not the page, and do nothing or report false once it is gone.
  QPointer<VehicleStore> store(m_store);
  const qint64 vehicleID = vehicle.id;
  auto *sheet = new ServiceHistoryView(
      vehicle, m_store->serviceRecordsOf(vehicleID), m_store->isLoadingServiceHistoryOf(vehicleID),
      m_store->serviceErrorMessageOf(vehicleID),
      [store, vehicleID]() -> QCoro::Task<> {
        // The inner lambda captures nothing and gets its values as parameters. Parameters are
        // copied into the coroutine frame, while captures stay in the lambda object, which may be
        // gone when the coroutine resumes.
        return [](QPointer<VehicleStore> s, qint64 id) -> QCoro::Task<> {
          if (s) co_await s->loadServiceHistory(id);
        }(store, vehicleID);
      },
      [store, vehicleID](ServiceRecord record) -> QCoro::Task<bool> {
        return [](QPointer<VehicleStore> s, qint64 recordID, qint64 id) -> QCoro::Task<bool> {
          if (!s) co_return false;
          // Both arguments are qint64, so the compiler would not notice a swap: the record's id
          // comes first, then the vehicle's.
          co_return co_await s->deleteServiceRecord(recordID, id);
        }(store, record.id, vehicleID);
      },
      this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_historySheet = sheet;
  // Sheet and vehicle id have to be set before the load below starts, because the handler for the
  // store's signals uses both to pass on the new inputs.
  m_historyVehicleID = vehicleID;
  sheet->open();
  // The sheet shows the vehicle's own history.
  m_store->loadServiceHistory(vehicleID);
}
