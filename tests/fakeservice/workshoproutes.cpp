// Workshops: the list (with the vehicle count taken from the vehicles' "authorized_workshop")
// and the assignment of vehicles to a workshop.
#include "accounts.h"
#include "routes.h"

#include <QJsonArray>

namespace fake {
namespace {

const QString kArea = QStringLiteral("workshops");

QJsonArray workshops(Service &service) {
  return service.state(kArea).value(QStringLiteral("workshops")).toArray();
}

QJsonArray vehicles(Service &service) {
  return service.state(QStringLiteral("vehicles")).value(QStringLiteral("vehicles")).toArray();
}

bool sameName(const QJsonValue &value, const QString &name) {
  return value.isString() && value.toString().compare(name, Qt::CaseInsensitive) == 0;
}

// The list as the service sends it: every workshop with its current vehicle count.
QJsonArray withVehicleCounts(Service &service) {
  QJsonArray list = workshops(service);
  const QJsonArray fleet = vehicles(service);
  for (qsizetype i = 0; i < list.size(); ++i) {
    QJsonObject workshop = list.at(i).toObject();
    const QString name = workshop.value(QStringLiteral("name")).toString();
    qint64 count = 0;
    for (const QJsonValue &vehicle : fleet)
      if (sameName(vehicle[QStringLiteral("authorized_workshop")], name)) ++count;
    workshop.insert(QStringLiteral("vehicle_count"), count);
    list[i] = workshop;
  }
  return list;
}

} // namespace

void registerWorkshopRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/workshops"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    return Response::json(200, QJsonObject{{QStringLiteral("workshops"), withVehicleCounts(s)}});
  });

  // The body names the complete assignment: the listed vehicles get the workshop, the others
  // that had it lose it.
  s.route("PUT", QStringLiteral("/api/workshops/(\\d+)/vehicles"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    QString name;
    for (const QJsonValue &workshop : workshops(s))
      if (workshop[QStringLiteral("id")].toInteger() == id)
        name = workshop[QStringLiteral("name")].toString();
    if (name.isEmpty()) return Response::error(404, QStringLiteral("Werkstatt nicht gefunden."));
    const QJsonValue ids = request.json().value(QStringLiteral("vehicle_ids"));
    if (!ids.isArray())
      return Response::error(422, QStringLiteral("vehicle_ids muss eine Liste sein."));
    QSet<qint64> wanted;
    for (const QJsonValue &value : ids.toArray()) {
      if (!value.isDouble())
        return Response::error(422, QStringLiteral("vehicle_ids muss Zahlen enthalten."));
      wanted.insert(value.toInteger());
    }
    QJsonArray fleet = vehicles(s);
    for (qsizetype i = 0; i < fleet.size(); ++i) {
      QJsonObject vehicle = fleet.at(i).toObject();
      const qint64 vehicleID = vehicle.value(QStringLiteral("id")).toInteger();
      if (wanted.contains(vehicleID))
        vehicle.insert(QStringLiteral("authorized_workshop"), name);
      else if (sameName(vehicle.value(QStringLiteral("authorized_workshop")), name))
        vehicle.insert(QStringLiteral("authorized_workshop"), QJsonValue::Null);
      fleet[i] = vehicle;
    }
    s.state(QStringLiteral("vehicles")).insert(QStringLiteral("vehicles"), fleet);
    return Response::json(
        200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Fahrzeuge zugeordnet.")}});
  });
}

} // namespace fake
