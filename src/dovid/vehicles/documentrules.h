#pragma once

#include "dovid/uploads/vehicledocumentitems.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The five groups of the documents tab, in their order on screen.
enum class VehicleDocumentGroup { inspection, service, energy, damage, vehicle };

namespace vehicledocumentgroup {
const QList<VehicleDocumentGroup> &allCases();
VehicleDocumentGroup of(VehicleDocumentSource source);
QString title(VehicleDocumentGroup group);
QString emptyText(VehicleDocumentGroup group);
// "1 Beleg", "0 Belege", "7 Dokumente".
QString countText(VehicleDocumentGroup group, int count);
} // namespace vehicledocumentgroup

// "1 Dokument", else the count and " Dokumente".
QString documentsCountText(std::optional<qint64> count);

// The row's title line: the reference parts that say something the date, the type word and
// the title do not, then the title.
QString documentTitleLine(const VehicleDocumentDisplayItem &item,
                          const QTimeZone &zone = QTimeZone::systemTimeZone());

// The load problems of the sources, each as a line of the card.
struct DocumentSourceErrors {
  std::optional<QString> serviceHistory;
  std::optional<QString> energy;
  std::optional<QString> damages;
  std::optional<QString> documents;
};
QStringList documentLoadErrorLines(const DocumentSourceErrors &errors,
                                   bool documentsLoadedForVehicle);

// The extension the opened file gets: from the file name or stored path when it is one we
// open, else from the media type, else from the file's first bytes; none when nothing fits.
std::optional<QString> documentFileExtension(const VehicleDocumentDisplayItem &item,
                                             const QByteArray &bytes);
// "serviceReceipt-12.pdf": the same entry always gets the same file.
QString documentTempFileName(const VehicleDocumentDisplayItem &item, const QString &extension);
