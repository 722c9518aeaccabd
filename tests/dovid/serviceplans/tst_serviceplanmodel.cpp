/*
 * Checks the rules behind service plans and tire sets without windows or network: the status line
 * and due state of a plan, the decoding of server answers, and the JSON bodies sent for plans and
 * tires. Plan states are computed against a fixed day and a mileage passed in, so their results do
 * not depend on the real date. Typed tire numbers stay text in the draft and are read when the
 * body is built, which is why the number tables are checked through jsonBody(). The tests share no
 * state and can run in any order.
 */
#include "dovid/serviceplans/serviceplanapi.h"
#include "dovid/serviceplans/serviceplanitem.h"
#include "dovid/serviceplans/tiredraft.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Lets the data tables carry the status enum and the optionals as columns, with an empty optional
// for "no value".
Q_DECLARE_METATYPE(TelmokarStatus)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Noon on 10 June 2026 in Berlin.
platform::DayClock fixedClock() {
  // Zone and moment are both fixed, so day counts come out the same on every machine. The date
  // must stay equal to the base date in day().
  const QTimeZone berlin("Europe/Berlin");
  return platform::DayClock(berlin, QDateTime(QDate(2026, 6, 10), QTime(12, 0), berlin));
}

// Gives a date relative to the day of fixedClock() in the text form that plans store: day(12) is
// "2026-06-22" and day(-1) is "2026-06-09".
QString day(int offset) {
  return writeServicePlanDate(QDate(2026, 6, 10).addDays(offset));
}

// An empty optional leaves that half of the target out, so rows can test date and mileage alone or
// together.
ServicePlanItem openPlan(std::optional<QString> date, std::optional<qint64> mileage) {
  ServicePlanItem plan;
  plan.id = 1;
  plan.vehicleID = 7;
  plan.title = QStringLiteral("Inspektion");
  plan.status = kServicePlanOpen;
  plan.plannedDate = std::move(date);
  plan.plannedMileage = mileage;
  return plan;
}

} // namespace

