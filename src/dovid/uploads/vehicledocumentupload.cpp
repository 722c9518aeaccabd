/*
 * Reads a picked file into memory under a size limit and keeps the state of the upload form apart
 * from its widgets. A file enters through fileChosen; an analysis runs from startAnalysis to
 * applyAnalysisOutcome and a save from startSave to saveFinished, and isAnalyzing and isSaving
 * keep the two from overlapping. Suggestions of an analysis land in the same fields the user
 * edits, so the FromAI and EditedByUser flags decide which value wins. The functions in
 * documentreview turn a finished analysis into rows, warnings and a verdict without touching the
 * state.
 */
#include "dovid/uploads/vehicledocumentupload.h"

#include "dovid/common/texthelpers.h"
#include "dovid/uploads/vehicledocumentitems.h"
#include "platform/filesummary.h"
#include "platform/usertext.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> documentMimeType(const QString &fileName) {
  // The suffix is what follows the last dot: "Scan.PDF" gives "pdf", "a.pdf.txt" gives "txt". The
  // content plays no part.
  const QString extension = QFileInfo(fileName).suffix().toLower();
  if (extension == QLatin1String("pdf")) return QStringLiteral("application/pdf");
  if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
    return QStringLiteral("image/jpeg");
  if (extension == QLatin1String("png")) return QStringLiteral("image/png");
  return std::nullopt;
}

std::expected<VehicleDocumentSelectedFile, QString> readVehicleDocumentFile(const QString &path) {
  const QString unreadable = QStringLiteral("Die ausgewählte Datei konnte nicht gelesen werden.");
  const QFileInfo info(path);
  // A directory exists too, so isFile is what keeps it out.
  if (!info.exists() || !info.isFile()) return std::unexpected(unreadable);
  const qint64 size = info.size();
  if (size < 1) return std::unexpected(QStringLiteral("Die ausgewählte Datei ist leer."));
  // Exactly 15,728,640 bytes still pass; one byte more is refused.
  if (size > kMaxDocumentBytes)
    return std::unexpected(QStringLiteral("Das Dokument darf höchstens 15 MB groß sein."));
  const std::optional<QString> mimeType = documentMimeType(info.fileName());
  if (!mimeType)
    return std::unexpected(QStringLiteral("Erlaubt sind nur PDF-, JPEG- und PNG-Dateien."));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected(unreadable);
  // One byte more than allowed is enough to tell a file that grew since its size was read.
  const QByteArray data = file.read(kMaxDocumentBytes + 1);
  // A failed read can also return no bytes, so the error is tested before the emptiness; otherwise
  // it would be reported as an empty file.
  if (file.error() != QFileDevice::NoError) return std::unexpected(unreadable);
  if (data.isEmpty() || data.size() > kMaxDocumentBytes)
    return std::unexpected(
        QStringLiteral("Das Dokument darf nicht leer und höchstens 15 MB groß sein."));
  // Each reading gets a new id, even for the same path, so a late analysis can be matched to the
  // very selection it was started for.
  return VehicleDocumentSelectedFile{QUuid::createUuid(), data, info.fileName(), *mimeType};
}

std::expected<RouterPickedFile, QString> readRouterFile(const QString &path) {
  const QString unreadable = QStringLiteral("Die ausgewählte Datei konnte nicht gelesen werden.");
  const QString badSize =
      QStringLiteral("Die Datei darf nicht leer und höchstens 15 MB groß sein.");
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return std::unexpected(unreadable);
  if (info.size() < 1 || info.size() > kMaxDocumentBytes) return std::unexpected(badSize);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected(unreadable);
  const QByteArray data = file.read(kMaxDocumentBytes + 1);
  if (file.error() != QFileDevice::NoError) return std::unexpected(unreadable);
  if (data.isEmpty() || data.size() > kMaxDocumentBytes) return std::unexpected(badSize);
  return RouterPickedFile{
      data, info.fileName(),
      documentMimeType(info.fileName()).value_or(QStringLiteral("application/octet-stream"))};
}

