// The trips list is decoded from its bytes directly; these cases hold it to the document path
// (QJsonDocument, then Trip::fromJson on every element) on hand-made bodies and on mutations
// of the demo trips.
#include "dovid/tripdata/trip.h"
#include "platform/strictjson.h"
#include "routes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

const QByteArray kMinimal =
    R"({"id":7,"vehicle_id":101,"driver_name":"Anna Müller","start_mileage":48000,"passengers":1,"started_at":"2025-03-05 08:00:00","damage_reported":false,"vehicle_name":"Crafter","license_plate":"M-TK 1001"})";

// A trip object with the required members and `extra` members spliced in.
QByteArray tripWith(const QByteArray &extra) {
  QByteArray object = kMinimal;
  if (!extra.isEmpty()) object.insert(object.size() - 1, "," + extra);
  return object;
}

QByteArray envelopeOf(const QByteArray &trip) {
  return R"({"trips":[)" + trip + "]}";
}

// The reference decoding, written out here so that it does not depend on the code under test.
Decoded<TripsEnvelope> throughDocument(const QByteArray &body) {
  namespace json = platform::json;
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto array = json::requiredArray(*object, QLatin1StringView("trips"));
  if (!array) return std::unexpected(array.error());
  auto trips = json::decodeList<Trip>(*array, QLatin1StringView("trips"), &Trip::fromJson);
  if (!trips) return std::unexpected(trips.error());
  return TripsEnvelope{std::move(*trips)};
}

QString describe(const Decoded<TripsEnvelope> &decoded) {
  if (decoded) return QStringLiteral("%1 trips").arg(decoded->trips.size());
  return QStringLiteral("error %1: %2")
      .arg(int(decoded.error().kind))
      .arg(decoded.error().debugDescription);
}

// Why the direct decoding and the reference disagree on `body`, if they do: whatever the
// direct decoding returns must be exactly the reference's list, and fromJson must succeed
// exactly where the reference does.
std::optional<QString> disagreementWithReference(const QByteArray &body) {
  const auto reference = throughDocument(body);
  const auto decoded = TripsEnvelope::fromJson(body);
  if (reference.has_value() != decoded.has_value() ||
      (reference && reference->trips != decoded->trips))
    return QStringLiteral("fromJson: %1, reference: %2")
        .arg(describe(decoded), describe(reference));
  const auto fast = TripsEnvelope::fastPath(body);
  if (fast && (!reference || fast->trips != reference->trips))
    return QStringLiteral("direct: %1 trips, reference: %2")
        .arg(fast->trips.size())
        .arg(describe(reference));
  return std::nullopt;
}

