#include "dovid/vehicledata/vehiclestore.h"

#include "dovid/vehicledata/storetexts.h"
#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/appnotifications.h"
#include "platform/httpexchange.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>

using namespace std::chrono_literals;
namespace texts = vehicledata::texts;

namespace {

const QByteArray kGet("GET");
const QByteArray kPost("POST");
const QByteArray kPut("PUT");
const QByteArray kDelete("DELETE");

QString vehiclePath(qint64 vehicleID, const char *suffix = "") {
  return QStringLiteral("/api/vehicles/") + QString::number(vehicleID) + QLatin1String(suffix);
}

// The "error" text of a failed answer, else the operation's fallback.
QString serverText(const platform::HttpResult &result, const QString &fallback) {
  return platform::serverErrorText(result.body).value_or(fallback);
}

QString serverText(const platform::HttpResult &result) {
  return serverText(result, texts::serverError(result.status));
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

std::optional<QUrl> VehicleStore::urlFor(const QString &path) {
  if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
  const QUrl url = platform::apiUrl(path);
  const QUrl base(platform::apiBaseUrl());
  // The key goes only to the API host: a path that changes scheme, host or port is refused.
  if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() ||
      url.port() != base.port() || !url.userInfo().isEmpty())
    return std::nullopt;
  return url;
}

std::optional<QUrl> VehicleStore::checkedURL(const QString &path,
                                             const std::function<void(const QString &)> &publish) {
  if (currentAPIKey().isEmpty()) {
    publish(texts::noKey());
    return std::nullopt;
  }
  auto url = urlFor(path);
  if (!url) publish(texts::badUrl());
  return url;
}

platform::HttpRequest VehicleStore::requestFor(const QUrl &url, Millis timeout,
                                               const QByteArray &accept) {
  platform::HttpRequest request;
  request.url = url;
  request.timeout = timeout;
  request.apiKey = currentAPIKey();
  request.accept = accept;
  return request;
}

QCoro::Task<platform::HttpResult> VehicleStore::send(platform::HttpRequest request, QByteArray verb,
                                                     QByteArray body) {
  request.verb = std::move(verb);
  request.body = std::move(body);
  return platform::send(m_network, std::move(request), this);
}

QCoro::Task<VehicleRequestOutcome<QByteArray>>
VehicleStore::performRequest(platform::HttpRequest request, QByteArray verb, QByteArray body) {
  request.verb = std::move(verb);
  request.body = std::move(body);
  // Touches no member after the wait: the store may be gone by then.
  const platform::HttpResult result = co_await platform::send(m_network, std::move(request), this);
  using Outcome = VehicleRequestOutcome<QByteArray>;
  if (!result.isHttpAnswer()) co_return Outcome::failed(Failure{});
  if (result.isSuccess()) co_return Outcome::success(result.body);
  co_return Outcome::failed(
      Failure{VehicleStoreError{VehicleStoreError::Kind::message, serverText(result)}});
}

// ---- The vehicle list -------------------------------------------------------------------

QCoro::Task<> VehicleStore::loadVehicles() {
  QPointer<VehicleStore> self(this);
  const LoadTickets::Ticket ticket = m_vehicleListTickets.draw();
  m_vehicleListStatus = 0;
  if (currentAPIKey().isEmpty()) {
    setVehicles({});
    setError(texts::noKey());
    co_return;
  }
  const auto url = urlFor(QStringLiteral("/api/vehicles"));
  if (!url) {
    setVehicles({});
    setError(texts::badUrl());
    co_return;
  }
  holdLoading(true);
  setError(std::nullopt);

  const platform::HttpResult result = co_await send(requestFor(*url, 15s), kGet, QByteArray());
  if (!self) co_return;
  if (!m_vehicleListTickets.isNewest(ticket)) {
    holdLoading(false); // a newer load answers for the list
    co_return;
  }
  m_vehicleListStatus = result.status;

  std::optional<QString> failure;
  if (!result.isHttpAnswer()) {
    failure = texts::unreachable();
  } else if (result.isSuccess()) {
    auto envelope = VehiclesEnvelope::fromJson(result.body);
    if (envelope) {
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
    setVehicles({});
    setError(failure);
  }
  holdLoading(false);
}

// ---- Vehicle writes ---------------------------------------------------------------------

QCoro::Task<std::optional<qint64>> VehicleStore::createVehicle(QJsonObject requestBody) {
  QPointer<VehicleStore> self(this);
  const auto url =
      checkedURL(QStringLiteral("/api/vehicles"), [this](const QString &why) { setError(why); });
  if (!url) co_return std::nullopt;
  holdLoading(true);
  setError(std::nullopt);
  platform::HttpRequest request = requestFor(*url, 15s);
  const QByteArray body = request.withJson(requestBody).body;

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return std::nullopt;

  if (!result.isHttpAnswer()) {
    setError(QStringLiteral("Das Fahrzeug konnte nicht an das NAS übertragen werden."));
  } else if (!result.isSuccess()) {
    setError(serverText(result));
  } else if (const auto created = VehicleCreateResponse::fromJson(result.body); !created) {
    setError(QStringLiteral("Die Antwort des NAS konnte nicht gelesen werden."));
  } else {
    const qint64 id = created->id;
    // A failed reload keeps its own message: the list must not turn empty without a word.
    co_await loadVehicles();
    if (!self) co_return std::nullopt;
    holdLoading(false);
    co_return id;
  }
  holdLoading(false);
  co_return std::nullopt;
}

QCoro::Task<bool> VehicleStore::updateVehicle(qint64 vehicleID, QJsonObject requestBody) {
  QPointer<VehicleStore> self(this);
  const auto url =
      checkedURL(vehiclePath(vehicleID), [this](const QString &why) { setError(why); });
  if (!url) co_return false;
  holdLoading(true);
  setError(std::nullopt);
  platform::HttpRequest request = requestFor(*url, 15s);
  const QByteArray body = request.withJson(requestBody).body;

  const platform::HttpResult result = co_await send(request, kPut, body);
  if (!self) co_return false;

  if (result.isSuccess()) {
    co_await loadVehicles(); // its failure stays visible in errorMessage
    if (!self) co_return false;
    holdLoading(false);
    co_return true;
  }
  setError(result.isHttpAnswer()
               ? serverText(result)
               : QStringLiteral("Die Änderungen konnten nicht an das NAS übertragen werden."));
  holdLoading(false);
  co_return false;
}

QCoro::Task<bool> VehicleStore::deleteVehicle(qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  const auto url =
      checkedURL(vehiclePath(vehicleID), [this](const QString &why) { setError(why); });
  if (!url) co_return false;
  holdLoading(true);
  setError(std::nullopt);

  const platform::HttpResult result = co_await send(requestFor(*url, 15s), kDelete, QByteArray());
  if (!self) co_return false;

  if (result.isSuccess()) {
    co_await loadVehicles(); // its failure stays visible in errorMessage
    if (!self) co_return false;
    holdLoading(false);
    co_return true;
  }
  if (!result.isHttpAnswer())
    setError(QStringLiteral("Das Fahrzeug konnte nicht vom NAS entfernt werden."));
  else if (result.status == 409)
    setError(serverText(result, QStringLiteral("Das Fahrzeug hat noch eine aktive Fahrt.")));
  else
    setError(serverText(result, QStringLiteral("Das Fahrzeug konnte nicht entfernt werden.")));
  holdLoading(false);
  co_return false;
}

QCoro::Task<bool> VehicleStore::uploadVehicleImage(qint64 vehicleID, QByteArray jpegBytes) {
  QPointer<VehicleStore> self(this);
  if (currentAPIKey().isEmpty()) {
    setError(texts::noKey());
    co_return false;
  }
  if (jpegBytes.isEmpty()) {
    setError(QStringLiteral("Das ausgewählte Fahrzeugbild ist leer."));
    co_return false;
  }
  if (jpegBytes.size() > kMaxVehicleImageBytes) {
    setError(QStringLiteral("Das Fahrzeugbild darf höchstens 10 MB groß sein."));
    co_return false;
  }
  const auto url = urlFor(vehiclePath(vehicleID, "/image"));
  if (!url) {
    setError(texts::badUrl());
    co_return false;
  }
  holdLoading(true);
  setError(std::nullopt);
  platform::HttpRequest request = requestFor(*url, 45s);
  request.contentType = QByteArrayLiteral("image/jpeg");

  const platform::HttpResult result = co_await send(request, kPost, jpegBytes);
  if (!self) co_return false;

  if (result.isSuccess()) {
    setError(std::nullopt);
    AppNotifications::instance().post(notifications::kVehicleImageDidChange,
                                      {{QStringLiteral("vehicleID"), vehicleID}});
    if (self) holdLoading(false);
    co_return true;
  }
  setError(
      result.isHttpAnswer()
          ? serverText(result, QStringLiteral("Das Fahrzeugbild konnte nicht hochgeladen werden."))
          : QStringLiteral("Das Fahrzeugbild konnte nicht an das NAS übertragen werden."));
  holdLoading(false);
  co_return false;
}

QCoro::Task<bool> VehicleStore::deleteVehicleImage(qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  const auto url =
      checkedURL(vehiclePath(vehicleID, "/image"), [this](const QString &why) { setError(why); });
  if (!url) co_return false;
  holdLoading(true);
  setError(std::nullopt);

  const platform::HttpResult result = co_await send(requestFor(*url, 30s), kDelete, QByteArray());
  if (!self) co_return false;

  if (result.isSuccess()) {
    setError(std::nullopt);
    AppNotifications::instance().post(notifications::kVehicleImageDidChange,
                                      {{QStringLiteral("vehicleID"), vehicleID}});
    if (self) holdLoading(false);
    co_return true;
  }
  setError(
      result.isHttpAnswer()
          ? serverText(result, QStringLiteral("Das Fahrzeugbild konnte nicht entfernt werden."))
          : QStringLiteral("Das Fahrzeugbild konnte nicht vom NAS entfernt werden."));
  holdLoading(false);
  co_return false;
}

// ---- Service records and tire sets ------------------------------------------------------

QCoro::Task<std::optional<qint64>> VehicleStore::createServiceRecord(qint64 vehicleID,
                                                                     QJsonObject jsonBody) {
  QPointer<VehicleStore> self(this);
  const auto url = checkedURL(vehiclePath(vehicleID, "/service"),
                              [this](const QString &why) { setServiceSaveError(why); });
  if (!url) co_return std::nullopt;
  holdLoading(true);
  setServiceSaveError(std::nullopt);
  platform::HttpRequest request = requestFor(*url, 15s);
  const QByteArray body = request.withJson(jsonBody).body;

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return std::nullopt;

  if (!result.isHttpAnswer()) {
    setServiceSaveError(QStringLiteral("Der Service konnte nicht an das NAS übertragen werden."));
  } else if (!result.isSuccess()) {
    setServiceSaveError(serverText(result));
  } else if (const auto created = ServiceCreateResponse::fromJson(result.body); !created) {
    setServiceSaveError(QStringLiteral("Die Antwort des NAS konnte nicht gelesen werden."));
  } else {
    const qint64 recordID = created->serviceRecordID;
    co_await loadVehicles();
    if (!self) co_return std::nullopt;
    co_await loadServiceHistory(vehicleID);
    if (!self) co_return std::nullopt;
    co_await loadTireRecords(vehicleID);
    if (!self) co_return std::nullopt;
    AppNotifications::instance().post(notifications::kServiceChanged,
                                      {{QStringLiteral("vehicleID"), vehicleID}});
    if (!self) co_return recordID;
    setServiceSaveError(std::nullopt);
    holdLoading(false);
    co_return recordID;
  }
  holdLoading(false);
  co_return std::nullopt;
}

QCoro::Task<> VehicleStore::loadServiceHistory(qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  const LoadTickets::Ticket ticket = m_serviceHistoryTickets.draw();
  if (currentAPIKey().isEmpty()) {
    setServiceRecords({});
    setServiceError(texts::noKey());
    co_return;
  }
  const auto url = urlFor(vehiclePath(vehicleID, "/service-history"));
  if (!url) {
    setServiceRecords({});
    setServiceError(texts::badUrl());
    co_return;
  }
  holdServiceHistoryLoading(true);
  setServiceError(std::nullopt);

  const platform::HttpResult result = co_await send(requestFor(*url, 15s), kGet, QByteArray());
  if (!self) co_return;
  if (!m_serviceHistoryTickets.isNewest(ticket)) {
    holdServiceHistoryLoading(false);
    co_return;
  }

  std::optional<QString> failure;
  if (!result.isHttpAnswer()) {
    failure = texts::unreachable();
  } else if (!result.isSuccess()) {
    failure = texts::statusText(result.status);
  } else if (auto history = ServiceHistoryEnvelope::fromJson(result.body); history) {
    setServiceRecords(std::move(history->serviceRecords));
    setServiceError(std::nullopt);
  } else {
    failure = QStringLiteral("Die Servicehistorie konnte nicht gelesen werden.");
  }
  if (failure) {
    setServiceRecords({});
    setServiceError(failure);
  }
  holdServiceHistoryLoading(false);
}

QCoro::Task<bool> VehicleStore::deleteServiceRecord(qint64 serviceRecordID, qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  if (currentAPIKey().isEmpty()) {
    setServiceError(texts::noKey());
    co_return false;
  }
  const auto url =
      urlFor(QStringLiteral("/api/service-records/") + QString::number(serviceRecordID));
  if (!url) {
    setServiceError(texts::badUrl());
    co_return false;
  }
  holdServiceHistoryLoading(true);
  setServiceError(std::nullopt);

  const platform::HttpResult result = co_await send(requestFor(*url, 15s), kDelete, QByteArray());
  if (!self) co_return false;

  if (result.isSuccess()) {
    co_await loadVehicles();
    if (!self) co_return false;
    co_await loadServiceHistory(vehicleID); // its failure stays visible in serviceErrorMessage
    if (!self) co_return false;
    holdServiceHistoryLoading(false);
    co_return true;
  }
  setServiceError(result.isHttpAnswer()
                      ? serverText(result)
                      : QStringLiteral("Der Serviceeintrag konnte nicht gelöscht werden."));
  holdServiceHistoryLoading(false);
  co_return false;
}

QCoro::Task<VehicleRequestOutcome<QList<VehicleTireRecord>>>
VehicleStore::fetchTireRecords(qint64 vehicleID) {
  using Result = VehicleRequestOutcome<QList<VehicleTireRecord>>;
  auto messageFailure = [](const QString &text) {
    return Result::failed(Failure{VehicleStoreError{VehicleStoreError::Kind::message, text}});
  };
  if (currentAPIKey().isEmpty()) co_return messageFailure(texts::noKey());
  const auto url = urlFor(vehiclePath(vehicleID, "/tires"));
  if (!url) co_return messageFailure(texts::badUrl());

  const auto body = co_await performRequest(requestFor(*url, 15s), kGet, QByteArray());
  if (!body) co_return Result::failed(body.error());
  auto decoded = VehicleTireResponse::fromJson(*body);
  if (!decoded) co_return Result::failed(Failure{}); // worded like a transport failure
  co_return Result::success(std::move(decoded->tires));
}

QCoro::Task<> VehicleStore::loadTireRecords(qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  const LoadTickets::Ticket ticket = m_tireTickets.draw();
  auto tires = co_await fetchTireRecords(vehicleID);
  if (!self || !m_tireTickets.isNewest(ticket)) co_return;
  if (tires) {
    setTireRecords(std::move(*tires));
    setError(std::nullopt);
  } else {
    setError(
        tires.error().describe(QStringLiteral("Die Reifendaten konnten nicht geladen werden.")));
  }
}

QCoro::Task<bool> VehicleStore::createTireRecord(qint64 vehicleID, QJsonObject jsonBody) {
  QPointer<VehicleStore> self(this);
  const auto url =
      checkedURL(vehiclePath(vehicleID, "/tires"), [this](const QString &why) { setError(why); });
  if (!url) co_return false;
  platform::HttpRequest request = requestFor(*url, 15s);
  const QByteArray body = request.withJson(jsonBody).body;

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return false;

  if (result.isSuccess()) {
    setError(std::nullopt);
    co_return true;
  }
  setError(result.isHttpAnswer()
               ? serverText(result)
               : QStringLiteral("Der Reifensatz konnte nicht gespeichert werden."));
  co_return false;
}

bool VehicleStore::validateUploadFile(const QByteArray &fileBytes, const QString &label) {
  if (fileBytes.isEmpty()) {
    setDocumentError(texts::emptyFile());
    return false;
  }
  if (fileBytes.size() > kMaxUploadBytes) {
    setDocumentError(texts::tooLarge(label));
    return false;
  }
  return true;
}