bool VehicleDocumentUploadState::isTitleValid() const {
  const QString trimmed = title.trimmed();
  return !trimmed.isEmpty() && platform::graphemeCount(trimmed) <= 200;
}

bool VehicleDocumentUploadState::titleTooLong() const {
  return platform::graphemeCount(title.trimmed()) > 200;
}

// startSave tests the same conditions again. A date text the field refuses is unknown here; the
// view checks that itself.
bool VehicleDocumentUploadState::canSave() const {
  return isTitleValid() && selectedFile && !isSaving && !isAnalyzing;
}

std::optional<QString> VehicleDocumentUploadState::visibleErrorMessage(
    const std::optional<QString> &saveErrorMessage) const {
  // A file refusal covers a failed save. Only startSave clears didFailSave, so the save text
  // returns once a valid file has removed the refusal.
  if (fileErrorMessage) return fileErrorMessage;
  if (didFailSave)
    return saveErrorMessage && !saveErrorMessage->isEmpty()
               ? *saveErrorMessage
               : QStringLiteral("Das Dokument konnte nicht gespeichert werden.");
  return std::nullopt;
}

QString VehicleDocumentUploadState::fileSummaryText() const {
  if (!selectedFile) return {};
  return platform::fileSummaryText(selectedFile->mimeType, selectedFile->data.size());
}

// Neither flag is set here. A preset category other than "other" therefore withstands an analysis,
// because applyAnalysis replaces only "other" or an earlier suggestion.
void VehicleDocumentUploadState::applyPreferredCategory() {
  if (preferredCategory && !categoryEditedByUser) category = *preferredCategory;
}

void VehicleDocumentUploadState::fileChosen(
    std::expected<VehicleDocumentSelectedFile, QString> outcome) {
  // A refused pick leaves the file chosen before, and its analysis, in place.
  if (!outcome) {
    fileErrorMessage = outcome.error();
    return;
  }
  selectedFile = std::move(*outcome);
  fileErrorMessage.reset();
  // The analysis described the former file. Values it already put into the form stay, still marked
  // as suggestions, so the next analysis may replace them.
  analysis.reset();
  analysisErrorMessage.reset();
}

void VehicleDocumentUploadState::removeFile() {
  selectedFile.reset();
  analysis.reset();
  analysisErrorMessage.reset();
}

std::optional<VehicleDocumentSelectedFile> VehicleDocumentUploadState::startAnalysis() {
  if (!selectedFile || isAnalyzing || isSaving) return std::nullopt;
  isAnalyzing = true;
  analysisErrorMessage.reset();
  return selectedFile;
}

void VehicleDocumentUploadState::applyAnalysisOutcome(const QUuid &fileID,
                                                      const VehicleDocumentAnalysisOutcome &outcome,
                                                      const QTimeZone &zone) {
  // Cleared before the id is compared, so that an answer for a file no longer selected still
  // unlocks the form while its content is dropped.
  isAnalyzing = false;
  if (!selectedFile || selectedFile->id != fileID) return;
  if (!outcome.completed) {
    analysisErrorMessage = outcome.failed;
    return;
  }
  applyAnalysis(*outcome.completed, zone);
  // Opens the manual fields when the merge still left no title that can be saved; it does not
  // close fields that are already open.
  if (!isTitleValid()) showsManualFields = true;
}

