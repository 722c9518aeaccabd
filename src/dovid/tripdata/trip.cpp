/*
 * Decodes the trips service's JSON into Trip and TripDamage values, builds the body of a plain
 * finish, and supplies hashes and display texts. A trips answer enters at TripsEnvelope::fromJson,
 * which tries the table-driven direct decoder and falls back to the QJsonDocument path, the only
 * one that can name an error. Damage reports have the document path alone. The members of a trip
 * are spelled out in the field table, in Trip::fromJson and in its qHash, so a new member has to
 * be added to each of them.
 */
#include "dovid/tripdata/trip.h"

#include "dovid/common/serverdates.h"
#include "platform/directjsonlist.h"
#include "platform/strictjson.h"

#include <QJsonArray>

using platform::json::optionalBool;
using platform::json::take;

namespace {

// Strict read of a required Boolean. The missing, null and wrongly typed cases are told apart so
// that the error's kind says which one occurred, with the key as its path.
Decoded<bool> requiredBool(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  // QJsonObject::value gives Undefined for an absent key, which differs from a JSON null; the null
  // check alone would let a missing key through to the type error.
  if (value.isUndefined())
    return std::unexpected(DecodeError{
        DecodeError::Kind::KeyNotFound, {QString(key)}, QStringLiteral("Pflichtwert fehlt.")});
  if (value.isNull())
    return std::unexpected(DecodeError{
        DecodeError::Kind::ValueNotFound, {QString(key)}, QStringLiteral("Pflichtwert fehlt.")});
  // toBool() answers false for a value that is not a Boolean, so without this check a 1 or "true"
  // would quietly become false.
  if (!value.isBool())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       {QString(key)},
                                       QStringLiteral("Wahrheitswert erwartet.")});
  return value.toBool();
}

// The presence flag goes into the hash too, so an absent mileage and a mileage of 0 feed it
// different input. The result serves as the seed of the next member.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed) {
  return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

// The list under `key` of the body's object, each element decoded by `decode`; the path of an
// error names the element.
template <typename T>
Decoded<QList<T>> decodeEnvelope(const QByteArray &body, QLatin1StringView key,
                                 Decoded<T> (*decode)(const QJsonObject &)) {
  // Without a root object its error is passed on unchanged and no element is decoded.
  const auto root = platform::json::documentObject(body);
  if (!root) return std::unexpected(root.error());
  return platform::json::decodeIndexedList<T>(*root, key, platform::json::withElementPath(decode));
}

// The members of a trip for the direct decoding of the trips list; Trip::fromJson below is the
// reference it must agree with.
namespace direct = platform::json::direct;
// Key, type and required or optional must match the take lines of Trip::fromJson one for one, or
// the two paths would judge the same answer differently. The count is part of the type: a
// twentieth entry does not compile until 19 is raised.
const std::array<direct::Field<Trip>, 19> kTripFields = {
    direct::requiredInt("id", &Trip::id),
    direct::requiredInt("vehicle_id", &Trip::vehicleID),
    direct::requiredText("driver_name", &Trip::driverName),
    direct::requiredInt("start_mileage", &Trip::startMileage),
    direct::optionalInt("end_mileage", &Trip::endMileage),
    direct::optionalText("start_location", &Trip::startLocation),
    direct::optionalText("destination", &Trip::destination),
    direct::optionalText("stopover", &Trip::stopover),
    direct::optionalText("purpose", &Trip::purpose),
    direct::requiredInt("passengers", &Trip::passengers),
    direct::requiredText("started_at", &Trip::startedAt),
    direct::optionalText("finished_at", &Trip::finishedAt),
    direct::requiredBool("damage_reported", &Trip::damageReported),
    direct::optionalBool("has_open_damage", &Trip::hasOpenDamage),
    direct::requiredText("vehicle_name", &Trip::vehicleName),
    direct::requiredText("license_plate", &Trip::licensePlate),
    direct::optionalText("trip_purpose", &Trip::tripPurpose),
    direct::optionalText("end_location", &Trip::endLocation),
    direct::optionalText("exported_at", &Trip::exportedAt),
};

