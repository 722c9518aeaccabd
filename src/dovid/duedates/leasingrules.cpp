/*
 * Turns one vehicle's lease dates and kilometre readings into German texts, icons, tones, filter
 * matches and progress fractions. Used kilometres lead to the remaining ones and to the share of
 * the total, and missing data travels along as an empty optional until a text or tone is picked
 * for it. The time side mostly works with whole days until the contract end. The grading functions
 * are chains of checks in which the first match wins, so their order decides which problem shows.
 */
#include "dovid/duedates/leasingrules.h"

#include <algorithm>
#include <cmath>

QString groupedKilometers(WideKilometers value, const QLocale &locale) {
  const bool negative = value < 0;
  // The magnitude of the smallest 128-bit value does not fit; these values never come near it.
  unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                         : static_cast<unsigned __int128>(value);
  QString digits;
  // Runs at least once, so a value of 0 gives the digit 0 instead of an empty text.
  do {
    digits.prepend(QChar(u'0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  const QString separator =
      (locale.numberOptions() & QLocale::OmitGroupSeparator) ? QString() : locale.groupSeparator();
  QString grouped;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A separator goes before a digit when the number of digits from there to the end is a
    // multiple of three. For 1234567 that is index 1 with six left and index 4 with three left.
    // Index 0 is excluded so that 123456 does not start with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits.at(i);
  }
  return negative ? locale.negativeSign() + grouped : grouped;
}

// Both readings are widened first, so the subtraction cannot overflow. A reading below the start
// counts as nothing driven: with a total of 40000 and a start of 10000, a reading of 25000 leaves
// 25000 and a reading of 9000 leaves all 40000.
WideKilometers remainingContractKilometers(qint64 totalMileage, qint64 currentMileage,
                                           qint64 startMileage) {
  const WideKilometers driven = WideKilometers(currentMileage) - WideKilometers(startMileage);
  return WideKilometers(totalMileage) - std::max<WideKilometers>(0, driven);
}

QString remainingKilometersText(WideKilometers remaining, const QLocale &locale) {
  if (remaining >= 0) return groupedKilometers(remaining, locale) + QStringLiteral(" km");
  return groupedKilometers(-remaining, locale) + QStringLiteral(" km überschritten");
}

QString leasingFilterTitle(LeasingFilter filter) {
  switch (filter) {
  case LeasingFilter::all:
    return QStringLiteral("Alle");
  case LeasingFilter::dueSoon:
    return QStringLiteral("Bald");
  case LeasingFilter::critical:
    return QStringLiteral("Kritisch");
  }
  return {};
}

// One lease field is enough, whatever the vehicle type says. The fields are tested for presence,
// so a start mileage of 0 counts.
bool isLeasingVehicle(const Vehicle &vehicle) {
  return vehicle.vehicleType == QStringLiteral("leased") || vehicle.leaseStartDate ||
         vehicle.leaseEndDate || vehicle.leaseStartMileage || vehicle.leaseTotalMileage;
}

bool hasLeaseKilometerData(const Vehicle &vehicle) {
  return vehicle.leaseStartMileage && vehicle.leaseTotalMileage;
}

// A result that is not empty also proves that leaseTotalMileage is present; the callers rely on
// this when they dereference the total without a check of their own.
std::optional<WideKilometers> leaseUsedKilometers(const Vehicle &vehicle) {
  if (!hasLeaseKilometerData(vehicle)) return std::nullopt;
  const WideKilometers driven =
      WideKilometers(vehicle.currentMileage) - WideKilometers(*vehicle.leaseStartMileage);
  return std::max<WideKilometers>(0, driven);
}

std::optional<WideKilometers> leaseRemainingKilometers(const Vehicle &vehicle) {
  const auto used = leaseUsedKilometers(vehicle);
  if (!used) return std::nullopt;
  return WideKilometers(*vehicle.leaseTotalMileage) - *used;
}

std::optional<double> leaseKilometerShare(const Vehicle &vehicle) {
  const auto used = leaseUsedKilometers(vehicle);
  // A total of 0 or less has no share, which avoids a division by zero. Such a vehicle can still
  // be exceeded: a total of 0 with 5 kilometres driven leaves -5 in leaseRemainingKilometers.
  if (!used || *vehicle.leaseTotalMileage <= 0) return std::nullopt;
  return double(*used) / double(*vehicle.leaseTotalMileage);
}

std::optional<qint64> leaseDaysRemaining(const Vehicle &vehicle, const platform::DayClock &clock) {
  return daysUntilApiDay(vehicle.leaseEndDate, clock);
}

namespace {

bool kilometersExceeded(const Vehicle &vehicle) {
  const auto remaining = leaseRemainingKilometers(vehicle);
  return remaining && *remaining < 0;
}

// A missing share reaches no limit, so vehicles without kilometre data fall through to the checks
// by days.
bool shareAtLeast(const Vehicle &vehicle, double limit) {
  const auto share = leaseKilometerShare(vehicle);
  return share && *share >= limit;
}

QString number(qint64 value) {
  return QString::number(value);
}

} // namespace

// A missing, past or same-day contract end outranks the 90 percent mark here, while leasingAdvice,
// leasingStatusIcon and leasingBadgeText test that mark before the days. With 95 percent used and
// the end 5 days past, the title is "Vertrag abgelaufen" and the badge "KM KRITISCH".
QString leasingStatusTitle(const Vehicle &vehicle, const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return QStringLiteral("Kein Leasingvertrag");
  if (kilometersExceeded(vehicle)) return QStringLiteral("Kilometerlimit überschritten");
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("Vertragsende fehlt");
  if (*days < 0) return QStringLiteral("Vertrag abgelaufen");
  if (*days == 0) return QStringLiteral("Vertrag endet heute");
  if (shareAtLeast(vehicle, 0.9)) return QStringLiteral("Kilometerlimit bald erreicht");
  if (*days <= 30) return QStringLiteral("Vertragsende bald erreicht");
  return QStringLiteral("Leasing aktiv");
}

QString leasingAdvice(const Vehicle &vehicle, const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return QStringLiteral("Eigenes Fahrzeug oder keine Daten");
  if (kilometersExceeded(vehicle)) return QStringLiteral("Mehrkilometer und Rückgabe prüfen");
  if (shareAtLeast(vehicle, 0.9)) return QStringLiteral("Verbleibende Kilometer beobachten");
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("Vertragsdaten vervollständigen");
  if (*days < 0) return QStringLiteral("Leasingrückgabe sofort prüfen");
  if (*days <= 30) return QStringLiteral("Rückgabe zeitnah vorbereiten");
  if (*days <= 90) return QStringLiteral("Rückgabeplanung beginnen");
  return leaseRemainingTimeText(vehicle, clock);
}

QString leasingStatusIcon(const Vehicle &vehicle, const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return QStringLiteral("car.fill");
  if (kilometersExceeded(vehicle)) return QStringLiteral("exclamationmark.triangle.fill");
  if (shareAtLeast(vehicle, 0.9)) return QStringLiteral("gauge.with.dots.needle.100percent");
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("exclamationmark.circle.fill");
  if (*days <= 30) return QStringLiteral("exclamationmark.triangle.fill");
  if (*days <= 90) return QStringLiteral("clock.fill");
  return QStringLiteral("calendar.badge.checkmark");
}

StatusTone leasingStatusColor(const Vehicle &vehicle, const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return StatusTone::gray;
  if (kilometersExceeded(vehicle)) return StatusTone::red;
  // Catches a total that is used up exactly, such as 40000 of 40000: 0 kilometres remain, so the
  // check above does not fire, yet the share is 1.0.
  if (shareAtLeast(vehicle, 1.0)) return StatusTone::red;
  if (shareAtLeast(vehicle, 0.9)) return StatusTone::orange;
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days) return StatusTone::orange;
  if (*days <= 30) return StatusTone::red;
  if (*days <= 90) return StatusTone::orange;
  return StatusTone::green;
}

QString leasingBadgeText(const Vehicle &vehicle, const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return QStringLiteral("KEIN LEASING");
  if (kilometersExceeded(vehicle)) return QStringLiteral("KM ÜBERSCHRITTEN");
  if (shareAtLeast(vehicle, 0.9)) return QStringLiteral("KM KRITISCH");
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("DATEN FEHLEN");
  if (*days < 0) return QStringLiteral("ABGELAUFEN");
  if (*days <= 30) return QStringLiteral("KRITISCH");
  if (*days <= 90) return QStringLiteral("BALD FÄLLIG");
  return QStringLiteral("AKTIV");
}

// Grades by days alone, so a row can be indigo while leasingStatusColor gives red for excess
// kilometres.
StatusTone leasingRowStatusColor(const Vehicle &vehicle, const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return StatusTone::secondary;
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days) return StatusTone::orange;
  if (*days <= 30) return StatusTone::red;
  if (*days <= 90) return StatusTone::orange;
  return StatusTone::indigo;
}

