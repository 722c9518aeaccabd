#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QList>
#include <QString>
#include <optional>

// One open maintenance item of a vehicle: an open service plan, or the interval service from
// the vehicle record when no plan is open.
struct MaintenanceRow {
  QString id; // "plan-<id>" or "auto"
  QString title;
  std::optional<QString> dueDate; // as delivered
  std::optional<qint64> targetMileage;
  std::optional<qint64> remainingDays;
  std::optional<qint64> remainingKilometers;
  TelmokarStatus status = TelmokarStatus::neutral;
  std::optional<double> progress; // share of the interval used, not capped

  bool operator==(const MaintenanceRow &) const = default;
};

// The rows of "WARTUNG & SERVICE", most urgent first. `plans` is the vehicle's loaded plans
// (nothing while not loaded).
QList<MaintenanceRow> maintenanceRows(const Vehicle &vehicle,
                                      const std::optional<QList<ServicePlanItem>> &plans,
                                      const platform::DayClock &clock = {});

// The number of loaded plans whose status is exactly "open".
qsizetype openPlanCount(const std::optional<QList<ServicePlanItem>> &plans);
// "1 offen", else the count and " offen".
QString openCountText(qsizetype count);

QString remainingDaysText(qint64 days);
QString remainingKilometersText(qint64 kilometres);

// What the service tab's "NÄCHSTER SERVICE" shows.
struct NextServiceFigures {
  std::optional<ServicePlanItem> openPlan;
  bool awaitingPlan = false; // plan-driven, plans not loaded yet
  std::optional<QString> planError;
  std::optional<QString> dueDateText;    // German date
  std::optional<QString> dueMileageText; // "45.000 km"
  bool hasDueFigures() const { return dueDateText || dueMileageText; }
};
NextServiceFigures nextServiceFigures(const Vehicle &vehicle,
                                      const std::optional<QList<ServicePlanItem>> &plans,
                                      const std::optional<QString> &planError);

// The detail line of a plan row: "Fällig am …" and "Ziel … km", joined by " · ".
QString planDetailLine(const ServicePlanItem &plan);
// The trimmed note when it says something the title does not.
std::optional<QString> planNote(const ServicePlanItem &plan);
