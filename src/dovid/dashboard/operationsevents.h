#pragma once

#include "dovid/common/appsection.h"
#include "dovid/common/vehicledetaildestination.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A vehicle due date as the service writes it: "yyyy-MM-dd" (midnight UTC),
// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-ddTHH:mm:ss" (UTC), or with an offset "+01:00"/"Z".
std::optional<QDateTime> parseDueDate(const std::optional<QString> &text);

// One due date of one vehicle.
struct DashboardDueItem {
  QString id;   // "service-12-2025-06-01"
  QString type; // "Service", "TÜV", "Leasing"
  qint64 vehicleID = 0;
  QString vehicleName;
  QString licensePlate;
  QDateTime date;
  AppSection section = AppSection::service;
  bool operator==(const DashboardDueItem &) const = default;
};

// Service, HU/TÜV and leasing dates of every vehicle, earliest first (stable).
QList<DashboardDueItem> dashboardDueItems(const QList<Vehicle> &vehicles);

// The fleet's next service, HU/TÜV and leasing end, one per kind, earliest first.
struct OperationsEvent {
  DashboardDueItem item;
  QString statusText;
  TelmokarStatus status = TelmokarStatus::okay;
};
QList<OperationsEvent> upcomingEvents(const QList<Vehicle> &vehicles,
                                      const platform::DayClock &clock = {});

qint64 daysUntilDue(const DashboardDueItem &item, const platform::DayClock &clock = {});
// "5 Tage überfällig", "1 Tag überfällig", "Heute fällig", "in 1 Tag", "in 12 Tagen",
// "in 2 Monaten".
QString dueText(qint64 days);
TelmokarStatus dueStatus(AppSection section, qint64 days);
// The vehicle detail tab of a due item's section.
VehicleDetailDestination dueDestination(AppSection section);
