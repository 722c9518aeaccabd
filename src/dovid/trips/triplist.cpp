/*
 * Turns a list of trips into a table of clickable rows, or into one placeholder when there is no
 * row to show. TripListArea::setState picks the view, drops the old content and builds one
 * TripOverviewRow per filtered trip, unless the table on screen already shows an equal list. A row
 * keeps its own copy of its trip and sends that copy with its signals, which the area passes on as
 * its own. Table header and rows take their column widths from the same constants, so both stay
 * aligned when a width changes.
 */
#include "dovid/trips/triplist.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/monospaceddigits.h"
#include "designkit/symbols.h"
#include "dovid/common/livetexts.h"
#include "dovid/common/texthelpers.h"
#include "dovid/trips/triptexts.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kDateWidth = 118;
// Lower bound for the two columns that stretch, vehicle and route. Both cells are added with
// stretch 1, so spare width is shared between them while the other columns keep their fixed
// widths.
constexpr int kFlexibleMinWidth = 170;
constexpr int kPlateWidth = 120;
constexpr int kKmWidth = 64;
constexpr int kStatusWidth = 112;
constexpr int kChevronWidth = 12;
using listtable::kPadding;
using listtable::kSpacing;

QFont monospacedDigits(QFont font) {
  return AppTheme::monospacedDigits(std::move(font));
}

// Pins the content to one side by putting the stretch on the other. Only the AlignRight bit is
// looked at: any other alignment ends up on the left, and vertical flags have no effect.
QWidget *fixedBox(QWidget *content, int width, int height, Qt::Alignment alignment) {
  auto *box = new QWidget;
  box->setFixedSize(width, height);
  auto *layout = rowLayout(box, 0);
  if (alignment & Qt::AlignRight) layout->addStretch(1);
  layout->addWidget(content);
  if (!(alignment & Qt::AlignRight)) layout->addStretch(1);
  return box;
}

} // namespace

void TripOverviewRow::keyPressEvent(QKeyEvent *event) {
  // Return opens the trip as Space does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A held key clicks once: its repeats are accepted below but do nothing, so they neither open
    // the trip again nor travel on to the parent widget.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  ListTableRow::keyPressEvent(event);
}

