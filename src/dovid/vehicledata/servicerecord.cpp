/*
 * Turns the service's JSON into service records and turns drafts of new entries back into JSON.
 * Reading goes through shared member tables that are strict about types, except that a record's
 * details and cost are picked out afterwards by lenient helpers, so that a bad value there does
 * not lose the record. Writing builds the request object key by key, with small helpers deciding
 * when a value goes out as null. ServiceDetails serves both directions from a single table, which
 * keeps its keys the same for reading and writing.
 */
#include "dovid/vehicledata/servicerecord.h"

#include "platform/strictjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>
#include <tuple>

using namespace platform::json;

namespace {

// The service's key for the oil grade, one place for reading and writing it.
constexpr char kOilGradeKey[] = "oil_spec"
                                "ification";

// The view does not copy its text, so the pointer must outlive it; the string literals passed here
// do.
QLatin1StringView k(const char *key) {
  return QLatin1StringView(key);
}

bool isBlank(const std::optional<QString> &text) {
  return !text || text->trimmed().isEmpty();
}

// Gives the trimmed text itself, so callers can fall through to their next choice when it is
// missing or only spaces.
std::optional<QString> trimmedNonEmpty(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// An absent value passes, so only a present NaN or infinity holds the details back.
bool finiteOrAbsent(const std::optional<double> &value) {
  return !value || std::isfinite(*value);
}

// An invalid date counts as absent. This matters for a draft's serviceDate, which is a plain QDate
// and is invalid until it is set.
QJsonValue dayOrNull(const std::optional<QDate> &day) {
  if (!day || !day->isValid()) return QJsonValue::Null;
  return day->toString(u"yyyy-MM-dd");
}

// A present 0 is written as 0; only an absent value becomes null.
template <typename T> QJsonValue intOrNull(const std::optional<T> &value) {
  return value ? QJsonValue(qint64(*value)) : QJsonValue(QJsonValue::Null);
}

// "details" as an object, else as a text that holds the object's JSON; anything else (and a
// malformed object) means no details.
std::optional<ServiceDetails> lenientDetails(const QJsonValue &value) {
  // An object is decided here for good: if a member has the wrong type, the decode error is
  // dropped and the details are absent.
  if (value.isObject()) {
    auto details = ServiceDetails::fromJson(value.toObject());
    return details ? std::optional(*details) : std::nullopt;
  }
  if (!value.isString()) return std::nullopt;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  // A text that does not parse gives a null document, so the object check below turns away broken
  // JSON as well as arrays.
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject()) return std::nullopt;
  auto details = ServiceDetails::fromJson(document.object());
  return details ? std::optional(*details) : std::nullopt;
}

// "cost" as a JSON number, else as a text with a point or a comma; anything else is no cost.
std::optional<platform::Decimal> lenientCost(const QJsonValue &value) {
  if (value.isDouble()) return platform::Decimal::fromJsonNumber(value);
  if (!value.isString()) return std::nullopt;
  QString text = value.toString().trimmed();
  // "12,50" becomes "12.50" before it is parsed.
  text.replace(u',', u'.');
  return platform::Decimal::parsePlain(text);
}

} // namespace

// Decides whether ServiceEntryDraft::jsonBody sends the details at all. A new field has to be
// added here as well as to kDetailsMembers, or details holding only that field would go out as
// null. Details with nothing but oilFilterReplaced set to false are not empty and are sent.
bool ServiceDetails::isEmpty() const {
  return isBlank(workDescription) && isBlank(oilGrade) && !oilQuantityLiters &&
         !oilFilterReplaced && isBlank(axle) && !brakePadsReplaced && !brakeDiscsReplaced &&
         !brakeFluidChanged && isBlank(tireAction) && isBlank(tireSeason) &&
         isBlank(tireManufacturer) && isBlank(tireModel) && isBlank(tireSize) &&
         !treadDepthMillimeters && isBlank(component) && isBlank(servicePlanTitle);
}

