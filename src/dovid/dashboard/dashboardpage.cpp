#include "dovid/dashboard/dashboardpage.h"

#include "designkit/console.h"
#include "dovid/dashboard/actioncenter.h"
#include "dovid/dashboard/dashboardpanels.h"
#include "dovid/dashboard/dashboardtheme.h"
#include "dovid/dashboard/usagepanel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace DashboardTheme;

namespace {

// Two panels side by side: the trailing one takes a share of the width within its bounds.
QWidget *twoColumns(QWidget *leading, QWidget *trailing, int trailingPercent, int trailingMin,
                    int trailingMax) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(leading, 100 - trailingPercent);
  trailing->setMinimumWidth(trailingMin);
  trailing->setMaximumWidth(trailingMax);
  layout->addWidget(trailing, trailingPercent);
  layout->setAlignment(leading, Qt::AlignTop);
  layout->setAlignment(trailing, Qt::AlignTop);
  return row;
}

} // namespace

DashboardPage::DashboardPage(DashboardPageActions actions, const platform::DayClock &clock,
                             QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_clock(clock) {
  QPointer<DashboardPage> self(this);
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
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(20);

  m_nowBand = new DashboardNowBand(guarded(&DashboardPageActions::openVehicles));
  column->addWidget(m_nowBand);

  // Operations row: on the road, situation map, then the action centre.
  // Both show on the live trips page; these cards only lead there.
  m_roadPanel = liveTripsPlaceholder(
      QStringLiteral("UNTERWEGS"),
      QStringLiteral("Die Fahrzeuge unterwegs zeigt die Seite Live-Fahrten."), true);
  m_mapPanel =
      liveTripsPlaceholder(QStringLiteral("LAGEBILD"),
                           QStringLiteral("Die Live-Karte zeigt die Seite Live-Fahrten."), true);
  m_actionCenter = new DashboardActionCenter(guarded(&DashboardPageActions::performAction));
  auto *operations = new QWidget;
  auto *operationsRow = new QHBoxLayout(operations);
  operationsRow->setContentsMargins(0, 0, 0, 0);
  operationsRow->setSpacing(16);
  operationsRow->addWidget(m_roadPanel, 35);
  operationsRow->addWidget(m_mapPanel, 35);
  auto *columnPanel = consolePanel(m_actionCenter, ConsoleSurfaceLevel::operative);
  columnPanel->setMinimumWidth(300);
  columnPanel->setMaximumWidth(420);
  operationsRow->addWidget(columnPanel, 30);
  operations->setMinimumHeight(340);
  column->addWidget(operations);

  // Analysis section.
  m_statusLine = new QWidget;
  auto *statusRow = new QHBoxLayout(m_statusLine);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(6);
  statusRow->addWidget(symbol(QStringLiteral("server.rack"), mutedText(), 12));
  m_statusText = label(QString(), textFont(12), mutedText());
  statusRow->addWidget(m_statusText, 1);
  m_statusLine->hide();
  column->addWidget(m_statusLine);

  m_usage = new DashboardUsagePanel(m_clock);
  m_energy = new DashboardEnergyCostPanel;
  column->addWidget(twoColumns(m_usage, m_energy, 38, 300, 440));

  m_activity = new DashboardActivityCard({guarded(&DashboardPageActions::openTrip),
                                          guarded(&DashboardPageActions::openAllTrips),
                                          guarded(&DashboardPageActions::openDamage)});
  m_events = new DashboardUpcomingEventsPanel(guarded(&DashboardPageActions::openDueItem));
  column->addWidget(twoColumns(m_activity, m_events, 50, 300, QWIDGETSIZE_MAX));
  column->addStretch(1);

  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(QStringLiteral("Fuhrpark im Überblick"));
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  content->setStyleSheet(QString());

  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(m_header);
  page->addWidget(scroll, 1);
  m_header->raise();
}

QWidget *DashboardPage::liveTripsPlaceholder(const QString &title, const QString &text,
                                             bool withLink) {
  QPointer<DashboardPage> self(this);
  QWidget *link = nullptr;
  if (withLink)
    link = new ConsoleHeadAction(QStringLiteral("Live-Fahrten"), [self] {
      if (self && self->m_actions.openLiveTrips) self->m_actions.openLiveTrips();
    });
  auto *body = new QWidget;
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(16, 16, 16, 16);
  QLabel *message = label(text, textFont(12), mutedText());
  message->setAlignment(Qt::AlignCenter);
  layout->addWidget(message, 1);
  return new ConsoleCard(title, link, body);
}

void DashboardPage::setModel(const DashboardPageModel &model) {
  m_header->setSummary(model.summary);
  m_header->setControls(model.controls);
  m_header->setRefresh(model.refresh);
  m_header->setWeather(model.weather);
  m_nowBand->setInputs(model.nowBand);
  m_roadPanel->setVisible(!model.isRoadEmpty);
  m_actionCenter->setItems(model.actionItems, model.isLoadingActions, model.actionErrors,
                           model.isRoadEmpty);
  m_statusLine->setVisible(model.analysisStatus.has_value());
  m_statusText->setText(model.analysisStatus.value_or(QString()));
  m_usage->setTrips(model.analysisTrips);
  m_energy->setSummary(model.energy, model.energyHasLoaded, model.energyError, m_clock);
  m_activity->setRecords(model.analysisTrips, model.analysisDamages, m_clock.timeZone());
  m_events->setEvents(model.upcomingEvents, m_clock.timeZone());
}

std::optional<QString> DashboardPage::analysisStatusText() const {
  if (m_statusLine->isHidden()) return std::nullopt;
  return m_statusText->text();
}

void DashboardPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) Q_EMIT cameIntoView();
}

void DashboardPage::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::pageBackground().color());
}
