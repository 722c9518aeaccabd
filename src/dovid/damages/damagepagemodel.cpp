/*
 * Holds the page's rules as functions without state: which reports and documents appear, what a
 * selection points to, which workshop belongs to a vehicle, and how mails, dates and estimates are
 * worded. Archived documents are turned into damage items, so the same detail page can draw both
 * kinds. Lookups return nullopt when nothing matches. Vehicles and workshops are linked by the
 * workshop's name, not by an id. Optional texts mostly pass through one trimming helper, so a
 * missing text and one of spaces are treated alike.
 */
#include "dovid/damages/damagepagemodel.h"

#include "dovid/tripdata/trip.h"
#include "platform/serverdate.h"

#include <QCollator>
#include <QTimeZone>
#include <algorithm>

namespace damagepage {
namespace {

// Folds a missing text and a blank one into the same empty string, so callers need a single
// isEmpty() check.
QString trimmedOrEmpty(const std::optional<QString> &text) {
  return text ? text->trimmed() : QString();
}

// Cuts a time stamp that begins with a year-first date down to the date: "2024-05-01T08:15:00"
// becomes "2024-05-01". Shorter text comes back unchanged.
QString firstTen(const QString &text) {
  return text.left(10);
}

const QString kDash = QStringLiteral(" – ");

} // namespace

// Without a vehicle the whole list is returned; the order is kept in both cases.
QList<DamageManagementItem> pageDamages(const QList<DamageManagementItem> &damages,
                                        std::optional<qint64> vehicleID) {
  if (!vehicleID) return damages;
  QList<DamageManagementItem> result;
  for (const auto &damage : damages)
    if (damage.vehicleID == *vehicleID) result.append(damage);
  return result;
}

QList<UnifiedDocument> archiveDamageDocuments(const QList<UnifiedDocument> &documents,
                                              std::optional<qint64> vehicleID) {
  QList<UnifiedDocument> result;
  for (const auto &document : documents) {
    // Both conditions must hold: a damage photo that does not come from the vehicle documents is
    // skipped too.
    if (document.source != DocArchiveSource::damagePhoto ||
        document.origin != DocDocumentOrigin::vehicleDocument)
      continue;
    // With a filter set, a document that has no vehicle is dropped, since an empty optional never
    // equals a set one. Without a filter it is kept.
    if (vehicleID && document.vehicleID != vehicleID) continue;
    result.append(document);
  }
  // Newest first, compared as text, which matches the order in time only for year-first dates. A
  // bare "2024-05-01" sorts after "2024-05-01T08:15:00", because the longer text with the same
  // beginning counts as greater. Equal keys keep their incoming order.
  const auto key = [](const UnifiedDocument &d) { return d.documentDate.value_or(d.createdAt); };
  std::stable_sort(result.begin(), result.end(),
                   [&](const auto &a, const auto &b) { return key(a) > key(b); });
  return result;
}

DamageManagementItem archiveDamageItem(const UnifiedDocument &document) {
  DamageManagementItem item;
  item.id = document.recordID;
  item.damageType = QStringLiteral("exterior");
  item.photoPath = QStringLiteral("archive://") + QString::number(document.recordID);
  item.status = QStringLiteral("closed");
  item.aiAnalysisStatus = document.aiAnalysisStatus;
  item.aiEstimateMin = document.aiEstimateMin;
  item.aiEstimateMax = document.aiEstimateMax;
  item.aiEstimateSummary = document.aiEstimateSummary;
  item.aiEstimatedAt = document.aiEstimatedAt;
  item.createdAt = document.createdAt;
  item.updatedAt = document.createdAt;
  item.vehicleID = document.vehicleID.value_or(0);
  item.vehicleName = document.vehicleName.value_or(QString());
  item.licensePlate = document.licensePlate.value_or(QString());
  return item;
}

std::optional<UnifiedDocument>
selectedArchiveDocument(const Selection &selection,
                        const QList<UnifiedDocument> &archiveDocuments) {
  // The comparison below uses document.id(), not the recordID that archiveDamageItem puts into the
  // item's id.
  if (selection.kind != Selection::Kind::archive) return std::nullopt;
  for (const auto &document : archiveDocuments)
    if (document.id() == selection.archiveID) return document;
  return std::nullopt;
}

// The selection's kind decides which list is searched, so a report and an archived document with
// the same number are not confused. The result is a copy, and nullopt once the selected entry has
// left its list.
std::optional<DamageManagementItem> selectedDamage(const Selection &selection,
                                                   const QList<DamageManagementItem> &pageReports,
                                                   const QList<UnifiedDocument> &archiveDocuments) {
  if (selection.kind == Selection::Kind::archive) {
    if (auto document = selectedArchiveDocument(selection, archiveDocuments))
      return archiveDamageItem(*document);
    return std::nullopt;
  }
  for (const auto &damage : pageReports)
    if (damage.id == selection.reportID) return damage;
  return std::nullopt;
}

std::optional<Vehicle> vehicleByID(const QList<Vehicle> &vehicles, std::optional<qint64> id) {
  if (!id) return std::nullopt;
  for (const auto &vehicle : vehicles)
    if (vehicle.id == *id) return vehicle;
  return std::nullopt;
}

// The first workshop whose name equals the vehicle's trimmed entry wins, ignoring case. A blank
// entry ends the search early, so it cannot match a workshop without a name.
std::optional<Workshop> workshopOf(const std::optional<Vehicle> &vehicle,
                                   const QList<Workshop> &workshops) {
  if (!vehicle) return std::nullopt;
  const QString name = trimmedOrEmpty(vehicle->authorizedWorkshop);
  if (name.isEmpty()) return std::nullopt;
  for (const auto &workshop : workshops)
    if (workshop.name.compare(name, Qt::CaseInsensitive) == 0) return workshop;
  return std::nullopt;
}

std::optional<QString> workshopEmail(const std::optional<Workshop> &workshop) {
  if (!workshop) return std::nullopt;
  const QString address = trimmedOrEmpty(workshop->email);
  if (address.isEmpty()) return std::nullopt;
  return address;
}

// Collects the vehicles that already carry this workshop's name and adds the damaged one. If
// vehicles 3 and 7 carry it and 9 is damaged, the result is 3, 7 and 9; a damaged vehicle that is
// already assigned appears once, as this is a set.
QSet<qint64> assignmentVehicleIDs(const Workshop &workshop, const QList<Vehicle> &vehicles,
                                  qint64 damagedVehicleID) {
  const QString name = workshop.name.trimmed();
  QSet<qint64> ids;
  for (const auto &vehicle : vehicles)
    if (trimmedOrEmpty(vehicle.authorizedWorkshop).compare(name, Qt::CaseInsensitive) == 0)
      ids.insert(vehicle.id);
  ids.insert(damagedVehicleID);
  return ids;
}

// Only 1 takes the singular, so zero gives "0 Meldungen".
QString reportCountText(qsizetype count) {
  return count == 1 ? QStringLiteral("1 Meldung") : QStringLiteral("%1 Meldungen").arg(count);
}

QString documentCountText(qsizetype count) {
  return count == 1 ? QStringLiteral("1 Dokument") : QStringLiteral("%1 Dokumente").arg(count);
}

// Builds the message as a list of lines in which an empty string stands for a blank line.
// Description and analysis bring their own leading blank line, so leaving them out leaves no gap.
QString workshopMessage(const DamageManagementItem &damage,
                        const std::optional<Workshop> &workshop) {
  const QString contact = workshop ? trimmedOrEmpty(workshop->contactPerson) : QString();
  QStringList lines;
  lines << (contact.isEmpty() ? QStringLiteral("Guten Tag,")
                              : QStringLiteral("Guten Tag ") + contact + QLatin1Char(','));
  lines << QString() << QStringLiteral("bei folgendem Fahrzeug wurde ein Schaden gemeldet:")
        << QString();
  lines << damage.vehicleName + kDash + damage.licensePlate;
  lines << QStringLiteral("Schaden: ") + damage.kindText();
  lines << QStringLiteral("Datum: ") + formatServerDateTime(damage.createdAt);
  if (const auto description = damage.trimmedDescription())
    lines << QString() << QStringLiteral("Schadenbeschreibung:") << *description;
  const QString summary = trimmedOrEmpty(damage.aiEstimateSummary);
  // The summary appears only for a completed analysis with text, and the note that it is
  // non-binding comes and goes with it.
  if (damage.aiAnalysisStatus == QLatin1String("completed") && !summary.isEmpty())
    lines << QString() << QStringLiteral("Automatische Schadenanalyse:") << summary << QString()
          << QStringLiteral("Hinweis: Die automatische Schadenanalyse dient als unverbindliche "
                            "Vorabeinschätzung.");
  lines << QString()
        << QStringLiteral("Bitte prüfen Sie den Schaden und teilen Sie uns einen möglichen "
                          "Werkstatttermin sowie die voraussichtlichen Reparaturkosten mit.")
        << QString() << QStringLiteral("Vielen Dank.");
  return lines.join(QLatin1Char('\n'));
}

QString workshopMailSubject(const DamageManagementItem &damage) {
  return QStringLiteral("Schadenmeldung ") + damage.licensePlate + kDash + damage.kindText();
}

QString archiveMailBody(const UnifiedDocument &document) {
  const QString name = trimmedOrEmpty(document.vehicleName);
  const QString plate = trimmedOrEmpty(document.licensePlate);
  // Uses whatever is known of name and plate, so the dash appears only between two texts that are
  // both there.
  QString vehicleLine;
  if (!name.isEmpty() && !plate.isEmpty())
    vehicleLine = name + kDash + plate;
  else if (!name.isEmpty())
    vehicleLine = name;
  else if (!plate.isEmpty())
    vehicleLine = plate;
  else
    vehicleLine = QStringLiteral("(Fahrzeug nicht zugeordnet)");

  // The document date comes first, then the creation time, then a fixed text. Both sources are cut
  // to ten characters, so no time of day reaches the mail.
  QString date = trimmedOrEmpty(document.documentDate);
  if (date.size() > 10) date = firstTen(date);
  if (date.isEmpty()) date = firstTen(document.createdAt.trimmed());
  if (date.isEmpty()) date = QStringLiteral("Datum unbekannt");

  QStringList lines{QStringLiteral("Guten Tag,"),
                    QString(),
                    QStringLiteral("im Anhang finden Sie ein archiviertes Schadendokument zu "
                                   "folgendem Fahrzeug:"),
                    QString(),
                    vehicleLine,
                    QStringLiteral("Dokumentart: ") + document.title,
                    QStringLiteral("Archivdatum: ") + date};
  // A missing status becomes an empty string, which matches none of the cases, so the mail then
  // has no analysis section.
  const QString status = document.aiAnalysisStatus.value_or(QString());
  if (document.aiAnalysisStatus && status == QLatin1String("completed")) {
    lines << QString() << QStringLiteral("Automatische Schadenanalyse:");
    const QString summary = trimmedOrEmpty(document.aiEstimateSummary);
    if (!summary.isEmpty()) lines << summary;
  } else if (status == QLatin1String("pending") || status == QLatin1String("processing")) {
    lines << QString() << QStringLiteral("KI-Analyse läuft noch …");
  } else if (status == QLatin1String("failed")) {
    lines << QString() << QStringLiteral("KI-Analyse nicht verfügbar.");
  }
  lines << QString() << QStringLiteral("Vielen Dank.");
  return lines.join(QLatin1Char('\n'));
}

// The plate comes before the name here, the reverse of the vehicle line in the mail body.
QString archiveMailSubject(const UnifiedDocument &document) {
  const QString name = trimmedOrEmpty(document.vehicleName);
  const QString plate = trimmedOrEmpty(document.licensePlate);
  const QString head = QStringLiteral("Schadendokument ");
  if (!plate.isEmpty() && !name.isEmpty()) return head + plate + kDash + name;
  if (!plate.isEmpty()) return head + plate;
  if (!name.isEmpty()) return head + name;
  return QStringLiteral("Schadendokument Archiv");
}

// The MIME type decides before the file name: "image/png" with "scan.pdf" gives "png". Searching
// within the type also accepts one with parameters after it. If neither source is recognised, the
// result is "jpg".
QString archiveFileExtension(const std::optional<QString> &mimeType, const QString &fileName) {
  const QString type = mimeType.value_or(QString()).toLower();
  if (type.contains(QLatin1String("png"))) return QStringLiteral("png");
  if (type.contains(QLatin1String("jpeg")) || type.contains(QLatin1String("jpg")))
    return QStringLiteral("jpg");
  if (type.contains(QLatin1String("pdf"))) return QStringLiteral("pdf");
  const QString name = fileName.toLower();
  if (name.endsWith(QLatin1String(".png"))) return QStringLiteral("png");
  if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg")))
    return QStringLiteral("jpg");
  if (name.endsWith(QLatin1String(".pdf"))) return QStringLiteral("pdf");
  return QStringLiteral("jpg");
}

// Content without "png" in its type, including an empty type, is named as a JPEG.
QString reportPhotoExtension(const QByteArray &contentType) {
  return contentType.contains("png") ? QStringLiteral("png") : QStringLiteral("jpg");
}

QString archiveDateText(const UnifiedDocument &document) {
  const QString key = document.documentDate.value_or(document.createdAt).trimmed();
  if (key.isEmpty()) return QStringLiteral("Datum unbekannt");
  return QStringLiteral("Archivdatum ") + firstTen(key);
}

// A blank document date falls back to the creation time, and the fixed text remains for when both
// are blank.
QString archivedOnText(const UnifiedDocument &document) {
  const QString date = trimmedOrEmpty(document.documentDate);
  if (!date.isEmpty()) return firstTen(date);
  const QString created = document.createdAt.trimmed();
  if (!created.isEmpty()) return firstTen(created);
  return QStringLiteral("Datum unbekannt");
}

// An estimate needs the completed status and both bounds. Completed with a minimum of 300 but no
// maximum gives `none`. The bounds are tested for presence, so a minimum of 0 counts.
AnalysisState analysisState(const std::optional<QString> &status, std::optional<qint64> min,
                            std::optional<qint64> max) {
  if (!status) return AnalysisState::none;
  if (*status == QLatin1String("completed") && min && max) return AnalysisState::estimate;
  if (*status == QLatin1String("pending") || *status == QLatin1String("processing"))
    return AnalysisState::running;
  if (*status == QLatin1String("failed")) return AnalysisState::failed;
  return AnalysisState::none;
}

// The locale sets the digit grouping: in German, 1200 and 3500 give "1.200 € – 3.500 €". The
// bounds are printed in the order given.
QString estimateRangeText(qint64 min, qint64 max, const QLocale &locale) {
  return locale.toString(min) + QStringLiteral(" € – ") + locale.toString(max) +
         QStringLiteral(" €");
}

// Takes its own copy, so the caller's list keeps its order. Favourites come first, and within each
// group the names follow the collator without regard to case; a favourite "Zander" therefore
// stands before a plain "Adler". Workshops that compare equal stay in their incoming order.
QList<Workshop> sortedWorkshops(QList<Workshop> workshops) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(workshops.begin(), workshops.end(), [&](const Workshop &a, const Workshop &b) {
    if (a.isFavorite != b.isFavorite) return a.isFavorite > b.isFavorite;
    return collator.compare(a.name, b.name) < 0;
  });
  return workshops;
}

// City first, then e-mail. Blank parts are skipped before joining, so a workshop with only a city
// gives just that city without a separator, and one with neither gives nullopt.
std::optional<QString> workshopDetailLine(const Workshop &workshop) {
  QStringList parts;
  for (const auto &part : {workshop.city, workshop.email}) {
    const QString text = trimmedOrEmpty(part);
    if (!text.isEmpty()) parts << text;
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" · "));
}

} // namespace damagepage
