#include "dovid/vehicledata/servicerecord.h"

#include "platform/strictjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

using namespace platform::json;

namespace {

// The service's key for the oil grade, one place for reading and writing it.
constexpr char kOilGradeKey[] = "oil_spec"
                                "ification";

QLatin1StringView k(const char *key) {
  return QLatin1StringView(key);
}

Decoded<std::optional<bool>> optionalFlag(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull()) return std::optional<bool>();
  if (!value.isBool())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       {QString(key)},
                                       QStringLiteral("Wahrheitswert erwartet.")});
  return std::optional<bool>(value.toBool());
}

bool isBlank(const std::optional<QString> &text) {
  return !text || text->trimmed().isEmpty();
}

std::optional<QString> trimmedNonEmpty(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

void putText(QJsonObject &object, const char *key, const std::optional<QString> &value) {
  if (value) object.insert(QLatin1StringView(key), *value);
}
void putFlag(QJsonObject &object, const char *key, const std::optional<bool> &value) {
  if (value) object.insert(QLatin1StringView(key), *value);
}
void putNumber(QJsonObject &object, const char *key, const std::optional<double> &value) {
  if (value) object.insert(QLatin1StringView(key), *value);
}

bool finiteOrAbsent(const std::optional<double> &value) {
  return !value || std::isfinite(*value);
}

QJsonValue dayOrNull(const std::optional<QDate> &day) {
  if (!day || !day->isValid()) return QJsonValue::Null;
  return day->toString(u"yyyy-MM-dd");
}

template <typename T> QJsonValue intOrNull(const std::optional<T> &value) {
  return value ? QJsonValue(qint64(*value)) : QJsonValue(QJsonValue::Null);
}

// "details" as an object, else as a text that holds the object's JSON; anything else (and a
// malformed object) means no details.
std::optional<ServiceDetails> lenientDetails(const QJsonValue &value) {
  if (value.isObject()) {
    auto details = ServiceDetails::fromJson(value.toObject());
    return details ? std::optional(*details) : std::nullopt;
  }
  if (!value.isString()) return std::nullopt;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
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
  text.replace(u',', u'.');
  return platform::Decimal::parsePlain(text);
}

} // namespace

bool ServiceDetails::isEmpty() const {
  return isBlank(workDescription) && isBlank(oilGrade) && !oilQuantityLiters &&
         !oilFilterReplaced && isBlank(axle) && !brakePadsReplaced && !brakeDiscsReplaced &&
         !brakeFluidChanged && isBlank(tireAction) && isBlank(tireSeason) &&
         isBlank(tireManufacturer) && isBlank(tireModel) && isBlank(tireSize) &&
         !treadDepthMillimeters && isBlank(component) && isBlank(servicePlanTitle);
}

Decoded<ServiceDetails> ServiceDetails::fromJson(const QJsonObject &o) {
  ServiceDetails d;
  std::optional<DecodeError> e;
  take(optionalText(o, k("work_description")), d.workDescription, e);
  take(optionalText(o, k(kOilGradeKey)), d.oilGrade, e);
  take(optionalDouble(o, k("oil_quantity_liters")), d.oilQuantityLiters, e);
  take(optionalFlag(o, k("oil_filter_replaced")), d.oilFilterReplaced, e);
  take(optionalText(o, k("axle")), d.axle, e);
  take(optionalFlag(o, k("brake_pads_replaced")), d.brakePadsReplaced, e);
  take(optionalFlag(o, k("brake_discs_replaced")), d.brakeDiscsReplaced, e);
  take(optionalFlag(o, k("brake_fluid_changed")), d.brakeFluidChanged, e);
  take(optionalText(o, k("tire_action")), d.tireAction, e);
  take(optionalText(o, k("tire_season")), d.tireSeason, e);
  take(optionalText(o, k("tire_manufacturer")), d.tireManufacturer, e);
  take(optionalText(o, k("tire_model")), d.tireModel, e);
  take(optionalText(o, k("tire_size")), d.tireSize, e);
  take(optionalDouble(o, k("tread_depth_millimeters")), d.treadDepthMillimeters, e);
  take(optionalText(o, k("component")), d.component, e);
  take(optionalText(o, k("service_plan_title")), d.servicePlanTitle, e);
  if (e) return std::unexpected(*e);
  return d;
}

QJsonObject ServiceDetails::toJson() const {
  QJsonObject o;
  putText(o, "work_description", workDescription);
  putText(o, kOilGradeKey, oilGrade);
  putNumber(o, "oil_quantity_liters", oilQuantityLiters);
  putFlag(o, "oil_filter_replaced", oilFilterReplaced);
  putText(o, "axle", axle);
  putFlag(o, "brake_pads_replaced", brakePadsReplaced);
  putFlag(o, "brake_discs_replaced", brakeDiscsReplaced);
  putFlag(o, "brake_fluid_changed", brakeFluidChanged);
  putText(o, "tire_action", tireAction);
  putText(o, "tire_season", tireSeason);
  putText(o, "tire_manufacturer", tireManufacturer);
  putText(o, "tire_model", tireModel);
  putText(o, "tire_size", tireSize);
  putNumber(o, "tread_depth_millimeters", treadDepthMillimeters);
  putText(o, "component", component);
  putText(o, "service_plan_title", servicePlanTitle);
  return o;
}

