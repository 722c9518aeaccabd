/*
 * Fetches the driver list over HTTP and decodes it all or nothing: a request that cannot be made,
 * an unsuccessful answer, a body of another shape or a single entry that does not decode gives a
 * result without drivers. An empty array is a success with an empty list.
 */
#include "dovid/importexport/driverexportapi.h"

#include "dovid/importexport/csvimportrequests.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace DriverCSVExport {

QCoro::Task<FetchResult> fetchDrivers(QNetworkAccessManager &network, QObject *owner) {
  const QString path = QStringLiteral("/api/drivers");
  std::optional<platform::HttpRequest> request =
      csvimport::makeRequest(QByteArrayLiteral("GET"), path, csvimport::ContentType::none);
  if (!request) co_return FetchResult{};
  const platform::HttpResult result = co_await platform::send(network, std::move(*request), owner);
  // Kept apart from a failure, so the caller can tell that its owner no longer exists.
  if (result.ownerGone) co_return FetchResult{std::nullopt, true};
  if (!result.isSuccess()) co_return FetchResult{};
  const QJsonDocument document = QJsonDocument::fromJson(result.body);
  const QJsonValue list = document.object().value(QStringLiteral("drivers"));
  if (!document.isObject() || !list.isArray()) co_return FetchResult{};
  QList<Driver> drivers;
  for (const QJsonValue &entry : list.toArray()) {
    const std::optional<Driver> driver = Driver::fromJson(entry.toObject());
    if (!entry.isObject() || !driver) co_return FetchResult{};
    drivers << *driver;
  }
  co_return FetchResult{std::move(drivers), false};
}

} // namespace DriverCSVExport
