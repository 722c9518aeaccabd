/*
 * Tests the JSON border of service records: decoding what arrives, encoding the draft that is
 * sent, and the texts shown for a record. Decoding is strict for the required members and the
 * plain typed ones, where a wrong type rejects the record, but lenient for cost and details, which
 * merely become absent. Encoding is checked key by key, because a null, an empty string and a
 * missing key are three different results. The last test joins both directions by decoding a body
 * that a draft produced.
 */
#include "dovid/vehicledata/servicerecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

using platform::Decimal;

// Qt Test runs the private slots in declaration order, initTestCase first. A slot ending in _data
// fills the table for the slot of the same name, which then runs once per row.
class ServiceRecordTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void decodesEveryMember();
  void lenientDetails_data();
  void lenientDetails();
  void lenientCostAndText_data();
  void lenientCostAndText();
  void strictMembers_data();
  void strictMembers();
  void envelopes();
  void displayTexts();
  void categories();
  void detailsIsEmpty();
  void bodyOfAMinimalDraft();
  void bodyOfAFullDraft();
  void detailsThatAreBlankOrUnwritableGoAsNull();
  void newTireWithoutDepthOrManufacturer();
  void sentDetailsReadBack();
};

namespace {
// Malformed text, or JSON that is no object, gives an empty object here instead of an error, so a
// typo in a test's JSON shows up as missing required members.
QJsonObject parsed(const QByteArray &json) {
  return QJsonDocument::fromJson(json).object();
}

// A record with the required members and `extra` members spliced in.
Decoded<ServiceRecord> record(const QByteArray &extra) {
  // The object is left open so that extra can be appended before the closing brace. Pass extra as
  // bare members, without a leading comma or braces; empty extra adds no comma, which would make
  // the JSON invalid.
  QByteArray json = R"({"id": 5, "service_date": "2025-03-01", "mileage": 42000)";
  if (!extra.isEmpty()) json += ", " + extra;
  return ServiceRecord::fromJson(parsed(json + "}"));
}

// The smallest draft the body tests start from: date, mileage and type are set, and each test adds
// what it is about.
ServiceEntryDraft minimalDraft() {
  ServiceEntryDraft d;
  d.serviceDate = QDate(2025, 1, 31);
  d.mileage = 40000;
  d.serviceType = u"Inspektion"_qs;
  return d;
}
} // namespace

void ServiceRecordTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
}

void ServiceRecordTest::decodesEveryMember() {
  const auto r = record(R"("service_type": "Ölwechsel", "workshop": "Autohaus Nord",
    "cost": 89.9, "invoice_number": "R-1", "warranty_until": "2026-03-01",
    "next_service_date": "2026-03-01", "next_service_mileage": 57000, "notes": "ok",
    "receipt_path": "r.pdf", "created_at": "2025-03-01 10:00:00",
    "inspection_report_path": "i.pdf", "ai_analysis_status": "done",
    "details": {"oil_filter_replaced": true, "oil_quantity_liters": 4.5})");
  QVERIFY(r);
  QCOMPARE(r->serviceType, u"Ölwechsel"_qs);
  // The JSON number 89.9 must equal the decimal read from the text "89.9", so no binary rounding
  // noise may reach the amount.
  QCOMPARE(r->cost, Decimal::parsePlain(u"89.9"));
  QCOMPARE(r->nextServiceMileage, 57000);
  QCOMPARE(r->aiAnalysisStatus, u"done"_qs);
  QVERIFY(r->details);
  QCOMPARE(r->details->oilFilterReplaced, true);
  QCOMPARE(r->details->oilQuantityLiters, 4.5);
  // A details member that was not sent stays unset rather than becoming an empty text.
  QVERIFY(!r->details->workDescription);
}

