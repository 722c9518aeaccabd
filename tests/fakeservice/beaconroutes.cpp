// The account's registered beacons: vehicle beacons and tool beacons in one list. A vehicle
// has at most one active vehicle beacon; a second is refused with 409.
#include "accounts.h"
#include "routes.h"

#include <QJsonArray>

namespace fake {
namespace {

const QString kArea = QStringLiteral("beacons");

// The seed names the fleet's proximity UUID "$FLEET_UUID": the build decides its value.
QJsonArray beacons(Service &service) {
  // A copy of the stored list. Handlers that change it must pass it to store, or the change is
  // lost.
  QJsonArray list = service.state(kArea).value(QStringLiteral("beacons")).toArray();
  for (qsizetype i = 0; i < list.size(); ++i) {
    QJsonObject beacon = list.at(i).toObject();
    if (beacon.value(QStringLiteral("beacon_uuid")).toString() == QLatin1String("$FLEET_UUID")) {
      // The replacement happens in the copy. The state keeps the placeholder until a handler
      // stores a list it got from here.
      beacon.insert(QStringLiteral("beacon_uuid"),
                    QStringLiteral(TELMOKAR_FLEET_BEACON_UUID).toLower());
      list[i] = beacon;
    }
  }
  return list;
}

void store(Service &service, const QJsonArray &list) {
  service.state(kArea).insert(QStringLiteral("beacons"), list);
}

// An empty object means that no vehicle has this id.
QJsonObject vehicleOf(Service &service, qint64 id) {
  const QJsonArray fleet =
      service.state(QStringLiteral("vehicles")).value(QStringLiteral("vehicles")).toArray();
  for (const QJsonValue &vehicle : fleet)
    if (vehicle[QStringLiteral("id")].toInteger() == id) return vehicle.toObject();
  return {};
}

// The flag comes in two forms: new beacons get the number 1, while a PUT stores whatever the
// client sent, such as true or false. A missing or null flag reads as 0 and counts as inactive.
bool isActive(const QJsonValue &beacon) {
  const QJsonValue active = beacon[QStringLiteral("active")];
  return active.isBool() ? active.toBool() : active.toInteger() != 0;
}

// Another active vehicle beacon of the same vehicle, apart from `exceptID`.
bool vehicleHasActiveBeacon(const QJsonArray &list, qint64 vehicleID, qint64 exceptID) {
  // All conditions must hold for the same beacon, so tool beacons and inactive ones do not block a
  // vehicle.
  for (const QJsonValue &beacon : list)
    if (beacon[QStringLiteral("id")].toInteger() != exceptID &&
        beacon[QStringLiteral("beacon_type")].toString() == QLatin1String("vehicle") &&
        isActive(beacon) && beacon[QStringLiteral("vehicle_id")].toInteger() == vehicleID)
      return true;
  return false;
}

// The list as the service sends it: each linked vehicle's name and plate joined in.
QJsonArray withVehicles(Service &service) {
  // The joined names live only in this answer and are not stored, so a renamed vehicle shows its
  // new name on the next request.
  QJsonArray list = beacons(service);
  for (qsizetype i = 0; i < list.size(); ++i) {
    QJsonObject beacon = list.at(i).toObject();
    const QJsonValue vehicleID = beacon.value(QStringLiteral("vehicle_id"));
    // A beacon without a vehicle has no number here. Without this check null would be read as id 0
    // and looked up.
    const QJsonObject vehicle =
        vehicleID.isDouble() ? vehicleOf(service, vehicleID.toInteger()) : QJsonObject();
    // A beacon without a known vehicle gets both keys with null instead of lacking them.
    beacon.insert(QStringLiteral("vehicle_name"),
                  vehicle.isEmpty() ? QJsonValue() : vehicle.value(QStringLiteral("name")));
    beacon.insert(QStringLiteral("license_plate"),
                  vehicle.isEmpty() ? QJsonValue()
                                    : vehicle.value(QStringLiteral("license_plate")));
    list[i] = beacon;
  }
  return list;
}

// Gives the position in this very list, or -1. It no longer holds once the list has been changed
// or read anew.
qsizetype indexOf(const QJsonArray &list, qint64 id) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list.at(i)[QStringLiteral("id")].toInteger() == id) return i;
  return -1;
}

Response conflict() {
  return Response::error(409, QStringLiteral("Dieses Fahrzeug hat bereits einen aktiven Beacon."));
}

Response message(int status, const QString &text) {
  return Response::json(status, QJsonObject{{QStringLiteral("message"), text}});
}

} // namespace