QByteArray demoTrips() {
  QFile file(QDir(fake::defaultFixturesDir()).filePath(QStringLiteral("trips.json")));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TripsDecodingTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Every row decodes as the document path does; `fast` says whether the direct decoding
  // takes the body itself or leaves it to the document path.
  void tripsDecoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("fast");
    auto row = [](const char *name, const QByteArray &body, bool decodes, bool fast) {
      QTest::newRow(name) << body << decodes << fast;
    };
    row("only required", envelopeOf(kMinimal), true, true);
    row("every member",
        envelopeOf(tripWith(
            R"("end_mileage":48042,"start_location":"Hof","destination":"Garching","stopover":"Freising","purpose":"Dienst","finished_at":"2025-03-05 09:10:00","has_open_damage":true,"trip_purpose":"business","end_location":"Garching Nord","exported_at":"2025-04-01 10:00:00")")),
        true, true);
    row("optional members null",
        envelopeOf(tripWith(
            R"("end_mileage":null,"finished_at":null,"has_open_damage":null,"stopover":null)")),
        true, true);
    row("route and unknown members",
        envelopeOf(tripWith(R"("route":[[48.1,11.5],[48.2,11.6]],"route_progress":0.6,"x":{})")),
        true, true);
    row("whole float as int", envelopeOf(tripWith(R"("end_mileage":48042.0)")), true, true);
    row("escaped text", envelopeOf(tripWith("\"purpose\":\"Caf\\u00e9 \\\"T\\\"\\n\"")), true,
        true);
    row("empty list", R"({"trips":[]})", true, true);
    row("byte-order mark", "\xEF\xBB\xBF" + envelopeOf(kMinimal), true, true);
    row("duplicate flag, later wins",
        envelopeOf(tripWith(R"("has_open_damage":true,"has_open_damage":false)")), true, true);
    row("duplicate required flag, later null", envelopeOf(tripWith(R"("damage_reported":null)")),
        false, false);

    // Flags are JSON Booleans only.
    row("flag as number", envelopeOf(tripWith(R"("damage_reported":0)")), false, false);
    row("flag as text", envelopeOf(tripWith(R"("has_open_damage":"true")")), false, false);
    row("flag missing",
        envelopeOf(
            R"({"id":7,"vehicle_id":1,"driver_name":"A","start_mileage":1,"passengers":0,"started_at":"x","vehicle_name":"C","license_plate":"P"})"),
        false, false);
    row("passengers as text", envelopeOf(tripWith(R"("passengers":"1")")), false, false);
    row("fractional mileage", envelopeOf(tripWith(R"("end_mileage":1.5)")), false, false);
    row("id past 64 bits", envelopeOf(tripWith(R"("id":9223372036854775808)")), false, false);

    // Qt's reader is laxer than JSON here; the document path decides.
    row("escape that is not JSON", envelopeOf(tripWith(R"("purpose":"\x41")")), true, false);
    row("number with a bare point", envelopeOf(tripWith(R"("end_mileage":110.)")), true, false);

    row("one bad of two", R"({"trips":[)" + kMinimal + R"(,{"id":8}]})", false, false);
    row("trip not an object", R"({"trips":[)" + kMinimal + R"(,7]})", false, false);
    row("no trips member", R"({"fahrten":[]})", false, false);
    row("trailing garbage", envelopeOf(kMinimal) + "x", false, false);
    row("truncated", R"({"trips":[{"id":7)", false, false);
  }

  void tripsDecoding() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QFETCH(bool, fast);
    QCOMPARE(throughDocument(body).has_value(), decodes);
    const auto disagreement = disagreementWithReference(body);
    QVERIFY2(!disagreement, qPrintable(disagreement.value_or(QString())));
    QCOMPARE(TripsEnvelope::fastPath(body).has_value(), fast);
  }

  void decodedValues() {
    const auto decoded = TripsEnvelope::fromJson(envelopeOf(tripWith(
        R"("end_mileage":48042,"has_open_damage":true,"purpose":"Caf\u00e9","finished_at":null)")));
    QVERIFY(decoded);
    const Trip &trip = decoded->trips.first();
    QCOMPARE(trip.id, 7);
    QCOMPARE(trip.vehicleID, 101);
    QCOMPARE(trip.driverName, QStringLiteral("Anna Müller"));
    QCOMPARE(trip.endMileage, 48042);
    QCOMPARE(trip.hasOpenDamage, true);
    QCOMPARE(trip.damageReported, false);
    QCOMPARE(trip.purpose, QStringLiteral("Café"));
    QVERIFY(trip.isRunning());
    QVERIFY(!trip.stopover);
  }

  // Texts repeat across a list, and repeated texts may share one string: many distinct texts
  // in random order (more than any cache holds), escaped ones, empty ones, texts that differ
  // only in their middle and texts that never repeat must each still come out as sent.
  void repeatedTextsKeepTheirValues() {
    QRandomGenerator random(4711);
    QByteArray trips;
    for (int i = 0; i < 3000; ++i) {
      const int n = int(random.bounded(400));
      const QByteArray driver = n % 50 == 0 ? QByteArray("Fahrer \\u00e4 ") + QByteArray::number(n)
                                : n % 7 == 0
                                    ? "Fahrer Nummer " + QByteArray::number(n) + " aus dem Norden"
                                    : "Fahrer " + QByteArray::number(n) + " Nord";
      const QByteArray purpose = n % 3 == 0 ? "" : "Zweck " + QByteArray::number(n % 40);
      QByteArray trip = kMinimal;
      trip.replace("Anna Müller", driver);
      // Times are unique to each trip.
      trip.replace(
          "2025-03-05 08:00:00",
          QDateTime(QDate(2025, 3, 5), QTime(8, 0)).addSecs(i * 97).toString(Qt::ISODate).toUtf8());
      trip.insert(trip.size() - 1, ",\"purpose\":\"" + purpose + "\",\"stopover\":\"" +
                                       QByteArray(n % 5, 'a') + "\"");
      trips += (trips.isEmpty() ? "" : ",") + trip;
    }
    const QByteArray body = R"({"trips":[)" + trips + "]}";
    const auto fast = TripsEnvelope::fastPath(body);
    QVERIFY(fast);
    const auto reference = throughDocument(body);
    QVERIFY(reference);
    QCOMPARE(fast->trips.size(), reference->trips.size());
    for (qsizetype i = 0; i < reference->trips.size(); ++i) {
      const Trip &got = fast->trips.at(i);
      const Trip &want = reference->trips.at(i);
      QCOMPARE(got.driverName, want.driverName);
      QCOMPARE(got.purpose, want.purpose);
      QCOMPARE(got.purpose->isNull(), want.purpose->isNull());
      QCOMPARE(got.stopover, want.stopover);
      QCOMPARE(got.startedAt, want.startedAt);
    }
  }

  // Mutations of the demo trips, with a fixed seed: both roads agree on every one.
  void mutatedTripsAgree() {
    const QByteArray trips = demoTrips();
    QVERIFY(!trips.isEmpty());
    const auto whole = TripsEnvelope::fastPath(trips);
    QVERIFY(whole);
    QVERIFY(whole->trips.size() > 10);

    const QList<QByteArray> values = {
        "110.",  "-0",       "1e400",     "1e-400",      "9223372036854775808",
        "110.0", "null",     "true",      "false",       "[[[]]]",
        "0",     "\"true\"", R"("\x41")", R"("\ud800")", R"("\u00e9")",
        "\"\"",  "7",        ".5",        "01",          R"({"a":1,"a":2})",
    };
    const QList<QByteArray> fragments = {"\"",   "\\",  "{", "}", "[", "]", ",",
                                         ":",    ".",   "-", "e", "0", " ", "\xEF\xBB\xBF",
                                         "\xC3", "\\u", "n", "t"};
    QRandomGenerator random(20261217);
    int fastCount = 0;
    int refusedCount = 0;
    constexpr int kRounds = 1500;
    for (int round = 0; round < kRounds; ++round) {
      QByteArray body = trips;
      const int edits = 1 + random.bounded(3);
      for (int edit = 0; edit < edits; ++edit) {
        const qsizetype at = random.bounded(body.size() + 1);
        switch (random.bounded(4)) {
        case 0: { // a member's value replaced
          const qsizetype colon = body.indexOf("\": ", at);
          if (colon < 0) break;
          qsizetype end = colon + 3;
          while (end < body.size() && body[end] != ',' && body[end] != '\n')
            ++end;
          body.replace(colon + 3, end - colon - 3, values[random.bounded(values.size())]);
          break;
        }
        case 1: // a short span repeated elsewhere, so members and brackets come twice
          body.insert(random.bounded(body.size() + 1), body.mid(at, random.bounded(60)));
          break;
        case 2:
          body.remove(at, 1 + random.bounded(4));
          break;
        default:
          body.insert(at, fragments[random.bounded(fragments.size())]);
          break;
        }
      }
      if (const auto disagreement = disagreementWithReference(body))
        QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(*disagreement)));
      fastCount += TripsEnvelope::fastPath(body).has_value();
      refusedCount += !throughDocument(body).has_value();
    }
    // The mutations reach both roads and both outcomes.
    QVERIFY(fastCount > 0);
    QVERIFY(refusedCount > 0 && refusedCount < kRounds);
  }
};

QTEST_GUILESS_MAIN(TripsDecodingTest)
#include "tst_tripsdecoding.moc"
