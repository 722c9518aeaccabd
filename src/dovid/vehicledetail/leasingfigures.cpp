/*
 * Derives day counts, kilometre figures, statuses, progress shares and German sentences from a
 * vehicle's contract fields. daysUntilLeaseEnd and remainingKilometres are the base; the statuses
 * and texts build on them and treat an empty optional as missing data. leasingSummary and
 * leasingProgress weigh the end date against the kilometres, and when both are equally pressing
 * the date wins. Nothing is kept between calls, so a result depends on the vehicle and the clock's
 * day. The limits of 90 days and 1000 km appear in statuses, ranks and texts and must stay equal
 * for these to agree.
 */
#include "dovid/vehicledetail/leasingfigures.h"

#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledetail/detailformat.h"

#include <algorithm>

using DetailFormat::grouped;

namespace LeasingFigures {
namespace {

QString km(qint64 value) {
  return grouped(value) + QStringLiteral(" km");
}

// Term length in days from the start day to the end day; 0 when either is missing or the
// difference is not positive.
qint64 termLength(const Vehicle &vehicle) {
  const auto start = DetailFormat::serverDay(vehicle.leaseStartDate);
  const auto end = DetailFormat::serverDay(vehicle.leaseEndDate);
  if (!start || !end) return 0;
  // 0 also stands for an unknown term, so leaseTermProgress tests for a positive value before it
  // divides by it.
  return std::max<qint64>(start->daysTo(*end), 0);
}

// Ranks the end date for leasingProgress: 0 without a readable day, 1 with more than 90 days left,
// 2 with 1 to 90, 3 from the end day on. The scale matches byKilometres there, so the two numbers
// can be compared directly.
int dateRank(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = daysUntilLeaseEnd(vehicle, clock);
  if (!vehicle.leaseEndDate || !days) return 0;
  if (*days <= 0) return 3;
  return *days <= 90 ? 2 : 1;
}

} // namespace

// Gates both statuses below. An end date counts even if its text cannot be read as a day;
// leaseDateStatus then still comes out neutral because there is no day count.
bool hasContractData(const Vehicle &v) {
  return v.leaseEndDate.has_value() ||
         (v.leaseTotalMileage.value_or(0) > 0 && v.leaseStartMileage.has_value());
}

// Looser than hasContractData: a leased vehicle without dates or kilometres has a record, yet both
// of its statuses stay neutral.
bool hasLeasingRecord(const Vehicle &v) {
  return v.vehicleType == QStringLiteral("leased") || v.leaseStartDate || v.leaseEndDate ||
         v.leaseStartMileage || v.leaseTotalMileage;
}

bool hasCompleteKilometres(const Vehicle &v) {
  return v.leaseStartMileage && v.leaseTotalMileage;
}

qint64 drivenKilometres(const Vehicle &v) {
  // A reading below the start mileage counts as nothing driven: start 10,000 and current 9,800
  // give 0, not -200. The remaining kilometres therefore never exceed the allowance.
  if (!v.leaseStartMileage) return 0;
  return std::max<qint64>(v.currentMileage - *v.leaseStartMileage, 0);
}

std::optional<qint64> remainingKilometres(const Vehicle &v) {
  if (!hasCompleteKilometres(v)) return std::nullopt;
  // With start 10,000, allowance 40,000 and a reading of 52,000, 42,000 km are driven and -2,000
  // remain. Callers negate such a value before they print it.
  return *v.leaseTotalMileage - drivenKilometres(v);
}

std::optional<qint64> daysUntilLeaseEnd(const Vehicle &v, const platform::DayClock &clock) {
  const auto end = DetailFormat::serverDay(v.leaseEndDate);
  if (!end) return std::nullopt;
  return clock.today().daysTo(*end);
}

TelmokarStatus leaseDateStatus(const Vehicle &v, const platform::DayClock &clock) {
  if (!hasContractData(v)) return TelmokarStatus::neutral;
  const auto days = daysUntilLeaseEnd(v, clock);
  if (!days) return TelmokarStatus::neutral;
  // The end day itself already counts as overdue, although leaseEndText words it as ending today.
  // 90 days left is a warning, 91 is okay.
  if (*days <= 0) return TelmokarStatus::overdue;
  return *days <= 90 ? TelmokarStatus::warning : TelmokarStatus::okay;
}

TelmokarStatus leaseMileageStatus(const Vehicle &v) {
  const auto remaining = remainingKilometres(v);
  if (!hasContractData(v) || !remaining) return TelmokarStatus::neutral;
  // An allowance used up exactly is overdue; 1 to 1000 km left is a warning. Without a start
  // mileage or an allowance the status is neutral, so it cannot outweigh a pressing date.
  if (*remaining <= 0) return TelmokarStatus::overdue;
  return *remaining <= 1000 ? TelmokarStatus::warning : TelmokarStatus::okay;
}

QString leaseEndText(std::optional<qint64> days) {
  if (!days) return QStringLiteral("Vertragsende nicht hinterlegt");
  if (*days < 0) return QStringLiteral("Leasingvertrag abgelaufen");
  if (*days == 0) return QStringLiteral("Leasingvertrag endet heute");
  if (*days == 1) return QStringLiteral("Vertragsende in 1 Tag");
  return QStringLiteral("Vertragsende in ") + grouped(*days) + QStringLiteral(" Tagen");
}

QString leaseMileageLimitText(qint64 remaining, bool noLimit) {
  // Checked first because remaining carries no meaning when there is no limit; leasingSummary
  // passes 0 in that case.
  if (noLimit) return QStringLiteral("Keine Laufleistungsgrenze vorhanden");
  if (remaining < 0)
    return QStringLiteral("Kilometergrenze um ") + km(-remaining) +
           QStringLiteral(" überschritten");
  if (remaining == 0) return QStringLiteral("Kilometergrenze erreicht");
  if (remaining <= 1000)
    return QStringLiteral("Nur noch ") + km(remaining) + QStringLiteral(" bis zur Kilometergrenze");
  return km(remaining) + QStringLiteral(" verfügbar");
}

QString leasingSummary(const Vehicle &v, const platform::DayClock &clock) {
  const TelmokarStatus dateStatus = leaseDateStatus(v, clock);
  const TelmokarStatus mileageStatus = leaseMileageStatus(v);
  const auto days = daysUntilLeaseEnd(v, clock);
  const auto remaining = remainingKilometres(v);
  const bool noLimit = !remaining.has_value();
  const auto pressing = [](TelmokarStatus s) {
    return s == TelmokarStatus::warning || s == TelmokarStatus::overdue;
  };
  // With neither side pressing, the kilometres left are the more useful line, and the end date
  // stands in only when they are unknown.
  if (!pressing(dateStatus) && !pressing(mileageStatus))
    return noLimit ? leaseEndText(days) : leaseMileageLimitText(*remaining, false);
  // On equal urgency the date wins. A mileage status can be pressing only when remaining has a
  // value, so the fallback of 0 below is never shown as a real figure.
  if (DetailFormat::urgencyRank(dateStatus) >= DetailFormat::urgencyRank(mileageStatus))
    return leaseEndText(days);
  return leaseMileageLimitText(remaining.value_or(0), noLimit);
}

std::optional<Progress> leaseTermProgress(const Vehicle &v, const platform::DayClock &clock) {
  const auto days = daysUntilLeaseEnd(v, clock);
  if (!days) return std::nullopt;
  const qint64 term = termLength(v);
  // An ended contract is full at 1.0 even without a start date; the term length is added to the
  // caption only when it is known.
  if (*days <= 0) {
    if (term > 0)
      return Progress{1.0, QStringLiteral("Vertragslaufzeit beendet · ") + grouped(term) +
                               QStringLiteral(" Tage")};
    return Progress{1.0, QStringLiteral("Vertragslaufzeit beendet")};
  }
  if (term <= 0) return std::nullopt;
  // Elapsed days follow from the term and the days left: a term of 364 days with 91 left gives 273
  // elapsed and a share of 0.75. Before the start day more days are left than the term has, and
  // the result is held at 0.
  const qint64 elapsed = std::max<qint64>(term - *days, 0);
  const double share = std::clamp(double(elapsed) / double(term), 0.0, 1.0);
  return Progress{share, QStringLiteral("Laufzeit · ") + grouped(elapsed) +
                             QStringLiteral(" von ") + grouped(term) + QStringLiteral(" Tagen")};
}

QString leaseMileageDrivenText(const Vehicle &v) {
  if (!hasCompleteKilometres(v)) return QStringLiteral("Kilometer nicht hinterlegt");
  return grouped(drivenKilometres(v)) + QStringLiteral(" von ") + km(*v.leaseTotalMileage) +
         QStringLiteral(" gefahren");
}

std::pair<std::optional<double>, std::optional<QString>>
leasingProgress(const Vehicle &v, const platform::DayClock &clock) {
  using Result = std::pair<std::optional<double>, std::optional<QString>>;
  const auto term = [&]() -> std::optional<Result> {
    if (const auto p = leaseTermProgress(v, clock)) return Result{p->value, p->text};
    return std::nullopt;
  };
  const int byDate = dateRank(v, clock);
  // Kilometres take part only when start mileage and allowance are set and there is also an end
  // date or a positive allowance. Otherwise the term alone decides, and without one both parts of
  // the result are empty.
  const bool usable =
      hasCompleteKilometres(v) && (v.leaseEndDate.has_value() || *v.leaseTotalMileage > 0);
  if (!usable) return term().value_or(Result{});

  const qint64 remaining = *remainingKilometres(v);
  // Same scale and limits as the mileage status, expressed as a rank to compare with byDate.
  const int byKilometres = remaining <= 0 ? 3 : (remaining <= 1000 ? 2 : 1);
  const qint64 allowance = *v.leaseTotalMileage;
  if (allowance > 0) {
    const Result kilometres{double(drivenKilometres(v)) / double(allowance),
                            leaseMileageDrivenText(v)};
    // Kilometres are shown while neither side is pressing, or when they are the more urgent side.
    // 500 km left (rank 2) against 60 days left (rank 2) is a tie and shows the term. The term
    // needs a start date while the contract runs, so kilometres are the fallback without one.
    if (byKilometres == 1 && byDate < 2) return kilometres;
    if (byDate < byKilometres) return kilometres;
    return term().value_or(kilometres);
  }
  // Without a positive allowance there is no kilometre share to divide, so only a contract that
  // has reached its end day shows progress.
  if (byDate < 3) return Result{};
  return term().value_or(Result{});
}

// ---- The leasing tab ----

QString leaseTermRemainingText(const Vehicle &v, const platform::DayClock &clock) {
  const auto days = daysUntilLeaseEnd(v, clock);
  if (!days) return QStringLiteral("Vertragsende nicht hinterlegt");
  const qint64 d = *days;
  if (d == -1) return QStringLiteral("Seit 1 Tag abgelaufen");
  if (d < -1) return QStringLiteral("Seit ") + grouped(-d) + QStringLiteral(" Tagen abgelaufen");
  if (d == 0) return QStringLiteral("Vertrag endet heute");
  if (d == 1) return QStringLiteral("Noch 1 Tag Laufzeit");
  if (d < 365) return QStringLiteral("Noch ") + grouped(d) + QStringLiteral(" Tage Laufzeit");
  // Approximates a year as 365 days and a month as 30, unlike remainingTermText, which counts
  // calendar months. 800 days give 2 years with 70 days over, hence 2 months; a remainder under 30
  // days is dropped from the text.
  const qint64 years = d / 365;
  const qint64 months = (d % 365) / 30;
  const QString yearPart =
      d < 730 ? QStringLiteral("Noch 1 Jahr")
              : QStringLiteral("Noch ") + QString::number(years) + QStringLiteral(" Jahre");
  if (d % 365 < 30) return yearPart + QStringLiteral(" Laufzeit");
  // The service's texts say "Monate" for one month too.
  return yearPart + QStringLiteral(" und ") + QString::number(months) + QStringLiteral(" Monate");
}

QString leaseRemainingKilometersText(const Vehicle &v) {
  const auto r = remainingKilometres(v);
  if (!r) return QStringLiteral("Nicht berechenbar");
  if (*r < 0) return km(-*r) + QStringLiteral(" überschritten");
  // The short-supply wording starts at 999 here, so exactly 1000 km left is shown plainly.
  // leaseMileageAdvice uses the same bound, which keeps figure and advice in step.
  if (*r <= 999) return QStringLiteral("Nur noch ") + km(*r);
  return km(*r);
}

QString leaseMileageAdvice(const Vehicle &v) {
  const auto r = remainingKilometres(v);
  if (!r) return QStringLiteral("Kilometerdaten vervollständigen");
  if (*r < 0) return QStringLiteral("Mehrkilometer und mögliche Kosten prüfen");
  if (*r <= 999) return QStringLiteral("Kilometergrenze unmittelbar erreicht");
  if (*r <= 5000) return QStringLiteral("Verbleibende Kilometer beobachten");
  return QStringLiteral("Noch verfügbare Vertragskilometer");
}

double kilometreRatio(const Vehicle &v) {
  // 0 covers both unknown data and nothing driven, so a caller cannot tell them apart. The guard
  // also keeps the division from meeting a zero allowance.
  if (!v.leaseTotalMileage || *v.leaseTotalMileage <= 0 || !v.leaseStartMileage) return 0;
  return double(drivenKilometres(v)) / double(*v.leaseTotalMileage);
}

// Measures from the start day to today, where leaseTermProgress subtracts the days left from the
// term. Without a start date this gives 0 even for an ended contract, while leaseTermProgress
// gives 1.0.
double leaseTermUsedFraction(const Vehicle &v, const platform::DayClock &clock) {
  const auto start = DetailFormat::serverDay(v.leaseStartDate);
  const auto end = DetailFormat::serverDay(v.leaseEndDate);
  if (!start || !end) return 0;
  const qint64 term = start->daysTo(*end);
  if (term <= 0) return 0;
  const double used = double(start->daysTo(clock.today())) / double(term);
  return used <= 0 ? 0 : std::min(used, 1.0);
}

QString leaseTermCountdownText(const Vehicle &v, const platform::DayClock &clock) {
  const auto days = daysUntilLeaseEnd(v, clock);
  if (!days) return QStringLiteral("Vertragsende nicht hinterlegt");
  if (*days < 0) return grouped(-*days) + QStringLiteral(" Tage überfällig");
  if (*days == 0) return QStringLiteral("Endet heute");
  if (*days == 1) return QStringLiteral("1 Tag verbleibend");
  return grouped(*days) + QStringLiteral(" Tage verbleibend");
}

QString leaseKilometersUsedText(const Vehicle &v) {
  if (!hasCompleteKilometres(v)) return QStringLiteral("Nicht berechenbar");
  return grouped(drivenKilometres(v)) + QStringLiteral(" von ") + km(*v.leaseTotalMileage);
}

QString leaseKilometersLeftText(const Vehicle &v) {
  const auto r = remainingKilometres(v);
  if (!r) return QStringLiteral("Kilometerdaten nicht vollständig");
  if (*r < 0) return km(-*r) + QStringLiteral(" überschritten");
  return QStringLiteral("Noch ") + km(*r) + QStringLiteral(" verfügbar");
}

QString leasingStatusSymbol(const Vehicle &v, const platform::DayClock &clock) {
  // The symbol follows the vehicle's own leasingStatus, not the two statuses computed here. A
  // neutral status falls to the default and gets the checkmark.
  switch (v.leasingStatus(clock)) {
  case TelmokarStatus::overdue:
    return QStringLiteral("exclamationmark.triangle.fill");
  case TelmokarStatus::warning:
    return QStringLiteral("exclamationmark.circle.fill");
  default:
    return QStringLiteral("checkmark.circle.fill");
  }
}

QString leasingStatusMessage(const Vehicle &v, const platform::DayClock &clock) {
  // The checks run in order of priority and the first match is the whole message: 2,000 km over
  // the allowance with 10 days left mentions only the kilometres.
  const auto r = remainingKilometres(v);
  if (r && *r < 0)
    return QStringLiteral("Das vereinbarte Kilometerkontingent wurde um ") + km(-*r) +
           QStringLiteral(" überschritten.");
  const auto days = daysUntilLeaseEnd(v, clock);
  if (days && *days < 0)
    return QStringLiteral("Der Leasingvertrag ist seit ") + grouped(-*days) +
           QStringLiteral(" Tagen abgelaufen.");
  if (days && *days <= 30)
    return QStringLiteral("Der Leasingvertrag endet in ") + grouped(*days) +
           QStringLiteral(" Tagen. Die Fahrzeugrückgabe sollte vorbereitet werden.");
  const double ratio = kilometreRatio(v);
  // An exceeded allowance has already returned above, so the ratio lies between 0.9 and 1.0 when
  // this matches.
  if (ratio > 0 && ratio >= 0.9)
    return QStringLiteral(
        "Mehr als 90 % der vereinbarten Vertragskilometer wurden bereits verbraucht.");
  return QStringLiteral("Leasingvertrag verläuft planmäßig.");
}

// ---- The leasing status card of the overview ----

QString leaseEndLine(const Vehicle &v, const platform::DayClock &clock) {
  if (!v.leaseEndDate) return QStringLiteral("Kein Vertragsende hinterlegt");
  const QString date = formatAPIDateGerman(*v.leaseEndDate);
  const auto days = daysUntilLeaseEnd(v, clock);
  if (!days) return QStringLiteral("Vertragsende: ") + date;
  if (*days < 0) return QStringLiteral("Vertrag abgelaufen seit ") + date;
  if (*days == 0) return QStringLiteral("Vertragsende heute (") + date + QStringLiteral(")");
  // Only a positive day count gets here, which remainingTermText expects.
  return QStringLiteral("Vertragsende: ") + date + QStringLiteral(" · Restlaufzeit ") +
         remainingTermText(v, *days, clock);
}

QString leaseMileageLine(const Vehicle &v) {
  const auto r = remainingKilometres(v);
  if (!r) return QStringLiteral("Keine Laufleistungsgrenze vorhanden");
  if (*r < 0) return km(-*r) + QStringLiteral(" über Vertragslaufleistung");
  if (*r == 0) return QStringLiteral("Laufleistung erreicht");
  return km(*r) + QStringLiteral(" Restkilometer");
}

// Works from the calendar dates; daysLeft is used only when no whole month remains or the end day
// cannot be read.
QString remainingTermText(const Vehicle &v, qint64 daysLeft, const platform::DayClock &clock) {
  const QString dayText =
      daysLeft == 1 ? QStringLiteral("1 Tag") : grouped(daysLeft) + QStringLiteral(" Tage");
  const auto end = DetailFormat::serverDay(v.leaseEndDate);
  if (!end) return dayText;
  // Whole months from today to the end day, as a calendar counts them.
  const QDate today = clock.today();
  // The difference of year and month ignores the day and can be one too high. From 20 March 2025
  // to 10 May 2026 it gives 14; 20 May lies past the end, so the loop lowers it to 13, shown as 1
  // year and 1 month.
  qint64 months = (end->year() - today.year()) * 12 + (end->month() - today.month());
  while (months > 0 && today.addMonths(int(months)) > *end)
    --months;
  months = std::max<qint64>(months, 0);
  const qint64 years = months / 12;
  const qint64 restMonths = months % 12;
  const auto monthPart = [](qint64 m) {
    return m == 1 ? QStringLiteral("1 Monat") : QString::number(m) + QStringLiteral(" Monate");
  };
  if (years < 1) return restMonths == 0 ? dayText : monthPart(restMonths);
  QString text =
      years == 1 ? QStringLiteral("1 Jahr") : QString::number(years) + QStringLiteral(" Jahre");
  if (restMonths != 0) text += QStringLiteral(", ") + monthPart(restMonths);
  return text;
}

} // namespace LeasingFigures
