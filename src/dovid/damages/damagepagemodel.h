#pragma once

#include "dovid/damages/damagemanagementitem.h"
#include "dovid/documents/unifieddocument.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/workshops/workshop.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <optional>

// The rules of the damages page that do not draw: which reports and archived damage documents
// it lists, what is selected, which workshop serves a vehicle, and the texts of the workshop
// mail. Pure functions of their inputs, so the page reads them anew on every change.
namespace damagepage {

// The page's selection: a report by its id, or an archived damage document by its identity
// ("damage_photo-57"). The two kinds stay apart, so a document never opens a report that
// happens to carry the same number.
struct Selection {
  enum class Kind { report, archive };
  Kind kind = Kind::report;
  qint64 reportID = 0;
  QString archiveID;

  static Selection ofReport(qint64 id) { return {Kind::report, id, {}}; }
  static Selection ofArchive(const UnifiedDocument &document) {
    return {Kind::archive, 0, document.id()};
  }
  bool operator==(const Selection &) const = default;
};

// The store's reports, or those of one vehicle, in the store's order.
QList<DamageManagementItem> pageDamages(const QList<DamageManagementItem> &damages,
                                        std::optional<qint64> vehicleID);

// Archive entries of source "damage_photo" and origin "vehicle_document" (of the vehicle, when
// one is given), newest first by document date, else creation date, compared as text; equal
// keys keep the answer's order.
QList<UnifiedDocument> archiveDamageDocuments(const QList<UnifiedDocument> &documents,
                                              std::optional<qint64> vehicleID);

// An archived damage document in the form of a report, for the full page.
DamageManagementItem archiveDamageItem(const UnifiedDocument &document);

// The entry a selection names; none when it names nothing that is listed.
std::optional<DamageManagementItem> selectedDamage(const Selection &selection,
                                                   const QList<DamageManagementItem> &pageReports,
                                                   const QList<UnifiedDocument> &archiveDocuments);
std::optional<UnifiedDocument>
selectedArchiveDocument(const Selection &selection, const QList<UnifiedDocument> &archiveDocuments);

std::optional<Vehicle> vehicleByID(const QList<Vehicle> &vehicles, std::optional<qint64> id);
// The workshop whose name equals the vehicle's trimmed `authorizedWorkshop`, ignoring case.
std::optional<Workshop> workshopOf(const std::optional<Vehicle> &vehicle,
                                   const QList<Workshop> &workshops);
// The workshop's trimmed e-mail address; none when empty.
std::optional<QString> workshopEmail(const std::optional<Workshop> &workshop);

// The complete vehicle list to send when `workshop` takes the damaged vehicle on: the vehicles
// it already serves and the damaged one.
QSet<qint64> assignmentVehicleIDs(const Workshop &workshop, const QList<Vehicle> &vehicles,
                                  qint64 damagedVehicleID);

// "1 Meldung" / "<n> Meldungen"; "1 Dokument" / "<n> Dokumente".
QString reportCountText(qsizetype count);
QString documentCountText(qsizetype count);

// The prepared e-mail to the workshop, and its subject.
QString workshopMessage(const DamageManagementItem &damage,
                        const std::optional<Workshop> &workshop);
QString workshopMailSubject(const DamageManagementItem &damage);

// The archive mail.
QString archiveMailBody(const UnifiedDocument &document);
QString archiveMailSubject(const UnifiedDocument &document);
QString archiveFileExtension(const std::optional<QString> &mimeType, const QString &fileName);
// "png" when the answer's content type names png, else "jpg".
QString reportPhotoExtension(const QByteArray &contentType);

// "Archivdatum 2024-05-01" or "Datum unbekannt" (card); "2024-05-01" or "Datum unbekannt"
// (facts).
QString archiveDateText(const UnifiedDocument &document);
QString archivedOnText(const UnifiedDocument &document);

// The four states of the service's analysis.
enum class AnalysisState { estimate, running, failed, none };
AnalysisState analysisState(const std::optional<QString> &status, std::optional<qint64> min,
                            std::optional<qint64> max);
// "1.200 € – 1.800 €" in the given locale's grouping.
QString estimateRangeText(qint64 min, qint64 max, const QLocale &locale = QLocale());

// The assignment sheet's order: favourites first, then by name ignoring case; stable.
QList<Workshop> sortedWorkshops(QList<Workshop> workshops);
// City and e-mail joined with " · "; none when both are missing.
std::optional<QString> workshopDetailLine(const Workshop &workshop);

} // namespace damagepage
