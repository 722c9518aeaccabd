// Drivers: the list, creation, changes (name, PIN, active, archived) and the driver photos.
#include "accounts.h"
#include "routes.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

namespace fake {
namespace {

// The state area shared by the driver list and the photos. Demo seeding fills it from
// "drivers.json", since the file's base name becomes the area.
const QString kArea = QStringLiteral("drivers");

QJsonArray drivers(Service &service) {
  // The result is a separate array. A handler that changes it has to pass it to storeDrivers(), or
  // the change is lost.
  return service.state(kArea).value(QStringLiteral("drivers")).toArray();
}

void storeDrivers(Service &service, const QJsonArray &array) {
  // Replaces the list alone; the photos under the same area stay as they are.
  service.state(kArea).insert(QStringLiteral("drivers"), array);
}

// Photos live beside the list: driver id -> base64 bytes; a seeded "photo_file" names a file
// of the fixtures' "files" folder instead.
QJsonObject photos(Service &service) {
  return service.state(kArea).value(QStringLiteral("photos")).toObject();
}

void storePhotos(Service &service, const QJsonObject &object) {
  service.state(kArea).insert(QStringLiteral("photos"), object);
}

// Gives the position instead of the record, because callers need it to put the changed driver back
// with replace(). -1 means that no driver has the id.
qsizetype indexOf(const QJsonArray &array, qint64 id) {
  for (qsizetype i = 0; i < array.size(); ++i)
    if (array.at(i)[QStringLiteral("id")].toInteger() == id) return i;
  return -1;
}

QString now() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Wants a string of digits: "0042" passes with its leading zeros, while the JSON number 1234 is
// refused, as is "123" for being too short.
bool validPIN(const QJsonValue &value) {
  static const QRegularExpression format(QStringLiteral("^[0-9]{4,6}$"));
  return value.isString() && format.match(value.toString()).hasMatch();
}

QByteArray photoBytes(Service &service, qint64 id) {
  // An uploaded photo comes first and hides the seeded file. The id is turned into text because
  // the keys of a JSON object are strings.
  const QJsonValue stored = photos(service).value(QString::number(id));
  if (stored.isString()) return QByteArray::fromBase64(stored.toString().toLatin1());
  const QJsonArray list = drivers(service);
  const qsizetype index = indexOf(list, id);
  // An unknown driver, a driver without a photo and an unreadable file all give empty bytes, which
  // the callers take as "no photo".
  if (index < 0) return {};
  const QString file = list.at(index).toObject().value(QStringLiteral("photo_file")).toString();
  // A name with a slash counts as no photo, so the path stays directly in the "files" folder.
  if (file.isEmpty() || file.contains(QLatin1Char('/'))) return {};
  QFile in(QStringLiteral(TELMOKAR_FIXTURES_DIR "/files/") + file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The public form of a driver: the stored record without the PIN and the seed's photo file,
// with "has_photo" from the photos held.
QJsonObject published(Service &service, QJsonObject driver) {
  // The driver is a copy, so removing the PIN here leaves the stored record intact. The photo is
  // looked up in the service's state by id, not in this copy; a changed "photo_file" must be
  // stored before has_photo can show it.
  const qint64 id = driver.value(QStringLiteral("id")).toInteger();
  driver.remove(QStringLiteral("pin"));
  driver.insert(QStringLiteral("has_photo"), !photoBytes(service, id).isEmpty());
  driver.remove(QStringLiteral("photo_file"));
  return driver;
}

// The one file part of a "multipart/form-data" body, or nothing.
std::optional<QByteArray> multipartFile(const Request &request) {
  const QByteArray type = request.header("content-type");
  // The 9 below is the length of "boundary=". Everything after it is taken as the boundary, so it
  // has to be the header's last parameter and stand without quotes.
  const qsizetype at = type.indexOf("boundary=");
  if (!type.startsWith("multipart/form-data") || at < 0) return std::nullopt;
  const QByteArray boundary = "--" + type.mid(at + 9);
  const QByteArray &body = request.body;
  // The body has to start with the boundary; text before the first part is refused.
  if (!body.startsWith(boundary + "\r\n")) return std::nullopt;
  const qsizetype start = body.indexOf("\r\n\r\n");
  // The line break before the last boundary belongs to the delimiter, not to the file, so it is
  // part of what gets cut off.
  const QByteArray closing = "\r\n" + boundary + "--\r\n";
  if (start < 0 || !body.endsWith(closing)) return std::nullopt;
  // The 4 is the blank line that ends the part's headers. With start at 80, a body of 300 bytes
  // and a closing of 40, the file is the 176 bytes from 84 up to 260, where the closing begins.
  return body.mid(start + 4, body.size() - closing.size() - start - 4);
}

} // namespace

// The changing handlers work on copies and store them as their last step before answering. A
// request refused halfway therefore leaves the state untouched.
void registerDriverRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/drivers"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    QJsonArray list;
    for (const QJsonValue &value : drivers(s))
      list.append(published(s, value.toObject()));
    return Response::json(200, QJsonObject{{QStringLiteral("drivers"), list}});
  });