bool leasingMatchesFilter(const Vehicle &vehicle, LeasingFilter filter,
                          const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return false;
  const auto days = leaseDaysRemaining(vehicle, clock);
  const auto share = leaseKilometerShare(vehicle);
  switch (filter) {
  case LeasingFilter::all:
    return true;
  case LeasingFilter::dueSoon:
    // Both halves need a known end. The share range stops short of 0.9, where critical begins, but
    // the filters can still overlap: 60 days left with a share of 0.95 matches dueSoon by days and
    // critical by share.
    return days && ((*days >= 31 && *days <= 90) || (share && *share >= 0.8 && *share < 0.9));
  case LeasingFilter::critical:
    return !days || *days <= 30 || kilometersExceeded(vehicle) || (share && *share >= 0.9);
  }
  return false;
}

QString leaseEndedText(const Vehicle &vehicle, const platform::DayClock &clock) {
  const qint64 days = leaseDaysRemaining(vehicle, clock).value_or(0);
  if (days >= 0) return QStringLiteral("Endet heute");
  return QStringLiteral("Seit ") + number(-days) + QStringLiteral(" Tagen abgelaufen");
}

QString leaseRemainingTimeText(const Vehicle &vehicle, const platform::DayClock &clock) {
  const std::optional<QDate> end = apiDayFormatter::date(vehicle.leaseEndDate);
  if (!end) return QStringLiteral("Keine Restlaufzeit berechenbar");
  const QDate today = clock.today();
  // Past this line the end lies after today, which keeps the month count below from going
  // negative.
  if (*end <= today) return leaseEndedText(vehicle, clock);
  // Whole calendar months from today to the end day, then split into years and months.
  int months = (end->year() - today.year()) * 12 + (end->month() - today.month());
  // The last month is taken back when it is not yet full. From 15 March 2025 to 10 June 2027 the
  // difference is 27, but 27 months on is 15 June, past the end. So 26 remain: "2 Jahre und 2
  // Monate verbleibend".
  if (today.addMonths(months) > *end) --months;
  const int years = months / 12;
  const int rest = months % 12;
  if (years == 1 && rest > 0)
    return QStringLiteral("1 Jahr und ") + number(rest) + QStringLiteral(" Monate verbleibend");
  if (years > 1 && rest > 0)
    return number(years) + QStringLiteral(" Jahre und ") + number(rest) +
           QStringLiteral(" Monate verbleibend");
  if (years == 1) return QStringLiteral("1 Jahr verbleibend");
  if (years > 1) return number(years) + QStringLiteral(" Jahre verbleibend");
  if (rest == 1) return QStringLiteral("1 Monat verbleibend");
  return number(rest) + QStringLiteral(" Monate verbleibend");
}

