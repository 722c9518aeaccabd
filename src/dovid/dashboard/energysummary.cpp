/*
 * Condenses a list of energy events into this month's costs and quantities plus the latest event.
 * One pass drops undated and future events, tracks the latest of the rest and collects those of
 * the current month; the quantities are then computed per unit from that month list. Sums stay
 * empty until a first amount arrives and become empty again on overflow, so "no data" is never
 * shown as zero.
 */
#include "dovid/dashboard/energysummary.h"

std::optional<DashboardEnergyUnit> dashboardEnergyUnit(const std::optional<QString> &unitText) {
  if (!unitText) return std::nullopt;
  const QString unit = unitText->trimmed().toLower();
  if (unit == QStringLiteral("l") || unit == QStringLiteral("liter"))
    return DashboardEnergyUnit::liters;
  if (unit == QStringLiteral("kwh")) return DashboardEnergyUnit::kilowattHours;
  return std::nullopt;
}

DashboardEnergyLastEvent
DashboardEnergyLastEvent::make(const EnergyEvent &event, const QDateTime &occurredAt,
                               const QHash<qint64, DashboardEnergyVehicle> &vehicles) {
  DashboardEnergyLastEvent last;
  last.eventType = event.eventType;
  last.occurredAt = occurredAt;
  last.totalCost = event.totalCost;
  last.quantity = event.quantity;
  last.unit = event.unit;
  last.mileage = event.mileage;
  last.provider = event.provider;
  last.vehicleName = event.vehicleName;
  last.licensePlate = event.licensePlate;
  if (event.vehicleID) {
    if (const auto it = vehicles.constFind(*event.vehicleID); it != vehicles.cend()) {
      // Only an absent name is filled in; one that is present but empty stays. An ID missing from
      // the lookup changes nothing.
      if (!last.vehicleName) last.vehicleName = it->name;
      if (!last.licensePlate) last.licensePlate = it->licensePlate;
    }
  }
  return last;
}

namespace {

// `sum` plus `amount`; none once a sum has left the decimal's range.
void add(std::optional<platform::Decimal> &sum, const platform::Decimal &amount, bool &overflow) {
  // The flag has to outlast the reset: without it, the next amount would start a new sum from zero
  // and pass off a partial total as complete.
  if (overflow) return;
  const std::optional<platform::Decimal> next = sum.value_or(platform::Decimal()).plus(amount);
  if (!next) {
    overflow = true;
    sum.reset();
    return;
  }
  sum = next;
}

} // namespace

std::optional<DashboardEnergyQuantity>
DashboardEnergySummary::quantity(DashboardEnergyUnit unit, const QList<EnergyEvent> &events) {
  std::optional<platform::Decimal> amount;
  std::optional<platform::Decimal> pricedCost;
  std::optional<platform::Decimal> pricedAmount;
  bool overflow = false;
  bool pricedOverflow = false;
  for (const EnergyEvent &event : events) {
    if (dashboardEnergyUnit(event.unit) != unit || !event.quantity) continue;
    add(amount, *event.quantity, overflow);
    // The average covers only events with both a cost and a positive quantity. With 40 l for 72
    // euros and 10 l without a cost, the amount is 50 but the average is 72 / 40 = 1.80.
    if (event.totalCost && *event.quantity > platform::Decimal()) {
      // Both sums share one flag, so if either overflows it is left empty and the average is
      // dropped, while the total quantity remains.
      add(pricedCost, *event.totalCost, pricedOverflow);
      add(pricedAmount, *event.quantity, pricedOverflow);
    }
  }
  if (!amount) return std::nullopt;
  DashboardEnergyQuantity result{*amount, std::nullopt};
  // The average is only drawn, rounded to three digits.
  if (pricedAmount && pricedCost && *pricedAmount > platform::Decimal())
    result.averagePrice = pricedCost->toDouble() / pricedAmount->toDouble();
  return result;
}

DashboardEnergySummary
DashboardEnergySummary::make(const QList<EnergyEvent> &events,
                             const QHash<qint64, DashboardEnergyVehicle> &vehicles,
                             const platform::DayClock &clock, const DateParser &parseDate) {
  DashboardEnergySummary summary;
  const QDateTime now = clock.now();
  const QDate today = clock.today();
  summary.monthStart = QDate(today.year(), today.month(), 1).startOfDay(clock.timeZone());
  // Falls back to the start of today when the first of the month yields no valid start in the
  // clock's zone.
  if (!summary.monthStart.isValid()) summary.monthStart = today.startOfDay(clock.timeZone());
  summary.loadedEventCount = events.size();

  QList<EnergyEvent> monthEvents;
  // Points into `events`, which outlives its use here; the copies in monthEvents are not
  // referenced.
  std::optional<std::pair<QDateTime, const EnergyEvent *>> latest;
  qint64 costs = 0;
  bool costOverflow = false;
  for (const EnergyEvent &event : events) {
    if (!event.occurredAt) continue;
    const std::optional<QDateTime> date = parseDate(*event.occurredAt);
    if (!date || *date > now) continue;
    // Compared before the month filter, so an event from an earlier month can be the latest. Equal
    // times go to the higher id: of 7 and 9, 9 wins in whichever order they come.
    if (!latest || *date > latest->first ||
        (*date == latest->first && event.id > latest->second->id))
      latest = std::pair{*date, &event};
    // Only a lower bound is needed, because events after now have already been skipped.
    if (*date < summary.monthStart) continue;
    monthEvents.append(event);
    if (event.totalCost) {
      add(summary.monthTotalCost, *event.totalCost, costOverflow);
      // Counted even after the sum has overflowed, so the number without cost stays right: 5
      // events, 3 of them priced, leave 2.
      ++costs;
    }
  }
  summary.monthEventCount = monthEvents.size();
  summary.monthEventsWithoutCost = summary.monthEventCount - costs;
  summary.liters = quantity(DashboardEnergyUnit::liters, monthEvents);
  summary.kilowattHours = quantity(DashboardEnergyUnit::kilowattHours, monthEvents);
  if (latest)
    summary.lastEvent = DashboardEnergyLastEvent::make(*latest->second, latest->first, vehicles);
  return summary;
}
