#pragma once

#include "platform/decimal.h"
#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Where an archive document comes from.
enum class DocArchiveSource {
  export_,
  freeDocument,
  energyReceipt,
  serviceReceipt,
  tuvReportService,
  tuvReportLegacy,
  damagePhoto
};
QString rawValue(DocArchiveSource source);
std::optional<DocArchiveSource> docArchiveSource(const QString &raw);

// Which flow created a document; only vehicle documents can be deleted through the archive.
enum class DocDocumentOrigin { tripDamage, vehicleDocument };
std::optional<DocDocumentOrigin> docDocumentOrigin(const QString &raw);

// One document of GET /api/documents. Only "source" and "id" are strict; the other members are
// read leniently and never fail the record.
struct UnifiedDocument {
  DocArchiveSource source = DocArchiveSource::freeDocument;
  qint64 recordID = 0; // "id"
  std::optional<qint64> vehicleID;
  std::optional<QString> vehicleName;
  std::optional<QString> licensePlate;
  QString category = QStringLiteral("other");
  QString title;
  QString fileName;
  std::optional<QString> mimeType;
  std::optional<qint64> fileSize;
  std::optional<QString> documentDate;
  std::optional<QString> validUntil;
  QString createdAt;
  QString downloadEndpoint; // appended to the API base to form the file's address
  std::optional<QString> provider;
  std::optional<QString> energyType;
  // Exact as sent: quantities and money never pass through binary floating point.
  std::optional<platform::Decimal> quantity;
  std::optional<QString> unit;
  std::optional<platform::Decimal> unitPrice;
  std::optional<platform::Decimal> totalCost;
  std::optional<DocDocumentOrigin> origin;
  std::optional<QString> aiAnalysisStatus;
  std::optional<qint64> aiEstimateMin;
  std::optional<qint64> aiEstimateMax;
  std::optional<QString> aiEstimateSummary;
  std::optional<QString> aiEstimatedAt;

  bool operator==(const UnifiedDocument &) const = default;

  // The identity: source raw value, "-", record id ("damage_photo-57"). Records of different
  // sources may share a number; this text tells them apart.
  QString id() const;

  static Decoded<UnifiedDocument> fromJson(const QJsonObject &object);
};

// {"documents": [...]}; one document that fails fails the whole answer.
Decoded<QList<UnifiedDocument>> decodeDocumentsEnvelope(const QByteArray &body);
