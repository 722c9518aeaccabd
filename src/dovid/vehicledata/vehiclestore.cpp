/*
 * Carries out the list, create, update, delete and photo requests for vehicles and turns their
 * answers into the store's published state. An operation is described first and then awaited
 * through `run`; a result without an answer ends the method at once, because the store may be gone
 * by then. Successful creates, updates and deletes await a reload of the list instead of patching
 * it locally, while photo changes drop the cached photo and post a notification. Failures end as
 * text in `errorMessage`. The `Sent` result stays a local until the method returns, since it also
 * carries the busy hold.
 */
#include "dovid/vehicledata/vehiclestore.h"

#include "dovid/vehicledata/storeanswers.h"
#include "dovid/vehicledata/storerequests.h"
#include "dovid/vehicledata/storetexts.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "platform/httpexchange.h"

#include <QNetworkAccessManager>
#include <QPointer>

using namespace std::chrono_literals;
using namespace vehicledata::requests;
namespace texts = vehicledata::texts;
using vehicledata::answers::failureText;
using vehicledata::answers::serverText;

// Only a reference to the network manager is kept, so the manager must outlive the store.
VehicleStore::VehicleStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

// `publish` compares before it assigns: setting the same text again emits nothing, so a two-way
// binding settles.
void VehicleStore::setSearchText(const QString &text) {
  publish(m_searchText, text, &VehicleStore::searchTextChanged);
}

// The search text is stored untrimmed and trimmed only here, so blanks alone give the full list.
// With " ab 1 " the needle is "ab 1", which finds the plate "B-AB 12". Matches keep the order of
// the list.
QList<Vehicle> VehicleStore::filteredVehicles() const {
  const QString needle = m_searchText.trimmed();
  if (needle.isEmpty()) return m_vehicles;
  QList<Vehicle> matches;
  for (const Vehicle &vehicle : m_vehicles) {
    if (vehicle.name.contains(needle, Qt::CaseInsensitive) ||
        vehicle.licensePlate.contains(needle, Qt::CaseInsensitive))
      matches.append(vehicle);
  }
  return matches;
}

// ---- The vehicle list -------------------------------------------------------------------

QCoro::Task<> VehicleStore::loadVehicles() {
  // Reset before the start, so a refused start leaves 0 here and not, say, the 401 of an earlier
  // answer.
  m_vehicleListStatus = 0;
  Operation load = operation(kGet, QStringLiteral("/api/vehicles"), 15s);
  // A refused start empties the list, as a failed answer does.
  load.report = [this](std::optional<QString> text) {
    // An empty text only clears the message; the vehicles stay visible while a reload runs.
    if (text) {
      m_vehicleListKnown = false;
      setVehicles({});
    }
    setError(std::move(text));
  };
  load.busy = &VehicleStore::holdLoading;
  load.tickets = &m_vehicleListTickets;
  const Sent sent = co_await run(std::move(load));
  // A load overtaken by a newer one also ends here: it publishes nothing and emits no
  // `vehicleListRequestEnded`.
  if (!sent.answer) co_return;
  const platform::HttpResult &result = *sent.answer;
  m_vehicleListStatus = result.status;
  // A receiver of the signal may delete the store, so no member may be touched afterwards until
  // the guard has been checked. `result` itself remains valid, as it lives in the coroutine's
  // frame.
  QPointer<VehicleStore> self(this);
  Q_EMIT vehicleListRequestEnded(result.isHttpAnswer());
  if (!self) co_return;

  std::optional<QString> failure;
  if (!result.isHttpAnswer()) {
    failure = texts::unreachable();
  } else if (result.isSuccess()) {
    auto envelope = VehiclesEnvelope::fromJson(result.body);
    if (envelope) {
      // Set before `setVehicles`, because receivers of `vehiclesChanged` may read the flag at
      // once.
      m_vehicleListKnown = true;
      setVehicles(std::move(envelope->vehicles));
      setError(std::nullopt);
    } else {
      failure = QStringLiteral("Die Fahrzeugdaten konnten nicht gelesen werden.");
    }
  } else if (result.status == 401 || result.status == 403) {
    failure = QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert.");
  } else {
    failure = texts::statusText(result.status);
  }
  if (failure) {
    m_vehicleListKnown = false;
    setVehicles({});
    setError(failure);
  }
}

