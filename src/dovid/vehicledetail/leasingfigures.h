#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QString>
#include <optional>
#include <utility>

// A vehicle's leasing contract as figures and German texts: statuses, the one-line summary,
// progress values, and the facts, gauges and notice of the leasing tab. Pure functions of the
// vehicle and "today".
namespace LeasingFigures {

// The contract end date set (any text), or an allowance above 0 with a start mileage.
bool hasContractData(const Vehicle &vehicle);
// Leased, or any of the four contract fields set: the leasing tab shows the contract.
bool hasLeasingRecord(const Vehicle &vehicle);
// Start mileage and allowance both set.
bool hasCompleteKilometres(const Vehicle &vehicle);

// Current reading minus the start mileage, never below 0 (0 without a start mileage).
qint64 drivenKilometres(const Vehicle &vehicle);
// Allowance minus the driven kilometres; negative once exceeded; only with complete
// kilometre data.
std::optional<qint64> remainingKilometres(const Vehicle &vehicle);
// Calendar days from today to the end day; 0 on it, negative afterwards.
std::optional<qint64> daysUntilLeaseEnd(const Vehicle &vehicle, const platform::DayClock &clock);

TelmokarStatus leaseDateStatus(const Vehicle &vehicle, const platform::DayClock &clock);
TelmokarStatus leaseMileageStatus(const Vehicle &vehicle);

QString leaseEndText(std::optional<qint64> daysUntilEnd);
QString leaseMileageLimitText(qint64 remaining, bool noLimit);
// The more pressing aspect of the contract in one line.
QString leasingSummary(const Vehicle &vehicle, const platform::DayClock &clock);

struct Progress {
  double value = 0;
  QString text;
};
// The elapsed share of the contract term.
std::optional<Progress> leaseTermProgress(const Vehicle &vehicle, const platform::DayClock &clock);
QString leaseMileageDrivenText(const Vehicle &vehicle);
// The progress and caption of the leasing status card: kilometres or term, whichever is
// more pressing; both absent when neither is known.
std::pair<std::optional<double>, std::optional<QString>>
leasingProgress(const Vehicle &vehicle, const platform::DayClock &clock);

// ---- The leasing tab ----

QString leaseTermRemainingText(const Vehicle &vehicle, const platform::DayClock &clock);
QString leaseRemainingKilometersText(const Vehicle &vehicle);
QString leaseMileageAdvice(const Vehicle &vehicle);
// Driven kilometres over the allowance, not clamped; 0 without a usable allowance.
double kilometreRatio(const Vehicle &vehicle);
// Elapsed share of the term in days, 0…1.
double leaseTermUsedFraction(const Vehicle &vehicle, const platform::DayClock &clock);
QString leaseTermCountdownText(const Vehicle &vehicle, const platform::DayClock &clock);
QString leaseKilometersUsedText(const Vehicle &vehicle);
QString leaseKilometersLeftText(const Vehicle &vehicle);
QString leasingStatusSymbol(const Vehicle &vehicle, const platform::DayClock &clock);
QString leasingStatusMessage(const Vehicle &vehicle, const platform::DayClock &clock);

// ---- The leasing status card of the overview ----

// "Kein Vertragsende hinterlegt", "Vertragsende: …", "… · Restlaufzeit …".
QString leaseEndLine(const Vehicle &vehicle, const platform::DayClock &clock);
QString leaseMileageLine(const Vehicle &vehicle);
// Years and months left, or the days when less than a month remains (days above 0).
QString remainingTermText(const Vehicle &vehicle, qint64 daysLeft, const platform::DayClock &clock);

} // namespace LeasingFigures