QString leasingRowDetailText(const Vehicle &vehicle, const platform::DayClock &clock) {
  if (!isLeasingVehicle(vehicle)) return QStringLiteral("Kein Leasing");
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days) return QStringLiteral("Vertragsdaten fehlen");
  const qint64 d = *days;
  if (d < 0) return number(-d) + QStringLiteral(" Tage abgelaufen");
  if (d == 1) return QStringLiteral("Restlaufzeit 1 Tag");
  if (d == 0) return QStringLiteral("Vertrag endet heute");
  if (d <= 365) return QStringLiteral("Restlaufzeit ") + number(d) + QStringLiteral(" Tage");
  // Years count as 365 days and months as 30, so this can differ from the calendar count in
  // leaseRemainingTimeText. 800 days are 2 years and 70 days: "Restlaufzeit 2 Jahre, 2 Monate".
  const qint64 years = d / 365;
  const qint64 months = (d % 365) / 30;
  const QString yearText =
      years == 1 ? QStringLiteral("1 Jahr") : number(years) + QStringLiteral(" Jahre");
  // Fewer than 30 days over would read as 0 months, so that part is dropped: 740 days give
  // "Restlaufzeit 2 Jahre".
  if (d % 365 < 30) return QStringLiteral("Restlaufzeit ") + yearText;
  return QStringLiteral("Restlaufzeit ") + yearText + QStringLiteral(", ") + number(months) +
         QStringLiteral(" Monate");
}

