// Workshops: the list (with the vehicle count taken from the vehicles' "authorized_workshop"),
// creating, changing and deleting a workshop, and the assignment of vehicles to a workshop.
#include "accounts.h"
#include "routes.h"

#include <QJsonArray>

namespace fake {
namespace {

// The state area that holds the workshop records. Vehicles live in an area of their own and refer
// to a workshop by its name, not its id, so renaming and assigning have to write to the vehicles
// area.
const QString kArea = QStringLiteral("workshops");

// Gives a detached array: changing it leaves the service untouched until a handler inserts it back
// under the same key. Without a stored list the result is an empty array.
QJsonArray workshops(Service &service) {
  return service.state(kArea).value(QStringLiteral("workshops")).toArray();
}

QJsonArray vehicles(Service &service) {
  return service.state(QStringLiteral("vehicles")).value(QStringLiteral("vehicles")).toArray();
}

// The isString() check matters because toString() turns null or a missing key into an empty
// string, which would then match an empty name. Case is ignored, so "Nord" and "NORD" are the same
// workshop.
bool sameName(const QJsonValue &value, const QString &name) {
  return value.isString() && value.toString().compare(name, Qt::CaseInsensitive) == 0;
}

// The list as the service sends it: every workshop with its current vehicle count.
QJsonArray withVehicleCounts(Service &service) {
  // Works on a copy, so the counts go into the answer and are not stored. They are worked out
  // afresh on each call from the vehicles: two vehicles naming "Nord" and "nord" give the workshop
  // "Nord" a vehicle_count of 2.
  QJsonArray list = workshops(service);
  const QJsonArray fleet = vehicles(service);
  for (qsizetype i = 0; i < list.size(); ++i) {
    QJsonObject workshop = list.at(i).toObject();
    const QString name = workshop.value(QStringLiteral("name")).toString();
    qint64 count = 0;
    for (const QJsonValue &vehicle : fleet)
      if (sameName(vehicle[QStringLiteral("authorized_workshop")], name)) ++count;
    workshop.insert(QStringLiteral("vehicle_count"), count);
    // This stored number stays internal; the DELETE handler has to read it from the stored list,
    // since it is gone from this one.
    workshop.remove(QStringLiteral("retired_vehicles"));
    list[i] = workshop;
  }
  return list;
}

QJsonObject message(const QString &text) {
  return QJsonObject{{QStringLiteral("message"), text}};
}

// Position in the array, not the id; -1 when no record matches, which callers must rule out before
// using it as an index.
qsizetype indexOf(const QJsonArray &list, qint64 id) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list.at(i)[QStringLiteral("id")].toInteger() == id) return i;
  return -1;
}

// The stored record from a request body; nullopt with the refusal when the body will not do.
std::optional<QJsonObject> fromBody(const QJsonObject &body, qint64 id, Response &refusal) {
  // A name that is missing, not a string or only blanks ends up empty here and is refused.
  const QString name = body.value(QStringLiteral("name")).toString().trimmed();
  if (name.isEmpty()) {
    refusal = Response::error(422, QStringLiteral("Der Name der Werkstatt fehlt."));
    return std::nullopt;
  }
  QJsonObject workshop{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
  for (const char *key :
       {"contact_person", "phone", "email", "street", "postal_code", "city", "website", "notes"}) {
    const QString text = body.value(QLatin1String(key)).toString().trimmed();
    // Blank text is stored as null, so an optional field holds either null or trimmed, non-empty
    // text.
    workshop.insert(QLatin1String(key), text.isEmpty() ? QJsonValue() : QJsonValue(text));
  }
  // Flags are stored as 0 or 1. Only the number 1 sets one: a JSON true or the string "1" reads as
  // 0 through toInteger().
  for (const char *key : {"is_favorite", "offers_service", "offers_inspection", "offers_tires",
                          "offers_leasing_return"})
    workshop.insert(QLatin1String(key), body.value(QLatin1String(key)).toInteger() == 1 ? 1 : 0);
  return workshop;
}

// Names must be unique regardless of case because vehicles are matched to workshops that way; two
// spellings of one name would share their vehicles. The record with exceptID is passed over, so a
// workshop does not collide with itself.
bool nameTaken(const QJsonArray &list, const QString &name, qint64 exceptID) {
  for (const QJsonValue &workshop : list)
    if (workshop[QStringLiteral("id")].toInteger() != exceptID &&
        sameName(workshop[QStringLiteral("name")], name))
      return true;
  return false;
}

} // namespace

