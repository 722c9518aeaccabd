#include "dovid/uploads/vehicledocumentitems.h"

#include "platform/serverdate.h"

#include <algorithm>

namespace vehicledocumentsource {

QString rawValue(VehicleDocumentSource source) {
  switch (source) {
  case VehicleDocumentSource::serviceReceipt:
    return QStringLiteral("serviceReceipt");
  case VehicleDocumentSource::inspectionReport:
    return QStringLiteral("inspectionReport");
  case VehicleDocumentSource::energyReceipt:
    return QStringLiteral("energyReceipt");
  case VehicleDocumentSource::damagePhoto:
    return QStringLiteral("damagePhoto");
  case VehicleDocumentSource::freeDocument:
    return QStringLiteral("freeDocument");
  case VehicleDocumentSource::legacyInspectionReport:
    return QStringLiteral("legacyInspectionReport");
  }
  return {};
}

std::optional<VehicleDocumentSource> fromRawValue(const QString &text) {
  for (VehicleDocumentSource source :
       {VehicleDocumentSource::serviceReceipt, VehicleDocumentSource::inspectionReport,
        VehicleDocumentSource::energyReceipt, VehicleDocumentSource::damagePhoto,
        VehicleDocumentSource::freeDocument, VehicleDocumentSource::legacyInspectionReport})
    if (rawValue(source) == text) return source;
  return std::nullopt;
}

int sortRank(VehicleDocumentSource source) {
  switch (source) {
  case VehicleDocumentSource::inspectionReport:
    return 0;
  case VehicleDocumentSource::serviceReceipt:
    return 1;
  case VehicleDocumentSource::energyReceipt:
    return 2;
  case VehicleDocumentSource::damagePhoto:
    return 3;
  case VehicleDocumentSource::freeDocument:
    return 4;
  case VehicleDocumentSource::legacyInspectionReport:
    return 5;
  }
  return 5;
}

} // namespace vehicledocumentsource

QString vehicleDocumentCategoryTitle(VehicleDocumentCategory category) {
  switch (category) {
  case VehicleDocumentCategory::registration:
    return QStringLiteral("Zulassung");
  case VehicleDocumentCategory::insurance:
    return QStringLiteral("Versicherung");
  case VehicleDocumentCategory::leasing:
    return QStringLiteral("Leasing");
  case VehicleDocumentCategory::purchase:
    return QStringLiteral("Kauf");
  case VehicleDocumentCategory::service:
    return QStringLiteral("Werkstattbeleg (Archiv)");
  case VehicleDocumentCategory::inspection:
    return QStringLiteral("HU/TÜV-Bericht (Archiv)");
  case VehicleDocumentCategory::damage:
    return QStringLiteral("Schadensdokument (Archiv)");
  case VehicleDocumentCategory::other:
    return QStringLiteral("Sonstiges");
  }
  return QStringLiteral("Sonstiges");
}

QString VehicleDocumentDisplayItem::id() const {
  return vehicledocumentsource::rawValue(source) + QLatin1Char('-') + QString::number(originalID);
}

std::optional<QDateTime> parseDocumentDate(const QString &text, const QTimeZone &zone) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return platform::parseServerDate(trimmed, zone);
}

