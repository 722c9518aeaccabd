/*
 * Holds the wording and sorting rules for a vehicle's documents, as functions without lasting
 * state beyond constant values. Each document source maps to one group, which supplies its
 * heading, empty text and count wording. Further functions shorten a document's title line, gather
 * load errors, and settle the extension and name of a temporary file. For that file, the extension
 * is found first and then passed on to the naming function.
 */
#include "dovid/vehicles/documentrules.h"

#include "designkit/knowncount.h"
#include "dovid/documents/documentspagerules.h"

#include <QFileInfo>

namespace vehicledocumentgroup {

// Built once on first use and shared, so the reference stays valid for callers.
const QList<VehicleDocumentGroup> &allCases() {
  static const QList<VehicleDocumentGroup> cases{
      VehicleDocumentGroup::inspection, VehicleDocumentGroup::service, VehicleDocumentGroup::energy,
      VehicleDocumentGroup::damage, VehicleDocumentGroup::vehicle};
  return cases;
}

// Both kinds of inspection report share a group. Free documents leave the switch and get the
// vehicle group, as would a value outside the enumeration.
VehicleDocumentGroup of(VehicleDocumentSource source) {
  switch (source) {
  case VehicleDocumentSource::inspectionReport:
  case VehicleDocumentSource::legacyInspectionReport:
    return VehicleDocumentGroup::inspection;
  case VehicleDocumentSource::serviceReceipt:
    return VehicleDocumentGroup::service;
  case VehicleDocumentSource::energyReceipt:
    return VehicleDocumentGroup::energy;
  case VehicleDocumentSource::damagePhoto:
    return VehicleDocumentGroup::damage;
  case VehicleDocumentSource::freeDocument:
    break;
  }
  return VehicleDocumentGroup::vehicle;
}

QString title(VehicleDocumentGroup group) {
  switch (group) {
  case VehicleDocumentGroup::inspection:
    return QStringLiteral("HU / TÜV");
  case VehicleDocumentGroup::service:
    return QStringLiteral("SERVICE & WERKSTATT");
  case VehicleDocumentGroup::energy:
    return QStringLiteral("TANKEN & LADEN");
  case VehicleDocumentGroup::damage:
    return QStringLiteral("SCHÄDEN");
  case VehicleDocumentGroup::vehicle:
    return QStringLiteral("FAHRZEUGDOKUMENTE");
  }
  return {};
}

QString emptyText(VehicleDocumentGroup group) {
  switch (group) {
  case VehicleDocumentGroup::inspection:
    return QStringLiteral("Noch keine Dokumente vorhanden");
  case VehicleDocumentGroup::service:
    return QStringLiteral("Noch keine Servicebelege vorhanden");
  case VehicleDocumentGroup::energy:
    return QStringLiteral("Noch keine Tank- oder Ladebelege vorhanden");
  case VehicleDocumentGroup::damage:
    return QStringLiteral("Noch keine Schadensfotos vorhanden");
  case VehicleDocumentGroup::vehicle:
    return QStringLiteral("Noch keine Fahrzeugdokumente vorhanden");
  }
  return {};
}

QString countText(VehicleDocumentGroup group, int count) {
  QString one, other;
  switch (group) {
  case VehicleDocumentGroup::inspection:
  case VehicleDocumentGroup::vehicle:
    one = QStringLiteral("Dokument");
    other = QStringLiteral("Dokumente");
    break;
  case VehicleDocumentGroup::service:
  case VehicleDocumentGroup::energy:
    one = QStringLiteral("Beleg");
    other = QStringLiteral("Belege");
    break;
  case VehicleDocumentGroup::damage:
    one = QStringLiteral("Foto");
    other = QStringLiteral("Fotos");
    break;
  }
  // Only exactly 1 takes the singular: "1 Beleg", but "0 Belege" and "2 Belege".
  return count == 1 ? QStringLiteral("1 ") + one
                    : QString::number(count) + QLatin1Char(' ') + other;
}

} // namespace vehicledocumentgroup

QString documentsCountText(std::optional<qint64> count) {
  // An unknown count is not equal to 1, so it goes to the general countText() for optional counts,
  // not to the one in the namespace above.
  return count == 1 ? QStringLiteral("1 Dokument")
                    : countText(count) + QStringLiteral(" Dokumente");
}

