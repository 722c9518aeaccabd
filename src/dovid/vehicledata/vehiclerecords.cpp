#include "dovid/vehicledata/vehiclerecords.h"

#include "platform/strictjson.h"

#include <QJsonArray>

using namespace platform::json;

namespace {

QLatin1StringView k(const char *key) {
  return QLatin1StringView(key);
}

template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed) {
  seed = qHashMulti(seed, value.has_value());
  return value ? qHashMulti(seed, *value) : seed;
}

template <typename T>
void putOptional(QJsonObject &object, const char *key, const std::optional<T> &value) {
  if (value) object.insert(QLatin1StringView(key), *value);
}

// Decodes the body as an object, then the record from it.
template <typename T, typename Read> Decoded<T> fromBody(const QByteArray &body, Read read) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  return read(*object);
}

template <typename T> Decoded<T> finish(T value, const std::optional<DecodeError> &error) {
  if (error) return std::unexpected(*error);
  return value;
}

// A JSON number kept exact; a number beyond the decimal's range fails, a text is no number.
Decoded<std::optional<platform::Decimal>> optionalDecimal(const QJsonObject &object,
                                                          QLatin1StringView key) {
  const Decoded<std::optional<double>> number = optionalDouble(object, key);
  if (!number) return std::unexpected(number.error());
  if (!*number) return std::optional<platform::Decimal>();
  if (const auto decimal = platform::Decimal::fromJsonNumber(object.value(key))) return decimal;
  return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted,
                                     {QString(key)},
                                     QStringLiteral("Zahl außerhalb des Bereichs.")});
}

} // namespace

Decoded<VehicleDocument> VehicleDocument::fromJson(const QJsonObject &o) {
  VehicleDocument d;
  std::optional<DecodeError> e;
  take(requiredInt(o, k("id")), d.id, e);
  take(requiredInt(o, k("vehicle_id")), d.vehicleID, e);
  take(requiredText(o, k("category")), d.category, e);
  take(requiredText(o, k("title")), d.title, e);
  take(optionalText(o, k("original_filename")), d.originalFilename, e);
  take(optionalText(o, k("mime_type")), d.mimeType, e);
  take(optionalInt(o, k("file_size")), d.fileSize, e);
  take(optionalText(o, k("document_date")), d.documentDate, e);
  take(optionalText(o, k("valid_until")), d.validUntil, e);
  take(optionalText(o, k("created_at")), d.createdAt, e);
  take(optionalText(o, k("updated_at")), d.updatedAt, e);
  take(optionalText(o, k("download_endpoint")), d.downloadEndpoint, e);
  return finish(std::move(d), e);
}

QJsonObject VehicleDocument::toJson() const {
  QJsonObject o{{QStringLiteral("id"), id},
                {QStringLiteral("vehicle_id"), vehicleID},
                {QStringLiteral("category"), category},
                {QStringLiteral("title"), title}};
  putOptional(o, "original_filename", originalFilename);
  putOptional(o, "mime_type", mimeType);
  putOptional(o, "file_size", fileSize);
  putOptional(o, "document_date", documentDate);
  putOptional(o, "valid_until", validUntil);
  putOptional(o, "created_at", createdAt);
  putOptional(o, "updated_at", updatedAt);
  putOptional(o, "download_endpoint", downloadEndpoint);
  return o;
}

size_t qHash(const VehicleDocument &d, size_t seed) {
  seed = qHashMulti(seed, d.id, d.vehicleID, d.category, d.title);
  seed = hashOptional(d.originalFilename, seed);
  seed = hashOptional(d.mimeType, seed);
  seed = hashOptional(d.fileSize, seed);
  seed = hashOptional(d.documentDate, seed);
  seed = hashOptional(d.validUntil, seed);
  seed = hashOptional(d.createdAt, seed);
  seed = hashOptional(d.updatedAt, seed);
  return hashOptional(d.downloadEndpoint, seed);
}

Decoded<VehicleTireRecord> VehicleTireRecord::fromJson(const QJsonObject &o) {
  VehicleTireRecord t;
  std::optional<DecodeError> e;
  take(requiredInt(o, k("id")), t.id, e);
  take(requiredInt(o, k("vehicle_id")), t.vehicleID, e);
  take(requiredText(o, k("season")), t.season, e);
  take(optionalText(o, k("manufacturer")), t.manufacturer, e);
  take(optionalText(o, k("model")), t.model, e);
  take(optionalText(o, k("tire_size")), t.tireSize, e);
  take(optionalText(o, k("tread_depth_mm")), t.treadDepthMM, e);
  take(optionalText(o, k("mounted_at")), t.mountedAt, e);
  take(optionalInt(o, k("mounted_mileage")), t.mountedMileage, e);
  take(requiredText(o, k("status")), t.status, e);
  take(optionalText(o, k("storage_location")), t.storageLocation, e);
  take(optionalText(o, k("notes")), t.notes, e);
  return finish(std::move(t), e);
}

