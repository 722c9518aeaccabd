/*
 * Gathers the files attached to a vehicle's service records, energy events, damage reports,
 * archive documents and the vehicle itself into one sorted list of display items. makeItems goes
 * through the sources in turn, skips records without a usable file path, and builds each entry's
 * title, reference line and date. Archive documents are listed without needing a path. The
 * finished list is ordered by sortsBefore, which uses sortRank to settle entries of the same day.
 * Parsing, display and sorting share one time zone, so the day shown is also the day sorted by.
 */
#include "dovid/uploads/vehicledocumentitems.h"

#include "dovid/common/texthelpers.h"
#include "platform/serverdate.h"

#include <algorithm>

namespace vehicledocumentsource {

// These texts are also the first part of id(), so changing one changes the ids of the items built
// from it. A value outside the enum gives a null string.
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

// Compares against rawValue, so both directions share one set of spellings. The match is exact,
// with no trimming or case folding. A new source must be added to this list too, or its text will
// read as none.
std::optional<VehicleDocumentSource> fromRawValue(const QString &text) {
  for (VehicleDocumentSource source :
       {VehicleDocumentSource::serviceReceipt, VehicleDocumentSource::inspectionReport,
        VehicleDocumentSource::energyReceipt, VehicleDocumentSource::damagePhoto,
        VehicleDocumentSource::freeDocument, VehicleDocumentSource::legacyInspectionReport})
    if (rawValue(source) == text) return source;
  return std::nullopt;
}

// The rank is separate from the enum's declaration order, in which service receipts come before
// inspection reports. Lower ranks are listed first.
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

// The source prefix keeps ids apart when one record yields two entries: record 12 can give both
// "serviceReceipt-12" and "inspectionReport-12".
QString VehicleDocumentDisplayItem::id() const {
  return vehicledocumentsource::rawValue(source) + QLatin1Char('-') + QString::number(originalID);
}

std::optional<QDateTime> parseDocumentDate(const QString &text, const QTimeZone &zone) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return platform::parseServerDate(trimmed, zone);
}

QString documentDisplayDate(const QDateTime &date, const QTimeZone &zone) {
  // The conversion must come before the day is taken: 31 December 2024, 23:30 UTC shows as
  // "01.01.2025" in a zone one hour ahead.
  return date.toTimeZone(zone).date().toString(QStringLiteral("dd.MM.yyyy"));
}

// Only absent parts are left out. A present but empty text would still get its separator, so
// optional texts should be passed as none when blank.
QString joinDocumentParts(const QList<std::optional<QString>> &parts) {
  QStringList present;
  for (const std::optional<QString> &part : parts)
    if (part) present.append(*part);
  return present.join(QStringLiteral(" · "));
}

bool VehicleDocumentDisplayItem::sortsBefore(const VehicleDocumentDisplayItem &a,
                                             const VehicleDocumentDisplayItem &b,
                                             const QTimeZone &zone) {
  // Dated entries come before undated ones. If neither has a date, the day comparison is skipped
  // and the rank decides.
  if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
  if (a.date && b.date) {
    // Only whole days in the given zone count. Two entries from 08:00 and 17:00 of one day are
    // equal here and go on to the rank.
    const QDate dayA = a.date->toTimeZone(zone).date();
    const QDate dayB = b.date->toTimeZone(zone).date();
    if (dayA != dayB) return dayA > dayB;
  }
  const int rankA = vehicledocumentsource::sortRank(a.source);
  const int rankB = vehicledocumentsource::sortRank(b.source);
  if (rankA != rankB) return rankA < rankB;
  // The higher id comes first, so of two service receipts of one day, number 9 precedes number 7.
  // Equal ids give false, as a sort comparison requires.
  return a.originalID > b.originalID;
}

