/*
 * Checks how trips, damages, recorded points and live trips are decoded from JSON, and how server
 * dates and texts are read and formatted. Most tests start from a sound object, change one member
 * and decode it, alone or inside its envelope. Trips are strict about types, while points and live
 * trips also accept numbers sent as text; in both, one unreadable entry fails the whole list.
 * Values derived after decoding, such as a live trip's status, are checked against the same
 * objects. No network is involved, and apart from one New York case the dates use a fixed Berlin
 * zone.
 */
#include "dovid/common/serverdates.h"
#include "dovid/common/texthelpers.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"

#include <QJsonDocument>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// A finished trip that decodes as it stands. Tests change a copy, so a failure comes down to the
// member they touched.
QJsonObject tripJson() {
  return QJsonObject{{"id", 7},
                     {"vehicle_id", 101},
                     {"driver_name", "Anna Müller"},
                     {"start_mileage", 48000},
                     {"end_mileage", 48042},
                     {"start_location", "Betriebshof"},
                     {"destination", "Garching"},
                     {"passengers", 1},
                     {"started_at", "2025-03-05 08:00:00"},
                     {"finished_at", "2025-03-05 09:10:00"},
                     {"damage_reported", false},
                     {"vehicle_name", "Crafter"},
                     {"license_plate", "M-TK 1001"}};
}

// Puts a sound trip before the one under test. A decoder that skipped bad entries would still
// return a list with one trip, and the strict test would notice.
QByteArray tripsBody(const QJsonObject &trip) {
  return QJsonDocument(QJsonObject{{"trips", QJsonArray{tripJson(), trip}}}).toJson();
}

// Carries neither description nor photo, and decodes all the same, so those members are optional.
QJsonObject damageJson() {
  return QJsonObject{{"id", 501},
                     {"trip_id", 7},
                     {"damage_type", "exterior"},
                     {"status", "open"},
                     {"created_at", "2025-03-05 09:10:00"},
                     {"updated_at", "2025-03-05 09:10:00"}};
}

// A fixed zone keeps the expected texts independent of the machine's own setting. Berlin is one
// hour ahead of UTC in winter and two in summer, and the rows below use both.
const QTimeZone berlin("Europe/Berlin");

} // namespace

class TripRecordsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void tripDecodesEveryField() {
    QJsonObject json = tripJson();
    json.insert("stopover", "Freising");
    json.insert("purpose", "Kundentermin");
    json.insert("has_open_damage", true);
    json.insert("trip_purpose", "business");
    json.insert("end_location", "Garching Nord");
    json.insert("exported_at", "2025-04-01 10:00:00");
    // A member the decoder does not know must not fail the trip, so the service can add members
    // without breaking the app.
    json.insert("unknown_member", "ignored");
    const auto trip = Trip::fromJson(json);
    QVERIFY(trip);
    QCOMPARE(trip->endMileage, 48042);
    QCOMPARE(trip->stopover, QStringLiteral("Freising"));
    QCOMPARE(trip->hasOpenDamage, true);
    QCOMPARE(trip->endLocation, QStringLiteral("Garching Nord"));
    QCOMPARE(trip->exportedAt, QStringLiteral("2025-04-01 10:00:00"));
    QVERIFY(!trip->isRunning());
  }

  // A trip under way may omit its end or send it as null, and both must read the same.
  void runningTripHasNoEnd_data() {
    QTest::addColumn<bool>("asNull");
    QTest::newRow("absent") << false;
    QTest::newRow("null") << true;
  }
  void runningTripHasNoEnd() {
    QFETCH(bool, asNull);
    QJsonObject json = tripJson();
    json.remove("end_mileage");
    json.remove("finished_at");
    if (asNull) {
      json.insert("end_mileage", QJsonValue::Null);
      json.insert("finished_at", QJsonValue::Null);
    }
    const auto trip = Trip::fromJson(json);
    QVERIFY(trip);
    QVERIFY(!trip->endMileage);
    // The base trip has both end members and is not running; with the two gone, it is.
    QVERIFY(trip->isRunning());
    QVERIFY(!trip->hasOpenDamage); // not stated is neither true nor false
  }

  // One bad trip fails the whole list.
  void strictMembersFailTheEnvelope_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: remove the member
    QTest::newRow("passengers missing") << "passengers" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("mileage as text") << "start_mileage" << QJsonValue("48000");
    QTest::newRow("number for Boolean") << "damage_reported" << QJsonValue(1);
    QTest::newRow("required null") << "driver_name" << QJsonValue(QJsonValue::Null);
    // Optional means that the member may be absent or null. Present with the wrong type, it fails
    // the trip like a required one and is not quietly dropped.
    QTest::newRow("optional of wrong type") << "destination" << QJsonValue(12);
    // The id has to be a whole number: 7.5 is refused and not cut to 7.
    QTest::newRow("fractional id") << "id" << QJsonValue(7.5);
    QTest::newRow("open damage as text") << "has_open_damage" << QJsonValue("true");
  }
  void strictMembersFailTheEnvelope() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject json = tripJson();
    // Removed in every row and put back unless the row's value is undefined, which is how
    // "passengers missing" gets an object without the member.
    json.remove(key);
    if (!value.isUndefined()) json.insert(key, value);
    QVERIFY(!Trip::fromJson(json));
    QVERIFY(!TripsEnvelope::fromJson(tripsBody(json)));
    // The counter-check: the same wrapper with two sound trips decodes, so the failure above comes
    // from the changed member and not from the envelope.
    QVERIFY(TripsEnvelope::fromJson(tripsBody(tripJson())));
  }

  // Two service states, resolved and closed, share one label. A status outside the known spellings
  // is shown as it came, and "Open" with a capital is already such a case.
  void damageTexts_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("open") << "open"
                          << "Offen";
    QTest::newRow("in progress") << "in_progress"
                                 << "In Bearbeitung";
    QTest::newRow("resolved") << "resolved"
                              << "Erledigt";
    QTest::newRow("closed") << "closed"
                            << "Erledigt";
    QTest::newRow("unknown") << "repaired"
                             << "repaired";
    QTest::newRow("capital") << "Open"
                             << "Open";
  }
  void damageTexts() {
    QFETCH(QString, status);
    QFETCH(QString, label);
    QJsonObject json = damageJson();
    json.insert("status", status);
    const auto damage = TripDamage::fromJson(json);
    QVERIFY(damage);
    QCOMPARE(damage->statusText(), label);
  }

  void damageDescriptionAndPhoto() {
    TripDamage damage;
    damage.description = QStringLiteral("  \n ");
    // A description of blanks and line breaks counts as none, so no empty line needs to be shown
    // for it.
    QVERIFY(!damage.trimmedDescription());
    damage.description = QStringLiteral("  Delle ");
    QCOMPARE(damage.trimmedDescription(), QStringLiteral("Delle"));
    // Not set, set to a null string and set to blanks all mean no photo; a path with visible
    // characters is needed.
    QVERIFY(!damage.hasPhoto());
    damage.photoPath = QString();
    QVERIFY(!damage.hasPhoto());
    damage.photoPath = QStringLiteral("   ");
    QVERIFY(!damage.hasPhoto());
    damage.photoPath = QStringLiteral("damages/501.jpg");
    QVERIFY(damage.hasPhoto());

    QJsonObject json = damageJson();
    // Without updated_at the second damage cannot be decoded, and the sound first one does not
    // save the list.
    json.remove("updated_at");
    const QByteArray body =
        QJsonDocument(QJsonObject{{"damages", QJsonArray{damageJson(), json}}}).toJson();
    QVERIFY(!TripDamagesEnvelope::fromJson(body));
  }

  void plainFinishBodyHasExactlyThreeMembers() {
    TripFinishDraft draft;
    draft.endMileage = 12345;
    draft.fueled = true;
    // The draft has a damage type and description, yet the plain body leaves both out and states
    // that no damage was reported. Filling in these fields is therefore not enough to report
    // damage.
    draft.damageType = QStringLiteral("exterior");
    draft.damageDescription = QStringLiteral("egal");
    const QJsonObject body = draft.requestBody();
    QCOMPARE(body,
             (QJsonObject{{"end_mileage", 12345}, {"fueled", true}, {"damage_reported", false}}));
  }

  // Texts with a zone are converted to the zone passed in: 13:30 UTC in March becomes 14:30 in
  // Berlin, and 06:05 UTC in July becomes 08:05. Seconds and fractions are not shown. Text that
  // cannot be read as a date with a time comes back unchanged.
  void formatServerDateTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("local form") << "2025-03-05 14:30:00"
                                << "05.03.2025, 14:30";
    QTest::newRow("utc") << "2025-03-05T13:30:00Z"
                         << "05.03.2025, 14:30";
    // 14:30 at +01:00 is 13:30 UTC, so after conversion this row shows the same as the one above.
    QTest::newRow("fraction and offset") << "2025-03-05T14:30:00.250+01:00"
                                         << "05.03.2025, 14:30";
    QTest::newRow("six-digit fraction") << "2025-03-05T13:30:00.123456Z"
                                        << "05.03.2025, 14:30";
    QTest::newRow("summer time") << "2025-07-01T06:05:00Z"
                                 << "01.07.2025, 08:05";
    QTest::newRow("bare day") << "2025-03-05"
                              << "2025-03-05";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("german form") << "05.03.2025 14:30"
                                 << "05.03.2025 14:30";
    // February has no 30th. The text is shown as sent and not rolled over into March.
    QTest::newRow("invalid day") << "2025-02-30 10:00:00"
                                 << "2025-02-30 10:00:00";
  }
  void formatServerDateTime() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The leading :: is needed because the slot has the same name and would hide the free function
    // inside the class.
    QCOMPARE(::formatServerDateTime(text, berlin), shown);
  }

  // The zone-less form is wall-clock time wherever the machine is.
  void localFormIgnoresTheZone() {
    // With New York as the zone, 14:30 stays 14:30: a text without a zone is shown as written and
    // not converted.
    QCOMPARE(::formatServerDateTime("2025-03-05 14:30:00", QTimeZone("America/New_York")),
             QStringLiteral("05.03.2025, 14:30"));
  }

  void parseServerDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date
    // The instant shared by the readable rows: 08:15:30 UTC on 1 May, which is 10:15:30 in
    // Berlin's summer time. The zone-less rows therefore carry 10:15:30.
    const QDateTime utc(QDate(2024, 5, 1), QTime(8, 15, 30), QTimeZone::utc());
    // Blanks and a line break around the text are ignored, and the fraction counts: .250 adds 250
    // milliseconds to the instant.
    QTest::newRow("fraction with blanks") << "  2024-05-01T08:15:30.250Z \n" << utc.addMSecs(250);
    QTest::newRow("offset") << "2024-05-01T10:15:30+02:00" << utc;
    QTest::newRow("local") << "2024-05-01 10:15:30" << utc;
    QTest::newRow("local with T") << "2024-05-01T10:15:30" << utc;
    QTest::newRow("local six digits") << "2024-05-01 10:15:30.000000" << utc;
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("blanks") << "   " << QDateTime();
    // A day without a time gives no date here, in line with formatServerDateTime, which shows such
    // a text unchanged.
    QTest::newRow("bare day") << "2024-05-01" << QDateTime();
    QTest::newRow("german") << "01.05.2024 10:15" << QDateTime();
  }
  void parseServerDate() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = ::parseServerDate(text, berlin);
    // An invalid QDateTime in the row means that no result is expected, so its validity is
    // compared with the presence of a value.
    QCOMPARE(parsed.has_value(), expected.isValid());
    // Both sides are taken to UTC, so the instant is compared whatever zone the parsed value
    // carries.
    if (parsed) QCOMPARE(parsed->toUTC(), expected.toUTC());
    QVERIFY(!::parseServerDate(std::nullopt, berlin));
  }

  void trimmedNonEmpty() {
    QVERIFY(!::trimmedNonEmpty(std::nullopt));
    QVERIFY(!::trimmedNonEmpty(QStringLiteral(" \t\n")));
    // Absent, blank and null strings all give no value, so a caller has a single case to handle
    // for "nothing to show".
    QVERIFY(!::trimmedNonEmpty(QString()));
    QCOMPARE(::trimmedNonEmpty(QStringLiteral("\n Garching  ")), QStringLiteral("Garching"));
  }

  // ---- Recorded points and live trips ----------------------------------------------------

  void lenientNumbers_data() {
    QTest::addColumn<QJsonValue>("latitude");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("why");
    auto reads = [](const char *name, const QJsonValue &latitude, double expected) {
      QTest::newRow(name) << latitude << true << expected << QString();
    };
    auto fails = [](const char *name, const QJsonValue &latitude, const char *why) {
      // The 0.0 is filler: lenientNumbers compares the number only in rows that decode.
      QTest::newRow(name) << latitude << false << 0.0 << QString::fromUtf8(why);
    };
    reads("number", QJsonValue(12.5), 12.5);
    reads("text", QJsonValue("12.5"), 12.5);
    // Blanks and tabs around the number pass, but the line break further down does not, so this is
    // narrower than ordinary trimming.
    reads("text with blanks and tabs", QJsonValue(" \t12.5 "), 12.5);
    // The C reader's further forms pass, infinity and not-a-number among them: the point
    // decodes, and only its drawing leaves it out.
    reads("hexadecimal", QJsonValue("0x1p4"), 16);
    reads("exponent", QJsonValue("1.25e1"), 12.5);
    reads("not a number", QJsonValue("nan"), std::numeric_limits<double>::quiet_NaN());
    reads("infinity", QJsonValue("-inf"), -std::numeric_limits<double>::infinity());
    // Too large for a double, it becomes infinity and does not fail the point.
    reads("beyond a double", QJsonValue("1e400"), std::numeric_limits<double>::infinity());
    fails("comma", QJsonValue("12,5"), "Keine gültige Zahl.");
    fails("unit", QJsonValue("12.5 km"), "Keine gültige Zahl.");
    fails("empty", QJsonValue(""), "Keine gültige Zahl.");
    fails("line break", QJsonValue("12.5\n"), "Keine gültige Zahl.");
    // Null and absent give the same reason, since a latitude is required.
    fails("null", QJsonValue(QJsonValue::Null), "Pflichtwert fehlt.");
    fails("absent", QJsonValue(QJsonValue::Undefined), "Pflichtwert fehlt.");
    // A Boolean is neither a number nor a text, and the reason reported is that of the text form.
    fails("boolean", QJsonValue(true), "Text erwartet.");
  }
  void lenientNumbers() {
    QFETCH(QJsonValue, latitude);
    QFETCH(bool, decodes);
    QFETCH(double, expected);
    QFETCH(QString, why);
    // The sequence number is sent as text too, so each decoding row also checks that whole numbers
    // are read leniently.
    QJsonObject point{{"sequence_no", "17"}, {"longitude", 11.5}};
    if (!latitude.isUndefined()) point.insert("latitude", latitude);
    const QByteArray body =
        QJsonDocument(QJsonObject{{"points", QJsonArray{QJsonObject{{"sequence_no", 1},
                                                                    {"latitude", 48.1},
                                                                    {"longitude", 11.5}},
                                                        point}}})
            .toJson();
    const auto envelope = TripLocationsEnvelope::fromJson(body);
    QCOMPARE(bool(envelope), decodes);
    if (decodes) {
      // QCOMPARE takes two NaN values, or two equal infinities, as equal. A plain == would fail
      // the "not a number" row.
      QCOMPARE(envelope->points.at(1).latitude, expected);
      QCOMPARE(envelope->points.at(1).sequenceNo, 17);
    } else {
      QCOMPARE(envelope.error().debugDescription, why);
      // The path of the error ends in the member at fault, so a log shows which value was refused
      // and not merely that the answer was bad.
      QCOMPARE(envelope.error().codingPath.last(), QStringLiteral("latitude"));
    }
  }

  void optionalPointNumbers() {
    const auto point = TripLocationPoint::fromJson(QJsonObject{{"sequence_no", 3},
                                                               {"latitude", 48.1},
                                                               {"longitude", "11.5"},
                                                               {"speed_kmh", QJsonValue::Null},
                                                               {"accuracy_m", " 7.5"}});
    QVERIFY(point);
    // For an optional number null means no value, whereas a null latitude fails the point.
    QVERIFY(!point->speedKmh);
    QCOMPARE(point->accuracyM, 7.5);
    // The body has to be an object with the points in it: a bare array fails, and an empty body is
    // not taken as an empty list.
    QVERIFY(!TripLocationsEnvelope::fromJson("[]"));
    QVERIFY(!TripLocationsEnvelope::fromJson(""));
  }

  // Two points share number 1, b before d. Sorted by number they must keep that order, giving b,
  // d, c, a; an unstable sort could swap them and change the drawn track.
  void sortKeepsOrderOfEqualNumbers() {
    QList<TripLocationPoint> points;
    for (auto [sequence, uuid] : {std::pair{3, "a"}, {1, "b"}, {2, "c"}, {1, "d"}}) {
      TripLocationPoint point;
      point.sequenceNo = sequence;
      point.clientPointUUID = QString::fromLatin1(uuid);
      points << point;
    }
    sortTripLocationPoints(points);
    QStringList order;
    for (const auto &point : points)
      order << *point.clientPointUUID;
    QCOMPARE(order, (QStringList{"b", "d", "c", "a"}));
  }

  // The ids come as text in one place and as a number in another, and both forms must read. The
  // body has no count member, so the 2 is the number of trips listed.
  void liveTripsEnvelope() {
    const QByteArray body = R"({"live_trips": [
        {"trip_id": "5", "vehicle": {"id": 101, "name": null}, "status": "live",
         "location": {"latitude": "48.1", "longitude": 11.5, "age_seconds": 30}},
        {"trip_id": 6, "vehicle": {"id": "102", "license_plate": "M-TK 1008"}, "status": "waiting",
         "beacon": {"id": 3, "rssi": "-70"}}],
        "generated_at": "2025-03-05T10:00:00Z"})";
    const auto envelope = LiveTripsEnvelope::fromJson(body);
    QVERIFY(envelope);
    QCOMPARE(envelope->count, 2);
    QCOMPARE(envelope->liveTrips.at(0).tripID, 5);
    // A null name reads as an empty string and does not fail the vehicle.
    QCOMPARE(envelope->liveTrips.at(0).vehicle.name, QString());
    QCOMPARE(envelope->liveTrips.at(1).beacon->rssi, -70);
    QCOMPARE(envelope->liveTrips.at(0).liveStatus(), LiveTripStatus::live);

    QByteArray broken = body;
    // The pattern has to match the raw text above to the blank; if it did not, the body would stay
    // sound and the check below would fail.
    broken.replace(R"("trip_id": 6)", R"("trip_id": "abc")");
    QVERIFY(!LiveTripsEnvelope::fromJson(broken));
  }

  // With a usable position its age decides: up to 120 seconds is live, more or no age at all is
  // stale, even against the status sent. Without a usable position the service's word stands, and
  // a word it does not know gives unknown.
  void liveStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QJsonValue>("latitude");
    QTest::addColumn<QJsonValue>("longitude");
    QTest::addColumn<QJsonValue>("age");
    QTest::addColumn<int>("expected");
    const QJsonValue none(QJsonValue::Null);
    const int live = int(LiveTripStatus::live), stale = int(LiveTripStatus::stale),
              waiting = int(LiveTripStatus::waiting), unknown = int(LiveTripStatus::unknown);
    QTest::newRow("live 120 s") << "live" << QJsonValue(48.1) << QJsonValue(11.5) << QJsonValue(120)
                                << live;
    QTest::newRow("live 121 s") << "live" << QJsonValue(48.1) << QJsonValue(11.5) << QJsonValue(121)
                                << stale;
    QTest::newRow("stale but fresh")
        << "stale" << QJsonValue(48.1) << QJsonValue(11.5) << QJsonValue(5) << live;
    // An age of -1, as clocks that disagree can produce, is not above the limit and so counts as
    // fresh.
    QTest::newRow("negative age") << "live" << QJsonValue(48.1) << QJsonValue(11.5)
                                  << QJsonValue(-1) << live;
    QTest::newRow("waiting, no age")
        << "waiting" << QJsonValue(48.1) << QJsonValue(11.5) << none << stale;
    // A position of 0/0 that is 5 seconds old does not turn waiting into live, although
    // coordinate() accepts 0/0, as coordinateLimits shows.
    QTest::newRow("waiting at zero")
        << "waiting" << QJsonValue(0) << QJsonValue(0) << QJsonValue(5) << waiting;
    QTest::newRow("capitals") << "LIVE" << none << none << none << unknown;
    // 91.5 is a readable number but no latitude. The position drops out, so the age of 500 seconds
    // is not looked at and the status stays live instead of turning stale.
    QTest::newRow("latitude beyond 90")
        << "live" << QJsonValue("91.5") << QJsonValue(11.5) << QJsonValue(500) << live;
    // A latitude that reads as no number is no usable position either.
    QTest::newRow("waiting, latitude nan")
        << "waiting" << QJsonValue("nan") << QJsonValue(11.5) << QJsonValue(5) << waiting;
    QTest::newRow("stale, longitude infinite")
        << "stale" << QJsonValue(48.1) << QJsonValue("inf") << QJsonValue(5) << stale;
  }
  void liveStatus() {
    QFETCH(QString, status);
    QFETCH(QJsonValue, latitude);
    QFETCH(QJsonValue, longitude);
    QFETCH(QJsonValue, age);
    QFETCH(int, expected);
    // Rows without a position send null for all three members; the location and the trip must
    // still decode.
    const auto trip = LiveTrip::fromJson(QJsonObject{
        {"trip_id", 1},
        {"vehicle", QJsonObject{{"id", 1}}},
        {"status", status},
        {"location",
         QJsonObject{{"latitude", latitude}, {"longitude", longitude}, {"age_seconds", age}}}});
    QVERIFY(trip);
    QCOMPARE(int(trip->liveStatus()), expected);
  }

  void coordinateLimits() {
    LiveTripLocation location;
    // The limits themselves belong to the range: 90 and -180 are accepted, while 90.0001 is
    // already outside.
    location.latitude = 90;
    location.longitude = -180;
    QVERIFY(location.coordinate());
    location.latitude = 90.0001;
    QVERIFY(!location.coordinate());
    location.latitude = 0;
    location.longitude = 0;
    QVERIFY(location.coordinate());
    // A latitude sent as the text nan parses but gives no coordinate; speed and accuracy read
    // as sent, for their texts to leave out.
    const auto sent = LiveTripLocation::fromJson(QJsonObject{{"latitude", "nan"},
                                                             {"longitude", 11.5},
                                                             {"speed_kmh", "inf"},
                                                             {"accuracy_m", "1e400"},
                                                             {"age_seconds", 5}});
    QVERIFY(sent);
    // An unset latitude would give no coordinate either, so the test first makes sure that a value
    // is there and that it is NaN.
    QVERIFY(sent->latitude && std::isnan(*sent->latitude));
    QVERIFY(!sent->coordinate());
    QCOMPARE(sent->speedKmh, std::numeric_limits<double>::infinity());
    QCOMPARE(sent->accuracyM, std::numeric_limits<double>::infinity());
  }

  // Such texts no longer fail the whole answer: every trip is listed.
  void liveTripsWithUnplaceablePositions() {
    // The first trip has a position that cannot be placed, the second a sound one with an unusable
    // speed. Both stay in the list, and the odd speed does not cost the second trip its
    // coordinate.
    const QByteArray body = R"({"live_trips": [
        {"trip_id": 5, "vehicle": {"id": 101}, "status": "live",
         "location": {"latitude": "nan", "longitude": "-inf", "speed_kmh": "1e400"}},
        {"trip_id": 6, "vehicle": {"id": 102}, "status": "live",
         "location": {"latitude": 48.1, "longitude": 11.5, "speed_kmh": "nan"}}]})";
    const auto envelope = LiveTripsEnvelope::fromJson(body);
    QVERIFY(envelope);
    QCOMPARE(envelope->liveTrips.size(), 2);
    QCOMPARE(envelope->count, 2);
    QVERIFY(!envelope->liveTrips.at(0).location->coordinate());
    QVERIFY(envelope->liveTrips.at(1).location->coordinate());
    // The speed is kept as NaN, so code that shows it has to test for a finite number and not just
    // for a value being present.
    QVERIFY(std::isnan(*envelope->liveTrips.at(1).location->speedKmh));
  }
};

// The decoding needs no window, so a core application is enough.
QTEST_GUILESS_MAIN(TripRecordsTest)
#include "tst_triprecords.moc"