// A trip takes about this many bytes of a list answer.
constexpr size_t kBytesPerTrip = 450;

} // namespace

// Works on a local trip that is returned only when no member failed, so a caller never sees a
// half-filled one.
Decoded<Trip> Trip::fromJson(const QJsonObject &object) {
  namespace json = platform::json;
  using K = QLatin1StringView;
  Trip trip;
  std::optional<DecodeError> error;
  take(json::requiredInt(object, K("id")), trip.id, error);
  take(json::requiredInt(object, K("vehicle_id")), trip.vehicleID, error);
  take(json::requiredText(object, K("driver_name")), trip.driverName, error);
  take(json::requiredInt(object, K("start_mileage")), trip.startMileage, error);
  take(json::optionalInt(object, K("end_mileage")), trip.endMileage, error);
  take(json::optionalText(object, K("start_location")), trip.startLocation, error);
  take(json::optionalText(object, K("destination")), trip.destination, error);
  take(json::optionalText(object, K("stopover")), trip.stopover, error);
  take(json::optionalText(object, K("purpose")), trip.purpose, error);
  take(json::requiredInt(object, K("passengers")), trip.passengers, error);
  take(json::requiredText(object, K("started_at")), trip.startedAt, error);
  take(json::optionalText(object, K("finished_at")), trip.finishedAt, error);
  take(requiredBool(object, K("damage_reported")), trip.damageReported, error);
  take(optionalBool(object, K("has_open_damage")), trip.hasOpenDamage, error);
  take(json::requiredText(object, K("vehicle_name")), trip.vehicleName, error);
  take(json::requiredText(object, K("license_plate")), trip.licensePlate, error);
  take(json::optionalText(object, K("trip_purpose")), trip.tripPurpose, error);
  take(json::optionalText(object, K("end_location")), trip.endLocation, error);
  take(json::optionalText(object, K("exported_at")), trip.exportedAt, error);
  // One check after the last member serves all the reads above; it has to stay behind them.
  if (error) return std::unexpected(*error);
  return trip;
}

// Covers the same members as the defaulted operator==, so equal trips hash alike. A member left
// out here would only cost collisions, but one that == ignores must not be added. Each step seeds
// the next, which makes the order part of the result.
size_t qHash(const Trip &trip, size_t seed) {
  seed = qHashMulti(seed, trip.id, trip.vehicleID, trip.driverName, trip.startMileage);
  seed = hashOptional(trip.endMileage, seed);
  seed = hashOptional(trip.startLocation, seed);
  seed = hashOptional(trip.destination, seed);
  seed = hashOptional(trip.stopover, seed);
  seed = hashOptional(trip.purpose, seed);
  seed = qHashMulti(seed, trip.passengers, trip.startedAt);
  seed = hashOptional(trip.finishedAt, seed);
  seed = qHashMulti(seed, trip.damageReported);
  seed = hashOptional(trip.hasOpenDamage, seed);
  seed = qHashMulti(seed, trip.vehicleName, trip.licensePlate);
  seed = hashOptional(trip.tripPurpose, seed);
  seed = hashOptional(trip.endLocation, seed);
  return hashOptional(trip.exportedAt, seed);
}

// The match is exact and case-sensitive: "closed" gives "Erledigt", while "Closed" is shown as it
// stands. An unknown status thus stays visible.
QString TripDamage::statusText() const {
  if (status == u"open") return QStringLiteral("Offen");
  if (status == u"in_progress") return QStringLiteral("In Bearbeitung");
  if (status == u"resolved" || status == u"closed") return QStringLiteral("Erledigt");
  return status;
}

