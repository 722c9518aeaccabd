#pragma once

#include "dovid/uploads/energyevent.h"
#include "platform/serverdate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

enum class DashboardEnergyUnit { liters, kilowattHours };

// "l" and "liter" are litres, "kwh" kilowatt hours, after trimming and lower-casing; anything
// else is no unit the summary measures.
std::optional<DashboardEnergyUnit> dashboardEnergyUnit(const std::optional<QString> &unitText);

struct DashboardEnergyQuantity {
  platform::Decimal quantity;
  std::optional<double> averagePrice; // euros per unit, only drawn
  bool operator==(const DashboardEnergyQuantity &) const = default;
};

struct DashboardEnergyVehicle {
  QString name;
  QString licensePlate;
};

struct DashboardEnergyLastEvent {
  std::optional<QString> eventType;
  QDateTime occurredAt;
  std::optional<platform::Decimal> totalCost;
  std::optional<platform::Decimal> quantity;
  std::optional<QString> unit;
  std::optional<qint64> mileage;
  std::optional<QString> provider;
  std::optional<QString> vehicleName;
  std::optional<QString> licensePlate;
  bool operator==(const DashboardEnergyLastEvent &) const = default;

  // The event's own name and plate, each completed from the vehicle lookup when absent.
  static DashboardEnergyLastEvent make(const EnergyEvent &event, const QDateTime &occurredAt,
                                       const QHash<qint64, DashboardEnergyVehicle> &vehicles);
};

// This calendar month's fuel and charging figures and the latest event of any month.
struct DashboardEnergySummary {
  QDateTime monthStart;
  // None without any amount, or when the sum would leave the decimal's range.
  std::optional<platform::Decimal> monthTotalCost;
  qint64 monthEventCount = 0;
  qint64 monthEventsWithoutCost = 0;
  std::optional<DashboardEnergyQuantity> liters;
  std::optional<DashboardEnergyQuantity> kilowattHours;
  std::optional<DashboardEnergyLastEvent> lastEvent;
  qint64 loadedEventCount = 0;
  bool operator==(const DashboardEnergySummary &) const = default;

  using DateParser = std::function<std::optional<QDateTime>(const QString &)>;
  // Events without a readable time stamp, or dated after now, count only in loadedEventCount.
  static DashboardEnergySummary make(const QList<EnergyEvent> &events,
                                     const QHash<qint64, DashboardEnergyVehicle> &vehicles,
                                     const platform::DayClock &clock, const DateParser &parseDate);
  // The amount and average price of one unit kind over the given events; none without any
  // quantity of that kind, or when the sum would leave the decimal's range.
  static std::optional<DashboardEnergyQuantity> quantity(DashboardEnergyUnit unit,
                                                         const QList<EnergyEvent> &events);
};
