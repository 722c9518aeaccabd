#pragma once

#include "dovid/importexport/csvexport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace DriverCSVExport {

// The drivers, or nothing when there is no key, the service refused or the answer did not
// decode.
struct FetchResult {
  std::optional<QList<Driver>> drivers;
  bool ownerGone = false;
};

// GET "/api/drivers" with the fleet key; the request dies with `owner`.
QCoro::Task<FetchResult> fetchDrivers(QNetworkAccessManager &network, QObject *owner);

} // namespace DriverCSVExport
