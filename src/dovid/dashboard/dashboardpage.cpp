/*
 * Builds the overview page once and afterwards only feeds it. The constructor creates the header
 * and the panels, wires their callbacks to the page's actions and puts all but the header into a
 * scroll area. Each setModel call then hands the parts of one model to the widgets, switches the
 * operations row between its two arrangements and renews the tab order. The page's own clock
 * supplies day and time zone to the panels that need them.
 */
#include "dovid/dashboard/dashboardpage.h"

#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "dovid/common/taborder.h"
#include "dovid/dashboard/actioncenter.h"
#include "dovid/dashboard/dashboardpanels.h"
#include "dovid/dashboard/dashboardtheme.h"
#include "dovid/dashboard/situationmappanel.h"
#include "dovid/dashboard/usagepanel.h"
#include "dovid/livemap/fleetrowlayouts.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <limits>

using namespace DashboardTheme;

namespace {

// Two panels side by side: the trailing one takes a share of the width within its bounds.
QWidget *twoColumns(QWidget *leading, QWidget *trailing, double trailingFraction,
                    double trailingMaxWidth) {
  auto *row = new QWidget;
  auto *layout =
      new FleetTwoColumnLayout({16, trailingFraction, 300, trailingMaxWidth, std::nullopt}, row);
  layout->addWidget(leading);
  layout->addWidget(trailing);
  return row;
}

} // namespace

