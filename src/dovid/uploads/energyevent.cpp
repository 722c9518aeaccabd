/*
 * Turns the JSON body of an energy event list into typed events. The envelope checks the outer
 * structure and hands each list element to the event decoder, which reads fields through tolerant
 * helpers. Only the id is essential to an event; a malformed value elsewhere leaves just that
 * field empty. A broken body or list is an error, whereas a broken element is skipped.
 */
#include "dovid/uploads/energyevent.h"

#include "platform/cnumber.h"
#include "platform/lenientnumber.h"
#include "platform/usertext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// A missing key, null, a non-string and a blank text all become absent, so callers need not tell
// them apart. " AB 12 " yields "AB 12", and "   " yields nothing.
std::optional<QString> trimmedText(const QJsonObject &object, const QString &key) {
  const QJsonValue value = object.value(key);
  if (!value.isString()) return std::nullopt;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<qint64> lenientInt(const QJsonObject &object, const QString &key) {
  const Decoded<std::optional<qint64>> value = decodeLenientIntIfPresent(object, key);
  // Folds two cases into one: a decoding error and a value that is not there both come back as
  // absent, so a bad mileage does not cost the whole event.
  return value ? *value : std::nullopt;
}

// A number, or a text the C locale reads as one ("89.90", "1e3"; blanks and tabs around it, no
// line breaks), as an exact decimal; anything else is absent.
std::optional<platform::Decimal> lenientDecimal(const QJsonObject &object, const QString &key) {
  const QJsonValue value = object.value(key);
  // Taken from the JSON value itself instead of through this code's own double arithmetic, to keep
  // prices and quantities decimal.
  if (value.isDouble()) return platform::Decimal::fromJsonNumber(value);
  if (value.isString())
    return platform::parseCLocaleDecimal(platform::trimmedSpacesAndTabs(value.toString()));
  return std::nullopt;
}

std::optional<bool> lenientBool(const QJsonObject &object, const QString &key) {
  const QJsonValue value = object.value(key);
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) {
    const double number = value.toDouble();
    // Whole numbers follow the C rule: 0 is false, 1, 2 and -1 are true. A fraction such as 0.5 is
    // neither and counts as absent.
    if (number == std::floor(number)) return number != 0;
    return std::nullopt;
  }
  if (value.isString()) {
    // Blanks are trimmed, line breaks are not.
    const QString text = platform::trimmedSpacesAndTabs(value.toString()).toLower();
    // Lowercasing first accepts "TRUE" and "True" as well. Other words, such as "yes" or "2" as a
    // text, stay absent, so the number rule above does not extend to strings.
    if (text == u"1" || text == u"true") return true;
    if (text == u"0" || text == u"false") return false;
  }
  return std::nullopt;
}

} // namespace

Decoded<EnergyEvent> EnergyEvent::fromJson(const QJsonObject &object) {
  const Decoded<qint64> id = decodeLenientInt(object, QStringLiteral("id"));
  // The one field whose failure rejects the event, since the id is not optional in the result. The
  // error is passed on for the caller to decide.
  if (!id) return std::unexpected(id.error());
  EnergyEvent event;
  event.id = *id;
  event.vehicleID = lenientInt(object, QStringLiteral("vehicle_id"));
  event.vehicleName = trimmedText(object, QStringLiteral("vehicle_name"));
  event.licensePlate = trimmedText(object, QStringLiteral("license_plate"));
  event.eventType = trimmedText(object, QStringLiteral("event_type"));
  event.occurredAt = trimmedText(object, QStringLiteral("occurred_at"));
  event.mileage = lenientInt(object, QStringLiteral("mileage"));
  event.energyType = trimmedText(object, QStringLiteral("energy_type"));
  event.quantity = lenientDecimal(object, QStringLiteral("quantity"));
  event.unit = trimmedText(object, QStringLiteral("unit"));
  event.unitPrice = lenientDecimal(object, QStringLiteral("unit_price"));
  event.totalCost = lenientDecimal(object, QStringLiteral("total_cost"));
  event.isFull = lenientBool(object, QStringLiteral("is_full"));
  event.provider = trimmedText(object, QStringLiteral("provider"));
  event.location = trimmedText(object, QStringLiteral("location"));
  event.driverName = trimmedText(object, QStringLiteral("driver_name"));
  event.receiptPath = trimmedText(object, QStringLiteral("receipt_path"));
  event.aiAnalysisStatus = trimmedText(object, QStringLiteral("ai_analysis_status"));
  return event;
}

Decoded<EnergyEventEnvelope> EnergyEventEnvelope::fromJson(const QByteArray &body) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  // A body such as "[]" parses without error but is rejected too, because the list must sit under
  // a key of an object.
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return std::unexpected(
        DecodeError{DecodeError::Kind::DataCorrupted, {}, QStringLiteral("Kein JSON-Objekt.")});
  const QJsonValue list = document.object().value(QStringLiteral("energy_events"));
  // A missing key yields an undefined value and fails here as well. An empty list passes and gives
  // an envelope without events, so "none" and "unreadable" stay distinct.
  if (!list.isArray())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       {QStringLiteral("energy_events")},
                                       QStringLiteral("Liste erwartet.")});
  EnergyEventEnvelope envelope;
  for (const QJsonValue &element : list.toArray()) {
    // Bad entries are left out without an error. From a list of one valid event, the number 5 and
    // an object whose id can't be decoded, one event remains; the order of the list is kept.
    if (!element.isObject()) continue;
    if (Decoded<EnergyEvent> event = EnergyEvent::fromJson(element.toObject()))
      envelope.events.append(*event);
  }
  return envelope;
}
