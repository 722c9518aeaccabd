/*
 * Checks how vehicle records are decoded from JSON and how the values and texts shown for them are
 * derived. The vehicle list is decoded twice, once through the byte decoder and once through a
 * reference built on the parsed document, and the two must give equal lists or equal errors; fixed
 * rows and random mutations both go through that comparison. Further tests compare other response
 * records, multipart bodies, server dates and due states with literal expectations. The helpers at
 * the top build bodies, clocks and vehicles, and dates are measured from a fixed clock, so results
 * do not depend on the day of the run.
 */
#include "dovid/vehicledata/multipartbody.h"
#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclerecords.h"
#include "platform/serverdate.h"
#include "platform/strictjson.h"
#include "routes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Holds just the required members. It must end with the closing brace and have no trailing
// whitespace, because vehicleWith finds its insertion point by counting one byte back from the
// end.
const QByteArray kMinimal =
    R"({"id":7,"name":"Crafter","license_plate":"M-TK 1042","current_mileage":12000})";

// A vehicle object with the required members and `extra` members spliced in.
QByteArray vehicleWith(const QByteArray &extra) {
  QByteArray object = kMinimal;
  // Inserting at size() - 1 lands just before the closing brace, so `"model":"A"` turns
  // `...12000}` into `...12000,"model":"A"}`. The extra text comes after the required members,
  // which makes a repeated required key in it the later duplicate. Its syntax is not checked, so
  // rows can pass broken JSON on purpose.
  if (!extra.isEmpty()) object.insert(object.size() - 1, "," + extra);
  return object;
}

// Plain concatenation: the vehicle text goes in unchanged, so a malformed vehicle makes a
// malformed body.
QByteArray envelopeOf(const QByteArray &vehicle) {
  return R"({"vehicles":[)" + vehicle + "]}";
}