// ---- Vehicle writes ---------------------------------------------------------------------

QCoro::Task<std::optional<qint64>> VehicleStore::createVehicle(QJsonObject requestBody) {
  const QString path = QStringLiteral("/api/vehicles");
  const QString unreachable =
      QStringLiteral("Das Fahrzeug konnte nicht an das NAS übertragen werden.");
  const CreatedID createdID = [](const QByteArray &body) -> std::optional<qint64> {
    const auto created = VehicleCreateResponse::fromJson(body);
    return created ? std::optional(created->id) : std::nullopt;
  };
  const auto id =
      co_await createRecord(path, requestBody, &VehicleStore::setError, unreachable, createdID);
  // No id does not prove that nothing was created: the next line also gives up the id of an
  // existing record when the reload reports false.
  if (!id) co_return std::nullopt;
  if (!co_await reloadVehicles()) co_return std::nullopt;
  co_return id;
}

QCoro::Task<bool> VehicleStore::updateVehicle(qint64 vehicleID, QJsonObject requestBody) {
  Operation update = operation(kPut, vehiclePath(vehicleID), 15s, &VehicleStore::setError,
                               &VehicleStore::holdLoading);
  update.setJson(requestBody);
  const Sent sent = co_await run(std::move(update));
  if (!sent.answer) co_return false;
  const platform::HttpResult &result = *sent.answer;

  // `sent` still holds the busy flag during the reload. If the reload holds it too, the count goes
  // 1, 2, 1, 0 and `isLoading` falls only once, at the end.
  if (result.isSuccess()) co_return co_await reloadVehicles();
  setError(failureText(
      result, QStringLiteral("Die Änderungen konnten nicht an das NAS übertragen werden.")));
  co_return false;
}

QCoro::Task<bool> VehicleStore::updateVehicle(qint64 vehicleID,
                                              VehicleBodyOverCurrent bodyOverCurrent) {
  Operation reread = operation(kGet, QStringLiteral("/api/vehicles"), 15s, &VehicleStore::setError,
                               &VehicleStore::holdLoading);
  // A cached list could be as stale as the open sheet, which would defeat the re-read.
  reread.alwaysNetwork = true;
  // Held until the PUT has ended: the store stays busy across both requests.
  Sent read = co_await run(std::move(reread));
  if (!read.answer) co_return false;
  const std::optional<QJsonObject> body =
      bodyOverCurrentVehicle(vehicleID, *read.answer, bodyOverCurrent);
  if (!body) co_return false;
  co_return co_await updateVehicle(vehicleID, *body);
}

// Looks the vehicle up in the full list answer and publishes none of that list; the visible one
// changes only with the reload after the PUT.
std::optional<QJsonObject>
VehicleStore::bodyOverCurrentVehicle(qint64 vehicleID, const platform::HttpResult &result,
                                     const VehicleBodyOverCurrent &bodyOverCurrent) {
  if (!result.isSuccess()) {
    setError(failureText(
        result, QStringLiteral("Die aktuellen Fahrzeugdaten konnten nicht geladen werden.")));
    return std::nullopt;
  }
  const auto envelope = VehiclesEnvelope::fromJson(result.body);
  if (!envelope) {
    setError(QStringLiteral("Die Fahrzeugdaten konnten nicht gelesen werden."));
    return std::nullopt;
  }
  // The builder gets a reference into the local envelope, valid only during this call, so it must
  // not keep it.
  for (const Vehicle &vehicle : envelope->vehicles)
    if (vehicle.id == vehicleID) return bodyOverCurrent(vehicle);
  setError(QStringLiteral("Das Fahrzeug ist auf dem Server nicht mehr vorhanden."));
  return std::nullopt;
}

