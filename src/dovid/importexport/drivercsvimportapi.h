#pragma once

#include "dovid/importexport/csvimportrequests.h"
#include "dovid/importexport/drivercsv.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The driver import's road to the service. Every request carries the fleet key and, as the
// driver API expects, "Content-Type: application/json" on every method.
namespace DriverCSVImportAPI {

inline const QString kStillActiveText =
    QStringLiteral("Angelegt, aber Status „inaktiv“ konnte nicht gesetzt werden.");

// The request for `path`, or nothing without a key or a valid address.
std::optional<platform::HttpRequest>
makeRequest(const QString &path, const QByteArray &verb,
            std::chrono::milliseconds timeout = csvimport::kRequestTimeout);

// The name keys of every driver the service lists, or nothing when they could not be had.
struct ExistingNames {
  std::optional<QSet<QString>> keys;
  bool ownerGone = false;
};
QCoro::Task<ExistingNames> fetchExistingNameKeys(QNetworkAccessManager &network, QObject *owner);

// Creates the row's driver, then sets it inactive when the row says so (the create request
// carries no active flag). A create request that went out and got no answer (time-out,
// connection lost) leaves the outcome unknown.
QCoro::Task<CSVImportOutcome>
createDriver(QNetworkAccessManager &network, DriverCSVRow row, QObject *owner,
             std::chrono::milliseconds timeout = csvimport::kRequestTimeout);

// The service's "error" text when it says something, else "Serverfehler <status>.".
QString serverErrorText(const QByteArray &body, int status);

} // namespace DriverCSVImportAPI
