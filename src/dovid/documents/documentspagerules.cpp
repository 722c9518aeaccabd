/*
 * Turns loaded documents into what the document pages show: areas with counts, month sections,
 * year and month buckets, row texts, preview kinds and file names. areaOf decides the area of a
 * document, and the area lists, snapshots and counts per vehicle build on it. Dates stay strings
 * and are compared as text, which gives time order as long as they start with year, month and day
 * in fixed width. The functions keep no state between calls; apart from the two sort functions,
 * which reorder the list they are given, they leave their arguments alone and return new values.
 */
#include "dovid/documents/documentspagerules.h"

#include "platform/serverdate.h"
#include "platform/usertext.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <algorithm>

namespace documentspage {

namespace {

const QString kDot = QStringLiteral(" · ");

// Exact, case-sensitive match; areaOf asks this for free documents alone, as the other sources
// settle their area without a category.
bool isContractCategory(const QString &category) {
  return category == u"insurance" || category == u"leasing" || category == u"purchase";
}

// The extension of the last path component, lower-cased; empty when it has none.
QString pathExtension(const QString &path) {
  const QString name = path.section(QLatin1Char('/'), -1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Covers a name without a point (-1) and one whose only point comes first (0), so ".pdf" has no
  // extension while "scan.PDF" gives "pdf".
  if (dot <= 0) return {};
  return name.mid(dot + 1).toLower();
}

// Descending by key, then ascending by id, so documents with the same date keep one order however
// the list arrived. Equal key and id give false both ways, as a sort comparison must.
bool newerFirst(const QString &keyA, const QString &idA, const QString &keyB, const QString &idB) {
  if (keyA != keyB) return keyA > keyB;
  return idA < idB;
}

QString dateText(const UnifiedDocument &document) {
  const QString date = document.documentDate.value_or(document.createdAt);
  // Text too short for a full day gives an empty string, which the row subtitle leaves out.
  if (date.size() < 10) return {};
  return displayDate(date.left(10));
}

} // namespace

// The order here is the order in which vehicleAreaSnapshots returns the areas.
const QList<VehicleDocumentArea> &allAreas() {
  static const QList<VehicleDocumentArea> areas{
      VehicleDocumentArea::receipts,         VehicleDocumentArea::contracts,
      VehicleDocumentArea::maintenance,      VehicleDocumentArea::damages,
      VehicleDocumentArea::vehicleDocuments, VehicleDocumentArea::drivingLog};
  return areas;
}

QString areaTitle(VehicleDocumentArea area) {
  switch (area) {
  case VehicleDocumentArea::receipts:
    return QStringLiteral("TANKEN & LADEN");
  case VehicleDocumentArea::contracts:
    return QStringLiteral("VERTRÄGE");
  case VehicleDocumentArea::maintenance:
    return QStringLiteral("WARTUNG & TÜV");
  case VehicleDocumentArea::damages:
    return QStringLiteral("SCHÄDEN");
  case VehicleDocumentArea::vehicleDocuments:
    return QStringLiteral("FAHRZEUGDOKUMENTE");
  case VehicleDocumentArea::drivingLog:
    return QStringLiteral("FAHRTENBUCH");
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new area is not handled.
  return {};
}

QString areaToolTip(VehicleDocumentArea area) {
  switch (area) {
  case VehicleDocumentArea::receipts:
    return QStringLiteral("Tank- und Ladebelege");
  case VehicleDocumentArea::contracts:
    return QStringLiteral("Versicherung · Leasing · Kauf");
  case VehicleDocumentArea::maintenance:
    return QStringLiteral("Werkstattbelege · HU/TÜV");
  case VehicleDocumentArea::damages:
    return QStringLiteral("Schadensfotos");
  case VehicleDocumentArea::vehicleDocuments:
    return QStringLiteral("Zulassung · sonstige Fahrzeugdokumente");
  case VehicleDocumentArea::drivingLog:
    return QStringLiteral("Fahrzeugbezogene Exporte");
  }
  return {};
}

QString areaSymbol(VehicleDocumentArea area) {
  switch (area) {
  case VehicleDocumentArea::receipts:
    return QStringLiteral("fuelpump");
  case VehicleDocumentArea::contracts:
    return QStringLiteral("doc.text");
  case VehicleDocumentArea::maintenance:
    return QStringLiteral("wrench.and.screwdriver");
  case VehicleDocumentArea::damages:
    return QStringLiteral("exclamationmark.triangle");
  case VehicleDocumentArea::vehicleDocuments:
    return QStringLiteral("car");
  case VehicleDocumentArea::drivingLog:
    return QStringLiteral("list.bullet.rectangle");
  }
  return {};
}

// The source alone decides, except for a free document, where the category does: "leasing" leads
// to contracts, and a category outside the three contract ones leads to vehicleDocuments.
VehicleDocumentArea areaOf(const UnifiedDocument &document) {
  switch (document.source) {
  case DocArchiveSource::energyReceipt:
    return VehicleDocumentArea::receipts;
  case DocArchiveSource::serviceReceipt:
  case DocArchiveSource::tuvReportService:
  case DocArchiveSource::tuvReportLegacy:
    return VehicleDocumentArea::maintenance;
  case DocArchiveSource::damagePhoto:
    return VehicleDocumentArea::damages;
  case DocArchiveSource::export_:
    return VehicleDocumentArea::drivingLog;
  // Leaves the switch for the category test below.
  case DocArchiveSource::freeDocument:
    break;
  }
  return isContractCategory(document.category) ? VehicleDocumentArea::contracts
                                               : VehicleDocumentArea::vehicleDocuments;
}

// Keeps the order of the input; callers that need the newest first sort afterwards.
QList<UnifiedDocument> documentsIn(VehicleDocumentArea area,
                                   const QList<UnifiedDocument> &documents) {
  QList<UnifiedDocument> matches;
  for (const UnifiedDocument &document : documents)
    if (areaOf(document) == area) matches.append(document);
  return matches;
}

QList<UnifiedDocument> documentsOfVehicle(const QList<UnifiedDocument> &documents,
                                          qint64 vehicleID) {
  QList<UnifiedDocument> matches;
  for (const UnifiedDocument &document : documents)
    if (document.vehicleID == vehicleID) matches.append(document);
  return matches;
}

// An empty documentDate counts as missing here, so createdAt takes its place. The key is returned
// at full length, with a time of day if the text has one.
QString dateKey(const UnifiedDocument &document) {
  if (document.documentDate && !document.documentDate->isEmpty()) return *document.documentDate;
  return document.createdAt;
}

// Falls back to createdAt when documentDate is absent; an empty one stays an empty key, unlike in
// dateKey, and sorts last. Length 10 keeps the day, 19 keeps "2024-05-02T10:15:30" down to the
// second. A shorter text is returned whole.
QString datePrefixKey(const UnifiedDocument &document, int length) {
  return document.documentDate.value_or(document.createdAt).left(length);
}

// Compares whole keys, so on the same day "2024-05-02T08:00" comes before a bare "2024-05-02", the
// shorter text being the smaller one.
void sortNewestFirst(QList<UnifiedDocument> &documents) {
  std::stable_sort(documents.begin(), documents.end(),
                   [](const UnifiedDocument &a, const UnifiedDocument &b) {
                     return newerFirst(dateKey(a), a.id(), dateKey(b), b.id());
                   });
}

// Text past the prefix has no influence: with length 10, two documents of one day are ordered by
// id, whatever their times.
void sortNewestFirstByDatePrefix(QList<UnifiedDocument> &documents, int length) {
  std::stable_sort(documents.begin(), documents.end(),
                   [length](const UnifiedDocument &a, const UnifiedDocument &b) {
                     return newerFirst(datePrefixKey(a, length), a.id(), datePrefixKey(b, length),
                                       b.id());
                   });
}

QList<VehicleAreaSnapshot> vehicleAreaSnapshots(const QList<UnifiedDocument> &vehicleDocuments) {
  QList<VehicleAreaSnapshot> snapshots;
  for (VehicleDocumentArea area : allAreas()) {
    QList<UnifiedDocument> inArea = documentsIn(area, vehicleDocuments);
    // These two areas are left out when empty. The other four are always returned, with count 0
    // and no last entry if they hold nothing.
    const bool optional =
        area == VehicleDocumentArea::vehicleDocuments || area == VehicleDocumentArea::drivingLog;
    if (optional && inArea.isEmpty()) continue;
    // Must come before first() is read below, which relies on the newest document being in front.
    sortNewestFirstByDatePrefix(inArea, 10);
    VehicleAreaSnapshot snapshot;
    snapshot.area = area;
    snapshot.count = int(inArea.size());
    if (!inArea.isEmpty()) {
      snapshot.lastEntryDateKey = datePrefixKey(inArea.first(), 10);
      snapshot.lastEntryTitle = inArea.first().title;
    }
    snapshots.append(snapshot);
  }
  return snapshots;
}

// Groups by the first seven characters of dateKey, so "2024-05-02" falls under "2024-05". No
// document is dropped: a shorter or unreadable key forms a group of its own, titled with the key
// itself.
QList<DocumentSection> monthSections(const QList<UnifiedDocument> &documents) {
  QMap<QString, QList<UnifiedDocument>> groups;
  for (const UnifiedDocument &document : documents)
    groups[dateKey(document).left(7)].append(document);
  QList<DocumentSection> sections;
  // QMap is sorted by ascending key, so walking back from the end puts the newest month first. The
  // iterator is stepped before it is read because constEnd() points past the last entry; an empty
  // map skips the loop.
  for (auto it = groups.constEnd(); it != groups.constBegin();) {
    --it;
    QList<UnifiedDocument> docs = it.value();
    sortNewestFirstByDatePrefix(docs, 19);
    sections.append({it.key(), monthTitle(it.key()), std::move(docs)});
  }
  return sections;
}

// "2024-05" becomes "Mai 2024". A key of another length, with an unreadable number or a month
// outside 1 to 12 is returned unchanged, so a section still has a heading.
QString monthTitle(const QString &key) {
  if (key.size() != 7) return key;
  const std::optional<qint64> year = readInteger(QStringView(key).left(4));
  const std::optional<qint64> month = readInteger(QStringView(key).mid(5, 2));
  if (!year || !month || *month < 1 || *month > 12) return key;
  return germanMonthName(*month) + QLatin1Char(' ') + QString::number(*year);
}

QString germanMonthName(qint64 month) {
  static const QStringList names{
      QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
      QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
      QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
      QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
  // Guards at(), which needs a valid index. Months count from 1 and the list from 0, so month 5
  // reads index 4, "Mai".
  if (month < 1 || month > 12) return {};
  return names.at(month - 1);
}

// Only exactly 1 takes the singular; 0 gives "0 Belege" or "0 Dokumente".
QString areaCountText(qint64 count, bool isReceipts) {
  if (isReceipts)
    return count == 1 ? QStringLiteral("1 Beleg")
                      : QString::number(count) + QStringLiteral(" Belege");
  return count == 1 ? QStringLiteral("1 Dokument")
                    : QString::number(count) + QStringLiteral(" Dokumente");
}

// Accepts one optional sign followed by ASCII digits and nothing else. The check comes before
// toLongLong because that would also accept surrounding white space.
std::optional<qint64> readInteger(QStringView text) {
  QStringView digits = text;
  if (digits.startsWith(u'+') || digits.startsWith(u'-')) digits = digits.mid(1);
  // Refuses empty text and a sign standing alone.
  if (digits.isEmpty()) return std::nullopt;
  for (QChar c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  // toLongLong reads a leading "+" as well and refuses an overflow.
  const qint64 value = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

// One bucket per year, newest year first. Receipts whose key does not start with a readable year
// are skipped, so the bucket counts can add up to less than the number of receipts.
QList<ReceiptYearBucket> receiptYearBuckets(const QList<UnifiedDocument> &receipts) {
  QMap<qint64, QList<UnifiedDocument>> groups;
  for (const UnifiedDocument &receipt : receipts) {
    const QString key = dateKey(receipt);
    if (key.size() < 4) continue;
    if (const auto year = readInteger(QStringView(key).left(4))) groups[*year].append(receipt);
  }
  QList<ReceiptYearBucket> buckets;
  for (auto it = groups.constEnd(); it != groups.constBegin();) {
    --it;
    buckets.append({it.key(), int(it.value().size()), latestDateKey(it.value())});
  }
  return buckets;
}

QList<ReceiptMonthBucket> receiptMonthBuckets(const QList<UnifiedDocument> &receipts, qint64 year) {
  QMap<qint64, QList<UnifiedDocument>> groups;
  for (const UnifiedDocument &receipt : receipts) {
    const QString key = dateKey(receipt);
    // readInteger gives an optional, and an empty one is unequal to any year, so an unreadable
    // year is skipped by the same test as a different one.
    if (key.size() < 7 || readInteger(QStringView(key).left(4)) != year) continue;
    // Characters 5 and 6 hold the month: in "2024-05-02" they are "05", read as 5.
    const auto month = readInteger(QStringView(key).mid(5, 2));
    if (!month || *month < 1 || *month > 12) continue;
    groups[*month].append(receipt);
  }
  QList<ReceiptMonthBucket> buckets;
  for (auto it = groups.constEnd(); it != groups.constBegin();) {
    --it;
    buckets.append({it.key(), int(it.value().size()), latestDateKey(it.value())});
  }
  return buckets;
}

// Reads year and month from dateKey just as the buckets do, so choosing a month bucket yields the
// receipts it counted. An unreadable part equals no number and drops the receipt.
QList<UnifiedDocument> receiptsIn(const QList<UnifiedDocument> &receipts, qint64 year,
                                  qint64 month) {
  QList<UnifiedDocument> kept;
  for (const UnifiedDocument &receipt : receipts) {
    const QString key = dateKey(receipt);
    if (key.size() < 7) continue;
    if (readInteger(QStringView(key).left(4)) == year &&
        readInteger(QStringView(key).mid(5, 2)) == month)
      kept.append(receipt);
  }
  sortNewestFirst(kept);
  return kept;
}

// The greatest day among the documents, cut to ten characters: "2024-05-02T10:15" and "2024-04-30"
// give "2024-05-02". Keys without a full day are passed over; if none is left, or the list is
// empty, the result is nullopt.
std::optional<QString> latestDateKey(const QList<UnifiedDocument> &documents) {
  std::optional<QString> latest;
  for (const UnifiedDocument &document : documents) {
    const QString key = dateKey(document);
    if (key.size() <= 9) continue;
    const QString day = key.left(10);
    if (!latest || day > *latest) latest = day;
  }
  return latest;
}

// Reads the first ten characters, so a time after them is dropped: "2024-05-02T10:15" shows as
// "02.05.2024". If they yield no date, the whole key is shown as it came.
QString displayDate(const QString &key) {
  const std::optional<QDate> date = platform::parseServerDay(QStringView(key).left(10));
  if (!date) return key;
  return date->toString(QStringLiteral("dd.MM.yyyy"));
}

QString receiptCountText(qint64 count) {
  if (count == 0) return QStringLiteral("Keine Belege");
  if (count == 1) return QStringLiteral("1 Tank- & Ladebeleg");
  return QString::number(count) + QStringLiteral(" Tank- & Ladebelege");
}

// The month counts only together with a year: 2024 and 3 give "TANKEN & LADEN · 2024 · MÄRZ",
// while 3 without a year gives the bare title.
QString receiptsTitle(std::optional<qint64> year, std::optional<qint64> month) {
  QStringList parts{QStringLiteral("TANKEN & LADEN")};
  if (year) {
    parts.append(QString::number(*year));
    if (month) parts.append(germanMonthName(*month).toUpper());
  }
  return parts.join(kDot);
}

// A key shorter than a full day gives no text at all rather than a label with a partial date.
std::optional<QString> latestReceiptText(const std::optional<QString> &key) {
  if (!key || key->size() < 10) return std::nullopt;
  return QStringLiteral("Letzter Beleg: ") + displayDate(*key);
}

QString vehicleTableSummary(qsizetype vehicleCount, qsizetype documentCount) {
  const QString vehicles = vehicleCount == 1
                               ? QStringLiteral("1 Fahrzeug")
                               : QString::number(vehicleCount) + QStringLiteral(" Fahrzeuge");
  // With no documents the count is left out instead of shown as 0.
  if (documentCount < 1) return vehicles;
  return vehicles + kDot + areaCountText(documentCount, false);
}

VehicleDocumentCounts vehicleDocumentCounts(const QList<UnifiedDocument> &documents,
                                            qint64 vehicleID) {
  VehicleDocumentCounts counts;
  for (const UnifiedDocument &document : documents) {
    if (document.vehicleID != vehicleID) continue;
    // Counted before the area is looked at, so total also includes vehicle documents and exports,
    // which have no counter of their own. Two receipts and one export give total 3 and receipts 2.
    ++counts.total;
    switch (areaOf(document)) {
    case VehicleDocumentArea::receipts:
      ++counts.receipts;
      break;
    case VehicleDocumentArea::contracts:
      ++counts.contracts;
      break;
    case VehicleDocumentArea::maintenance:
      ++counts.maintenance;
      break;
    case VehicleDocumentArea::damages:
      ++counts.damages;
      break;
    default:
      break;
    }
  }
  return counts;
}

// Parts with a count of 0 are left out, and nullopt tells the caller that there is nothing to
// show.
std::optional<QString> receiptsAndContractsText(int receipts, int contracts) {
  QStringList parts;
  if (receipts > 0) parts.append(areaCountText(receipts, true));
  if (contracts > 0)
    parts.append(contracts == 1 ? QStringLiteral("1 Vertrag")
                                : QString::number(contracts) + QStringLiteral(" Verträge"));
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(kDot);
}

std::optional<QString> maintenanceAndDamagesText(int maintenance, int damages) {
  QStringList parts;
  if (maintenance > 0) parts.append(QString::number(maintenance) + QStringLiteral(" Wartung/TÜV"));
  if (damages > 0)
    parts.append(damages == 1 ? QStringLiteral("1 Schaden")
                              : QString::number(damages) + QStringLiteral(" Schäden"));
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(kDot);
}

// The first text comes from total, the second from the four area counters. A total of 5 with 2
// receipts, 1 contract and 1 maintenance document gives "5 Dokumente" and "2 Belege · 1 Vertrag ·
// 1 Wartung/TÜV". If the four are all 0, the second is nullopt even when total is not.
DocumentsText documentsText(const VehicleDocumentCounts &counts) {
  QStringList parts;
  if (auto text = receiptsAndContractsText(counts.receipts, counts.contracts)) parts.append(*text);
  if (auto text = maintenanceAndDamagesText(counts.maintenance, counts.damages))
    parts.append(*text);
  return {areaCountText(counts.total, false),
          parts.isEmpty() ? std::nullopt : std::optional(parts.join(kDot))};
}

QString vehicleCardTitle(const QString &name, const QString &plate) {
  return name + kDot + plate;
}

// Both TÜV sources share one symbol; sourceLabel is where they differ.
QString sourceSymbol(DocArchiveSource source) {
  switch (source) {
  case DocArchiveSource::export_:
    return QStringLiteral("doc.richtext.fill");
  case DocArchiveSource::freeDocument:
    return QStringLiteral("paperclip");
  case DocArchiveSource::energyReceipt:
    return QStringLiteral("fuelpump.fill");
  case DocArchiveSource::serviceReceipt:
    return QStringLiteral("wrench.and.screwdriver.fill");
  case DocArchiveSource::tuvReportService:
  case DocArchiveSource::tuvReportLegacy:
    return QStringLiteral("checkmark.seal.fill");
  case DocArchiveSource::damagePhoto:
    return QStringLiteral("exclamationmark.triangle.fill");
  }
  return {};
}

QString sourceLabel(DocArchiveSource source) {
  switch (source) {
  case DocArchiveSource::export_:
    return QStringLiteral("Fahrtenbuch-Export");
  case DocArchiveSource::freeDocument:
    return QStringLiteral("Fahrzeugdokument");
  case DocArchiveSource::energyReceipt:
    return QStringLiteral("Energiebeleg");
  case DocArchiveSource::serviceReceipt:
    return QStringLiteral("Werkstattbeleg");
  case DocArchiveSource::tuvReportService:
    return QStringLiteral("TÜV/HU-Prüfbericht");
  case DocArchiveSource::tuvReportLegacy:
    return QStringLiteral("TÜV-Altbericht");
  case DocArchiveSource::damagePhoto:
    return QStringLiteral("Schadensfoto");
  }
  return {};
}

// For example, 1234.5 comes out as "1234,50": the comma is the decimal sign and stays.
QString twoDecimals(const platform::Decimal &value) {
  // The German form groups with "."; the rows show the figure without grouping.
  return value.toGermanString(2).remove(QLatin1Char('.'));
}

// A missing, zero or negative quantity gives nullopt, so the row shows no amount.
std::optional<QString> quantityText(const UnifiedDocument &document) {
  if (!document.quantity || *document.quantity <= platform::Decimal()) return std::nullopt;
  const QString raw = document.unit.value_or(QString());
  // The lower-cased copy serves the comparison alone: "Liter" becomes "l" and "KWH" becomes "kWh",
  // while another unit keeps its own spelling, trimmed.
  const QString lower = raw.toLower();
  QString unit;
  if (lower == u"liter")
    unit = QStringLiteral("l");
  else if (lower == u"kwh")
    unit = QStringLiteral("kWh");
  else
    unit = raw.trimmed();
  const QString amount = twoDecimals(*document.quantity);
  return unit.isEmpty() ? amount : amount + QLatin1Char(' ') + unit;
}

// For energy receipts the provider replaces the title when there is one, and the energy type is
// added after it. With the type alone the title stays in front, and with neither it stands by
// itself. Fields holding only white space count as missing.
QString rowTitle(const UnifiedDocument &document) {
  if (document.source != DocArchiveSource::energyReceipt) return document.title;
  const QString provider = document.provider.value_or(QString()).trimmed();
  const QString kind = document.energyType.value_or(QString()).trimmed();
  if (!provider.isEmpty() && !kind.isEmpty()) return provider + kDot + kind;
  if (!provider.isEmpty()) return provider;
  if (!kind.isEmpty()) return document.title + kDot + kind;
  return document.title;
}

QStringList rowSubtitlePieces(const UnifiedDocument &document) {
  QStringList pieces;
  // Energy receipts show date, quantity and cost, without the vehicle name; other documents show
  // vehicle name and date. Missing pieces are left out, so the joined subtitle has no stray
  // separators and can be empty.
  if (document.source == DocArchiveSource::energyReceipt) {
    if (const QString date = dateText(document); !date.isEmpty()) pieces.append(date);
    if (auto quantity = quantityText(document)) pieces.append(*quantity);
    if (document.totalCost && *document.totalCost > platform::Decimal())
      pieces.append(twoDecimals(*document.totalCost) + QStringLiteral(" €"));
    return pieces;
  }
  if (document.vehicleName && !document.vehicleName->isEmpty())
    pieces.append(*document.vehicleName);
  if (const QString date = dateText(document); !date.isEmpty()) pieces.append(date);
  return pieces;
}

QString rowSubtitle(const UnifiedDocument &document) {
  return rowSubtitlePieces(document).join(kDot);
}

QString panelSubtitle(const UnifiedDocument &document) {
  const QString name = document.vehicleName.value_or(QString());
  return sourceLabel(document.source) + kDot + (name.isEmpty() ? QStringLiteral("—") : name);
}

// Concerns exports alone. An absent mimeType is unequal to the text, so an export without a media
// type is blocked as well.
bool isBlocked(const UnifiedDocument &document) {
  return document.source == DocArchiveSource::export_ &&
         document.mimeType != QStringLiteral("application/pdf");
}

// Asks the given preview type first, then the document's own type, then the file name. A type that
// is neither PDF nor image does not settle the matter: with "application/octet-stream" and
// "scan.pdf" the name still gives pdf.
PreviewKind previewKind(const UnifiedDocument &document,
                        const std::optional<QString> &previewMimeType) {
  for (const std::optional<QString> &candidate : {previewMimeType, document.mimeType}) {
    if (!candidate) continue;
    const QString type = platform::trimmedSpacesAndTabs(candidate->toLower());
    if (type.isEmpty()) continue;
    if (type == u"application/pdf") return PreviewKind::pdf;
    if (type.startsWith(u"image/")) return PreviewKind::image;
  }
  // The name is matched against fewer formats than the media type: "image/heic" counts as an image
  // above, but a name ending in ".heic" alone gives none.
  const QString extension = pathExtension(document.fileName);
  if (extension == u"pdf") return PreviewKind::pdf;
  if (extension == u"jpg" || extension == u"jpeg" || extension == u"png") return PreviewKind::image;
  return PreviewKind::none;
}

// Tries the file name, the download endpoint, the media type and the leading bytes, in that order,
// and ends at "dat". An extension found in a name is returned as it is, lower-cased;
// isPermittedDocumentExtension is the separate test of whether it is accepted.
QString fileExtension(const UnifiedDocument &document, const QByteArray &bytes) {
  for (const QString &path : {document.fileName, document.downloadEndpoint}) {
    if (path.isEmpty()) continue;
    if (const QString extension = pathExtension(path); !extension.isEmpty()) return extension;
  }
  if (document.mimeType) {
    const QString type = document.mimeType->toLower();
    if (type == u"application/pdf") return QStringLiteral("pdf");
    if (type == u"image/jpeg") return QStringLiteral("jpg");
    if (type == u"image/png") return QStringLiteral("png");
  }
  // Last resort, reached when neither names nor media type gave an answer. startsWith is false for
  // data shorter than the pattern, so empty bytes fall through to "dat".
  if (bytes.startsWith(QByteArray::fromHex("25504446"))) return QStringLiteral("pdf");
  if (bytes.startsWith(QByteArray::fromHex("89504E470D0A1A0A"))) return QStringLiteral("png");
  if (bytes.startsWith(QByteArray::fromHex("FFD8FF"))) return QStringLiteral("jpg");
  return QStringLiteral("dat");
}

// Expects the extension without its point, as fileExtension returns it. The same document and
// extension give the same name each time.
QString tempFileName(const UnifiedDocument &document, const QString &extension) {
  return QStringLiteral("doc-") + document.id() + QLatin1Char('.') + extension;
}

} // namespace documentspage

// Expects lower case and no point, since the match is exact. The "dat" that fileExtension falls
// back to is not in the list and is therefore refused.
bool isPermittedDocumentExtension(const QString &extension) {
  static const QStringList permitted{QStringLiteral("pdf"),  QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("heic"), QStringLiteral("heif")};
  return permitted.contains(extension);
}
