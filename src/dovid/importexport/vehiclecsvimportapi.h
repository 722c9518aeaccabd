#pragma once

#include "dovid/importexport/csvimportrequests.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <chrono>

class QNetworkAccessManager;
class QObject;

namespace VehicleCSVImportAPI {

// POST "/api/vehicles" with one row's body: created on 2xx, else not created with the
// service's reason, "Serverfehler <status>." or why nothing could be sent; unknown when the
// request went out and no answer came (time-out, connection lost), since the service may have
// created the vehicle. The request dies with `owner`.
QCoro::Task<CSVImportOutcome>
createVehicle(QNetworkAccessManager &network, QJsonObject payload, QObject *owner,
              std::chrono::milliseconds timeout = csvimport::kRequestTimeout);

} // namespace VehicleCSVImportAPI