void VehicleDocumentUploadState::applyAnalysis(const VehicleDocumentAnalysis &result,
                                               const QTimeZone &zone) {
  analysis = result;
  analysisErrorMessage.reset();
  // A suggestion replaces only "other" or an earlier suggestion, and not once the user has chosen.
  // The fields are written directly because setCategory would record a user edit.
  if (!categoryEditedByUser && (category == VehicleDocumentCategory::other || categoryFromAI) &&
      result.category) {
    const std::optional<VehicleDocumentCategory> suggested =
        vehicledocumentcategory::fromRawValue(*result.category);
    if (suggested && *suggested != VehicleDocumentCategory::other) {
      category = *suggested;
      categoryFromAI = true;
    }
  }
  const QString suggestedTitle = result.title ? result.title->trimmed() : QString();
  // An empty title is filled even after the user cleared it. titleEditedByUser then stays set, so
  // a second analysis leaves that title alone.
  if (!suggestedTitle.isEmpty() &&
      (title.trimmed().isEmpty() || (titleFromAI && !titleEditedByUser))) {
    title = platform::leadingGraphemes(suggestedTitle, 200);
    titleFromAI = true;
  }
  // The day is taken in the given zone: 22:30 UTC on 30 June is 1 July two hours further east.
  // Missing or unreadable text leaves the date and its switch as they were.
  const auto dayOf = [&zone](const std::optional<QString> &text) -> std::optional<QDate> {
    if (!text) return std::nullopt;
    const std::optional<QDateTime> moment = parseDocumentDate(*text, zone);
    if (!moment) return std::nullopt;
    return moment->toTimeZone(zone).date();
  };
  if (!documentDateEditedByUser) {
    if (const std::optional<QDate> day = dayOf(result.documentDate)) {
      documentDate = *day;
      hasDocumentDate = true;
      documentDateFromAI = true;
    }
  }
  if (!validUntilEditedByUser) {
    if (const std::optional<QDate> day = dayOf(result.validUntil)) {
      validUntil = *day;
      hasValidUntil = true;
      validUntilFromAI = true;
    }
  }
}

void VehicleDocumentUploadState::setCategory(VehicleDocumentCategory value) {
  // Choosing the suggested category again thus keeps its mark and leaves it open to the next
  // analysis.
  if (value == category) return;
  category = value;
  categoryEditedByUser = true;
  categoryFromAI = false;
}

void VehicleDocumentUploadState::setTitle(const QString &value) {
  if (value == title) return;
  title = value;
  titleEditedByUser = true;
  titleFromAI = false;
}

void VehicleDocumentUploadState::setHasDocumentDate(bool value) {
  if (value == hasDocumentDate) return;
  hasDocumentDate = value;
  // Either way the switch is now the user's choice, so the mark goes. Off and on again does not
  // clear the edited flag, and an analysis then leaves the day alone.
  documentDateFromAI = false;
  // Switched on, the box shows a day nobody chose yet, which an analysis may still fill in;
  // switched off, it stays off.
  if (!value) documentDateEditedByUser = true;
}

void VehicleDocumentUploadState::setDocumentDate(QDate value) {
  if (value == documentDate) return;
  documentDate = value;
  documentDateEditedByUser = true;
  documentDateFromAI = false;
}

void VehicleDocumentUploadState::setHasValidUntil(bool value) {
  if (value == hasValidUntil) return;
  hasValidUntil = value;
  validUntilFromAI = false;
  // Switched on, the box shows a day nobody chose yet, which an analysis may still fill in;
  // switched off, it stays off.
  if (!value) validUntilEditedByUser = true;
}

void VehicleDocumentUploadState::setValidUntil(QDate value) {
  if (value == validUntil) return;
  validUntil = value;
  validUntilEditedByUser = true;
  validUntilFromAI = false;
}

std::optional<VehicleDocumentUploadInput> VehicleDocumentUploadState::startSave() {
  if (!isTitleValid() || !selectedFile || isSaving || isAnalyzing) return std::nullopt;
  // Stays set until saveFinished; until then no further save or analysis can start.
  isSaving = true;
  didFailSave = false;
  fileErrorMessage.reset();
  VehicleDocumentUploadInput input;
  input.category = category;
  input.title = title.trimmed();
  // The state keeps a day even while its switch is off, so the switch decides whether it is sent.
  if (hasDocumentDate) input.documentDate = documentDate;
  if (hasValidUntil) input.validUntil = validUntil;
  input.data = selectedFile->data;
  input.fileName = selectedFile->fileName;
  input.mimeType = selectedFile->mimeType;
  return input;
}

