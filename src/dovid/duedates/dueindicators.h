#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"

#include <QCollator>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The due computation: pure functions over the vehicle list and the current day. They keep no
// state; every page drawing and the sidebar's due dot evaluate them anew.

enum class DueCategory { service, inspection, leasing };

QList<DueCategory> allDueCategories();
QString rawValue(DueCategory category);
std::optional<DueCategory> dueCategoryFromRaw(const QString &raw);

// Urgency of one indicator, ordered by the raw values 0 to 2.
enum class DueIndicatorStufe { grün = 0, gelb = 1, rot = 2 };
std::optional<DueIndicatorStufe> dueIndicatorStufeFromRaw(int raw);

// The worst level of the whole fleet; `none` stands where an indicator would be grün.
enum class VehicleDueLevel { none = 0, gelb = 1, rot = 2 };

// One finding about a vehicle. Only gelb and rot are built.
struct DueIndicator {
  Vehicle vehicle;
  DueCategory category = DueCategory::service;
  DueIndicatorStufe stufe = DueIndicatorStufe::gelb;
  QString dueText; // the German date, or the mileage text without a date
  QString detail;  // day text and mileage text joined by " · ", or the category's caption
  bool isOverdue = false;

  // "<vehicle id>-<category>", for example 17-inspection.
  QString id() const;
  bool operator==(const DueIndicator &) const = default;
};

// A level, a text and an overdue flag from the kilometres left.
struct MileageDue {
  DueIndicatorStufe stufe = DueIndicatorStufe::grün;
  QString text;
  bool isOverdue = false;
  bool operator==(const MileageDue &) const = default;
};

// The due date text as the vehicle keeps it, with its day count and date level.
struct DateDue {
  QString dateText;           // "yyyy-MM-dd"
  std::optional<qint64> days; // none when the text does not parse
  DueIndicatorStufe stufe = DueIndicatorStufe::grün;
};

// One row of the due-dates page: a vehicle and its indicators.
struct VehicleDueRow {
  Vehicle vehicle;
  QMap<DueCategory, DueIndicator> indicators;
  bool operator==(const VehicleDueRow &) const = default;
};

// Service, HU/TÜV and leasing indicator of every vehicle, in list order.
QList<DueIndicator> dueIndicators(const QList<Vehicle> &vehicles,
                                  const platform::DayClock &clock = {});

// rot when any indicator of the list is rot, else gelb when any is gelb, else none.
VehicleDueLevel fleetDueLevel(const QList<Vehicle> &vehicles, const platform::DayClock &clock = {});

// The highest level; among equals an overdue one; then service before HU/TÜV before leasing.
std::optional<DueIndicator> mostUrgentIndicator(const QMap<DueCategory, DueIndicator> &indicators);

// The page's row order: the most urgent level first, then overdue first, then the name
// ascending without regard to case. `collator` compares names in the user's locale.
bool dueRowComesBefore(const VehicleDueRow &a, const VehicleDueRow &b, const QCollator &collator);
QCollator dueRowNameCollator();

// Helpers of the rules, for the tests.
std::optional<QString> serviceDueDateText(const Vehicle &vehicle);
std::optional<MileageDue> serviceMileageDue(const Vehicle &vehicle);
std::optional<MileageDue> leaseMileageDue(const Vehicle &vehicle);
QString dueDayText(qint64 days);
std::optional<DueIndicator> makeDueIndicator(const Vehicle &vehicle, DueCategory category,
                                             const std::optional<DateDue> &date,
                                             const std::optional<MileageDue> &mileage);

// Posted when the vehicle list was changed elsewhere (import, vehicles page); the due
// computation neither posts nor observes it.
inline const QString kVehicleListDataChangedNotification =
    QStringLiteral("TELMOKAR.VehicleListDataChanged");