Decoded<VehicleDocumentAnalysis> VehicleDocumentAnalysis::fromJson(const QJsonObject &o) {
  VehicleDocumentAnalysis a;
  std::optional<DecodeError> e;
  take(optionalText(o, k("category")), a.category, e);
  take(optionalText(o, k("title")), a.title, e);
  take(optionalText(o, k("document_type")), a.documentType, e);
  take(optionalText(o, k("issuer")), a.issuer, e);
  take(optionalText(o, k("document_date")), a.documentDate, e);
  take(optionalText(o, k("valid_until")), a.validUntil, e);
  take(optionalText(o, k("vehicle_registration")), a.vehicleRegistration, e);
  take(optionalText(o, k("vin")), a.vin, e);
  take(requiredText(o, k("vehicle_match")), a.vehicleMatch, e);
  QJsonArray warnings;
  if (take(requiredArray(o, k("warnings")), warnings, e)) {
    for (const QJsonValue &warning : warnings) {
      if (!warning.isString())
        return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                           {QStringLiteral("warnings")},
                                           QStringLiteral("Text erwartet.")});
      a.warnings.append(warning.toString());
    }
  }
  return finish(std::move(a), e);
}

Decoded<EnergyReceiptAnalysis> EnergyReceiptAnalysis::fromJson(const QJsonObject &o) {
  EnergyReceiptAnalysis a;
  std::optional<DecodeError> e;
  take(optionalText(o, k("provider")), a.provider, e);
  take(optionalText(o, k("occurred_at")), a.occurredAt, e);
  take(optionalInt(o, k("mileage")), a.mileage, e);
  take(optionalText(o, k("energy_type")), a.energyType, e);
  take(optionalDecimal(o, k("quantity")), a.quantity, e);
  take(optionalText(o, k("unit")), a.unit, e);
  take(optionalDecimal(o, k("unit_price")), a.unitPrice, e);
  take(optionalDecimal(o, k("total_cost")), a.totalCost, e);
  return finish(std::move(a), e);
}

namespace vehicledocumentcategory {

const QList<VehicleDocumentCategory> &allCases() {
  static const QList<VehicleDocumentCategory> cases = {
      VehicleDocumentCategory::registration, VehicleDocumentCategory::insurance,
      VehicleDocumentCategory::leasing,      VehicleDocumentCategory::purchase,
      VehicleDocumentCategory::service,      VehicleDocumentCategory::inspection,
      VehicleDocumentCategory::damage,       VehicleDocumentCategory::other};
  return cases;
}

QString rawValue(VehicleDocumentCategory category) {
  switch (category) {
  case VehicleDocumentCategory::registration:
    return QStringLiteral("registration");
  case VehicleDocumentCategory::insurance:
    return QStringLiteral("insurance");
  case VehicleDocumentCategory::leasing:
    return QStringLiteral("leasing");
  case VehicleDocumentCategory::purchase:
    return QStringLiteral("purchase");
  case VehicleDocumentCategory::service:
    return QStringLiteral("service");
  case VehicleDocumentCategory::inspection:
    return QStringLiteral("inspection");
  case VehicleDocumentCategory::damage:
    return QStringLiteral("damage");
  case VehicleDocumentCategory::other:
    return QStringLiteral("other");
  }
  return {};
}

std::optional<VehicleDocumentCategory> fromRawValue(const QString &text) {
  for (VehicleDocumentCategory category : allCases())
    if (rawValue(category) == text) return category;
  return std::nullopt;
}

} // namespace vehicledocumentcategory

Decoded<VehicleCreateResponse> VehicleCreateResponse::fromJson(const QByteArray &body) {
  return fromBody<VehicleCreateResponse>(body, [](const QJsonObject &o) {
    VehicleCreateResponse r;
    std::optional<DecodeError> e;
    take(requiredInt(o, k("id")), r.id, e);
    take(requiredText(o, k("message")), r.message, e);
    return finish(std::move(r), e);
  });
}