// Gives `depth` arrays inside each other, for example `[[[]]]` for 3.
QByteArray nested(int depth) {
  return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The reference decoding: QJsonDocument, then Vehicle::fromJson on every element.
Decoded<VehiclesEnvelope> throughDocument(const QByteArray &body) {
  namespace json = platform::json;
  // The steps run from the outside in: document syntax, then the `vehicles` member, then its
  // elements. The first failure is returned with its error unchanged, because the comparison
  // covers the error as well as the fact of failing.
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto array = json::requiredArray(*object, QLatin1StringView("vehicles"));
  if (!array) return std::unexpected(array.error());
  auto vehicles =
      json::decodeList<Vehicle>(*array, QLatin1StringView("vehicles"), &Vehicle::fromJson);
  if (!vehicles) return std::unexpected(vehicles.error());
  return VehiclesEnvelope{std::move(*vehicles)};
}

QString describe(const Decoded<VehiclesEnvelope> &decoded) {
  if (decoded) return QStringLiteral("%1 vehicles").arg(decoded->vehicles.size());
  // The kind is filled in first, then path and description together in one call. Substituting both
  // at once keeps a percent sign in the path from being taken for the place of the description.
  return QStringLiteral("error %1 at %2: %3")
      .arg(int(decoded.error().kind))
      .arg(decoded.error().codingPath.join(QLatin1Char('/')), decoded.error().debugDescription);
}

// Why the byte decoder and the reference disagree on `body`, if they do: fromJson must give
// the same list or the same error, and the direct decoding may only return what the
// reference returns.
std::optional<QString> disagreementWithReference(const QByteArray &body) {
  const auto reference = throughDocument(body);
  const auto decoded = VehiclesEnvelope::fromJson(body);
  // The has_value comparison has to come first: it short-circuits when only one side succeeded, so
  // the conditional below reads both lists or both errors and never an error from a successful
  // result.
  const bool same =
      reference.has_value() == decoded.has_value() &&
      (reference ? reference->vehicles == decoded->vehicles : reference.error() == decoded.error());
  if (!same)
    return QStringLiteral("fromJson: %1, reference: %2")
        .arg(describe(decoded), describe(reference));
  // This check is one-sided. An empty result from fastPath is acceptable for any body, since it
  // only means the direct decoding declined; a list where the reference failed, or a different
  // list, is a disagreement.
  const auto fast = VehiclesEnvelope::fastPath(body);
  if (fast && (!reference || fast->vehicles != reference->vehicles))
    return QStringLiteral("fast path: %1 vehicles, reference: %2")
        .arg(fast->vehicles.size())
        .arg(describe(reference));
  return std::nullopt;
}

// Used both as the zone of the test clocks and as the zone for server texts that carry no offset.
const QTimeZone kBerlin("Europe/Berlin");

// Ten in the morning is well away from midnight, so the clock's day is `today` in Berlin and also
// in UTC.
platform::DayClock clockOn(QDate today) {
  return platform::DayClock(kBerlin, QDateTime(today, QTime(10, 0), kBerlin));
}

// Sets no service, inspection or leasing data, so a test starts from a vehicle with nothing due
// and adds only the fields it is about.
Vehicle vehicle(qint64 mileage = 10000) {
  Vehicle v;
  v.id = 1;
  v.name = QStringLiteral("Sprinter");
  v.licensePlate = QStringLiteral("M-TK 1");
  v.currentMileage = mileage;
  return v;
}

// Counts from the clock's own day, so a negative number gives a past date: with the clock on
// 2025-12-01, -1 gives 2025-11-30.
QString isoIn(const platform::DayClock &clock, int days) {
  return clock.today().addDays(days).toString(Qt::ISODate);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with the suffix `_data` fills the
// table for the slot of the same name without it. Renaming one of such a pair means renaming the
// other.
class VehicleRecordsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Redirects the standard paths to test locations before the first test runs, so that settings
  // and data of the real user are not touched.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Every row decodes exactly as the document path does (or is refused with the same error);
  // `fast` says whether the direct decoding takes the body itself or leaves it to that path.
  void vehicleDecoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("fast");
    // The values are streamed in the order in which the columns were added; both orders have to
    // change together.
    auto row = [](const char *name, const QByteArray &body, bool decodes, bool fast) {
      QTest::newRow(name) << body << decodes << fast;
    };
    row("only required", envelopeOf(kMinimal), true, true);
    row("all optional null",
        envelopeOf(vehicleWith(R"("next_service_mileage":null,"vehicle_uuid":null)")), true, true);
    // Members the decoder does not know still have to be walked to their end, through nested
    // containers, signs, exponents and escapes, to find where the next member starts.
    row("unknown members of every type",
        envelopeOf(vehicleWith(R"("colour":{"a":[1,-2.5e3,{"b":null}],"c":true,"d":"\u00e9"})")),
        true, true);
    // 110.0 has no fractional part, so it is accepted for an integer member; 2020.5 further down
    // is not.
    row("whole float as int", envelopeOf(vehicleWith(R"("power_kw":110.0)")), true, true);
    row("escaped text", envelopeOf(vehicleWith("\"model\":\"Caf\\u00e9 \\\"T\\\"\\n\"")), true,
        true);
    row("umlaut text", envelopeOf(vehicleWith(R"("authorized_workshop":"Autohaus Müller")")), true,
        true);
    row("surrogate pair", envelopeOf(vehicleWith(R"("model":"\ud83d\ude9a")")), true, true);
    row("escaped key",
        envelopeOf(R"({"\u0069d":7,"name":"C","license_plate":"P","current_mileage":1})"), true,
        true);
    row("empty list", R"({"vehicles":[]})", true, true);
    row("other envelope members", R"({"total":0,"vehicles":[],"next":null})", true, true);

    // Qt's reader is laxer than JSON here; the document path decides.
    row("byte-order mark", "\xEF\xBB\xBF" + envelopeOf(kMinimal), true, true);
    // In a raw literal the backslash stays in the body, so the decoder sees `\x41`, which JSON
    // does not define. The body still decodes, but only by way of the document path.
    row("escape that is not JSON", envelopeOf(vehicleWith(R"("model":"\x41")")), true, false);
    row("escape that is not JSON in a key", envelopeOf(vehicleWith(R"("\q":1)")), true, false);
    row("lone surrogate escape", envelopeOf(vehicleWith(R"("model":"\ud800")")), true, false);
    // Not a raw literal, so `\t` puts a real tab byte inside the JSON string.
    row("raw tab in text", envelopeOf(vehicleWith("\"model\":\"a\tb\"")), true, false);
    row("number with a bare point", envelopeOf(vehicleWith(R"("power_kw":110.)")), true, false);
    // The member is unknown and its value is dropped, yet the form of the number still decides
    // whether the direct decoding takes the body.
    row("number with a leading point", envelopeOf(vehicleWith(R"("colour":.5)")), true, false);
    // Duplicate keys: the last member of each name counts, as QJsonDocument keeps it.
    row("duplicate key", envelopeOf(vehicleWith(R"("model":"A","model":"B")")), true, true);
    // The later null has to clear the value already read from the first member; keeping "A" would
    // differ from the reference.
    row("duplicate key, later null", envelopeOf(vehicleWith(R"("model":"A","model":null)")), true,
        true);
    // The reference sees only the last value, 110, and succeeds. The direct decoding meets the
    // text "110" first and must decline instead of reporting a type error.
    row("duplicate key, earlier of the wrong type",
        envelopeOf(vehicleWith(R"("power_kw":"110","power_kw":110)")), true, false);
    row("duplicate key, later of the wrong type",
        envelopeOf(vehicleWith(R"("power_kw":110,"power_kw":"110")")), false, false);
    row("duplicate required key, later null",
        envelopeOf(vehicleWith(R"("current_mileage":5,"current_mileage":null)")), false, false);
    // The first list holds a vehicle without its required members and would fail on its own. The
    // body decodes because only the second list counts.
    row("duplicate vehicles member", R"({"vehicles":[{"id":1}],"vehicles":[)" + kMinimal + "]}",
        true, false);
    row("duplicate vehicles member, later null", R"({"vehicles":[],"vehicles":null})", false,
        false);
    // Numbers at the edges of the one whole-number rule.
    row("minus zero", envelopeOf(vehicleWith(R"("power_kw":-0)")), true, true);
    row("minus zero point zero", envelopeOf(vehicleWith(R"("power_kw":-0.0)")), true, true);
    row("INT64_MAX",
        envelopeOf(
            R"({"id":9223372036854775807,"name":"C","license_plate":"P","current_mileage":1})"),
        true, true);
    // One more than the largest 64-bit signed integer: the value is a whole number but no longer
    // fits the id.
    row("just past INT64_MAX",
        envelopeOf(
            R"({"id":9223372036854775808,"name":"C","license_plate":"P","current_mileage":1})"),
        false, false);
    row("INT64_MIN",
        envelopeOf(
            R"({"id":-9223372036854775808,"name":"C","license_plate":"P","current_mileage":1})"),
        true, true);
    // Read as a double, the next number down is -2^63 again: a whole number in range.
    row("just past INT64_MIN",
        envelopeOf(
            R"({"id":-9223372036854775809,"name":"C","license_plate":"P","current_mileage":1})"),
        true, true);
    // With the fraction the number is read as a double, and the nearest double to
    // 9223372036854775807 is 2^63, one past the largest value allowed. The same digits without
    // `.0` are accepted above for the id.
    row("2^63 as a fraction", envelopeOf(vehicleWith(R"("power_kw":9223372036854775807.0)")), false,
        false);
    row("exponent", envelopeOf(vehicleWith(R"("power_kw":1.1e2)")), true, true);
    // Beyond the range of a double, whose largest value is about 1.8e308. The whole body is
    // refused even though the member is unknown.
    row("overflowing number", envelopeOf(vehicleWith(R"("colour":1e400)")), false, false);
    // Nonzero digits that would round to zero are refused, whereas the next row is exactly zero
    // whatever its exponent and is accepted.
    row("underflowing number", envelopeOf(vehicleWith(R"("colour":1e-400)")), false, false);
    row("zero with a huge exponent", envelopeOf(vehicleWith(R"("colour":0e-400)")), true, true);
    row("smallest subnormal", envelopeOf(vehicleWith(R"("colour":5e-324)")), true, true);
    // Nesting: Qt allows 1024 containers; envelope, list and vehicle are three of them.
    row("nesting 600 deep", envelopeOf(vehicleWith("\"colour\":" + nested(600))), true, true);
    row("nesting at the limit", envelopeOf(vehicleWith("\"colour\":" + nested(1021))), true, true);
    // 1022 arrays plus the three outer containers make 1025, one over the limit.
    row("nesting past the limit", envelopeOf(vehicleWith("\"colour\":" + nested(1022))), false,
        false);
    // Six members share the length 12; a seventh key of that length must not push one out.
    row("keys of one length",
        envelopeOf(vehicleWith(
            R"("manufacturer":"VW","reminder_sms":"0171","transmission":"Automatik","tuv_due_date":"2026-05-02","vehicle_type":"leased","vehicle_uuid":"U","colour_codes":[1])")),
        true, true);

    // Null is fine for an optional member but counts as a failure for a required one.
    row("mileage null",
        envelopeOf(R"({"id":7,"name":"C","license_plate":"P","current_mileage":null})"), false,
        false);
    row("mileage as text",
        envelopeOf(R"({"id":7,"name":"C","license_plate":"P","current_mileage":"12000"})"), false,
        false);
    row("power as text", envelopeOf(vehicleWith(R"("power_kw":"110")")), false, false);
    row("fractional int", envelopeOf(vehicleWith(R"("model_year":2020.5)")), false, false);
    row("name as number",
        envelopeOf(R"({"id":7,"name":5,"license_plate":"P","current_mileage":1})"), false, false);
    row("plate missing", envelopeOf(R"({"id":7,"name":"C","current_mileage":1})"), false, false);
    // One bad element refuses the whole list; the good vehicle before it is not returned.
    row("one bad of two", R"({"vehicles":[)" + kMinimal + R"(,{"id":8}]})", false, false);
    row("vehicle not an object", R"({"vehicles":[)" + kMinimal + R"(,7]})", false, false);
    row("no vehicles member", R"({"fahrzeuge":[]})", false, false);
    row("vehicles null", R"({"vehicles":null})", false, false);
    row("array at top", R"([])", false, false);
    row("truncated", R"({"vehicles":[{"id":7)", false, false);
    row("trailing garbage", envelopeOf(kMinimal) + "x", false, false);
    row("trailing comma", envelopeOf(vehicleWith(R"("model":"A",)")), false, false);
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is an opening parenthesis and not a
    // continuation byte.
    row("invalid utf8", envelopeOf(vehicleWith("\"model\":\"\xC3\x28\"")), false, false);
    row("empty input", QByteArray(), false, false);
  }

  void vehicleDecoding() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QFETCH(bool, fast);
    // The reference is checked against the table first. Otherwise both decoders could be wrong in
    // the same way and still agree.
    const auto reference = throughDocument(body);
    QCOMPARE(reference.has_value(), decodes);
    const auto disagreement = disagreementWithReference(body);
    QVERIFY2(!disagreement, qPrintable(disagreement.value_or(QString())));
    // Compared for equality, so a row also fails when the direct decoding starts to accept a body
    // that it is expected to leave to the document path.
    QCOMPARE(VehiclesEnvelope::fastPath(body).has_value(), fast);
  }

  // Agreement between the two decoders does not say which duplicate was kept, so the value itself
  // is checked here.
  void lastDuplicateWins() {
    const auto decoded =
        VehiclesEnvelope::fromJson(envelopeOf(vehicleWith(R"("model":"A","model":"B")")));
    QVERIFY(decoded);
    QCOMPARE(decoded->vehicles.first().model, QStringLiteral("B"));
  }

  // Mutations of the demo fleet, with a fixed seed: both paths agree on every one.
  void mutatedFleetAgrees() {
    QFile file(QDir(fake::defaultFixturesDir()).filePath(QStringLiteral("vehicles.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray fleet = file.readAll();
    // The unchanged fleet must be taken by the direct decoding; otherwise the mutations below
    // would say little about it.
    QVERIFY(VehiclesEnvelope::fastPath(fleet));

    // Raw JSON tokens, some valid and some not, put in place of a value without regard to the type
    // of its member.
    const QList<QByteArray> values = {
        "110.",      "-0",          "1e400",       "1e-400",   "9223372036854775808",
        "110.0",     "null",        "true",        "[[[]]]",   R"({"a":1,"a":2})",
        R"("\x41")", R"("\ud800")", R"("\u00e9")", "\"a\tb\"", "-9223372036854775809",
        "\"\"",      "7",           ".5",          "01",       "-",
    };
    const QList<QByteArray> fragments = {"\"",   "\\",  "{", "}", "[", "]", ",",
                                         ":",    ".",   "-", "e", "0", " ", "\xEF\xBB\xBF",
                                         "\xC3", "\\u", "n"};
    QRandomGenerator random(20261216);
    int fastCount = 0;
    int refusedCount = 0;
    for (int round = 0; round < 2000; ++round) {
      QByteArray body = fleet;
      // bounded(n) gives 0 to n - 1, so a round makes one to three edits.
      const int edits = 1 + random.bounded(3);
      for (int edit = 0; edit < edits; ++edit) {
        // The extra one allows the position just past the last byte, so insertions can also
        // append, and it keeps the bound above zero.
        const qsizetype at = random.bounded(body.size() + 1);
        switch (random.bounded(4)) {
        case 0: { // a member's value replaced
          // Finds the closing quote of a key followed by a colon and a space, so it depends on the
          // fixture being written with that space. With no such key after `at`, this edit changes
          // nothing.
          const qsizetype colon = body.indexOf("\": ", at);
          if (colon < 0) break;
          qsizetype end = colon + 3;
          // The value is taken to end at the next comma or line break. For `"id": 7,` only the 7
          // is replaced and the comma stays; a text containing a comma is cut in the middle, which
          // yields one more kind of broken body.
          while (end < body.size() && body[end] != ',' && body[end] != '\n')
            ++end;
          body.replace(colon + 3, end - colon - 3, values[random.bounded(values.size())]);
          break;
        }
        case 1: // a short span repeated elsewhere, so members and brackets come twice
          body.insert(random.bounded(body.size() + 1), body.mid(at, random.bounded(60)));
          break;
        case 2:
          // Removes one to four bytes, or fewer at the end of the body. The cut may fall inside a
          // multi-byte character.
          body.remove(at, 1 + random.bounded(4));
          break;
        default:
          body.insert(at, fragments[random.bounded(fragments.size())]);
          break;
        }
      }
      // The message carries the round and the whole mutated body, so a failing case can be copied
      // into a fixed row.
      if (const auto disagreement = disagreementWithReference(body))
        QFAIL(qPrintable(QStringLiteral("round %1: %2\n%3")
                             .arg(round)
                             .arg(*disagreement, QString::fromUtf8(body))));
      // The bool counts as 0 or 1, so this totals the rounds in which the direct decoding took the
      // body.
      fastCount += VehiclesEnvelope::fastPath(body).has_value();
      refusedCount += !throughDocument(body).has_value();
    }
    // The mutations reach both roads and both outcomes.
    QVERIFY(fastCount > 0);
    // Both bounds matter: if no body or every body were refused, the agreement would have been
    // tested for one outcome only.
    QVERIFY(refusedCount > 0 && refusedCount < 2000);
  }

  void decodedValuesAndEquality() {
    const auto full = VehiclesEnvelope::fromJson(envelopeOf(vehicleWith(
        R"("model":"Caf\u00e9","power_kw":110.0,"next_service_mileage":null,"tuv_due_date":"2025-12-24","lease_total_mileage":90000)")));
    QVERIFY(full);
    const Vehicle &v = full->vehicles.first();
    QCOMPARE(v.id, 7);
    QCOMPARE(v.licensePlate, QStringLiteral("M-TK 1042"));
    QCOMPARE(v.model, QStringLiteral("Café"));
    QCOMPARE(v.powerKW, 110);
    QVERIFY(!v.nextServiceMileage);
    QCOMPARE(v.tuvDueDate, QStringLiteral("2025-12-24"));
    QCOMPARE(v.leaseTotalMileage, 90000);
    QVERIFY(!v.manufacturer);

    Vehicle other = v;
    // Equal vehicles must hash alike. Nothing is asserted about the hashes of unequal ones, since
    // collisions are allowed.
    QCOMPARE(qHash(other), qHash(v));
    other.currentMileage += 1;
    QVERIFY(other != v);
    Vehicle absentVsEmpty = v;
    // A present but empty text is not the same as an absent member, so equality has to compare
    // presence too.
    absentVsEmpty.manufacturer = QString();
    QVERIFY(absentVsEmpty != v);
  }

  void responseRecords() {
    // Tread depth is a text; a number fails the whole tire list.
    QVERIFY(VehicleTireResponse::fromJson(
        R"({"tires":[{"id":1,"vehicle_id":2,"season":"winter","status":"stored","tread_depth_mm":"6.5"}]})"));
    QVERIFY(!VehicleTireResponse::fromJson(
        R"({"tires":[{"id":1,"vehicle_id":2,"season":"winter","status":"stored","tread_depth_mm":6.5}]})"));
    // A document without the file facts decodes; without a title it fails the list.
    const auto documents = VehicleDocumentResponse::fromJson(
        R"({"documents":[{"id":1,"vehicle_id":2,"category":"other","title":"Brief"}]})");
    QVERIFY(documents);
    QVERIFY(!documents->documents.first().fileSize);
    QVERIFY(!VehicleDocumentResponse::fromJson(
        R"({"documents":[{"id":1,"vehicle_id":2,"category":"other"}]})"));
    // Round trip leaves absent members out.
    const QJsonObject encoded = documents->documents.first().toJson();
    QVERIFY(!encoded.contains(QStringLiteral("mime_type")));
    QCOMPARE(VehicleDocument::fromJson(encoded), documents->documents.first());
    // Receipt analysis: integers are fine for fractions, fractions are not fine for integers.
    const auto receipt = EnergyReceiptAnalysisResponse::fromJson(
        R"({"status":"completed","analysis":{"quantity":40}})");
    QVERIFY(receipt && receipt->analysis);
    QCOMPARE(receipt->analysis->quantity, std::optional(platform::Decimal::fromInt(40)));
    const auto cents = EnergyReceiptAnalysisResponse::fromJson(
        R"({"status":"completed","analysis":{"total_cost":89.9,"unit_price":1.959}})");
    QVERIFY(cents && cents->analysis);
    // The expected amount is parsed from text, so the JSON number has to arrive as the decimal
    // 89.9 and not as a nearby binary fraction.
    QCOMPARE(cents->analysis->totalCost, platform::Decimal::parsePlain(u"89.9"));
    QCOMPARE(cents->analysis->unitPrice, platform::Decimal::parsePlain(u"1.959"));
    QVERIFY(!EnergyReceiptAnalysisResponse::fromJson(
        R"({"status":"completed","analysis":{"total_cost":"89.90"}})"));
    QVERIFY(!EnergyReceiptAnalysisResponse::fromJson(
        R"({"status":"completed","analysis":{"mileage":12000.5}})"));
    // Document analysis: no analysis is fine, a broken one fails the answer.
    const auto failed =
        VehicleDocumentAnalysisResponse::fromJson(R"({"status":"failed","error":"x"})");
    QVERIFY(failed && !failed->analysis);
    QVERIFY(VehicleDocumentAnalysisResponse::fromJson(R"({"status":"completed","analysis":null})"));
    // A null analysis passes above, but once the object is there, a null `warnings` fails the
    // whole answer.
    QVERIFY(!VehicleDocumentAnalysisResponse::fromJson(
        R"({"status":"completed","analysis":{"vehicle_match":"match","warnings":null}})"));
    QVERIFY(!VehicleAPIError::fromJson(R"({"message":"x"})"));
    QVERIFY(!ServiceHistoryEnvelope::fromJson(R"({"records":[]})"));
    const auto history = ServiceHistoryEnvelope::fromJson(
        R"({"service_records":[{"id":5,"service_date":"2025-01-02","mileage":100,"inspection_report_path":"a.pdf"}]})");
    QVERIFY(history);
    QCOMPARE(history->serviceRecords.first().inspectionReportPath, QStringLiteral("a.pdf"));

    QCOMPARE(vehicledocumentcategory::fromRawValue(QStringLiteral("registration")),
             VehicleDocumentCategory::registration);
    // Raw values match by exact case.
    QVERIFY(!vehicledocumentcategory::fromRawValue(QStringLiteral("Registration")));
    // A new category has to be counted here as well.
    QCOMPARE(vehicledocumentcategory::allCases().size(), 8);
  }

  void multipartBytes() {
    // The file name contains a quote and a line break, which would end the quoted header value
    // early. They are dropped, so `a"b\r\nc.pdf` is sent as `abc.pdf`.
    const QByteArray body =
        makeMultipartBody(QStringLiteral("Boundary-X"),
                          {{QStringLiteral("category"), QStringLiteral("insurance")},
                           {QStringLiteral("title"), QStringLiteral("Schein ä")}},
                          QStringLiteral("document"), QStringLiteral("a\"b\r\nc.pdf"),
                          QStringLiteral("application/pdf"), QByteArray("%PDF", 4));
    // Fields come first, in the order given, then the file. A blank line separates headers from
    // content, and the last boundary ends with two extra hyphens. The text ä goes out as the UTF-8
    // bytes C3 A4.
    const QByteArray expected =
        "--Boundary-X\r\nContent-Disposition: form-data; name=\"category\"\r\n\r\ninsurance\r\n"
        "--Boundary-X\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nSchein \xC3\xA4\r\n"
        "--Boundary-X\r\nContent-Disposition: form-data; name=\"document\"; "
        "filename=\"abc.pdf\"\r\n"
        "Content-Type: application/pdf\r\n\r\n%PDF\r\n--Boundary-X--\r\n";
    QCOMPARE(body, expected);

    // With no fields, no data and a name made only of dropped characters, the file part is still
    // written, with an empty file name and empty content.
    const QByteArray empty =
        makeMultipartBody(QStringLiteral("B"), {}, QStringLiteral("report"),
                          QStringLiteral("\"\r\n"), QStringLiteral("image/png"), {});
    QCOMPARE(empty,
             QByteArray("--B\r\nContent-Disposition: form-data; name=\"report\"; filename=\"\"\r\n"
                        "Content-Type: image/png\r\n\r\n\r\n--B--\r\n"));

    static const QRegularExpression form(
        QStringLiteral("^Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = makeMultipartBoundary();
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QVERIFY(first != makeMultipartBoundary());
  }

  void serverDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QTimeZone plusOne(3600);
    // Clocks in Berlin go forward on this day, but only at 02:00, so midnight still has offset
    // +01:00 and is 23:00 UTC on the day before.
    QTest::newRow("day") << "2025-03-30" << QDateTime(QDate(2025, 3, 30), QTime(0, 0), kBerlin);
    QTest::newRow("space") << "2025-03-03 14:05:09"
                           << QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9), kBerlin);
    QTest::newRow("iso local") << "2025-03-03T14:05:09"
                               << QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9), kBerlin);
    QTest::newRow("iso Z") << "2025-03-03T14:05:09Z"
                           << QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9), QTimeZone::utc());
    QTest::newRow("offset") << "2025-03-03T14:05:09+01:00"
                            << QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9), plusOne);
    // QTime holds milliseconds, so of .123456 only 123 remains.
    QTest::newRow("six digits") << "2025-03-03T14:05:09.123456+01:00"
                                << QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9, 123), plusOne);
    QTest::newRow("millis Z") << "2025-03-03T14:05:09.5Z"
                              << QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9, 500),
                                           QTimeZone::utc());
    // An invalid QDateTime as the expected value means that the text must be refused.
    QTest::newRow("german") << "03.03.2025" << QDateTime();
    QTest::newRow("no such day") << "2025-02-30" << QDateTime();
    QTest::newRow("offset on space form") << "2025-03-03 14:05:09Z" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
  }

  void serverDates() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = platform::parseServerDate(text, kBerlin);
    QCOMPARE(parsed.has_value(), expected.isValid());
    // Compares instants only; the zone carried by the parsed value is not checked.
    if (parsed) QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
  }

  void dateHelpers() {
    // A plain API date is midnight in UTC, unlike parseServerDate above, which puts a bare day at
    // midnight in the given zone.
    QCOMPARE(parseAPIDate(QStringLiteral("2025-12-14")),
             QDateTime(QDate(2025, 12, 14), QTime(0, 0), QTimeZone::utc()));
    QVERIFY(!parseAPIDate(QStringLiteral("14.12.2025")));
    QVERIFY(!parseAPIDate(QString()));
    QCOMPARE(formatAPIDateGerman(QStringLiteral("2025-12-14")), QStringLiteral("14.12.2025"));
    // Text that is not a date comes back unchanged.
    QCOMPARE(formatAPIDateGerman(QStringLiteral("bald")), QStringLiteral("bald"));
    // Just after midnight in Berlin the server day is already "today", not yesterday.
    const platform::DayClock earlyMorning(kBerlin,
                                          QDateTime(QDate(2025, 12, 14), QTime(0, 30), kBerlin));
    // 00:30 in Berlin is still 23:30 UTC on the 13th, so counting days in UTC would give 1 here
    // instead of 0.
    QCOMPARE(daysUntilAPIDate(QStringLiteral("2025-12-14"), earlyMorning), 0);
    QCOMPARE(daysUntilAPIDate(QStringLiteral("2025-12-13"), earlyMorning), -1);
    QCOMPARE(platform::formatServerDateTime(
                 QDateTime(QDate(2025, 3, 3), QTime(13, 5, 9), QTimeZone::utc()), kBerlin),
             QStringLiteral("2025-03-03 14:05:09"));
  }

  void maintenanceStatus_data() {
    QTest::addColumn<int>("days"); // INT_MIN = absent
    QTest::addColumn<int>("km");
    QTest::addColumn<int>("expected");
    const int none = INT_MIN;
    auto row = [](const char *name, int d, int k, TelmokarStatus s) {
      QTest::newRow(name) << d << k << int(s);
    };
    row("nothing", none, none, TelmokarStatus::neutral);
    row("45 days", 45, none, TelmokarStatus::okay);
    row("30 days", 30, none, TelmokarStatus::warning);
    row("today", 0, none, TelmokarStatus::overdue);
    row("2001 km", none, 2001, TelmokarStatus::okay);
    row("2000 km", none, 2000, TelmokarStatus::warning);
    row("0 km", none, 0, TelmokarStatus::overdue);
    // The more urgent of the two measures decides: 45 days alone is okay, but 500 km is within the
    // 2000 km limit and makes it a warning.
    row("45 d 500 km", 45, 500, TelmokarStatus::warning);
    row("10 d 5000 km", 10, 5000, TelmokarStatus::warning);
    row("-3 d 5000 km", -3, 5000, TelmokarStatus::overdue);
  }

  void maintenanceStatus() {
    QFETCH(int, days);
    QFETCH(int, km);
    QFETCH(int, expected);
    auto opt = [](int v) {
      return v == INT_MIN ? std::optional<qint64>() : std::optional<qint64>(v);
    };
    QCOMPARE(int(maintenanceDueStatus(opt(days), opt(km))), expected);
  }

  void vehicleDueHelpers() {
    const auto clock = clockOn(QDate(2025, 12, 1));
    Vehicle v = vehicle(10000);
    QCOMPARE(v.serviceDueText(clock), QStringLiteral("Keine Servicegrenze"));
    QCOMPARE(v.serviceStatusColor(clock), Vehicle::ServiceColor::gray);
    QCOMPARE(v.serviceStatus(clock), TelmokarStatus::neutral);

    v.lastServiceDate = QStringLiteral("2025-01-31");
    v.serviceIntervalMonths = 1;
    // January 31 plus one month has no matching day, so the date falls back to the last day of
    // February.
    QCOMPARE(v.nextServiceDueDate()->date(), QDate(2025, 2, 28));
    v.serviceIntervalMonths = 0;
    QVERIFY(!v.nextServiceDueDate());

    // The same vehicle is changed step by step from here on, so each expectation also depends on
    // the fields set before it.
    v.nextServiceDate = isoIn(clock, -1);
    QCOMPARE(v.serviceDueText(clock), QStringLiteral("Wartung seit 1 Tag überfällig"));
    QCOMPARE(v.serviceStatusColor(clock), Vehicle::ServiceColor::red);
    v.nextServiceDate = isoIn(clock, 10);
    QCOMPARE(v.serviceStatusColor(clock), Vehicle::ServiceColor::orange);
    v.nextServiceDate = isoIn(clock, 11);
    QCOMPARE(v.serviceStatusColor(clock), Vehicle::ServiceColor::green);
    // 999 km are left and the date is 11 days away, which is green on its own. The mileage alone
    // turns the colour orange; at exactly 1000 km it is green again.
    v.nextServiceMileage = 10999;
    QCOMPARE(v.serviceStatusColor(clock), Vehicle::ServiceColor::orange);
    v.nextServiceMileage = 11000;
    QCOMPARE(v.serviceStatusColor(clock), Vehicle::ServiceColor::green);
    v.nextServiceDate = isoIn(clock, 15);
    v.nextServiceMileage = 13500;
    // With both limits set, the text names the 3500 km left and not the 15 days; the date is used
    // once the mileage is cleared.
    QCOMPARE(v.serviceDueText(clock), QStringLiteral("Nächste Wartung in 3.500 km"));
    v.nextServiceMileage.reset();
    QCOMPARE(v.serviceDueText(clock), QStringLiteral("Nächste Wartung in 15 Tagen"));

    // A next service mileage of 0 falls back to last service plus interval.
    Vehicle fallback = vehicle(10000);
    fallback.nextServiceMileage = 0;
    fallback.lastServiceMileage = 0;
    fallback.serviceIntervalMileage = 11000;
    // The due mileage is 0 + 11000, which leaves 1000 km and so a warning. A last service at 0 km
    // counts as a real value, whereas a next service at 0 km counts as absent.
    QCOMPARE(fallback.serviceStatus(clock), TelmokarStatus::warning);

    Vehicle tuv = vehicle();
    tuv.tuvDueDate = QStringLiteral("2025-12-24");
    QCOMPARE(tuv.tuvDueText(clock), QStringLiteral("TÜV bis 24.12.2025"));
    tuv.tuvDueDate = QStringLiteral("24.12.2025");
    // The field expects year-month-day, so the German form is treated like a missing date.
    QCOMPARE(tuv.tuvDueText(clock), QStringLiteral("Kein TÜV-Termin"));

    QCOMPARE(vehicle(0).mileageText(), QStringLiteral("0 km"));
    QCOMPARE(vehicle(12345).mileageText(), QStringLiteral("12.345 km"));
    Vehicle plan = vehicle();
    plan.nextServiceMileageSource = QStringLiteral("plan");
    QVERIFY(plan.isServicePlanDriven());
    plan.nextServiceMileageSource = QStringLiteral("Plan");
    QVERIFY(!plan.isServicePlanDriven());
  }

  void leasingStatus() {
    const auto clock = clockOn(QDate(2025, 6, 1));
    Vehicle v = vehicle(5000);
    QCOMPARE(v.leasingStatus(clock), TelmokarStatus::neutral);
    v.leaseEndDate = isoIn(clock, 90);
    QCOMPARE(v.leasingStatus(clock), TelmokarStatus::warning);
    v.leaseEndDate = isoIn(clock, 91);
    QCOMPARE(v.leasingStatus(clock), TelmokarStatus::okay);
    // Clears the date so that the mileage alone decides the following results.
    v.leaseEndDate.reset();
    v.leaseStartMileage = 6000; // more than the current mileage: nothing driven
    v.leaseTotalMileage = 1000;
    // The distance driven is held at 0 instead of 5000 - 6000 = -1000, leaving 1000 km, which is
    // still a warning. Without that floor 2000 km would be left and the status would be okay, as
    // it is from 1001 km.
    QCOMPARE(v.leasingStatus(clock), TelmokarStatus::warning);
    v.leaseTotalMileage = 1001;
    QCOMPARE(v.leasingStatus(clock), TelmokarStatus::okay);
  }
};

// Runs the tests with a core application and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(VehicleRecordsTest)
#include "tst_vehiclerecords.moc"
