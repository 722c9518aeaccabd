/*
 * Carries out the driver photo requests and turns each answer into a result struct. The four
 * coroutines follow one path: build the request, send it, stop if the owner is gone, then let
 * validateResponse() decide between success and error. Failures come back as DriverPhotoError
 * values in the result. Download and delete treat a 404 as an ordinary outcome before that check.
 */
#include "dovid/drivers/driverphotoapi.h"

#include "dovid/vehicledata/multipartbody.h"
#include "platform/apirequest.h"
#include "platform/strictjson.h"
#include "platform/transporterrortext.h"

#include <QUuid>

using namespace std::chrono_literals;
namespace json = platform::json;

DriverPhotoError DriverPhotoError::notConfigured() {
  return {
      Kind::notConfigured, QStringLiteral("Server oder API-Zugang ist nicht konfiguriert."), {}};
}
DriverPhotoError DriverPhotoError::forbidden() {
  return {Kind::forbidden,
          QStringLiteral("Nur Inhaber und Administratoren dürfen Fahrerfotos ändern."),
          {}};
}
DriverPhotoError DriverPhotoError::invalidImage(QString reason) {
  return {Kind::invalidImage,
          QStringLiteral("Die ausgewählte Datei konnte nicht als Bild geöffnet werden."),
          std::move(reason)};
}

// The id and both names decide whether the row decodes. The photo flag is read after them and
// cannot fail the row.
Decoded<DirectoryDriver> DirectoryDriver::fromJson(const QJsonObject &o) {
  DirectoryDriver d;
  std::optional<DecodeError> error;
  json::take(json::requiredInt(o, QLatin1StringView("id")), d.id, error);
  json::take(json::requiredText(o, QLatin1StringView("first_name")), d.firstName, error);
  json::take(json::requiredText(o, QLatin1StringView("last_name")), d.lastName, error);
  if (error) return std::unexpected(*error);
  d.hasPhotoFlag = DriverFlexibleBool::optionalMember(o, QLatin1StringView("has_photo"));
  return d;
}

