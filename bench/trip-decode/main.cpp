// Decodes a 20 000-trip list answer (a year of a fleet's logbook) into Trip records and times it
// against Python's json.loads on the same bytes, in the same run, so the ratio holds on a noisy
// machine. Before timing, the direct decoding is held to the document path (QJsonDocument, then
// Trip::fromJson on every element) on the answer, on the demo trips and on mutations of both,
// so a faster but wrong decoder cannot pass.
#include "bench/common/pythonpeer.h"
#include "dovid/tripdata/trip.h"
#include "platform/strictjson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTrips = 20000;
constexpr int kRounds = 21;
constexpr int kMutations = 300;

QByteArray makeAnswer() {
  const char *drivers[] = {"Anna Müller",   "Jonas Becker",   "Lea Schröder", "Mehmet Yılmaz",
                           "Sophie Wagner", "Lukas Hoffmann", "Marie Schäfer"};
  const char *places[] = {"Betriebshof Moosach, Dachauer Straße 412, 80993 München",
                          "Rathausplatz 1, 85521 Ottobrunn",
                          "Nordallee 25, 85356 München-Flughafen",
                          "Landsberger Straße 486, 81241 München",
                          "Lichtenbergstraße 8, 85748 Garching bei München",
                          "Marienplatz 8, 80331 München"};
  const char *purposes[] = {"Dienstfahrt", "Privatfahrt", "Arbeitsweg"};
  const char *tripPurposes[] = {"Kundentermin", "Materiallieferung", "Baustelle", "Werkstatt"};
  QJsonArray trips;
  for (int i = 0; i < kTrips; ++i) {
    const int vehicle = i % 40;
    const qint64 start = 20000 + qint64(i) * 37;
    const bool running = i < 12;
    const QDateTime startedAt =
        QDateTime(QDate(2025, 12, 31), QTime(18, 0), Qt::UTC).addSecs(-qint64(i) * 1571);
    QJsonObject trip{
        {"id", 500000 - i},
        {"vehicle_id", 100 + vehicle},
        {"driver_name", QString::fromUtf8(drivers[i % 7])},
        {"start_mileage", start},
        {"end_mileage", running ? QJsonValue(QJsonValue::Null) : QJsonValue(start + 12 + i % 90)},
        {"start_location", QString::fromUtf8(places[i % 6])},
        {"destination", QString::fromUtf8(places[(i + 2) % 6])},
        {"stopover", i % 5 ? QJsonValue(QJsonValue::Null) : QJsonValue("Freising")},
        {"purpose", QString::fromUtf8(purposes[i % 3])},
        {"passengers", i % 3},
        {"started_at", startedAt.toString(Qt::ISODateWithMs)},
        {"finished_at",
         running ? QJsonValue(QJsonValue::Null)
                 : QJsonValue(startedAt.addSecs(1800 + i % 3600).toString(Qt::ISODateWithMs))},
        {"damage_reported", i % 97 == 0},
        {"has_open_damage", i % 97 == 0 ? QJsonValue(i % 2 == 0) : QJsonValue(QJsonValue::Null)},
        {"vehicle_name", QStringLiteral("Volkswagen Crafter %1").arg(vehicle)},
        {"license_plate", QStringLiteral("M-TK %1").arg(1000 + vehicle)},
        {"trip_purpose", QString::fromUtf8(tripPurposes[i % 4])},
        {"end_location", running ? QJsonValue(QJsonValue::Null)
                                 : QJsonValue(QString::fromUtf8(places[(i + 2) % 6]))},
        {"exported_at",
         i > 15000 ? QJsonValue("2025-02-01T09:00:00.000Z") : QJsonValue(QJsonValue::Null)},
    };
    trips.append(trip);
  }
  return QJsonDocument(QJsonObject{{"trips", trips}}).toJson(QJsonDocument::Compact);
}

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