QString documentDisplayDate(const QDateTime &date, const QTimeZone &zone) {
  return date.toTimeZone(zone).date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString joinDocumentParts(const QList<std::optional<QString>> &parts) {
  QStringList present;
  for (const std::optional<QString> &part : parts)
    if (part) present.append(*part);
  return present.join(QStringLiteral(" · "));
}

namespace {

std::optional<QString> present(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

} // namespace

bool VehicleDocumentDisplayItem::sortsBefore(const VehicleDocumentDisplayItem &a,
                                             const VehicleDocumentDisplayItem &b,
                                             const QTimeZone &zone) {
  if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
  if (a.date && b.date) {
    const QDate dayA = a.date->toTimeZone(zone).date();
    const QDate dayB = b.date->toTimeZone(zone).date();
    if (dayA != dayB) return dayA > dayB;
  }
  const int rankA = vehicledocumentsource::sortRank(a.source);
  const int rankB = vehicledocumentsource::sortRank(b.source);
  if (rankA != rankB) return rankA < rankB;
  return a.originalID > b.originalID;
}

QList<VehicleDocumentDisplayItem> VehicleDocumentDisplayItem::makeItems(
    const Vehicle &vehicle, const QList<ServiceRecord> &serviceRecords,
    const QList<EnergyEvent> &energyEvents, const QList<VehicleDocumentDamage> &damages,
    const QList<VehicleDocument> &documents, std::optional<qint64> documentsVehicleID,
    const QTimeZone &zone) {
  QList<VehicleDocumentDisplayItem> items;
  const auto dateText = [&zone](const std::optional<QDateTime> &date) -> std::optional<QString> {
    if (!date) return std::nullopt;
    return documentDisplayDate(*date, zone);
  };

  for (const ServiceRecord &record : serviceRecords) {
    const std::optional<QDateTime> date = parseDocumentDate(record.serviceDate, zone);
    const std::optional<QString> type = present(record.serviceType);
    if (const std::optional<QString> receipt = present(record.receiptPath)) {
      VehicleDocumentDisplayItem item;
      item.source = VehicleDocumentSource::serviceReceipt;
      item.originalID = record.id;
      item.title = QStringLiteral("Servicebeleg");
      item.reference = joinDocumentParts({QStringLiteral("Service"), type, dateText(date)});
      item.date = date;
      item.storedPath = receipt;
      items.append(item);
    }
    const std::optional<QString> report = present(record.inspectionReportPath);
    const bool isInspection =
        type && type->normalized(QString::NormalizationForm_C) == QStringLiteral("TÜV / HU");
    if (isInspection && report) {
      VehicleDocumentDisplayItem item;
      item.source = VehicleDocumentSource::inspectionReport;
      item.originalID = record.id;
      item.title = QStringLiteral("TÜV/HU-Prüfbericht");
      item.reference = joinDocumentParts({QStringLiteral("TÜV / HU"), dateText(date)});
      item.date = date;
      item.storedPath = report;
      items.append(item);
    }
  }

  for (const EnergyEvent &event : energyEvents) {
    if (event.vehicleID != vehicle.id) continue;
    const std::optional<QString> receipt = present(event.receiptPath);
    if (!receipt) continue;
    const std::optional<QDateTime> date =
        event.occurredAt ? parseDocumentDate(*event.occurredAt, zone) : std::nullopt;
    const QString kind = event.eventType.value_or(QString()).toLower();
    QString title = QStringLiteral("Energiebeleg"), word = QStringLiteral("Energie");
    if (kind == u"fuel") {
      title = QStringLiteral("Tankbeleg");
      word = QStringLiteral("Tanken");
    } else if (kind == u"charging") {
      title = QStringLiteral("Ladebeleg");
      word = QStringLiteral("Laden");
    }
    VehicleDocumentDisplayItem item;
    item.source = VehicleDocumentSource::energyReceipt;
    item.originalID = event.id;
    item.title = title;
    item.reference = joinDocumentParts({word, dateText(date)});
    item.date = date;
    item.storedPath = receipt;
    items.append(item);
  }

  for (const VehicleDocumentDamage &damage : damages) {
    if (damage.vehicleID != vehicle.id) continue;
    const std::optional<QString> photo = present(damage.photoPath);
    if (!photo) continue;
    const std::optional<QDateTime> date = parseDocumentDate(damage.createdAt, zone);
    std::optional<QString> label;
    if (damage.damageType == u"exterior") label = QStringLiteral("Außenschaden");
    if (damage.damageType == u"technical") label = QStringLiteral("Technischer Schaden");
    VehicleDocumentDisplayItem item;
    item.source = VehicleDocumentSource::damagePhoto;
    item.originalID = damage.id;
    item.title = QStringLiteral("Schadensfoto");
    item.reference = joinDocumentParts({QStringLiteral("Schaden"), label, dateText(date)});
    item.date = date;
    item.storedPath = photo;
    items.append(item);
  }

  if (documentsVehicleID == vehicle.id) {
    for (const VehicleDocument &document : documents) {
      if (document.vehicleID != vehicle.id) continue;
      const std::optional<QString> documentDateText = present(document.documentDate);
      const std::optional<QDateTime> documentDate =
          documentDateText ? parseDocumentDate(*documentDateText, zone) : std::nullopt;
      std::optional<QDateTime> date = documentDate;
      if (!date && present(document.createdAt)) date = parseDocumentDate(*document.createdAt, zone);
      const std::optional<VehicleDocumentCategory> category =
          vehicledocumentcategory::fromRawValue(document.category);
      std::optional<QString> validity;
      if (const std::optional<QString> until = present(document.validUntil))
        if (const std::optional<QDateTime> parsed = parseDocumentDate(*until, zone))
          validity = QStringLiteral("Gültig bis ") + documentDisplayDate(*parsed, zone);
      VehicleDocumentDisplayItem item;
      item.source = VehicleDocumentSource::freeDocument;
      item.originalID = document.id;
      item.title = document.title;
      item.reference = joinDocumentParts(
          {vehicleDocumentCategoryTitle(category.value_or(VehicleDocumentCategory::other)),
           dateText(documentDate)});
      item.detail = validity;
      item.date = date;
      item.fileName = present(document.originalFilename);
      item.mimeType = present(document.mimeType);
      item.canDelete = true;
      items.append(item);
    }
  }

  if (const std::optional<QString> legacy = present(vehicle.inspectionReportPath)) {
    VehicleDocumentDisplayItem item;
    item.source = VehicleDocumentSource::legacyInspectionReport;
    item.originalID = vehicle.id;
    item.title = QStringLiteral("Prüfbericht (Altbestand)");
    item.reference = QStringLiteral("TÜV / HU · Altbestand");
    item.storedPath = legacy;
    items.append(item);
  }

  std::stable_sort(
      items.begin(), items.end(),
      [&zone](const VehicleDocumentDisplayItem &a, const VehicleDocumentDisplayItem &b) {
        return sortsBefore(a, b, zone);
      });
  return items;
}
