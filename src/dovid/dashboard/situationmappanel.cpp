/*
 * Shows the positions of open trips on a live map or, while there are none, a still map with a
 * status chip on top. Every change of the store leads to sync(), which updates the count and picks
 * one of the two pages of m_stage. The live map exists just while there are positions; the still
 * map stays and is moved to the stored fleet area or the reference location. That stored area is
 * written from the first show on, whenever the positions have changed, so that a later waiting map
 * can open there.
 */
#include "dovid/dashboard/situationmappanel.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
#include "dovid/dashboard/dashboardtheme.h"
#include "dovid/livemap/fleetlivemap.h"
#include "dovid/livetripdata/livetripstore.h"
#include "platform/map/geo.h"
#include "platform/map/mapview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Screen readers skip the still map: it only backs the chip and has nothing to read.
class HiddenFromAccessibility : public QAccessibleWidget {
public:
  explicit HiddenFromAccessibility(QWidget *widget) : QAccessibleWidget(widget) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
  // Child count, child and index have to agree that there is nothing inside; otherwise a screen
  // reader could still reach the map view within.
  int childCount() const override { return 0; }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// Qt passes the class name as the key, so this text has to follow a renaming of the class.
// Returning null leaves other objects to the remaining factories.
QAccessibleInterface *passiveMapAccessibility(const QString &key, QObject *object) {
  if (key == QLatin1String("FleetPassiveMap") && object && object->isWidgetType())
    return new HiddenFromAccessibility(static_cast<QWidget *>(object));
  return nullptr;
}

// The still map with the chip over its top-leading corner, 12 from the edges.
class WaitingStage : public QWidget {
public:
  // The chip is a child but not in the layout: a layout would put it beside the map instead of
  // over it. Hence raise() here and the manual placing in placeChip().
  WaitingStage(FleetPassiveMap *map, SituationStatusChip *chip) : m_chip(chip) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(map);
    chip->setParent(this);
    chip->raise();
  }

  // Has to run after every change of the chip's text as well as on resize, since no layout follows
  // its size hint. On a stage 300 wide the chip gets at most 276; below 24 the room is held at 0.
  void placeChip() {
    const int room = std::max(0, width() - 24);
    const QSize hint = m_chip->sizeHint();
    m_chip->setGeometry(12, 12, std::min(hint.width(), room), hint.height());
  }

protected:
  void resizeEvent(QResizeEvent *event) override {
    QWidget::resizeEvent(event);
    placeChip();
  }

private:
  SituationStatusChip *m_chip;
};

// The card's content area: the maps end in the card's rounded bottom corners.
class RoundedBottomStage : public QWidget {
protected:
  void resizeEvent(QResizeEvent *event) override {
    QWidget::resizeEvent(event);
    const double radius = AppTheme::Console::panelCornerRadius - 1;
    // The shape starts one radius above the widget, so that its rounded top corners fall outside
    // and just the bottom ones cut. A mask also clips child widgets such as the maps, and as it is
    // a fixed region it is built anew for each size.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, -radius, width(), height() + radius), radius, radius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
};

// Before the first list of open trips has come (loading or failed) the number is not known.
QString knownSituationCountText(bool hasLoaded, qsizetype positions) {
  if (!hasLoaded) return countText(std::nullopt) + QStringLiteral(" Positionen");
  return situationCountText(positions);
}

} // namespace

