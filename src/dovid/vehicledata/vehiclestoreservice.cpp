// The service records and tire sets of the vehicle store.
#include "dovid/vehicledata/storeanswers.h"
#include "dovid/vehicledata/storerequests.h"
#include "dovid/vehicledata/storetexts.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/appnotifications.h"
#include "platform/httpexchange.h"

#include <QPointer>

using namespace std::chrono_literals;
using namespace vehicledata::requests;
namespace texts = vehicledata::texts;
using vehicledata::answers::failureText;
using vehicledata::answers::serverText;

// Creates the record, reloads what depends on it, and only then announces the change. The ID comes
// back only when both the creation and the reload succeed, so an empty result after a failed
// reload does not mean that the server has no new record.
QCoro::Task<std::optional<qint64>> VehicleStore::createServiceRecord(qint64 vehicleID,
                                                                     QJsonObject jsonBody) {
  // Turns null when the store is destroyed while the coroutine is suspended; a plain this would
  // not show that.
  QPointer<VehicleStore> self(this);
  const QString path = vehiclePath(vehicleID, "/service");
  const QString unreachable =
      QStringLiteral("Der Service konnte nicht an das NAS übertragen werden.");
  // A body that does not decode gives no ID instead of a made-up one such as 0.
  const CreatedID createdID = [](const QByteArray &body) -> std::optional<qint64> {
    const auto created = ServiceCreateResponse::fromJson(body);
    return created ? std::optional(created->serviceRecordID) : std::nullopt;
  };
  const auto created = co_await createRecord(path, jsonBody, &VehicleStore::setServiceSaveError,
                                             unreachable, createdID);
  if (!created) co_return std::nullopt;
  const qint64 recordID = *created;
  Reload reload;
  // The new record can alter the vehicle's own data and its tire sets as well as its history, so
  // all three are requested.
  reload.vehicles = true;
  reload.serviceHistoryOf = vehicleID;
  reload.tiresOf = vehicleID;
  if (!co_await reloadAfter(reload)) co_return std::nullopt;
  // Posted only after the reload succeeded, so a receiver that reads the store meets the reloaded
  // state.
  AppNotifications::instance().post(notifications::kServiceChanged,
                                    {{QStringLiteral("vehicleID"), vehicleID}});
  // The ID is a local value and can still be returned without the store; only the error reset
  // below needs the object.
  if (!self) co_return recordID;
  setServiceSaveError(std::nullopt);
  co_return recordID;
}

QCoro::Task<> VehicleStore::loadServiceHistory(qint64 vehicleID) {
  Operation load = operation(kGet, vehiclePath(vehicleID, "/service-history"), 15s);
  // An error text also empties the list. The vehicle ID goes along with the empty list because
  // serviceErrorMessageOf compares the ID of the records before it hands out the message.
  load.report = [this, vehicleID](std::optional<QString> text) {
    if (text) setServiceRecords(vehicleID, {});
    setServiceError(std::move(text));
  };
  load.busy = &VehicleStore::holdServiceHistoryLoading;
  load.tickets = &m_serviceHistoryTickets;
  const Sent sent = co_await run(std::move(load));
  if (!sent.answer) co_return;
  const platform::HttpResult &result = *sent.answer;

  // Collects three kinds of failure for one shared ending: no HTTP answer, an unsuccessful status,
  // and a successful answer whose body does not decode. A status of 500, for example, gets its
  // status text, and the list is emptied below.
  std::optional<QString> failure;
  if (!result.isHttpAnswer()) {
    failure = texts::unreachable();
  } else if (!result.isSuccess()) {
    failure = texts::statusText(result.status);
  } else if (auto history = ServiceHistoryEnvelope::fromJson(result.body); history) {
    setServiceRecords(vehicleID, std::move(history->serviceRecords));
    setServiceError(std::nullopt);
  } else {
    failure = QStringLiteral("Die Servicehistorie konnte nicht gelesen werden.");
  }
  if (failure) {
    setServiceRecords(vehicleID, {});
    setServiceError(failure);
  }
}

// An empty list can mean no records or records held for another vehicle; isLoadingServiceHistoryOf
// tells the two apart.
QList<ServiceRecord> VehicleStore::serviceRecordsOf(qint64 vehicleID) const {
  return m_serviceRecordsVehicleID == vehicleID ? m_serviceRecords : QList<ServiceRecord>{};
}

// Also true without a running load when the records held belong to another vehicle. With the
// records of vehicle 7 held, a question about vehicle 9 gives true, so its empty list is not taken
// for a final result.
bool VehicleStore::isLoadingServiceHistoryOf(qint64 vehicleID) const {
  return m_isLoadingServiceHistory || m_serviceRecordsVehicleID != vehicleID;
}

// The service error has no vehicle ID of its own and is matched through the ID of the records.
std::optional<QString> VehicleStore::serviceErrorMessageOf(qint64 vehicleID) const {
  return m_serviceRecordsVehicleID == vehicleID ? m_serviceErrorMessage : std::nullopt;
}

