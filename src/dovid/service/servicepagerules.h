#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QList>
#include <QString>
#include <optional>

// The rules of the service page, without widgets: filters, counts and the texts of a vehicle.
namespace servicepage {

// The due filters; kilometres only (the next service date plays no part here).
enum class ServiceFilter { all, dueSoon, overdue, missing };
QList<ServiceFilter> allFilters();
QString chipLabel(ServiceFilter filter);

// Next service mileage minus the current one; none without a next service mileage.
std::optional<qint64> remainingKilometres(const Vehicle &vehicle);
bool keeps(ServiceFilter filter, const Vehicle &vehicle);
// Search (name, else plate; trimmed, case-insensitive) and filter, in the stored order.
QList<Vehicle> filteredVehicles(const QList<Vehicle> &vehicles, const QString &searchText,
                                ServiceFilter filter);
// How many vehicles of the whole list a filter keeps (the summary tiles).
int count(const QList<Vehicle> &vehicles, ServiceFilter filter);

// The vehicle's workshop trimmed, or "Noch keine Werkstatt hinterlegt".
QString workshopText(const Vehicle &vehicle);

// The line under the next service date in a row: "Kein Intervall", "noch 1.234 km" or
// "1.234 km überfällig", and how urgent it is.
enum class Urgency { secondary, orange, red };
struct KilometreLine {
  QString text;
  Urgency urgency = Urgency::secondary;
};
KilometreLine kilometreLine(const Vehicle &vehicle);

// The facts of the vehicle panel: value and detail texts.
QString nextServiceValue(const Vehicle &vehicle);
QString nextServiceDetail(const Vehicle &vehicle);
QString lastServiceValue(const Vehicle &vehicle);
QString lastServiceDetail(const Vehicle &vehicle);

// "1 Fahrzeug" or "<n> Fahrzeuge"; "– Fahrzeuge" while no list is known.
QString vehicleCountText(std::optional<qint64> count);
// The header's date and time, "dd.MM.yyyy · HH:mm".
QString headerDateText(const QDateTime &now);

} // namespace servicepage