// The handlers keep a reference to the service, so it must outlive its routes. Each one checks the
// account first and validates the request before it writes any state, so a refused request changes
// nothing.
void registerWorkshopRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/workshops"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    return Response::json(200, QJsonObject{{QStringLiteral("workshops"), withVehicleCounts(s)}});
  });

  s.route("POST", QStringLiteral("/api/workshops"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    QJsonArray list = workshops(s);
    // One more than the highest id in use, or 1 for an empty list: ids 1, 2 and 5 give 6, and the
    // gap is not filled.
    qint64 next = 1;
    for (const QJsonValue &workshop : list)
      next = std::max(next, workshop[QStringLiteral("id")].toInteger() + 1);
    Response refusal;
    const auto workshop = fromBody(request.json(), next, refusal);
    if (!workshop) return refusal;
    // Ids handed out here start at 1, so 0 exempts no existing workshop from the comparison.
    if (nameTaken(list, (*workshop)[QStringLiteral("name")].toString(), 0))
      return Response::error(409, QStringLiteral("Eine Werkstatt mit diesem Namen gibt es schon."));
    list.append(*workshop);
    s.state(kArea).insert(QStringLiteral("workshops"), list);
    QJsonObject created = message(QStringLiteral("Werkstatt angelegt."));
    created.insert(QStringLiteral("id"), next);
    return Response::json(201, created);
  });

  // A renamed workshop keeps its vehicles: they name it by its new name.
  s.route("PUT", QStringLiteral("/api/workshops/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    QJsonArray list = workshops(s);
    const qsizetype at = indexOf(list, id);
    if (at < 0) return Response::error(404, QStringLiteral("Werkstatt nicht gefunden."));
    Response refusal;
    const auto workshop = fromBody(request.json(), id, refusal);
    if (!workshop) return refusal;
    // The old name has to be read before the record is replaced below; it is the only link to the
    // vehicles that must follow the rename.
    const QString oldName = list.at(at)[QStringLiteral("name")].toString();
    const QString newName = (*workshop)[QStringLiteral("name")].toString();
    // Passing the workshop's own id lets it keep its name or change only the case.
    if (nameTaken(list, newName, id))
      return Response::error(409, QStringLiteral("Eine Werkstatt mit diesem Namen gibt es schon."));
    QJsonObject changed = *workshop;
    // fromBody() knows nothing of this field, so it is carried over by hand. If it were lost, an
    // edit would make a workshop deletable although retired vehicles still hold on to it.
    if (const QJsonValue retired = list.at(at)[QStringLiteral("retired_vehicles")];
        !retired.isUndefined())
      changed.insert(QStringLiteral("retired_vehicles"), retired);
    list[at] = changed;
    s.state(kArea).insert(QStringLiteral("workshops"), list);
    QJsonArray fleet = vehicles(s);
    for (qsizetype i = 0; i < fleet.size(); ++i) {
      QJsonObject vehicle = fleet.at(i).toObject();
      if (sameName(vehicle.value(QStringLiteral("authorized_workshop")), oldName)) {
        // Vehicles take over the new spelling exactly, even where theirs differed from the old
        // name in case.
        vehicle.insert(QStringLiteral("authorized_workshop"), newName);
        fleet[i] = vehicle;
      }
    }
    s.state(QStringLiteral("vehicles")).insert(QStringLiteral("vehicles"), fleet);
    return Response::json(200, message(QStringLiteral("Werkstatt gespeichert.")));
  });

  s.route("DELETE", QStringLiteral("/api/workshops/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    const QJsonArray counted = withVehicleCounts(s);
    const qsizetype at = indexOf(counted, id);
    if (at < 0) return Response::error(404, QStringLiteral("Werkstatt nicht gefunden."));
    // Retired vehicles are not in the fleet list, yet they still hold on to their workshop: the
    // list counts none of them, the deletion is refused all the same.
    const QJsonArray stored = workshops(s);
    // Both lists come from the same state, so the id found in one is also in the other. With no
    // active vehicle and 2 retired ones the sum is 2, and the deletion is refused with that
    // number.
    const qint64 count =
        counted.at(at)[QStringLiteral("vehicle_count")].toInteger() +
        stored.at(indexOf(stored, id))[QStringLiteral("retired_vehicles")].toInteger();
    if (count > 0)
      return Response::json(
          409, QJsonObject{{QStringLiteral("error"),
                            QStringLiteral("Der Werkstatt sind noch Fahrzeuge zugeordnet.")},
                           {QStringLiteral("vehicle_count"), count}});
    // The removal starts from the stored list, not the counted one: writing that back would save
    // vehicle_count and lose retired_vehicles for the remaining workshops.
    QJsonArray list = workshops(s);
    list.removeAt(indexOf(list, id));
    s.state(kArea).insert(QStringLiteral("workshops"), list);
    return Response::json(200, message(QStringLiteral("Werkstatt gelöscht.")));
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
    // Stored names are never blank when they come through fromBody(), so an empty name here means
    // that no workshop has the id.
    if (name.isEmpty()) return Response::error(404, QStringLiteral("Werkstatt nicht gefunden."));
    const QJsonValue ids = request.json().value(QStringLiteral("vehicle_ids"));
    // A missing key is refused as well, while an empty list is valid and takes the workshop away
    // from all its vehicles.
    if (!ids.isArray())
      return Response::error(422, QStringLiteral("vehicle_ids muss eine Liste sein."));
    // A set, so repeated ids do no harm; ids that belong to no vehicle have no effect.
    QSet<qint64> wanted;
    for (const QJsonValue &value : ids.toArray()) {
      if (!value.isDouble())
        return Response::error(422, QStringLiteral("vehicle_ids muss Zahlen enthalten."));
      wanted.insert(value.toInteger());
    }
    QJsonArray fleet = vehicles(s);
    // If vehicles 1 and 2 have "Nord" and the body lists 2 and 3, then 1 is cleared, 2 keeps it
    // and 3 gets it, even if 3 had another workshop before. Unlisted vehicles of other workshops
    // stay as they are.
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