// A blank description counts as none: "  Kratzer " gives "Kratzer", "   " gives nullopt. Callers
// need only test the optional.
std::optional<QString> TripDamage::trimmedDescription() const {
  if (!description) return std::nullopt;
  QString trimmed = description->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// A path of nothing but spaces counts as no photo, just like an absent one; photoPath itself stays
// untrimmed.
bool TripDamage::hasPhoto() const {
  return photoPath && !photoPath->trimmed().isEmpty();
}

// Only the description, the photo path and the reporter may be missing or null. The status is
// accepted as any text, which is why statusText has a case for unknown ones.
Decoded<TripDamage> TripDamage::fromJson(const QJsonObject &object) {
  namespace json = platform::json;
  using K = QLatin1StringView;
  TripDamage damage;
  std::optional<DecodeError> error;
  take(json::requiredInt(object, K("id")), damage.id, error);
  take(json::requiredInt(object, K("trip_id")), damage.tripID, error);
  take(json::requiredText(object, K("damage_type")), damage.damageType, error);
  take(json::optionalText(object, K("description")), damage.description, error);
  take(json::optionalText(object, K("photo_path")), damage.photoPath, error);
  take(json::optionalText(object, K("reported_by")), damage.reportedBy, error);
  take(json::requiredText(object, K("status")), damage.status, error);
  take(json::requiredText(object, K("created_at")), damage.createdAt, error);
  take(json::requiredText(object, K("updated_at")), damage.updatedAt, error);
  if (error) return std::unexpected(*error);
  return damage;
}

// Like the hash of a trip, this covers the members that operator== compares.
size_t qHash(const TripDamage &damage, size_t seed) {
  seed = qHashMulti(seed, damage.id, damage.tripID, damage.damageType);
  seed = hashOptional(damage.description, seed);
  seed = hashOptional(damage.photoPath, seed);
  seed = hashOptional(damage.reportedBy, seed);
  return qHashMulti(seed, damage.status, damage.createdAt, damage.updatedAt);
}

// The result nullopt carries no reason and is not yet a verdict on the body, so it must not be
// reported as a decoding error.
std::optional<TripsEnvelope> TripsEnvelope::fastPath(const QByteArray &body) {
  auto trips = direct::decodeList(body, "trips", kTripFields, kBytesPerTrip);
  if (!trips) return std::nullopt;
  return TripsEnvelope{std::move(*trips)};
}

// After a nullopt the whole body is read again from its start, and that second reading alone
// decides between a list and an error. An answer that fails is therefore gone through by both
// decoders.
Decoded<TripsEnvelope> TripsEnvelope::fromJson(const QByteArray &body) {
  if (auto envelope = fastPath(body)) return std::move(*envelope);
  auto trips = decodeEnvelope<Trip>(body, QLatin1StringView("trips"), Trip::fromJson);
  if (!trips) return std::unexpected(trips.error());
  return TripsEnvelope{std::move(*trips)};
}

Decoded<TripDamagesEnvelope> TripDamagesEnvelope::fromJson(const QByteArray &body) {
  auto damages =
      decodeEnvelope<TripDamage>(body, QLatin1StringView("damages"), TripDamage::fromJson);
  if (!damages) return std::unexpected(damages.error());
  return TripDamagesEnvelope{std::move(*damages)};
}

// finishTrip uses this body only when no damage is reported, so "damage_reported" is false there;
// reports of damage go out with other fields to another path.
QJsonObject TripFinishDraft::requestBody() const {
  return QJsonObject{{QStringLiteral("end_mileage"), endMileage},
                     {QStringLiteral("fueled"), fueled},
                     {QStringLiteral("damage_reported"), damageReported}};
}

// The zone is used twice: it is handed to the reader and it sets the clock shown. A moment of
// 09:05 UTC on 1 March 2024 reads "01.03.2024, 10:05" in Berlin. In the format, MM is the month
// and mm the minute.
QString formatServerDateTime(const QString &text, const QTimeZone &zone) {
  const auto moment = parseServerDate(text, zone);
  if (!moment) return text;
  return moment->toTimeZone(zone).toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}
