// The file operations of the vehicle store: documents, inspection reports, energy receipts,
// downloads and deletions. They report into the document state unless noted otherwise.
#include "dovid/vehicledata/storeanswers.h"
#include "dovid/vehicledata/storerequests.h"
#include "dovid/vehicledata/storetexts.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/httpexchange.h"
#include "platform/serverdate.h"
#include "platform/usertext.h"

#include <QJsonValue>
#include <QPointer>
#include <QTimeZone>

using namespace std::chrono_literals;
using namespace vehicledata::requests;
namespace texts = vehicledata::texts;
using vehicledata::answers::compactJson;
using vehicledata::answers::confirmedAnswer;
using vehicledata::answers::decodedAnswer;
using vehicledata::answers::failureText;
using vehicledata::answers::unexpectedAnswer;

namespace {

// An absent text, an empty one and one of nothing but white space all count as blank.
bool isBlank(const std::optional<QString> &text) {
  return !text || text->trimmed().isEmpty();
}

// Unlike isBlank, this keeps an empty text as an empty JSON string; only an absent value turns
// into null.
QJsonValue orNull(const std::optional<QString> &value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// An amount as the JSON number the service reads. JSON writes a double by its shortest
// round-trip digits, which are the amount's own only when the double reads back as the very
// same amount; beyond about 15 significant digits it may not, and then there is no value.
std::optional<QJsonValue> exactJsonNumber(const platform::Decimal &value) {
  // With scale 0 the units are the amount itself, so neither the double nor the round-trip test
  // below is needed.
  if (value.scale() == 0) return QJsonValue(value.units());
  const QJsonValue number(value.toDouble());
  // 12.34 passes, because its double prints as 12.34 again. 1234567890123456.789 does not: doubles
  // of that size lie 0.25 apart, so it would be written as 1234567890123456.8 and read back as a
  // different amount.
  if (platform::Decimal::fromJsonNumber(number) != value) return std::nullopt;
  return number;
}

// As above, and null when there is no amount.
std::optional<QJsonValue> numberOrNull(const std::optional<platform::Decimal> &value) {
  // The two kinds of nothing must stay apart: a JSON null means that no amount was given and may
  // be sent, while std::nullopt means that an amount was given but cannot be written exactly.
  if (!value) return QJsonValue(QJsonValue::Null);
  return exactJsonNumber(*value);
}

} // namespace

// ---- Deletions --------------------------------------------------------------------------

QCoro::Task<bool> VehicleStore::deleteDocumentFile(QString path, QString failureMessage,
                                                   std::optional<qint64> reloadDocumentsOf,
                                                   std::optional<qint64> reloadHistoryOf,
                                                   bool clearMessageAfterReload) {
  // The shared path of the deletions that report into the document state. The callers differ in
  // the path, the German failure text, the lists to reload and whether a message left by the
  // reload is kept.
  Operation remove = operation(kDelete, path, 20s, &VehicleStore::setDocumentError,
                               &VehicleStore::holdDocumentProcessing);
  const Sent sent = co_await run(std::move(remove));
  // Without an answer, either run refused the request and has already reported why, or the store
  // was destroyed while waiting. In the second case touching a member would be invalid, so the
  // method leaves at once.
  if (!sent.answer) co_return false;
  if (!sent.answer->isSuccess()) {
    setDocumentError(failureText(*sent.answer, failureMessage));
    co_return false;
  }
  // A reload happens only for the IDs that were passed in; with both empty, reloadAfter has
  // nothing to wait for and the lists stay as they are.
  Reload reload;
  reload.documentsOf = reloadDocumentsOf;
  reload.serviceHistoryOf = reloadHistoryOf;
  // False here means that the store is gone, not that a reload failed. The file has been deleted
  // on the server all the same, so the result is still true, and no member may be used any more.
  if (!co_await reloadAfter(reload)) co_return true;
  // Drops whatever message the reload left, so that a finished deletion does not end with an error
  // on display.
  if (clearMessageAfterReload) setDocumentError(std::nullopt);
  co_return true;
}

// Reloads nothing, so after a true result the caller has to refresh whatever shows the energy
// event.
QCoro::Task<bool> VehicleStore::deleteEnergyReceipt(qint64 energyEventID) {
  return deleteDocumentFile(idPath("/api/energy-events/", energyEventID, "/receipt"),
                            QStringLiteral("Der Beleg konnte nicht gelöscht werden."), {}, {},
                            false);
}

// Reloads the document list of vehicleID afterwards. If that reload fails, the result is still
// true and the reload's message stays in the document state, so true does not imply an empty
// message.
QCoro::Task<bool> VehicleStore::deleteVehicleDocument(qint64 documentID, qint64 vehicleID) {
  return deleteDocumentFile(idPath("/api/vehicle-documents/", documentID),
                            QStringLiteral("Das Dokument konnte nicht gelöscht werden."), vehicleID,
                            {}, false);
}

// Reloads the service history of vehicleID instead of the document list and keeps a message from
// that reload.
QCoro::Task<bool> VehicleStore::deleteServiceReceipt(qint64 serviceRecordID, qint64 vehicleID) {
  return deleteDocumentFile(idPath("/api/service-records/", serviceRecordID, "/receipt"),
                            QStringLiteral("Der Werkstattbeleg konnte nicht gelöscht werden."), {},
                            vehicleID, false);
}

// Works like deleteServiceReceipt, but the last argument clears the document message once the
// history reload is done, as uploadServiceInspectionReport also does.
QCoro::Task<bool> VehicleStore::deleteServiceInspectionReport(qint64 serviceRecordID,
                                                              qint64 vehicleID) {
  return deleteDocumentFile(idPath("/api/service-records/", serviceRecordID, "/inspection-report"),
                            QStringLiteral("Der Prüfbericht konnte nicht gelöscht werden."), {},
                            vehicleID, true);
}

// Names no list to reload, so the caller has to update its view of the damage.
QCoro::Task<bool> VehicleStore::deleteDamagePhoto(qint64 damageID) {
  return deleteDocumentFile(idPath("/api/damages/", damageID, "/photo"),
                            QStringLiteral("Das Schadensfoto konnte nicht gelöscht werden."), {},
                            {}, false);
}

QCoro::Task<bool> VehicleStore::deleteExport(qint64 exportID) {
  return deleteDocumentFile(idPath("/api/exports/", exportID),
                            QStringLiteral("Der Export konnte nicht gelöscht werden."), {}, {},
                            false);
}

QCoro::Task<bool> VehicleStore::deleteLegacyInspectionReport(qint64 vehicleID) {
  // This report hangs on the vehicle, not on a service record. It therefore uses the general error
  // message and the loading flag, and a success is followed by a reload of the vehicles.
  Operation remove = operation(kDelete, vehiclePath(vehicleID, "/inspection-report"), 20s,
                               &VehicleStore::setError, &VehicleStore::holdLoading);
  const Sent sent = co_await run(std::move(remove));
  if (!sent.answer) co_return false;
  if (sent.answer->isSuccess()) {
    co_await reloadVehicles(); // its failure stays visible in errorMessage
    // The deletion succeeded whatever became of the reload. The store may also be gone by now, so
    // nothing of it is touched after the wait.
    co_return true;
  }
  setError(
      failureText(*sent.answer, QStringLiteral("Der Prüfbericht konnte nicht gelöscht werden.")));
  co_return false;
}

// ---- Vehicle documents ------------------------------------------------------------------

QCoro::Task<> VehicleStore::loadVehicleDocuments(qint64 vehicleID) {
  Operation load = operation(kGet, vehiclePath(vehicleID, "/documents"), 15s,
                             &VehicleStore::setDocumentError, &VehicleStore::holdDocumentsLoading);
  // An earlier document message stays visible while the list loads. It is replaced when the answer
  // fails and cleared only when a list has been read.
  load.clearsMessage = false;
  // The tickets settle overlapping loads. If the list of vehicle 3 is requested and then that of
  // vehicle 5, a late answer for vehicle 3 no longer holds the newest ticket and cannot overwrite
  // the list of vehicle 5.
  load.tickets = &m_documentTickets;
  const Sent sent = co_await run(std::move(load));
  // Besides a refused request and a destroyed store, this covers an answer overtaken by a newer
  // load; that newer load then sets the list and the message.
  if (!sent.answer) co_return;
  const platform::HttpResult &result = *sent.answer;

  if (!result.isSuccess()) {
    setDocumentError(
        failureText(result, QStringLiteral("Die Fahrzeugdokumente konnten nicht geladen werden.")));
  } else if (auto decoded = VehicleDocumentResponse::fromJson(result.body); decoded) {
    // The list and the ID of its vehicle are replaced together, and only after a readable answer.
    // On a failure both keep their former values, so the ID still tells which vehicle the list
    // belongs to.
    publish(m_vehicleDocuments, std::move(decoded->documents),
            &VehicleStore::vehicleDocumentsChanged);
    publish(m_vehicleDocumentsVehicleID, std::optional<qint64>(vehicleID),
            &VehicleStore::vehicleDocumentsVehicleIDChanged);
    // Needed because run was told not to clear the message; otherwise the error of an earlier load
    // would outlive this success.
    setDocumentError(std::nullopt);
  } else {
    setDocumentError(QStringLiteral("Die Fahrzeugdokumente konnten nicht gelesen werden."));
  }
}

QCoro::Task<bool>
VehicleStore::uploadVehicleDocument(qint64 vehicleID, VehicleDocumentCategory category,
                                    QString title, std::optional<QString> documentDate,
                                    std::optional<QString> validUntil, QByteArray fileBytes,
                                    QString fileName, QString mimeType) {
  // The trimmed title is both what the check measures and what is sent, so spaces at the ends
  // neither count towards the limit nor reach the server.
  const QString trimmedTitle = title.trimmed();
  QList<QPair<QString, QString>> fields = {
      {QStringLiteral("category"), vehicledocumentcategory::rawValue(category)},
      {QStringLiteral("title"), trimmedTitle}};
  // A blank date is left out of the form altogether rather than sent as an empty field.
  if (!isBlank(documentDate)) fields.append({QStringLiteral("document_date"), *documentDate});
  if (!isBlank(validUntil)) fields.append({QStringLiteral("valid_until"), *validUntil});
  Operation upload =
      fileUpload(vehiclePath(vehicleID, "/documents"), QStringLiteral("Das Dokument"), fields,
                 QStringLiteral("document"), fileName, mimeType, fileBytes);
  // Puts the title check in front of the file check that fileUpload installed. The old check is
  // moved into the new lambda first, since calling upload.checkInput from inside would call the
  // lambda itself. The reference to trimmedTitle holds because this coroutine waits for run.
  upload.checkInput = [&trimmedTitle, fileCheck = std::move(upload.checkInput)] {
    // The limit counts characters as the user sees them, so an emoji made of several code points
    // counts as one. Exactly 200 are allowed.
    if (trimmedTitle.isEmpty() || platform::graphemeCount(trimmedTitle) > 200)
      return std::optional<QString>(
          QStringLiteral("Der Titel ist erforderlich (maximal 200 Zeichen)."));
    return fileCheck();
  };
  const Sent sent = co_await run(std::move(upload));
  if (!sent.answer) co_return false;
  // The upload counts as stored only with status 201 and a readable body whose id is positive;
  // otherwise the error text goes into the document state.
  const auto stored = confirmedAnswer(
      *sent.answer, 201, QStringLiteral("Das Dokument konnte nicht hochgeladen werden."),
      QStringLiteral("Das Dokument"), &VehicleDocumentUploadResponse::fromJson,
      [](const VehicleDocumentUploadResponse &answer) { return answer.id > 0; });
  if (!stored) {
    setDocumentError(stored.error());
    co_return false;
  }
  Reload reload;
  reload.documentsOf = vehicleID;
  if (!co_await reloadAfter(reload)) co_return true;
  // A message at this point concerns the list, not the upload. It is reworded so that the user
  // does not take the upload for failed and send the file again; the result remains true.
  if (m_documentErrorMessage)
    setDocumentError(QStringLiteral("Das Dokument wurde gespeichert, die Dokumentliste "
                                    "konnte aber nicht aktualisiert werden."));
  co_return true;
}

QCoro::Task<std::optional<VehicleDocumentAnalysis>>
VehicleStore::analyzeVehicleDocument(qint64 vehicleID, QByteArray fileBytes, QString fileName,
                                     QString mimeType) {
  // The analysis has its own message and names no busy flag, so it leaves the document message and
  // the document processing flag alone. Its 120 seconds are the longest timeout among the
  // operations here.
  Operation analyze = operation(kPost, vehiclePath(vehicleID, "/documents/analyze"), 120s,
                                &VehicleStore::setAnalysisError);
  // Empty and oversized files share one message here, unlike in uploadFileProblem, which words the
  // two cases differently. A file of exactly kMaxUploadBytes passes.
  analyze.checkInput = [&fileBytes]() -> std::optional<QString> {
    if (fileBytes.isEmpty() || fileBytes.size() > kMaxUploadBytes)
      return QStringLiteral("Die Datei darf nicht leer und höchstens 15 MB groß sein.");
    return std::nullopt;
  };
  analyze.setMultipart({}, QStringLiteral("document"), fileName, mimeType, fileBytes);
  const Sent sent = co_await run(std::move(analyze));
  if (!sent.answer) co_return std::nullopt;
  const platform::HttpResult &result = *sent.answer;

  // Only status 200 goes on to decoding; another status ends here with a text for the analysis
  // message.
  if (const auto failure = unexpectedAnswer(
          result, 200, QStringLiteral("Die KI-Analyse konnte nicht durchgeführt werden."),
          QStringLiteral("Die KI-Analyse"))) {
    // A refused file type says so when the service gives no words of its own.
    const bool refusedType = result.status == 415 && !platform::serverErrorText(result.body);
    setAnalysisError(refusedType ? QStringLiteral("Der Server kann diese Datei nicht lesen "
                                                  "(Dateityp nicht unterstützt).")
                                 : failure);
    co_return std::nullopt;
  }
  // Status 200 does not yet mean a result. The body can say "failed", with or without a reason, or
  // "completed" with an analysis; an unreadable body, an unknown status and "completed" without an
  // analysis all end as not confirmed.
  const auto answer = VehicleDocumentAnalysisResponse::fromJson(result.body);
  if (answer && answer->status == QLatin1String("failed")) {
    // A missing reason and one of mere white space are treated alike, so the user gets the general
    // sentence instead of an empty message.
    const QString error = answer->error.value_or(QString()).trimmed();
    setAnalysisError(
        error.isEmpty() ? QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden.")
                        : error);
  } else if (answer && answer->status == QLatin1String("completed") && answer->analysis) {
    setAnalysisError(std::nullopt);
    co_return answer->analysis;
  } else {
    setAnalysisError(QStringLiteral("Die KI-Analyse wurde vom Server nicht bestätigt."));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> VehicleStore::downloadVehicleDocument(qint64 documentID) {
  return downloadFile(idPath("/api/vehicle-documents/", documentID), kFileTypes,
                      QStringLiteral("Das Dokument konnte nicht geladen werden."));
}

// ---- Inspection reports -----------------------------------------------------------------

QCoro::Task<bool> VehicleStore::uploadServiceInspectionReport(qint64 serviceRecordID,
                                                              qint64 vehicleID,
                                                              QByteArray fileBytes,
                                                              QString fileName, QString mimeType) {
  // The form holds just the file, under the field name "report". The file check and the document
  // state come from fileUpload.
  Operation upload =
      fileUpload(idPath("/api/service-records/", serviceRecordID, "/inspection-report"),
                 QStringLiteral("Der Prüfbericht"), {}, QStringLiteral("report"), fileName,
                 mimeType, fileBytes);
  const Sent sent = co_await run(std::move(upload));
  if (!sent.answer) co_return false;
  const auto stored = confirmedAnswer(
      *sent.answer, 200, QStringLiteral("Der Prüfbericht konnte nicht hochgeladen werden."),
      QStringLiteral("Der Prüfbericht"), &ServiceInspectionReportUploadResponse::fromJson,
      [serviceRecordID](const ServiceInspectionReportUploadResponse &answer) {
        // The answer must name the very record the report was sent for and carry a stored path.
        // Uploading for record 7 and getting record 8 or a blank path back counts as not stored,
        // even with status 200.
        return answer.serviceRecordID == serviceRecordID &&
               !answer.inspectionReportPath.trimmed().isEmpty();
      });
  if (!stored) {
    setDocumentError(stored.error());
    co_return false;
  }
  Reload reload;
  reload.serviceHistoryOf = vehicleID;
  if (!co_await reloadAfter(reload)) co_return true;
  // Clears a message left by the history reload, since the report itself is stored.
  // uploadVehicleDocument differs here: it tells the user about a failed reload.
  setDocumentError(std::nullopt);
  co_return true;
}

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadServiceInspectionReport(qint64 serviceRecordID) {
  return downloadFile(idPath("/api/service-records/", serviceRecordID, "/inspection-report"),
                      kFileTypes, QStringLiteral("Der Prüfbericht konnte nicht geladen werden."));
}

QCoro::Task<bool> VehicleStore::uploadLegacyInspectionReport(qint64 vehicleID, QByteArray fileBytes,
                                                             QString mimeType) {
  // Unlike the other uploads, this one sends the bare file as the request body with its own MIME
  // type as content type, not a multipart form, and it reports into the general error message.
  Operation upload = operation(kPost, vehiclePath(vehicleID, "/inspection-report"), 45s,
                               &VehicleStore::setError, &VehicleStore::holdLoading);
  upload.contentType = mimeType.toUtf8();
  // Holding fileBytes by reference is sound because it is this coroutine's own parameter and lives
  // until run has finished.
  upload.checkInput = [&fileBytes] {
    return uploadFileProblem(fileBytes, QStringLiteral("Der Prüfbericht"));
  };
  upload.body = fileBytes;
  const Sent sent = co_await run(std::move(upload));
  if (!sent.answer) co_return false;

  if (sent.answer->isSuccess()) {
    co_await reloadVehicles(); // its failure stays visible in errorMessage
    co_return true;
  }
  setError(failureText(*sent.answer,
                       QStringLiteral("Der Prüfbericht konnte nicht hochgeladen werden.")));
  co_return false;
}

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadLegacyInspectionReport(qint64 vehicleID) {
  // Requests the same path as downloadLegacyInspectionReportFile but reports into the general
  // error message and raises the loading flag, where that method uses the document state.
  Operation download = operation(kGet, vehiclePath(vehicleID, "/inspection-report"), 30s,
                                 &VehicleStore::setError, &VehicleStore::holdLoading);
  download.accept = kFileTypes;
  // Replaces the default limit on the size of the answer with the one for downloads, as the answer
  // is a whole file.
  download.answerLimit = platform::kDownloadAnswerLimit;
  const Sent sent = co_await run(std::move(download));
  if (!sent.answer) co_return std::nullopt;

  if (sent.answer->isSuccess()) {
    setError(std::nullopt);
    co_return sent.answer->body;
  }
  setError(
      failureText(*sent.answer, QStringLiteral("Der Prüfbericht konnte nicht geladen werden.")));
  co_return std::nullopt;
}

// ---- Energy events and receipts ---------------------------------------------------------

QCoro::Task<std::optional<EnergyReceiptAnalysis>>
VehicleStore::analyzeEnergyReceipt(QByteArray fileBytes, QString fileName, QString mimeType) {
  // The type test below compares exact lower-case names, so "IMAGE/PNG" has to become "image/png"
  // to pass. The lowered form is also the one sent in the multipart body.
  const QString type = mimeType.toLower();
  Operation analyze =
      operation(kPost, QStringLiteral("/api/energy-events/receipt-analysis"), 90s,
                &VehicleStore::setDocumentError, &VehicleStore::holdDocumentProcessing);
  // The key is not tested first here: the service decides, even on an empty key.
  analyze.checksKey = false;
  // The type is tested before the size, so a PDF gets the message about JPEG and PNG even when it
  // is empty or too large.
  analyze.checkInput = [&type, &fileBytes]() -> std::optional<QString> {
    if (type != QLatin1String("image/jpeg") && type != QLatin1String("image/png"))
      return QStringLiteral("Für die Belegerkennung sind nur JPEG und PNG zulässig.");
    return uploadFileProblem(fileBytes, QStringLiteral("Der Energiebeleg"));
  };
  analyze.setMultipart({}, QStringLiteral("receipt"), fileName, type, fileBytes);
  const Sent sent = co_await run(std::move(analyze));
  if (!sent.answer) co_return std::nullopt;

  // Leads first to a failed or unreadable answer, then to the service's own verdict. As in
  // analyzeVehicleDocument, an analysis is returned only for "completed" with an analysis present.
  const auto answer =
      decodedAnswer(*sent.answer, &EnergyReceiptAnalysisResponse::fromJson,
                    QStringLiteral("Die Belegerkennung konnte nicht durchgeführt werden."),
                    QStringLiteral("Die KI-Antwort konnte nicht gelesen werden."));
  if (!answer) {
    setDocumentError(answer.error());
  } else if (answer->status == QLatin1String("failed")) {
    setDocumentError(answer->error.value_or(
        QStringLiteral("Der Beleg konnte nicht automatisch gelesen werden.")));
  } else if (answer->status == QLatin1String("completed") && answer->analysis) {
    setDocumentError(std::nullopt);
    co_return answer->analysis;
  } else {
    setDocumentError(QStringLiteral("Die KI-Antwort war nicht verwertbar."));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> VehicleStore::createEnergyEvent(EnergyEventInput input) {
  // The three amounts are converted up front, because a value that cannot be written exactly must
  // stop the request before it is sent.
  const std::optional<QJsonValue> quantity = exactJsonNumber(input.quantity);
  const std::optional<QJsonValue> unitPrice = numberOrNull(input.unitPrice);
  const std::optional<QJsonValue> totalCost = numberOrNull(input.totalCost);
  // A missing unit price or total cost does not spoil exactness, as numberOrNull gives a JSON null
  // for it. Only an amount that fails the round trip makes this false.
  const bool exact = quantity && unitPrice && totalCost;
  // The object is built even when an amount was not exact; the JSON null put in its place never
  // leaves the program, because checkInput refuses the request. The time of the event is written
  // in the system's time zone, and is_full goes out as 1 or 0.
  QJsonObject object{
      {QStringLiteral("vehicle_id"), input.vehicleID},
      {QStringLiteral("event_type"), input.eventType},
      {QStringLiteral("quantity"), quantity.value_or(QJsonValue())},
      {QStringLiteral("unit"), input.unit},
      {QStringLiteral("energy_type"), input.energyType},
      {QStringLiteral("occurred_at"),
       platform::formatServerDateTime(input.occurredAt, QTimeZone::systemTimeZone())},
      {QStringLiteral("is_full"), input.isFull ? 1 : 0},
      {QStringLiteral("unit_price"), unitPrice.value_or(QJsonValue())},
      {QStringLiteral("total_cost"), totalCost.value_or(QJsonValue())},
      {QStringLiteral("provider"), orNull(input.provider)},
      {QStringLiteral("location"), orNull(input.location)},
      {QStringLiteral("notes"), orNull(input.notes)},
  };
  // The two fields exclude each other: when the receipt is to be archived, a given mileage is not
  // sent.
  if (input.archiveReceipt)
    object.insert(QStringLiteral("archive_receipt"), 1);
  else if (input.mileage)
    object.insert(QStringLiteral("mileage"), *input.mileage);
  Operation create =
      operation(kPost, QStringLiteral("/api/energy-events"), 30s, &VehicleStore::setDocumentError,
                &VehicleStore::holdDocumentProcessing);
  // A rounded figure is never sent in place of the one given.
  create.checkInput = [exact]() -> std::optional<QString> {
    if (exact) return std::nullopt;
    return QStringLiteral("Menge, Preis oder Betrag hat zu viele Stellen.");
  };
  create.setJson(object);
  const Sent sent = co_await run(std::move(create));
  if (!sent.answer) co_return std::nullopt;
  // Status 201 alone is not enough: the new event's ID must be positive, since the caller gets it
  // back and needs it for uploadEnergyReceipt or deleteEnergyEvent.
  const auto answer = confirmedAnswer(
      *sent.answer, 201, QStringLiteral("Der Energievorgang konnte nicht gespeichert werden."),
      QStringLiteral("Der Energievorgang"), &EnergyEventCreationResponse::fromJson,
      [](const EnergyEventCreationResponse &created) { return created.energyEventID > 0; });
  if (!answer) {
    setDocumentError(answer.error());
    co_return std::nullopt;
  }
  setDocumentError(std::nullopt);
  co_return answer->energyEventID;
}

QCoro::Task<bool> VehicleStore::uploadEnergyReceipt(qint64 energyEventID, QByteArray fileBytes,
                                                    QString fileName, QString mimeType,
                                                    bool skipAnalysis) {
  QList<QPair<QString, QString>> fields;
  // The field is present with the value 1 or missing entirely; no 0 is ever sent.
  if (skipAnalysis) fields.append({QStringLiteral("skip_analysis"), QStringLiteral("1")});
  Operation upload = fileUpload(idPath("/api/energy-events/", energyEventID, "/receipt"),
                                QStringLiteral("Der Energiebeleg"), fields,
                                QStringLiteral("receipt"), fileName, mimeType, fileBytes);
  const Sent sent = co_await run(std::move(upload));
  if (!sent.answer) co_return false;
  const auto stored = confirmedAnswer(
      *sent.answer, 200, QStringLiteral("Der Energiebeleg konnte nicht hochgeladen werden."),
      QStringLiteral("Der Energiebeleg"), &EnergyReceiptUploadResponse::fromJson,
      [energyEventID](const EnergyReceiptUploadResponse &answer) {
        // The same double test as for inspection reports: the event must be the one addressed, and
        // the stored path must not be blank.
        return answer.energyEventID == energyEventID && !answer.receiptPath.trimmed().isEmpty();
      });
  if (!stored) {
    setDocumentError(stored.error());
    co_return false;
  }
  setDocumentError(std::nullopt);
  co_return true;
}

// Removes the event itself, whereas deleteEnergyReceipt addresses only its receipt. No list is
// reloaded, so the caller has to drop the event from its own view.
QCoro::Task<bool> VehicleStore::deleteEnergyEvent(qint64 energyEventID) {
  Operation remove =
      operation(kDelete, idPath("/api/energy-events/", energyEventID), 20s,
                &VehicleStore::setDocumentError, &VehicleStore::holdDocumentProcessing);
  const Sent sent = co_await run(std::move(remove));
  if (!sent.answer) co_return false;
  if (sent.answer->isSuccess()) co_return true;
  setDocumentError(failureText(*sent.answer,
                               QStringLiteral("Der Energievorgang konnte nicht gelöscht werden.")));
  co_return false;
}

// ---- Downloads --------------------------------------------------------------------------

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadFile(QString path, QByteArray acceptedTypes, QString failureMessage) {
  // The shared path of the downloads that report into the document state. Callers choose the path,
  // the accepted types and the failure text.
  Operation download = operation(kGet, path, 30s, &VehicleStore::setDocumentError,
                                 &VehicleStore::holdDocumentProcessing);
  download.accept = acceptedTypes;
  download.answerLimit = platform::kDownloadAnswerLimit;
  const Sent sent = co_await run(std::move(download));
  if (!sent.answer) co_return std::nullopt;
  if (!sent.answer->isSuccess()) {
    setDocumentError(failureText(*sent.answer, failureMessage));
    co_return std::nullopt;
  }
  setDocumentError(std::nullopt);
  // A successful but empty answer yields an empty byte array, not std::nullopt. Callers must
  // therefore test the optional for failure, not the length of the bytes.
  co_return sent.answer->body;
}

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadServiceReceipt(qint64 serviceRecordID) {
  return downloadFile(idPath("/api/service-records/", serviceRecordID, "/receipt"), kFileTypes,
                      QStringLiteral("Der Servicebeleg konnte nicht geladen werden."));
}

QCoro::Task<std::optional<QByteArray>> VehicleStore::downloadEnergyReceipt(qint64 energyEventID) {
  return downloadFile(idPath("/api/energy-events/", energyEventID, "/receipt"), kFileTypes,
                      QStringLiteral("Der Energiebeleg konnte nicht geladen werden."));
}

QCoro::Task<std::optional<QByteArray>> VehicleStore::downloadDamagePhoto(qint64 damageID) {
  // Asks for image types only, where the other callers of downloadFile accept kFileTypes.
  return downloadFile(idPath("/api/damages/", damageID, "/photo"), kImageTypes,
                      QStringLiteral("Das Schadensfoto konnte nicht geladen werden."));
}

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadLegacyInspectionReportFile(qint64 vehicleID) {
  // Shares its path with downloadLegacyInspectionReport; the choice between them decides which
  // message and which busy flag the user sees.
  return downloadFile(vehiclePath(vehicleID, "/inspection-report"), kFileTypes,
                      QStringLiteral("Der Prüfbericht (Altbestand) konnte nicht geladen werden."));
}
