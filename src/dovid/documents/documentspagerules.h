#pragma once

#include "dovid/documents/unifieddocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of the documents page that need no widget: areas, keys and orders, month sections,
// receipt buckets, table counts and the texts of rows and panels.
namespace documentspage {

// The areas a vehicle's documents are sorted into, in their order on the page.
enum class VehicleDocumentArea {
  receipts,
  contracts,
  maintenance,
  damages,
  vehicleDocuments,
  drivingLog
};

const QList<VehicleDocumentArea> &allAreas();
QString areaTitle(VehicleDocumentArea area);
QString areaToolTip(VehicleDocumentArea area);
QString areaSymbol(VehicleDocumentArea area);
VehicleDocumentArea areaOf(const UnifiedDocument &document);
QList<UnifiedDocument> documentsIn(VehicleDocumentArea area,
                                   const QList<UnifiedDocument> &documents);
QList<UnifiedDocument> documentsOfVehicle(const QList<UnifiedDocument> &documents,
                                          qint64 vehicleID);

// `documentDate` when present and not empty, else `createdAt`: decides the month and year.
QString dateKey(const UnifiedDocument &document);
// `documentDate` when present (even empty), else `createdAt`, cut to `length` characters.
QString datePrefixKey(const UnifiedDocument &document, int length);

// Newest first by the date key; equal keys by id, smaller first.
void sortNewestFirst(QList<UnifiedDocument> &documents);
// Newest first by the date prefix key of `length`; equal keys by id, smaller first.
void sortNewestFirstByDatePrefix(QList<UnifiedDocument> &documents, int length);

// One tile of the vehicle view.
struct VehicleAreaSnapshot {
  VehicleDocumentArea area = VehicleDocumentArea::receipts;
  int count = 0;
  std::optional<QString> lastEntryDateKey;
  std::optional<QString> lastEntryTitle;
  bool operator==(const VehicleAreaSnapshot &) const = default;
};
// The first four areas always, the last two only when they hold a document.
QList<VehicleAreaSnapshot> vehicleAreaSnapshots(const QList<UnifiedDocument> &vehicleDocuments);

// One month section.
struct DocumentSection {
  QString key;
  QString title;
  QList<UnifiedDocument> docs;
};
QList<DocumentSection> monthSections(const QList<UnifiedDocument> &documents);
// "März 2024" for "2024-03"; any other key unchanged.
QString monthTitle(const QString &key);
// "Januar" … "Dezember"; empty outside 1 to 12.
QString germanMonthName(qint64 month);
// "1 Beleg", "3 Belege" for receipts; "1 Dokument", "0 Dokumente" otherwise.
QString areaCountText(qint64 count, bool isReceipts);

// An optional sign and one or more digits that fit a 64-bit integer.
std::optional<qint64> readInteger(QStringView text);

struct ReceiptYearBucket {
  qint64 year = 0;
  int count = 0;
  std::optional<QString> latestDateKey;
  bool operator==(const ReceiptYearBucket &) const = default;
};
struct ReceiptMonthBucket {
  qint64 month = 0;
  int count = 0;
  std::optional<QString> latestDateKey;
  bool operator==(const ReceiptMonthBucket &) const = default;
};
QList<ReceiptYearBucket> receiptYearBuckets(const QList<UnifiedDocument> &receipts);
QList<ReceiptMonthBucket> receiptMonthBuckets(const QList<UnifiedDocument> &receipts, qint64 year);
QList<UnifiedDocument> receiptsIn(const QList<UnifiedDocument> &receipts, qint64 year,
                                  qint64 month);
// The greatest ten-character prefix of the date keys longer than nine characters.
std::optional<QString> latestDateKey(const QList<UnifiedDocument> &documents);
// "05.03.2024" for a key that begins "2024-03-05"; any other text unchanged.
QString displayDate(const QString &key);
QString receiptCountText(qint64 count);
// "TANKEN & LADEN · 2024 · MÄRZ".
QString receiptsTitle(std::optional<qint64> year, std::optional<qint64> month);
// "Letzter Beleg: 05.03.2024"; none for a key shorter than ten characters.
std::optional<QString> latestReceiptText(const std::optional<QString> &key);

// The vehicle table.
QString vehicleTableSummary(qsizetype vehicleCount, qsizetype documentCount);
struct VehicleDocumentCounts {
  int total = 0, receipts = 0, contracts = 0, maintenance = 0, damages = 0;
  bool operator==(const VehicleDocumentCounts &) const = default;
};
VehicleDocumentCounts vehicleDocumentCounts(const QList<UnifiedDocument> &documents,
                                            qint64 vehicleID);
struct DocumentsText {
  QString count;
  std::optional<QString> detail;
  bool operator==(const DocumentsText &) const = default;
};
DocumentsText documentsText(const VehicleDocumentCounts &counts);
std::optional<QString> receiptsAndContractsText(int receipts, int contracts);
std::optional<QString> maintenanceAndDamagesText(int maintenance, int damages);
// "Name · Kennzeichen", the plate part empty when there is none.
QString vehicleCardTitle(const QString &name, const QString &plate);

// Rows and the detail panel.
QString sourceSymbol(DocArchiveSource source);
QString sourceLabel(DocArchiveSource source);
// "1234,50": de_DE, two decimals rounded half to even, no grouping.
QString twoDecimals(const platform::Decimal &value);
std::optional<QString> quantityText(const UnifiedDocument &document);
QString rowTitle(const UnifiedDocument &document);
// The pieces of the row's second line; energy receipts join theirs with " · ".
QStringList rowSubtitlePieces(const UnifiedDocument &document);
QString rowSubtitle(const UnifiedDocument &document);
// "Fahrzeugdokument · Transporter 1", "— " when the name is missing.
QString panelSubtitle(const UnifiedDocument &document);

// Exports other than PDFs get no preview and are neither opened nor saved.
bool isBlocked(const UnifiedDocument &document);
enum class PreviewKind { pdf, image, none };
PreviewKind previewKind(const UnifiedDocument &document,
                        const std::optional<QString> &previewMimeType);
// The extension of the temporary file: from the file name, the endpoint, the media type or
// the first bytes; "dat" when none says.
QString fileExtension(const UnifiedDocument &document, const QByteArray &bytes);
// "doc-energy_receipt-42.pdf".
QString tempFileName(const UnifiedDocument &document, const QString &extension);

} // namespace documentspage

// The extensions that are ever handed to the desktop to open.
bool isPermittedDocumentExtension(const QString &extension);
