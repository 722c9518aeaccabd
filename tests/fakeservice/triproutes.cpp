// Trips: the list (also by vehicle and period), finishing with and without a damage report,
// deleting, a trip's damage reports and the recorded GPS points.
#include "accounts.h"
#include "routes.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace fake {
namespace {

// Area of the service state that holds the trips, and the recorded points a test may have put in
// place.
const QString kArea = QStringLiteral("trips");
// Trip times are kept as local time in this form. The same text is parsed back in
// recordedPoints(), and its first ten characters serve as the day in the list filter, so writers
// and readers have to agree on it.
const QString kServerForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString nowText() {
  return QDateTime::currentDateTime().toString(kServerForm);
}

// "now-42m" and "day-3 08:15:00" in the seed become times around the moment the fake reads
// them, so the demo always shows a few recent weeks and trips that run right now.
std::optional<QString> resolvedTime(const QString &text) {
  // Both patterns are anchored, so only a text that is a placeholder from end to end is replaced.
  // A real time matches neither and gives nullopt, as does the empty text of a trip that has no
  // end yet.
  static const QRegularExpression minutesAgo(QStringLiteral("^now-(\\d+)m$"));
  static const QRegularExpression dayAt(QStringLiteral("^day-(\\d+) (\\d\\d:\\d\\d:\\d\\d)$"));
  if (const auto match = minutesAgo.match(text); match.hasMatch())
    return QDateTime::currentDateTime()
        .addSecs(-60 * match.captured(1).toLongLong())
        .toString(kServerForm);
  // Only the day is relative here, the time of day is copied: read on the 10th, "day-3 08:15:00"
  // becomes the 7th at 08:15:00. The ISO date plus a blank gives the same form as kServerForm.
  if (const auto match = dayAt.match(text); match.hasMatch())
    return QDate::currentDate().addDays(-match.captured(1).toLongLong()).toString(Qt::ISODate) +
           QLatin1Char(' ') + match.captured(2);
  return std::nullopt;
}

// Replaces the placeholders in the named list and writes the list back, so a placeholder is
// resolved once and then stays fixed. With "now-42m" first read at 10:00:00 the trip starts at
// 09:18:00, and a read at 10:05:00 still finds 09:18:00.
QJsonArray resolved(Service &service, const QString &name, const QStringList &timeKeys) {
  QJsonArray array = service.state(kArea).value(name).toArray();
  bool changed = false;
  for (qsizetype i = 0; i < array.size(); ++i) {
    // The object is a copy of the array's element, hence the write back into the array at the end
    // of the round.
    QJsonObject object = array.at(i).toObject();
    for (const QString &key : timeKeys) {
      if (const auto time = resolvedTime(object.value(key).toString())) {
        object.insert(key, *time);
        changed = true;
      }
    }
    array[i] = object;
  }
  // Without this the next read would resolve the placeholders against a later clock and the trip's
  // times would drift.
  if (changed) service.state(kArea).insert(name, array);
  return array;
}

// Read trips through this function, not from the state directly: later code parses and compares
// the times and needs them resolved.
QJsonArray trips(Service &service) {
  return resolved(service, QStringLiteral("trips"),
                  {QStringLiteral("started_at"), QStringLiteral("finished_at")});
}

// Damage reports live with the damage routes, so that the damages page sees the ones a
// finished trip reported.
const QString kDamageArea = QStringLiteral("damages");

QJsonArray damages(Service &service) {
  return service.state(kDamageArea).value(QStringLiteral("damages")).toArray();
}

void storeDamages(Service &service, const QJsonArray &array) {
  service.state(kDamageArea).insert(QStringLiteral("damages"), array);
}

void store(Service &service, const QString &name, const QJsonArray &array) {
  service.state(kArea).insert(name, array);
}

// Position of the first record with this id, or -1. A record without a whole-number id reads as id
// 0.
qsizetype indexOf(const QJsonArray &array, qint64 id) {
  for (qsizetype i = 0; i < array.size(); ++i)
    if (array.at(i)[QStringLiteral("id")].toInteger() == id) return i;
  return -1;
}

// The public form of a trip: without the seed's route and progress.
QJsonObject published(QJsonObject trip) {
  // The trip came in by value, so the stored one keeps its route, which the locations route needs
  // for computing the points.
  trip.remove(QStringLiteral("route"));
  trip.remove(QStringLiteral("route_progress"));
  trip.remove(QStringLiteral("route_minutes"));
  return trip;
}

QJsonObject publishedDamage(QJsonObject damage) {
  damage.remove(QStringLiteral("photo_file"));
  return damage;
}

struct Part {
  // Empty for a plain form field, whose part header names no file.
  QString fileName;
  QByteArray content;
};

// The parts of a multipart/form-data body: name -> (file name, bytes).
QHash<QString, Part> multipartParts(const Request &request) {
  QHash<QString, Part> parts;
  const QByteArray type = request.header("content-type");
  const qsizetype at = type.indexOf("boundary=");
  if (!type.startsWith("multipart/form-data") || at < 0) return parts;
  // The 9 is the length of "boundary=". Everything after it counts as the boundary, so it has to
  // be the last parameter of the header and stand without quotes.
  const QByteArray delimiter = "--" + type.mid(at + 9);
  qsizetype pos = request.body.indexOf(delimiter);
  while (pos >= 0) {
    pos += delimiter.size();
    // Two dashes behind the delimiter mark the end of the body; otherwise the two bytes skipped
    // next are the line break before the part's header.
    if (request.body.mid(pos, 2) == "--") break;
    pos += 2;
    const qsizetype headerEnd = request.body.indexOf("\r\n\r\n", pos);
    const qsizetype next = request.body.indexOf("\r\n" + delimiter, headerEnd);
    // A truncated body ends the walk here; the parts read so far are still returned.
    if (headerEnd < 0 || next < 0) break;
    const QString headers = QString::fromUtf8(request.body.mid(pos, headerEnd - pos));
    static const QRegularExpression nameRe(QStringLiteral("name=\"([^\"]*)\""));
    static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
    // A repeated name replaces the earlier part, so the last one wins.
    parts.insert(
        nameRe.match(headers).captured(1),
        {fileRe.match(headers).captured(1), request.body.mid(headerEnd + 4, next - headerEnd - 4)});
    // Skips the CRLF that belongs to the delimiter, so that the position is on its dashes again,
    // as at the start of the loop.
    pos = next + 2;
  }
  return parts;
}

// Great-circle distance by the haversine formula, with the angles in degrees. 0.001 degrees of
// latitude come out as about 111 m.
double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double radius = 6371000.0;
  constexpr double rad = M_PI / 180.0;
  const double a =
      std::pow(std::sin((lat2 - lat1) * rad / 2), 2) +
      std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::pow(std::sin((lon2 - lon1) * rad / 2), 2);
  return 2 * radius * std::asin(std::sqrt(a));
}

