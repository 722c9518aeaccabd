#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <expected>
#include <optional>

// The largest document or receipt the service takes: 15 × 1024 × 1024 bytes.
inline constexpr qint64 kMaxDocumentBytes = 15 * 1024 * 1024;

// The media type of a document by its lower-cased extension; none for any other.
std::optional<QString> documentMimeType(const QString &fileName);

// A chosen document file.
struct VehicleDocumentSelectedFile {
  QUuid id;
  QByteArray data;
  QString fileName;
  QString mimeType;
};

// A picked path checked as the upload form checks it: the size from the file system first,
// so a huge file is refused unread; then the type, then the content. The German refusal.
std::expected<VehicleDocumentSelectedFile, QString> readVehicleDocumentFile(const QString &path);

// A file picked in the upload router: any extension the panel admits, the media type by it
// ("application/octet-stream" for an unknown one). The size comes from the file system before
// the file is read, so a file over 15 MB is refused unread.
struct RouterPickedFile {
  QByteArray data;
  QString fileName;
  QString mimeType;
};
std::expected<RouterPickedFile, QString> readRouterFile(const QString &path);

// What the upload form hands to its save.
struct VehicleDocumentUploadInput {
  VehicleDocumentCategory category = VehicleDocumentCategory::other;
  QString title;
  std::optional<QDate> documentDate;
  std::optional<QDate> validUntil;
  QByteArray data;
  QString fileName;
  QString mimeType;
};

// What a document analysis came to: the service's reading, or the text to show.
struct VehicleDocumentAnalysisOutcome {
  std::optional<VehicleDocumentAnalysis> completed;
  QString failed;

  static VehicleDocumentAnalysisOutcome fromAnalysis(VehicleDocumentAnalysis analysis) {
    return {std::move(analysis), {}};
  }
  static VehicleDocumentAnalysisOutcome failure(QString message) {
    return {std::nullopt, std::move(message)};
  }
};

// The state of the upload form: the values to send, and for each value proposed by an
// analysis whether it came from the analysis and whether the user has edited it.
struct VehicleDocumentUploadState {
  std::optional<VehicleDocumentCategory> preferredCategory;
  VehicleDocumentCategory category = VehicleDocumentCategory::other;
  QString title;
  bool hasDocumentDate = false;
  QDate documentDate;
  bool hasValidUntil = false;
  QDate validUntil;
  std::optional<VehicleDocumentSelectedFile> selectedFile;
  bool isSaving = false;
  bool didFailSave = false;
  std::optional<QString> fileErrorMessage;
  bool isAnalyzing = false;
  std::optional<VehicleDocumentAnalysis> analysis;
  std::optional<QString> analysisErrorMessage;
  bool showsManualFields = false;
  bool categoryEditedByUser = false;
  bool titleEditedByUser = false;
  bool documentDateEditedByUser = false;
  bool validUntilEditedByUser = false;
  bool categoryFromAI = false;
  bool titleFromAI = false;
  bool documentDateFromAI = false;
  bool validUntilFromAI = false;

  explicit VehicleDocumentUploadState(QDate today = {}) : documentDate(today), validUntil(today) {}

  // Trimmed title of 1 to 200 user-perceived characters.
  bool isTitleValid() const;
  bool titleTooLong() const;
  bool canSave() const;
  std::optional<QString> visibleErrorMessage(const std::optional<QString> &saveErrorMessage) const;
  // "PDF · 1,2 MB".
  QString fileSummaryText() const;

  void applyPreferredCategory();
  // A chosen file (or the refusal of one).
  void fileChosen(std::expected<VehicleDocumentSelectedFile, QString> outcome);
  void removeFile();
  // The file to analyse, when an analysis may start now; marks the analysis as running.
  std::optional<VehicleDocumentSelectedFile> startAnalysis();
  void applyAnalysisOutcome(const QUuid &fileID, const VehicleDocumentAnalysisOutcome &outcome,
                            const QTimeZone &zone = QTimeZone::systemTimeZone());
  void applyAnalysis(const VehicleDocumentAnalysis &analysis,
                     const QTimeZone &zone = QTimeZone::systemTimeZone());

  // The user's edits; a write that changes nothing is ignored. Switching a date on is no edit
  // of its day: an analysis still fills that in.
  void setCategory(VehicleDocumentCategory value);
  void setTitle(const QString &value);
  void setHasDocumentDate(bool value);
  void setDocumentDate(QDate value);
  void setHasValidUntil(bool value);
  void setValidUntil(QDate value);

  // The input of a save, once a save may start; marks the save as running.
  std::optional<VehicleDocumentUploadInput> startSave();
  void saveFinished(bool stored);
};

// The review of the analysis card.
namespace documentreview {
// Whether the card lists recognised vehicle data (document type, issuer, plate, VIN).
bool hasRecognizedVehicleData(const VehicleDocumentAnalysis &analysis);
// The recognised rows: label and trimmed value.
QList<std::pair<QString, QString>> recognizedRows(const VehicleDocumentAnalysis &analysis);
// The warnings listed; under "mismatch" the one that only repeats the verdict is left out.
QStringList visibleAnalysisWarnings(const VehicleDocumentAnalysis &analysis);

enum class MatchTone { confirmed, check, unconfirmed };
struct VehicleMatchVerdict {
  MatchTone tone = MatchTone::unconfirmed;
  QString title;
  QString symbol;
  QStringList lines;
};
VehicleMatchVerdict vehicleMatch(const VehicleDocumentAnalysis &analysis, const Vehicle &vehicle);
} // namespace documentreview
