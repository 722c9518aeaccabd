/*
 * Fetches the fleet's reminder preview, decodes it strictly and publishes it through signals. A
 * load draws a ticket, sends its request and publishes only if no newer load has started
 * meanwhile. The body is decoded in two stages, first the envelope and then its vehicles, and a
 * failure in either leaves the earlier preview in place beside an error message. The due lists are
 * worked out from the stored preview on each call, so they need no upkeep of their own.
 */
#include "dovid/reminders/reminderstore.h"

#include "platform/apirequest.h"
#include "platform/httpexchange.h"
#include "platform/strictjson.h"

#include <QPointer>
#include <QSet>

using namespace std::chrono_literals;
namespace json = platform::json;

namespace {

// A missing or null flag is KeyNotFound, and any other non-boolean, such as 0 or "true", is a
// TypeMismatch. A flag is therefore never quietly read as "not due".
Decoded<bool> requiredBool(const QJsonObject &object, QLatin1StringView key) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull())
    return std::unexpected(DecodeError{
        DecodeError::Kind::KeyNotFound, {QString(key)}, QStringLiteral("Pflichtwert fehlt.")});
  if (!value.isBool())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       {QString(key)},
                                       QStringLiteral("Wahrheitswert erwartet.")});
  return value.toBool();
}

} // namespace

Decoded<VehicleReminderPreview> VehicleReminderPreview::fromJson(const QJsonObject &o) {
  VehicleReminderPreview p;
  // All reads share this slot, which is checked once after the last of them, so a half-filled
  // preview never leaves the function.
  std::optional<DecodeError> error;
  json::take(json::requiredInt(o, QLatin1StringView("vehicle_id")), p.vehicleID, error);
  json::take(json::requiredText(o, QLatin1StringView("vehicle_name")), p.vehicleName, error);
  json::take(json::requiredText(o, QLatin1StringView("license_plate")), p.licensePlate, error);
  json::take(json::requiredInt(o, QLatin1StringView("plausible_trip_count")), p.plausibleTripCount,
             error);
  json::take(json::optionalDouble(o, QLatin1StringView("average_km_per_day")), p.averageKmPerDay,
             error);
  json::take(json::optionalInt(o, QLatin1StringView("service_target_mileage")),
             p.serviceTargetMileage, error);
  json::take(json::optionalInt(o, QLatin1StringView("service_remaining_mileage")),
             p.serviceRemainingMileage, error);
  json::take(json::optionalInt(o, QLatin1StringView("service_mileage_forecast_days")),
             p.serviceMileageForecastDays, error);
  json::take(json::optionalInt(o, QLatin1StringView("service_date_days")), p.serviceDateDays,
             error);
  json::take(json::optionalInt(o, QLatin1StringView("tuv_days")), p.tuvDays, error);
  json::take(json::optionalInt(o, QLatin1StringView("lease_days")), p.leaseDays, error);
  // The flags are required while the day counts are optional, so a reminder can be due without a
  // count; entries() then passes the empty count on.
  json::take(requiredBool(o, QLatin1StringView("service_reminder_due")), p.serviceReminderDue,
             error);
  json::take(requiredBool(o, QLatin1StringView("tuv_reminder_due")), p.tuvReminderDue, error);
  json::take(requiredBool(o, QLatin1StringView("lease_reminder_due")), p.leaseReminderDue, error);
  if (error) return std::unexpected(*error);
  return p;
}

Decoded<ReminderPreviewEnvelope> ReminderPreviewEnvelope::fromJson(const QByteArray &body) {
  const auto object = json::documentObject(body);
  if (!object) return std::unexpected(object.error());
  ReminderPreviewEnvelope envelope;
  std::optional<DecodeError> error;
  QJsonArray vehicles;
  json::take(json::requiredText(*object, QLatin1StringView("generated_at")), envelope.generatedAt,
             error);
  json::take(json::requiredInt(*object, QLatin1StringView("reminder_window_days")),
             envelope.reminderWindowDays, error);
  json::take(json::requiredInt(*object, QLatin1StringView("minimum_plausible_trips")),
             envelope.minimumPlausibleTrips, error);
  json::take(json::requiredArray(*object, QLatin1StringView("vehicles")), vehicles, error);
  // Has to come before the list is decoded: until the reads have succeeded, `vehicles` may be
  // empty only because the member was missing.
  if (error) return std::unexpected(*error);
  auto list = json::decodeList<VehicleReminderPreview>(vehicles, QLatin1StringView("vehicles"),
                                                       &VehicleReminderPreview::fromJson);
  if (!list) return std::unexpected(list.error());
  envelope.vehicles = std::move(*list);
  return envelope;
}