FleetPassiveMap::FleetPassiveMap(MapCoordinate center, double spanMeters, QWidget *parent)
    : QWidget(parent) {
  // A static initialiser runs once per process, so the factory is installed a single time however
  // many maps are created.
  static const bool installed = [] {
    QAccessible::installFactory(passiveMapAccessibility);
    return true;
  }();
  Q_UNUSED(installed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Comes after the layout is set, because setArea() adds the map to it.
  setArea(center, spanMeters);
}

void FleetPassiveMap::setArea(MapCoordinate center, double spanMeters) {
  const QString identity = passiveMapIdentity(center, spanMeters);
  // The panel calls this on each sync while waiting, and the same area must not tear down and
  // reload the map. The test of m_map lets the first call through.
  if (m_map && identity == m_identity) return;
  m_identity = identity;
  // A new map opens at the new place; the old one goes with whatever it showed.
  delete m_map;
  m_map = new platform::map::MapView;
  m_map->setInteractive(false);
  m_map->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_map->setRegion(platform::map::regionWithDistance(center, spanMeters, spanMeters));
  layout()->addWidget(m_map);
}

SituationStatusChip::SituationStatusChip(QWidget *parent) : QWidget(parent) {
  auto *column = columnLayout(this, 2, {12, 8, 12, 8});
  auto *row = new QHBoxLayout;
  row->setSpacing(6);
  m_dot = new DotView(AppTheme::Colors::secondary(), 7);
  row->addWidget(m_dot, 0, Qt::AlignVCenter);
  m_title = new DesignText(QString(), AppTheme::systemFont(12, QFont::Medium),
                           AppTheme::Colors::textPrimary());
  row->addWidget(m_title, 1, Qt::AlignVCenter);
  column->addLayout(row);
  m_detail = new DesignText(QString(), AppTheme::systemFont(12), DashboardTheme::mutedText());
  column->addWidget(m_detail);
}

// Hiding the dot and the detail is also how their absence is stored: hasDot() and detail() read it
// back from the widgets. The caller has to place the chip again afterwards, as its size hint may
// have changed.
void SituationStatusChip::setStatus(const SituationStatus &status) {
  m_dot->setVisible(status.dot.has_value());
  if (status.dot) m_dot->setColor(*status.dot);
  m_title->setText(status.title);
  m_detail->setVisible(status.detail.has_value());
  m_detail->setText(status.detail.value_or(QString()));
  setToolTip(status.toolTip);
  setAccessibleName(status.detail ? status.title + QStringLiteral(", ") + *status.detail
                                  : status.title);
  setAccessibleDescription(status.toolTip);
  updateGeometry();
}

QString SituationStatusChip::title() const {
  return m_title->text();
}

std::optional<QString> SituationStatusChip::detail() const {
  // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
  // the chip or the panel is not on screen, and the detail would seem to be missing.
  if (m_detail->isHidden()) return std::nullopt;
  return m_detail->text();
}

bool SituationStatusChip::hasDot() const {
  return !m_dot->isHidden();
}

void SituationStatusChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel inwards puts the centre of the 1 wide border on pixel centres, so that the line
  // stays sharp and inside the widget.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  // The dashboard's chip surface and hairline are the console panel's fill and border.
  painter.fillPath(path, AppTheme::Console::panelBackground().color());
  painter.setPen(QPen(AppTheme::Console::panelBorder().color(), 1));
  painter.drawPath(path);
}

DashboardSituationMapPanel::DashboardSituationMapPanel(
    LiveTripStore &store, std::optional<MapCoordinate> referenceLocation,
    std::function<void()> onOpenLivePage, QWidget *parent)
    : QWidget(parent), m_store(&store), m_referenceLocation(referenceLocation),
      m_onOpenLivePage(std::move(onOpenLivePage)) {
  auto *head = new QWidget;
  auto *headRow = rowLayout(head, 8);
  m_count = qobject_cast<DesignText *>(consoleHeadMeta(knownSituationCountText(false, 0)));
  headRow->addWidget(m_count);
  // The action holds the panel weakly, so a click after the panel's end does nothing.
  QPointer<DashboardSituationMapPanel> self(this);
  headRow->addWidget(new ConsoleHeadAction(QStringLiteral("Live-Fahrten"), [self] {
    if (self && self->m_onOpenLivePage) self->m_onOpenLivePage();
  }));

  auto *stage = new RoundedBottomStage;
  m_stage = new QStackedLayout(stage);
  // The same region that sync() works out below for the waiting state, so the map built here can
  // be kept instead of being replaced at once.
  const SituationRegion initial =
      situationWaitingRegion(StoredFleetArea::read(), m_referenceLocation);
  m_passiveMap = new FleetPassiveMap(initial.center, initial.spanMeters);
  m_chip = new SituationStatusChip;
  m_waiting = new WaitingStage(m_passiveMap, m_chip);
  m_stage->addWidget(m_waiting);

  auto *card = new ConsoleCard(QStringLiteral("LAGEBILD"), head, stage);
  // The map takes all the height the card gets.
  QVBoxLayout *cardLayout = card->contentLayout();
  // A spacer at the end of the card would share the height with the stage. takeAt() hands over
  // ownership, hence the delete.
  if (QLayoutItem *last = cardLayout->itemAt(cardLayout->count() - 1); last && last->spacerItem())
    delete cardLayout->takeAt(cardLayout->count() - 1);
  cardLayout->setStretchFactor(stage, 1);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);

  // Connected first and then synced by hand: the store may already hold trips and need not signal
  // again soon.
  connect(&store, &LiveTripStore::changed, this, &DashboardSituationMapPanel::sync);
  sync();
}

DashboardSituationMapPanel::~DashboardSituationMapPanel() {
  // The store may go on publishing while this panel is taken apart (or may be gone already).
  if (m_store) disconnect(m_store, nullptr, this, nullptr);
}

void DashboardSituationMapPanel::setReferenceLocation(std::optional<MapCoordinate> location) {
  if (location == m_referenceLocation) return;
  m_referenceLocation = location;
  sync();
}