// True when the direct decoding returns nothing but the reference's own list for `body`, and
// fromJson succeeds exactly where the reference does.
bool agrees(const QByteArray &body) {
  const auto reference = throughDocument(body);
  const auto decoded = TripsEnvelope::fromJson(body);
  if (reference.has_value() != decoded.has_value()) return false;
  if (reference && reference->trips != decoded->trips) return false;
  const auto fast = TripsEnvelope::fastPath(body);
  return !fast || (reference && fast->trips == reference->trips);
}

// Small random edits: a value replaced, a span repeated, bytes removed or a fragment inserted.
QByteArray mutated(QByteArray body, QRandomGenerator &random) {
  const QList<QByteArray> fragments = {
      "\"", "\\", "{",    "}",    "[",     "]",    ",",     ":",    ".",          "-",
      "e",  "0",  "null", "true", "1e400", "110.", "\\x41", "\xC3", "\"\\ud800\""};
  const int edits = 1 + random.bounded(3);
  for (int edit = 0; edit < edits; ++edit) {
    const qsizetype at = random.bounded(body.size() + 1);
    switch (random.bounded(3)) {
    case 0:
      body.insert(random.bounded(body.size() + 1), body.mid(at, random.bounded(60)));
      break;
    case 1:
      body.remove(at, 1 + random.bounded(4));
      break;
    default:
      body.insert(at, fragments[random.bounded(fragments.size())]);
      break;
    }
  }
  return body;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QByteArray answer = makeAnswer();

  QTemporaryFile file;
  if (!file.open() || file.write(answer) != answer.size() || !file.flush()) {
    std::fprintf(stderr, "trip-decode: cannot write the answer\n");
    return 1;
  }

  // The direct decoding must take the answer itself and agree with the document path there,
  // on the demo trips and on mutations of both.
  QFile demoFile(QStringLiteral(TELMOKAR_DEMO_TRIPS));
  if (!demoFile.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "trip-decode: cannot read the demo trips\n");
    return 1;
  }
  const QByteArray demo = demoFile.readAll();
  if (!TripsEnvelope::fastPath(answer) || !TripsEnvelope::fastPath(demo) || !agrees(answer) ||
      !agrees(demo)) {
    std::fprintf(stderr, "trip-decode: the direct decoding disagrees with the document path\n");
    return 1;
  }
  // Mutations of a slice of the answer (the whole answer would take minutes) and of the demo.
  const QByteArray slice =
      "{\"trips\":[" + answer.mid(10, answer.indexOf("},{", 40000) + 1 - 10) + "]}";
  QRandomGenerator random(20261217);
  int sliceDirect = 0;
  for (int i = 0; i < kMutations; ++i) {
    const QByteArray body = mutated(i % 2 ? slice : demo, random);
    if (!agrees(body)) {
      std::fprintf(stderr, "trip-decode: disagreement on mutation %d\n", i);
      return 1;
    }
    sliceDirect += TripsEnvelope::fastPath(body).has_value();
  }

  const auto ourRound = [&]() -> std::optional<double> {
    QElapsedTimer timer;
    timer.start();
    const auto decoded = TripsEnvelope::fromJson(answer);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!decoded || decoded->trips.size() != kTrips) return std::nullopt;
    return ms;
  };
  const QString setup = bench::jsonLoadsSetup(QStringLiteral("trips"));
  const auto times = bench::alternate(
      "trip-decode", setup, {file.fileName(), QString::number(kTrips)}, kRounds, ourRound);
  if (!times) return 1;

  std::printf("agreement: answer, demo trips and %d mutations (%d taken directly)\n", kMutations,
              sliceDirect);
  std::printf("answer: %d trips, %lld bytes; %d alternating rounds per side after a warm-up\n",
              kTrips, static_cast<long long>(answer.size()), times->rounds);
  bench::printDecodeVerdict("trip-decode", "TripsEnvelope::fromJson", *times);
  return 0;
}
