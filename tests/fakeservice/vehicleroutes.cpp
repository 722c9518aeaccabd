// Vehicles with their images, service records, tire sets, documents, inspection reports,
// energy events, receipts and exports.
#include "accounts.h"
#include "routes.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <limits>
#include <memory>

namespace fake {
namespace {

// Name of the state area and also the member name in the answer to GET /api/vehicles, so changing
// it changes that answer as well.
const QString kArea = QStringLiteral("vehicles");

// Upper-cased, letters and numbers only: "HH-AB 123" and "hh ab123" are one plate.
QString plateKey(const QString &plate) {
  // Letters are judged by Unicode, so umlauts stay part of the key: "mü-x 1" gives "MÜX1". The key
  // is for comparing only; the plate itself is stored as it was sent.
  QString key;
  for (const QChar c : plate.toUpper())
    if (c.isLetterOrNumber()) key.append(c);
  return key;
}

// A list that is not in the state reads as empty, so the routes also work without a seed. The
// result is a value of its own: a change to it reaches the state only through store().
QJsonArray list(Service &service, const char *name) {
  return service.state(kArea).value(QLatin1String(name)).toArray();
}

// Replaces the whole list. Callers read it, change it and store it within one request.
void store(Service &service, const char *name, const QJsonArray &array) {
  service.state(kArea).insert(QLatin1String(name), array);
}

// The number captured from the path, with index 0 for the first group. A number too large for 64
// bits gives 0.
qint64 idAt(const Request &request, int index = 0) {
  return request.captures.value(index).toLongLong();
}

// Returns -1 when no record has the id, and the callers turn that into a 404. A record without a
// whole-number id reads as id 0.
qsizetype indexOf(const QJsonArray &array, qint64 id) {
  for (qsizetype i = 0; i < array.size(); ++i)
    if (array.at(i)[QStringLiteral("id")].toInteger() == id) return i;
  return -1;
}

// One above the highest id, but always above the floor: with a floor of 500 an empty list gives
// 501, and a list with 501 and 507 gives 508. Each kind of record has its own floor, which keeps
// ids of different kinds easy to tell apart in a small data set.
qint64 nextId(const QJsonArray &array, qint64 floor) {
  qint64 highest = floor;
  for (const QJsonValue &value : array)
    highest = std::max(highest, value[QStringLiteral("id")].toInteger());
  return highest + 1;
}

// Keeps the order of the list. An unknown vehicle simply has no matches, so the routes built on
// this answer with an empty list, not a 404.
QJsonArray whereVehicle(const QJsonArray &array, qint64 vehicleID) {
  QJsonArray matches;
  for (const QJsonValue &value : array)
    if (value[QStringLiteral("vehicle_id")].toInteger() == vehicleID) matches.append(value);
  return matches;
}

Response notFound() {
  return Response::error(404, QStringLiteral("Nicht gefunden."));
}

// Reads from the fixture folder set at build time. A file that cannot be opened gives empty bytes.
QByteArray fixtureFile(const char *name) {
  QFile file(QStringLiteral(TELMOKAR_FIXTURES_DIR "/files/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored path only decides which of two fixture files is served, so uploads handled this way
// need not keep their bytes. Only the ending ".png", in lower case, selects the image; all other
// names get the PDF.
Response fileAnswer(const QString &storedPath) {
  if (storedPath.endsWith(QLatin1String(".png")))
    return Response::raw(200, fixtureFile("beleg.png"), "image/png");
  return Response::raw(200, fixtureFile("dokument.pdf"), "application/pdf");
}

// The parts of a multipart/form-data body: name -> (filename, bytes).
struct Part {
  // Empty for plain form fields. The two analysis routes choose their answer by this name, so a
  // test steers them by naming its upload.
  QString fileName;
  QByteArray content;
};

QHash<QString, Part> multipartParts(const Request &request) {
  QHash<QString, Part> parts;
  // Any other content type yields no parts. The upload handlers then find an empty part and answer
  // 422, so they need no check of the type themselves.
  const QByteArray type = request.header("content-type");
  const qsizetype at = type.indexOf("boundary=");
  if (!type.startsWith("multipart/form-data") || at < 0) return parts;
  // The rest of the header is taken as the boundary; a parameter behind it or quotes around it
  // would become part of the delimiter, and no part would be found.
  const QByteArray delimiter = "--" + type.mid(at + 9);
  qsizetype pos = request.body.indexOf(delimiter);
  while (pos >= 0) {
    pos += delimiter.size();
    if (request.body.mid(pos, 2) == "--") break;
    pos += 2; // CRLF
    // A blank line separates the part's header from its content. The search for the next delimiter
    // starts there, and includes the CRLF in front of it, because that line break is not part of
    // the content.
    const qsizetype headerEnd = request.body.indexOf("\r\n\r\n", pos);
    const qsizetype next = request.body.indexOf("\r\n" + delimiter, headerEnd);
    // An incomplete last part is dropped, while those before it stay in the result.
    if (headerEnd < 0 || next < 0) break;
    const QString headers = QString::fromUtf8(request.body.mid(pos, headerEnd - pos));
    static const QRegularExpression nameRe(QStringLiteral("name=\"([^\"]*)\""));
    static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
    // The pattern also fits the tail of "filename=", so the field name has to stand before the
    // file name in the header.
    const QString name = nameRe.match(headers).captured(1);
    // The 4 is the length of the blank line's CRLF CRLF. Content is kept as bytes, so binary files
    // pass through unchanged.
    parts.insert(name, {fileRe.match(headers).captured(1),
                        request.body.mid(headerEnd + 4, next - headerEnd - 4)});
    pos = next + 2;
  }
  return parts;
}

// "today+45" and "today-10" in the seed become dates around the day the fake starts;
// "today-3 07:40:00" keeps its time of day.
void resolveRelativeDates(QJsonArray &array) {
  // The sign is required and belongs to the number, the time of day is optional. A text with
  // anything before or after is left alone, so a placeholder inside a longer note is not touched.
  static const QRegularExpression relative(
      QStringLiteral("^today([+-]\\d+)( \\d{2}:\\d{2}:\\d{2})?$"));
  for (qsizetype i = 0; i < array.size(); ++i) {
    QJsonObject object = array.at(i).toObject();
    // Looks at every member, whatever its name. Numbers, booleans and nulls read as an empty
    // string here and never match. Only values are replaced, so the iterator stays valid.
    for (auto it = object.begin(); it != object.end(); ++it) {
      const auto match = relative.match(it->toString());
      // The second group carries its leading blank, or is empty. On the 10th, "today-3 07:40:00"
      // becomes the 7th followed by " 07:40:00", and "today-3" just the date.
      if (match.hasMatch())
        *it = QDate::currentDate().addDays(match.captured(1).toInt()).toString(Qt::ISODate) +
              match.captured(2);
    }
    array[i] = object;
  }
}

using Body = std::function<Response(const Request &)>;

// Wraps a handler with the fleet key check.
Handler authorized(Service &service, Body body) {
  // The handler owns a copy of the body but refers to the service, which has to live as long as
  // the route. The body runs only after the check, so it can assume an account.
  return [&service, body](const Request &request) {
    if (!fleetAccount(service, request)) return unauthorized();
    return body(request);
  };
}

// Removes a record by id; 204 when it was there.
Response removeFrom(Service &service, const char *name, qint64 id) {
  // Only the record itself goes. Other lists that mention its id are not changed.
  QJsonArray array = list(service, name);
  const qsizetype at = indexOf(array, id);
  if (at < 0) return notFound();
  array.removeAt(at);
  store(service, name, array);
  return Response::raw(204, {}, {});
}

// Clears a file member of a record; 204 when there was one.
Response clearFile(Service &service, const char *name, qint64 id, const QString &member) {
  QJsonArray array = list(service, name);
  const qsizetype at = indexOf(array, id);
  // An unknown record and a record without a file give the same 404. A null or missing member
  // reads as empty text here.
  if (at < 0 || array.at(at)[member].toString().isEmpty()) return notFound();
  QJsonObject record = array.at(at).toObject();
  // Drops the member altogether, so the record looks like one that never had a file.
  record.remove(member);
  array[at] = record;
  store(service, name, array);
  return Response::raw(204, {}, {});
}

// Serves the fixture that fits the stored path, or a 404 if the record or its path is missing.
Response fileOf(Service &service, const char *name, qint64 id, const QString &member) {
  const QJsonArray array = list(service, name);
  const qsizetype at = indexOf(array, id);
  if (at < 0 || array.at(at)[member].toString().isEmpty()) return notFound();
  return fileAnswer(array.at(at)[member].toString());
}

// Notes the path on the record and nothing else; keeping the bytes, where that is wanted, is up to
// the caller. On success it returns a default Response that is not meant to be sent: callers
// compare its status with 404 and then build their own answer.
Response setFile(Service &service, const char *name, qint64 id, const QString &member,
                 const QString &path) {
  QJsonArray array = list(service, name);
  const qsizetype at = indexOf(array, id);
  if (at < 0) return notFound();
  QJsonObject record = array.at(at).toObject();
  record.insert(member, path);
  array[at] = record;
  store(service, name, array);
  return {};
}

// Compares the whole type, so one with parameters after it counts as unknown. Unknown types end up
// as PDF.
QString extensionFor(const QString &mimeType) {
  return mimeType == QLatin1String("image/png")    ? QStringLiteral("png")
         : mimeType == QLatin1String("image/jpeg") ? QStringLiteral("jpg")
                                                   : QStringLiteral("pdf");
}

// Uploaded vehicle photos: vehicle id -> base64 bytes. A seeded vehicle with an "image_path"
// and no upload shows the demo photo "files/fahrzeugfotos/<id>.jpg".
QJsonObject vehiclePhotos(Service &service) {
  return service.state(kArea).value(QStringLiteral("photos")).toObject();
}

// The image path works as a switch: without it there is no photo, even if bytes are stored. With
// it an upload wins over the demo photo, and empty bytes mean that neither was found.
QByteArray vehiclePhoto(Service &service, qint64 id) {
  const QJsonArray vehicles = list(service, "vehicles");
  const qsizetype at = indexOf(vehicles, id);
  if (at < 0 || vehicles.at(at)[QStringLiteral("image_path")].toString().isEmpty()) return {};
  const QJsonValue uploaded = vehiclePhotos(service).value(QString::number(id));
  if (uploaded.isString()) return QByteArray::fromBase64(uploaded.toString().toLatin1());
  QFile file(QStringLiteral(TELMOKAR_FIXTURES_DIR "/files/fahrzeugfotos/%1.jpg").arg(id));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// In bytes, thus 15 MiB. The checks use "greater than", so a file of exactly this size is
// accepted.
constexpr qsizetype kMaxUpload = 15 * 1024 * 1024;

// The plate keys and the highest id of the stored fleet, so that creating a vehicle costs the
// same in a fleet of thousands as in an empty one. Other routes and tests change the list as
// they like: the index is built again whenever the stored list is not the one it was built
// from (a list that was not touched is the same list, and that is found at once).
class FleetIndex {
public:
  // Brings the index up to the stored list.
  void update(Service &service) {
    const QJsonArray stored = list(service, "vehicles");
    // Equal lists mean equal plates and ids, so nothing has to be rebuilt. For the first call with
    // an empty fleet this holds as well, since the members start out in the state that fits an
    // empty list.
    if (stored == m_list) return;
    m_list = stored;
    m_plates.clear();
    // Has to be reset with the plates; otherwise the id of a removed vehicle would still count as
    // the highest.
    m_highestId = std::numeric_limits<qint64>::min();
    for (const QJsonValue &vehicle : stored) {
      m_plates.insert(plateKey(vehicle[QStringLiteral("license_plate")].toString()));
      m_highestId = std::max(m_highestId, vehicle[QStringLiteral("id")].toInteger());
    }
  }
  // Expects a key made by plateKey(), not the plate as typed. Valid only right after update().
  bool hasPlate(const QString &key) const { return m_plates.contains(key); }
  // With no vehicles the highest id is the smallest 64-bit number, so the floor decides: a floor
  // of 100 gives 101. Taking the maximum before adding one also avoids computing with that extreme
  // value.
  qint64 nextId(qint64 floor) const { return std::max(m_highestId, floor) + 1; }

  // Appends to the stored list in place: taken out of the state and no longer held here, the
  // list is not shared, so the vehicle is added without a copy of the fleet.
  void append(Service &service, const QJsonObject &vehicle) {
    // Must follow update() in the same request: the new list is taken over as the indexed one
    // below, so an index that was out of date would remain so unnoticed.
    QJsonObject &area = service.state(kArea);
    QJsonArray vehicles = area.take(QStringLiteral("vehicles")).toArray();
    // This second reference has to go before the append. While it exists the array is shared, and
    // appending would copy the whole fleet.
    m_list = QJsonArray();
    vehicles.append(vehicle);
    area.insert(QStringLiteral("vehicles"), vehicles);
    // Holding the very list that is now stored lets the next update() see at once that nothing
    // changed.
    m_list = vehicles;
    m_plates.insert(plateKey(vehicle.value(QStringLiteral("license_plate")).toString()));
    m_highestId = std::max(m_highestId, vehicle.value(QStringLiteral("id")).toInteger());
  }

private:
  // The list the two members below were computed from. The three always change together.
  QJsonArray m_list;
  // Holds normalized keys, so the lookup ignores case, blanks and hyphens.
  QSet<QString> m_plates;
  qint64 m_highestId = std::numeric_limits<qint64>::min();
};

void registerVehicleList(Service &s) {
  // Owned by the POST handler through the shared pointer. Copies of that handler share the one
  // index, which lives as long as any of them.
  const auto fleet = std::make_shared<FleetIndex>();
  s.route("GET", QStringLiteral("/api/vehicles"), authorized(s, [&s](const Request &) {
            return Response::json(200, QJsonObject{{kArea, list(s, "vehicles")}});
          }));
  s.route(
      "POST", QStringLiteral("/api/vehicles"), authorized(s, [&s, fleet](const Request &r) {
        // The body is stored with all its members, known or not; only the id and, if needed, the
        // mileage are set here. Checks come first, so a refused vehicle leaves no trace.
        QJsonObject vehicle = r.json();
        if (vehicle.value(QStringLiteral("name")).toString().trimmed().isEmpty() ||
            vehicle.value(QStringLiteral("license_plate")).toString().trimmed().isEmpty())
          return Response::error(422, QStringLiteral("Name und Kennzeichen sind erforderlich."));
        // The service checks the reminder address; an import cannot know its rules.
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        // The address is optional: empty or missing passes. Otherwise it needs exactly one "@",
        // with text before it and a dot with text on both sides after it, and no blanks.
        const QString email = vehicle.value(QStringLiteral("reminder_email")).toString();
        if (!email.isEmpty() && !address.match(email).hasMatch())
          return Response::error(
              422, QStringLiteral("Die E-Mail-Adresse für Erinnerungen ist ungültig."));
        // Needed before both questions to the index, the plate here and the next id below, since
        // another route may have changed the fleet since the last request.
        fleet->update(s);
        // Plates are unique within the fleet, whatever their spacing and case.
        if (fleet->hasPlate(plateKey(vehicle.value(QStringLiteral("license_plate")).toString())))
          return Response::error(
              409, QStringLiteral("Ein Fahrzeug mit diesem Kennzeichen existiert bereits."));
        const qint64 id = fleet->nextId(100);
        // Replaces any id the client sent along.
        vehicle.insert(QStringLiteral("id"), id);
        // Later steps read the odometer as a number, so a missing or non-numeric value starts at
        // 0.
        if (!vehicle.value(QStringLiteral("current_mileage")).isDouble())
          vehicle.insert(QStringLiteral("current_mileage"), 0);
        fleet->append(s, vehicle);
        return Response::json(
            201, QJsonObject{{QStringLiteral("id"), id},
                             {QStringLiteral("message"), QStringLiteral("Fahrzeug angelegt.")}});
      }));
  // Merges the body into the vehicle: members it names are replaced, the others stay. The stored
  // list then differs from the one in the fleet index, which is rebuilt at the next creation.
  s.route("PUT", QStringLiteral("/api/vehicles/(\\d+)"), authorized(s, [&s](const Request &r) {
            QJsonArray vehicles = list(s, "vehicles");
            const qsizetype at = indexOf(vehicles, idAt(r));
            if (at < 0) return notFound();
            QJsonObject vehicle = vehicles.at(at).toObject();
            const QJsonObject changes = r.json();
            for (auto it = changes.begin(); it != changes.end(); ++it)
              vehicle.insert(it.key(), it.value());
            vehicles[at] = vehicle;
            store(s, "vehicles", vehicles);
            return Response::json(200, QJsonObject{{QStringLiteral("message"),
                                                    QStringLiteral("Fahrzeug gespeichert.")}});
          }));
  s.route("DELETE", QStringLiteral("/api/vehicles/(\\d+)"), authorized(s, [&s](const Request &r) {
            const QJsonArray vehicles = list(s, "vehicles");
            const qsizetype at = indexOf(vehicles, idAt(r));
            // A vehicle on the road is refused with 409. An unknown id passes this test and gets
            // its 404 from removeFrom().
            if (at >= 0 && vehicles.at(at)[QStringLiteral("has_active_trip")].toBool())
              return Response::error(409, QStringLiteral("Das Fahrzeug ist gerade unterwegs."));
            return removeFrom(s, "vehicles", idAt(r));
          }));
  // Takes the bare JPEG as the body, not a form, with exactly this content type and at most 10
  // MiB, less than the other uploads may have.
  s.route("POST", QStringLiteral("/api/vehicles/(\\d+)/image"),
          authorized(s, [&s](const Request &r) {
            if (r.header("content-type") != "image/jpeg" || r.body.isEmpty() ||
                r.body.size() > 10 * 1024 * 1024)
              return Response::error(422, QStringLiteral("Ungültiges Fahrzeugbild."));
            const Response missing = setFile(s, "vehicles", idAt(r), QStringLiteral("image_path"),
                                             QStringLiteral("vehicles/%1/bild.jpg").arg(idAt(r)));
            // The path is set before the bytes are kept, so an unknown vehicle ends here and no
            // photo without an owner remains in the state.
            if (missing.status == 404) return missing;
            QJsonObject photos = vehiclePhotos(s);
            photos.insert(QString::number(idAt(r)), QString::fromLatin1(r.body.toBase64()));
            s.state(kArea).insert(QStringLiteral("photos"), photos);
            return Response::json(
                200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Bild gespeichert.")}});
          }));
  s.route(
      "GET", QStringLiteral("/api/vehicles/(\\d+)/image"), authorized(s, [&s](const Request &r) {
        const QByteArray photo = vehiclePhoto(s, idAt(r));
        if (photo.isEmpty()) return Response::error(404, QStringLiteral("Kein Fahrzeugbild."));
        // The type is read from the first bytes, the PNG signature, not from the file name, since
        // the stored path says nothing about the actual content.
        return Response::raw(200, photo, photo.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
      }));
  s.route("DELETE", QStringLiteral("/api/vehicles/(\\d+)/image"),
          authorized(s, [&s](const Request &r) {
            // The upload and the path both have to go. If only the bytes were removed,
            // vehiclePhoto() would fall back to the demo photo. The path is cleared last because
            // that call also supplies the answer, 204 or 404.
            QJsonObject photos = vehiclePhotos(s);
            photos.remove(QString::number(idAt(r)));
            s.state(kArea).insert(QStringLiteral("photos"), photos);
            return clearFile(s, "vehicles", idAt(r), QStringLiteral("image_path"));
          }));
}

// A new service record as the service keeps it: the body's "service_mileage" becomes the
// record's "mileage"; the vehicle's last and next service follow; a new tire set is stored
// and mounted; a named open plan of the vehicle is marked done.
Response createServiceRecord(Service &s, qint64 vehicleID, const QJsonObject &body) {
  // The steps below work on copies of the lists and store each when it is complete. The checks for
  // the vehicle, the date and the mileage all come before the first store, so a refused request
  // changes nothing.
  QJsonArray vehicles = list(s, "vehicles");
  const qsizetype at = indexOf(vehicles, vehicleID);
  if (at < 0) return notFound();
  const QString date = body.value(QStringLiteral("service_date")).toString();
  const QJsonValue mileage = body.value(QStringLiteral("service_mileage"));
  // The date must be a real ISO calendar date, so the 30th of February is refused. The mileage
  // must be a number, not digits in a string.
  if (!QDate::fromString(date, Qt::ISODate).isValid() || !mileage.isDouble())
    return Response::error(400, QStringLiteral("Servicedatum und Kilometerstand sind Pflicht."));
  QJsonArray records = list(s, "service_records");
  // Fixed early because the completed plan refers to this id further down, before the record
  // itself is stored.
  const qint64 id = nextId(records, 500);
  // Starts from the whole body, so further members are kept as sent. The three removed ones are
  // instructions to this function rather than data of the record.
  QJsonObject record = body;
  record.remove(QStringLiteral("service_mileage"));
  record.remove(QStringLiteral("new_tire"));
  record.remove(QStringLiteral("service_plan_id"));
  // These are set after the copy, so the new id and the vehicle from the path win over members of
  // the same name in the body.
  record.insert(QStringLiteral("id"), id);
  record.insert(QStringLiteral("vehicle_id"), vehicleID);
  record.insert(QStringLiteral("mileage"), mileage);
  record.insert(QStringLiteral("created_at"), QDate::currentDate().toString(Qt::ISODate));
  // An empty or missing path becomes an explicit null, so the member is present in the record
  // either way.
  if (body.value(QStringLiteral("receipt_path")).toString().isEmpty())
    record.insert(QStringLiteral("receipt_path"), QJsonValue::Null);

  QJsonObject vehicle = vehicles.at(at).toObject();
  vehicle.insert(QStringLiteral("last_service_date"), date);
  vehicle.insert(QStringLiteral("last_service_mileage"), mileage);
  // The type is compared as a whole text; any other spelling counts as an ordinary service.
  if (body.value(QStringLiteral("service_type")).toString() == QStringLiteral("TÜV / HU")) {
    // A main inspection moves the HU/TÜV dates; the next service stays as it is.
    const QJsonValue next = body.value(QStringLiteral("next_service_date"));
    vehicle.insert(QStringLiteral("inspection_date"), date);
    vehicle.insert(QStringLiteral("inspection_mileage"), mileage);
    // A date given in the body wins. Otherwise the next inspection is due 24 months after this
    // one, on the same day of the month; from a 29 February it falls on the 28th, because that day
    // does not exist two years later.
    vehicle.insert(
        QStringLiteral("tuv_due_date"),
        next.isString()
            ? next
            : QJsonValue(QDate::fromString(date, Qt::ISODate).addMonths(24).toString(Qt::ISODate)));
    // The appointment has been kept with this inspection, so it no longer stands.
    vehicle.insert(QStringLiteral("tuv_appointment_date"), QJsonValue::Null);
  } else {
    if (!body.value(QStringLiteral("next_service_date")).isNull())
      vehicle.insert(QStringLiteral("next_service_date"),
                     body.value(QStringLiteral("next_service_date")));
    if (!body.value(QStringLiteral("next_service_mileage")).isNull())
      vehicle.insert(QStringLiteral("next_service_mileage"),
                     body.value(QStringLiteral("next_service_mileage")));
  }
  // A service entered late must not turn the odometer back: at 50000 a record with 48000 km leaves
  // it alone, one with 51000 km raises it.
  if (mileage.toInteger() > vehicle.value(QStringLiteral("current_mileage")).toInteger())
    vehicle.insert(QStringLiteral("current_mileage"), mileage);
  vehicles.replace(at, vehicle);
  store(s, "vehicles", vehicles);

  const QJsonObject newTire = body.value(QStringLiteral("new_tire")).toObject();
  // A missing member, a null or an empty object all mean that no tires were changed.
  if (!newTire.isEmpty()) {
    QJsonArray tires = list(s, "tires");
    // Takes the vehicle's mounted sets off before the new one is added, so that only the new set
    // is mounted. In the opposite order the loop would put the new set into storage as well.
    for (qsizetype i = 0; i < tires.size(); ++i) {
      QJsonObject tire = tires.at(i).toObject();
      if (tire.value(QStringLiteral("vehicle_id")).toInteger() == vehicleID &&
          tire.value(QStringLiteral("status")).toString() == QLatin1String("mounted")) {
        tire.insert(QStringLiteral("status"), QStringLiteral("stored"));
        tires.replace(i, tire);
      }
    }
    QJsonObject tire = newTire;
    // The fields set here replace those of the body, so a new set is always mounted on this
    // vehicle, at the date and mileage of the service.
    tire.insert(QStringLiteral("id"), nextId(tires, 700));
    tire.insert(QStringLiteral("vehicle_id"), vehicleID);
    tire.insert(QStringLiteral("status"), QStringLiteral("mounted"));
    tire.insert(QStringLiteral("mounted_at"), date);
    tire.insert(QStringLiteral("mounted_mileage"), mileage);
    // The depth is stored as text, so the number 7.5 becomes "7.5". Anything that is not a number
    // becomes null.
    const QJsonValue depth = newTire.value(QStringLiteral("tread_depth_mm"));
    tire.insert(QStringLiteral("tread_depth_mm"),
                depth.isDouble() ? QJsonValue(QString::number(depth.toDouble())) : QJsonValue());
    tires.append(tire);
    store(s, "tires", tires);
    // Links the record to the set it mounted. The record must not be stored before this point, or
    // the link would be missing.
    record.insert(QStringLiteral("tire_mounted_id"), tire.value(QStringLiteral("id")));
  }

  // Plans live in their own area of the fake; the record completes the named one.
  const QJsonValue planID = body.value(QStringLiteral("service_plan_id"));
  // Without a numeric plan id no plan is touched.
  if (planID.isDouble()) {
    QJsonObject &plansArea = s.state(QStringLiteral("serviceplans"));
    QJsonArray plans = plansArea.value(QStringLiteral("service_plans")).toArray();
    for (qsizetype i = 0; i < plans.size(); ++i) {
      QJsonObject plan = plans.at(i).toObject();
      // The id alone is not enough: a plan of another vehicle or one that is already done stays as
      // it is. The service record is saved in either case.
      if (plan.value(QStringLiteral("id")).toInteger() == planID.toInteger() &&
          plan.value(QStringLiteral("vehicle_id")).toInteger() == vehicleID &&
          plan.value(QStringLiteral("status")).toString() == QLatin1String("open")) {
        plan.insert(QStringLiteral("status"), QStringLiteral("done"));
        plan.insert(QStringLiteral("completed_service_record_id"), id);
        plan.insert(QStringLiteral("completed_at"), date);
        plans.replace(i, plan);
        plansArea.insert(QStringLiteral("service_plans"), plans);
      }
    }
  }

  // Stored last, when the link to the tire set is in place.
  records.append(record);
  store(s, "service_records", records);
  return Response::json(
      201, QJsonObject{{QStringLiteral("message"), QStringLiteral("Service gespeichert.")},
                       {QStringLiteral("service_record_id"), id}});
}

void registerServiceAndTires(Service &s) {
  s.route(
      "POST", QStringLiteral("/api/vehicles/(\\d+)/service"),
      authorized(s, [&s](const Request &r) { return createServiceRecord(s, idAt(r), r.json()); }));
  s.route("GET", QStringLiteral("/api/vehicles/(\\d+)/service-history"),
          authorized(s, [&s](const Request &r) {
            return Response::json(200,
                                  QJsonObject{{QStringLiteral("service_records"),
                                               whereVehicle(list(s, "service_records"), idAt(r))}});
          }));
  // Removes just the record. What it changed on the vehicle, the tires and a plan stays.
  s.route(
      "DELETE", QStringLiteral("/api/service-records/(\\d+)"),
      authorized(s, [&s](const Request &r) { return removeFrom(s, "service_records", idAt(r)); }));
  s.route(
      "GET", QStringLiteral("/api/vehicles/(\\d+)/tires"), authorized(s, [&s](const Request &r) {
        return Response::json(
            200, QJsonObject{{QStringLiteral("tires"), whereVehicle(list(s, "tires"), idAt(r))}});
      }));
  s.route("POST", QStringLiteral("/api/vehicles/(\\d+)/tires"),
          authorized(s, [&s](const Request &r) {
            QJsonObject tire = r.json();
            // The season is the only field a tire set must have.
            if (tire.value(QStringLiteral("season")).toString().isEmpty())
              return Response::error(422, QStringLiteral("Die Saison fehlt."));
            QJsonArray tires = list(s, "tires");
            const qint64 id = nextId(tires, 700);
            tire.insert(QStringLiteral("id"), id);
            tire.insert(QStringLiteral("vehicle_id"), idAt(r));
            // A status in the body is kept as sent. Without one the set goes into storage, and the
            // vehicle's mounted set is not affected.
            if (!tire.contains(QStringLiteral("status")))
              tire.insert(QStringLiteral("status"), QStringLiteral("stored"));
            tires.append(tire);
            store(s, "tires", tires);
            return Response::json(201, QJsonObject{{QStringLiteral("id"), id}});
          }));
  // Both names are captured by value below, because these locals are gone when the function
  // returns while the handlers live on.
  const QString receipt = QStringLiteral("receipt_path");
  const QString report = QStringLiteral("inspection_report_path");
  s.route("GET", QStringLiteral("/api/service-records/(\\d+)/receipt"),
          authorized(s, [&s, receipt](const Request &r) {
            return fileOf(s, "service_records", idAt(r), receipt);
          }));
  s.route("DELETE", QStringLiteral("/api/service-records/(\\d+)/receipt"),
          authorized(s, [&s, receipt](const Request &r) {
            return clearFile(s, "service_records", idAt(r), receipt);
          }));
  s.route("GET", QStringLiteral("/api/service-records/(\\d+)/inspection-report"),
          authorized(s, [&s, report](const Request &r) {
            return fileOf(s, "service_records", idAt(r), report);
          }));
  s.route("DELETE", QStringLiteral("/api/service-records/(\\d+)/inspection-report"),
          authorized(s, [&s, report](const Request &r) {
            return clearFile(s, "service_records", idAt(r), report);
          }));
  s.route("POST", QStringLiteral("/api/service-records/(\\d+)/inspection-report"),
          authorized(s, [&s, report](const Request &r) {
            // This route expects a form with the file in the part "report", whereas the report of
            // a vehicle is sent as the bare body.
            const auto parts = multipartParts(r);
            const Part file = parts.value(QStringLiteral("report"));
            if (file.content.isEmpty() || file.content.size() > kMaxUpload)
              return Response::error(422, QStringLiteral("Der Prüfbericht fehlt."));
            // The path always ends in ".pdf", whatever was uploaded, so fetching the report gives
            // the PDF fixture.
            const QString path = QStringLiteral("service-records/%1/pruefbericht.pdf").arg(idAt(r));
            const Response missing = setFile(s, "service_records", idAt(r), report, path);
            // The upload is checked before the record is looked up, so an unusable file gives 422
            // even for an unknown record.
            if (missing.status == 404) return missing;
            return Response::json(
                200, QJsonObject{{QStringLiteral("service_record_id"), idAt(r)}, {report, path}});
          }));
}

void registerDocuments(Service &s) {
  s.route("GET", QStringLiteral("/api/vehicles/(\\d+)/documents"),
          authorized(s, [&s](const Request &r) {
            return Response::json(200, QJsonObject{{QStringLiteral("documents"),
                                                    whereVehicle(list(s, "documents"), idAt(r))}});
          }));
  s.route("POST", QStringLiteral("/api/vehicles/(\\d+)/documents"),
          authorized(s, [&s](const Request &r) {
            const auto parts = multipartParts(r);
            // A part that was not sent reads as an empty one, so the check for empty content
            // covers both cases.
            const Part file = parts.value(QStringLiteral("document"));
            const QString title = QString::fromUtf8(parts.value(QStringLiteral("title")).content);
            if (file.content.isEmpty() || file.content.size() > kMaxUpload || title.isEmpty())
              return Response::error(422, QStringLiteral("Titel und Datei sind erforderlich."));
            QJsonArray documents = list(s, "documents");
            const qint64 id = nextId(documents, 300);
            // Only the description is kept, not the bytes. The size is that of the upload, while a
            // download serves a fixture chosen by the original file name.
            QJsonObject document{
                {QStringLiteral("id"), id},
                {QStringLiteral("vehicle_id"), idAt(r)},
                {QStringLiteral("category"),
                 QString::fromUtf8(parts.value(QStringLiteral("category")).content)},
                {QStringLiteral("title"), title},
                {QStringLiteral("original_filename"), file.fileName},
                {QStringLiteral("file_size"), file.content.size()},
                {QStringLiteral("created_at"), QDate::currentDate().toString(Qt::ISODate)},
                {QStringLiteral("download_endpoint"),
                 QStringLiteral("/api/vehicle-documents/%1").arg(id)}};
            // The dates are optional. A field that was not sent leaves no member behind, while one
            // sent empty is stored as empty text.
            for (const char *key : {"document_date", "valid_until"})
              if (parts.contains(QLatin1String(key)))
                document.insert(QLatin1String(key),
                                QString::fromUtf8(parts.value(QLatin1String(key)).content));
            documents.append(document);
            store(s, "documents", documents);
            return Response::json(201, QJsonObject{{QStringLiteral("id"), id}});
          }));
  // The analysis follows the file name: a word in it chooses the category ("versicherung",
  // "zulassung", "leasing", "tuev"/"pruef", "rechnung"/"inspektion", "kauf", "schaden");
  // "fremd" names another vehicle's plate, "unklar" none, "fehler" fails.
  s.route("POST", QStringLiteral("/api/vehicles/(\\d+)/documents/analyze"),
          authorized(s, [&s](const Request &r) {
            const auto parts = multipartParts(r);
            const Part file = parts.value(QStringLiteral("document"));
            if (file.content.isEmpty())
              return Response::error(422, QStringLiteral("Die Datei fehlt."));
            // Lower-cased once, so that all the words below match in any spelling of case.
            const QString name = file.fileName.toLower();
            // Asked first, so "fehler" wins over every category word in the name. The request
            // itself succeeds with 200; the failure is told by the status member.
            if (name.contains(QLatin1String("fehler")))
              return Response::json(
                  200, QJsonObject{{QStringLiteral("status"), QStringLiteral("failed")},
                                   {QStringLiteral("error"),
                                    QStringLiteral("Das Dokument ist nicht lesbar.")}});
            const QJsonArray vehicles = list(s, "vehicles");
            const qsizetype at = indexOf(vehicles, idAt(r));
            // An unknown vehicle gets no 404 here: the analysis goes on with an empty plate.
            const QString plate =
                at < 0 ? QString() : vehicles.at(at)[QStringLiteral("license_plate")].toString();
            struct Reading {
              const char *word;
              const char *category;
              const char *title;
              const char *type;
              const char *issuer;
            };
            // The order decides when a name holds several words, as the first match ends the
            // search: "tuev-rechnung.pdf" is an inspection, "rechnung-kauf.pdf" a service. A new
            // word belongs before the entries it should win over.
            static const Reading readings[] = {
                {"versicherung", "insurance", "Versicherungsschein", "Versicherungspolice",
                 "Allgemeine Kfz-Versicherung AG"},
                {"zulassung", "registration", "Zulassungsbescheinigung Teil I",
                 "Zulassungsbescheinigung", "Zulassungsstelle"},
                {"leasing", "leasing", "Leasingvertrag", "Leasingvertrag", "Fuhrpark Leasing GmbH"},
                {"tuev", "inspection", "HU-Prüfbericht", "Prüfbericht", "Prüfstelle Nord"},
                {"pruef", "inspection", "HU-Prüfbericht", "Prüfbericht", "Prüfstelle Nord"},
                {"rechnung", "service", "Werkstattrechnung", "Rechnung", "Autohaus am Ring"},
                {"inspektion", "service", "Inspektion", "Rechnung", "Autohaus am Ring"},
                {"kauf", "purchase", "Kaufvertrag", "Kaufvertrag", "Autohaus am Ring"},
                {"schaden", "damage", "Schadensgutachten", "Gutachten", "Sachverständigenbüro"},
            };
            // The result for a name without any of the words: a general document, with neither
            // type nor issuer nor dates.
            QJsonObject analysis{{QStringLiteral("category"), QStringLiteral("other")},
                                 {QStringLiteral("title"), QStringLiteral("Fahrzeugdokument")},
                                 {QStringLiteral("warnings"), QJsonArray()}};
            for (const Reading &reading : readings) {
              if (!name.contains(QLatin1String(reading.word))) continue;
              analysis.insert(QStringLiteral("category"), QLatin1String(reading.category));
              analysis.insert(QStringLiteral("title"), QString::fromUtf8(reading.title));
              analysis.insert(QStringLiteral("document_type"), QString::fromUtf8(reading.type));
              analysis.insert(QStringLiteral("issuer"), QString::fromUtf8(reading.issuer));
              // Both dates move with today, so the document was always issued a month ago and is
              // valid for another year, whenever the demo runs.
              analysis.insert(QStringLiteral("document_date"),
                              QDate::currentDate().addMonths(-1).toString(Qt::ISODate));
              analysis.insert(QStringLiteral("valid_until"),
                              QDate::currentDate().addYears(1).toString(Qt::ISODate));
              break;
            }
            // Independent of the category: "fremd-leasing.pdf" is a leasing contract with the
            // wrong plate. If both words occur, "fremd" wins over "unklar".
            if (name.contains(QLatin1String("fremd"))) {
              analysis.insert(QStringLiteral("vehicle_registration"), QStringLiteral("HH-ZZ 999"));
              analysis.insert(QStringLiteral("vehicle_match"), QStringLiteral("mismatch"));
              analysis.insert(
                  QStringLiteral("warnings"),
                  QJsonArray{QStringLiteral("Das im Dokument erkannte Kennzeichen stimmt nicht mit "
                                            "dem ausgewählten Fahrzeug überein.")});
            } else if (name.contains(QLatin1String("unklar"))) {
              // No plate is given in this case, so a client has to cope with the member being
              // absent.
              analysis.insert(QStringLiteral("vehicle_match"), QStringLiteral("unknown"));
            } else {
              analysis.insert(QStringLiteral("vehicle_registration"), plate);
              analysis.insert(QStringLiteral("vehicle_match"), QStringLiteral("match"));
            }
            return Response::json(
                200, QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                                 {QStringLiteral("analysis"), analysis}});
          }));
  s.route("GET", QStringLiteral("/api/vehicle-documents/(\\d+)"),
          authorized(s, [&s](const Request &r) {
            const QJsonArray documents = list(s, "documents");
            const qsizetype at = indexOf(documents, idAt(r));
            if (at < 0) return notFound();
            // The name from the upload chooses the fixture: "scan.png" brings the image,
            // "scan.jpg" the PDF.
            return fileAnswer(documents.at(at)[QStringLiteral("original_filename")].toString());
          }));
  s.route("DELETE", QStringLiteral("/api/vehicle-documents/(\\d+)"),
          authorized(s, [&s](const Request &r) { return removeFrom(s, "documents", idAt(r)); }));

  // Same member name as on the service records, but these routes work on the vehicle itself. The
  // name is captured by value, since the handlers outlive this function.
  const QString report = QStringLiteral("inspection_report_path");
  s.route("GET", QStringLiteral("/api/vehicles/(\\d+)/inspection-report"),
          authorized(s, [&s, report](const Request &r) {
            return fileOf(s, "vehicles", idAt(r), report);
          }));
  s.route("DELETE", QStringLiteral("/api/vehicles/(\\d+)/inspection-report"),
          authorized(s, [&s, report](const Request &r) {
            return clearFile(s, "vehicles", idAt(r), report);
          }));
  s.route("POST", QStringLiteral("/api/vehicles/(\\d+)/inspection-report"),
          authorized(s, [&s, report](const Request &r) {
            const QString type = QString::fromUtf8(r.header("content-type"));
            // The file itself is the body here, so a form is refused: its bytes would include the
            // part headers.
            if (r.body.isEmpty() || r.body.size() > kMaxUpload ||
                type.startsWith(QLatin1String("multipart/")))
              return Response::error(422, QStringLiteral("Der Prüfbericht fehlt."));
            // The type decides the ending and so the later download: "image/png" for vehicle 7
            // gives "vehicles/7/pruefbericht.png", which fileAnswer() serves as the image.
            const QString path =
                QStringLiteral("vehicles/%1/pruefbericht.%2").arg(idAt(r)).arg(extensionFor(type));
            const Response missing = setFile(s, "vehicles", idAt(r), report, path);
            return missing.status == 404
                       ? missing
                       : Response::json(200,
                                        QJsonObject{{QStringLiteral("message"),
                                                     QStringLiteral("Prüfbericht gespeichert.")}});
          }));
}

void registerEnergyAndFiles(Service &s) {
  // The reading follows the file name: "lade", "strom" or "kwh" give a charging receipt,
  // "unlesbar" or "fail" a failed analysis, any other name a Diesel receipt.
  s.route(
      "POST", QStringLiteral("/api/energy-events/receipt-analysis"),
      authorized(s, [](const Request &r) {
        const auto parts = multipartParts(r);
        const Part file = parts.value(QStringLiteral("receipt"));
        if (file.content.isEmpty()) return Response::error(422, QStringLiteral("Der Beleg fehlt."));
        const QString name = file.fileName.toLower();
        // Checked before the charging words, so "strom-unlesbar.pdf" fails. As with documents, a
        // failed reading is still a 200 and shows in the status member.
        if (name.contains(QLatin1String("unlesbar")) || name.contains(QLatin1String("fail")))
          return Response::json(200,
                                QJsonObject{{QStringLiteral("status"), QStringLiteral("failed")},
                                            {QStringLiteral("error"),
                                             QStringLiteral("Der Beleg ist nicht lesbar.")}});
        const bool charging = name.contains(QLatin1String("lade")) ||
                              name.contains(QLatin1String("strom")) ||
                              name.contains(QLatin1String("kwh"));
        // Today's date with a fixed time, in the form of the other stored times, so the receipt
        // always looks recent.
        const QString when =
            QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 08:12:00");
        // The figures of each receipt agree with one another, should a client recompute the total:
        // 42.5 times 0.49 is 20.825, rounded to 20.83, and 648.62 times 1.689 rounds to 1095.52.
        const QJsonObject analysis =
            charging
                ? QJsonObject{{QStringLiteral("provider"), QStringLiteral("Südstrom Laden")},
                              {QStringLiteral("occurred_at"), when},
                              {QStringLiteral("energy_type"), QStringLiteral("strom")},
                              {QStringLiteral("quantity"), 42.5},
                              {QStringLiteral("unit"), QStringLiteral("kwh")},
                              {QStringLiteral("unit_price"), 0.49},
                              {QStringLiteral("total_cost"), 20.83}}
                : QJsonObject{{QStringLiteral("provider"), QStringLiteral("Tankstelle Moosach")},
                              {QStringLiteral("occurred_at"), when},
                              {QStringLiteral("energy_type"), QStringLiteral("diesel")},
                              {QStringLiteral("quantity"), 648.62},
                              {QStringLiteral("unit"), QStringLiteral("liter")},
                              {QStringLiteral("unit_price"), 1.689},
                              {QStringLiteral("total_cost"), 1095.52}};
        return Response::json(200,
                              QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                                          {QStringLiteral("analysis"), analysis}});
      }));
  // The events of the fleet, or of one vehicle with "vehicle_id".
  s.route(
      "GET", QStringLiteral("/api/energy-events"), authorized(s, [&s](const Request &r) {
        const QJsonArray events = list(s, "energy_events");
        // The presence of the parameter decides, not its value: an empty or non-numeric one reads
        // as vehicle 0 and does not bring back the whole fleet.
        if (!r.query.hasQueryItem(QStringLiteral("vehicle_id")))
          return Response::json(200, QJsonObject{{QStringLiteral("energy_events"), events}});
        return Response::json(
            200,
            QJsonObject{
                {QStringLiteral("energy_events"),
                 whereVehicle(events,
                              r.query.queryItemValue(QStringLiteral("vehicle_id")).toLongLong())}});
      }));
  s.route("POST", QStringLiteral("/api/energy-events"), authorized(s, [&s](const Request &r) {
            QJsonObject event = r.json();
            // The vehicle must be given as a JSON number; "7" in quotes is refused. Whether such a
            // vehicle exists is not checked.
            if (!event.value(QStringLiteral("vehicle_id")).isDouble() ||
                event.value(QStringLiteral("event_type")).toString().isEmpty())
              return Response::error(422,
                                     QStringLiteral("Fahrzeug und Vorgangsart sind erforderlich."));
            QJsonArray events = list(s, "energy_events");
            const qint64 id = nextId(events, 900);
            // Set after the body was read, so an id in the body is replaced.
            event.insert(QStringLiteral("id"), id);
            events.append(event);
            store(s, "energy_events", events);
            return Response::json(201, QJsonObject{{QStringLiteral("energy_event_id"), id},
                                                   {QStringLiteral("event_type"),
                                                    event.value(QStringLiteral("event_type"))}});
          }));
  s.route(
      "DELETE", QStringLiteral("/api/energy-events/(\\d+)"),
      authorized(s, [&s](const Request &r) { return removeFrom(s, "energy_events", idAt(r)); }));
  const QString receipt = QStringLiteral("receipt_path");
  s.route("POST", QStringLiteral("/api/energy-events/(\\d+)/receipt"),
          authorized(s, [&s, receipt](const Request &r) {
            const Part file = multipartParts(r).value(QStringLiteral("receipt"));
            if (file.content.isEmpty() || file.content.size() > kMaxUpload)
              return Response::error(422, QStringLiteral("Der Beleg fehlt."));
            // The path always ends in ".png", so the receipt comes back as the image fixture,
            // whatever was uploaded.
            const QString path = QStringLiteral("energy-events/%1/beleg.png").arg(idAt(r));
            const Response missing = setFile(s, "energy_events", idAt(r), receipt, path);
            if (missing.status == 404) return missing;
            return Response::json(
                200, QJsonObject{{QStringLiteral("energy_event_id"), idAt(r)}, {receipt, path}});
          }));
  s.route("GET", QStringLiteral("/api/energy-events/(\\d+)/receipt"),
          authorized(s, [&s, receipt](const Request &r) {
            return fileOf(s, "energy_events", idAt(r), receipt);
          }));
  s.route("DELETE", QStringLiteral("/api/energy-events/(\\d+)/receipt"),
          authorized(s, [&s, receipt](const Request &r) {
            return clearFile(s, "energy_events", idAt(r), receipt);
          }));
  // Exports can only be removed here; the list itself comes from the state.
  s.route("DELETE", QStringLiteral("/api/exports/(\\d+)"),
          authorized(s, [&s](const Request &r) { return removeFrom(s, "exports", idAt(r)); }));
}

} // namespace

void registerVehicleRoutes(Service &service) {
  // Runs once, before the routes are registered, so the seed has to be in the state by then. A
  // relative date that gets into a list later stays plain text, unlike the trips' times, which are
  // resolved on reading. Lists the seed does not have are stored as empty ones.
  for (const char *name :
       {"vehicles", "documents", "service_records", "tires", "energy_events", "exports"}) {
    QJsonArray array = list(service, name);
    resolveRelativeDates(array);
    store(service, name, array);
  }
  registerVehicleList(service);
  registerServiceAndTires(service);
  registerDocuments(service);
  registerEnergyAndFiles(service);
}

} // namespace fake
