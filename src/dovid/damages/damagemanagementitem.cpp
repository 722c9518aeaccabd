/*
 * Decodes the damages answer into reports and derives from their raw texts what the pages show.
 * decodeDamageManagementEnvelope unwraps the "damages" array and runs fromJson on its entries;
 * when that fails, decodeErrorDescription puts the error into German. The display methods compute
 * their result from the stored fields on each call, so a report holds no second copy that could go
 * stale.
 */
#include "dovid/damages/damagemanagementitem.h"

#include "platform/strictjson.h"

namespace json = platform::json;

// "repaired" and "closed" give the same text, so the shown text cannot be turned back into a
// status. An unknown status stays visible as sent instead of being hidden behind a general word.
QString DamageManagementItem::statusText() const {
  if (status == QLatin1String("open")) return QStringLiteral("Offen");
  if (status == QLatin1String("in_progress")) return QStringLiteral("In Bearbeitung");
  if (status == QLatin1String("repaired") || status == QLatin1String("closed"))
    return QStringLiteral("Erledigt");
  return status;
}

QString DamageManagementItem::kindText() const {
  if (damageType == QLatin1String("exterior")) return QStringLiteral("Außenschaden");
  if (damageType == QLatin1String("technical")) return QStringLiteral("Technischer Schaden");
  return QStringLiteral("Schaden");
}

// Groups the statuses just as statusText does; a new status needs a branch in both, or it shows
// its raw name in the secondary colour.
DamageStatusColor DamageManagementItem::statusColor() const {
  if (status == QLatin1String("open")) return DamageStatusColor::orange;
  if (status == QLatin1String("in_progress")) return DamageStatusColor::blue;
  if (status == QLatin1String("repaired") || status == QLatin1String("closed"))
    return DamageStatusColor::green;
  return DamageStatusColor::secondary;
}

// "  Delle \n" gives "Delle"; a description of blanks alone gives none, so callers need only test
// for presence, not for empty text as well.
std::optional<QString> DamageManagementItem::trimmedDescription() const {
  if (!description) return std::nullopt;
  const QString trimmed = description->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

bool DamageManagementItem::hasPhoto() const {
  return photoPath && !photoPath->trimmed().isEmpty();
}

// Tests for the two open statuses rather than for "not done", so an unknown status does not count
// as open.
bool DamageManagementItem::isOpen() const {
  return status == QLatin1String("open") || status == QLatin1String("in_progress");
}

// Each member is read in turn with the same error slot `e`, which is looked at once after the last
// one. The half-filled report is dropped when anything failed, so callers get a complete report or
// an error.
Decoded<DamageManagementItem> DamageManagementItem::fromJson(const QJsonObject &o) {
  DamageManagementItem d;
  std::optional<DecodeError> e;
  using K = QLatin1StringView;
  json::take(json::requiredInt(o, K("id")), d.id, e);
  json::take(json::optionalInt(o, K("trip_id")), d.tripID, e);
  json::take(json::requiredText(o, K("damage_type")), d.damageType, e);
  json::take(json::optionalText(o, K("description")), d.description, e);
  json::take(json::optionalText(o, K("photo_path")), d.photoPath, e);
  json::take(json::optionalText(o, K("reported_by")), d.reportedBy, e);
  json::take(json::requiredText(o, K("status")), d.status, e);
  json::take(json::optionalText(o, K("ai_analysis_status")), d.aiAnalysisStatus, e);
  json::take(json::optionalInt(o, K("ai_estimate_min")), d.aiEstimateMin, e);
  json::take(json::optionalInt(o, K("ai_estimate_max")), d.aiEstimateMax, e);
  json::take(json::optionalText(o, K("ai_estimate_summary")), d.aiEstimateSummary, e);
  json::take(json::optionalText(o, K("ai_estimated_at")), d.aiEstimatedAt, e);
  json::take(json::requiredText(o, K("created_at")), d.createdAt, e);
  json::take(json::requiredText(o, K("updated_at")), d.updatedAt, e);
  // Required, unlike the trip's id: a report may exist without a trip, but without its vehicle it
  // does not decode.
  json::take(json::requiredInt(o, K("vehicle_id")), d.vehicleID, e);
  json::take(json::optionalText(o, K("driver_name")), d.driverName, e);
  json::take(json::optionalText(o, K("start_location")), d.startLocation, e);
  json::take(json::optionalText(o, K("destination")), d.destination, e);
  json::take(json::optionalText(o, K("purpose")), d.purpose, e);
  json::take(json::optionalText(o, K("started_at")), d.startedAt, e);
  json::take(json::optionalText(o, K("finished_at")), d.finishedAt, e);
  json::take(json::requiredText(o, K("vehicle_name")), d.vehicleName, e);
  json::take(json::requiredText(o, K("license_plate")), d.licensePlate, e);
  if (e) return std::unexpected(*e);
  return d;
}

// Fails in three steps: the body is no JSON object, "damages" is missing or no array, or an entry
// does not decode. An empty array is a success with an empty list.
Decoded<QList<DamageManagementItem>> decodeDamageManagementEnvelope(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  QJsonArray array;
  std::optional<DecodeError> error;
  json::take(json::requiredArray(*object, QLatin1StringView("damages")), array, error);
  if (error) return std::unexpected(*error);
  return json::decodeList<DamageManagementItem>(array, QLatin1StringView("damages"),
                                                &DamageManagementItem::fromJson);
}

QString decodeErrorDescription(const DecodeError &error) {
  // The path's parts are joined with dots: "damages" and "status" become "damages.status". An
  // empty path selects the sentences that name no value.
  const QString where = error.codingPath.join(QLatin1Char('.'));
  switch (error.kind) {
  case DecodeError::Kind::KeyNotFound:
  case DecodeError::Kind::ValueNotFound:
    return where.isEmpty() ? QStringLiteral("Ein Pflichtwert fehlt.")
                           : QStringLiteral("Der Wert „%1“ fehlt.").arg(where);
  case DecodeError::Kind::TypeMismatch:
    return where.isEmpty() ? QStringLiteral("Ein Wert hat den falschen Typ.")
                           : QStringLiteral("Der Wert „%1“ hat den falschen Typ.").arg(where);
  // Leaves the switch for the general sentence below, which names no place even when a path is
  // known.
  case DecodeError::Kind::DataCorrupted:
    break;
  }
  return QStringLiteral("Die Daten sind beschädigt.");
}