// The handlers hold a reference to the service, which must outlive them. The fleet key only opens
// the routes: the list is not filtered by account.
void registerBeaconRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/beacons"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    return Response::json(200, QJsonObject{{QStringLiteral("beacons"), withVehicles(s)}});
  });

  s.route("POST", QStringLiteral("/api/beacons"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QJsonObject body = request.json();
    const QString uuid = body.value(QStringLiteral("beacon_uuid")).toString();
    if (uuid.isEmpty()) return Response::error(422, QStringLiteral("beacon_uuid fehlt."));
    QJsonArray list = beacons(s);
    const QString type = body.value(QStringLiteral("beacon_type")).toString();
    const QJsonValue vehicleID = body.value(QStringLiteral("vehicle_id"));
    // The 0 excludes no beacon, as the ids given out below start at 1. A vehicle beacon without a
    // vehicle id skips the check, so several of them may exist.
    if (type == QLatin1String("vehicle") && vehicleID.isDouble() &&
        vehicleHasActiveBeacon(list, vehicleID.toInteger(), 0))
      return conflict();
    // One more than the highest id, wherever it stands in the list: ids 5 and 2 give 6, and an
    // empty list gives 1. After the highest beacon is deleted its id is given out again.
    qint64 next = 1;
    for (const QJsonValue &beacon : list)
      next = std::max(next, beacon[QStringLiteral("id")].toInteger() + 1);
    // A name, vehicle_id, major or minor that is missing from the body leaves its key out of the
    // record, because Qt drops undefined values on insertion. A null that was sent is kept as
    // null.
    QJsonObject beacon{{QStringLiteral("id"), next},
                       {QStringLiteral("beacon_uuid"), uuid},
                       {QStringLiteral("name"), body.value(QStringLiteral("name"))},
                       {QStringLiteral("beacon_type"), type},
                       {QStringLiteral("vehicle_id"), vehicleID},
                       {QStringLiteral("major"), body.value(QStringLiteral("major"))},
                       {QStringLiteral("minor"), body.value(QStringLiteral("minor"))},
                       {QStringLiteral("active"), 1},
                       {QStringLiteral("last_seen_at"), QJsonValue()}};
    list.append(beacon);
    store(s, list);
    QJsonObject created{{QStringLiteral("message"), QStringLiteral("Beacon angelegt.")},
                        {QStringLiteral("id"), next}};
    return Response::json(201, created);
  });

  // Merges the body into the stored beacon, checks the result and only then stores it, so a 409
  // leaves the old record as it was.
  s.route("PUT", QStringLiteral("/api/beacons/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    QJsonArray list = beacons(s);
    const qsizetype at = indexOf(list, id);
    if (at < 0) return Response::error(404, QStringLiteral("Beacon nicht gefunden."));
    const QJsonObject body = request.json();
    QJsonObject beacon = list.at(at).toObject();
    // Only these keys can be changed; id and beacon_uuid stay. A key that is absent keeps its old
    // value, while "vehicle_id": null unlinks the vehicle.
    for (const char *key : {"name", "beacon_type", "vehicle_id", "active", "major", "minor"})
      if (body.contains(QLatin1String(key)))
        beacon.insert(QLatin1String(key), body.value(QLatin1String(key)));
    // Tests the merged record, since a new type, vehicle or active flag can each cause the
    // conflict. If beacon 2 is active on vehicle 9, then sending "active": 1 for the inactive
    // beacon 4 of vehicle 9 gives 409. Its own id is excluded, or saving an active beacon
    // unchanged would conflict with itself.
    if (beacon.value(QStringLiteral("beacon_type")).toString() == QLatin1String("vehicle") &&
        isActive(beacon) && beacon.value(QStringLiteral("vehicle_id")).isDouble() &&
        vehicleHasActiveBeacon(list, beacon.value(QStringLiteral("vehicle_id")).toInteger(), id))
      return conflict();
    list[at] = beacon;
    store(s, list);
    return message(200, QStringLiteral("Beacon gespeichert."));
  });

  // Removing an active vehicle beacon frees its vehicle for a new one at once, because the check
  // reads the stored list.
  s.route("DELETE", QStringLiteral("/api/beacons/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    QJsonArray list = beacons(s);
    const qsizetype at = indexOf(list, id);
    if (at < 0) return Response::error(404, QStringLiteral("Beacon nicht gefunden."));
    list.removeAt(at);
    store(s, list);
    return message(200, QStringLiteral("Beacon gelöscht."));
  });
}

} // namespace fake