namespace {

// The members of the details, for reading and writing alike.
using Details = ServiceDetails;
// Each entry ties a JSON key to its field. A field without an entry here is neither read nor
// written.
const auto kDetailsMembers = std::tuple{
    member("work_description", &Details::workDescription),
    member(kOilGradeKey, &Details::oilGrade),
    member("oil_quantity_liters", &Details::oilQuantityLiters),
    member("oil_filter_replaced", &Details::oilFilterReplaced),
    member("axle", &Details::axle),
    member("brake_pads_replaced", &Details::brakePadsReplaced),
    member("brake_discs_replaced", &Details::brakeDiscsReplaced),
    member("brake_fluid_changed", &Details::brakeFluidChanged),
    member("tire_action", &Details::tireAction),
    member("tire_season", &Details::tireSeason),
    member("tire_manufacturer", &Details::tireManufacturer),
    member("tire_model", &Details::tireModel),
    member("tire_size", &Details::tireSize),
    member("tread_depth_millimeters", &Details::treadDepthMillimeters),
    member("component", &Details::component),
    member("service_plan_title", &Details::servicePlanTitle),
};

} // namespace

Decoded<ServiceDetails> ServiceDetails::fromJson(const QJsonObject &o) {
  // std::apply unpacks the table into separate arguments, since readMembers takes the members one
  // by one.
  return std::apply([&o](const auto &...m) { return readMembers<ServiceDetails>(o, m...); },
                    kDetailsMembers);
}

QJsonObject ServiceDetails::toJson() const {
  QJsonObject o; // absent members are left out
  std::apply([&o, this](const auto &...m) { writeMembers(o, *this, m...); }, kDetailsMembers);
  return o;
}

namespace serviceCategory {

QList<ServiceCategory> allCases() {
  using enum ServiceCategory;
  // fromRawValue searches this list, so a category left out here could not be found by its title
  // either.
  return {inspection, oil, brakes, tires, repair, tuv, bodywork, electrical, other};
}

// fromRawValue compares against these exact texts, so changing a title means that text stored
// under the old one no longer gives a category.
QString rawValue(ServiceCategory category) {
  switch (category) {
  case ServiceCategory::inspection:
    return QStringLiteral("Inspektion");
  case ServiceCategory::oil:
    return QStringLiteral("Ölwechsel");
  case ServiceCategory::brakes:
    return QStringLiteral("Bremsen");
  case ServiceCategory::tires:
    return QStringLiteral("Reifenservice");
  case ServiceCategory::repair:
    return QStringLiteral("Reparatur");
  case ServiceCategory::tuv:
    return QStringLiteral("TÜV / HU");
  case ServiceCategory::bodywork:
    return QStringLiteral("Karosserie");
  case ServiceCategory::electrical:
    return QStringLiteral("Elektrik");
  case ServiceCategory::other:
    return QStringLiteral("Sonstiges");
  }
  // Reached only by a value outside the enumerators; the result is then a null string.
  return {};
}

std::optional<ServiceCategory> fromRawValue(const QString &text) {
  // The comparison respects case and spaces: "Bremsen" gives brakes, "bremsen" gives nothing.
  for (const ServiceCategory category : allCases())
    if (rawValue(category) == text) return category;
  return std::nullopt;
}

} // namespace serviceCategory

QString ServiceRecord::displayTitle() const {
  // With a plan title of only spaces and the type " Ölwechsel ", the first test fails and the
  // result is "Ölwechsel".
  if (details)
    if (const auto title = trimmedNonEmpty(details->servicePlanTitle)) return *title;
  if (const auto type = trimmedNonEmpty(serviceType)) return *type;
  return QStringLiteral("Allgemeiner Service");
}

QString ServiceRecord::mileageText() const {
  if (mileage <= 0) return QStringLiteral("Kilometerstand nicht erfasst");
  // Under a German default locale 123456 reads "123.456 km".
  return QLocale().toString(mileage) + QStringLiteral(" km");
}

QString ServiceRecord::costText() const {
  return cost ? cost->toEuroString() : QStringLiteral("Keine Kosten");
}

