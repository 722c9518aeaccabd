#include "dovid/vehicles/vehicletimeline.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/tripdata/trip.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/detailwidgets.h"
#include "dovid/vehicles/fleetrules.h"
#include "dovid/vehicles/vehiclesview.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

QString VehicleTimelineEntry::id() const {
  return kind == Kind::service ? QStringLiteral("service-") + QString::number(service.id)
                               : QStringLiteral("damage-") + QString::number(damage.id);
}

QString VehicleTimelineEntry::dateText() const {
  return kind == Kind::service ? service.serviceDate : damage.createdAt;
}

QList<VehicleTimelineEntry> vehicleTimelineEntries(const QList<ServiceRecord> &records,
                                                   const QList<DamageManagementItem> &damages,
                                                   qint64 vehicleID) {
  QList<VehicleTimelineEntry> entries;
  for (const ServiceRecord &record : records)
    entries.append({VehicleTimelineEntry::Kind::service, record, {}});
  for (const DamageManagementItem &damage : damages)
    if (damage.vehicleID == vehicleID)
      entries.append({VehicleTimelineEntry::Kind::damage, {}, damage});
  // Plain text order, newest first; a stable sort keeps equal dates in record order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const VehicleTimelineEntry &a, const VehicleTimelineEntry &b) {
                     return a.dateText() > b.dateText();
                   });
  return entries;
}

VehicleTimelineRow vehicleTimelineRow(const VehicleTimelineEntry &entry) {
  if (entry.kind == VehicleTimelineEntry::Kind::damage) {
    const DamageManagementItem &damage = entry.damage;
    QStringList details;
    const QString reporter = damage.reportedBy.value_or(QString()).trimmed();
    if (!reporter.isEmpty()) details.append(QStringLiteral("Gemeldet von ") + reporter);
    if (const auto description = damage.trimmedDescription()) details.append(*description);
    return {damage.kindText() + QStringLiteral(" · ") + damage.statusText(),
            formatServerDateTime(damage.createdAt), details,
            DetailFormat::tintOf(damage.statusColor())};
  }
  const ServiceRecord &record = entry.service;
  QStringList parts{recordMileageText(record.mileage)};
  const QString workshop = record.workshop.value_or(QString()).trimmed();
  if (!workshop.isEmpty()) parts.append(workshop);
  if (record.cost) parts.append(record.costText());
  QStringList details{parts.join(QStringLiteral(" · "))};
  const QString notes = record.notes.value_or(QString()).trimmed();
  if (!notes.isEmpty()) details.append(notes);
  return {record.displayTitle() + QStringLiteral(" durchgeführt"),
          formatAPIDateGerman(record.serviceDate), details, DetailFormat::DetailTint::green};
}

QString timelineCountText(int count) {
  return count == 1 ? QStringLiteral("1 Eintrag")
                    : QString::number(count) + QStringLiteral(" Einträge");
}

