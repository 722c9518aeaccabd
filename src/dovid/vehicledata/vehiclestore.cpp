#include "dovid/vehicledata/vehiclestore.h"

#include "dovid/vehicledata/storeanswers.h"
#include "dovid/vehicledata/storetexts.h"
#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "platform/httpexchange.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>

using namespace std::chrono_literals;
namespace texts = vehicledata::texts;
using vehicledata::answers::compactJson;
using vehicledata::answers::failureText;
using vehicledata::answers::serverText;

namespace {

const QByteArray kGet("GET");
const QByteArray kPost("POST");
const QByteArray kPut("PUT");
const QByteArray kDelete("DELETE");
const QByteArray kJson("application/json");

QString vehiclePath(qint64 vehicleID, const char *suffix = "") {
  return QStringLiteral("/api/vehicles/") + QString::number(vehicleID) + QLatin1String(suffix);
}

} // namespace

QString VehicleStoreError::description() const {
  return kind == Kind::invalidResponse ? texts::invalidResponse() : text;
}

VehicleStore::VehicleStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

void VehicleStore::setSearchText(const QString &text) {
  publish(m_searchText, text, &VehicleStore::searchTextChanged);
}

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

// ---- The operation runner ---------------------------------------------------------------

VehicleStore::BusyHold::BusyHold(VehicleStore *store, BusyFlag flag)
    : m_store(store), m_flag(flag) {
  if (m_store && m_flag) (m_store->*m_flag)(true);
}

VehicleStore::BusyHold::BusyHold(BusyHold &&other) noexcept
    : m_store(std::move(other.m_store)), m_flag(std::exchange(other.m_flag, nullptr)) {}

VehicleStore::BusyHold &VehicleStore::BusyHold::operator=(BusyHold &&other) noexcept {
  if (this != &other) {
    release();
    m_store = std::move(other.m_store);
    m_flag = std::exchange(other.m_flag, nullptr);
  }
  return *this;
}

void VehicleStore::BusyHold::release() {
  if (m_store && m_flag) (m_store->*m_flag)(false);
  m_flag = nullptr;
}

void VehicleStore::Operation::setJson(const QJsonObject &object) {
  body = compactJson(object);
  contentType = kJson;
}

VehicleStore::Operation VehicleStore::operation(QByteArray verb, QString path, Millis timeout,
                                                MessageSetter message, BusyFlag busy) {
  Operation made;
  made.verb = std::move(verb);
  made.path = std::move(path);
  made.timeout = timeout;
  if (message)
    made.report = [this, message](std::optional<QString> text) {
      (this->*message)(std::move(text));
    };
  made.busy = busy;
  return made;
}

QCoro::Task<VehicleStore::Sent> VehicleStore::run(Operation operation) {
  // The store guard: a plain QObject checks a QPointer to itself after every co_await (a
  // widget checks the result's ownerGone instead).
  QPointer<VehicleStore> self(this);
  const auto ticket = operation.tickets ? operation.tickets->draw() : LoadTickets::Ticket{0};
  const QString key = currentAPIKey();
  if (operation.checksKey && key.isEmpty()) {
    operation.report(texts::noKey());
    co_return Sent{};
  }
  if (operation.checkInput) {
    if (auto problem = operation.checkInput()) {
      operation.report(std::move(problem));
      co_return Sent{};
    }
  }
  const auto url = platform::apiUrlOnHost(operation.path);
  if (!url) {
    operation.report(texts::badUrl());
    co_return Sent{};
  }
  Sent sent;
  sent.busy = BusyHold(this, operation.busy);
  if (operation.clearsMessage) operation.report(std::nullopt);

  platform::HttpRequest request;
  request.verb = operation.verb;
  request.url = *url;
  request.timeout = operation.timeout;
  request.apiKey = key;
  request.accept = operation.accept;
  request.body = std::move(operation.body);
  request.contentType = operation.contentType;
  request.answerLimit = operation.answerLimit;
  request.alwaysNetwork = operation.alwaysNetwork;
  platform::HttpResult result = co_await platform::send(m_network, std::move(request), this);
  if (!self) co_return std::move(sent);
  if (operation.tickets && !operation.tickets->isNewest(ticket)) co_return std::move(sent);
  sent.answer = std::move(result);
  co_return std::move(sent);
}

QCoro::Task<bool> VehicleStore::reloadAfter(Reload reload) {
  QPointer<VehicleStore> self(this);
  if (reload.vehicles) {
    co_await loadVehicles(); // a failed reload keeps its own message
    if (!self) co_return false;
  }
  if (reload.documentsOf) {
    co_await loadVehicleDocuments(*reload.documentsOf);
    if (!self) co_return false;
  }
  if (reload.serviceHistoryOf) {
    co_await loadServiceHistory(*reload.serviceHistoryOf);
    if (!self) co_return false;
  }
  if (reload.tiresOf) {
    co_await loadTireRecords(*reload.tiresOf);
    if (!self) co_return false;
  }
  co_return true;
}