// The GPS points of a seeded route: a point about every 120 m along the waypoints, timed
// evenly from the start to the end (a running trip: to now, over the part already driven).
QJsonArray recordedPoints(const QJsonObject &trip) {
  const QJsonArray route = trip.value(QStringLiteral("route")).toArray();
  // A single waypoint makes no leg to drive along, so the trip has no points.
  if (route.size() < 2) return {};
  const QDateTime start =
      QDateTime::fromString(trip.value(QStringLiteral("started_at")).toString(), kServerForm);
  QList<std::pair<double, double>> points;
  for (qsizetype i = 1; i < route.size(); ++i) {
    const double lat1 = route.at(i - 1)[0].toDouble(), lon1 = route.at(i - 1)[1].toDouble();
    const double lat2 = route.at(i)[0].toDouble(), lon2 = route.at(i)[1].toDouble();
    // The division is cut to a whole number, so a leg of 500 m gets 4 steps of 125 m. At least one
    // step keeps the start of a leg shorter than 120 m in the track.
    const int steps = std::max(1, int(distanceMetres(lat1, lon1, lat2, lon2) / 120));
    // Stops short of the leg's end, because that waypoint is the start of the next leg and would
    // otherwise appear twice. The last waypoint is appended after the loop.
    for (int s = 0; s < steps; ++s)
      points.append({lat1 + (lat2 - lat1) * s / steps, lon1 + (lon2 - lon1) * s / steps});
  }
  points.append({route.last()[0].toDouble(), route.last()[1].toDouble()});

  const bool running = trip.value(QStringLiteral("finished_at")).toString().isEmpty();
  // The newest point of a running trip lies 20 seconds back, like a position that has just been
  // sent.
  QDateTime end = running ? QDateTime::currentDateTime().addSecs(-20)
                          : QDateTime::fromString(
                                trip.value(QStringLiteral("finished_at")).toString(), kServerForm);
  if (running) {
    // A running trip without a stored progress counts as fully driven. A planned time overrides
    // the stored value: with 60 minutes planned and 15 gone the share is 900 / 3600 = 0.25. After
    // 90 minutes it stays at 0.98, so the vehicle does not arrive before the trip is finished.
    double progress = trip.value(QStringLiteral("route_progress")).toDouble(1.0);
    // With a planned driving time the vehicle moves on along its route as the clock runs.
    if (const double minutes = trip.value(QStringLiteral("route_minutes")).toDouble(); minutes > 0)
      progress = std::clamp(double(start.secsTo(QDateTime::currentDateTime())) / (minutes * 60),
                            0.02, 0.98);
    // Keeps the first part of the track, of 50 points at 0.25 the first 12, but no fewer than two,
    // which the timing and speed below need.
    points = points.mid(0, std::max<qsizetype>(2, qsizetype(points.size() * progress)));
  }
  // Also covers a trip that started less than 20 seconds ago, whose end would lie before its
  // start. From here on the span is positive and can be divided by.
  if (!start.isValid() || !end.isValid() || end <= start) return {};
  const qint64 span = start.msecsTo(end);
  QJsonArray answer;
  const qint64 tripID = trip.value(QStringLiteral("id")).toInteger();
  for (qsizetype i = 0; i < points.size(); ++i) {
    // The time is spread by index, not by distance, so the first point falls on the start and the
    // last one on the end.
    const QDateTime at = start.addMSecs(span * i / std::max<qsizetype>(1, points.size() - 1));
    double speed = 0;
    if (i > 0) {
      const double metres = distanceMetres(points[i - 1].first, points[i - 1].second,
                                           points[i].first, points[i].second);
      // Metres over the seconds between two points, turned into km/h. Over 600 s with 51 points
      // each gap lasts 12 s, so 120 m give 10 m/s or 36 km/h. The first point has no predecessor
      // and keeps speed 0.
      speed = metres / (double(span) / 1000.0 / (points.size() - 1)) * 3.6;
    }
    // The UUID is derived from the trip id and the index, so asking again yields the same UUID for
    // the same point. The time goes out in UTC, unlike the local times of the trip. The accuracy
    // follows a fixed pattern between 4 and 12 m: 4, 11, 9 and so on.
    answer.append(
        QJsonObject{{QStringLiteral("client_point_uuid"),
                     QUuid::createUuidV5(QUuid(), QStringLiteral("%1-%2").arg(tripID).arg(i))
                         .toString(QUuid::WithoutBraces)},
                    {QStringLiteral("sequence_no"), i + 1},
                    {QStringLiteral("latitude"), std::round(points[i].first * 1e6) / 1e6},
                    {QStringLiteral("longitude"), std::round(points[i].second * 1e6) / 1e6},
                    {QStringLiteral("recorded_at"), at.toUTC().toString(Qt::ISODateWithMs)},
                    {QStringLiteral("speed_kmh"), std::round(speed * 10) / 10},
                    {QStringLiteral("accuracy_m"), 4 + (i * 7) % 9}});
  }
  return answer;
}

