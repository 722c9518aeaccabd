/*
 * Turns service plans and a vehicle's service fields into display rows and texts. maintenanceRows
 * makes one row per open plan, giving it a status from days and kilometres and a progress from the
 * further used of the two, then sorts by urgency. Only when no plan is open can a single row come
 * from the vehicle's interval fields. nextServiceFigures makes a similar choice between plan and
 * vehicle, but holds back its due figures while a plan-driven vehicle's plans are not loaded.
 */
#include "dovid/vehicledetail/maintenancerows.h"

#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledetail/detailformat.h"

#include <QStringList>
#include <algorithm>

namespace {

// Share of the time between the two days that has passed by today. 120 days into a 100-day
// interval gives 1.2, and a start in the future gives 0. Intervals under one day give nothing,
// which also rules out a division by zero.
std::optional<double> dateCandidate(const std::optional<QString> &from,
                                    const std::optional<QString> &to, const QDate &today) {
  const auto start = DetailFormat::serverDay(from);
  const auto end = DetailFormat::serverDay(to);
  if (!start || !end) return std::nullopt;
  const qint64 interval = start->daysTo(*end);
  if (interval < 1) return std::nullopt;
  return std::max(0.0, double(start->daysTo(today)) / double(interval));
}

std::optional<double> kilometreCandidate(std::optional<qint64> baseline,
                                         std::optional<qint64> target, qint64 current) {
  // A baseline at or above the target spans no distance to measure. Otherwise baseline 30,000,
  // target 45,000 and a reading of 42,000 give 12,000 / 15,000 = 0.8.
  if (!baseline || !target || *baseline >= *target) return std::nullopt;
  return std::max(0.0, double(current - *baseline) / double(*target - *baseline));
}

// Whichever of time and distance is further used decides the progress: 0.5 and 0.8 give 0.8. A
// missing side is ignored, and two missing sides give nothing.
std::optional<double> largest(std::optional<double> a, std::optional<double> b) {
  if (a && b) return std::max(*a, *b);
  return a ? a : b;
}

// Combines both limits so that the worse one wins. 100 days left alone is okay, but with 1,500 km
// left the row becomes a warning; 20 days left with 0 km left is overdue. Without a target mileage
// the days decide alone.
TelmokarStatus planRowStatus(std::optional<qint64> days, std::optional<qint64> target,
                             std::optional<qint64> remaining) {
  TelmokarStatus byDays = TelmokarStatus::neutral;
  if (days)
    byDays = *days <= 0    ? TelmokarStatus::overdue
             : *days <= 30 ? TelmokarStatus::warning
                           : TelmokarStatus::okay;
  if (!target || !remaining) return byDays;
  const bool severe = byDays == TelmokarStatus::overdue || byDays == TelmokarStatus::critical;
  if (*remaining <= 0) return severe ? byDays : TelmokarStatus::overdue;
  if (*remaining <= 2000)
    return severe || byDays == TelmokarStatus::warning ? byDays : TelmokarStatus::warning;
  // Ample kilometres lift a row without a date from neutral to okay, but never soften a status the
  // days have set.
  return byDays == TelmokarStatus::neutral ? TelmokarStatus::okay : byDays;
}

int rowUrgency(TelmokarStatus status) {
  switch (status) {
  case TelmokarStatus::overdue:
  case TelmokarStatus::critical:
    return 3;
  case TelmokarStatus::warning:
    return 2;
  case TelmokarStatus::okay:
    return 1;
  default:
    return 0;
  }
}

// Orders by urgency, then due date, then target mileage; at both later steps a row with a value
// precedes one without. Equal rows must give false both ways, as std::stable_sort needs a strict
// ordering.
bool comesFirst(const MaintenanceRow &a, const MaintenanceRow &b) {
  const int ua = rowUrgency(a.status), ub = rowUrgency(b.status);
  if (ua != ub) return ua > ub;
  if (a.dueDate.has_value() != b.dueDate.has_value()) return a.dueDate.has_value();
  // Both dates are present or both absent by now, so testing one is enough. They are compared as
  // text, which follows the calendar only for year-first dates in one format.
  if (a.dueDate && *a.dueDate != *b.dueDate) return *a.dueDate < *b.dueDate;
  if (a.targetMileage.has_value() != b.targetMileage.has_value())
    return a.targetMileage.has_value();
  if (a.targetMileage && *a.targetMileage != *b.targetMileage)
    return *a.targetMileage < *b.targetMileage;
  return false;
}

} // namespace