namespace serviceCategory {

QList<ServiceCategory> allCases() {
  using enum ServiceCategory;
  return {inspection, oil, brakes, tires, repair, tuv, bodywork, electrical, other};
}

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
  return {};
}

std::optional<ServiceCategory> fromRawValue(const QString &text) {
  for (const ServiceCategory category : allCases())
    if (rawValue(category) == text) return category;
  return std::nullopt;
}

} // namespace serviceCategory

QString ServiceRecord::displayTitle() const {
  if (details)
    if (const auto title = trimmedNonEmpty(details->servicePlanTitle)) return *title;
  if (const auto type = trimmedNonEmpty(serviceType)) return *type;
  return QStringLiteral("Allgemeiner Service");
}

QString ServiceRecord::mileageText() const {
  if (mileage <= 0) return QStringLiteral("Kilometerstand nicht erfasst");
  return QLocale().toString(mileage) + QStringLiteral(" km");
}

QString ServiceRecord::costText() const {
  return cost ? cost->toEuroString() : QStringLiteral("Keine Kosten");
}

Decoded<ServiceRecord> ServiceRecord::fromJson(const QJsonObject &o) {
  ServiceRecord r;
  std::optional<DecodeError> e;
  take(requiredInt(o, k("id")), r.id, e);
  take(requiredText(o, k("service_date")), r.serviceDate, e);
  take(requiredInt(o, k("mileage")), r.mileage, e);
  take(optionalText(o, k("service_type")), r.serviceType, e);
  take(optionalText(o, k("workshop")), r.workshop, e);
  take(optionalText(o, k("invoice_number")), r.invoiceNumber, e);
  take(optionalText(o, k("warranty_until")), r.warrantyUntil, e);
  take(optionalText(o, k("next_service_date")), r.nextServiceDate, e);
  take(optionalInt(o, k("next_service_mileage")), r.nextServiceMileage, e);
  take(optionalText(o, k("notes")), r.notes, e);
  take(optionalText(o, k("receipt_path")), r.receiptPath, e);
  take(optionalText(o, k("created_at")), r.createdAt, e);
  take(optionalText(o, k("inspection_report_path")), r.inspectionReportPath, e);
  take(optionalText(o, k("ai_analysis_status")), r.aiAnalysisStatus, e);
  if (e) return std::unexpected(*e);
  r.details = lenientDetails(o.value(k("details")));
  r.cost = lenientCost(o.value(k("cost")));
  return r;
}

Decoded<ServiceHistoryEnvelope> ServiceHistoryEnvelope::fromJson(const QByteArray &body) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  const auto array = requiredArray(*object, k("service_records"));
  if (!array) return std::unexpected(array.error());
  auto records = decodeList<ServiceRecord>(*array, k("service_records"), &ServiceRecord::fromJson);
  if (!records) return std::unexpected(records.error());
  return ServiceHistoryEnvelope{std::move(*records)};
}

Decoded<ServiceCreateResponse> ServiceCreateResponse::fromJson(const QByteArray &body) {
  const auto object = documentObject(body);
  if (!object) return std::unexpected(object.error());
  ServiceCreateResponse r;
  std::optional<DecodeError> e;
  take(requiredText(*object, k("message")), r.message, e);
  take(requiredInt(*object, k("service_record_id")), r.serviceRecordID, e);
  if (e) return std::unexpected(*e);
  return r;
}

QJsonObject ServiceNewTireDraft::jsonBody() const {
  QJsonObject o;
  o.insert(k("season"), season);
  o.insert(k("manufacturer"), manufacturer.value_or(QString()));
  o.insert(k("model"), model.value_or(QString()));
  o.insert(k("tire_size"), tireSize.value_or(QString()));
  o.insert(k("tread_depth_mm"), treadDepthMM && std::isfinite(*treadDepthMM)
                                    ? QJsonValue(*treadDepthMM)
                                    : QJsonValue(QJsonValue::Null));
  return o;
}

QJsonObject ServiceEntryDraft::jsonBody() const {
  QJsonObject o;
  o.insert(k("service_date"), dayOrNull(serviceDate));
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
  o.insert(k("details"), sendDetails ? QJsonValue(details->toJson()) : QJsonValue::Null);
  o.insert(k("cost"), cost ? QJsonValue(cost->toPlainString()) : QJsonValue::Null);
  o.insert(k("warranty_until"), dayOrNull(warrantyUntil));
  o.insert(k("next_service_date"), dayOrNull(nextServiceDate));
  o.insert(k("next_service_mileage"), intOrNull(nextServiceMileage));
  o.insert(k("tire_mounted_id"), intOrNull(tireMountedID));
  o.insert(k("tire_removed_id"), intOrNull(tireRemovedID));
  if (newTire) o.insert(k("new_tire"), newTire->jsonBody());
  if (servicePlanID) o.insert(k("service_plan_id"), *servicePlanID);
  return o;
}
