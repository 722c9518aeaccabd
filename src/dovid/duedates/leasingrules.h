#pragma once

#include "dovid/duedates/inspectionrules.h"

#include <QLocale>
#include <QString>
#include <optional>

// Leasing grading, remaining time and kilometre figures of one vehicle. Kilometre sums are
// worked out in 128 bits: the difference of two 64-bit readings never overflows, so extreme
// stored values still give a text.

using WideKilometers = __int128;

// A whole number with the locale's digit grouping, for any 128-bit value.
QString groupedKilometers(WideKilometers value, const QLocale &locale = QLocale());

// The leasing sheet's "Verbleibende Kilometer": total − max(0, current − start), as "n km" or
// "|n| km überschritten".
WideKilometers remainingContractKilometers(qint64 totalMileage, qint64 currentMileage,
                                           qint64 startMileage);
QString remainingKilometersText(WideKilometers remaining, const QLocale &locale = QLocale());

enum class LeasingFilter { all, dueSoon, critical };
QString leasingFilterTitle(LeasingFilter filter);

bool isLeasingVehicle(const Vehicle &vehicle);
bool hasLeaseKilometerData(const Vehicle &vehicle);
// Only with kilometre data present.
std::optional<WideKilometers> leaseUsedKilometers(const Vehicle &vehicle);
std::optional<WideKilometers> leaseRemainingKilometers(const Vehicle &vehicle);
// Defined with kilometre data and a total above 0; may exceed 1.
std::optional<double> leaseKilometerShare(const Vehicle &vehicle);
std::optional<qint64> leaseDaysRemaining(const Vehicle &vehicle,
                                         const platform::DayClock &clock = {});

QString leasingStatusTitle(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString leasingAdvice(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString leasingStatusIcon(const Vehicle &vehicle, const platform::DayClock &clock = {});
StatusTone leasingStatusColor(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString leasingBadgeText(const Vehicle &vehicle, const platform::DayClock &clock = {});
StatusTone leasingRowStatusColor(const Vehicle &vehicle, const platform::DayClock &clock = {});
bool leasingMatchesFilter(const Vehicle &vehicle, LeasingFilter filter,
                          const platform::DayClock &clock = {});

// Remaining contract time by calendar years and months; the row's by days.
QString leaseRemainingTimeText(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString leaseEndedText(const Vehicle &vehicle, const platform::DayClock &clock = {});
QString leasingRowDetailText(const Vehicle &vehicle, const platform::DayClock &clock = {});

QString leaseRemainingKilometerText(const Vehicle &vehicle, const QLocale &locale = QLocale());
QString leaseKilometerAdvice(const Vehicle &vehicle);
StatusTone leaseKilometerColor(const Vehicle &vehicle);
double leaseTimeProgress(const Vehicle &vehicle, const platform::DayClock &clock = {});
double leaseKilometerProgress(const Vehicle &vehicle);
QString progressPercentText(double fraction, const QLocale &locale = QLocale());
QString leaseKilometerUsageText(const Vehicle &vehicle, const QLocale &locale = QLocale());
// The footer's day count: "1 Tag" or "<n> Tage"; none when the end is unknown or past.
std::optional<QString> leaseDayCountText(const Vehicle &vehicle,
                                         const platform::DayClock &clock = {});
// All four lease fields present (presence alone counts).
bool hasCompleteLeaseRecord(const Vehicle &vehicle);