void DashboardSituationMapPanel::setClock(platform::DayClock clock) {
  m_clock = std::move(clock);
  sync();
}

// Null while the live map is on top, although the still map goes on existing behind it.
FleetPassiveMap *DashboardSituationMapPanel::passiveMap() const {
  return m_stage->currentWidget() == m_waiting ? m_passiveMap : nullptr;
}

QString DashboardSituationMapPanel::countText() const {
  return m_count->text();
}

void DashboardSituationMapPanel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Just the first show counts. It takes the current positions as the baseline, so that later
  // syncs write the area again only when the signature differs. A panel that is never shown leaves
  // the stored area alone.
  if (m_hasBeenShown || !m_store) return;
  m_hasBeenShown = true;
  const QList<MapCoordinate> positions = situationPositions(m_store->liveTrips());
  m_rememberedSignature = situationPositionSignature(positions);
  if (const auto area = fleetAreaOf(positions)) area->write();
}

void DashboardSituationMapPanel::sync() {
  if (!m_store) return;
  const QList<LiveTrip> &trips = m_store->liveTrips();
  const QList<MapCoordinate> positions = situationPositions(trips);
  m_count->setText(knownSituationCountText(m_store->hasLoaded(), positions.size()));
  // Decided by positions, not by trips: open trips that yield no position still get the waiting
  // map, and the chip is given those trips to explain the state.
  if (positions.isEmpty())
    showWaitingMap(trips);
  else
    showLiveMap(trips);
  if (m_hasBeenShown) rememberAreaIfChanged(positions);
}

void DashboardSituationMapPanel::showLiveMap(const QList<LiveTrip> &trips) {
  // Made on first need and again after each waiting phase. The connection belongs in here, so that
  // each map is connected exactly once.
  if (!m_liveMap) {
    m_liveMap = new FleetLiveMap(false);
    m_liveMap->setAccessibleName(QStringLiteral("Karte der offenen Fahrten"));
    m_liveMap->setMapInsetLeading(0);
    m_liveMap->setFitsSelectedRoute(false);
    m_liveMap->setFollowTrigger(0);
    connect(m_liveMap, &FleetLiveMap::onSelect, this, &DashboardSituationMapPanel::selectTripOnMap);
    m_stage->addWidget(m_liveMap);
  }
  const std::optional<qint64> selected = m_store->selectedTripID();
  // The store can hold the route of another trip than the selected one. With trip 7 selected and
  // the route of trip 5 loaded, the map gets an empty route. The test of selected matters too, as
  // two absent ids would compare equal.
  const bool routeIsSelected = selected && m_store->routeTripID() == selected;
  m_liveMap->setTrips(trips);
  m_liveMap->setSelectedTripID(selected);
  m_liveMap->setRoutePoints(routeIsSelected ? m_store->routePoints() : QList<TripLocationPoint>{});
  m_stage->setCurrentWidget(m_liveMap);
}

void DashboardSituationMapPanel::showWaitingMap(const QList<LiveTrip> &trips) {
  if (m_liveMap) {
    // The next positions get a fresh map that fits them.
    m_stage->removeWidget(m_liveMap);
    // Removed from the stack, the map is still a child and would stay visible until it is deleted.
    // Deletion waits for the event loop, because this may run within a signal of the map itself,
    // as when a selection changes the store.
    m_liveMap->hide();
    m_liveMap->deleteLater();
    m_liveMap = nullptr;
  }
  const SituationRegion region =
      situationWaitingRegion(StoredFleetArea::read(), m_referenceLocation);
  m_passiveMap->setArea(region.center, region.spanMeters);
  m_chip->setStatus(situationStatus(m_store->hasLoaded(), m_store->errorMessage(), trips, m_clock));
  // The cast holds because the constructor makes m_waiting a WaitingStage. The new status text may
  // need another chip size.
  static_cast<WaitingStage *>(m_waiting)->placeChip();
  m_stage->setCurrentWidget(m_waiting);
}

// The signature spares a write on store changes that move no vehicle. When fleetAreaOf() yields no
// area, the one stored before stays in place.
void DashboardSituationMapPanel::rememberAreaIfChanged(const QList<MapCoordinate> &positions) {
  const QString signature = situationPositionSignature(positions);
  if (signature == m_rememberedSignature) return;
  m_rememberedSignature = signature;
  if (const auto area = fleetAreaOf(positions)) area->write();
}

void DashboardSituationMapPanel::selectTripOnMap(const LiveTrip &trip) {
  if (!m_store) return;
  // Selecting comes first, since the route is loaded for whichever trip the store has selected.
  m_store->selectTrip(trip.tripID);
  // Not tied to the panel: the route arrives in the shared store, which other pages show too.
  m_store->loadSelectedRoute();
}