Response notFound() {
  return Response::error(404, QStringLiteral("Fahrt nicht gefunden."));
}

// The end of a running trip; a damage report goes along when `damage` is set.
Response finish(Service &service, qint64 id, const QJsonValue &endMileage, bool fueled,
                std::optional<QJsonObject> damage, const QByteArray &photo) {
  // All checks come before the first change, so a refused request leaves the trip, the damages and
  // the vehicle as they were.
  QJsonArray list = trips(service);
  const qsizetype index = indexOf(list, id);
  if (index < 0) return notFound();
  QJsonObject trip = list.at(index).toObject();
  if (!trip.value(QStringLiteral("finished_at")).toString().isEmpty())
    return Response::error(409, QStringLiteral("Die Fahrt ist bereits beendet."));
  const qint64 start = trip.value(QStringLiteral("start_mileage")).toInteger();
  // A missing or non-numeric value is not a double and ends here too, as does 1200.5. Callers can
  // therefore pass on whatever they found.
  if (!endMileage.isDouble() || endMileage.toDouble() != std::floor(endMileage.toDouble()))
    return Response::error(422, QStringLiteral("Der Kilometerstand fehlt."));
  const qint64 end = endMileage.toInteger();
  // Equal readings are allowed: a trip from 1200 to 1200 passes, 1199 is refused.
  if (end < start)
    return Response::error(
        422, QStringLiteral("Der Endkilometerstand liegt unter dem Startkilometerstand."));
  trip.insert(QStringLiteral("end_mileage"), end);
  // Set before the damage report is built, since the report copies the trip's finish time.
  trip.insert(QStringLiteral("finished_at"), nowText());
  trip.insert(QStringLiteral("fueled"), fueled);
  if (!trip.value(QStringLiteral("destination")).toString().isEmpty())
    trip.insert(QStringLiteral("end_location"), trip.value(QStringLiteral("destination")));
  if (damage) {
    QJsonArray reports = damages(service);
    // Ids start above 500: the first report gets 501, and with 507 as the highest the next is 508.
    qint64 damageID = 500;
    for (const QJsonValue &value : reports)
      damageID = std::max(damageID, value[QStringLiteral("id")].toInteger());
    ++damageID;
    damage->insert(QStringLiteral("id"), damageID);
    damage->insert(QStringLiteral("trip_id"), id);
    damage->insert(QStringLiteral("status"), QStringLiteral("open"));
    damage->insert(QStringLiteral("reported_by"), trip.value(QStringLiteral("driver_name")));
    damage->insert(QStringLiteral("created_at"), nowText());
    damage->insert(QStringLiteral("updated_at"), nowText());
    if (!photo.isEmpty()) {
      // JSON holds no raw bytes, so the photo is kept as base64 text under the damage id, apart
      // from the report, which carries just a path.
      damage->insert(QStringLiteral("photo_path"), QStringLiteral("damages/%1").arg(damageID));
      QJsonObject photos = service.state(kDamageArea).value(QStringLiteral("photos")).toObject();
      photos.insert(QString::number(damageID), QString::fromLatin1(photo.toBase64()));
      service.state(kDamageArea).insert(QStringLiteral("photos"), photos);
    }
    // The damages page lists a report with its trip and vehicle.
    for (const QString &key :
         {QStringLiteral("vehicle_id"), QStringLiteral("vehicle_name"),
          QStringLiteral("license_plate"), QStringLiteral("driver_name"),
          QStringLiteral("start_location"), QStringLiteral("destination"),
          QStringLiteral("purpose"), QStringLiteral("started_at"), QStringLiteral("finished_at")})
      damage->insert(key, trip.value(key));
    reports.append(*damage);
    storeDamages(service, reports);
    trip.insert(QStringLiteral("damage_reported"), true);
    trip.insert(QStringLiteral("has_open_damage"), true);
  }
  // The trip is written back only now, so that the two damage flags are stored along with its end.
  list[index] = trip;
  store(service, QStringLiteral("trips"), list);

  // The vehicle's odometer follows the trip.
  QJsonObject &vehicles = service.state(QStringLiteral("vehicles"));
  QJsonArray fleet = vehicles.value(QStringLiteral("vehicles")).toArray();
  const qsizetype at = indexOf(fleet, trip.value(QStringLiteral("vehicle_id")).toInteger());
  if (at >= 0) {
    QJsonObject vehicle = fleet.at(at).toObject();
    // The reading only ever goes up: a vehicle at 50000 stays there when a trip ends at 49000. A
    // trip whose vehicle is not in the fleet still finishes.
    if (vehicle.value(QStringLiteral("current_mileage")).toInteger() < end)
      vehicle.insert(QStringLiteral("current_mileage"), end);
    fleet[at] = vehicle;
    vehicles.insert(QStringLiteral("vehicles"), fleet);
  }
  return Response::json(200,
                        QJsonObject{{QStringLiteral("message"), QStringLiteral("Fahrt beendet.")}});
}

} // namespace

