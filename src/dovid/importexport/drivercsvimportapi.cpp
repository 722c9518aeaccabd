/*
 * Talks to the driver service for the import: one coroutine collects the name keys of the listed
 * drivers, the other creates a single driver from a row. Creating takes one POST, and a PATCH
 * after it if the row is inactive. Once the POST has succeeded the driver exists, so later
 * failures are reported as still active and not as rejected. After each wait the ownerGone flag is
 * tested before anything else in the result.
 */
#include "dovid/importexport/drivercsvimportapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace DriverCSVImportAPI {

std::optional<platform::HttpRequest> makeRequest(const QString &path, const QByteArray &verb,
                                                 std::chrono::milliseconds timeout) {
  return csvimport::makeRequest(verb, path, csvimport::ContentType::json, timeout);
}

// All or nothing: a single entry without two text names discards the whole list, because a partial
// set would let existing drivers pass as new. A service with no drivers gives an empty set, which
// differs from no set at all.
QCoro::Task<ExistingNames> fetchExistingNameKeys(QNetworkAccessManager &network, QObject *owner) {
  const QString path = QStringLiteral("/api/drivers");
  std::optional<platform::HttpRequest> request = makeRequest(path, QByteArrayLiteral("GET"));
  if (!request) co_return ExistingNames{};
  const platform::HttpResult result = co_await platform::send(network, std::move(*request), owner);
  if (result.ownerGone) co_return ExistingNames{std::nullopt, true};
  if (!result.isSuccess()) co_return ExistingNames{};
  const QJsonDocument document = QJsonDocument::fromJson(result.body);
  const QJsonValue list = document.object().value(QStringLiteral("drivers"));
  if (!document.isObject() || !list.isArray()) co_return ExistingNames{};
  QSet<QString> keys;
  for (const QJsonValue &entry : list.toArray()) {
    const QJsonValue first = entry.toObject().value(QStringLiteral("first_name"));
    const QJsonValue last = entry.toObject().value(QStringLiteral("last_name"));
    if (!first.isString() || !last.isString()) co_return ExistingNames{};
    keys.insert(DriverCSVParser::nameKey(first.toString(), last.toString()));
  }
  co_return ExistingNames{std::move(keys), false};
}

// The row is taken by value so that it lives in the coroutine's frame across the waits; the
// network manager is a reference and must outlive them. The row's issues are not looked at here.
QCoro::Task<CSVImportOutcome> createDriver(QNetworkAccessManager &network, DriverCSVRow row,
                                           QObject *owner, std::chrono::milliseconds timeout) {
  const QString path = QStringLiteral("/api/drivers");
  std::optional<platform::HttpRequest> create =
      makeRequest(path, QByteArrayLiteral("POST"), timeout);
  if (!create) co_return CSVImportOutcome::rejected(csvimport::kNotConfiguredText);
  create->withJson(QJsonObject{{QStringLiteral("first_name"), row.firstName},
                               {QStringLiteral("last_name"), row.lastName},
                               {QStringLiteral("pin"), row.pin}});
  const platform::HttpResult created = co_await platform::send(network, std::move(*create), owner);
  if (created.ownerGone) co_return CSVImportOutcome::gone();
  if (!created.isHttpAnswer()) {
    // Without an HTTP answer the driver may or may not exist. Only when the request cannot have
    // arrived is the row rejected; otherwise the outcome stays unknown.
    if (csvimport::mayHaveArrived(created))
      co_return CSVImportOutcome::unknown(csvimport::unansweredText(
          created, QStringLiteral("der Fahrer"), QStringLiteral("Fahrerliste")));
    co_return CSVImportOutcome::rejected(csvimport::connectionErrorText(created));
  }
  if (!created.isSuccess())
    co_return CSVImportOutcome::rejected(serverErrorText(created.body, created.status));
  if (row.isActive) co_return CSVImportOutcome::created();

  const QJsonValue id = QJsonDocument::fromJson(created.body)
                            .object()
                            .value(QStringLiteral("driver"))
                            .toObject()
                            .value(QStringLiteral("id"));
  // The id goes into the PATCH path, so it must be a whole number. toInteger() gives 0 for 3.5,
  // which differs from 3.5 and ends here, while 17 equals 17 and goes on.
  if (!id.isDouble() || id.toDouble() != static_cast<double>(id.toInteger()))
    co_return CSVImportOutcome::stillActive(kStillActiveText);
  const QString patchPath = QStringLiteral("/api/drivers/%1").arg(id.toInteger());
  std::optional<platform::HttpRequest> deactivate =
      makeRequest(patchPath, QByteArrayLiteral("PATCH"), timeout);
  if (!deactivate) co_return CSVImportOutcome::stillActive(kStillActiveText);
  deactivate->withJson(QJsonObject{{QStringLiteral("active"), false}});
  const platform::HttpResult patched =
      co_await platform::send(network, std::move(*deactivate), owner);
  // Unlike after the POST, the outcome keeps its still-active state beside the flag, since the
  // driver has already been created.
  if (patched.ownerGone) {
    CSVImportOutcome outcome = CSVImportOutcome::stillActive(kStillActiveText);
    outcome.ownerGone = true;
    co_return outcome;
  }
  if (!patched.isHttpAnswer()) co_return CSVImportOutcome::stillActive(kStillActiveText);
  if (patched.isSuccess()) co_return CSVImportOutcome::created();
  // The service answered and refused, so its own error text is added to the message.
  co_return CSVImportOutcome::stillActive(
      QStringLiteral("Angelegt, aber Status „inaktiv“ nicht gesetzt: ") +
      serverErrorText(patched.body, patched.status));
}

QString serverErrorText(const QByteArray &body, int status) {
  return csvimport::serverErrorText(body, status);
}

} // namespace DriverCSVImportAPI
