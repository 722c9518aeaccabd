/*
 * Sends one vehicle to the service and sorts the result into created, rejected, unknown or owner
 * gone, so that the caller can tell a certain failure from an open one.
 */
#include "dovid/importexport/vehiclecsvimportapi.h"

namespace VehicleCSVImportAPI {

// `payload` is taken by value, so the coroutine can add keys to its own copy.
QCoro::Task<CSVImportOutcome> createVehicle(QNetworkAccessManager &network, QJsonObject payload,
                                            QObject *owner, std::chrono::milliseconds timeout) {
  const QString path = QStringLiteral("/api/vehicles");
  std::optional<platform::HttpRequest> request = csvimport::makeRequest(
      QByteArrayLiteral("POST"), path, csvimport::ContentType::json, timeout);
  if (!request) co_return CSVImportOutcome::rejected(csvimport::kNotConfiguredText);
  // The body carries both reminder keys in any case; a missing one goes out as an empty string,
  // while a value already there is kept.
  for (const QString key : {QStringLiteral("reminder_email"), QStringLiteral("reminder_sms")})
    if (!payload.contains(key)) payload.insert(key, QString());
  request->withJson(payload);
  const platform::HttpResult result = co_await platform::send(network, std::move(*request), owner);
  // Checked before the answer is looked at, since with the owner gone nobody is left to show a
  // result to.
  if (result.ownerGone) co_return CSVImportOutcome::gone();
  if (!result.isHttpAnswer()) {
    if (csvimport::mayHaveArrived(result))
      co_return CSVImportOutcome::unknown(csvimport::unansweredText(
          result, QStringLiteral("das Fahrzeug"), QStringLiteral("Fahrzeugliste")));
    co_return CSVImportOutcome::rejected(csvimport::connectionErrorText(result));
  }
  if (result.isSuccess()) co_return CSVImportOutcome::created();
  co_return CSVImportOutcome::rejected(csvimport::serverErrorText(result.body, result.status));
}

} // namespace VehicleCSVImportAPI
