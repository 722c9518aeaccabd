// Damage reports: the list, the status change, the deletion and the report photos, all on the
// one "damages" state, so that the sidebar mark, the damages page and the photos agree.
#include "accounts.h"
#include "routes.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace fake {
namespace {

const QString kArea = QStringLiteral("damages");

// Returns a copy; a handler's change counts only after storeDamages.
QJsonArray damages(Service &service) {
  return service.state(kArea).value(QStringLiteral("damages")).toArray();
}

void storeDamages(Service &service, const QJsonArray &array) {
  service.state(kArea).insert(QStringLiteral("damages"), array);
}

// Gives -1 for an unknown id, which callers must test before they use it as an index.
qsizetype indexOf(const QJsonArray &array, qint64 id) {
  for (qsizetype i = 0; i < array.size(); ++i)
    if (array.at(i)[QStringLiteral("id")].toInteger() == id) return i;
  return -1;
}

Response notFound() {
  return Response::error(404, QStringLiteral("Nicht gefunden."));
}

// Gives empty bytes when the file cannot be opened.
QByteArray fixtureFile(const QString &name) {
  QFile file(QStringLiteral(TELMOKAR_FIXTURES_DIR "/files/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "today-3 14:20:00" in the seed becomes that time three days before the fake started.
void resolveRelativeTimes(QJsonArray &array) {
  // The sign is required: "today+0 08:00:00" is resolved, but "today 08:00:00" stays as it is. The
  // second group keeps the rest of the text, including the space before the time.
  static const QRegularExpression relative(QStringLiteral("^today([+-]\\d+)(.*)$"));
  for (qsizetype i = 0; i < array.size(); ++i) {
    QJsonObject object = array.at(i).toObject();
    // Looks at the top-level fields whatever their names. Numbers and nulls read as an empty
    // string, do not match and so keep their type.
    for (auto it = object.begin(); it != object.end(); ++it) {
      const auto match = relative.match(it->toString());
      if (match.hasMatch())
        *it = QDate::currentDate().addDays(match.captured(1).toInt()).toString(Qt::ISODate) +
              match.captured(2);
    }
    array[i] = object;
  }
}

QString now() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A missing status equals neither value, so such a report counts as unfinished and cannot be
// deleted.
bool isFinished(const QJsonValue &status) {
  return status == QJsonValue(QStringLiteral("repaired")) ||
         status == QJsonValue(QStringLiteral("closed"));
}

} // namespace

void registerDamageRoutes(Service &s) {
  // Resolved once, before the routes exist, and written back. The handlers send the stored strings
  // as they are, so the dates stay fixed while the fake runs, even past midnight.
  QJsonArray seeded = damages(s);
  resolveRelativeTimes(seeded);
  storeDamages(s, seeded);

  s.route("GET", QStringLiteral("/api/damages"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    return Response::json(200, QJsonObject{{QStringLiteral("damages"), damages(s)}});
  });

  // Changes the status and the update time, and no other field of the body is taken over. Any
  // known status may follow any other, so a closed report can be opened again.
  s.route("PATCH", QStringLiteral("/api/damages/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    QJsonArray list = damages(s);
    const qsizetype at = indexOf(list, request.captures.value(0).toLongLong());
    if (at < 0) return notFound();
    const QJsonValue status = request.json().value(QStringLiteral("status"));
    static const QStringList known{QStringLiteral("open"), QStringLiteral("in_progress"),
                                   QStringLiteral("repaired"), QStringLiteral("closed")};
    if (!status.isString() || !known.contains(status.toString()))
      return Response::error(422, QStringLiteral("Unbekannter Status."));
    // Object and array are both copies, so the change goes back in two steps: the object into the
    // list, then the list into the state.
    QJsonObject damage = list.at(at).toObject();
    damage.insert(QStringLiteral("status"), status);
    damage.insert(QStringLiteral("updated_at"), now());
    list[at] = damage;
    storeDamages(s, list);
    return Response::json(
        200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Status aktualisiert.")}});
  });

  // Only finished reports may go.
  s.route("DELETE", QStringLiteral("/api/damages/(\\d+)"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    QJsonArray list = damages(s);
    const qsizetype at = indexOf(list, request.captures.value(0).toLongLong());
    if (at < 0) return notFound();
    // The check uses the stored status, so an open report must first be set to "repaired" or
    // "closed" with PATCH.
    if (!isFinished(list.at(at)[QStringLiteral("status")]))
      return Response::error(409, QStringLiteral("Nur erledigte Schäden können gelöscht werden."));
    list.removeAt(at);
    storeDamages(s, list);
    return Response::raw(204, {}, {});
  });

  s.route("GET", QStringLiteral("/api/damages/(\\d+)/photo"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    const QJsonArray list = damages(s);
    const qsizetype at = indexOf(list, request.captures.value(0).toLongLong());
    if (at < 0) return notFound();
    const QJsonObject damage = list.at(at).toObject();
    // The path decides whether a report has a photo at all. Once it is null or blank the answer is
    // 404, even if an upload or a "photo_file" is still there.
    if (damage.value(QStringLiteral("photo_path")).toString().trimmed().isEmpty())
      return notFound();
    // A photo sent with a finished trip, else the report's own fixture file, else a stand-in.
    const QJsonValue uploaded =
        s.state(kArea).value(QStringLiteral("photos")).toObject().value(request.captures.value(0));
    // Uploads are kept as base64 text under the report id. The type is not stored with them, so it
    // is told from the first bytes: the PNG signature gives image/png, anything else image/jpeg.
    if (uploaded.isString()) {
      const QByteArray bytes = QByteArray::fromBase64(uploaded.toString().toLatin1());
      return Response::raw(200, bytes, bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    }
    const QString file = damage.value(QStringLiteral("photo_file")).toString();
    if (!file.isEmpty() && !file.contains(QLatin1Char('/')))
      return Response::raw(200, fixtureFile(file), "image/jpeg");
    return Response::raw(200, fixtureFile(QStringLiteral("beleg.png")), "image/png");
  });

  s.route("DELETE", QStringLiteral("/api/damages/(\\d+)/photo"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    QJsonArray list = damages(s);
    const qsizetype at = indexOf(list, request.captures.value(0).toLongLong());
    // The index is tested first because list.at must not be called with -1. An empty path also
    // gives 404, so deleting the same photo twice succeeds only once.
    if (at < 0 || list.at(at)[QStringLiteral("photo_path")].toString().isEmpty()) return notFound();
    QJsonObject damage = list.at(at).toObject();
    // Clears only the path. The report itself stays in the list with a null "photo_path", which
    // the photo route then answers with 404.
    damage.insert(QStringLiteral("photo_path"), QJsonValue::Null);
    list[at] = damage;
    storeDamages(s, list);
    return Response::raw(204, {}, {});
  });
}

} // namespace fake
