#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "platform/httpexchange.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <expected>
#include <optional>

class QNetworkAccessManager;
class QObject;

// Why a plan request failed. `server` and `notConfigured` are the client's own; transfer and
// decoding failures carry the text they are shown with.
struct ServicePlanError {
  enum class Kind { server, notConfigured, transport, decoding };
  Kind kind = Kind::server;
  QString message; // for server, transport and decoding

  static ServicePlanError server(QString message) { return {Kind::server, std::move(message)}; }
  static ServicePlanError notConfigured() { return {Kind::notConfigured, {}}; }

  // What the user reads.
  QString text() const;
  bool operator==(const ServicePlanError &) const = default;
};

inline const QString kServicePlanNotConfiguredText =
    QStringLiteral("Server oder API-Zugang ist nicht konfiguriert.");

// Results of the plan requests. `ownerGone`: the owner was destroyed while waiting; the caller
// returns without touching it.
struct ServicePlanSendResult {
  QByteArray body;
  std::optional<ServicePlanError> error;
  bool ownerGone = false;
};

struct ServicePlanListResult {
  QList<ServicePlanItem> plans;
  std::optional<ServicePlanError> error;
  bool ownerGone = false;
};

struct ServicePlanResult {
  std::optional<ServicePlan> plan;
  std::optional<ServicePlanError> error;
  bool ownerGone = false;
};

struct ServicePlanWriteResult {
  std::optional<ServicePlanError> error;
  bool ownerGone = false;
};

// The client of the four service plan requests. No state: the key is read anew for every
// request; replies are children of `owner`.
namespace ServicePlanAPI {

// 15 s, "X-API-Key" and "Accept: application/json"; POST and PUT carry the body as JSON.
// No key or no usable address: notConfigured, and nothing is sent.
std::expected<platform::HttpRequest, ServicePlanError>
makeRequest(const QString &path, const QByteArray &method,
            const std::optional<QJsonObject> &body = std::nullopt);

// Status rules shared by the four requests: 2xx hands the body on; another status gives the
// body's "error" text or the generic text with the status.
QCoro::Task<ServicePlanSendResult> send(QNetworkAccessManager &network,
                                        platform::HttpRequest request, QObject *owner);

QCoro::Task<ServicePlanListResult> fetchPlans(QNetworkAccessManager &network, qint64 vehicleID,
                                              QObject *owner);
QCoro::Task<ServicePlanResult> fetchServicePlan(QNetworkAccessManager &network, qint64 vehicleID,
                                                QObject *owner);
QCoro::Task<ServicePlanWriteResult> createPlan(QNetworkAccessManager &network, qint64 vehicleID,
                                               QJsonObject body, QObject *owner);
QCoro::Task<ServicePlanWriteResult> updatePlan(QNetworkAccessManager &network, qint64 planID,
                                               QJsonObject body, QObject *owner);

// The body of a create or an edit: all four keys, blank texts and missing values as null.
QJsonObject servicePlanBody(const QString &title, const std::optional<QDate> &plannedDate,
                            std::optional<qint64> plannedMileage, const QString &note);

// {"status": status}: discards ("cancelled") or reopens ("open") a plan.
QJsonObject statusBody(const QString &status);

} // namespace ServicePlanAPI