Decoded<ServiceRecord> ServiceRecord::fromJson(const QJsonObject &o) {
  using R = ServiceRecord;
  // The keys "details" and "cost" are not in this list on purpose: read here, a value of the wrong
  // type would fail the whole record.
  auto record = readMembers<R>(
      o, member("id", &R::id), member("service_date", &R::serviceDate),
      member("mileage", &R::mileage), member("service_type", &R::serviceType),
      member("workshop", &R::workshop), member("invoice_number", &R::invoiceNumber),
      member("warranty_until", &R::warrantyUntil), member("next_service_date", &R::nextServiceDate),
      member("next_service_mileage", &R::nextServiceMileage), member("notes", &R::notes),
      member("receipt_path", &R::receiptPath), member("created_at", &R::createdAt),
      member("inspection_report_path", &R::inspectionReportPath),
      member("ai_analysis_status", &R::aiAnalysisStatus));
  // A failed read holds no record to fill in, so its error is passed on before the two lenient
  // fields are set.
  if (!record) return record;
  // A missing key yields an undefined value, which is neither object, text nor number, so both
  // helpers report it as absent.
  record->details = lenientDetails(o.value(k("details")));
  record->cost = lenientCost(o.value(k("cost")));
  return record;
}

Decoded<ServiceHistoryEnvelope> ServiceHistoryEnvelope::fromJson(const QByteArray &body) {
  // Entries are decoded by ServiceRecord::fromJson, so the leniency for details and cost holds
  // within the history too.
  return readListBody<ServiceHistoryEnvelope>(body, k("service_records"), &ServiceRecord::fromJson);
}

Decoded<ServiceCreateResponse> ServiceCreateResponse::fromJson(const QByteArray &body) {
  using R = ServiceCreateResponse;
  return readBodyMembers<R>(body, member("message", &R::message),
                            member("service_record_id", &R::serviceRecordID));
}

QJsonObject ServiceNewTireDraft::jsonBody() const {
  QJsonObject o;
  o.insert(k("season"), season);
  o.insert(k("manufacturer"), manufacturer.value_or(QString()));
  o.insert(k("model"), model.value_or(QString()));
  o.insert(k("tire_size"), tireSize.value_or(QString()));
  // JSON has no form for NaN or infinity, so such a depth is sent as null like an absent one.
  o.insert(k("tread_depth_mm"), treadDepthMM && std::isfinite(*treadDepthMM)
                                    ? QJsonValue(*treadDepthMM)
                                    : QJsonValue(QJsonValue::Null));
  return o;
}

QJsonObject ServiceEntryDraft::jsonBody() const {
  QJsonObject o;
  o.insert(k("service_date"), dayOrNull(serviceDate));
  // The key differs from the "mileage" that ServiceRecord::fromJson reads; the two are not
  // interchangeable.
  o.insert(k("service_mileage"), mileage);
  o.insert(k("service_type"), serviceType.trimmed());
  o.insert(k("workshop"), workshop.trimmed());
  o.insert(k("invoice_number"), invoiceNumber.trimmed());
  o.insert(k("notes"), notes.trimmed());
  o.insert(k("receipt_path"), receiptPath.trimmed());
  // Details that cannot be written as JSON (a number that is not finite) go as null.
  const bool sendDetails = details && !details->isEmpty() &&
                           finiteOrAbsent(details->oilQuantityLiters) &&
                           finiteOrAbsent(details->treadDepthMillimeters);
  // One number that is not finite holds back the whole details object, not just that member.
  // Details with only a blank workDescription also go as null.
  o.insert(k("details"), sendDetails ? QJsonValue(details->toJson()) : QJsonValue::Null);
  // Sent as text, so the amount does not pass through a binary floating-point number on its way
  // out.
  o.insert(k("cost"), cost ? QJsonValue(cost->toPlainString()) : QJsonValue::Null);
  o.insert(k("warranty_until"), dayOrNull(warrantyUntil));
  o.insert(k("next_service_date"), dayOrNull(nextServiceDate));
  o.insert(k("next_service_mileage"), intOrNull(nextServiceMileage));
  o.insert(k("tire_mounted_id"), intOrNull(tireMountedID));
  o.insert(k("tire_removed_id"), intOrNull(tireRemovedID));
  // Unlike the tire ids above, which go as null when absent, this key and the next are left out
  // entirely.
  if (newTire) o.insert(k("new_tire"), newTire->jsonBody());
  if (servicePlanID) o.insert(k("service_plan_id"), *servicePlanID);
  return o;
}