namespace DriverPhotoAPI {
namespace {

// Gives nullopt when platform::apiRequest() yields no request; the callers report that as
// notConfigured without sending anything.
std::optional<platform::HttpRequest> request(const QByteArray &verb, const QString &path,
                                             std::chrono::milliseconds timeout,
                                             const QByteArray &accept) {
  auto call = platform::apiRequest(verb, path, timeout);
  if (!call) return std::nullopt;
  call->accept = accept;
  return *call;
}

QString photoPath(qint64 id) {
  return QStringLiteral("/api/drivers/") + QString::number(id) + QStringLiteral("/photo");
}

// A timeout takes precedence over the recorded network error, so the user reads the timeout text
// whatever code came with it.
DriverPhotoError transportError(const platform::HttpResult &result) {
  return {DriverPhotoError::Kind::transport,
          transportErrorText(result.timedOut ? QNetworkReply::TimeoutError : result.transportError),
          {}};
}

} // namespace

// Tests from the outside in: first whether an HTTP answer exists, then its status, then its body.
// A 403 gets the fixed text on permissions even if the server sent its own. For other failures the
// server's text wins, and without one a status of 500 reads "HTTP 500".
std::optional<DriverPhotoError> validateResponse(const platform::HttpResult &result) {
  if (!result.isHttpAnswer()) {
    if (result.transportError != QNetworkReply::NoError || result.timedOut || result.cancelled ||
        result.tooLarge)
      return transportError(result);
    // No HTTP answer, yet none of the known causes is set either.
    return DriverPhotoError::server(QStringLiteral("Ungültige Serverantwort."));
  }
  if (result.isSuccess()) return std::nullopt;
  if (result.status == 403) return DriverPhotoError::forbidden();
  if (auto text = platform::serverErrorText(result.body)) return DriverPhotoError::server(*text);
  return DriverPhotoError::server(QStringLiteral("HTTP ") + QString::number(result.status));
}

// A new boundary for each upload makes it practically impossible for the separator to occur inside
// the JPEG data. Prefix and UUID come to 9 + 36 = 45 characters, within the 70 that multipart
// allows.
QString makeBoundary() {
  return QStringLiteral("TELMOKAR-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QByteArray uploadBody(const QString &boundary, qint64 driverID, const QByteArray &jpeg) {
  return makeMultipartBody(boundary, {}, QStringLiteral("photo"),
                           QStringLiteral("fahrer-") + QString::number(driverID) +
                               QStringLiteral(".jpg"),
                           QStringLiteral("image/jpeg"), jpeg);
}

QCoro::Task<DriverDirectoryResult> fetchDirectory(QNetworkAccessManager &network, QObject *owner) {
  auto call = request(QByteArrayLiteral("GET"), QStringLiteral("/api/drivers"), 15s,
                      QByteArrayLiteral("application/json"));
  if (!call) co_return DriverDirectoryResult{DriverPhotoError::notConfigured(), {}};
  const platform::HttpResult result = co_await platform::send(network, *call, owner);
  // Checked before the answer is judged, so a vanished owner is not reported as a failed request.
  // The caller must look at ownerGone first, since error is empty here too.
  if (result.ownerGone) co_return DriverDirectoryResult{{}, {}, true};
  if (auto error = validateResponse(result)) co_return DriverDirectoryResult{error, {}};
  const auto object = json::documentObject(result.body);
  QJsonArray rows;
  std::optional<DecodeError> decodeError;
  // A body that is no JSON object, a missing "drivers" array and a list that does not decode all
  // end in the one message below; the details of the decode error are not passed on.
  if (!object)
    decodeError = object.error();
  else
    json::take(json::requiredArray(*object, QLatin1StringView("drivers")), rows, decodeError);
  if (!decodeError) {
    auto list = json::decodeList<DirectoryDriver>(rows, QLatin1StringView("drivers"),
                                                  &DirectoryDriver::fromJson);
    if (list) co_return DriverDirectoryResult{std::nullopt, std::move(*list)};
  }
  co_return DriverDirectoryResult{
      DriverPhotoError::server(QStringLiteral("Die Fahrerdaten konnten nicht gelesen werden.")),
      {}};
}

QCoro::Task<DriverPhotoDownload> downloadPhoto(QNetworkAccessManager &network, qint64 driverID,
                                               QObject *owner) {
  auto call = request(QByteArrayLiteral("GET"), photoPath(driverID), 30s,
                      QByteArrayLiteral("image/jpeg,image/png,image/*"));
  if (!call) co_return DriverPhotoDownload{DriverPhotoError::notConfigured(), {}};
  call->answerLimit = platform::kDownloadAnswerLimit;
  const platform::HttpResult result = co_await platform::send(network, *call, owner);
  if (result.ownerGone) co_return DriverPhotoDownload{{}, {}, true};
  // Has to precede validateResponse(), which would make an error of it. Having neither error nor
  // bytes tells the caller that there is no photo.
  if (result.status == 404) co_return DriverPhotoDownload{};
  if (auto error = validateResponse(result)) co_return DriverPhotoDownload{error, {}};
  co_return DriverPhotoDownload{std::nullopt, result.body};
}

// Unlike download and delete, an upload has no exception for 404: it comes back as an error.
QCoro::Task<DriverPhotoChange> uploadPhoto(QNetworkAccessManager &network, qint64 driverID,
                                           QByteArray jpeg, QObject *owner) {
  auto call = request(QByteArrayLiteral("POST"), photoPath(driverID), 30s,
                      QByteArrayLiteral("application/json"));
  if (!call) co_return DriverPhotoChange{DriverPhotoError::notConfigured()};
  const QString boundary = makeBoundary();
  call->body = uploadBody(boundary, driverID, jpeg);
  // Must name the same boundary that separates the parts in the body, or the server cannot find
  // the photo.
  call->contentType = "multipart/form-data; boundary=" + boundary.toUtf8();
  const platform::HttpResult result = co_await platform::send(network, *call, owner);
  if (result.ownerGone) co_return DriverPhotoChange{{}, true};
  co_return DriverPhotoChange{validateResponse(result)};
}

QCoro::Task<DriverPhotoChange> deletePhoto(QNetworkAccessManager &network, qint64 driverID,
                                           QObject *owner) {
  auto call = request(QByteArrayLiteral("DELETE"), photoPath(driverID), 30s,
                      QByteArrayLiteral("application/json"));
  if (!call) co_return DriverPhotoChange{DriverPhotoError::notConfigured()};
  const platform::HttpResult result = co_await platform::send(network, *call, owner);
  if (result.ownerGone) co_return DriverPhotoChange{{}, true};
  // The photo is already absent, which is what the call wanted, so deleting twice succeeds both
  // times.
  if (result.status == 404) co_return DriverPhotoChange{};
  co_return DriverPhotoChange{validateResponse(result)};
}

} // namespace DriverPhotoAPI