Decoded<VehicleTireResponse> VehicleTireResponse::fromJson(const QByteArray &body) {
  return fromBody<VehicleTireResponse>(
      body, [](const QJsonObject &o) -> Decoded<VehicleTireResponse> {
        const auto array = requiredArray(o, k("tires"));
        if (!array) return std::unexpected(array.error());
        auto tires =
            decodeList<VehicleTireRecord>(*array, k("tires"), &VehicleTireRecord::fromJson);
        if (!tires) return std::unexpected(tires.error());
        return VehicleTireResponse{std::move(*tires)};
      });
}

Decoded<ServiceInspectionReportUploadResponse>
ServiceInspectionReportUploadResponse::fromJson(const QByteArray &body) {
  return fromBody<ServiceInspectionReportUploadResponse>(body, [](const QJsonObject &o) {
    ServiceInspectionReportUploadResponse r;
    std::optional<DecodeError> e;
    take(requiredInt(o, k("service_record_id")), r.serviceRecordID, e);
    take(requiredText(o, k("inspection_report_path")), r.inspectionReportPath, e);
    return finish(std::move(r), e);
  });
}

namespace {

// "status", an optional "analysis" of the record type and an optional "error".
template <typename Response, typename Analysis>
Decoded<Response> analysisResponse(const QByteArray &body) {
  return fromBody<Response>(body, [](const QJsonObject &o) -> Decoded<Response> {
    Response r;
    std::optional<DecodeError> e;
    take(requiredText(o, k("status")), r.status, e);
    std::optional<QJsonObject> analysis;
    take(optionalObject(o, k("analysis")), analysis, e);
    take(optionalText(o, k("error")), r.error, e);
    if (e) return std::unexpected(*e);
    if (analysis) {
      auto decoded = Analysis::fromJson(*analysis);
      if (!decoded) return std::unexpected(decoded.error());
      r.analysis = std::move(*decoded);
    }
    return r;
  });
}

} // namespace

Decoded<VehicleDocumentAnalysisResponse>
VehicleDocumentAnalysisResponse::fromJson(const QByteArray &body) {
  return analysisResponse<VehicleDocumentAnalysisResponse, VehicleDocumentAnalysis>(body);
}

Decoded<EnergyReceiptAnalysisResponse>
EnergyReceiptAnalysisResponse::fromJson(const QByteArray &body) {
  return analysisResponse<EnergyReceiptAnalysisResponse, EnergyReceiptAnalysis>(body);
}

Decoded<VehicleDocumentResponse> VehicleDocumentResponse::fromJson(const QByteArray &body) {
  return fromBody<VehicleDocumentResponse>(
      body, [](const QJsonObject &o) -> Decoded<VehicleDocumentResponse> {
        const auto array = requiredArray(o, k("documents"));
        if (!array) return std::unexpected(array.error());
        auto documents =
            decodeList<VehicleDocument>(*array, k("documents"), &VehicleDocument::fromJson);
        if (!documents) return std::unexpected(documents.error());
        return VehicleDocumentResponse{std::move(*documents)};
      });
}

Decoded<VehicleDocumentUploadResponse>
VehicleDocumentUploadResponse::fromJson(const QByteArray &body) {
  return fromBody<VehicleDocumentUploadResponse>(body, [](const QJsonObject &o) {
    VehicleDocumentUploadResponse r;
    std::optional<DecodeError> e;
    take(requiredInt(o, k("id")), r.id, e);
    return finish(std::move(r), e);
  });
}

Decoded<EnergyEventCreationResponse> EnergyEventCreationResponse::fromJson(const QByteArray &body) {
  return fromBody<EnergyEventCreationResponse>(body, [](const QJsonObject &o) {
    EnergyEventCreationResponse r;
    std::optional<DecodeError> e;
    take(requiredInt(o, k("energy_event_id")), r.energyEventID, e);
    take(requiredText(o, k("event_type")), r.eventType, e);
    return finish(std::move(r), e);
  });
}

Decoded<EnergyReceiptUploadResponse> EnergyReceiptUploadResponse::fromJson(const QByteArray &body) {
  return fromBody<EnergyReceiptUploadResponse>(body, [](const QJsonObject &o) {
    EnergyReceiptUploadResponse r;
    std::optional<DecodeError> e;
    take(requiredInt(o, k("energy_event_id")), r.energyEventID, e);
    take(requiredText(o, k("receipt_path")), r.receiptPath, e);
    return finish(std::move(r), e);
  });
}

Decoded<VehicleAPIError> VehicleAPIError::fromJson(const QByteArray &body) {
  return fromBody<VehicleAPIError>(body, [](const QJsonObject &o) {
    VehicleAPIError r;
    std::optional<DecodeError> e;
    take(requiredText(o, k("error")), r.error, e);
    return finish(std::move(r), e);
  });
}
