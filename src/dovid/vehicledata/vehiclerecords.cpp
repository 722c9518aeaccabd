/*
 * Decodes the store's answers and the records inside them, and writes and hashes documents. The
 * records read from a JSON object, the answers from the raw bytes; an answer passes its nested
 * objects to the record's own fromJson, whose error then fails the whole answer. Lists of members
 * pair a key with a pointer to the member it fills, and a member with rules of its own, such as a
 * decimal or a list of texts, brings its reader along as a third argument.
 */
#include "dovid/vehicledata/vehiclerecords.h"

#include "platform/strictjson.h"

#include <QJsonArray>
#include <tuple>

using namespace platform::json;

namespace {

// The view does not copy the characters, so the key must outlive it, as the string literals passed
// here do.
QLatin1StringView k(const char *key) {
  return QLatin1StringView(key);
}

// The presence goes in before the value, which keeps an absent member apart from a present empty
// one.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed) {
  seed = qHashMulti(seed, value.has_value());
  return value ? qHashMulti(seed, *value) : seed;
}

// Decodes the body as an object, then the record from it.
template <typename T, typename Read> Decoded<T> fromBody(const QByteArray &body, Read read) {
  // A body that gives no object ends here with its error, and `read` does not run.
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  return read(*object);
}

// A JSON number kept exact; a number beyond the decimal's range fails, a text is no number.
Decoded<std::optional<platform::Decimal>> optionalDecimal(const QJsonObject &object,
                                                          QLatin1StringView key) {
  // The double only tells whether the member is there and is a number; the decimal is made from
  // the JSON value itself.
  const Decoded<std::optional<double>> number = optionalDouble(object, key);
  if (!number) return std::unexpected(number.error());
  // An absent number is a success with an empty optional, unlike the errors around it.
  if (!*number) return std::optional<platform::Decimal>();
  if (const auto decimal = platform::Decimal::fromJsonNumber(object.value(key))) return decimal;
  return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted,
                                     {QString(key)},
                                     QStringLiteral("Zahl außerhalb des Bereichs.")});
}

// A required list of texts.
Decoded<QStringList> requiredTexts(const QJsonObject &object, QLatin1StringView key) {
  const auto array = requiredArray(object, key);
  if (!array) return std::unexpected(array.error());
  QStringList texts;
  for (const QJsonValue &text : *array) {
    // One element of another type fails the list: ["a", 3] is a type mismatch, not a list with one
    // text. Without this check toString() would turn the 3 into an empty text.
    if (!text.isString())
      return std::unexpected(DecodeError{
          DecodeError::Kind::TypeMismatch, {QString(key)}, QStringLiteral("Text erwartet.")});
    texts.append(text.toString());
  }
  return texts;
}

// The members of a document, for reading, writing and hashing alike.
using Document = VehicleDocument;
// A member added here is read, written and hashed at once. It is a tuple because the entries point
// to members of different types and so cannot share an array.
const auto kDocumentMembers = std::tuple{
    member("id", &Document::id),
    member("vehicle_id", &Document::vehicleID),
    member("category", &Document::category),
    member("title", &Document::title),
    member("original_filename", &Document::originalFilename),
    member("mime_type", &Document::mimeType),
    member("file_size", &Document::fileSize),
    member("document_date", &Document::documentDate),
    member("valid_until", &Document::validUntil),
    member("created_at", &Document::createdAt),
    member("updated_at", &Document::updatedAt),
    member("download_endpoint", &Document::downloadEndpoint),
};

} // namespace

// std::apply spreads the tuple into the separate arguments that readMembers takes.
Decoded<VehicleDocument> VehicleDocument::fromJson(const QJsonObject &o) {
  return std::apply([&o](const auto &...m) { return readMembers<VehicleDocument>(o, m...); },
                    kDocumentMembers);
}

