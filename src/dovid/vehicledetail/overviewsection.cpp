/*
 * Builds a vehicle's overview tab: a status card on top, and below it a grid with recent
 * activities, service costs and actions. The status and actions cards are built once, whereas
 * rebuildRecords replaces the other two whenever the service records, the damages or the history's
 * loading state change, or another vehicle is set. place then puts the three lower cards into one
 * or two columns, and resizeEvent calls it again when the width crosses the limit. The free
 * functions turn records into chart points and activity entries without touching widgets.
 */
#include "dovid/vehicledetail/overviewsection.h"

#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/tripdata/trip.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/detailwidgets.h"
#include "dovid/vehicledetail/statuscards.h"
#include "platform/serverdate.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

// ---- Service costs ----

std::optional<QDate> parseCostDate(const QString &text) {
  return platform::parseServerDay(text);
}

QList<TELMOKARServiceCostPoint> serviceCostPoints(const QList<ServiceRecord> &records) {
  QList<TELMOKARServiceCostPoint> points;
  for (const ServiceRecord &record : records) {
    // Records without a cost or a readable date are left out, so they are missing from the chart
    // and also from serviceCostTotal, which sums these points.
    if (!record.cost) continue;
    const auto date = parseCostDate(record.serviceDate);
    if (!date) continue;
    points.append({QStringLiteral("real-") + QString::number(record.id), *date,
                   record.cost->toDouble(),
                   record.serviceType.value_or(QStringLiteral("Service"))});
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const TELMOKARServiceCostPoint &a, const TELMOKARServiceCostPoint &b) {
                     // The id settles equal dates so that the order does not depend on the input.
                     // It is compared as text, so "real-10" comes before "real-9".
                     if (a.date != b.date) return a.date < b.date;
                     return a.id < b.id;
                   });
  return points;
}

QString serviceCostTotal(const QList<TELMOKARServiceCostPoint> &points) {
  double total = 0;
  for (const auto &point : points)
    total += point.amount;
  return telmokarEuroText(total, 2);
}

// ---- Recent activities ----

ActivityEntry serviceActivity(const ServiceRecord &record) {
  QString detail = DetailFormat::mileageText(record.mileage);
  if (record.cost) detail += QStringLiteral(" · ") + telmokarEuroText(record.cost->toDouble(), 2);
  // The raw service date goes in for sorting by newestFirst, and the German form is only for
  // display. The id prefix keeps a service and a damage with the same number apart.
  return {QStringLiteral("service-") + QString::number(record.id),
          record.serviceDate,
          DetailFormat::DetailTint::green,
          record.displayTitle(),
          formatAPIDateGerman(record.serviceDate),
          detail};
}

ActivityEntry damageActivity(const DamageManagementItem &damage) {
  return {QStringLiteral("damage-") + QString::number(damage.id),
          damage.createdAt,
          DetailFormat::tintOf(damage.statusColor()),
          damage.kindText(),
          formatServerDateTime(damage.createdAt),
          damage.statusText()};
}

// Compares the raw date texts in descending order, which is newest first only if they are written
// year first. For equal texts the input order stays, so services precede damages as rebuildRecords
// appends them.
QList<ActivityEntry> newestFirst(QList<ActivityEntry> entries) {
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const ActivityEntry &a, const ActivityEntry &b) { return a.dateText > b.dateText; });
  return entries;
}

std::optional<QString> activitiesMetaText(qsizetype shown, qsizetype total) {
  if (total < 1) return std::nullopt;
  return QString::number(shown) + QStringLiteral(" von ") + QString::number(total);
}