  s.route("POST", QStringLiteral("/api/drivers"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QJsonObject body = request.json();
    const QString first = body.value(QStringLiteral("first_name")).toString().trimmed();
    const QString last = body.value(QStringLiteral("last_name")).toString().trimmed();
    // A missing name, one that is not a string and one of blanks all end up empty here.
    if (first.isEmpty() || last.isEmpty())
      return Response::error(422, QStringLiteral("Vor- und Nachname sind erforderlich."));
    if (!validPIN(body.value(QStringLiteral("pin"))))
      return Response::error(422, QStringLiteral("Die PIN muss aus 4 bis 6 Ziffern bestehen."));
    QJsonArray list = drivers(s);
    // PINs are unique within the account; the import relies on the service for this.
    for (const QJsonValue &value : list)
      if (value[QStringLiteral("pin")] == body.value(QStringLiteral("pin")))
        return Response::error(409, QStringLiteral("Diese PIN ist bereits vergeben."));
    // The new id is one above the highest: 1, 2 and 5 lead to 6, and an empty list to 1. Archived
    // drivers stay in the list, so their ids are not given out again.
    qint64 id = 0;
    for (const QJsonValue &value : list)
      id = std::max(id, value[QStringLiteral("id")].toInteger());
    ++id;
    // "active" is stored as the number 1 or 0, although a change request has to send a boolean.
    const QJsonObject driver{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("first_name"), first},
        {QStringLiteral("last_name"), last},
        {QStringLiteral("active"), 1},
        {QStringLiteral("pin_configured"), 1},
        {QStringLiteral("pin"), body.value(QStringLiteral("pin"))},
        {QStringLiteral("pin_updated_at"), now()},
        {QStringLiteral("created_at"), now()},
        {QStringLiteral("updated_at"), now()}};
    list.append(driver);
    storeDrivers(s, list);
    return Response::json(201, QJsonObject{{QStringLiteral("driver"), published(s, driver)}});
  });

  s.route("PATCH", QStringLiteral("/api/drivers/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    QJsonArray list = drivers(s);
    const qsizetype index = indexOf(list, request.captures.value(0).toLongLong());
    if (index < 0) return Response::error(404, QStringLiteral("Fahrer nicht gefunden."));
    QJsonObject driver = list.at(index).toObject();
    const QJsonObject body = request.json();
    if (body.contains(QStringLiteral("pin"))) {
      if (!validPIN(body.value(QStringLiteral("pin"))))
        return Response::error(422, QStringLiteral("Die PIN muss aus 4 bis 6 Ziffern bestehen."));
      // This looks at the driver as stored, because "active" and "archived" of the same request
      // are applied further down. Reactivating a driver and setting a PIN therefore takes two
      // requests; in one it is answered with 409.
      if (driver.value(QStringLiteral("active")).toInteger() != 1 ||
          !driver.value(QStringLiteral("archived_at")).toString().isEmpty())
        return Response::error(409, QStringLiteral("Nur aktive Fahrer erhalten eine neue PIN."));
      driver.insert(QStringLiteral("pin"), body.value(QStringLiteral("pin")));
      driver.insert(QStringLiteral("pin_configured"), 1);
      driver.insert(QStringLiteral("pin_updated_at"), now());
    }
    for (const char *key : {"first_name", "last_name"}) {
      const QString name = QLatin1String(key);
      // An absent name keeps its old value, while one that is sent but blank refuses the whole
      // request, including a PIN already put into the copy.
      if (!body.contains(name)) continue;
      const QString value = body.value(name).toString().trimmed();
      if (value.isEmpty()) return Response::error(422, QStringLiteral("Der Name fehlt."));
      driver.insert(name, value);
    }
    if (body.contains(QStringLiteral("active"))) {
      if (!body.value(QStringLiteral("active")).isBool())
        return Response::error(422, QStringLiteral("Ungültiger Status."));
      driver.insert(QStringLiteral("active"),
                    body.value(QStringLiteral("active")).toBool() ? 1 : 0);
    }
    if (body.contains(QStringLiteral("archived"))) {
      if (!body.value(QStringLiteral("archived")).isBool())
        return Response::error(422, QStringLiteral("Ungültiger Archivstatus."));
      // Archiving comes after "active" and overrules it: active true with archived true ends as 0.
      // Taking a driver out of the archive does not reactivate it; for that, the request must also
      // send active true.
      if (body.value(QStringLiteral("archived")).toBool()) {
        driver.insert(QStringLiteral("archived_at"), now());
        driver.insert(QStringLiteral("active"), 0);
      } else {
        driver.insert(QStringLiteral("archived_at"), QJsonValue::Null);
      }
    }
    driver.insert(QStringLiteral("updated_at"), now());
    list.replace(index, driver);
    storeDrivers(s, list);
    return Response::json(200, QJsonObject{{QStringLiteral("driver"), published(s, driver)}});
  });

  s.route("GET", QStringLiteral("/api/drivers/(\\d+)/photo"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    if (indexOf(drivers(s), id) < 0) return Response::error(404, QStringLiteral("Nicht gefunden."));
    const QByteArray bytes = photoBytes(s, id);
    if (bytes.isEmpty()) return Response::error(404, QStringLiteral("Kein Foto vorhanden."));
    // The stored bytes carry no type, so the PNG signature decides and anything else is sent as
    // JPEG.
    return Response::raw(200, bytes, bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
  });

  s.route("POST", QStringLiteral("/api/drivers/(\\d+)/photo"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    if (indexOf(drivers(s), id) < 0) return Response::error(404, QStringLiteral("Nicht gefunden."));
    const std::optional<QByteArray> file = multipartFile(request);
    if (!file || file->isEmpty())
      return Response::error(422, QStringLiteral("Kein Foto im Formular."));
    QJsonObject stored = photos(s);
    // JSON has no type for raw bytes, hence base64. An earlier upload for the same driver is
    // replaced, and a seeded "photo_file" may stay, since photoBytes() looks here first.
    stored.insert(QString::number(id), QString::fromLatin1(file->toBase64()));
    storePhotos(s, stored);
    return Response::json(200, QJsonObject{{QStringLiteral("has_photo"), true}});
  });

  s.route("DELETE", QStringLiteral("/api/drivers/(\\d+)/photo"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const qint64 id = request.captures.value(0).toLongLong();
    QJsonArray list = drivers(s);
    const qsizetype index = indexOf(list, id);
    if (index < 0) return Response::error(404, QStringLiteral("Nicht gefunden."));
    if (photoBytes(s, id).isEmpty())
      return Response::error(404, QStringLiteral("Kein Foto vorhanden."));
    QJsonObject stored = photos(s);
    stored.remove(QString::number(id));
    storePhotos(s, stored);
    // Both places have to be cleared. If just the upload were removed, photoBytes() would fall
    // back to the seeded file and the deleted driver photo would seem to return.
    QJsonObject driver = list.at(index).toObject();
    driver.remove(QStringLiteral("photo_file"));
    list.replace(index, driver);
    storeDrivers(s, list);
    return Response::json(200, QJsonObject{{QStringLiteral("deleted"), true}});
  });
}

} // namespace fake
