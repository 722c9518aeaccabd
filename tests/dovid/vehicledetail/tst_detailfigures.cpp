/*
 * Pins the German texts, status levels and progress values that DetailFormat, LeasingFigures,
 * InspectionFigures and TireFigures derive from a vehicle or its tire records. Vehicles come from
 * small builders that write dates as offsets from one fixed day, and a clock set to that day goes
 * into the calls that depend on today, so results do not change with the real date. The table
 * tests pair a _data slot, which fills named rows, with a slot of the same name that QtTest runs
 * once for each row. The remaining slots build their cases inline, often changing one vehicle step
 * by step, so the order of lines inside them matters.
 */
#include "dovid/vehicledetail/detailformat.h"
#include "dovid/vehicledetail/inspectionfigures.h"
#include "dovid/vehicledetail/leasingfigures.h"
#include "dovid/vehicledetail/tirefigures.h"

#include <QtTest>

// The texts and figures of a vehicle's detail against a fixed "today".
namespace {

// The literal dates in the tests follow from this day: +10 is 25.02.2025, +30 is 17.03.2025 and
// +31 is 18.03.2025, because February 2025 has 28 days. Moving it means recomputing those
// expectations as well.
const QDate kToday(2025, 2, 15);

// Builds a clock that stands at the given day, for tests that need a today other than kToday.
platform::DayClock clockOn(const QDate &day) {
  // The same zone goes into the clock and into its instant. Noon in Berlin is 10:00 or 11:00 UTC,
  // so the instant has the same calendar date in both and no daylight saving change falls on it.
  const QTimeZone berlin("Europe/Berlin");
  return platform::DayClock(berlin, QDateTime(day, QTime(12, 0), berlin));
}

// Gives the date as yyyy-MM-dd text, the form in which the tests store dates in a vehicle.
// Negative offsets lie in the past: day(-1) is 2025-02-14.
QString day(int offset, const QDate &from = kToday) {
  return from.addDays(offset).toString(Qt::ISODate);
}

// The base for the other vehicles: it sets no leasing, inspection or type fields, so a test adds
// just what it is about. The id 7 is the one the tire test filters by.
Vehicle vehicle() {
  Vehicle v;
  v.id = 7;
  v.name = QStringLiteral("Transporter");
  v.currentMileage = 50000;
  return v;
}

// A contract: end date offset from today (nothing = no end date), allowance, start mileage
// and current reading.
Vehicle contract(std::optional<int> endOffset, std::optional<qint64> allowance,
                 std::optional<qint64> start, qint64 current) {
  Vehicle v = vehicle();
  v.vehicleType = QStringLiteral("leased");
  // With no offset the field keeps its default, which the tests use as "no end date". An offset of
  // 0 is a real end date, today, so the check has to be on the optional and not on its number.
  if (endOffset) v.leaseEndDate = day(*endOffset);
  v.leaseTotalMileage = allowance;
  v.leaseStartMileage = start;
  v.currentMileage = current;
  return v;
}

using Opt = std::optional<qint64>;
using Tint = InspectionFigures::Tint;

} // namespace

// QtTest keeps table cells as typed values, so the types used in addColumn and QFETCH must be
// known to the meta type system. The macro has to stand at global scope, hence after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(TelmokarStatus)
Q_DECLARE_METATYPE(Vehicle)