DashboardPage::DashboardPage(LiveTripStore &liveTrips, DashboardPageActions actions,
                             const platform::DayClock &clock, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_clock(clock) {
  // The panels keep these callbacks, so they hold a QPointer instead of a bare this: once the page
  // is gone, a late call does nothing.
  QPointer<DashboardPage> self(this);
  // Takes a pointer to a member of DashboardPageActions and returns a generic callable, so one
  // helper fits handlers with different parameters. The action is looked up when the call comes,
  // and an empty std::function is skipped instead of throwing.
  auto guarded = [self](auto member) {
    return [self, member](const auto &...args) {
      if (self && self->m_actions.*member) (self->m_actions.*member)(args...);
    };
  };

  m_header = new TelmokarHeader(QStringLiteral("Fuhrpark im Überblick"), std::nullopt, {}, {},
                                TelmokarHeaderRefresh{}, std::nullopt, {}, this);
  auto *shadow = new QGraphicsDropShadowEffect(m_header);
  shadow->setColor(QColor(0, 0, 0, 15));
  shadow->setBlurRadius(6);
  shadow->setOffset(0, 1);
  m_header->setGraphicsEffect(shadow);

  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  auto *column = columnLayout(content, 20, {24, 20, 24, 20});

  m_nowBand = new DashboardNowBand(guarded(&DashboardPageActions::openVehicles));
  column->addWidget(m_nowBand);

  // Operations row: on the road, situation map, then the action centre.
  m_roadPanel =
      new DashboardUnterwegsPanel(liveTrips, guarded(&DashboardPageActions::openLiveTrips),
                                  guarded(&DashboardPageActions::openVehicle), m_clock);
  m_mapPanel = new DashboardSituationMapPanel(liveTrips, std::nullopt,
                                              guarded(&DashboardPageActions::openLiveTrips));
  m_actionCenter = new DashboardActionCenter(guarded(&DashboardPageActions::performAction),
                                             guarded(&DashboardPageActions::retry));
  m_operationsColumn = consolePanel(m_actionCenter, ConsoleSurfaceLevel::operative);
  m_operations = new QWidget;
  // Needs the three panels created above. This first arrangement also gives the on-the-road panel
  // its parent, so a later compact arrangement hides a child widget and not a loose window.
  arrangeOperations(false);
  column->addWidget(m_operations);

  // Analysis section.
  m_statusLine = new QWidget;
  auto *statusRow = rowLayout(m_statusLine, 6);
  statusRow->addWidget(symbol(QStringLiteral("server.rack"), mutedText(), 12));
  m_statusText = label(QString(), textFont(12), mutedText());
  statusRow->addWidget(m_statusText, 1);
  m_statusLine->hide();
  column->addWidget(m_statusLine);

  m_usage = new DashboardUsagePanel(m_clock, guarded(&DashboardPageActions::retry));
  m_energy = new DashboardEnergyCostPanel(guarded(&DashboardPageActions::retry));
  column->addWidget(twoColumns(m_usage, m_energy, 0.38, 440));

  m_activity = new DashboardActivityCard(
      {guarded(&DashboardPageActions::openTrip), guarded(&DashboardPageActions::openAllTrips),
       guarded(&DashboardPageActions::openDamage), guarded(&DashboardPageActions::retry)});
  m_events = new DashboardUpcomingEventsPanel(guarded(&DashboardPageActions::openDueItem),
                                              guarded(&DashboardPageActions::retry));
  // The largest double as maximum width means the events panel is limited only by its half share.
  column->addWidget(twoColumns(m_activity, m_events, 0.5, std::numeric_limits<double>::max()));
  column->addStretch(1);

  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(QStringLiteral("Fuhrpark im Überblick"));
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  content->setStyleSheet(QString());

  auto *page = columnLayout(this, 0);
  page->addWidget(m_header);
  page->addWidget(scroll, 1);
  // The scroll area was added after the header and would be stacked above it, covering the shadow
  // that falls past the header's lower edge.
  m_header->raise();
}

// Keeps the panels and replaces only the layout around them, so they survive a change of
// arrangement. In the compact form the on-the-road panel leaves the layout but remains a hidden
// child of m_operations.
void DashboardPage::arrangeOperations(bool compact) {
  // Both flags are needed: m_compactOperations starts as false, so without m_operationsArranged
  // the constructor's first call would return before any layout exists.
  if (m_operationsArranged && compact == m_compactOperations) return;
  m_operationsArranged = true;
  m_compactOperations = compact;
  // A widget can carry only one layout, so the old one has to go before the new one is installed
  // on m_operations. Removing a panel the layout doesn't hold, as with the on-the-road panel after
  // the compact form, has no effect.
  if (QLayout *old = m_operations->layout()) {
    for (QWidget *panel : {static_cast<QWidget *>(m_roadPanel), static_cast<QWidget *>(m_mapPanel),
                           m_operationsColumn})
      old->removeWidget(panel);
    delete old;
  }
  if (compact) {
    m_roadPanel->hide();
    m_mapPanel->setMinimumHeight(240);
    auto *layout = new FleetTwoColumnLayout({16, 0.34, 300, 420, std::nullopt}, m_operations);
    layout->addWidget(m_mapPanel);
    layout->addWidget(m_operationsColumn);
  } else {
    // The minimum height of 240 sits on the panel itself and would outlive the compact layout, so
    // it is taken back here.
    m_mapPanel->setMinimumHeight(0);
    auto *layout =
        new FleetOperationsRowLayout({16, 1060, 340, 540, 200, false, 200}, m_operations);
    layout->addWidget(m_roadPanel);
    layout->addWidget(m_mapPanel);
    layout->addWidget(m_operationsColumn);
    // An explicit hide() persists when a widget is added to a layout again, so the panel must be
    // shown explicitly.
    m_roadPanel->show();
  }
}

void DashboardPage::setModel(const DashboardPageModel &model) {
  m_header->setSummary(model.summary);
  m_header->setControls(model.controls);
  m_header->setRefresh(model.refresh);
  m_header->setWeather(model.weather);
  m_nowBand->setInputs(model.nowBand);
  // The row is arranged before its panels get their inputs; calls with an unchanged flag return at
  // once and leave the layout alone.
  arrangeOperations(model.isRoadEmpty);
  m_roadPanel->setInputs(model.unterwegs);
  m_mapPanel->setReferenceLocation(model.referenceLocation);
  m_actionCenter->setItems(model.actionItems, model.isLoadingActions, model.actionErrors,
                           model.isRoadEmpty, model.actionsKnown);
  m_statusLine->setVisible(model.analysisStatus.has_value());
  m_statusText->setText(model.analysisStatus.value_or(QString()));
  m_usage->setTrips(model.analysisTrips, model.tripsSource);
  m_energy->setSummary(model.energy, model.energyHasLoaded, model.energyError, m_clock);
  m_activity->setRecords(model.analysisTrips, model.analysisDamages, m_clock.timeZone(),
                         model.tripsSource, model.damagesSource);
  m_events->setEvents(model.upcomingEvents, m_clock.timeZone(), model.vehiclesSource);
  // The panels rebuild their rows at different times; Tab still goes through them as they
  // stand: the operations row (the action centre included) before the analysis below it.
  chainTabOrder({m_header, m_nowBand, m_roadPanel, m_mapPanel, m_operationsColumn, m_usage,
                 m_energy, m_activity, m_events});
}

std::optional<QString> DashboardPage::analysisStatusText() const {
  // isHidden() reports the line's own flag, while isVisible() would also be false whenever the
  // page itself is not on screen.
  if (m_statusLine->isHidden()) return std::nullopt;
  return m_statusText->text();
}

void DashboardPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored; only a show caused by the program counts as coming into view.
  if (!event->spontaneous()) Q_EMIT cameIntoView();
}

void DashboardPage::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::pageBackground().color());
}