// The service records are taken as they come, with no check against the vehicle, so the caller
// must pass only this vehicle's. Events, damages and documents of other vehicles are filtered out
// here.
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
  // A receipt, report or photo kept as a stored file of its record.
  const auto addStoredFile = [&items](VehicleDocumentSource source, qint64 originalID,
                                      const QString &title, const QString &reference,
                                      const std::optional<QDateTime> &date,
                                      const QString &storedPath) {
    // Fields not set here keep their defaults: no detail, file name or MIME type, and canDelete
    // stays false.
    VehicleDocumentDisplayItem item;
    item.source = source;
    item.originalID = originalID;
    item.title = title;
    item.reference = reference;
    item.date = date;
    item.storedPath = storedPath;
    items.append(item);
  };

  for (const ServiceRecord &record : serviceRecords) {
    // An unreadable date does not drop the entry; it merely lacks the date in its reference and
    // sorts among the undated ones.
    const std::optional<QDateTime> date = parseDocumentDate(record.serviceDate, zone);
    const std::optional<QString> type = trimmedNonEmpty(record.serviceType);
    if (const std::optional<QString> receipt = trimmedNonEmpty(record.receiptPath))
      addStoredFile(
          VehicleDocumentSource::serviceReceipt, record.id, QStringLiteral("Servicebeleg"),
          joinDocumentParts({QStringLiteral("Service"), type, dateText(date)}), date, *receipt);
    const std::optional<QString> report = trimmedNonEmpty(record.inspectionReportPath);
    // "Ü" can arrive as one character or as "U" plus a combining mark, and QString compares code
    // units. Composing the text first lets both spellings match.
    const bool isInspection =
        type && type->normalized(QString::NormalizationForm_C) == QStringLiteral("TÜV / HU");
    // This is independent of the receipt above, so one record can add two entries. A report path
    // on another service type is not listed.
    if (isInspection && report)
      addStoredFile(VehicleDocumentSource::inspectionReport, record.id,
                    QStringLiteral("TÜV/HU-Prüfbericht"),
                    joinDocumentParts({QStringLiteral("TÜV / HU"), dateText(date)}), date, *report);
  }

  for (const EnergyEvent &event : energyEvents) {
    if (event.vehicleID != vehicle.id) continue;
    const std::optional<QString> receipt = trimmedNonEmpty(event.receiptPath);
    if (!receipt) continue;
    const std::optional<QDateTime> date =
        event.occurredAt ? parseDocumentDate(*event.occurredAt, zone) : std::nullopt;
    // Lower-casing lets "FUEL" match as well. A missing or unknown type keeps the general energy
    // wording.
    const QString kind = event.eventType.value_or(QString()).toLower();
    QString title = QStringLiteral("Energiebeleg"), word = QStringLiteral("Energie");
    if (kind == u"fuel") {
      title = QStringLiteral("Tankbeleg");
      word = QStringLiteral("Tanken");
    } else if (kind == u"charging") {
      title = QStringLiteral("Ladebeleg");
      word = QStringLiteral("Laden");
    }
    addStoredFile(VehicleDocumentSource::energyReceipt, event.id, title,
                  joinDocumentParts({word, dateText(date)}), date, *receipt);
  }

  for (const VehicleDocumentDamage &damage : damages) {
    if (damage.vehicleID != vehicle.id) continue;
    const std::optional<QString> photo = trimmedNonEmpty(damage.photoPath);
    if (!photo) continue;
    const std::optional<QDateTime> date = parseDocumentDate(damage.createdAt, zone);
    // An unknown damage type leaves the label out, giving for example "Schaden · 03.05.2024".
    std::optional<QString> label;
    if (damage.damageType == u"exterior") label = QStringLiteral("Außenschaden");
    if (damage.damageType == u"technical") label = QStringLiteral("Technischer Schaden");
    addStoredFile(VehicleDocumentSource::damagePhoto, damage.id, QStringLiteral("Schadensfoto"),
                  joinDocumentParts({QStringLiteral("Schaden"), label, dateText(date)}), date,
                  *photo);
  }

  // An absent documentsVehicleID compares unequal to any id, so the archive documents are then
  // skipped as a whole.
  if (documentsVehicleID == vehicle.id) {
    for (const VehicleDocument &document : documents) {
      if (document.vehicleID != vehicle.id) continue;
      const std::optional<QString> documentDateText = trimmedNonEmpty(document.documentDate);
      const std::optional<QDateTime> documentDate =
          documentDateText ? parseDocumentDate(*documentDateText, zone) : std::nullopt;
      // The creation date stands in when the document date is missing or unreadable, but only for
      // the item's date and thus its sorting. The reference line below shows the document's own
      // date or none.
      std::optional<QDateTime> date = documentDate;
      if (!date && trimmedNonEmpty(document.createdAt))
        date = parseDocumentDate(*document.createdAt, zone);
      const std::optional<VehicleDocumentCategory> category =
          vehicledocumentcategory::fromRawValue(document.category);
      // The validity stays absent when the end date is blank or cannot be read, so no
      // half-finished label appears.
      std::optional<QString> validity;
      if (const std::optional<QString> until = trimmedNonEmpty(document.validUntil))
        if (const std::optional<QDateTime> parsed = parseDocumentDate(*until, zone))
          validity = QStringLiteral("Gültig bis ") + documentDisplayDate(*parsed, zone);
      VehicleDocumentDisplayItem item;
      item.source = VehicleDocumentSource::freeDocument;
      item.originalID = document.id;
      item.title = document.title;
      // A category that is not recognised is shown as "Sonstiges".
      item.reference = joinDocumentParts(
          {vehicleDocumentCategoryTitle(category.value_or(VehicleDocumentCategory::other)),
           dateText(documentDate)});
      item.detail = validity;
      item.date = date;
      item.fileName = trimmedNonEmpty(document.originalFilename);
      item.mimeType = trimmedNonEmpty(document.mimeType);
      // Archive documents are the only entries marked deletable. They carry a file name and MIME
      // type, and their storedPath stays unset.
      item.canDelete = true;
      items.append(item);
    }
  }

  // With no date and the highest rank, this entry ends up last in the sorted list.
  if (const std::optional<QString> legacy = trimmedNonEmpty(vehicle.inspectionReportPath))
    addStoredFile(VehicleDocumentSource::legacyInspectionReport, vehicle.id,
                  QStringLiteral("Prüfbericht (Altbestand)"),
                  QStringLiteral("TÜV / HU · Altbestand"), std::nullopt, *legacy);

  // Entries that compare equal keep the order in which they were collected. The zone is passed on
  // explicitly, because the default argument of sortsBefore would use the system's zone instead.
  std::stable_sort(
      items.begin(), items.end(),
      [&zone](const VehicleDocumentDisplayItem &a, const VehicleDocumentDisplayItem &b) {
        return sortsBefore(a, b, zone);
      });
  return items;
}