// The text is also part of ReminderEntry::id(), so a changed wording changes the ids.
QString ReminderEntry::title(Kind kind) {
  switch (kind) {
  case Kind::service:
    return QStringLiteral("Service");
  case Kind::leasing:
    return QStringLiteral("Leasing");
  case Kind::tuv:
    break;
  }
  return QStringLiteral("TÜV");
}

// Unique within entries(): dueVehicles() yields each vehicle id once, and each kind is added at
// most once per vehicle.
QString ReminderEntry::id() const {
  return QString::number(vehicle.vehicleID) + QLatin1Char('|') + title(kind);
}

ReminderStore::ReminderStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

QList<VehicleReminderPreview> ReminderStore::dueVehicles() const {
  QList<VehicleReminderPreview> due;
  QSet<qint64> taken;
  for (const VehicleReminderPreview &preview : m_vehicles) {
    // A preview without a due flag is skipped before its id is noted. If vehicle 17 comes twice,
    // first with nothing due and then with a due flag, the second is taken here, while preview(17)
    // returns the first.
    if (!preview.hasDueReminder() || taken.contains(preview.vehicleID)) continue;
    taken.insert(preview.vehicleID);
    due.append(preview);
  }
  return due;
}

QList<ReminderEntry> ReminderStore::entries() const {
  QList<ReminderEntry> result;
  for (const VehicleReminderPreview &preview : dueVehicles()) {
    if (preview.tuvReminderDue) result.append({preview, ReminderEntry::Kind::tuv, preview.tuvDays});
    // The entry's count is the one to the service date; the mileage forecast stays readable
    // through the copied preview.
    if (preview.serviceReminderDue)
      result.append({preview, ReminderEntry::Kind::service, preview.serviceDateDays});
    if (preview.leaseReminderDue)
      result.append({preview, ReminderEntry::Kind::leasing, preview.leaseDays});
  }
  return result;
}

std::optional<VehicleReminderPreview> ReminderStore::preview(qint64 vehicleID) const {
  for (const VehicleReminderPreview &preview : m_vehicles)
    if (preview.vehicleID == vehicleID) return preview;
  return std::nullopt;
}

void ReminderStore::holdLoading(bool hold) {
  // The return value decides whether the signal goes out. Every load that takes a hold must give
  // it back once, on the outdated path too, or isLoading() would stay true.
  if (hold ? m_inFlight.begin() : m_inFlight.end()) Q_EMIT isLoadingChanged();
}

void ReminderStore::setError(std::optional<QString> message) {
  if (m_errorMessage == message) return;
  m_errorMessage = std::move(message);
  Q_EMIT errorMessageChanged();
}

QCoro::Task<> ReminderStore::load() {
  // The store guard, for a plain QObject: checked after every co_await (a widget checks the
  // result's ownerGone instead).
  QPointer<ReminderStore> self(this);
  // Drawn before the request is built, so a call that ends early below counts as the newest too,
  // and an older answer cannot clear its error.
  const LoadTickets::Ticket ticket = m_tickets.draw();
  const auto request =
      platform::apiRequest(QByteArrayLiteral("GET"), QStringLiteral("/api/reminders/preview"), 15s);
  if (!request) {
    // No hold has been taken yet, so there is none to give back.
    setError(platform::apiRequestProblemText(request.error()));
    co_return;
  }
  holdLoading(true);
  setError(std::nullopt);

  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  // Comes before any member is touched: the store may have been destroyed during the wait, and the
  // tickets with it.
  if (!self) co_return;
  if (!m_tickets.isNewest(ticket)) {
    holdLoading(false); // a newer load answers
    co_return;
  }
  Q_EMIT requestEnded(result.isHttpAnswer());
  // A slot connected to requestEnded may delete the store, hence the second check.
  if (!self) co_return;

  if (!result.isSuccess()) {
    setError(QStringLiteral("Die Erinnerungen konnten nicht vom NAS geladen werden."));
  } else if (auto envelope = ReminderPreviewEnvelope::fromJson(result.body); !envelope) {
    setError(QStringLiteral("Die Erinnerungsdaten konnten nicht gelesen werden."));
  } else {
    // Set before the signals, so that their listeners already see it, and kept when a later load
    // fails.
    m_hasLoaded = true;
    // An unchanged list sends no signal, so a routine reload does not make the views rebuild.
    if (m_vehicles != envelope->vehicles) {
      m_vehicles = std::move(envelope->vehicles);
      Q_EMIT vehiclesChanged();
    }
    if (m_reminderWindowDays != envelope->reminderWindowDays) {
      m_reminderWindowDays = envelope->reminderWindowDays;
      Q_EMIT reminderWindowDaysChanged();
    }
    setError(std::nullopt);
  }
  // Given back last, so that a listener to isLoadingChanged finds the new data or the error
  // already in place.
  holdLoading(false);
}