// Builds all cells once from the trip. Nothing here updates them later, so a changed trip needs a
// new row.
TripOverviewRow::TripOverviewRow(const Trip &trip, QWidget *parent)
    : ListTableRow(60, parent), m_trip(trip) {

  const triptexts::TripStatus status = triptexts::tripStatus(trip);
  const QString started = formatServerDateTime(trip.startedAt);
  const QString route = triptexts::rowRouteText(trip, shortPlaceName);
  // The row is one button: a short name, then the rest of its cells in reading order.
  setAccessibleName(started + QStringLiteral(", ") + trip.vehicleName);
  // A missing plate is read out as words here, just as the plate cell shows them, so the
  // description has no empty item between two commas.
  QStringList cells{
      trip.driverName,
      trip.licensePlate.isEmpty() ? QStringLiteral("Ohne Kennzeichen") : trip.licensePlate, route};
  // The purpose is left out when empty, for the same reason. The visible cell further down gets
  // its purpose text either way.
  if (const QString purpose = triptexts::rowPurposeText(trip); !purpose.isEmpty()) cells << purpose;
  cells << triptexts::rowDistanceText(trip) << triptexts::statusLabel(status);
  setAccessibleDescription(cells.join(QStringLiteral(", ")) + QStringLiteral(". Öffnet die Fahrt"));
  // Sends m_trip and not the constructor's parameter: the click comes long after the constructor
  // returned, when the caller's reference may no longer be valid.
  connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT openRequested(m_trip); });

  auto *row = rowLayout(this, kSpacing, {kPadding, 0, kPadding, 0});

  auto *date = new DesignText(started, monospacedDigits(AppTheme::systemFont(12)),
                              AppTheme::Colors::textSecondary());
  date->setFixedWidth(kDateWidth);
  row->addWidget(date);

  auto *vehicleCell = new QWidget;
  vehicleCell->setMinimumWidth(kFlexibleMinWidth);
  auto *vehicleColumn = columnLayout(vehicleCell, 4);
  auto *vehicle = new DesignText(trip.vehicleName, AppTheme::systemFont(14, QFont::Medium),
                                 AppTheme::Colors::textPrimary());
  vehicle->setToolTip(trip.vehicleName);
  vehicleColumn->addWidget(vehicle);
  auto *driverRow = new QHBoxLayout;
  driverRow->setSpacing(4);
  auto *person = new QLabel;
  person->setPixmap(Symbols::pixmap(QStringLiteral("person"),
                                    AppTheme::Colors::textSecondary().color(), 11,
                                    devicePixelRatioF()));
  driverRow->addWidget(person);
  driverRow->addWidget(
      new DesignText(trip.driverName, AppTheme::systemFont(12), AppTheme::Colors::textSecondary()),
      1);
  vehicleColumn->addLayout(driverRow);
  row->addWidget(vehicleCell, 1);

  QWidget *plate = nullptr;
  if (trip.licensePlate.isEmpty())
    plate = new DesignText(QStringLiteral("Ohne Kennzeichen"), AppTheme::systemFont(12),
                           AppTheme::Colors::textSecondary());
  else
    plate = new TelmokarLicensePlate(trip.licensePlate, TelmokarLicensePlate::Style::compact);
  auto *plateCell = fixedBox(plate, kPlateWidth, 60, Qt::AlignLeft);
  row->addWidget(plateCell);

  auto *routeCell = new QWidget;
  routeCell->setMinimumWidth(kFlexibleMinWidth);
  auto *routeColumn = columnLayout(routeCell, 4);
  auto *routeText =
      new DesignText(route, AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  routeText->setToolTip(triptexts::rowRouteText(trip, trimmedNonEmpty));
  routeColumn->addWidget(routeText);
  routeColumn->addWidget(new DesignText(triptexts::rowPurposeText(trip), AppTheme::systemFont(12),
                                        AppTheme::Colors::textSecondary()));
  row->addWidget(routeCell, 1);

  auto *km =
      new DesignText(triptexts::rowDistanceText(trip), monospacedDigits(AppTheme::systemFont(13)),
                     AppTheme::Colors::textPrimary());
  km->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  km->setFixedWidth(kKmWidth);
  row->addWidget(km);

  // The stretches above and below centre the badge and the action box vertically in the cell.
  auto *statusCell = new QWidget;
  statusCell->setFixedWidth(kStatusWidth);
  auto *statusColumn = columnLayout(statusCell, 4);
  statusColumn->addStretch(1);
  auto *badge = new QWidget;
  badge->setToolTip(triptexts::statusHelpText(status));
  auto *badgeRow = rowLayout(badge, 7);
  // Red for open damage, blue for finished; every other status falls through to green. The label
  // beside the dot turns red for open damage only.
  const ThemeColor dot = status == triptexts::TripStatus::openDamage ? AppTheme::Colors::systemRed()
                         : status == triptexts::TripStatus::finished
                             ? AppTheme::Colors::systemBlue()
                             : AppTheme::Colors::green();
  badgeRow->addWidget(new DotView(dot, 7));
  badgeRow->addWidget(new DesignText(triptexts::statusLabel(status), AppTheme::systemFont(13),
                                     status == triptexts::TripStatus::openDamage
                                         ? AppTheme::Colors::systemRed()
                                         : AppTheme::Colors::textPrimary()),
                      1);
  badge->setFixedHeight(18);
  statusColumn->addWidget(badge);
  // Added for every trip, even without an action in it. Its fixed height keeps the badge at the
  // same level in running and finished rows.
  auto *actionBox = new QWidget;
  actionBox->setFixedHeight(16);
  // The left margin of 14 is the dot's 7 plus the badge row's spacing of 7, so "Beenden" starts
  // below the status label and not below the dot. Change the three together.
  auto *actionRow = rowLayout(actionBox, 0, {14, 0, 0, 0});
  // For a trip that isn't running m_finish stays null; finishAction() then returns null, and the
  // loop at the end makes all cells transparent to the mouse.
  if (trip.isRunning()) {
    m_finish =
        new TelmokarTextAction(QStringLiteral("Beenden"), false, TelmokarTextAction::Tone::accent,
                               std::nullopt, [this] { Q_EMIT finishRequested(m_trip); });
    m_finish->setToolTip(QStringLiteral("Fahrt beenden und Kilometerstand eintragen"));
    m_finish->setAccessibleName(QStringLiteral("Fahrt beenden"));
    actionRow->addWidget(m_finish);
  }
  actionRow->addStretch(1);
  statusColumn->addWidget(actionBox);
  statusColumn->addStretch(1);
  row->addWidget(statusCell);

  auto *chevron = new QLabel;
  chevron->setFixedWidth(kChevronWidth);
  chevron->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  chevron->setPixmap(Symbols::pixmap(QStringLiteral("chevron.right"),
                                     AppTheme::Colors::textTertiary().color(), 11,
                                     devicePixelRatioF()));
  row->addWidget(chevron);

  // The cells are drawn by the row: clicks on them belong to the row. The finish action and the
  // cells that hold it stay reachable (a transparent cell hides its children from the mouse);
  // those cells ignore the clicks, which so still reach the row.
  for (QWidget *child : findChildren<QWidget *>()) {
    // For a running trip this spares the action itself, its children, and the boxes around it
    // (actionBox and statusCell). The badge is a sibling and becomes transparent. The loop has to
    // stay last, since it reaches only widgets that are already in the row.
    const bool holdsFinish = m_finish && (child == m_finish || child->isAncestorOf(m_finish) ||
                                          m_finish->isAncestorOf(child));
    if (!holdsFinish) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

TripListArea::TripListArea(QWidget *parent) : QWidget(parent) {
  m_column = columnLayout(this, 0);
}

// The rows live in the column, so both are emptied together; otherwise rows() would go on
// returning pointers to rows of the previous table.
void TripListArea::clear() {
  listtable::clear(m_column);
  m_rows.clear();
}

// The order of the tests matters. Loading and failure take over the area only while no trip is
// loaded: with loadedCount 12, an error and 3 filtered trips, the table with 3 rows stays. With
// loadedCount 12 and no filtered trip it is nothingFound, with loadedCount 0 and neither loading
// nor error it is noTrips.
void TripListArea::setState(const TripListState &state) {
  Shown shown = Shown::table;
  if (state.isLoading && state.loadedCount == 0)
    shown = Shown::loading;
  else if (state.errorMessage && state.loadedCount == 0)
    shown = Shown::failure;
  else if (state.loadedCount == 0)
    shown = Shown::noTrips;
  else if (state.filtered.isEmpty())
    shown = Shown::nothingFound;

  // The same table stays (no rebuild while a reload runs with the same trips).
  if (shown == Shown::table && m_shown == Shown::table && m_shownTrips == state.filtered) return;
  // Placeholders are rebuilt on every call, so a changed error message appears. The first call
  // also gets here, because m_shown starts as loading and not as table.
  clear();
  m_shown = shown;
  m_shownTrips.reset();

  auto centred = [this](QWidget *content) { m_column->addWidget(listtable::centred(content)); };
  switch (shown) {
  case Shown::loading:
    m_column->addWidget(
        listtable::loadingState(QStringLiteral("Fahrten werden geladen …"), 16, 12));
    return;
  case Shown::failure:
    // The message can be dereferenced here, as failure is chosen only when errorMessage is set.
    centred(new TelmokarEmptyState(QStringLiteral("Fahrten nicht erreichbar"), *state.errorMessage,
                                   QStringLiteral("road.lanes")));
    return;
  case Shown::noTrips:
    centred(new TelmokarEmptyState(QStringLiteral("Noch keine Fahrten"),
                                   QStringLiteral("Gestartete Fahrten erscheinen hier."),
                                   QStringLiteral("road.lanes")));
    return;
  case Shown::nothingFound:
    centred(new TelmokarEmptyState(QStringLiteral("Keine Fahrten gefunden"),
                                   QStringLiteral("Passe Suche oder Filter an."),
                                   QStringLiteral("magnifyingglass")));
    return;
  case Shown::table:
    break;
  }
  // Remembered for the comparison at the top of the next call. The placeholder cases return
  // earlier and leave it empty.
  m_shownTrips = state.filtered;
  m_column->addWidget(
      listtable::headerRow({{QStringLiteral("Datum"), kDateWidth},
                            {QStringLiteral("Fahrzeug / Fahrer"), 0, kFlexibleMinWidth},
                            {QStringLiteral("Kennzeichen"), kPlateWidth},
                            {QStringLiteral("Strecke"), 0, kFlexibleMinWidth},
                            {QStringLiteral("km"), kKmWidth, 0, Qt::AlignRight},
                            {QStringLiteral("Status"), kStatusWidth}},
                           kChevronWidth));
  m_column->addWidget(listtable::rule(0));
  bool first = true;
  for (const Trip &trip : state.filtered) {
    // Rules go between rows only: three trips get two of them, and none follows the last row.
    if (!first) m_column->addWidget(listtable::rule(kPadding));
    first = false;
    auto *row = new TripOverviewRow(trip);
    connect(row, &TripOverviewRow::openRequested, this, &TripListArea::tripActivated);
    connect(row, &TripOverviewRow::finishRequested, this, &TripListArea::finishRequested);
    m_column->addWidget(row);
    m_rows.append(row);
  }
}
