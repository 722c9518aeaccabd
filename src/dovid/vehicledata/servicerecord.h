#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A service record as the service history delivers it. The vehicle store needs only these
// members; the service pages own the record's details, cost and display texts.
struct ServiceRecord {
  qint64 id = 0;
  QString serviceDate;
  qint64 mileage = 0;
  std::optional<QString> serviceType;
  std::optional<QString> workshop;
  std::optional<QString> receiptPath;
  std::optional<QString> inspectionReportPath;

  bool operator==(const ServiceRecord &) const = default;
  static Decoded<ServiceRecord> fromJson(const QJsonObject &object);
};

// The answer of GET /api/vehicles/<id>/service-history.
struct ServiceHistoryEnvelope {
  QList<ServiceRecord> serviceRecords;
  static Decoded<ServiceHistoryEnvelope> fromJson(const QByteArray &body);
};

// The answer of POST /api/vehicles/<id>/service.
struct ServiceCreateResponse {
  QString message;
  qint64 serviceRecordID = 0;
  static Decoded<ServiceCreateResponse> fromJson(const QByteArray &body);
};
