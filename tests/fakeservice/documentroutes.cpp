// The document archive as far as the damages page reads it: GET /api/documents lists the
// vehicles' documents (origin "vehicle_document"; those of category "damage" as damage photos)
// and the photos of the damage reports (origin "trip_damage"), from the same states that the
// vehicle and damage routes change.
#include "accounts.h"
#include "routes.h"

#include <QJsonArray>

namespace fake {
namespace {

QJsonArray listOf(Service &service, const char *area, const char *name) {
  return service.state(QLatin1String(area)).value(QLatin1String(name)).toArray();
}

QJsonObject vehicleByID(Service &service, qint64 id) {
  for (const QJsonValue &vehicle : listOf(service, "vehicles", "vehicles"))
    if (vehicle[QStringLiteral("id")].toInteger() == id) return vehicle.toObject();
  return {};
}

QJsonObject archiveEntry(Service &service, const QJsonObject &document) {
  const qint64 vehicleID = document.value(QStringLiteral("vehicle_id")).toInteger();
  const QJsonObject vehicle = vehicleByID(service, vehicleID);
  const bool damage = document.value(QStringLiteral("category")) == QLatin1String("damage");
  QJsonObject entry{
      {QStringLiteral("source"),
       damage ? QStringLiteral("damage_photo") : QStringLiteral("free_document")},
      {QStringLiteral("id"), document.value(QStringLiteral("id"))},
      {QStringLiteral("vehicle_id"), vehicleID},
      {QStringLiteral("vehicle_name"), vehicle.value(QStringLiteral("name"))},
      {QStringLiteral("license_plate"), vehicle.value(QStringLiteral("license_plate"))},
      {QStringLiteral("category"), document.value(QStringLiteral("category"))},
      {QStringLiteral("title"), document.value(QStringLiteral("title"))},
      {QStringLiteral("file_name"), document.value(QStringLiteral("original_filename"))},
      {QStringLiteral("origin"), QStringLiteral("vehicle_document")},
  };
  for (const char *key : {"mime_type", "file_size", "document_date", "valid_until", "created_at",
                          "download_endpoint", "ai_analysis_status", "ai_estimate_min",
                          "ai_estimate_max", "ai_estimate_summary", "ai_estimated_at"})
    if (document.contains(QLatin1String(key)))
      entry.insert(QLatin1String(key), document.value(QLatin1String(key)));
  return entry;
}

QJsonObject damagePhotoEntry(const QJsonObject &damage) {
  const qint64 id = damage.value(QStringLiteral("id")).toInteger();
  QJsonObject entry{
      {QStringLiteral("source"), QStringLiteral("damage_photo")},
      {QStringLiteral("id"), id},
      {QStringLiteral("title"), QStringLiteral("Schadenfoto")},
      {QStringLiteral("file_name"), QStringLiteral("foto.png")},
      {QStringLiteral("mime_type"), QStringLiteral("image/png")},
      {QStringLiteral("download_endpoint"), QStringLiteral("/api/damages/%1/photo").arg(id)},
      {QStringLiteral("origin"), QStringLiteral("trip_damage")},
  };
  for (const char *key :
       {"vehicle_id", "vehicle_name", "license_plate", "created_at", "ai_analysis_status",
        "ai_estimate_min", "ai_estimate_max", "ai_estimate_summary", "ai_estimated_at"})
    entry.insert(QLatin1String(key), damage.value(QLatin1String(key)));
  return entry;
}

} // namespace

void registerDocumentRoutes(Service &s) {
  s.route("GET", QStringLiteral("/api/documents"), [&s](const Request &request) {
    if (!fleetAccount(s, request)) return unauthorized();
    bool limitOk = false;
    const qsizetype limit =
        request.query.queryItemValue(QStringLiteral("limit")).toLongLong(&limitOk);
    const QString vehicle = request.query.queryItemValue(QStringLiteral("vehicle_id"));
    QJsonArray entries;
    for (const QJsonValue &document : listOf(s, "vehicles", "documents"))
      entries.append(archiveEntry(s, document.toObject()));
    for (const QJsonValue &damage : listOf(s, "damages", "damages"))
      if (!damage[QStringLiteral("photo_path")].toString().trimmed().isEmpty())
        entries.append(damagePhotoEntry(damage.toObject()));
    QJsonArray answer;
    for (const QJsonValue &entry : entries) {
      if (!vehicle.isEmpty() &&
          entry[QStringLiteral("vehicle_id")].toInteger() != vehicle.toLongLong())
        continue;
      if (limitOk && answer.size() >= limit) break;
      answer.append(entry);
    }
    return Response::json(200, QJsonObject{{QStringLiteral("documents"), answer}});
  });
}

} // namespace fake