// Gives code outside this namespace the trips with their placeholder times already resolved.
QJsonArray seededTrips(Service &service) {
  return trips(service);
}

QJsonArray recordedTripPoints(const QJsonObject &trip) {
  return recordedPoints(trip);
}

// The handlers keep a reference to the service, so it has to outlive them. They check the account
// before they touch any state.
void registerTripRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/trips"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QString vehicle = request.query.queryItemValue(QStringLiteral("vehicle_id"));
    const QString from = request.query.queryItemValue(QStringLiteral("from"));
    const QString to = request.query.queryItemValue(QStringLiteral("to"));
    QJsonArray answer;
    for (const QJsonValue &value : trips(s)) {
      const QJsonObject trip = value.toObject();
      if (!vehicle.isEmpty() &&
          trip.value(QStringLiteral("vehicle_id")).toInteger() != vehicle.toLongLong())
        continue;
      // The first ten characters are the ISO day, which sorts as text just as it does as a date.
      // Both ends of the period are included.
      const QString day = trip.value(QStringLiteral("started_at")).toString().left(10);
      if (!from.isEmpty() && day < from) continue;
      if (!to.isEmpty() && day > to) continue;
      answer.append(published(trip));
    }
    return Response::json(200, QJsonObject{{QStringLiteral("trips"), answer}});
  });

  s.route("DELETE", QStringLiteral("/api/trips/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    QJsonArray list = trips(s);
    const qsizetype index = indexOf(list, id);
    if (index < 0) return notFound();
    list.removeAt(index);
    store(s, QStringLiteral("trips"), list);
    QJsonArray kept;
    for (const QJsonValue &value : damages(s))
      if (value[QStringLiteral("trip_id")].toInteger() != id) kept.append(value);
    store(s, QStringLiteral("damages"), kept);
    return Response::json(
        200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Fahrt gelöscht.")}});
  });

  s.route("POST", QStringLiteral("/api/trips/(\\d+)/finish"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QJsonObject body = request.json();
    // An absent "fueled" counts as false; an absent mileage is left for finish() to refuse.
    return finish(s, request.captures.value(0).toLongLong(),
                  body.value(QStringLiteral("end_mileage")),
                  body.value(QStringLiteral("fueled")).toBool(), std::nullopt, {});
  });

  s.route(
      "POST", QStringLiteral("/api/trips/(\\d+)/finish-with-damage"), [&s](const Request &request) {
        if (!fleetAccount(s, request)) return unauthorized();
        const qint64 id = request.captures.value(0).toLongLong();
        // A multipart form must bring a photo; the JSON form below reports a damage without one
        // and must name its type.
        if (request.header("content-type").startsWith("multipart/form-data")) {
          const auto parts = multipartParts(request);
          const QByteArray photo = parts.value(QStringLiteral("photo")).content;
          if (photo.isEmpty())
            return Response::error(422, QStringLiteral("Das Schadenfoto fehlt."));
          const QString mileage =
              QString::fromUtf8(parts.value(QStringLiteral("end_mileage")).content);
          bool ok = false;
          // Form fields are text. If this is no whole number, a null value goes to finish(), which
          // answers it like a missing mileage. In this form only "1" means fueled.
          const qint64 end = mileage.toLongLong(&ok);
          return finish(
              s, id, ok ? QJsonValue(end) : QJsonValue(),
              parts.value(QStringLiteral("fueled")).content == "1",
              QJsonObject{
                  {QStringLiteral("damage_type"),
                   QString::fromUtf8(parts.value(QStringLiteral("damage_type")).content)},
                  {QStringLiteral("description"),
                   QString::fromUtf8(parts.value(QStringLiteral("damage_description")).content)}},
              photo);
        }
        const QJsonObject body = request.json();
        const QString type = body.value(QStringLiteral("damage_type")).toString();
        if (type.isEmpty()) return Response::error(422, QStringLiteral("Die Schadenart fehlt."));
        return finish(s, id, body.value(QStringLiteral("end_mileage")),
                      body.value(QStringLiteral("fueled")).toBool(),
                      QJsonObject{{QStringLiteral("damage_type"), type},
                                  {QStringLiteral("description"),
                                   body.value(QStringLiteral("damage_description"))}},
                      {});
      });

  s.route("GET", QStringLiteral("/api/trips/(\\d+)/damages"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    // Tells an unknown trip, which is a 404, from a trip without damages, which gets an empty
    // list.
    if (indexOf(trips(s), id) < 0) return notFound();
    QJsonArray answer;
    for (const QJsonValue &value : damages(s))
      if (value[QStringLiteral("trip_id")].toInteger() == id)
        answer.append(publishedDamage(value.toObject()));
    return Response::json(200, QJsonObject{{QStringLiteral("damages"), answer}});
  });

  s.route("GET", QStringLiteral("/api/trips/(\\d+)/locations"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QString id = request.captures.value(0);
    // Points a test put in place win over the seeded route.
    const QJsonObject stored = s.state(kArea).value(QStringLiteral("locations")).toObject();
    // Keyed by the id as text, and looked up before the trip itself, so stored points are served
    // even for an id that is not in the trip list.
    if (stored.contains(id))
      return Response::json(200, QJsonObject{{QStringLiteral("points"), stored.value(id)}});
    const QJsonArray list = trips(s);
    const qsizetype index = indexOf(list, id.toLongLong());
    if (index < 0) return notFound();
    return Response::json(
        200, QJsonObject{{QStringLiteral("points"), recordedPoints(list.at(index).toObject())}});
  });
}

} // namespace fake
