/*
 * Builds the timeline that merges a vehicle's service records with its damage reports, and the
 * section that shows it. Both sources become entries of one type, are sorted by date text, turned
 * into display rows and then into widgets. The section keeps no entries of its own: each store
 * signal it listens to leads to a full redraw from what the two stores hold at that moment.
 * Loading only prompts the stores, whose signals then bring the result to the screen.
 */
#include "dovid/vehicles/vehicletimeline.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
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

// The prefix keeps the two sources apart: service 7 and damage 7 become "service-7" and
// "damage-7". The separator check in the section relies on this.
QString VehicleTimelineEntry::id() const {
  return kind == Kind::service ? QStringLiteral("service-") + QString::number(service.id)
                               : QStringLiteral("damage-") + QString::number(damage.id);
}

// The raw text as the stores hold it, used as the sort key; the row formats its date separately.
QString VehicleTimelineEntry::dateText() const {
  return kind == Kind::service ? service.serviceDate : damage.createdAt;
}

QList<VehicleTimelineEntry> vehicleTimelineEntries(const QList<ServiceRecord> &records,
                                                   const QList<DamageManagementItem> &damages,
                                                   qint64 vehicleID) {
  // Services go in before damages, so on equal date texts the stable sort leaves the service
  // first. The records are taken unfiltered and must already belong to the vehicle, while the
  // damages may cover the whole fleet.
  QList<VehicleTimelineEntry> entries;
  for (const ServiceRecord &record : records)
    entries.append({VehicleTimelineEntry::Kind::service, record, {}});
  for (const DamageManagementItem &damage : damages)
    if (damage.vehicleID == vehicleID)
      entries.append({VehicleTimelineEntry::Kind::damage, {}, damage});
  // Plain text order, newest first; a stable sort keeps equal dates in record order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const VehicleTimelineEntry &a, const VehicleTimelineEntry &b) {
                     // Must stay a strict comparison, as the sort requires; ">=" would break it
                     // for equal dates. A text that continues past an equal beginning counts as
                     // greater, so a date with a time sorts above the same bare date.
                     return a.dateText() > b.dateText();
                   });
  return entries;
}