QList<MaintenanceRow> maintenanceRows(const Vehicle &v,
                                      const std::optional<QList<ServicePlanItem>> &plans,
                                      const platform::DayClock &clock) {
  const QDate today = clock.today();
  QList<MaintenanceRow> rows;
  for (const ServicePlanItem &plan : plans.value_or(QList<ServicePlanItem>{})) {
    if (plan.status != kServicePlanOpen) continue;
    MaintenanceRow row;
    row.id = QStringLiteral("plan-") + QString::number(plan.id);
    row.title = plan.displayTitle();
    row.dueDate = plan.plannedDate;
    // A planned mileage of 0 or less counts as not set. Status and progress use the filtered
    // value, so such a plan is judged by its date alone.
    if (plan.plannedMileage.value_or(0) > 0) row.targetMileage = plan.plannedMileage;
    if (row.targetMileage) row.remainingKilometers = *row.targetMileage - v.currentMileage;
    row.remainingDays = plan.daysUntilPlannedDate(clock);
    row.status = planRowStatus(row.remainingDays, row.targetMileage, row.remainingKilometers);
    row.progress =
        largest(dateCandidate(plan.baselineDate, plan.plannedDate, today),
                kilometreCandidate(plan.baselineMileage, row.targetMileage, v.currentMileage));
    rows.append(row);
  }
  if (rows.isEmpty()) {
    // A plan-driven vehicle without an open plan gets no rows; its interval fields are not used as
    // a substitute.
    if (v.isServicePlanDriven()) return rows;
    if (!v.nextServiceDate && v.nextServiceMileage.value_or(0) <= 0) return rows;
    MaintenanceRow row;
    row.id = QStringLiteral("auto");
    row.title = QStringLiteral("Service (Intervall)");
    row.dueDate = v.nextServiceDate;
    if (v.nextServiceMileage.value_or(0) > 0) row.targetMileage = v.nextServiceMileage;
    if (const auto due = v.nextServiceDueDate()) row.remainingDays = daysUntilDate(due, clock);
    // Without a target the distance is worked out from the last service: 30,000 plus an interval
    // of 15,000 minus a reading of 42,000 leaves 3,000. targetMileage stays empty, so the progress
    // then rests on the dates alone.
    if (row.targetMileage)
      row.remainingKilometers = *row.targetMileage - v.currentMileage;
    else if (v.lastServiceMileage && *v.lastServiceMileage >= 0 &&
             v.serviceIntervalMileage.value_or(0) > 0)
      row.remainingKilometers =
          *v.lastServiceMileage + *v.serviceIntervalMileage - v.currentMileage;
    // The interval row takes the vehicle's own service status instead of planRowStatus, so its
    // limits are not the ones above.
    row.status = v.serviceStatus(clock);
    row.progress =
        largest(dateCandidate(v.lastServiceDate, v.nextServiceDate, today),
                kilometreCandidate(v.lastServiceMileage, row.targetMileage, v.currentMileage));
    rows.append(row);
    return rows;
  }
  // Stable, so plans that compare equal keep the order in which they were delivered.
  std::stable_sort(rows.begin(), rows.end(), comesFirst);
  return rows;
}

qsizetype openPlanCount(const std::optional<QList<ServicePlanItem>> &plans) {
  // Plans not loaded yet count as 0, the same as a loaded list without open plans.
  if (!plans) return 0;
  return std::count_if(plans->begin(), plans->end(),
                       [](const ServicePlanItem &plan) { return plan.status == kServicePlanOpen; });
}

QString openCountText(qsizetype count) {
  return count == 1 ? QStringLiteral("1 offen") : QString::number(count) + QStringLiteral(" offen");
}

QString remainingDaysText(qint64 days) {
  if (days == -1) return QStringLiteral("1 Tag überfällig");
  if (days < -1) return DetailFormat::grouped(-days) + QStringLiteral(" Tage überfällig");
  if (days == 0) return QStringLiteral("Heute");
  if (days == 1) return QStringLiteral("1 Tag");
  return DetailFormat::grouped(days) + QStringLiteral(" Tage");
}

QString remainingKilometersText(qint64 kilometres) {
  if (kilometres < 0) return DetailFormat::grouped(-kilometres) + QStringLiteral(" km überfällig");
  if (kilometres == 0) return QStringLiteral("Jetzt");
  return DetailFormat::grouped(kilometres) + QStringLiteral(" km");
}

NextServiceFigures nextServiceFigures(const Vehicle &v,
                                      const std::optional<QList<ServicePlanItem>> &plans,
                                      const std::optional<QString> &planError) {
  NextServiceFigures figures;
  if (plans)
    for (const ServicePlanItem &plan : *plans)
      if (plan.status == kServicePlanOpen) {
        // Takes the first open plan in list order, without the urgency sorting of maintenanceRows.
        figures.openPlan = plan;
        break;
      }
  figures.awaitingPlan = !plans && v.isServicePlanDriven();
  figures.planError = planError;
  // The error is already stored, so it still reaches the caller, while the vehicle's own date and
  // mileage are held back until the plans are there.
  if (figures.awaitingPlan) return figures;
  // Plan and vehicle values are not mixed: an open plan with a date but no mileage leaves the
  // mileage text empty even if the vehicle has a next service mileage.
  const std::optional<QString> date =
      figures.openPlan ? figures.openPlan->plannedDate : v.nextServiceDate;
  const std::optional<qint64> mileage =
      figures.openPlan ? figures.openPlan->plannedMileage : v.nextServiceMileage;
  if (date) figures.dueDateText = formatAPIDateGerman(*date);
  if (mileage.value_or(0) >= 1)
    figures.dueMileageText = DetailFormat::grouped(*mileage) + QStringLiteral(" km");
  return figures;
}

QString planDetailLine(const ServicePlanItem &plan) {
  QStringList parts;
  if (plan.plannedDate)
    parts.append(QStringLiteral("Fällig am ") + formatAPIDateGerman(*plan.plannedDate));
  if (plan.plannedMileage.value_or(0) >= 1)
    parts.append(QStringLiteral("Ziel ") + DetailFormat::grouped(*plan.plannedMileage) +
                 QStringLiteral(" km"));
  return parts.join(QStringLiteral(" · "));
}

std::optional<QString> planNote(const ServicePlanItem &plan) {
  const QString note = plan.note.value_or(QString()).trimmed();
  // A note equal to the title would only show the same text twice, and one of nothing but spaces
  // is empty after trimming.
  if (note.isEmpty() || note == plan.displayTitle()) return std::nullopt;
  return note;
}
