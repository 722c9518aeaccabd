/*
 * Talks to the server about service plans: it builds requests, sends them, and turns the answers
 * into results that carry a value, an error or the note that the owner is gone. Reads go through
 * fetch() and writes through write(); both use exchange(), which joins makeRequest() and send().
 * Failures are not thrown but returned in the result, with German texts for display. Callers test
 * ownerGone first, since such a result has neither data nor an error. The body helpers make the
 * JSON for the write calls.
 */
#include "dovid/serviceplans/serviceplanapi.h"

#include "platform/apirequest.h"
#include "platform/transporterrortext.h"

#include <QJsonValue>

using namespace std::chrono_literals;

// For a missing configuration the fixed text is used and `message` is ignored; the other kinds
// carry their own text.
QString ServicePlanError::text() const {
  return kind == Kind::notConfigured ? kServicePlanNotConfiguredText : message;
}

namespace ServicePlanAPI {
namespace {

// The tail brings its own leading slash: 7 and "/service-plans" give
// "/api/vehicles/7/service-plans".
QString vehiclePath(qint64 vehicleID, const char *tail) {
  return QStringLiteral("/api/vehicles/") + QString::number(vehicleID) + QLatin1String(tail);
}

// A timeout takes precedence over the recorded transport error, so the user reads about the
// timeout and not about its side effect.
ServicePlanError transportFailure(const platform::HttpResult &result) {
  return {
      ServicePlanError::Kind::transport,
      transportErrorText(result.timedOut ? QNetworkReply::TimeoutError : result.transportError)};
}

ServicePlanError decodingFailure() {
  return {ServicePlanError::Kind::decoding,
          QStringLiteral("Die Serviceplanung konnte nicht gelesen werden.")};
}

// Blank input becomes JSON null instead of an empty string: "  " gives null, " Öl " gives "Öl".
QJsonValue textOrNull(const QString &text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

} // namespace

std::expected<platform::HttpRequest, ServicePlanError>
makeRequest(const QString &path, const QByteArray &method, const std::optional<QJsonObject> &body) {
  // No request comes back when the API is not configured, and the caller gets that as an error
  // before anything is sent.
  auto request = platform::apiRequest(method, path, 15s);
  if (!request) return std::unexpected(ServicePlanError::notConfigured());
  // A body passed with another method is dropped silently.
  if ((method == "POST" || method == "PUT") && body) request->withJson(*body);
  return *request;
}

QCoro::Task<ServicePlanSendResult> send(QNetworkAccessManager &network,
                                        platform::HttpRequest request, QObject *owner) {
  const platform::HttpResult result = co_await platform::send(network, std::move(request), owner);
  ServicePlanSendResult out;
  // Tested before everything else: with the owner gone nobody is left to show an error, so none is
  // set.
  if (result.ownerGone) {
    out.ownerGone = true;
    co_return out;
  }
  // No HTTP answer arrived. A known cause becomes a transport error; without one the answer itself
  // is reported as invalid.
  if (!result.isHttpAnswer()) {
    if (result.transportError != QNetworkReply::NoError || result.timedOut || result.cancelled ||
        result.tooLarge)
      out.error = transportFailure(result);
    else
      out.error = ServicePlanError::server(QStringLiteral("Ungültige Serverantwort."));
    co_return out;
  }
  // The server's own error text is preferred; the fallback names the status, for example "(HTTP
  // 500)".
  if (!result.isSuccess()) {
    if (auto text = platform::serverErrorText(result.body))
      out.error = ServicePlanError::server(*text);
    else
      out.error = ServicePlanError::server(
          QStringLiteral("Die Serviceplanung konnte nicht verarbeitet werden (HTTP ") +
          QString::number(result.status) + QStringLiteral(")."));
    co_return out;
  }
  out.body = result.body;
  co_return out;
}

namespace {

// Builds and sends one request; one that cannot be built ends with its error, unsent.
QCoro::Task<ServicePlanSendResult> exchange(QNetworkAccessManager &network, QString path,
                                            QByteArray method, std::optional<QJsonObject> body,
                                            QObject *owner) {
  auto request = makeRequest(path, method, body);
  if (!request) {
    ServicePlanSendResult out;
    out.error = request.error();
    co_return out;
  }
  // The qualified name is needed: platform::HttpRequest brings platform::send into the lookup as
  // well, and the plain call would be ambiguous.
  co_return co_await ServicePlanAPI::send(network, std::move(*request), owner);
}

// A GET whose answer decodes as `Envelope`; its member `from` becomes the result's member `to`.
// An answer that does not decode is a decoding failure.
template <typename Result, typename Envelope, typename Value>
QCoro::Task<Result> fetch(QNetworkAccessManager &network, QString path, QObject *owner,
                          Value Envelope::*from, Value Result::*to) {
  // The path is taken by value because the coroutine outlives the caller's temporaries; the
  // network manager is only referenced and has to live until the task ends.
  Result out;
  const QByteArray get = QByteArrayLiteral("GET");
  const ServicePlanSendResult sent = co_await exchange(network, path, get, std::nullopt, owner);
  out.ownerGone = sent.ownerGone;
  if (sent.ownerGone) co_return out;
  out.error = sent.error;
  if (out.error) co_return out;
  // Decoding starts only after a successful answer, so an error body is never read as a plan.
  auto envelope = Envelope::fromJson(sent.body);
  if (!envelope)
    out.error = decodingFailure();
  else
    out.*to = std::move((*envelope).*from);
  co_return out;
}

// A POST or PUT of `body`; the answer's body is not read.
QCoro::Task<ServicePlanWriteResult> write(QNetworkAccessManager &network, QString path,
                                          QByteArray method, QJsonObject body, QObject *owner) {
  ServicePlanWriteResult out;
  const ServicePlanSendResult sent = co_await exchange(network, path, method, body, owner);
  out.ownerGone = sent.ownerGone;
  out.error = sent.error;
  co_return out;
}

} // namespace

// Not a coroutine itself: it hands on the task of fetch(), whose types follow from the two member
// pointers. The path ends in the plural, unlike the single plan below.
QCoro::Task<ServicePlanListResult> fetchPlans(QNetworkAccessManager &network, qint64 vehicleID,
                                              QObject *owner) {
  return fetch(network, vehiclePath(vehicleID, "/service-plans"), owner,
               &ServicePlanListEnvelope::plans, &ServicePlanListResult::plans);
}

QCoro::Task<ServicePlanResult> fetchServicePlan(QNetworkAccessManager &network, qint64 vehicleID,
                                                QObject *owner) {
  return fetch(network, vehiclePath(vehicleID, "/service-plan"), owner, &ServicePlanEnvelope::plan,
               &ServicePlanResult::plan);
}

QCoro::Task<ServicePlanWriteResult> createPlan(QNetworkAccessManager &network, qint64 vehicleID,
                                               QJsonObject body, QObject *owner) {
  return write(network, vehiclePath(vehicleID, "/service-plans"), QByteArrayLiteral("POST"),
               std::move(body), owner);
}

// Addresses the plan by its own id, without the vehicle's.
QCoro::Task<ServicePlanWriteResult> updatePlan(QNetworkAccessManager &network, qint64 planID,
                                               QJsonObject body, QObject *owner) {
  return write(network, QStringLiteral("/api/service-plans/") + QString::number(planID),
               QByteArrayLiteral("PUT"), std::move(body), owner);
}

// All four keys are present in every body, with null for what is not given. An invalid date counts
// as not given, while a mileage of 0 is sent as 0.
QJsonObject servicePlanBody(const QString &title, const std::optional<QDate> &plannedDate,
                            std::optional<qint64> plannedMileage, const QString &note) {
  return QJsonObject{
      {QStringLiteral("title"), textOrNull(title)},
      {QStringLiteral("planned_date"), plannedDate && plannedDate->isValid()
                                           ? QJsonValue(writeServicePlanDate(*plannedDate))
                                           : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("planned_mileage"),
       plannedMileage ? QJsonValue(*plannedMileage) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("note"), textOrNull(note)},
  };
}

// Carries the status alone and as it stands, without trimming, so the other fields of a plan are
// not mentioned in the request.
QJsonObject statusBody(const QString &status) {
  return QJsonObject{{QStringLiteral("status"), status}};
}

} // namespace ServicePlanAPI