class DetailFiguresTest : public QObject {
  Q_OBJECT
  const platform::DayClock m_clock = clockOn(kToday);

private Q_SLOTS:
  // QtTest calls this slot once before the first test. From then on QStandardPaths points its
  // writable locations at separate test directories, so a run does not touch the user's own
  // settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void numbers() {
    // A reading of 0 counts as not recorded, just like a negative one; 1 is the smallest value
    // shown as a distance.
    QCOMPARE(DetailFormat::mileageText(0), QStringLiteral("Kilometerstand nicht erfasst"));
    QCOMPARE(DetailFormat::mileageText(-5), QStringLiteral("Kilometerstand nicht erfasst"));
    QCOMPARE(DetailFormat::mileageText(1), QStringLiteral("1 km"));
    QCOMPARE(DetailFormat::mileageText(12345), QStringLiteral("12.345 km"));
    // Percentages are rounded to whole numbers with halves going up: 0.4 becomes 0, 0.5 becomes 1
    // and 12.5 becomes 13. Values above 100 % are not capped.
    QCOMPARE(DetailFormat::percentText(0.004), QStringLiteral("0 %"));
    QCOMPARE(DetailFormat::percentText(1.3), QStringLiteral("130 %"));
    QCOMPARE(DetailFormat::percentText(0.125), QStringLiteral("13 %"));
    QCOMPARE(DetailFormat::percentText(0.005), QStringLiteral("1 %"));
    // An infinite share, as a division by zero would give, is shown as 0 %.
    QCOMPARE(DetailFormat::percentText(qInf()), QStringLiteral("0 %"));
  }

  // ---- Leasing figures ----

  void leaseEndDates_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TelmokarStatus>("status");
    // The limits by days left: 0 or less is overdue, 1 to 90 is a warning, and from 91 on the
    // contract is okay. The rows at 90 and 91 hold the edge between the last two.
    QTest::newRow("today") << day(0) << "Leasingvertrag endet heute" << TelmokarStatus::overdue;
    QTest::newRow("tomorrow") << day(1) << "Vertragsende in 1 Tag" << TelmokarStatus::warning;
    QTest::newRow("90 days") << day(90) << "Vertragsende in 90 Tagen" << TelmokarStatus::warning;
    QTest::newRow("91 days") << day(91) << "Vertragsende in 91 Tagen" << TelmokarStatus::okay;
    QTest::newRow("yesterday") << day(-1) << "Leasingvertrag abgelaufen" << TelmokarStatus::overdue;
    // Text that is not a plain ISO date is treated as a missing end date, both in the text and in
    // the neutral status. A valid date followed by a time, as in the next row, is refused too.
    QTest::newRow("month 13") << "2025-13-01"
                              << "Vertragsende nicht hinterlegt" << TelmokarStatus::neutral;
    QTest::newRow("with a time") << day(10) + " 10:00:00"
                                 << "Vertragsende nicht hinterlegt" << TelmokarStatus::neutral;
  }
  void leaseEndDates() {
    QFETCH(QString, end);
    QFETCH(QString, text);
    QFETCH(TelmokarStatus, status);
    // The helper takes only whole day offsets, so the end date is written afterwards as raw text.
    // That lets the table include values that do not parse.
    Vehicle v = contract(std::nullopt, std::nullopt, std::nullopt, 50000);
    v.leaseEndDate = end;
    QCOMPARE(LeasingFigures::leaseEndText(LeasingFigures::daysUntilLeaseEnd(v, m_clock)), text);
    QCOMPARE(LeasingFigures::leaseDateStatus(v, m_clock), status);
  }

  // An end date that does not parse still makes a contract whose kilometres are rated.
  void anUnparsableEndStillRatesKilometres() {
    // 10,000 km allowed from 0 and 9,500 driven leave 500 km, which is within the warning range.
    // The broken date must not turn this rating neutral.
    Vehicle v = contract(std::nullopt, 10000, 0, 9500);
    v.leaseEndDate = QStringLiteral("2025-13-01");
    QCOMPARE(LeasingFigures::leaseMileageStatus(v), TelmokarStatus::warning);
  }

  void mileageLimits_data() {
    // A cell must have exactly the type of its column, so the rows wrap their readings in qint64;
    // a bare literal would be an int. String literals need no wrapping because QtTest turns them
    // into QString.
    QTest::addColumn<qint64>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TelmokarStatus>("status");
    // Allowance 20000 from 10000 km.
    QTest::newRow("1000 left") << qint64(29000) << "Nur noch 1.000 km bis zur Kilometergrenze"
                               << TelmokarStatus::warning;
    // Remaining is the allowance less what was driven since the start: 20,000 - (28,999 - 10,000)
    // = 1,001. One kilometre more gives 1,000, the highest value that warns.
    QTest::newRow("1001 left") << qint64(28999) << "1.001 km verfügbar" << TelmokarStatus::okay;
    QTest::newRow("none left") << qint64(30000) << "Kilometergrenze erreicht"
                               << TelmokarStatus::overdue;
    QTest::newRow("250 over") << qint64(30250) << "Kilometergrenze um 250 km überschritten"
                              << TelmokarStatus::overdue;
    // A reading below the start mileage counts as nothing driven. The plain sum would give 20,000
    // - (9,000 - 10,000) = 21,000, more than the contract allows.
    QTest::newRow("below the start")
        << qint64(9000) << "20.000 km verfügbar" << TelmokarStatus::okay;
  }
  void mileageLimits() {
    QFETCH(qint64, current);
    QFETCH(QString, text);
    QFETCH(TelmokarStatus, status);
    const Vehicle v = contract(400, 20000, 10000, current);
    // The dereference needs an engaged optional. It holds here because the allowance and the start
    // mileage are set for each row.
    QCOMPARE(LeasingFigures::leaseMileageLimitText(*LeasingFigures::remainingKilometres(v), false),
             text);
    QCOMPARE(LeasingFigures::leaseMileageStatus(v), status);
  }

  // The summary shows one of two lines, the end date or the kilometres. The more pressing one
  // wins; if both warn the end date does, and if both are healthy the kilometres do, provided
  // there is an allowance.
  void summaries_data() {
    QTest::addColumn<Vehicle>("vehicle");
    QTest::addColumn<QString>("summary");
    QTest::newRow("end pressing") << contract(30, 10000, 0, 5000) << "Vertragsende in 30 Tagen";
    QTest::newRow("kilometres pressing")
        << contract(200, 10000, 0, 9500) << "Nur noch 500 km bis zur Kilometergrenze";
    QTest::newRow("both warning: the end")
        << contract(30, 10000, 0, 9500) << "Vertragsende in 30 Tagen";
    QTest::newRow("no allowance") << contract(200, std::nullopt, std::nullopt, 5000)
                                  << "Vertragsende in 200 Tagen";
    QTest::newRow("healthy: kilometres") << contract(200, 10000, 0, 5000) << "5.000 km verfügbar";
    QTest::newRow("no leasing data") << vehicle() << "Vertragsende nicht hinterlegt";
    // Start and reading are equal, so nothing is driven and 0 of 0 km are left. The summary speaks
    // of the limit although there is no end date, while the status of the same vehicle is neutral.
    QTest::newRow("allowance 0, no end")
        << contract(std::nullopt, 0, 50000, 50000) << "Kilometergrenze erreicht";
  }
  void summaries() {
    QFETCH(Vehicle, vehicle);
    QFETCH(QString, summary);
    QCOMPARE(LeasingFigures::leasingSummary(vehicle, m_clock), summary);
  }

  // A zero allowance alone does not make a contract that can be rated, so both statuses stay
  // neutral. An end date is what turns the same 0 km left into overdue.
  void anAllowanceOfZeroWithoutEndIsNeutral() {
    const Vehicle v = contract(std::nullopt, 0, 50000, 50000);
    QCOMPARE(LeasingFigures::leaseDateStatus(v, m_clock), TelmokarStatus::neutral);
    QCOMPARE(LeasingFigures::leaseMileageStatus(v), TelmokarStatus::neutral);
    // With an end date the same allowance is used up.
    QCOMPARE(LeasingFigures::leaseMileageStatus(contract(400, 0, 50000, 50000)),
             TelmokarStatus::overdue);
  }

  void termProgress() {
    Vehicle v = contract(std::nullopt, std::nullopt, std::nullopt, 0);
    // 2024 is a leap year, so from 1 January to 31 December are 365 days, not counting the first
    // day. By 22 September 265 of them have passed.
    v.leaseStartDate = QStringLiteral("2024-01-01");
    v.leaseEndDate = QStringLiteral("2024-12-31");
    const auto running = LeasingFigures::leaseTermProgress(v, clockOn(QDate(2024, 9, 22)));
    QVERIFY(running);
    QCOMPARE(running->text, QStringLiteral("Laufzeit · 265 von 365 Tagen"));
    QVERIFY(qAbs(running->value - 265.0 / 365.0) < 1e-9);

    // An ended contract has full progress even without a start date; the length of the term is
    // then left out of the text.
    Vehicle ended = contract(-3, std::nullopt, std::nullopt, 0);
    const auto over = LeasingFigures::leaseTermProgress(ended, m_clock);
    QVERIFY(over);
    QCOMPARE(over->value, 1.0);
    QCOMPARE(over->text, QStringLiteral("Vertragslaufzeit beendet"));
    // With a start 733 days back and an end 3 days back the term is 733 - 3 = 730 days. The days
    // since the end are not counted.
    ended.leaseStartDate = day(-733);
    QCOMPARE(LeasingFigures::leaseTermProgress(ended, m_clock)->text,
             QStringLiteral("Vertragslaufzeit beendet · 730 Tage"));

    // A running contract without a known term has no progress.
    QVERIFY(
        !LeasingFigures::leaseTermProgress(contract(30, std::nullopt, std::nullopt, 0), m_clock));
  }

  void leasingProgress() {
    // Returns the share and its caption as a pair of optionals. The share may pass 1: 12,000 of
    // 10,000 km gives 1.2. Comparing optionals uses plain equality without the tolerance QCOMPARE
    // has for bare doubles.
    const auto exceeded = LeasingFigures::leasingProgress(contract(500, 10000, 0, 12000), m_clock);
    QCOMPARE(exceeded.first, std::optional<double>(1.2));
    QCOMPARE(exceeded.second,
             std::optional<QString>(QStringLiteral("12.000 von 10.000 km gefahren")));

    Vehicle nothing = contract(std::nullopt, std::nullopt, std::nullopt, 0);
    // A start date that does not parse gives no term, and without an allowance there are no
    // kilometres either, so both halves of the pair stay empty.
    nothing.leaseStartDate = QStringLiteral("kein Datum");
    const auto none = LeasingFigures::leasingProgress(nothing, m_clock);
    QVERIFY(!none.first);
    QVERIFY(!none.second);

    // An end date close by outranks healthy kilometres: the term shows.
    Vehicle closing = contract(20, 40000, 0, 1000);
    // The start lies 80 days back and the end 20 days ahead, a term of 100 days. Only 1,000 of
    // 40,000 km are driven, but the end is within the 90 day warning.
    closing.leaseStartDate = day(-80);
    const auto term = LeasingFigures::leasingProgress(closing, m_clock);
    QCOMPARE(term.second, std::optional<QString>(QStringLiteral("Laufzeit · 80 von 100 Tagen")));
  }

  // ---- The leasing tab ----

  void termTexts_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("countdown");
    // From a full year on the text counts years and months and drops leftover days: 400 days reach
    // 2026-03-22, one year, one month and seven days ahead. The row at 364 still counts in days.
    QTest::newRow("400 days") << 400 << "Noch 1 Jahr und 1 Monate"
                              << "400 Tage verbleibend";
    QTest::newRow("365 days") << 365 << "Noch 1 Jahr Laufzeit"
                              << "365 Tage verbleibend";
    QTest::newRow("760 days") << 760 << "Noch 2 Jahre und 1 Monate"
                              << "760 Tage verbleibend";
    QTest::newRow("730 days") << 730 << "Noch 2 Jahre Laufzeit"
                              << "730 Tage verbleibend";
    QTest::newRow("364 days") << 364 << "Noch 364 Tage Laufzeit"
                              << "364 Tage verbleibend";
    QTest::newRow("tomorrow") << 1 << "Noch 1 Tag Laufzeit"
                              << "1 Tag verbleibend";
    QTest::newRow("today") << 0 << "Vertrag endet heute"
                           << "Endet heute";
    QTest::newRow("1 day ago") << -1 << "Seit 1 Tag abgelaufen"
                               << "1 Tage überfällig";
    QTest::newRow("3 days ago") << -3 << "Seit 3 Tagen abgelaufen"
                                << "3 Tage überfällig";
  }
  void termTexts() {
    QFETCH(int, offset);
    QFETCH(QString, term);
    QFETCH(QString, countdown);
    const Vehicle v = contract(offset, std::nullopt, std::nullopt, 0);
    QCOMPARE(LeasingFigures::leaseTermRemainingText(v, m_clock), term);
    QCOMPARE(LeasingFigures::leaseTermCountdownText(v, m_clock), countdown);
  }

  void kilometreTexts_data() {
    QTest::addColumn<qint64>("current");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("left");
    // Allowance 40000 from 10000 km.
    QTest::newRow("4000 left") << qint64(46000) << "4.000 km"
                               << "Verbleibende Kilometer beobachten"
                               << "36.000 von 40.000 km"
                               << "Noch 4.000 km verfügbar";
    QTest::newRow("999 left") << qint64(49001) << "Nur noch 999 km"
                              << "Kilometergrenze unmittelbar erreicht"
                              << "39.001 von 40.000 km"
                              << "Noch 999 km verfügbar";
    QTest::newRow("none left") << qint64(50000) << "Nur noch 0 km"
                               << "Kilometergrenze unmittelbar erreicht"
                               << "40.000 von 40.000 km"
                               << "Noch 0 km verfügbar";
    QTest::newRow("1500 over") << qint64(51500) << "1.500 km überschritten"
                               << "Mehrkilometer und mögliche Kosten prüfen"
                               << "41.500 von 40.000 km"
                               << "1.500 km überschritten";
    QTest::newRow("6000 left") << qint64(44000) << "6.000 km"
                               << "Noch verfügbare Vertragskilometer"
                               << "34.000 von 40.000 km"
                               << "Noch 6.000 km verfügbar";
  }
  void kilometreTexts() {
    QFETCH(qint64, current);
    QFETCH(QString, remaining);
    QFETCH(QString, advice);
    QFETCH(QString, used);
    QFETCH(QString, left);
    const Vehicle v = contract(400, 40000, 10000, current);
    QCOMPARE(LeasingFigures::leaseRemainingKilometersText(v), remaining);
    QCOMPARE(LeasingFigures::leaseMileageAdvice(v), advice);
    QCOMPARE(LeasingFigures::leaseKilometersUsedText(v), used);
    QCOMPARE(LeasingFigures::leaseKilometersLeftText(v), left);
  }

  // With neither allowance nor start mileage the texts say so instead of showing a 0. The term
  // share falls back to 0.0, and the overall message and symbol are those of a contract on track.
  void incompleteKilometres() {
    const Vehicle v = contract(std::nullopt, std::nullopt, std::nullopt, 0);
    QCOMPARE(LeasingFigures::leaseRemainingKilometersText(v), QStringLiteral("Nicht berechenbar"));
    QCOMPARE(LeasingFigures::leaseMileageAdvice(v),
             QStringLiteral("Kilometerdaten vervollständigen"));
    QCOMPARE(LeasingFigures::leaseKilometersUsedText(v), QStringLiteral("Nicht berechenbar"));
    QCOMPARE(LeasingFigures::leaseKilometersLeftText(v),
             QStringLiteral("Kilometerdaten nicht vollständig"));
    QCOMPARE(LeasingFigures::leaseTermUsedFraction(v, m_clock), 0.0);
    QCOMPARE(LeasingFigures::leasingStatusMessage(v, m_clock),
             QStringLiteral("Leasingvertrag verläuft planmäßig."));
    QCOMPARE(LeasingFigures::leasingStatusSymbol(v, m_clock),
             QStringLiteral("checkmark.circle.fill"));
  }

  void statusMessages_data() {
    QTest::addColumn<Vehicle>("vehicle");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("symbol");
    // Message and symbol are chosen separately. For the message an exceeded allowance ranks above
    // an expired end: 51,500 - 10,000 - 40,000 = 1,500 km over.
    QTest::newRow("kilometres exceeded wins over an expired end")
        << contract(-5, 40000, 10000, 51500)
        << "Das vereinbarte Kilometerkontingent wurde um 1.500 km überschritten."
        << "exclamationmark.triangle.fill";
    QTest::newRow("expired") << contract(-3, std::nullopt, std::nullopt, 0)
                             << "Der Leasingvertrag ist seit 3 Tagen abgelaufen."
                             << "exclamationmark.triangle.fill";
    QTest::newRow("ends today")
        << contract(0, std::nullopt, std::nullopt, 0)
        << "Der Leasingvertrag endet in 0 Tagen. Die Fahrzeugrückgabe sollte vorbereitet werden."
        << "exclamationmark.triangle.fill";
    QTest::newRow("ends in 30 days")
        << contract(30, std::nullopt, std::nullopt, 0)
        << "Der Leasingvertrag endet in 30 Tagen. Die Fahrzeugrückgabe sollte vorbereitet werden."
        << "exclamationmark.circle.fill";
    // The message asks to prepare the return at 30 days but not yet at 60, whereas the symbol
    // already changes at 60. So the two must not be derived from one shared limit.
    QTest::newRow("ends in 60 days: on track, orange")
        << contract(60, std::nullopt, std::nullopt, 0) << "Leasingvertrag verläuft planmäßig."
        << "exclamationmark.circle.fill";
    // 36,000 of 40,000 km is exactly 0.9, so the limit itself brings this message. The symbol
    // stays a checkmark, since 4,000 km left is above the 1,000 km at which the mileage status
    // warns.
    QTest::newRow("90 % used") << contract(400, 40000, 10000, 46000)
                               << "Mehr als 90 % der vereinbarten Vertragskilometer wurden "
                                  "bereits verbraucht."
                               << "checkmark.circle.fill";
  }
  void statusMessages() {
    QFETCH(Vehicle, vehicle);
    QFETCH(QString, message);
    QFETCH(QString, symbol);
    QCOMPARE(LeasingFigures::leasingStatusMessage(vehicle, m_clock), message);
    QCOMPARE(LeasingFigures::leasingStatusSymbol(vehicle, m_clock), symbol);
  }

  void termUsedAndRatio() {
    // The reading lies 500 km below the start and the allowance is 0. The ratio must come out as
    // 0.0 rather than as a negative value or a division by zero; the same goes for a term that
    // starts in ten days.
    Vehicle future = contract(400, 0, 50500, 50000);
    future.leaseStartDate = day(10);
    QCOMPARE(LeasingFigures::leaseTermUsedFraction(future, m_clock), 0.0);
    QCOMPARE(LeasingFigures::kilometreRatio(future), 0.0);
    QCOMPARE(LeasingFigures::leaseKilometersUsedText(contract(400, 0, 49500, 50000)),
             QStringLiteral("500 von 0 km"));
    // 100 of 200 days and 20,000 of 40,000 km both give one half.
    Vehicle half = contract(100, 40000, 10000, 30000);
    half.leaseStartDate = day(-100);
    QCOMPARE(LeasingFigures::leaseTermUsedFraction(half, m_clock), 0.5);
    QCOMPARE(LeasingFigures::kilometreRatio(half), 0.5);
    QVERIFY(!LeasingFigures::hasLeasingRecord(vehicle()));
    Vehicle allowanceOnly = vehicle();
    // An allowance alone is enough to count as a leasing record; the vehicle needs neither an end
    // date nor the leased type.
    allowanceOnly.leaseTotalMileage = 10000;
    QVERIFY(LeasingFigures::hasLeasingRecord(allowanceOnly));
  }

  // ---- The leasing status card ----

  void leaseEndLines_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("line");
    // Whole calendar years and months are counted and leftover days dropped: from 2025-02-15 it is
    // one year, one month and 16 days. Days appear only when less than a month is left, as in the
    // row with 11.
    QTest::newRow("a year and a month")
        << QDate(2025, 2, 15) << "Vertragsende: 31.03.2026 · Restlaufzeit 1 Jahr, 1 Monat";
    QTest::newRow("days") << QDate(2026, 3, 20)
                          << "Vertragsende: 31.03.2026 · Restlaufzeit 11 Tage";
    QTest::newRow("two months") << QDate(2026, 1, 20)
                                << "Vertragsende: 31.03.2026 · Restlaufzeit 2 Monate";
    QTest::newRow("exactly two years")
        << QDate(2024, 3, 31) << "Vertragsende: 31.03.2026 · Restlaufzeit 2 Jahre";
    QTest::newRow("end day") << QDate(2026, 3, 31) << "Vertragsende heute (31.03.2026)";
    QTest::newRow("after") << QDate(2026, 4, 1) << "Vertrag abgelaufen seit 31.03.2026";
  }
  void leaseEndLines() {
    QFETCH(QDate, today);
    QFETCH(QString, line);
    Vehicle v = contract(std::nullopt, std::nullopt, std::nullopt, 0);
    v.leaseEndDate = QStringLiteral("2026-03-31");
    QCOMPARE(LeasingFigures::leaseEndLine(v, clockOn(today)), line);
  }

  void leaseMileageLines() {
    QCOMPARE(LeasingFigures::leaseMileageLine(contract(100, 10000, 0, 10000)),
             QStringLiteral("Laufleistung erreicht"));
    QCOMPARE(LeasingFigures::leaseMileageLine(contract(100, 10000, 0, 12000)),
             QStringLiteral("2.000 km über Vertragslaufleistung"));
    QCOMPARE(LeasingFigures::leaseMileageLine(contract(100, 10000, 0, 5000)),
             QStringLiteral("5.000 km Restkilometer"));
    // Without an allowance there is no limit to measure against, even though the start mileage is
    // known.
    QCOMPARE(LeasingFigures::leaseMileageLine(contract(100, std::nullopt, 0, 5000)),
             QStringLiteral("Keine Laufleistungsgrenze vorhanden"));
  }

  // ---- HU/TÜV ----

  void inspectionTexts_data() {
    // The cells must be real optionals, since an absent date and a date that does not parse have
    // different headlines. The rows therefore name the type in full.
    QTest::addColumn<std::optional<QString>>("due");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<int>("level");
    const QString inTen = QDate(2025, 2, 25).toString(QStringLiteral("dd.MM.yyyy"));
    QTest::newRow("missing") << std::optional<QString>() << "Nicht hinterlegt" << QStringList{}
                             << 0;
    // Level 3 covers overdue, today and up to 10 days ahead; 11 days is level 2 and 31 days level
    // 1. Level 0 means there is no usable date.
    QTest::newRow("10 days") << std::optional<QString>(day(10)) << "Fällig am " + inTen
                             << QStringList{"Noch 10 Tage"} << 3;
    QTest::newRow("11 days") << std::optional<QString>(day(11)) << "Fällig am 26.02.2025"
                             << QStringList{"Noch 11 Tage"} << 2;
    QTest::newRow("31 days") << std::optional<QString>(day(31)) << "Fällig am 18.03.2025"
                             << QStringList{"Noch 31 Tage"} << 1;
    QTest::newRow("tomorrow") << std::optional<QString>(day(1)) << "Fällig am 16.02.2025"
                              << QStringList{"Noch 1 Tag"} << 3;
    QTest::newRow("today") << std::optional<QString>(day(0)) << "Fällig heute"
                           << QStringList{"15.02.2025"} << 3;
    QTest::newRow("1 day over") << std::optional<QString>(day(-1)) << "Überfällig seit 14.02.2025"
                                << QStringList{"Seit 1 Tag"} << 3;
    QTest::newRow("5 days over") << std::optional<QString>(day(-5)) << "Überfällig seit 10.02.2025"
                                 << QStringList{"Seit 5 Tagen"} << 3;
    // A date that does not parse is shown as it was stored, so the user still sees the entry, but
    // no days are counted and the level is that of a missing date.
    QTest::newRow("does not parse")
        << std::optional<QString>("2025-13-01") << "Fällig am 2025-13-01" << QStringList{} << 0;
  }
  void inspectionTexts() {
    QFETCH(std::optional<QString>, due);
    QFETCH(QString, headline);
    QFETCH(QStringList, details);
    QFETCH(int, level);
    Vehicle v = vehicle();
    v.tuvDueDate = due;
    const auto texts = InspectionFigures::dueTexts(v, m_clock);
    QCOMPARE(texts.headline, headline);
    QCOMPARE(QStringList(texts.details), details);
    QCOMPARE(InspectionFigures::inspectionProgress(v, m_clock).level, level);
  }

  void inspectionProgress() {
    Vehicle v = vehicle();
    v.tuvDueDate = day(-1);
    auto summary = InspectionFigures::inspectionProgress(v, m_clock);
    QCOMPARE(summary.dueText, QStringLiteral("Seit 1 Tag überfällig"));
    QVERIFY(summary.progress && *summary.progress >= 1.0);
    QCOMPARE(summary.dueTextWithDate, QStringLiteral("Seit 1 Tag überfällig · 14.02.2025"));

    // No recorded inspection: measured from 24 months before the due date.
    v.tuvDueDate = QStringLiteral("2026-02-15");
    // From 2024-02-15 to today are 366 days, as 29 February 2024 lies between, and to the due date
    // 731. The expected value is computed by the same division because optionals are compared
    // without tolerance.
    const QDate twoYearsBefore(2024, 2, 15);
    const auto fromTwoYears = std::optional<double>(
        double(twoYearsBefore.daysTo(kToday)) / double(twoYearsBefore.daysTo(QDate(2026, 2, 15))));
    summary = InspectionFigures::inspectionProgress(v, m_clock);
    QCOMPARE(summary.progress, fromTwoYears);
    QCOMPARE(InspectionFigures::intervalCaption(v),
             QStringLiteral("gesetzl. 24 Monate · letzte HU fehlt"));
    // An inspection on or after the due date counts as none.
    v.inspectionDate = QStringLiteral("2026-02-15");
    QCOMPARE(InspectionFigures::inspectionProgress(v, m_clock).progress, fromTwoYears);
    QCOMPARE(InspectionFigures::intervalCaption(v),
             QStringLiteral("gesetzl. 24 Monate · letzte HU fehlt"));
    // A usable inspection replaces the fallback as the start: 31 days have passed since 2025-01-15
    // out of 396 up to 2026-02-15.
    v.inspectionDate = QStringLiteral("2025-01-15");
    QCOMPARE(InspectionFigures::intervalCaption(v), QStringLiteral("Prüfintervall"));
    QCOMPARE(InspectionFigures::inspectionProgress(v, m_clock).progress,
             std::optional<double>(31.0 / 396.0));
    QCOMPARE(InspectionFigures::inspectionProgress(v, m_clock).dueText,
             QStringLiteral("Noch 365 Tage"));
  }

  void inspectionRows_data() {
    QTest::addColumn<std::optional<QString>>("due");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("tint");
    // Red covers overdue dates and up to 10 days ahead, orange 11 to 30 days, green 31 days and
    // more. The tint is stored as an int, so the column needs no meta type of its own.
    QTest::newRow("today") << std::optional<QString>(day(0)) << "TÜV heute fällig"
                           << "15.02.2025" << int(Tint::red);
    QTest::newRow("10 days") << std::optional<QString>(day(10)) << "TÜV in 10 Tagen"
                             << "25.02.2025" << int(Tint::red);
    QTest::newRow("11 days") << std::optional<QString>(day(11)) << "TÜV bis 26.02.2025"
                             << "26.02.2025" << int(Tint::orange);
    QTest::newRow("30 days") << std::optional<QString>(day(30)) << "TÜV bis 17.03.2025"
                             << "17.03.2025" << int(Tint::orange);
    QTest::newRow("31 days") << std::optional<QString>(day(31)) << "TÜV bis 18.03.2025"
                             << "18.03.2025" << int(Tint::green);
    QTest::newRow("yesterday") << std::optional<QString>(day(-1)) << "TÜV seit 1 Tag überfällig"
                               << "14.02.2025" << int(Tint::red);
    QTest::newRow("absent") << std::optional<QString>() << "Kein TÜV-Termin"
                            << "Kein Termin" << int(Tint::secondary);
    // A date in German notation is not read: the status row reports no appointment, but the row
    // for the next date still shows the stored text.
    QTest::newRow("German text") << std::optional<QString>("31.12.2025") << "Kein TÜV-Termin"
                                 << "31.12.2025" << int(Tint::secondary);
  }
  void inspectionRows() {
    QFETCH(std::optional<QString>, due);
    QFETCH(QString, status);
    QFETCH(QString, next);
    QFETCH(int, tint);
    Vehicle v = vehicle();
    v.tuvDueDate = due;
    const auto rows = InspectionFigures::statusRows(v, false, false, m_clock);
    // Callers rely on the order of the rows: status, last inspection, its mileage, next date. The
    // first and the last describe the same due date, so they share a tint and carry the indicator.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).value, status);
    QCOMPARE(rows.at(3).value, next);
    QCOMPARE(int(rows.at(0).tint), tint);
    QCOMPARE(int(rows.at(3).tint), tint);
    QVERIFY(rows.at(0).indicator && rows.at(3).indicator);
    QVERIFY(!rows.at(1).indicator && !rows.at(2).indicator);
  }

  void inspectionRecordRows() {
    Vehicle v = vehicle();
    auto rows = InspectionFigures::statusRows(v, false, false, m_clock);
    QCOMPARE(rows.at(1).value, QStringLiteral("Nicht hinterlegt"));
    QCOMPARE(rows.at(1).tint, Tint::secondary);
    QCOMPARE(rows.at(2).value, QStringLiteral("Nicht hinterlegt"));
    // A mileage of 0 reads differently from a missing one: not recorded instead of not on file.
    v.inspectionMileage = 0;
    QCOMPARE(InspectionFigures::statusRows(v, false, false, m_clock).at(2).value,
             QStringLiteral("Nicht erfasst"));
    v.inspectionMileage = 87500;
    v.inspectionDate = QStringLiteral("2024-03-05");
    // Both flags are switched on together with the new data, so the green and blue tints are
    // checked for that combination and not for the flags alone.
    rows = InspectionFigures::statusRows(v, true, true, m_clock);
    QCOMPARE(rows.at(1).value, QStringLiteral("05.03.2024"));
    QCOMPARE(rows.at(1).tint, Tint::green);
    QCOMPARE(rows.at(2).value, QStringLiteral("87.500 km"));
    QCOMPARE(rows.at(2).tint, Tint::blue);
  }

  // ---- Tires ----

  void tires() {
    VehicleTireRecord stored;
    stored.vehicleID = 7;
    stored.status = QStringLiteral("stored");
    stored.season = QStringLiteral("summer");
    VehicleTireRecord mounted = stored;
    mounted.status = QStringLiteral("mounted");
    mounted.season = QStringLiteral("allSeason");
    mounted.manufacturer = QStringLiteral("Conti");
    mounted.treadDepthMM = QStringLiteral("6.25");
    mounted.mountedAt = QStringLiteral("2024-03-05");
    mounted.mountedMileage = 123456;
    VehicleTireRecord other = mounted;
    other.vehicleID = 8;
    other.manufacturer = QStringLiteral("Fremd");

    // The set of vehicle 8 comes first and is mounted, so it would show up as "Fremd" if the
    // filter by vehicle failed. Within vehicle 7 the mounted set must win although the stored one
    // precedes it.
    const auto sets = TireFigures::setsOfVehicle({other, stored, mounted}, 7);
    QCOMPARE(sets.size(), 2);
    const auto current = TireFigures::currentSet(sets);
    QCOMPARE(TireFigures::headline(current), QStringLiteral("Conti"));
    QCOMPARE(TireFigures::seasonText(current), QStringLiteral("Ganzjahr"));
    QCOMPARE(TireFigures::treadDepthText(current), QStringLiteral("Profiltiefe: 6,25 mm"));
    QCOMPARE(TireFigures::mountedDateText(current), QStringLiteral("05.03.2024"));
    QCOMPARE(TireFigures::mountedMileageText(current), QStringLiteral("Montage bei 123.456 km"));
    QCOMPARE(TireFigures::sizeText(current), QStringLiteral("Nicht hinterlegt"));

    // Nothing mounted: the first set.
    QCOMPARE(TireFigures::currentSet({stored, stored})->season, QStringLiteral("summer"));
    // An empty list gives no set. The text functions accept that and answer with a placeholder, so
    // callers need no check of their own.
    QVERIFY(!TireFigures::currentSet({}));
    QCOMPARE(TireFigures::headline(std::nullopt), QStringLiteral("Nicht hinterlegt"));
    QCOMPARE(TireFigures::mountedMileageText(std::nullopt),
             QStringLiteral("Kein Kilometerstand hinterlegt"));

    VehicleTireRecord odd = stored;
    // Values that are not recognised pass through unchanged: an unknown season and a date that is
    // not ISO are shown as stored. A mounting mileage of 0 is shown too, unlike in the inspection
    // rows.
    odd.season = QStringLiteral("Allseason");
    odd.model = QStringLiteral("WinterContact");
    odd.manufacturer = QString();
    odd.mountedAt = QStringLiteral("05.03.2024");
    odd.mountedMileage = 0;
    odd.treadDepthMM = QStringLiteral("8");
    QCOMPARE(TireFigures::seasonText(odd), QStringLiteral("Allseason"));
    QCOMPARE(TireFigures::headline(odd), QStringLiteral("WinterContact"));
    QCOMPARE(TireFigures::mountedDateText(odd), QStringLiteral("05.03.2024"));
    QCOMPARE(TireFigures::mountedMileageText(odd), QStringLiteral("Montage bei 0 km"));
    QCOMPARE(TireFigures::treadDepthText(odd), QStringLiteral("Profiltiefe: 8 mm"));
    // The headline tries the manufacturer, then the model, then a general word. An empty
    // manufacturer is skipped like a missing one, so with the model gone only the last is left.
    odd.model.reset();
    QCOMPARE(TireFigures::headline(odd), QStringLiteral("Reifensatz"));
  }
};

// Generates main, which runs the slots of the class. The moc include below it is needed because
// the Q_OBJECT class is defined in a source file; without it the meta object would be missing at
// link time.
QTEST_MAIN(DetailFiguresTest)
#include "tst_detailfigures.moc"