// ---- The vehicle list -------------------------------------------------------------------

QCoro::Task<> VehicleStore::loadVehicles() {
  m_vehicleListStatus = 0;
  Operation load = operation(kGet, QStringLiteral("/api/vehicles"), 15s);
  // A refused start empties the list, as a failed answer does.
  load.report = [this](std::optional<QString> text) {
    if (text) {
      m_vehicleListKnown = false;
      setVehicles({});
    }
    setError(std::move(text));
  };
  load.busy = &VehicleStore::holdLoading;
  load.tickets = &m_vehicleListTickets;
  const Sent sent = co_await run(std::move(load));
  if (!sent.answer) co_return;
  const platform::HttpResult &result = *sent.answer;
  m_vehicleListStatus = result.status;
  QPointer<VehicleStore> self(this);
  Q_EMIT vehicleListRequestEnded(result.isHttpAnswer());
  if (!self) co_return;

  std::optional<QString> failure;
  if (!result.isHttpAnswer()) {
    failure = texts::unreachable();
  } else if (result.isSuccess()) {
    auto envelope = VehiclesEnvelope::fromJson(result.body);
    if (envelope) {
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
  Operation create = operation(kPost, QStringLiteral("/api/vehicles"), 15s, &VehicleStore::setError,
                               &VehicleStore::holdLoading);
  create.setJson(requestBody);
  const Sent sent = co_await run(std::move(create));
  if (!sent.answer) co_return std::nullopt;
  const platform::HttpResult &result = *sent.answer;

  if (!result.isHttpAnswer()) {
    setError(QStringLiteral("Das Fahrzeug konnte nicht an das NAS übertragen werden."));
  } else if (!result.isSuccess()) {
    setError(serverText(result));
  } else if (const auto created = VehicleCreateResponse::fromJson(result.body); !created) {
    setError(QStringLiteral("Die Antwort des NAS konnte nicht gelesen werden."));
  } else {
    const qint64 id = created->id;
    Reload reload;
    reload.vehicles = true;
    if (!co_await reloadAfter(reload)) co_return std::nullopt;
    co_return id;
  }
  co_return std::nullopt;
}

QCoro::Task<bool> VehicleStore::updateVehicle(qint64 vehicleID, QJsonObject requestBody) {
  Operation update = operation(kPut, vehiclePath(vehicleID), 15s, &VehicleStore::setError,
                               &VehicleStore::holdLoading);
  update.setJson(requestBody);
  const Sent sent = co_await run(std::move(update));
  if (!sent.answer) co_return false;
  const platform::HttpResult &result = *sent.answer;

  if (result.isSuccess()) {
    Reload reload;
    reload.vehicles = true;
    co_return co_await reloadAfter(reload);
  }
  setError(failureText(
      result, QStringLiteral("Die Änderungen konnten nicht an das NAS übertragen werden.")));
  co_return false;
}

QCoro::Task<bool> VehicleStore::updateVehicle(qint64 vehicleID,
                                              VehicleBodyOverCurrent bodyOverCurrent) {
  Operation reread = operation(kGet, QStringLiteral("/api/vehicles"), 15s, &VehicleStore::setError,
                               &VehicleStore::holdLoading);
  reread.alwaysNetwork = true;
  // Held until the PUT has ended: the store stays busy across both requests.
  Sent read = co_await run(std::move(reread));
  if (!read.answer) co_return false;
  const std::optional<QJsonObject> body =
      bodyOverCurrentVehicle(vehicleID, *read.answer, bodyOverCurrent);
  if (!body) co_return false;
  co_return co_await updateVehicle(vehicleID, *body);
}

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

  if (result.isSuccess()) {
    Reload reload;
    reload.vehicles = true;
    co_return co_await reloadAfter(reload);
  }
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

// ---- Service records and tire sets ------------------------------------------------------

QCoro::Task<std::optional<qint64>> VehicleStore::createServiceRecord(qint64 vehicleID,
                                                                     QJsonObject jsonBody) {
  QPointer<VehicleStore> self(this);
  Operation create = operation(kPost, vehiclePath(vehicleID, "/service"), 15s,
                               &VehicleStore::setServiceSaveError, &VehicleStore::holdLoading);
  create.setJson(jsonBody);
  const Sent sent = co_await run(std::move(create));
  if (!sent.answer) co_return std::nullopt;
  const platform::HttpResult &result = *sent.answer;

  if (!result.isHttpAnswer()) {
    setServiceSaveError(QStringLiteral("Der Service konnte nicht an das NAS übertragen werden."));
  } else if (!result.isSuccess()) {
    setServiceSaveError(serverText(result));
  } else if (const auto created = ServiceCreateResponse::fromJson(result.body); !created) {
    setServiceSaveError(QStringLiteral("Die Antwort des NAS konnte nicht gelesen werden."));
  } else {
    const qint64 recordID = created->serviceRecordID;
    Reload reload;
    reload.vehicles = true;
    reload.serviceHistoryOf = vehicleID;
    reload.tiresOf = vehicleID;
    if (!co_await reloadAfter(reload)) co_return std::nullopt;
    AppNotifications::instance().post(notifications::kServiceChanged,
                                      {{QStringLiteral("vehicleID"), vehicleID}});
    if (!self) co_return recordID;
    setServiceSaveError(std::nullopt);
    co_return recordID;
  }
  co_return std::nullopt;
}

QCoro::Task<> VehicleStore::loadServiceHistory(qint64 vehicleID) {
  Operation load = operation(kGet, vehiclePath(vehicleID, "/service-history"), 15s);
  load.report = [this, vehicleID](std::optional<QString> text) {
    if (text) setServiceRecords(vehicleID, {});
    setServiceError(std::move(text));
  };
  load.busy = &VehicleStore::holdServiceHistoryLoading;
  load.tickets = &m_serviceHistoryTickets;
  const Sent sent = co_await run(std::move(load));
  if (!sent.answer) co_return;
  const platform::HttpResult &result = *sent.answer;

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

QList<ServiceRecord> VehicleStore::serviceRecordsOf(qint64 vehicleID) const {
  return m_serviceRecordsVehicleID == vehicleID ? m_serviceRecords : QList<ServiceRecord>{};
}

bool VehicleStore::isLoadingServiceHistoryOf(qint64 vehicleID) const {
  return m_isLoadingServiceHistory || m_serviceRecordsVehicleID != vehicleID;
}

std::optional<QString> VehicleStore::serviceErrorMessageOf(qint64 vehicleID) const {
  return m_serviceRecordsVehicleID == vehicleID ? m_serviceErrorMessage : std::nullopt;
}

QList<VehicleTireRecord> VehicleStore::tireRecordsOf(qint64 vehicleID) const {
  return m_tireRecordsVehicleID == vehicleID ? m_tireRecords : QList<VehicleTireRecord>{};
}

std::optional<QString> VehicleStore::tireErrorMessageOf(qint64 vehicleID) const {
  return m_tireErrorVehicleID == vehicleID ? m_tireErrorMessage : std::nullopt;
}

QCoro::Task<bool> VehicleStore::deleteServiceRecord(qint64 serviceRecordID, qint64 vehicleID) {
  Operation remove =
      operation(kDelete, QStringLiteral("/api/service-records/") + QString::number(serviceRecordID),
                15s, &VehicleStore::setServiceError, &VehicleStore::holdServiceHistoryLoading);
  const Sent sent = co_await run(std::move(remove));
  if (!sent.answer) co_return false;
  const platform::HttpResult &result = *sent.answer;

  if (result.isSuccess()) {
    // A failed history reload stays visible in serviceErrorMessage.
    Reload reload;
    reload.vehicles = true;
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
  fetch.report = [refused](std::optional<QString> text) { *refused = std::move(text); };
  fetch.clearsMessage = false;
  const Sent sent = co_await run(std::move(fetch));
  if (*refused)
    co_return Result::failed(
        Failure{VehicleStoreError{VehicleStoreError::Kind::message, **refused}});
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
  const LoadTickets::Ticket ticket = m_tireTickets.draw();
  auto tires = co_await fetchTireRecords(vehicleID);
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
    setTireError(std::nullopt);
    co_return true;
  }
  setTireError(
      failureText(result, QStringLiteral("Der Reifensatz konnte nicht gespeichert werden.")),
      vehicleID);
  co_return false;
}

std::optional<QString> VehicleStore::uploadFileProblem(const QByteArray &fileBytes,
                                                       const QString &label) {
  if (fileBytes.isEmpty()) return texts::emptyFile();
  if (fileBytes.size() > kMaxUploadBytes) return texts::tooLarge(label);
  return std::nullopt;
}

bool VehicleStore::validateUploadFile(const QByteArray &fileBytes, const QString &label) {
  const auto problem = uploadFileProblem(fileBytes, label);
  if (problem) setDocumentError(problem);
  return !problem;
}