QJsonObject VehicleDocument::toJson() const {
  QJsonObject o; // absent optional members are left out
  // Goes through the list that fromJson reads, so the keys written and the keys read stay the
  // same.
  std::apply([&o, this](const auto &...m) { writeMembers(o, *this, m...); }, kDocumentMembers);
  return o;
}

size_t qHash(const VehicleDocument &d, size_t seed) {
  // Chooses at compile time: a member that has has_value() is hashed with its presence, a plain
  // one directly. It changes `seed` by reference, so each member builds on the ones before.
  const auto mix = [&seed](const auto &value) {
    if constexpr (requires { value.has_value(); })
      seed = hashOptional(value, seed);
    else
      seed = qHashMulti(seed, value);
  };
  // The comma fold runs from left to right, so the members enter the hash in list order.
  std::apply([&](const auto &...m) { (mix(d.*m.target), ...); }, kDocumentMembers);
  return seed;
}

// The members are listed in place because a tire record is only read here and needs no list shared
// with writing or hashing.
Decoded<VehicleTireRecord> VehicleTireRecord::fromJson(const QJsonObject &o) {
  using T = VehicleTireRecord;
  return readMembers<T>(
      o, member("id", &T::id), member("vehicle_id", &T::vehicleID), member("season", &T::season),
      member("manufacturer", &T::manufacturer), member("model", &T::model),
      member("tire_size", &T::tireSize), member("tread_depth_mm", &T::treadDepthMM),
      member("mounted_at", &T::mountedAt), member("mounted_mileage", &T::mountedMileage),
      member("status", &T::status), member("storage_location", &T::storageLocation),
      member("notes", &T::notes));
}

// `warnings` is read by requiredTexts, so an entry that is not a text fails the whole analysis.
Decoded<VehicleDocumentAnalysis> VehicleDocumentAnalysis::fromJson(const QJsonObject &o) {
  using A = VehicleDocumentAnalysis;
  return readMembers<A>(
      o, member("category", &A::category), member("title", &A::title),
      member("document_type", &A::documentType), member("issuer", &A::issuer),
      member("document_date", &A::documentDate), member("valid_until", &A::validUntil),
      member("vehicle_registration", &A::vehicleRegistration), member("vin", &A::vin),
      member("vehicle_match", &A::vehicleMatch), member("warnings", &A::warnings, requiredTexts));
}

// Quantity, unit price and total cost go through optionalDecimal: each may be absent, but one
// beyond the decimal's range fails the analysis.
Decoded<EnergyReceiptAnalysis> EnergyReceiptAnalysis::fromJson(const QJsonObject &o) {
  using A = EnergyReceiptAnalysis;
  return readMembers<A>(o, member("provider", &A::provider), member("occurred_at", &A::occurredAt),
                        member("mileage", &A::mileage), member("energy_type", &A::energyType),
                        member("quantity", &A::quantity, optionalDecimal), member("unit", &A::unit),
                        member("unit_price", &A::unitPrice, optionalDecimal),
                        member("total_cost", &A::totalCost, optionalDecimal));
}

namespace vehicledocumentcategory {

// Built on the first call and then shared, so the reference stays valid for callers. fromRawValue
// searches this list, so a new category must be added here as well as in rawValue to be
// recognised.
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
  // Reached only by a value outside the enumerators. The switch has no default, which lets the
  // compiler warn when a new category has no text.
  return {};
}

// Tries each category's rawValue instead of keeping a second table, so both directions agree. The
// match is exact: "leasing" is found, "Leasing" gives nullopt.
std::optional<VehicleDocumentCategory> fromRawValue(const QString &text) {
  for (VehicleDocumentCategory category : allCases())
    if (rawValue(category) == text) return category;
  return std::nullopt;
}

} // namespace vehicledocumentcategory

// Taking the bytes and returning a Decoded gives this the form that answers::confirmedAnswer
// expects of its `decode` argument.
Decoded<VehicleCreateResponse> VehicleCreateResponse::fromJson(const QByteArray &body) {
  using R = VehicleCreateResponse;
  return readBodyMembers<R>(body, member("id", &R::id), member("message", &R::message));
}

