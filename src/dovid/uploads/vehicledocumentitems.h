#pragma once

#include "dovid/uploads/energyevent.h"
#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

// Where an entry of a vehicle's document list comes from.
enum class VehicleDocumentSource {
  serviceReceipt,
  inspectionReport,
  energyReceipt,
  damagePhoto,
  freeDocument,
  legacyInspectionReport,
};

namespace vehicledocumentsource {
QString rawValue(VehicleDocumentSource source);
std::optional<VehicleDocumentSource> fromRawValue(const QString &text);
// Within one day: inspection reports, service receipts, energy receipts, damage photos,
// archive documents, the legacy report.
int sortRank(VehicleDocumentSource source);
} // namespace vehicledocumentsource

// The German title of an archive document's category.
QString vehicleDocumentCategoryTitle(VehicleDocumentCategory category);

// What the list reads of a damage report with a photo.
struct VehicleDocumentDamage {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString damageType;
  std::optional<QString> photoPath;
  QString createdAt;
};

// One file of a vehicle, whatever part of the service holds it.
struct VehicleDocumentDisplayItem {
  VehicleDocumentSource source = VehicleDocumentSource::freeDocument;
  qint64 originalID = 0; // the record's id; the vehicle's for the legacy report
  QString title;
  QString reference;
  std::optional<QString> detail;
  std::optional<QDateTime> date;
  std::optional<QString> fileName;
  std::optional<QString> storedPath;
  std::optional<QString> mimeType;
  bool canDelete = false;

  QString id() const; // "serviceReceipt-12"
  bool operator==(const VehicleDocumentDisplayItem &) const = default;

  // Every receipt, report, photo and archive document of `vehicle`, newest day first. Archive
  // documents only when `documentsVehicleID` is the vehicle's.
  static QList<VehicleDocumentDisplayItem>
  makeItems(const Vehicle &vehicle, const QList<ServiceRecord> &serviceRecords,
            const QList<EnergyEvent> &energyEvents, const QList<VehicleDocumentDamage> &damages,
            const QList<VehicleDocument> &documents, std::optional<qint64> documentsVehicleID,
            const QTimeZone &zone = QTimeZone::systemTimeZone());

  static bool sortsBefore(const VehicleDocumentDisplayItem &a, const VehicleDocumentDisplayItem &b,
                          const QTimeZone &zone = QTimeZone::systemTimeZone());
};

// The service's date forms (a bare day, with a time, ISO 8601 with an offset); a blank text
// or another form gives none. Forms without an offset are read in `zone`.
std::optional<QDateTime> parseDocumentDate(const QString &text,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone());
// "dd.MM.yyyy" of the day in `zone`.
QString documentDisplayDate(const QDateTime &date,
                            const QTimeZone &zone = QTimeZone::systemTimeZone());
// The present parts joined by " · ".
QString joinDocumentParts(const QList<std::optional<QString>> &parts);