// Each test builds its own plan or draft, so there is no member data to reset between them.
class ServicePlanModelTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // ---- Status line and due state -----------------------------------------------------

  void openPlanLineAndState_data() {
    // The distance left is the target minus 14000 and the days left are counted from 10 June. The
    // line names the distance first and then the days, while the state follows the more urgent of
    // the two.
    QTest::addColumn<std::optional<QString>>("date");
    QTest::addColumn<std::optional<qint64>>("mileage");
    QTest::addColumn<QString>("line");
    QTest::addColumn<TelmokarStatus>("state");
    const std::optional<QString> noDate;
    const std::optional<qint64> noMileage;
    // Current mileage 14000 throughout.
    QTest::newRow("km and days") << std::optional(day(12)) << std::optional<qint64>(15000)
                                 << QStringLiteral("Noch 1.000 km · Noch 12 Tage")
                                 << TelmokarStatus::warning;
    // 14000 - 14000 leaves 0 km, which already counts as overdue and not as a warning. The row
    // "today" sets the same border for dates.
    QTest::newRow("km left exactly 0") << noDate << std::optional<qint64>(14000)
                                       << QStringLiteral("Jetzt fällig") << TelmokarStatus::overdue;
    // 12500 - 14000 is -1500. The line shows the amount without its sign and expresses the
    // direction in words.
    QTest::newRow("km overrun") << noDate << std::optional<qint64>(12500)
                                << QStringLiteral("1.500 km überfällig") << TelmokarStatus::overdue;
    // A target of 0 counts as not set, so the plan is neither due nor late. Without this rule it
    // would be 14000 km overdue.
    QTest::newRow("mileage 0 is absent")
        << noDate << std::optional<qint64>(0) << QStringLiteral("Offen") << TelmokarStatus::neutral;
    QTest::newRow("negative mileage is absent")
        << std::optional(day(40)) << std::optional<qint64>(-5) << QStringLiteral("Noch 40 Tage")
        << TelmokarStatus::okay;
    QTest::newRow("nothing") << noDate << noMileage << QStringLiteral("Offen")
                             << TelmokarStatus::neutral;
    // One day takes the singular "Tag". The next row needs "Tagen", while days still to come use
    // "Tage", so three word forms have to be kept apart.
    QTest::newRow("yesterday") << std::optional(day(-1)) << noMileage
                               << QStringLiteral("Seit 1 Tag überfällig")
                               << TelmokarStatus::overdue;
    QTest::newRow("3 days ago") << std::optional(day(-3)) << noMileage
                                << QStringLiteral("Seit 3 Tagen überfällig")
                                << TelmokarStatus::overdue;
    QTest::newRow("today") << std::optional(day(0)) << noMileage << QStringLiteral("Heute fällig")
                           << TelmokarStatus::overdue;
    QTest::newRow("tomorrow") << std::optional(day(1)) << noMileage << QStringLiteral("Noch 1 Tag")
                              << TelmokarStatus::warning;
    QTest::newRow("in 2 days") << std::optional(day(2)) << noMileage
                               << QStringLiteral("Noch 2 Tage") << TelmokarStatus::warning;
    // 40 days alone would be okay, as the row with the negative mileage shows. The 500 km left
    // raise the state to a warning.
    QTest::newRow("far date, few km: km win")
        << std::optional(day(40)) << std::optional<qint64>(14500)
        << QStringLiteral("Noch 500 km · Noch 40 Tage") << TelmokarStatus::warning;
    // One day late outweighs 5000 km in reserve, although the line still names both.
    QTest::newRow("yesterday, many km left: overdue")
        << std::optional(day(-1)) << std::optional<qint64>(19000)
        << QStringLiteral("Noch 5.000 km · Seit 1 Tag überfällig") << TelmokarStatus::overdue;
    QTest::newRow("unreadable date is no date")
        << std::optional(QStringLiteral("10.06.2026")) << noMileage << QStringLiteral("Offen")
        << TelmokarStatus::neutral;
    // The form is right but February has no 30th day. Such a date is dropped, not moved on into
    // March.
    QTest::newRow("impossible day is no date")
        << std::optional(QStringLiteral("2026-02-30")) << noMileage << QStringLiteral("Offen")
        << TelmokarStatus::neutral;
  }

  // Text and state are computed by separate calls, so each row checks that the two agree on the
  // same input.
  void openPlanLineAndState() {
    QFETCH(std::optional<QString>, date);
    QFETCH(std::optional<qint64>, mileage);
    QFETCH(QString, line);
    QFETCH(TelmokarStatus, state);
    const ServicePlanItem plan = openPlan(date, mileage);
    QCOMPARE(plan.statusText(14000, fixedClock()), line);
    QCOMPARE(plan.dueStatus(14000, fixedClock()), state);
  }

  // Uses the ends of the 64-bit range to prove that the sign of the distance survives.
  void mileageFarBeyondAnyOdometerDoesNotOverflow() {
    // The difference of two server numbers is taken without signed overflow.
    const ServicePlanItem plan = openPlan(std::nullopt, std::numeric_limits<qint64>::max());
    // The maximum minus -10 lies beyond 64 bits. A wrapped result would be negative and turn a
    // distant target into an overdue one.
    QCOMPARE(plan.dueStatus(-10, fixedClock()), TelmokarStatus::okay);
    QVERIFY(plan.statusText(-10, fixedClock()).startsWith(QStringLiteral("Noch ")));
    const ServicePlanItem low = openPlan(std::nullopt, 1);
    // 1 minus the minimum is too large as well, this time because of the current mileage.
    QCOMPARE(low.dueStatus(std::numeric_limits<qint64>::min(), fixedClock()), TelmokarStatus::okay);
    // 5 minus the maximum is -9223372036854775802, which still fits and must count as overdue.
    QCOMPARE(openPlan(std::nullopt, 5).dueStatus(std::numeric_limits<qint64>::max(), fixedClock()),
             TelmokarStatus::overdue);
    QVERIFY(openPlan(std::nullopt, 5)
                .statusText(std::numeric_limits<qint64>::max(), fixedClock())
                .endsWith(QStringLiteral(" km überfällig")));
  }

  void finishedAndDiscardedPlans() {
    // Date and mileage are both past their target, so this plan would be overdue if it were open.
    // The finished status has to win over both.
    ServicePlanItem done = openPlan(day(-3), 12000);
    done.status = kServicePlanDone;
    QCOMPARE(done.statusText(14000, fixedClock()), QStringLiteral("Erledigt"));
    done.completedAt = QStringLiteral("2026-05-02T08:15:00Z");
    QCOMPARE(done.statusText(14000, fixedClock()), QStringLiteral("Erledigt am 02.05.2026"));
    // A completion time that cannot be read is shown as it stands, so the information is not lost.
    done.completedAt = QStringLiteral("gestern");
    QCOMPARE(done.statusText(14000, fixedClock()), QStringLiteral("Erledigt am gestern"));
    QCOMPARE(done.dueStatus(14000, fixedClock()), TelmokarStatus::completed);

    // Starts from the same late targets as the finished plan, but a discarded plan is neutral and
    // not completed.
    ServicePlanItem cancelled = openPlan(day(-3), 12000);
    cancelled.status = kServicePlanCancelled;
    QCOMPARE(cancelled.statusText(14000, fixedClock()), QStringLiteral("Verworfen"));
    QCOMPARE(cancelled.dueStatus(14000, fixedClock()), TelmokarStatus::neutral);

    // Status values are compared exactly: anything else counts as open.
    ServicePlanItem odd = openPlan(day(2), std::nullopt);
    // With a capital letter the value does not match, so the plan is treated as open and its date
    // counts again: two days left.
    odd.status = QStringLiteral("Done");
    QCOMPARE(odd.statusText(14000, fixedClock()), QStringLiteral("Noch 2 Tage"));
  }

  void displayTitle() {
    // White space at both ends is removed, line breaks included. If nothing remains, a general
    // word takes the place of the title so that the plan still has a name on screen.
    ServicePlanItem plan = openPlan(std::nullopt, std::nullopt);
    plan.title = QStringLiteral("  \n ");
    QCOMPARE(plan.displayTitle(), QStringLiteral("Service"));
    plan.title = QStringLiteral("  Ölwechsel\n");
    QCOMPARE(plan.displayTitle(), QStringLiteral("Ölwechsel"));
  }

  // ---- Decoding ------------------------------------------------------------------------

  void decodesPlanList() {
    // The first plan carries null values and an unknown key, the second leaves optional keys out.
    // Null and missing both have to become an empty optional, and the unknown key must not disturb
    // the decoding.
    const QByteArray body = R"({"service_plans": [
      {"id": 3, "vehicle_id": 7, "title": "Inspektion", "note": null, "planned_date": "2026-07-01",
       "planned_mileage": 40000, "baseline_date": "2026-01-01", "baseline_mileage": 30000,
       "status": "open", "completed_service_record_id": null, "completed_at": null, "extra": 1},
      {"id": 4, "vehicle_id": 7, "title": "", "status": "done", "completed_service_record_id": 55,
       "completed_at": "2026-05-02 10:00:00"}]})";
    const auto envelope = ServicePlanListEnvelope::fromJson(body);
    QVERIFY(envelope);
    QCOMPARE(envelope->plans.size(), 2);
    QCOMPARE(envelope->plans[0].plannedMileage, std::optional<qint64>(40000));
    QCOMPARE(envelope->plans[0].note, std::nullopt);
    QCOMPARE(envelope->plans[1].completedServiceRecordID, std::optional<qint64>(55));
    QCOMPARE(envelope->plans[1].plannedDate, std::nullopt);
  }

  // A single bad value rejects the whole list instead of dropping one plan. Apart from the fault
  // named by the row, the plans in the table are complete, so the rejection can be traced to that
  // fault.
  void rejectsMalformedPlanAnswers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("member missing") << QByteArray(R"({"plans": []})");
    QTest::newRow("member null") << QByteArray(R"({"service_plans": null})");
    // The title must be present but may be empty, as the following rows and the second plan in
    // decodesPlanList() show.
    QTest::newRow("title missing")
        << QByteArray(R"({"service_plans": [{"id": 1, "vehicle_id": 2, "status": "open"}]})");
    // The digits would convert, but a number sent as text is refused all the same.
    QTest::newRow("mileage as text") << QByteArray(
        R"({"service_plans": [{"id": 1, "vehicle_id": 2, "title": "", "status": "open",
            "planned_mileage": "40000"}]})");
    QTest::newRow("note as number") << QByteArray(
        R"({"service_plans": [{"id": 1, "vehicle_id": 2, "title": "", "status": "open",
            "note": 5}]})");
    // 1.5 is not cut down to 1, which could point at a different plan.
    QTest::newRow("id with fraction") << QByteArray(
        R"({"service_plans": [{"id": 1.5, "vehicle_id": 2, "title": "", "status": "open"}]})");
    QTest::newRow("no JSON") << QByteArray("<html>");
  }

  void rejectsMalformedPlanAnswers() {
    QFETCH(QByteArray, body);
    QVERIFY(!ServicePlanListEnvelope::fromJson(body));
  }

  // Two levels have to be told apart: the outer optional says whether the answer was understood,
  // the inner one whether it contains a plan. Null and a missing key are valid answers without a
  // plan, while a wrong type makes the decoding fail. Unlike in the list, the plan here needs
  // neither id, title nor status.
  void decodesSinglePlan() {
    const auto plan = ServicePlanEnvelope::fromJson(
        R"({"service_plan": {"planned_date": "2026-07-01", "planned_mileage": null,
            "note": "Bremsen"}})");
    QVERIFY(plan && plan->plan);
    QCOMPARE(plan->plan->note, std::optional<QString>(QStringLiteral("Bremsen")));
    const auto none = ServicePlanEnvelope::fromJson(R"({"service_plan": null})");
    QVERIFY(none && !none->plan);
    const auto missing = ServicePlanEnvelope::fromJson(R"({})");
    QVERIFY(missing && !missing->plan);
    QVERIFY(!ServicePlanEnvelope::fromJson(R"({"service_plan": "x"})"));
    QVERIFY(!ServicePlanEnvelope::fromJson(R"({"service_plan": {"note": 3}})"));
  }

  // ---- Plan body -----------------------------------------------------------------------

  void planBody() {
    // Title and note are trimmed at both ends, and inputs that are blank or absent become null
    // instead of empty texts.
    const QJsonObject full = ServicePlanAPI::servicePlanBody(
        QStringLiteral("  Ölwechsel "), QDate(2026, 7, 1), 40000, QStringLiteral(" Bremsen\n"));
    QCOMPARE(full, (QJsonObject{{"title", "Ölwechsel"},
                                {"planned_date", "2026-07-01"},
                                {"planned_mileage", 40000},
                                {"note", "Bremsen"}}));
    const QJsonObject blank = ServicePlanAPI::servicePlanBody(QStringLiteral(" \n"), std::nullopt,
                                                              std::nullopt, QStringLiteral("   "));
    // The loop visits just the keys that exist, so the count is needed to prove that all four are
    // sent even when empty.
    QCOMPARE(blank.keys().size(), 4);
    for (const QString &key : blank.keys())
      QVERIFY2(blank.value(key).isNull(), qPrintable(key));
  }

  // ---- Tire sets -----------------------------------------------------------------------

  void tireValueLists() {
    // Each season has two spellings, the German text for display and the code for the service, and
    // the lists fix their order. The order of the makers matters to the editor tests, which pick
    // by position: 1 is Michelin and 9 is "Andere".
    QStringList seasons, codes;
    for (TireSeason season : allTireSeasons()) {
      seasons << rawValue(season);
      codes << apiCode(season);
    }
    QCOMPARE(seasons, (QStringList{"Sommer", "Winter", "Ganzjahr"}));
    QCOMPARE(codes, (QStringList{"summer", "winter", "allSeason"}));
    QCOMPARE(tireSeasonFromRaw(QStringLiteral("Ganzjahr")), TireSeason::allSeason);
    // The lookup takes the German text alone. The service's code "summer" is not accepted, and the
    // lower-case "andere" below shows that case matters.
    QCOMPARE(tireSeasonFromRaw(QStringLiteral("summer")), std::nullopt);
    QStringList makers;
    for (TireManufacturer maker : allTireManufacturers())
      makers << rawValue(maker);
    QCOMPARE(makers, (QStringList{"Continental", "Michelin", "Goodyear", "Bridgestone", "Pirelli",
                                  "Hankook", "Dunlop", "Nokian", "Vredestein", "Andere"}));
    QCOMPARE(tireManufacturerFromRaw(QStringLiteral("Andere")), TireManufacturer::other);
    QCOMPARE(tireManufacturerFromRaw(QStringLiteral("andere")), std::nullopt);
    QCOMPARE(tireStatusFromRaw(QStringLiteral("Eingelagert")), TireStatus::stored);
  }

  // A new draft is mounted today by the real clock, unlike the plan tests with their fixed day.
  // Empty texts are sent as "", but an empty tread depth is sent as null because it stands for a
  // number.
  void freshDraftBody() {
    const TireDraft draft = TireDraft::forVehicle(85000);
    const QJsonObject body = draft.jsonBody();
    QCOMPARE(body, (QJsonObject{{"season", "summer"},
                                {"manufacturer", "Continental"},
                                {"model", ""},
                                {"tire_size", ""},
                                {"tread_depth_mm", QJsonValue::Null},
                                {"mounted_at", writeServicePlanDate(QDate::currentDate())},
                                {"mounted_mileage", 85000},
                                {"status", "mounted"},
                                {"storage_location", ""},
                                {"notes", ""}}));
  }

  // Tire texts go out exactly as stored, so the blanks around the model stay. This differs from
  // the plan body, which trims its texts.
  void draftBodyKeepsTextsAndCarriesCodes() {
    TireDraft draft = TireDraft::forVehicle(1);
    draft.season = TireSeason::allSeason;
    draft.status = TireStatus::stored;
    draft.manufacturer = QString();
    draft.model = QStringLiteral(" PremiumContact 7 ");
    draft.storageLocation = QStringLiteral("Regal 3");
    draft.mountedAt = QDate(2026, 3, 5);
    const QJsonObject body = draft.jsonBody();
    QCOMPARE(body.size(), 10);
    QCOMPARE(body.value("season").toString(), QStringLiteral("allSeason"));
    QCOMPARE(body.value("status").toString(), QStringLiteral("stored"));
    QCOMPARE(body.value("manufacturer").toString(), QString(""));
    // A null QString must still be sent as an empty JSON string. The text comparison above cannot
    // show that, as toString() also returns an empty string for null.
    QVERIFY(body.value("manufacturer").isString());
    QCOMPARE(body.value("model").toString(), QStringLiteral(" PremiumContact 7 "));
    QCOMPARE(body.value("mounted_at").toString(), QStringLiteral("2026-03-05"));
    draft.status = TireStatus::mounted; // the hidden storage field keeps its text
    QCOMPARE(draft.jsonBody().value("storage_location").toString(), QStringLiteral("Regal 3"));
  }

  // Comma and dot both serve as the decimal sign, so "7,5" and "7.5" mean the same. With both in
  // one text, as in "1.234,5", nothing is read.
  void treadDepth_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<double>>("sent");
    QTest::newRow("comma") << "7,5" << std::optional(7.5);
    QTest::newRow("dot") << "7.5" << std::optional(7.5);
    QTest::newRow("blanks around") << "  7,5 \n" << std::optional(7.5);
    QTest::newRow("whole") << "8" << std::optional(8.0);
    QTest::newRow("grouped") << "1.234,5" << std::optional<double>();
    QTest::newRow("blank inside") << "7, 5" << std::optional<double>();
    QTest::newRow("letters") << "abc" << std::optional<double>();
    // Number parsers commonly accept "inf" and "nan", but JSON has no way to write them, so they
    // must count as unreadable.
    QTest::newRow("inf") << "inf" << std::optional<double>();
    QTest::newRow("nan") << "nan" << std::optional<double>();
    // The exponent goes beyond the range of a double, and the result must be nothing instead of
    // infinity.
    QTest::newRow("huge exponent") << "1e999" << std::optional<double>();
    QTest::newRow("empty") << "" << std::optional<double>();
    QTest::newRow("trailing text") << "7mm" << std::optional<double>();
  }

  // Checks the reading function and the body built from it. A value that cannot be read must
  // appear as null under its key: isNull() is false for a missing key, so leaving it out would
  // fail.
  void treadDepth() {
    QFETCH(QString, typed);
    QFETCH(std::optional<double>, sent);
    QCOMPARE(TireDraft::treadDepthValue(typed), sent);
    TireDraft draft;
    draft.treadDepth = typed;
    const QJsonValue value = draft.jsonBody().value("tread_depth_mm");
    QCOMPARE(value.isNull(), !sent.has_value());
    if (sent) QCOMPARE(value.toDouble(), *sent);
  }

  // Here the dot groups digits and is no decimal sign: "123.456" is 123456, whereas the tread
  // depth reads "7.5" as a fraction. Signs are accepted, but fractions and inner blanks are not.
  void mountedMileage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<qint64>>("sent");
    QTest::newRow("grouped") << "123.456" << std::optional<qint64>(123456);
    QTest::newRow("plain") << "85000" << std::optional<qint64>(85000);
    QTest::newRow("plus") << "+800" << std::optional<qint64>(800);
    QTest::newRow("minus") << "-5" << std::optional<qint64>(-5);
    QTest::newRow("blank inside") << "12 345" << std::optional<qint64>();
    QTest::newRow("comma") << "12,5" << std::optional<qint64>();
    QTest::newRow("letters") << "abc" << std::optional<qint64>();
    // This is one more than the largest 64-bit value in the next row. It must give nothing instead
    // of wrapping round or stopping at the limit.
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << std::optional<qint64>();
    QTest::newRow("largest") << "9223372036854775807"
                             << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("empty") << "" << std::optional<qint64>();
  }

  void mountedMileage() {
    QFETCH(QString, typed);
    QFETCH(std::optional<qint64>, sent);
    TireDraft draft;
    draft.mountedMileage = typed;
    const QJsonValue value = draft.jsonBody().value("mounted_mileage");
    QCOMPARE(value.isNull(), !sent.has_value());
    // toInteger() keeps all 64 bits. A detour through double would round the largest value and
    // spoil that row.
    if (sent) QCOMPARE(value.toInteger(), *sent);
  }
};

// No widgets are created, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(ServicePlanModelTest)
#include "tst_serviceplanmodel.moc"