// Each element under "tires" is read by VehicleTireRecord::fromJson.
Decoded<VehicleTireResponse> VehicleTireResponse::fromJson(const QByteArray &body) {
  return readListBody<VehicleTireResponse>(body, k("tires"), &VehicleTireRecord::fromJson);
}

Decoded<ServiceInspectionReportUploadResponse>
ServiceInspectionReportUploadResponse::fromJson(const QByteArray &body) {
  using R = ServiceInspectionReportUploadResponse;
  return readBodyMembers<R>(body, member("service_record_id", &R::serviceRecordID),
                            member("inspection_report_path", &R::inspectionReportPath));
}

namespace {

// "status", an optional "analysis" of the record type and an optional "error".
template <typename Response, typename Analysis>
Decoded<Response> analysisResponse(const QByteArray &body) {
  return fromBody<Response>(body, [](const QJsonObject &o) -> Decoded<Response> {
    Response r;
    // Shared by the three reads below and checked once after them, before the analysis is decoded.
    std::optional<DecodeError> e;
    take(requiredText(o, k("status")), r.status, e);
    std::optional<QJsonObject> analysis;
    take(optionalObject(o, k("analysis")), analysis, e);
    take(optionalText(o, k("error")), r.error, e);
    if (e) return std::unexpected(*e);
    // An answer without an analysis still succeeds: {"status": "failed", "error": "x"} sets the
    // status and the error and leaves `analysis` as constructed.
    if (analysis) {
      auto decoded = Analysis::fromJson(*analysis);
      // An analysis that is there but does not decode fails the whole answer; it is not treated as
      // absent.
      if (!decoded) return std::unexpected(decoded.error());
      r.analysis = std::move(*decoded);
    }
    return r;
  });
}

} // namespace

Decoded<VehicleDocumentAnalysisResponse>
VehicleDocumentAnalysisResponse::fromJson(const QByteArray &body) {
  // The template arguments choose the answer type and the record under "analysis"; the receipt
  // answer below differs only in these.
  return analysisResponse<VehicleDocumentAnalysisResponse, VehicleDocumentAnalysis>(body);
}

Decoded<EnergyReceiptAnalysisResponse>
EnergyReceiptAnalysisResponse::fromJson(const QByteArray &body) {
  return analysisResponse<EnergyReceiptAnalysisResponse, EnergyReceiptAnalysis>(body);
}

// The elements under "documents" go through the same member list that toJson writes.
Decoded<VehicleDocumentResponse> VehicleDocumentResponse::fromJson(const QByteArray &body) {
  return readListBody<VehicleDocumentResponse>(body, k("documents"), &VehicleDocument::fromJson);
}

Decoded<VehicleDocumentUploadResponse>
VehicleDocumentUploadResponse::fromJson(const QByteArray &body) {
  using R = VehicleDocumentUploadResponse;
  // The new document's id is the one member taken from the answer.
  return readBodyMembers<R>(body, member("id", &R::id));
}

Decoded<EnergyEventCreationResponse> EnergyEventCreationResponse::fromJson(const QByteArray &body) {
  using R = EnergyEventCreationResponse;
  return readBodyMembers<R>(body, member("energy_event_id", &R::energyEventID),
                            member("event_type", &R::eventType));
}

// Carries the event's id beside the stored path, so a caller can compare it with the event the
// receipt was sent for.
Decoded<EnergyReceiptUploadResponse> EnergyReceiptUploadResponse::fromJson(const QByteArray &body) {
  using R = EnergyReceiptUploadResponse;
  return readBodyMembers<R>(body, member("energy_event_id", &R::energyEventID),
                            member("receipt_path", &R::receiptPath));
}

Decoded<VehicleAPIError> VehicleAPIError::fromJson(const QByteArray &body) {
  return readBodyMembers<VehicleAPIError>(body, member("error", &VehicleAPIError::error));
}