// The wording changes below 0, below 1000 and above 5000, the same bounds as in
// leaseKilometerAdvice; change both together.
QString leaseRemainingKilometerText(const Vehicle &vehicle, const QLocale &locale) {
  const auto remaining = leaseRemainingKilometers(vehicle);
  if (!remaining) return QStringLiteral("Nicht berechenbar");
  const WideKilometers r = *remaining;
  if (r < 0) return groupedKilometers(-r, locale) + QStringLiteral(" km überschritten");
  if (r <= 999)
    return QStringLiteral("Nur noch ") + groupedKilometers(r, locale) + QStringLiteral(" km");
  if (r <= 5000)
    return QStringLiteral("Noch ") + groupedKilometers(r, locale) + QStringLiteral(" km");
  return groupedKilometers(r, locale) + QStringLiteral(" km");
}

QString leaseKilometerAdvice(const Vehicle &vehicle) {
  const auto remaining = leaseRemainingKilometers(vehicle);
  if (!remaining) return QStringLiteral("Kilometerdaten vervollständigen");
  if (*remaining < 0) return QStringLiteral("Mehrkilometer und mögliche Kosten prüfen");
  if (*remaining < 1000) return QStringLiteral("Kilometergrenze unmittelbar erreicht");
  if (*remaining <= 5000) return QStringLiteral("Verbleibende Kilometer beobachten");
  return QStringLiteral("Noch verfügbare Vertragskilometer");
}

StatusTone leaseKilometerColor(const Vehicle &vehicle) {
  const auto share = leaseKilometerShare(vehicle);
  if (!share) return StatusTone::gray;
  if (*share >= 1.0) return StatusTone::red;
  if (*share >= 0.9) return StatusTone::orange;
  return StatusTone::green;
}

namespace {
double clampedFraction(double value) {
  // The negated comparison also sends NaN to 0, because NaN compares false with every number.
  if (!(value > 0)) return 0;
  return value > 1 ? 1 : value;
}
} // namespace

// Sets the time passed since the start day began against the span up to the beginning of the end
// day, in the clock's time zone. For 1 to 11 January, at noon on 4 January, that is 3.5 of 10
// days, or 0.35.
double leaseTimeProgress(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto start = apiDayFormatter::date(vehicle.leaseStartDate);
  const auto end = apiDayFormatter::date(vehicle.leaseEndDate);
  if (!start || !end) return 0;
  const QDateTime startMoment = start->startOfDay(clock.timeZone());
  const QDateTime endMoment = end->startOfDay(clock.timeZone());
  const double length = double(startMoment.msecsTo(endMoment)) / 1000.0;
  if (length <= 0) return 0;
  const double elapsed = double(startMoment.msecsTo(clock.now())) / 1000.0;
  return clampedFraction(elapsed / length);
}

double leaseKilometerProgress(const Vehicle &vehicle) {
  return clampedFraction(leaseKilometerShare(vehicle).value_or(0));
}

QString progressPercentText(double fraction, const QLocale &locale) {
  const double percent = fraction * 100;
  // Infinity and NaN have no integer value, so they become 0. A fraction of 0.874 gives 87.
  const qint64 rounded = std::isfinite(percent) ? qRound64(percent) : 0;
  // The percent format of German and most other European locales puts a narrow space first.
  const bool spaced = locale.language() == QLocale::German || locale.language() == QLocale::French;
  return locale.toString(rounded) + (spaced ? QStringLiteral("\u00A0%") : QStringLiteral("%"));
}

// The used figure is not capped, so it can be larger than the total shown after it.
QString leaseKilometerUsageText(const Vehicle &vehicle, const QLocale &locale) {
  const auto used = leaseUsedKilometers(vehicle);
  if (!used) return QStringLiteral("Startkilometer und Gesamtlaufleistung fehlen");
  return groupedKilometers(*used, locale) + QStringLiteral(" von ") +
         groupedKilometers(*vehicle.leaseTotalMileage, locale) + QStringLiteral(" km verbraucht");
}

// The end day itself still has a count, "0 Tage"; the day after has none.
std::optional<QString> leaseDayCountText(const Vehicle &vehicle, const platform::DayClock &clock) {
  const auto days = leaseDaysRemaining(vehicle, clock);
  if (!days || *days < 0) return std::nullopt;
  if (*days == 1) return QStringLiteral("1 Tag");
  return number(*days) + QStringLiteral(" Tage");
}

bool hasCompleteLeaseRecord(const Vehicle &vehicle) {
  return vehicle.leaseStartDate && vehicle.leaseEndDate && vehicle.leaseStartMileage &&
         vehicle.leaseTotalMileage;
}