void VehicleDocumentUploadState::saveFinished(bool stored) {
  isSaving = false;
  if (!stored) didFailSave = true;
}

namespace documentreview {

QList<std::pair<QString, QString>> recognizedRows(const VehicleDocumentAnalysis &analysis) {
  QList<std::pair<QString, QString>> rows;
  // The view compares the labels "Kennzeichen" and "FIN" to pick their font, so a new wording here
  // must be carried over there.
  const std::pair<QString, std::optional<QString>> candidates[] = {
      {QStringLiteral("Dokumentart"), analysis.documentType},
      {QStringLiteral("Aussteller"), analysis.issuer},
      {QStringLiteral("Kennzeichen"), analysis.vehicleRegistration},
      {QStringLiteral("FIN"), analysis.vin}};
  for (const auto &[label, value] : candidates)
    if (const std::optional<QString> shown = trimmedNonEmpty(value)) rows.append({label, *shown});
  return rows;
}

bool hasRecognizedVehicleData(const VehicleDocumentAnalysis &analysis) {
  return !recognizedRows(analysis).isEmpty();
}

QStringList visibleAnalysisWarnings(const VehicleDocumentAnalysis &analysis) {
  if (analysis.vehicleMatch != QLatin1String("mismatch")) return analysis.warnings;
  // Compared as a whole text after trimming, so a warning with any other wording stays in the
  // list.
  const QString repeated = QStringLiteral(
      "Das im Dokument erkannte Kennzeichen stimmt nicht mit dem ausgewählten Fahrzeug überein.");
  QStringList shown;
  for (const QString &warning : analysis.warnings)
    if (warning.trimmed() != repeated) shown << warning;
  return shown;
}

// The verdict rests on the analysis's own vehicleMatch text; no plates are compared here. The
// vehicle only supplies a line for the mismatch case, and any value other than the two tested
// counts as unconfirmed.
VehicleMatchVerdict vehicleMatch(const VehicleDocumentAnalysis &analysis, const Vehicle &vehicle) {
  const std::optional<QString> plate = trimmedNonEmpty(analysis.vehicleRegistration);
  if (analysis.vehicleMatch == QLatin1String("match")) {
    return {
        MatchTone::confirmed,
        QStringLiteral("Fahrzeugzuordnung bestätigt"),
        QStringLiteral("checkmark.circle.fill"),
        {plate ? QStringLiteral("Kennzeichen ") + *plate +
                     QStringLiteral(" stimmt mit dem ausgewählten Fahrzeug überein.")
               : QStringLiteral("Das Kennzeichen stimmt mit dem ausgewählten Fahrzeug überein.")}};
  }
  if (analysis.vehicleMatch == QLatin1String("mismatch")) {
    QStringList lines{
        QStringLiteral("Das erkannte Kennzeichen gehört nicht zum ausgewählten Fahrzeug.")};
    if (plate) lines << QStringLiteral("Erkanntes Kennzeichen: ") + *plate;
    // Blank parts are left out so that a vehicle with only a name gets no dangling separator; with
    // both blank the whole line is dropped.
    QStringList chosen;
    for (const QString &part : {vehicle.name.trimmed(), vehicle.licensePlate.trimmed()})
      if (!part.isEmpty()) chosen << part;
    if (!chosen.isEmpty())
      lines << QStringLiteral("Ausgewähltes Fahrzeug: ") + chosen.join(QStringLiteral(" · "));
    return {MatchTone::check, QStringLiteral("Fahrzeugzuordnung prüfen"),
            QStringLiteral("exclamationmark.triangle.fill"), lines};
  }
  return {MatchTone::unconfirmed,
          QStringLiteral("Fahrzeugzuordnung nicht bestätigt"),
          QStringLiteral("info.circle"),
          {QStringLiteral("Im Dokument wurde kein Kennzeichen eindeutig erkannt.")}};
}

} // namespace documentreview
