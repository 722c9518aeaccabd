#pragma once

#include "dovid/importexport/csvimportrequests.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

class QNetworkAccessManager;
class QObject;

namespace VehicleCSVImportAPI {

// POST "/api/vehicles" with one row's body: created on 2xx, else not created with the
// service's reason, "Serverfehler <status>." or why nothing could be sent. The request dies
// with `owner`.
QCoro::Task<CSVImportOutcome> createVehicle(QNetworkAccessManager &network, QJsonObject payload,
                                            QObject *owner);

} // namespace VehicleCSVImportAPI
