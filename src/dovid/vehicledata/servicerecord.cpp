#include "dovid/vehicledata/servicerecord.h"

#include "platform/strictjson.h"

using namespace platform::json;

Decoded<ServiceRecord> ServiceRecord::fromJson(const QJsonObject &o) {
  ServiceRecord r;
  std::optional<DecodeError> e;
  take(requiredInt(o, QLatin1StringView("id")), r.id, e);
  take(requiredText(o, QLatin1StringView("service_date")), r.serviceDate, e);
  take(requiredInt(o, QLatin1StringView("mileage")), r.mileage, e);
  take(optionalText(o, QLatin1StringView("service_type")), r.serviceType, e);
  take(optionalText(o, QLatin1StringView("workshop")), r.workshop, e);
  take(optionalText(o, QLatin1StringView("receipt_path")), r.receiptPath, e);
  take(optionalText(o, QLatin1StringView("inspection_report_path")), r.inspectionReportPath, e);
  if (e) return std::unexpected(*e);
  return r;
}

Decoded<ServiceHistoryEnvelope> ServiceHistoryEnvelope::fromJson(const QByteArray &body) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto array = requiredArray(*object, QLatin1StringView("service_records"));
  if (!array) return std::unexpected(array.error());
  auto records = decodeList<ServiceRecord>(*array, QLatin1StringView("service_records"),
                                           &ServiceRecord::fromJson);
  if (!records) return std::unexpected(records.error());
  return ServiceHistoryEnvelope{std::move(*records)};
}

Decoded<ServiceCreateResponse> ServiceCreateResponse::fromJson(const QByteArray &body) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  ServiceCreateResponse r;
  std::optional<DecodeError> e;
  take(requiredText(*object, QLatin1StringView("message")), r.message, e);
  take(requiredInt(*object, QLatin1StringView("service_record_id")), r.serviceRecordID, e);
  if (e) return std::unexpected(*e);
  return r;
}