namespace {

QWidget *timelineRowView(const VehicleTimelineRow &row) {
  auto *view = new QWidget;
  auto *line = new QHBoxLayout(view);
  line->setContentsMargins(16, 10, 16, 10);
  line->setSpacing(12);
  auto *dotFrame = new QWidget;
  dotFrame->setFixedWidth(16);
  auto *dotColumn = new QVBoxLayout(dotFrame);
  dotColumn->setContentsMargins(0, 5, 0, 0);
  dotColumn->addWidget(new DotView(DetailWidgets::tintColor(row.tint), 7), 0, Qt::AlignHCenter);
  dotColumn->addStretch(1);
  line->addWidget(dotFrame);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *titleLine = new QHBoxLayout;
  titleLine->setSpacing(8);
  auto *title = new DesignText(row.title, AppTheme::systemFont(13, QFont::DemiBold),
                               AppTheme::Colors::textPrimary());
  titleLine->addWidget(title, 1);
  auto *date =
      new DesignText(row.dateText, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  date->setKeepsIdealWidth(true);
  titleLine->addWidget(date);
  texts->addLayout(titleLine);
  for (const QString &detail : row.details) {
    auto *text =
        new DesignText(detail, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
    text->setLineLimit(3);
    texts->addWidget(text);
  }
  line->addLayout(texts, 1);
  view->setAccessibleName(row.title);
  return view;
}

} // namespace

VehicleTimelineSection::VehicleTimelineSection(VehiclesView &page, const Vehicle &vehicle,
                                               QWidget *parent)
    : VehicleSectionContent(page, vehicle, parent) {
  auto *trailing = new QWidget;
  auto *trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->setSpacing(8);
  m_count = consoleHeadMeta(QString());
  trailingRow->addWidget(m_count);
  m_spinner = new ActivitySpinner(14);
  trailingRow->addWidget(m_spinner);
  m_refresh = new TelmokarTextAction(QStringLiteral("Aktualisieren"), false,
                                     TelmokarTextAction::Tone::accent, std::nullopt,
                                     [this] { loadVehicleTimeline(); });
  m_refresh->setAccessibleName(QStringLiteral("Aktualisieren"));
  trailingRow->addWidget(m_refresh);

  auto *content = new QWidget;
  m_body = new QVBoxLayout(content);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(0);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ConsoleCard(QStringLiteral("FAHRZEUGAKTE"), trailing, content));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  VehicleStore &store = page.store();
  for (auto signal :
       {&VehicleStore::serviceRecordsChanged, &VehicleStore::serviceErrorMessageChanged,
        &VehicleStore::isLoadingServiceHistoryChanged})
    connect(&store, signal, this, &VehicleTimelineSection::sync);
  DamageManagementStore &damages = page.damageStore();
  for (auto signal :
       {&DamageManagementStore::damagesChanged, &DamageManagementStore::isLoadingChanged})
    connect(&damages, signal, this, &VehicleTimelineSection::sync);
  sync();
}

QList<VehicleTimelineEntry> VehicleTimelineSection::entries() const {
  return vehicleTimelineEntries(page().store().serviceRecordsOf(vehicle().id),
                                page().damageStore().damages(), vehicle().id);
}

bool VehicleTimelineSection::isLoading() const {
  return page().store().isLoadingServiceHistory() || page().damageStore().isLoading();
}

QString VehicleTimelineSection::countText() const {
  return static_cast<DesignText *>(m_count)->text();
}

QString VehicleTimelineSection::bodyText() const {
  return m_bodyText;
}

QCoro::Task<> VehicleTimelineSection::loadVehicleTimeline() {
  // Runs to its end even when the tab goes away: it only reloads the stores, both at once.
  QCoro::Task<> history = page().store().loadServiceHistory(vehicle().id);
  QCoro::Task<> damages = page().damageStore().loadDamages();
  co_await std::move(history);
  co_await std::move(damages);
}

void VehicleTimelineSection::sync() {
  const QList<VehicleTimelineEntry> list = entries();
  const bool loading = isLoading();
  static_cast<DesignText *>(m_count)->setText(timelineCountText(int(list.size())));
  m_spinner->setVisible(loading);
  m_refresh->setEnabled(!loading);

  while (QLayoutItem *item = m_body->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  m_bodyText.clear();
  if (const std::optional<QString> error = page().store().serviceErrorMessage()) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(16, 12, 16, list.isEmpty() ? 0 : 4);
    row->setSpacing(8);
    row->addWidget(new DotView(AppTheme::Colors::orange(), 7), 0, Qt::AlignTop);
    auto *text = new DesignText(QStringLiteral("Servicehistorie: ") + *error,
                                AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
    text->setLineLimit(0);
    row->addWidget(text, 1);
    m_body->addWidget(line);
  }
  if (!list.isEmpty()) {
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (const VehicleTimelineEntry &entry : list) {
      column->addWidget(timelineRowView(vehicleTimelineRow(entry)));
      if (entry.id() != list.last().id()) column->addWidget(new DashboardListSeparator);
    }
    m_body->addWidget(rows);
    return;
  }
  m_bodyText = loading ? QStringLiteral("Fahrzeugakte wird geladen …")
                       : QStringLiteral("Keine Einträge vorhanden.");
  auto *empty =
      new DesignText(m_bodyText, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  auto *host = new QWidget;
  auto *hostLayout = new QVBoxLayout(host);
  hostLayout->setContentsMargins(16, 12, 16, 12);
  hostLayout->addWidget(empty);
  m_body->addWidget(host);
}