// Details come as an object or as a text holding one; malformed ones never fail the record.
void ServiceRecordTest::lenientDetails_data() {
  QTest::addColumn<QByteArray>("member");
  QTest::addColumn<bool>("hasDetails");
  QTest::addColumn<QString>("workDescription");
  QTest::newRow("object") << QByteArray(R"("details": {"work_description": "Filter"})") << true
                          << u"Filter"_qs;
  // The object arrives escaped inside a string, and the blanks around it must not matter.
  QTest::newRow("text of an object")
      << QByteArray(R"("details": " {\"work_description\": \"Filter\"} ")") << true << u"Filter"_qs;
  // An empty object still counts as details with nothing set, unlike the empty text in the next
  // row, which gives no details at all.
  QTest::newRow("text of an empty object") << QByteArray(R"("details": "{}")") << true << QString();
  QTest::newRow("empty text") << QByteArray(R"("details": "")") << false << QString();
  QTest::newRow("blank text") << QByteArray(R"("details": "   ")") << false << QString();
  QTest::newRow("text that is no JSON")
      << QByteArray(R"("details": "Filter gewechselt")") << false << QString();
  // One member of the wrong type discards the details as a whole: the valid work_description "x"
  // is lost with the flag.
  QTest::newRow("flag as number")
      << QByteArray(R"("details": {"oil_filter_replaced": 1, "work_description": "x"})") << false
      << QString();
  QTest::newRow("number as text") << QByteArray(R"("details": {"oil_quantity_liters": "4"})")
                                  << false << QString();
  QTest::newRow("array") << QByteArray(R"("details": [1])") << false << QString();
  QTest::newRow("null") << QByteArray(R"("details": null)") << false << QString();
  QTest::newRow("missing") << QByteArray() << false << QString();
}
void ServiceRecordTest::lenientDetails() {
  QFETCH(QByteArray, member);
  QFETCH(bool, hasDetails);
  QFETCH(QString, workDescription);
  const auto r = record(member);
  QVERIFY(r);
  QCOMPARE(r->details.has_value(), hasDetails);
  // An unset description is compared as an empty string, which is what the empty-object row
  // expects.
  if (hasDetails) QCOMPARE(r->details->workDescription.value_or(QString()), workDescription);
}

void ServiceRecordTest::lenientCostAndText_data() {
  QTest::addColumn<QByteArray>("member");
  QTest::addColumn<QString>("costText");
  // Text amounts may use a comma or a point. The output has two decimals, a comma and a no-break
  // space before the euro sign.
  QTest::newRow("text with comma") << QByteArray(R"("cost": "89,90")") << u"89,90\u00A0€"_qs;
  QTest::newRow("text with point") << QByteArray(R"("cost": "12.50")") << u"12,50\u00A0€"_qs;
  QTest::newRow("number") << QByteArray(R"("cost": 1234.5)") << u"1.234,50\u00A0€"_qs;
  // Zero is a recorded cost and must not fall back to the text for a missing one.
  QTest::newRow("zero is an amount") << QByteArray(R"("cost": 0)") << u"0,00\u00A0€"_qs;
  QTest::newRow("letters") << QByteArray(R"("cost": "abc")") << u"Keine Kosten"_qs;
  // A text must be a number as a whole; the leading 12 is not salvaged.
  QTest::newRow("number then letters") << QByteArray(R"("cost": "12abc")") << u"Keine Kosten"_qs;
  QTest::newRow("null") << QByteArray(R"("cost": null)") << u"Keine Kosten"_qs;
  QTest::newRow("missing") << QByteArray() << u"Keine Kosten"_qs;
  QTest::newRow("boolean") << QByteArray(R"("cost": true)") << u"Keine Kosten"_qs;
}
void ServiceRecordTest::lenientCostAndText() {
  QFETCH(QByteArray, member);
  QFETCH(QString, costText);
  const auto r = record(member);
  // Even an unreadable cost must leave the record itself decodable.
  QVERIFY(r);
  QCOMPARE(r->costText(), costText);
}

void ServiceRecordTest::strictMembers_data() {
  QTest::addColumn<QByteArray>("json");
  // Each row breaks one thing in an otherwise valid record, so a row that fails points at a single
  // rule.
  QTest::newRow("id missing") << QByteArray(R"({"service_date": "2025-01-01", "mileage": 1})");
  QTest::newRow("date missing") << QByteArray(R"({"id": 1, "mileage": 1})");
  QTest::newRow("mileage missing") << QByteArray(R"({"id": 1, "service_date": "2025-01-01"})");
  QTest::newRow("id as text") << QByteArray(
      R"({"id": "1", "service_date": "2025-01-01", "mileage": 1})");
  // Being optional does not make a member lenient: workshop may be absent, but a number in its
  // place rejects the record.
  QTest::newRow("workshop as number")
      << QByteArray(R"({"id": 1, "service_date": "2025-01-01", "mileage": 1, "workshop": 3})");
  QTest::newRow("next mileage as text") << QByteArray(
      R"({"id": 1, "service_date": "2025-01-01", "mileage": 1, "next_service_mileage": "5"})");
}
void ServiceRecordTest::strictMembers() {
  QFETCH(QByteArray, json);
  QVERIFY(!ServiceRecord::fromJson(parsed(json)));
}

void ServiceRecordTest::envelopes() {
  // The envelopes decode from raw bytes, whereas ServiceRecord::fromJson takes a parsed object.
  const auto empty = ServiceHistoryEnvelope::fromJson(R"({"service_records": []})");
  QVERIFY(empty);
  QVERIFY(empty->serviceRecords.isEmpty());
  QVERIFY(!ServiceHistoryEnvelope::fromJson(R"({"records": []})"));
  // This record lacks its mileage, and one bad record fails the whole list instead of being
  // skipped.
  QVERIFY(!ServiceHistoryEnvelope::fromJson(
      R"({"service_records": [{"id": 1, "service_date": "2025-01-01"}]})"));
  const auto created =
      ServiceCreateResponse::fromJson(R"({"message": "ok", "service_record_id": 77})");
  QVERIFY(created);
  QCOMPARE(created->serviceRecordID, 77);
  // The message is required too; the id alone is not enough.
  QVERIFY(!ServiceCreateResponse::fromJson(R"({"service_record_id": 77})"));
}

void ServiceRecordTest::displayTexts() {
  ServiceRecord r;
  r.serviceType = u"  Inspektion "_qs;
  QCOMPARE(r.displayTitle(), u"Inspektion"_qs);
  r.details = ServiceDetails{};
  // A plan title takes precedence over the service type and is trimmed, including the line break.
  r.details->servicePlanTitle = u" Große Inspektion\n"_qs;
  QCOMPARE(r.displayTitle(), u"Große Inspektion"_qs);
  // With both sources blank the title falls back to a general text, so it is never empty.
  r.details->servicePlanTitle = u"  "_qs;
  r.serviceType = u"   "_qs;
  QCOMPARE(r.displayTitle(), u"Allgemeiner Service"_qs);

  // Zero and negative mileages both read as not recorded.
  r.mileage = 0;
  QCOMPARE(r.mileageText(), u"Kilometerstand nicht erfasst"_qs);
  r.mileage = -5;
  QCOMPARE(r.mileageText(), u"Kilometerstand nicht erfasst"_qs);
  r.mileage = 123456;
  QCOMPARE(r.mileageText(), u"123.456 km"_qs);
}

void ServiceRecordTest::categories() {
  const auto all = serviceCategory::allCases();
  QCOMPARE(all.size(), 9);
  QStringList titles;
  for (const auto c : all)
    titles << serviceCategory::rawValue(c);
  // Pins the order as well as the spelling of the raw values.
  QCOMPARE(titles, QStringList({u"Inspektion"_qs, u"Ölwechsel"_qs, u"Bremsen"_qs,
                                u"Reifenservice"_qs, u"Reparatur"_qs, u"TÜV / HU"_qs,
                                u"Karosserie"_qs, u"Elektrik"_qs, u"Sonstiges"_qs}));
  QCOMPARE(serviceCategory::fromRawValue(u"TÜV / HU"_qs), ServiceCategory::tuv);
  // The lookup is case sensitive: the lower-case spelling has no match.
  QVERIFY(!serviceCategory::fromRawValue(u"inspektion"_qs));
}

void ServiceRecordTest::detailsIsEmpty() {
  ServiceDetails d;
  QVERIFY(d.isEmpty());
  // Texts that are present but blank or null do not count as content.
  d.workDescription = u" \n "_qs;
  d.tireModel = QString();
  QVERIFY(d.isEmpty());
  // A flag set to false is an answer, so the details are no longer empty; the same goes for a
  // depth of 0.0 below.
  d.oilFilterReplaced = false;
  QVERIFY(!d.isEmpty());
  d = {};
  d.treadDepthMillimeters = 0.0;
  QVERIFY(!d.isEmpty());
}

void ServiceRecordTest::bodyOfAMinimalDraft() {
  ServiceEntryDraft d = minimalDraft();
  d.workshop = u"   "_qs;
  d.invoiceNumber = u" R-7 "_qs;
  const QJsonObject body = d.jsonBody();
  QCOMPARE(body["service_date"].toString(), u"2025-01-31"_qs);
  QCOMPARE(body["service_mileage"].toInteger(), 40000);
  // The body names the mileage service_mileage, while a decoded record reads it from mileage.
  QVERIFY(!body.contains("mileage"));
  QCOMPARE(body["workshop"].toString(), QString());
  // Needed beside the line above, because toString() returns an empty string for null as well. A
  // blank workshop goes out as "", not as null.
  QVERIFY(body["workshop"].isString());
  QCOMPARE(body["invoice_number"].toString(), u"R-7"_qs);
  QVERIFY(body["details"].isNull());
  QVERIFY(body["cost"].isNull());
  QVERIFY(body["warranty_until"].isNull());
  QVERIFY(body["next_service_date"].isNull());
  QVERIFY(body["next_service_mileage"].isNull());
  // Always sent, null when absent; the plan and the new set only when present.
  QVERIFY(body.contains("tire_mounted_id") && body["tire_mounted_id"].isNull());
  QVERIFY(body.contains("tire_removed_id") && body["tire_removed_id"].isNull());
  // Here the key itself must be absent, not null.
  QVERIFY(!body.contains("new_tire"));
  QVERIFY(!body.contains("service_plan_id"));
}

void ServiceRecordTest::bodyOfAFullDraft() {
  ServiceEntryDraft d = minimalDraft();
  // The German input 1.234,50 is sent as the text "1234.5": no grouping, a point for the decimals
  // and no trailing zero.
  d.cost = Decimal::parseGerman(u"1.234,50");
  d.warrantyUntil = QDate(2027, 2, 28);
  d.nextServiceDate = QDate(2025, 2, 28);
  d.nextServiceMileage = 55000;
  d.tireMountedID = 7;
  d.servicePlanID = 12;
  d.details = ServiceDetails{};
  // False is still written, and it is the sole key in the details object because unset members are
  // left out.
  d.details->oilFilterReplaced = false;
  // Filled by position: season, manufacturer, model, size, depth. The two absent texts are
  // expected below as empty strings.
  d.newTire = ServiceNewTireDraft{u"winter"_qs, u"Pirelli"_qs, std::nullopt, std::nullopt, 6.5};
  const QJsonObject body = d.jsonBody();
  QCOMPARE(body["cost"].toString(), u"1234.5"_qs);
  QCOMPARE(body["warranty_until"].toString(), u"2027-02-28"_qs);
  QCOMPARE(body["next_service_date"].toString(), u"2025-02-28"_qs);
  QCOMPARE(body["next_service_mileage"].toInteger(), 55000);
  QCOMPARE(body["tire_mounted_id"].toInteger(), 7);
  QCOMPARE(body["service_plan_id"].toInteger(), 12);
  QCOMPARE(body["details"].toObject(), QJsonObject({{"oil_filter_replaced", false}}));
  const QJsonObject tire = body["new_tire"].toObject();
  QCOMPARE(tire, QJsonObject({{"season", "winter"},
                              {"manufacturer", "Pirelli"},
                              {"model", ""},
                              {"tire_size", ""},
                              {"tread_depth_mm", 6.5}}));
}

void ServiceRecordTest::detailsThatAreBlankOrUnwritableGoAsNull() {
  ServiceEntryDraft d = minimalDraft();
  d.details = ServiceDetails{};
  d.details->workDescription = u"  "_qs;
  d.details->component = u"\n"_qs;
  // Both texts are blank, so the details count as empty and go as null instead of as an empty
  // object.
  QVERIFY(d.jsonBody()["details"].isNull());
  d.details->workDescription = u"Bremsen geprüft"_qs;
  // JSON has no NaN. One such number turns the whole details into null, even though the
  // description is now valid.
  d.details->oilQuantityLiters = std::nan("");
  QVERIFY(d.jsonBody()["details"].isNull());
}

void ServiceRecordTest::newTireWithoutDepthOrManufacturer() {
  const ServiceNewTireDraft tire{u"Sommerreifen"_qs, std::nullopt, u" M "_qs, std::nullopt,
                                 std::nullopt};
  const QJsonObject body = tire.jsonBody();
  QCOMPARE(body["season"].toString(), u"Sommerreifen"_qs);
  QCOMPARE(body["manufacturer"].toString(), QString());
  QVERIFY(body["manufacturer"].isString());
  // The model keeps its blanks, unlike the invoice number of a draft, which is trimmed.
  QCOMPARE(body["model"].toString(), u" M "_qs);
  // An absent depth is sent as an explicit null, whereas absent texts become empty strings.
  QVERIFY(body.contains("tread_depth_mm") && body["tread_depth_mm"].isNull());
}

// What is sent reads back as the same record (the cost and details round trip).
void ServiceRecordTest::sentDetailsReadBack() {
  ServiceEntryDraft d = minimalDraft();
  d.cost = Decimal::parsePlain(u"89.90");
  d.details = ServiceDetails{};
  d.details->tireSeason = u"Winter"_qs;
  d.details->treadDepthMillimeters = 6.5;
  QJsonObject body = d.jsonBody();
  // The body carries no id and names the mileage differently, so both required members are added
  // before it can be decoded as a record.
  body["id"] = 1;
  body["mileage"] = 40000;
  const auto r = ServiceRecord::fromJson(body);
  QVERIFY(r);
  // Compares the complete details, so a key spelled differently in writing and reading would show
  // up here.
  QCOMPARE(r->details, d.details);
  // The cost travels as text and must come back as the same decimal amount.
  QCOMPARE(r->cost, d.cost);
}

QTEST_GUILESS_MAIN(ServiceRecordTest)
#include "tst_servicerecord.moc"
