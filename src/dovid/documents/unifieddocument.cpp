/*
 * Turns the JSON answer of the document archive into UnifiedDocument values.
 * decodeDocumentsEnvelope unwraps the body and has fromJson read the array record by record.
 * fromJson insists on a known source and an id, and reads the other members through the small
 * helpers, which answer a missing or mistyped member with an empty optional instead of an error.
 * One table links each source to its wire text in both directions, so decoding and id() share the
 * same spelling.
 */
#include "dovid/documents/unifieddocument.h"

#include "platform/cnumber.h"
#include "platform/strictjson.h"

#include <QRegularExpression>
#include <array>

namespace json = platform::json;

namespace {

// Both lookups below walk this table. A source without a row could not be decoded, and rawValue
// would return an empty text for it, so that id() would begin with the dash.
constexpr std::array<std::pair<DocArchiveSource, const char *>, 7> kSources{{
    {DocArchiveSource::export_, "export"},
    {DocArchiveSource::freeDocument, "free_document"},
    {DocArchiveSource::energyReceipt, "energy_receipt"},
    {DocArchiveSource::serviceReceipt, "service_receipt"},
    {DocArchiveSource::tuvReportService, "tuv_report_service"},
    {DocArchiveSource::tuvReportLegacy, "tuv_report_legacy"},
    {DocArchiveSource::damagePhoto, "damage_photo"},
}};

// Takes a JSON number or a text made only of digits with an optional sign, so "+42" gives 42 while
// "42 km" and "4.5" give nothing.
std::optional<qint64> lenientInt(const QJsonObject &o, const char *key) {
  const QJsonValue value = o.value(QLatin1String(key));
  if (value.isDouble()) return json::wholeNumber(value);
  if (!value.isString()) return std::nullopt;
  static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
  const QString text = value.toString();
  if (!digits.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  // The pattern sets no limit on the length, so the conversion has to catch overflow:
  // "9223372036854775808" is one above the largest qint64 and yields nothing.
  const qint64 number = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A text of nothing but white space counts as missing, so the defaults that fromJson sets with
// value_or also replace "  ".
std::optional<QString> lenientText(const QJsonObject &o, const char *key) {
  const QJsonValue value = o.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  const QString trimmed = value.toString().trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// A JSON number, or a text that reads as a C-locale number once its commas are points ("57.79",
// "57,79", "+5.779e1"); a decimal text keeps its exact amount.
std::optional<platform::Decimal> lenientDecimal(const QJsonObject &o, const char *key) {
  const QJsonValue value = o.value(QLatin1String(key));
  if (value.isDouble()) return platform::Decimal::fromJsonNumber(value);
  if (!value.isString()) return std::nullopt;
  // The swap knows nothing of grouping: "57,79" becomes "57.79", but "1.234,50" reaches the parser
  // as "1.234.50".
  const QString text = value.toString().replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
  return platform::parseCLocaleDecimal(text);
}

// Unlike lenientText this neither trims nor drops an empty text, so a member sent as "" stays
// distinct from one that was not sent.
std::optional<QString> asSentText(const QJsonObject &o, const char *key) {
  const QJsonValue value = o.value(QLatin1String(key));
  return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Has no route of its own for digits sent as text, which lenientInt does have.
std::optional<qint64> asSentInt(const QJsonObject &o, const char *key) {
  return json::wholeNumber(o.value(QLatin1String(key)));
}

} // namespace

QString rawValue(DocArchiveSource source) {
  for (const auto &[value, raw] : kSources)
    if (value == source) return QLatin1String(raw);
  return {};
}

// The match is exact and case-sensitive. No match makes fromJson reject the whole record.
std::optional<DocArchiveSource> docArchiveSource(const QString &raw) {
  for (const auto &[value, text] : kSources)
    if (raw == QLatin1String(text)) return value;
  return std::nullopt;
}

// An unknown text gives no origin and does not fail the record, in contrast to an unknown source.
std::optional<DocDocumentOrigin> docDocumentOrigin(const QString &raw) {
  if (raw == QLatin1String("trip_damage")) return DocDocumentOrigin::tripDamage;
  if (raw == QLatin1String("vehicle_document")) return DocDocumentOrigin::vehicleDocument;
  return std::nullopt;
}

// DocumentsView stores its selection as this text and looks the document up again by it after a
// reload, so it must depend only on values that stay the same between two answers.
QString UnifiedDocument::id() const {
  return rawValue(source) + QLatin1Char('-') + QString::number(recordID);
}

Decoded<UnifiedDocument> UnifiedDocument::fromJson(const QJsonObject &o) {
  UnifiedDocument d;
  std::optional<DecodeError> error;
  QString sourceText;
  // take returns false after filling `error`, which is why the optional can be dereferenced
  // without a further check.
  if (!json::take(json::requiredText(o, QLatin1StringView("source")), sourceText, error))
    return std::unexpected(*error);
  const auto source = docArchiveSource(sourceText);
  if (!source)
    return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted,
                                       {QStringLiteral("source")},
                                       QStringLiteral("Unbekannte Dokumentquelle: ") + sourceText});
  d.source = *source;
  if (!json::take(json::requiredInt(o, QLatin1StringView("id")), d.recordID, error))
    return std::unexpected(*error);
  d.vehicleID = lenientInt(o, "vehicle_id");
  d.vehicleName = lenientText(o, "vehicle_name");
  d.licensePlate = lenientText(o, "license_plate");
  // From here on nothing can fail the record. Members that are not optional fall back to a fixed
  // value: the category to "other", the title, file name, creation date and endpoint to an empty
  // text.
  d.category = lenientText(o, "category").value_or(QStringLiteral("other"));
  d.title = lenientText(o, "title").value_or(QString());
  d.fileName = lenientText(o, "file_name").value_or(QString());
  d.mimeType = lenientText(o, "mime_type");
  d.fileSize = lenientInt(o, "file_size");
  d.documentDate = lenientText(o, "document_date");
  d.validUntil = lenientText(o, "valid_until");
  d.createdAt = lenientText(o, "created_at").value_or(QString());
  d.downloadEndpoint = lenientText(o, "download_endpoint").value_or(QString());
  d.provider = lenientText(o, "provider");
  d.energyType = lenientText(o, "energy_type");
  d.quantity = lenientDecimal(o, "quantity");
  d.unit = lenientText(o, "unit");
  d.unitPrice = lenientDecimal(o, "unit_price");
  d.totalCost = lenientDecimal(o, "total_cost");
  // A missing origin, one of another JSON type and an unknown text all end as no origin.
  // DocumentsView then treats a damage photo as a photo of a damage and not as a vehicle document.
  const QJsonValue origin = o.value(QLatin1String("origin"));
  if (origin.isString()) d.origin = docDocumentOrigin(origin.toString());
  d.aiAnalysisStatus = asSentText(o, "ai_analysis_status");
  d.aiEstimateMin = asSentInt(o, "ai_estimate_min");
  d.aiEstimateMax = asSentInt(o, "ai_estimate_max");
  d.aiEstimateSummary = asSentText(o, "ai_estimate_summary");
  d.aiEstimatedAt = asSentText(o, "ai_estimated_at");
  return d;
}

Decoded<QList<UnifiedDocument>> decodeDocumentsEnvelope(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  QJsonArray array;
  std::optional<DecodeError> error;
  // The result of take can be ignored here because `error` is tested on the next line.
  json::take(json::requiredArray(*object, QLatin1StringView("documents")), array, error);
  if (error) return std::unexpected(*error);
  return json::decodeList<UnifiedDocument>(array, QLatin1StringView("documents"),
                                           &UnifiedDocument::fromJson);
}
