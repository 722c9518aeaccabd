#pragma once

#include "platform/decimal.h"
#include "platform/decodeerror.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One document in a vehicle's file on the service.
struct VehicleDocument {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString category; // a raw value of VehicleDocumentCategory as the service sent it
  QString title;
  std::optional<QString> originalFilename;
  std::optional<QString> mimeType;
  std::optional<qint64> fileSize;
  std::optional<QString> documentDate;
  std::optional<QString> validUntil;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QString> downloadEndpoint;

  bool operator==(const VehicleDocument &) const = default;
  static Decoded<VehicleDocument> fromJson(const QJsonObject &object);
  QJsonObject toJson() const; // absent optional fields are left out
};

size_t qHash(const VehicleDocument &document, size_t seed = 0);

// One tire set of a vehicle.
struct VehicleTireRecord {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString season;
  std::optional<QString> manufacturer;
  std::optional<QString> model;
  std::optional<QString> tireSize;
  std::optional<QString> treadDepthMM; // millimetres as the service's text
  std::optional<QString> mountedAt;
  std::optional<qint64> mountedMileage;
  QString status;
  std::optional<QString> storageLocation;
  std::optional<QString> notes;

  bool operator==(const VehicleTireRecord &) const = default;
  static Decoded<VehicleTireRecord> fromJson(const QJsonObject &object);
};

// What the service's analysis read from an uploaded document.
struct VehicleDocumentAnalysis {
  std::optional<QString> category;
  std::optional<QString> title;
  std::optional<QString> documentType;
  std::optional<QString> issuer;
  std::optional<QString> documentDate;
  std::optional<QString> validUntil;
  std::optional<QString> vehicleRegistration;
  std::optional<QString> vin;
  QString vehicleMatch;
  QStringList warnings;

  bool operator==(const VehicleDocumentAnalysis &) const = default;
  static Decoded<VehicleDocumentAnalysis> fromJson(const QJsonObject &object);
};

// What the service's analysis read from a fuel or charging receipt.
struct EnergyReceiptAnalysis {
  std::optional<QString> provider;
  std::optional<QString> occurredAt;
  std::optional<qint64> mileage;
  std::optional<QString> energyType;
  // Exact as read: they go on into the energy event the user saves.
  std::optional<platform::Decimal> quantity;
  std::optional<QString> unit;
  std::optional<platform::Decimal> unitPrice;
  std::optional<platform::Decimal> totalCost;

  bool operator==(const EnergyReceiptAnalysis &) const = default;
  static Decoded<EnergyReceiptAnalysis> fromJson(const QJsonObject &object);
};

enum class VehicleDocumentCategory {
  registration,
  insurance,
  leasing,
  purchase,
  service,
  inspection,
  damage,
  other,
};

namespace vehicledocumentcategory {
const QList<VehicleDocumentCategory> &allCases();
QString rawValue(VehicleDocumentCategory category);
// Exact match of a raw value (case matters, nothing trimmed).
std::optional<VehicleDocumentCategory> fromRawValue(const QString &text);
} // namespace vehicledocumentcategory

// The answers that only the store reads.
struct VehicleCreateResponse {
  qint64 id = 0;
  QString message;
  static Decoded<VehicleCreateResponse> fromJson(const QByteArray &body);
};

struct VehicleTireResponse {
  QList<VehicleTireRecord> tires;
  static Decoded<VehicleTireResponse> fromJson(const QByteArray &body);
};

struct ServiceInspectionReportUploadResponse {
  qint64 serviceRecordID = 0;
  QString inspectionReportPath;
  static Decoded<ServiceInspectionReportUploadResponse> fromJson(const QByteArray &body);
};

struct VehicleDocumentAnalysisResponse {
  QString status;
  std::optional<VehicleDocumentAnalysis> analysis;
  std::optional<QString> error;
  static Decoded<VehicleDocumentAnalysisResponse> fromJson(const QByteArray &body);
};

struct VehicleDocumentResponse {
  QList<VehicleDocument> documents;
  static Decoded<VehicleDocumentResponse> fromJson(const QByteArray &body);
};

struct VehicleDocumentUploadResponse {
  qint64 id = 0;
  static Decoded<VehicleDocumentUploadResponse> fromJson(const QByteArray &body);
};

struct EnergyReceiptAnalysisResponse {
  QString status;
  std::optional<EnergyReceiptAnalysis> analysis;
  std::optional<QString> error;
  static Decoded<EnergyReceiptAnalysisResponse> fromJson(const QByteArray &body);
};

struct EnergyEventCreationResponse {
  qint64 energyEventID = 0;
  QString eventType;
  static Decoded<EnergyEventCreationResponse> fromJson(const QByteArray &body);
};

struct EnergyReceiptUploadResponse {
  qint64 energyEventID = 0;
  QString receiptPath;
  static Decoded<EnergyReceiptUploadResponse> fromJson(const QByteArray &body);
};

// The body of a failed request: {"error": "<text>"}.
struct VehicleAPIError {
  QString error;
  static Decoded<VehicleAPIError> fromJson(const QByteArray &body);
};