QList<VehicleTireRecord> VehicleStore::tireRecordsOf(qint64 vehicleID) const {
  return m_tireRecordsVehicleID == vehicleID ? m_tireRecords : QList<VehicleTireRecord>{};
}

// The tire error carries its own vehicle ID because a failed load keeps the earlier sets: the sets
// can belong to vehicle 7 while the message belongs to vehicle 9.
std::optional<QString> VehicleStore::tireErrorMessageOf(qint64 vehicleID) const {
  return m_tireErrorVehicleID == vehicleID ? m_tireErrorMessage : std::nullopt;
}

// The record ID alone addresses the deletion; the vehicle ID serves the reload. After a successful
// deletion the result is that of the reload, so false does not prove that the record still exists.
QCoro::Task<bool> VehicleStore::deleteServiceRecord(qint64 serviceRecordID, qint64 vehicleID) {
  Operation remove =
      operation(kDelete, idPath("/api/service-records/", serviceRecordID), 15s,
                &VehicleStore::setServiceError, &VehicleStore::holdServiceHistoryLoading);
  const Sent sent = co_await run(std::move(remove));
  if (!sent.answer) co_return false;
  const platform::HttpResult &result = *sent.answer;

  if (result.isSuccess()) {
    // A failed history reload stays visible in serviceErrorMessage.
    Reload reload;
    reload.vehicles = true;
    // Unlike after a creation, the tire sets are not part of this reload.
    reload.serviceHistoryOf = vehicleID;
    co_return co_await reloadAfter(reload);
  }
  setServiceError(
      failureText(result, QStringLiteral("Der Serviceeintrag konnte nicht gelöscht werden.")));
  co_return false;
}

QCoro::Task<VehicleRequestOutcome<QList<VehicleTireRecord>>>
VehicleStore::fetchTireRecords(qint64 vehicleID) {
  using Result = VehicleRequestOutcome<QList<VehicleTireRecord>>;
  // Publishes nothing: a refusal before sending comes back as the failure's text.
  auto refused = std::make_shared<std::optional<QString>>();
  Operation fetch = operation(kGet, vehiclePath(vehicleID, "/tires"), 15s);
  // The callback moves into run with the operation, so it shares ownership of the text slot
  // instead of referring to a local variable.
  fetch.report = [refused](std::optional<QString> text) { *refused = std::move(text); };
  fetch.clearsMessage = false;
  const Sent sent = co_await run(std::move(fetch));
  // Checked before the answer so that a refusal keeps its own text; the next check would reduce it
  // to a failure without one.
  if (*refused)
    co_return Result::failed(
        Failure{VehicleStoreError{VehicleStoreError::Kind::message, **refused}});
  // A failure without a store error lets describe fall back to the wording that the caller passes
  // in.
  if (!sent.answer || !sent.answer->isHttpAnswer()) co_return Result::failed(Failure{});
  const platform::HttpResult &result = *sent.answer;
  if (!result.isSuccess())
    co_return Result::failed(
        Failure{VehicleStoreError{VehicleStoreError::Kind::message, serverText(result)}});
  auto decoded = VehicleTireResponse::fromJson(result.body);
  if (!decoded) co_return Result::failed(Failure{}); // worded like a transport failure
  co_return Result::success(std::move(decoded->tires));
}

QCoro::Task<> VehicleStore::loadTireRecords(qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  // Drawn before the fetch so that tickets follow the order of the calls. If a second load starts
  // while the first is waiting, the first finds its ticket outdated and drops its result, even
  // when it finishes last.
  const LoadTickets::Ticket ticket = m_tireTickets.draw();
  auto tires = co_await fetchTireRecords(vehicleID);
  // The store is checked first because the tickets are a member of it.
  if (!self || !m_tireTickets.isNewest(ticket)) co_return;
  if (tires) {
    setTireRecords(vehicleID, std::move(*tires));
    setTireError(std::nullopt);
  } else {
    // The sets shown before stay, with the vehicle they belong to.
    setTireError(
        tires.error().describe(QStringLiteral("Die Reifendaten konnten nicht geladen werden.")),
        vehicleID);
  }
}

// Starts no reload of its own: true means that the server accepted the set, not that tireRecordsOf
// already contains it.
QCoro::Task<bool> VehicleStore::createTireRecord(qint64 vehicleID, QJsonObject jsonBody) {
  Operation create = operation(kPost, vehiclePath(vehicleID, "/tires"), 15s);
  create.report = [this, vehicleID](std::optional<QString> text) {
    setTireError(std::move(text), vehicleID);
  };
  create.setJson(jsonBody);
  create.clearsMessage = false;
  const Sent sent = co_await run(std::move(create));
  if (!sent.answer) co_return false;
  const platform::HttpResult &result = *sent.answer;

  if (result.isSuccess()) {
    // Removes an earlier message by hand, as clearsMessage is off for this operation.
    setTireError(std::nullopt);
    co_return true;
  }
  setTireError(
      failureText(result, QStringLiteral("Der Reifensatz konnte nicht gespeichert werden.")),
      vehicleID);
  co_return false;
}
