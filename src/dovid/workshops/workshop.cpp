#include "dovid/workshops/workshop.h"

#include "platform/strictjson.h"

namespace json = platform::json;

Decoded<Workshop> Workshop::fromJson(const QJsonObject &o) {
  Workshop w;
  std::optional<DecodeError> error;
  json::take(json::requiredInt(o, QLatin1StringView("id")), w.id, error);
  json::take(json::requiredText(o, QLatin1StringView("name")), w.name, error);
  json::take(json::optionalText(o, QLatin1StringView("contact_person")), w.contactPerson, error);
  json::take(json::optionalText(o, QLatin1StringView("phone")), w.phone, error);
  json::take(json::optionalText(o, QLatin1StringView("email")), w.email, error);
  json::take(json::optionalText(o, QLatin1StringView("street")), w.street, error);
  json::take(json::optionalText(o, QLatin1StringView("postal_code")), w.postalCode, error);
  json::take(json::optionalText(o, QLatin1StringView("city")), w.city, error);
  json::take(json::optionalText(o, QLatin1StringView("website")), w.website, error);
  json::take(json::optionalText(o, QLatin1StringView("notes")), w.notes, error);
  json::take(json::requiredInt(o, QLatin1StringView("is_favorite")), w.isFavorite, error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_service")), w.offersService, error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_inspection")), w.offersInspection,
             error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_tires")), w.offersTires, error);
  json::take(json::requiredInt(o, QLatin1StringView("offers_leasing_return")),
             w.offersLeasingReturn, error);
  json::take(json::requiredInt(o, QLatin1StringView("vehicle_count")), w.vehicleCount, error);
  if (error) return std::unexpected(*error);
  return w;
}

Decoded<WorkshopsEnvelope> WorkshopsEnvelope::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  QJsonArray array;
  std::optional<DecodeError> error;
  json::take(json::requiredArray(*object, QLatin1StringView("workshops")), array, error);
  if (error) return std::unexpected(*error);
  auto list =
      json::decodeList<Workshop>(array, QLatin1StringView("workshops"), &Workshop::fromJson);
  if (!list) return std::unexpected(list.error());
  return WorkshopsEnvelope{std::move(*list)};
}

Decoded<WorkshopMessageResponse> WorkshopMessageResponse::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  WorkshopMessageResponse response;
  std::optional<DecodeError> error;
  json::take(json::requiredText(*object, QLatin1StringView("message")), response.message, error);
  if (error) return std::unexpected(*error);
  return response;
}

Decoded<WorkshopAPIError> WorkshopAPIError::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  WorkshopAPIError response;
  std::optional<DecodeError> error;
  json::take(json::requiredText(*object, QLatin1StringView("error")), response.error, error);
  json::take(json::optionalInt(*object, QLatin1StringView("vehicle_count")), response.vehicleCount,
             error);
  if (error) return std::unexpected(*error);
  return response;
}