namespace {

constexpr int kShownActivities = 5;

QWidget *activityRow(const ActivityEntry &entry) {
  auto *row = new QWidget;
  row->setAccessibleName(entry.title + QStringLiteral(", ") + entry.value);
  QVBoxLayout *texts =
      DetailWidgets::dottedTexts(row, DetailWidgets::dotColumn(new VehicleOverviewStatusIndicator(
                                          DetailWidgets::tintColor(entry.dot))));
  texts->addLayout(
      DetailWidgets::titleLine(new DesignText(entry.title, AppTheme::systemFont(13, QFont::Medium),
                                              AppTheme::Colors::textPrimary()),
                               entry.value));
  texts->addWidget(DetailWidgets::bodyText(entry.detail, AppTheme::Colors::textSecondary()));
  return row;
}

QWidget *activitiesContent(const QList<ActivityEntry> &shown, bool loading) {
  // The spinner shows only while there is nothing to list; damages that are already known stay
  // visible while the service history loads.
  if (shown.isEmpty() && loading) {
    auto *box = new QWidget;
    auto *row = rowLayout(box, 8, {16, 12, 16, 12});
    row->addWidget(new ActivitySpinner(12));
    row->addWidget(DetailWidgets::bodyText(QStringLiteral("Aktivitäten werden geladen …"),
                                           AppTheme::Colors::textSecondary()),
                   1);
    return box;
  }
  if (shown.isEmpty())
    return DetailWidgets::mutedNote(QStringLiteral("Keine Aktivitäten vorhanden"));
  QList<QWidget *> rows;
  for (const ActivityEntry &entry : shown)
    rows.append(activityRow(entry));
  return DetailWidgets::rowList(rows, 0);
}

QWidget *serviceCostContent(const QList<TELMOKARServiceCostPoint> &points) {
  if (points.isEmpty())
    return DetailWidgets::mutedNote(QStringLiteral("Keine Servicekosten erfasst"));
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(8, 8, 8, 8);
  auto *chart = new TELMOKARCostChart(points);
  chart->setMinimumHeight(220);
  layout->addWidget(chart);
  return box;
}

// "Fahrzeug löschen": a plain red text button with the trash symbol.
class RemoveVehicleButton : public QAbstractButton {
public:
  RemoveVehicleButton() {
    setText(QStringLiteral("Fahrzeug löschen"));
    setAccessibleName(text());
    setToolTip(QStringLiteral("Fahrzeug aus dem Fuhrpark entfernen"));
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(AppTheme::systemFont(12));
    // Room for the symbol, a gap of 6 and the text. paintEvent lays them out with the same gap and
    // font size, so a change there belongs here too.
    return {16 + 6 + metrics.horizontalAdvance(text()), std::max(18, metrics.height())};
  }

protected:
  // QAbstractButton draws nothing itself, so symbol, text and the faded disabled look are painted
  // here.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QColor red = AppTheme::Colors::systemRed().color();
    const double symbol = DesignPaint::symbolSize(12);
    DesignPaint::drawSymbol(painter, QRectF(0, (height() - symbol) / 2, symbol, symbol),
                            QStringLiteral("trash"), red, symbol);
    painter.setFont(AppTheme::systemFont(12));
    painter.setPen(red);
    painter.drawText(QRectF(symbol + 6, 0, width() - symbol - 6, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
  }
};

QWidget *padded(QWidget *inner) {
  auto *box = new QWidget;
  auto *layout = new QHBoxLayout(box);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(inner);
  layout->addStretch(1);
  // 18 is the least height of the remove button and 24 the top and bottom margins of 12 each, so
  // the link row and the button row are both at least 42 high.
  box->setMinimumHeight(18 + 24);
  return box;
}

} // namespace

// ---- The overview tab ----

OverviewSection::OverviewSection(VehicleStore &store, const DamageManagementStore *damages,
                                 const Vehicle &vehicle, OverviewActions actions,
                                 platform::DayClock clock, QWidget *parent)
    : QWidget(parent), m_store(store), m_damages(damages), m_vehicle(vehicle),
      m_actions(std::move(actions)), m_status(new OverviewStatusCard(vehicle, std::move(clock))) {
  auto *column = columnLayout(this, 16);
  column->addWidget(m_status);
  m_lower = new QGridLayout;
  m_lower->setHorizontalSpacing(16);
  m_lower->setVerticalSpacing(16);
  column->addLayout(m_lower);
  column->addStretch(1);

  // "AKTIONEN"
  auto *actionsBody = new QWidget;
  auto *actionsLayout = columnLayout(actionsBody, 0);
  // An action whose callback is empty gets no link, and the dot appears only between two links.
  QList<QWidget *> links;
  if (m_actions.showServiceHistory)
    links.append(new TelmokarTextAction(QStringLiteral("Historie"), true,
                                        TelmokarTextAction::Tone::accent, std::nullopt,
                                        m_actions.showServiceHistory));
  if (m_actions.showTrips) {
    if (!links.isEmpty())
      links.append(DetailWidgets::bodyText(QStringLiteral("·"), AppTheme::Colors::textTertiary()));
    links.append(new TelmokarTextAction(QStringLiteral("Fahrten anzeigen"), true,
                                        TelmokarTextAction::Tone::accent, std::nullopt,
                                        m_actions.showTrips));
  }
  if (!links.isEmpty()) actionsLayout->addWidget(padded(consoleHeadParts(links)));
  if (m_actions.requestRemoval) {
    if (!links.isEmpty()) actionsLayout->addWidget(new DashboardListSeparator);
    auto *remove = new RemoveVehicleButton;
    connect(remove, &QAbstractButton::clicked, this, [this] {
      // Asks again at the click, so that a removal already running is not requested twice even if
      // the button has not been disabled yet.
      if (m_actions.isDeleting && m_actions.isDeleting()) return;
      m_actions.requestRemoval();
    });
    m_removeButton = remove;
    actionsLayout->addWidget(padded(remove));
    // isDeleting is a plain callback that announces no change, so a change of the store's loading
    // state is the cue to ask it again. The direct call below sets the state for the start.
    connect(&m_store, &VehicleStore::isLoadingChanged, this, &OverviewSection::syncRemoval);
    syncRemoval();
  }
  // Has to exist before rebuildRecords runs at the end of the constructor, because place moves
  // this card as well.
  m_actionsCard = new ConsoleCard(QStringLiteral("AKTIONEN"), nullptr, actionsBody);

  connect(&m_store, &VehicleStore::serviceRecordsChanged, this, &OverviewSection::rebuildRecords);
  if (damages)
    connect(damages, &DamageManagementStore::damagesChanged, this,
            &OverviewSection::rebuildRecords);
  connect(&m_store, &VehicleStore::isLoadingServiceHistoryChanged, this,
          &OverviewSection::rebuildRecords);
  rebuildRecords();
}

void OverviewSection::setVehicle(const Vehicle &vehicle) {
  // Stored before the rebuild, which picks records and damages by this vehicle's id.
  m_vehicle = vehicle;
  m_status->setVehicle(vehicle);
  rebuildRecords();
}

void OverviewSection::syncRemoval() {
  // No button exists without a removal callback, and without an isDeleting callback the button
  // stays enabled.
  if (m_removeButton) m_removeButton->setEnabled(!(m_actions.isDeleting && m_actions.isDeleting()));
}

void OverviewSection::rebuildRecords() {
  QList<ActivityEntry> entries;
  for (const ServiceRecord &record : m_store.serviceRecordsOf(m_vehicle.id))
    entries.append(serviceActivity(record));
  if (m_damages)
    for (const DamageManagementItem &damage : m_damages->damages())
      if (damage.vehicleID == m_vehicle.id) entries.append(damageActivity(damage));
  entries = newestFirst(entries);
  // Cut only after sorting, so the five newest remain. The head still counts the full list, for
  // example "5 von 12".
  const QList<ActivityEntry> shown = entries.mid(0, kShownActivities);

  QList<QWidget *> head;
  if (const auto meta = activitiesMetaText(shown.size(), entries.size()))
    head.append(consoleHeadMeta(*meta));
  if (m_actions.showAllActivities)
    head.append(
        new ConsoleHeadAction(QStringLiteral("Alle anzeigen"), m_actions.showAllActivities));
  auto *activities =
      new ConsoleCard(QStringLiteral("LETZTE AKTIVITÄTEN"), consoleHeadParts(head),
                      activitiesContent(shown, m_store.isLoadingServiceHistoryOf(m_vehicle.id)));

  // The costs use the vehicle's full service list, not just the five activities shown.
  const auto points = serviceCostPoints(m_store.serviceRecordsOf(m_vehicle.id));
  auto *costs =
      new ConsoleCard(QStringLiteral("SERVICEKOSTEN"), consoleHeadMeta(serviceCostTotal(points)),
                      serviceCostContent(points));

  // Later: a link of the old cards may be what led here.
  for (QWidget *old : {m_activities.data(), m_costs.data()}) {
    // On the first run there are no old cards yet.
    if (!old) continue;
    m_lower->removeWidget(old);
    // Removing a widget from a layout leaves it a visible child of the section, so it is hidden
    // until the deferred deletion happens.
    old->hide();
    old->deleteLater();
  }
  m_activities = activities;
  m_costs = costs;
  // Needed even when the column count stays the same, because the new cards are not in the grid
  // yet. The limit is 360 for the activities, 16 spacing and 320 for the right column, 696 in
  // total.
  place(width() >= 360 + 16 + 320);
}

void OverviewSection::place(bool wide) {
  m_wide = wide;
  // Takes the cards out of their old cells first, so the same code serves new cards and a change
  // of columns. The widgets themselves live on.
  for (QWidget *card : {m_activities.data(), m_costs.data(), m_actionsCard})
    m_lower->removeWidget(card);
  for (int c = 0; c < 2; ++c)
    m_lower->setColumnStretch(c, 0);
  if (wide) {
    // The activities span both rows on the left, with costs above actions on the right; the spare
    // width goes to the left column.
    m_lower->addWidget(m_activities, 0, 0, 2, 1, Qt::AlignTop);
    m_lower->addWidget(m_costs, 0, 1, Qt::AlignTop);
    m_lower->addWidget(m_actionsCard, 1, 1, Qt::AlignTop);
    m_lower->setColumnStretch(0, 1);
    // The right column is 320 wide; no minimum widths, so the section can still be made
    // narrower and then switches to one column.
    m_costs->setMaximumWidth(320);
    m_actionsCard->setMaximumWidth(320);
  } else {
    // Lifts the cap of 320 again. The actions card outlives a rebuild and would otherwise stay
    // narrow after a switch from two columns.
    m_costs->setMaximumWidth(QWIDGETSIZE_MAX);
    m_actionsCard->setMaximumWidth(QWIDGETSIZE_MAX);
    m_lower->addWidget(m_activities, 0, 0);
    m_lower->addWidget(m_costs, 1, 0);
    m_lower->addWidget(m_actionsCard, 2, 0);
    m_lower->setColumnStretch(0, 1);
  }
}

void OverviewSection::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The same limit as in rebuildRecords; the two must match, or a rebuild would switch the columns
  // without a resize.
  const bool wide = event->size().width() >= 360 + 16 + 320;
  // The grid is rearranged only when the limit is crossed, for example from 696 to 695, and not on
  // every resize step.
  if (wide != m_wide) place(wide);
}