// Drops from the reference what is already said elsewhere, then puts the title last. For a service
// receipt titled "Ölwechsel", the reference "Service · Werkstatt Nord" becomes "Werkstatt Nord ·
// Ölwechsel".
QString documentTitleLine(const VehicleDocumentDisplayItem &item, const QTimeZone &zone) {
  const std::optional<QString> dateText =
      item.date ? std::optional(documentDisplayDate(*item.date, zone)) : std::nullopt;
  std::optional<QString> typeWord;
  switch (item.source) {
  case VehicleDocumentSource::serviceReceipt:
    typeWord = QStringLiteral("Service");
    break;
  case VehicleDocumentSource::inspectionReport:
  case VehicleDocumentSource::legacyInspectionReport:
    typeWord = QStringLiteral("TÜV / HU");
    break;
  case VehicleDocumentSource::damagePhoto:
    typeWord = QStringLiteral("Schaden");
    break;
  // Energy receipts and free documents have no type word to drop.
  default:
    break;
  }
  QStringList kept;
  for (const QString &part : item.reference.split(QStringLiteral(" · "))) {
    if (dateText && part == *dateText) continue;
    if (typeWord && part == *typeWord) continue;
    // A case-sensitive substring test: the part "Nord" also goes when the title is "Werkstatt
    // Nord".
    if (item.title.contains(part)) continue; // also drops the empty part
    kept.append(part);
  }
  kept.append(item.title);
  return kept.join(QStringLiteral(" · "));
}

QStringList documentLoadErrorLines(const DocumentSourceErrors &errors,
                                   bool documentsLoadedForVehicle) {
  // Recognised by its exact wording, so this text must match the stored error to the letter;
  // otherwise the line is left out while the list is loaded.
  static const QString kSavedButNotListed = QStringLiteral(
      "Das Dokument wurde gespeichert, die Dokumentliste konnte aber nicht aktualisiert werden.");
  QStringList lines;
  if (errors.serviceHistory) lines << QStringLiteral("Servicehistorie: ") + *errors.serviceHistory;
  if (errors.energy) lines << QStringLiteral("Tanken/Laden: ") + *errors.energy;
  if (errors.damages) lines << QStringLiteral("Schäden: ") + *errors.damages;
  // While the list is loaded, failed opens and deletions speak through their toasts only.
  if (errors.documents && (!documentsLoadedForVehicle || *errors.documents == kSavedButNotListed))
    lines << QStringLiteral("Fahrzeugdokumente: ") + *errors.documents;
  return lines;
}

// Tries the names first, then the MIME type, then the first bytes, and returns the extension in
// lower case without a dot. Nothing is returned if all three fail.
std::optional<QString> documentFileExtension(const VehicleDocumentDisplayItem &item,
                                             const QByteArray &bytes) {
  for (const std::optional<QString> &path : {item.fileName, item.storedPath}) {
    if (!path) continue;
    // Only the last path segment counts, so a dot in a folder name is not taken for an extension:
    // "a.b/scan" has none, "a/Scan.PDF" gives "pdf". An extension that is not permitted moves on
    // to the next source.
    const QString name = path->section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) continue;
    const QString extension = name.mid(dot + 1).toLower();
    if (isPermittedDocumentExtension(extension)) return extension;
  }
  if (item.mimeType) {
    // Compared as a whole, so a type with added parameters does not match and the bytes decide.
    const QString type = item.mimeType->toLower();
    if (type == u"application/pdf") return QStringLiteral("pdf");
    if (type == u"image/jpeg" || type == u"image/jpg") return QStringLiteral("jpg");
    if (type == u"image/png") return QStringLiteral("png");
    if (type == u"image/heic") return QStringLiteral("heic");
    if (type == u"image/heif") return QStringLiteral("heif");
  }
  // Eight bytes are enough for the longest of the three signatures; shorter content simply does
  // not match. HEIC and HEIF are recognised by name or type only.
  const QByteArray head = bytes.left(8);
  if (head.startsWith(QByteArray::fromHex("25504446"))) return QStringLiteral("pdf");
  if (head.startsWith(QByteArray::fromHex("89504E470D0A1A0A"))) return QStringLiteral("png");
  if (head.startsWith(QByteArray::fromHex("FFD8FF"))) return QStringLiteral("jpg");
  return std::nullopt;
}

// The source is part of the name because ids from different sources may coincide. The extension is
// expected without its dot.
QString documentTempFileName(const VehicleDocumentDisplayItem &item, const QString &extension) {
  return vehicledocumentsource::rawValue(item.source) + QLatin1Char('-') +
         QString::number(item.originalID) + QLatin1Char('.') + extension;
}