QCoro::Task<bool> VehicleStore::deleteVehicle(qint64 vehicleID) {
  Operation remove = operation(kDelete, vehiclePath(vehicleID), 15s, &VehicleStore::setError,
                               &VehicleStore::holdLoading);
  const Sent sent = co_await run(std::move(remove));
  if (!sent.answer) co_return false;
  const platform::HttpResult &result = *sent.answer;

  if (result.isSuccess()) co_return co_await reloadVehicles();
  // The missing answer is tested first, as there is no service text to read then. A 409 differs
  // from other refusals only in its fallback text.
  if (!result.isHttpAnswer())
    setError(QStringLiteral("Das Fahrzeug konnte nicht vom NAS entfernt werden."));
  else if (result.status == 409)
    setError(serverText(result, QStringLiteral("Das Fahrzeug hat noch eine aktive Fahrt.")));
  else
    setError(serverText(result, QStringLiteral("Das Fahrzeug konnte nicht entfernt werden.")));
  co_return false;
}

QCoro::Task<bool> VehicleStore::uploadVehicleImage(qint64 vehicleID, QByteArray jpegBytes) {
  Operation upload = operation(kPost, vehiclePath(vehicleID, "/image"), 45s,
                               &VehicleStore::setError, &VehicleStore::holdLoading);
  upload.contentType = QByteArrayLiteral("image/jpeg");
  // Capturing by reference works because the parameter lives in this coroutine's frame until `run`
  // has ended. `jpegBytes` must be copied into the body, not moved: the check runs later and would
  // find it empty. Exactly 10,485,760 bytes still pass; one more is refused.
  upload.checkInput = [&jpegBytes]() -> std::optional<QString> {
    if (jpegBytes.isEmpty()) return QStringLiteral("Das ausgewählte Fahrzeugbild ist leer.");
    if (jpegBytes.size() > kMaxVehicleImageBytes)
      return QStringLiteral("Das Fahrzeugbild darf höchstens 10 MB groß sein.");
    return std::nullopt;
  };
  upload.body = jpegBytes;
  const Sent sent = co_await run(std::move(upload));
  if (!sent.answer) co_return false;
  co_return imageChanged(
      vehicleID, *sent.answer, QStringLiteral("Das Fahrzeugbild konnte nicht hochgeladen werden."),
      QStringLiteral("Das Fahrzeugbild konnte nicht an das NAS übertragen werden."));
}

QCoro::Task<bool> VehicleStore::deleteVehicleImage(qint64 vehicleID) {
  Operation remove = operation(kDelete, vehiclePath(vehicleID, "/image"), 30s,
                               &VehicleStore::setError, &VehicleStore::holdLoading);
  const Sent sent = co_await run(std::move(remove));
  if (!sent.answer) co_return false;
  co_return imageChanged(vehicleID, *sent.answer,
                         QStringLiteral("Das Fahrzeugbild konnte nicht entfernt werden."),
                         QStringLiteral("Das Fahrzeugbild konnte nicht vom NAS entfernt werden."));
}

// Shared end of upload and removal. A failure leaves the cached photo alone and posts nothing. On
// success the photo is forgotten before the notification goes out, otherwise a receiver that
// fetches it again could get the old one. The path must equal the one the photo is loaded under.
bool VehicleStore::imageChanged(qint64 vehicleID, const platform::HttpResult &result,
                                const QString &failure, const QString &unreachable) {
  if (!result.isSuccess()) {
    setError(result.isHttpAnswer() ? serverText(result, failure) : unreachable);
    return false;
  }
  setError(std::nullopt);
  // The photo kept in memory is the old one now.
  platform::AuthenticatedFileLoader::of(m_network).forget(vehiclePath(vehicleID, "/image"));
  AppNotifications::instance().post(notifications::kVehicleImageDidChange,
                                    {{QStringLiteral("vehicleID"), vehicleID}});
  return true;
}
