#pragma once

#include "platform/decimal.h"
#include "platform/decodeerror.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The details of one service record, per category; every field optional. Absent fields are
// left out of the JSON object, never written as null.
struct ServiceDetails {
  std::optional<QString> workDescription;
  std::optional<QString> oilGrade; // under the service's own key (servicerecord.cpp)
  std::optional<double> oilQuantityLiters;
  std::optional<bool> oilFilterReplaced;
  std::optional<QString> axle;
  std::optional<bool> brakePadsReplaced;
  std::optional<bool> brakeDiscsReplaced;
  std::optional<bool> brakeFluidChanged;
  std::optional<QString> tireAction;
  std::optional<QString> tireSeason;
  std::optional<QString> tireManufacturer;
  std::optional<QString> tireModel;
  std::optional<QString> tireSize;
  std::optional<double> treadDepthMillimeters;
  std::optional<QString> component;
  std::optional<QString> servicePlanTitle;

  bool operator==(const ServiceDetails &) const = default;

  // True when every text is missing or blank and every number and flag is missing; a flag
  // that is false counts as present.
  bool isEmpty() const;

  // Strict: a missing key or null is absent, a present value of the wrong JSON type fails.
  static Decoded<ServiceDetails> fromJson(const QJsonObject &object);
  QJsonObject toJson() const;
};

// The nine kinds of service; the German title is at the same time the identity.
enum class ServiceCategory {
  inspection,
  oil,
  brakes,
  tires,
  repair,
  tuv,
  bodywork,
  electrical,
  other,
};

namespace serviceCategory {
// All cases in their order of choice.
QList<ServiceCategory> allCases();
QString rawValue(ServiceCategory category);
// Only an exact title gives a category.
std::optional<ServiceCategory> fromRawValue(const QString &text);
} // namespace serviceCategory

// A service record as the service history delivers it.
struct ServiceRecord {
  qint64 id = 0;
  QString serviceDate;
  qint64 mileage = 0;
  std::optional<QString> serviceType;
  std::optional<ServiceDetails> details;
  std::optional<QString> workshop;
  std::optional<platform::Decimal> cost;
  std::optional<QString> invoiceNumber;
  std::optional<QString> warrantyUntil;
  std::optional<QString> nextServiceDate;
  std::optional<qint64> nextServiceMileage;
  std::optional<QString> notes;
  std::optional<QString> receiptPath;
  std::optional<QString> createdAt;
  std::optional<QString> inspectionReportPath;
  std::optional<QString> aiAnalysisStatus;

  bool operator==(const ServiceRecord &) const = default;

  // The plan title, else the service type (both trimmed, when not blank), else
  // "Allgemeiner Service".
  QString displayTitle() const;
  // The mileage grouped in the current locale with " km"; "Kilometerstand nicht erfasst"
  // for 0 or less.
  QString mileageText() const;
  // The cost in euros as the German currency format shows it, or "Keine Kosten". A cost of 0
  // is an amount, not "Keine Kosten".
  QString costText() const;

  // Details and cost never fail the record: malformed ones read as absent. The details may
  // come as an object or as a text holding the object's JSON; the cost as a number or as a
  // text with a point or a comma.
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

// A tire set recorded and mounted together with a tire service.
struct ServiceNewTireDraft {
  QString season; // "summer", "winter", "allSeason" or another text
  std::optional<QString> manufacturer;
  std::optional<QString> model;
  std::optional<QString> tireSize;
  std::optional<double> treadDepthMM;

  bool operator==(const ServiceNewTireDraft &) const = default;
  // Always all five members; texts untrimmed, absent texts as "", absent depth as null.
  QJsonObject jsonBody() const;
};

// A service record to create.
struct ServiceEntryDraft {
  QDate serviceDate;
  qint64 mileage = 0;
  QString serviceType;
  std::optional<ServiceDetails> details;
  QString workshop;
  std::optional<platform::Decimal> cost;
  QString invoiceNumber;
  std::optional<QDate> warrantyUntil;
  std::optional<QDate> nextServiceDate;
  std::optional<qint64> nextServiceMileage;
  QString notes;
  QString receiptPath;
  std::optional<qint64> tireMountedID;
  std::optional<qint64> tireRemovedID;
  std::optional<ServiceNewTireDraft> newTire;
  std::optional<qint64> servicePlanID;

  bool operator==(const ServiceEntryDraft &) const = default;

  // The body of POST /api/vehicles/<id>/service: texts trimmed (blank ones as ""), days as
  // "yyyy-MM-dd", the cost as a plain decimal text, empty details as null; "new_tire" and
  // "service_plan_id" only when present.
  QJsonObject jsonBody() const;
};