VehicleTimelineRow vehicleTimelineRow(const VehicleTimelineEntry &entry) {
  if (entry.kind == VehicleTimelineEntry::Kind::damage) {
    const DamageManagementItem &damage = entry.damage;
    QStringList details;
    // A missing reporter and one of blanks only are treated alike: no line.
    const QString reporter = damage.reportedBy.value_or(QString()).trimmed();
    if (!reporter.isEmpty()) details.append(QStringLiteral("Gemeldet von ") + reporter);
    if (const auto description = damage.trimmedDescription()) details.append(*description);
    return {damage.kindText() + QStringLiteral(" · ") + damage.statusText(),
            formatServerDateTime(damage.createdAt), details,
            DetailFormat::tintOf(damage.statusColor())};
  }
  const ServiceRecord &record = entry.service;
  // The mileage part is always there, so the first detail line exists even without workshop and
  // cost. With a cost but no workshop it reads mileage · cost, with no stray separator.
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

QString timelineCountText(std::optional<qint64> count) {
  // An unknown count is not equal to 1, so it takes the plural form.
  return count == 1 ? QStringLiteral("1 Eintrag") : countText(count) + QStringLiteral(" Einträge");
}

namespace {

QWidget *timelineRowView(const VehicleTimelineRow &row) {
  // Created without a parent; the column it is added to takes it over.
  auto *view = new QWidget;
  QVBoxLayout *texts = DetailWidgets::dottedTexts(
      view, DetailWidgets::dotColumn(new DotView(DetailWidgets::tintColor(row.tint), 7),
                                     {0, 5, 0, 0}, Qt::AlignHCenter));
  texts->addLayout(
      DetailWidgets::titleLine(new DesignText(row.title, AppTheme::systemFont(13, QFont::DemiBold),
                                              AppTheme::Colors::textPrimary()),
                               row.dateText));
  for (const QString &detail : row.details)
    texts->addWidget(DetailWidgets::bodyText(detail, AppTheme::Colors::textSecondary(), 3));
  view->setAccessibleName(row.title);
  return view;
}

} // namespace

VehicleTimelineSection::VehicleTimelineSection(VehiclesView &page, const Vehicle &vehicle,
                                               QWidget *parent)
    : ConsoleCardSection(
          page, vehicle, QStringLiteral("FAHRZEUGAKTE"), [this] { loadVehicleTimeline(); },
          parent) {
  VehicleStore &store = page.store();
  // The loop needs signals of one signature. Using the section as receiver ends the connections
  // when it is destroyed, while the stores live on with the page.
  for (auto signal :
       {&VehicleStore::serviceRecordsChanged, &VehicleStore::serviceErrorMessageChanged,
        &VehicleStore::isLoadingServiceHistoryChanged})
    connect(&store, signal, this, &VehicleTimelineSection::sync);
  DamageManagementStore &damages = page.damageStore();
  for (auto signal :
       {&DamageManagementStore::damagesChanged, &DamageManagementStore::isLoadingChanged})
    connect(&damages, signal, this, &VehicleTimelineSection::sync);
  // The stores may already hold data and send no signal, so the first drawing is made here.
  sync();
}

QList<VehicleTimelineEntry> VehicleTimelineSection::entries() const {
  return vehicleTimelineEntries(page().store().serviceRecordsOf(vehicle().id),
                                page().damageStore().damages(), vehicle().id);
}

bool VehicleTimelineSection::isLoading() const {
  return page().store().isLoadingServiceHistory() || page().damageStore().isLoading();
}

QStringList VehicleTimelineSection::failureLines() const {
  return m_failureLines;
}

QString VehicleTimelineSection::bodyText() const {
  return m_bodyText;
}

QCoro::Task<> VehicleTimelineSection::loadVehicleTimeline() {
  // Runs to its end even when the tab goes away: it only reloads the stores, both at once.
  QCoro::Task<> history = page().store().loadServiceHistory(vehicle().id);
  // Started before the first await, so both loads overlap. It also means the section is not read
  // after a suspension, when it may already be gone.
  QCoro::Task<> damages = page().damageStore().loadDamages();
  co_await std::move(history);
  co_await std::move(damages);
}

void VehicleTimelineSection::sync() {
  const QList<VehicleTimelineEntry> list = entries();
  const bool loading = isLoading();
  // A source that failed leaves the record's size unknown: "–", not the other source's count.
  // A failed history load drops the vehicle's records; damages count once a list has come.
  // While a source loads, the spinner says so beside the count.
  const VehicleStore &store = page().store();
  const DamageManagementStore &damages = page().damageStore();
  // An error alone is not enough: if records are still held, they count and the total stays known.
  const bool historyFailed =
      store.serviceErrorMessageOf(vehicle().id) && store.serviceRecordsOf(vehicle().id).isEmpty();
  // Also true before a first load has begun, when the number of damages is just as unknown.
  const bool damagesFailed = !damages.hasLoaded() && !damages.isLoading();
  showHead(timelineCountText(knownCount(!historyFailed && !damagesFailed, list.size())), loading);

  // Everything is rebuilt on each call, so the texts are reset too; otherwise failure lines would
  // pile up, and an early return would leave an old body text.
  clearBody();
  m_bodyText.clear();
  m_failureLines.clear();
  if (const std::optional<QString> error = page().store().serviceErrorMessage())
    m_failureLines << QStringLiteral("Servicehistorie: ") + *error;
  // Damages that never came are named too: without them "Keine Einträge vorhanden." would claim
  // a record the page does not know.
  if (damagesFailed && damages.errorMessage())
    m_failureLines << QStringLiteral("Schäden: ") + *damages.errorMessage();
  // Picks the notice's spacing: 4 when rows follow, 12 when the notices stand alone, 0 when the
  // placeholder comes below.
  const bool failedEmpty = list.isEmpty() && !loading && (historyFailed || damagesFailed);
  for (const QString &line : std::as_const(m_failureLines))
    addNotice(line, !list.isEmpty() ? 4 : failedEmpty ? 12 : 0);
  // Needs at least one line, or the body would stay blank.
  if (failedEmpty && !m_failureLines.isEmpty()) return;
  if (!list.isEmpty()) {
    QVBoxLayout *column = addRowColumn();
    for (const VehicleTimelineEntry &entry : list) {
      column->addWidget(timelineRowView(vehicleTimelineRow(entry)));
      // Three rows get two separators, none after the last.
      if (entry.id() != list.last().id()) column->addWidget(new DashboardListSeparator);
    }
    return;
  }
  m_bodyText = loading ? QStringLiteral("Fahrzeugakte wird geladen …")
                       : QStringLiteral("Keine Einträge vorhanden.");
  addPlaceholder(m_bodyText);
}
