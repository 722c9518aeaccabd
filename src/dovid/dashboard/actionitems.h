#pragma once

#include "dovid/common/vehicledetaildestination.h"
#include "dovid/damages/damagemanagementitem.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/telmokarstatus.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <variant>

enum class DashboardActionLevel { actNow, review };

// Where an item's action leads: a vehicle's detail tab, or the damages of a vehicle.
struct DashboardVehicleTarget {
  qint64 id = 0;
  VehicleDetailDestination destination = VehicleDetailDestination::overview;
  bool operator==(const DashboardVehicleTarget &) const = default;
};
struct DashboardDamagesTarget {
  qint64 vehicleID = 0;
  bool operator==(const DashboardDamagesTarget &) const = default;
};
struct DashboardActionTarget {
  using Vehicle = DashboardVehicleTarget;
  using Damages = DashboardDamagesTarget;
  std::variant<Vehicle, Damages> value;
  bool operator==(const DashboardActionTarget &) const = default;
};

// One entry of the dashboard's action centre.
struct DashboardActionItem {
  QString id;
  DashboardActionLevel level = DashboardActionLevel::review;
  QString category;
  QString title;
  QString vehicleName;
  QString licensePlate;
  QString detail;
  QString meta;
  QString systemImage;
  TelmokarStatus status = TelmokarStatus::neutral;
  QString actionTitle;
  DashboardActionTarget target;
  qint64 sortKey = 0;
  bool operator==(const DashboardActionItem &) const = default;
};

// Due dates of the reminder previews and the open damage reports, act-now items first, then by
// key; equal keys keep per vehicle HU/TÜV, service, leasing, and damages after the previews.
// The first vehicle of a repeated id is used.
QList<DashboardActionItem> buildDashboardActionItems(
    const QList<VehicleReminderPreview> &previews, const QList<DamageManagementItem> &damages,
    const QList<Vehicle> &vehicles, const QTimeZone &zone = QTimeZone::systemTimeZone());

std::optional<DashboardActionItem> inspectionActionItem(const VehicleReminderPreview &preview);
std::optional<DashboardActionItem> serviceActionItem(const VehicleReminderPreview &preview);
std::optional<DashboardActionItem> leasingActionItem(const VehicleReminderPreview &preview,
                                                     const std::optional<Vehicle> &vehicle);
std::optional<DashboardActionItem>
damageActionItem(const DamageManagementItem &damage,
                 const QTimeZone &zone = QTimeZone::systemTimeZone());

namespace actiontexts {
QString dayPhrase(qint64 days);                // "1 Tag", "5 Tagen"
QString dayCount(qint64 days);                 // "1 Tag", "5 Tage"
QString duePhrase(std::optional<qint64> days); // "heute", "in 1 Tag", "in 12 Tagen", ""
QString dueSentence(const QString &subject, std::optional<qint64> days);
QString kilometreText(qint64 kilometres); // "12.500 km"
} // namespace actiontexts

// Act now, review, or nothing to do, for the page's readiness counts.
enum class VehicleAttentionLevel { actNow, review, none };

// The vehicle's own items from its previews alone (no damages): damages never change it.
VehicleAttentionLevel vehicleAttentionLevel(const Vehicle &vehicle,
                                            const QList<VehicleReminderPreview> &previews);
