// The file operations of the vehicle store: documents, inspection reports, energy receipts,
// downloads and deletions. They report into the document state unless noted otherwise.
#include "dovid/vehicledata/multipartbody.h"
#include "dovid/vehicledata/storetexts.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/apikey.h"
#include "platform/httpexchange.h"
#include "platform/serverdate.h"

#include <QJsonValue>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimeZone>

using namespace std::chrono_literals;
namespace texts = vehicledata::texts;

namespace {

const QByteArray kGet("GET");
const QByteArray kPost("POST");
const QByteArray kDelete("DELETE");
const QByteArray kFileTypes("application/pdf,image/jpeg,image/png");
const QByteArray kImageTypes("image/jpeg,image/png");

QString idPath(const char *prefix, qint64 id, const char *suffix = "") {
  return QLatin1String(prefix) + QString::number(id) + QLatin1String(suffix);
}

QString serverText(const platform::HttpResult &result) {
  return platform::serverErrorText(result.body).value_or(texts::serverError(result.status));
}

// Characters as the user sees them, not code units or bytes.
qsizetype graphemeCount(const QString &text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0)
    ++count;
  return count;
}

bool isBlank(const std::optional<QString> &text) {
  return !text || text->trimmed().isEmpty();
}

QJsonValue orNull(const std::optional<QString> &value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<double> &value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A multipart request: a fresh boundary, its "Content-Type", and the body.
QByteArray multipart(platform::HttpRequest &request, const QList<QPair<QString, QString>> &fields,
                     const QString &fileField, const QString &fileName, const QString &mimeType,
                     const QByteArray &bytes) {
  const QString boundary = makeMultipartBoundary();
  request.contentType = QByteArray("multipart/form-data; boundary=") + boundary.toUtf8();
  return makeMultipartBody(boundary, fields, fileField, fileName, mimeType, bytes);
}

} // namespace

// ---- Deletions --------------------------------------------------------------------------

QCoro::Task<bool> VehicleStore::deleteDocumentFile(QString path, QString failureText,
                                                   std::optional<qint64> reloadDocumentsOf,
                                                   std::optional<qint64> reloadHistoryOf,
                                                   bool clearMessageAfterReload) {
  QPointer<VehicleStore> self(this);
  const auto url = checkedURL(path, [this](const QString &why) { setDocumentError(why); });
  if (!url) co_return false;
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);

  const auto answer = co_await performRequest(requestFor(*url, 20s), kDelete, QByteArray());
  if (!self) co_return false;
  if (!answer) {
    setDocumentError(answer.error().describe(failureText));
    holdDocumentProcessing(false);
    co_return false;
  }
  if (reloadDocumentsOf) {
    co_await loadVehicleDocuments(*reloadDocumentsOf);
    if (!self) co_return true;
  }
  if (reloadHistoryOf) {
    co_await loadServiceHistory(*reloadHistoryOf);
    if (!self) co_return true;
  }
  if (clearMessageAfterReload) setDocumentError(std::nullopt);
  holdDocumentProcessing(false);
  co_return true;
}

QCoro::Task<bool> VehicleStore::deleteEnergyReceipt(qint64 energyEventID) {
  return deleteDocumentFile(idPath("/api/energy-events/", energyEventID, "/receipt"),
                            QStringLiteral("Der Beleg konnte nicht gelöscht werden."), {}, {},
                            false);
}

QCoro::Task<bool> VehicleStore::deleteVehicleDocument(qint64 documentID, qint64 vehicleID) {
  return deleteDocumentFile(idPath("/api/vehicle-documents/", documentID),
                            QStringLiteral("Das Dokument konnte nicht gelöscht werden."), vehicleID,
                            {}, false);
}

QCoro::Task<bool> VehicleStore::deleteServiceReceipt(qint64 serviceRecordID, qint64 vehicleID) {
  return deleteDocumentFile(idPath("/api/service-records/", serviceRecordID, "/receipt"),
                            QStringLiteral("Der Werkstattbeleg konnte nicht gelöscht werden."), {},
                            vehicleID, false);
}

QCoro::Task<bool> VehicleStore::deleteServiceInspectionReport(qint64 serviceRecordID,
                                                              qint64 vehicleID) {
  return deleteDocumentFile(idPath("/api/service-records/", serviceRecordID, "/inspection-report"),
                            QStringLiteral("Der Prüfbericht konnte nicht gelöscht werden."), {},
                            vehicleID, true);
}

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
  QPointer<VehicleStore> self(this);
  const auto url = checkedURL(idPath("/api/vehicles/", vehicleID, "/inspection-report"),
                              [this](const QString &why) { setError(why); });
  if (!url) co_return false;
  holdLoading(true);
  setError(std::nullopt);

  const auto answer = co_await performRequest(requestFor(*url, 20s), kDelete, QByteArray());
  if (!self) co_return false;
  if (answer) {
    co_await loadVehicles(); // its failure stays visible in errorMessage
    if (!self) co_return true;
    holdLoading(false);
    co_return true;
  }
  setError(
      answer.error().describe(QStringLiteral("Der Prüfbericht konnte nicht gelöscht werden.")));
  holdLoading(false);
  co_return false;
}

// ---- Vehicle documents ------------------------------------------------------------------

QCoro::Task<> VehicleStore::loadVehicleDocuments(qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  const LoadTickets::Ticket ticket = m_documentTickets.draw();
  if (currentAPIKey().isEmpty()) {
    setDocumentError(texts::noKey());
    co_return;
  }
  const auto url = urlFor(idPath("/api/vehicles/", vehicleID, "/documents"));
  if (!url) {
    setDocumentError(texts::badUrl());
    co_return;
  }
  holdDocumentsLoading(true);

  const auto answer = co_await performRequest(requestFor(*url, 15s), kGet, QByteArray());
  if (!self) co_return;
  if (!m_documentTickets.isNewest(ticket)) {
    holdDocumentsLoading(false);
    co_return;
  }
  if (!answer) {
    setDocumentError(answer.error().describe(
        QStringLiteral("Die Fahrzeugdokumente konnten nicht geladen werden.")));
  } else if (auto decoded = VehicleDocumentResponse::fromJson(*answer); decoded) {
    publish(m_vehicleDocuments, std::move(decoded->documents),
            &VehicleStore::vehicleDocumentsChanged);
    publish(m_vehicleDocumentsVehicleID, std::optional<qint64>(vehicleID),
            &VehicleStore::vehicleDocumentsVehicleIDChanged);
    setDocumentError(std::nullopt);
  } else {
    setDocumentError(QStringLiteral("Die Fahrzeugdokumente konnten nicht gelesen werden."));
  }
  holdDocumentsLoading(false);
}

QCoro::Task<bool>
VehicleStore::uploadVehicleDocument(qint64 vehicleID, VehicleDocumentCategory category,
                                    QString title, std::optional<QString> documentDate,
                                    std::optional<QString> validUntil, QByteArray fileBytes,
                                    QString fileName, QString mimeType) {
  QPointer<VehicleStore> self(this);
  if (currentAPIKey().isEmpty()) {
    setDocumentError(texts::noKey());
    co_return false;
  }
  const QString trimmedTitle = title.trimmed();
  if (trimmedTitle.isEmpty() || graphemeCount(trimmedTitle) > 200) {
    setDocumentError(QStringLiteral("Der Titel ist erforderlich (maximal 200 Zeichen)."));
    co_return false;
  }
  if (!validateUploadFile(fileBytes, QStringLiteral("Das Dokument"))) co_return false;
  const auto url = urlFor(idPath("/api/vehicles/", vehicleID, "/documents"));
  if (!url) {
    setDocumentError(texts::badUrl());
    co_return false;
  }
  QList<QPair<QString, QString>> fields = {
      {QStringLiteral("category"), vehicledocumentcategory::rawValue(category)},
      {QStringLiteral("title"), trimmedTitle}};
  if (!isBlank(documentDate)) fields.append({QStringLiteral("document_date"), *documentDate});
  if (!isBlank(validUntil)) fields.append({QStringLiteral("valid_until"), *validUntil});
  platform::HttpRequest request = requestFor(*url, 45s);
  const QByteArray body =
      multipart(request, fields, QStringLiteral("document"), fileName, mimeType, fileBytes);
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return false;

  bool stored = false;
  if (!result.isHttpAnswer()) {
    setDocumentError(QStringLiteral("Das Dokument konnte nicht hochgeladen werden."));
  } else if (result.status == 201) {
    const auto upload = VehicleDocumentUploadResponse::fromJson(result.body);
    if (upload && upload->id > 0) {
      co_await loadVehicleDocuments(vehicleID);
      if (!self) co_return true;
      if (m_documentErrorMessage)
        setDocumentError(QStringLiteral("Das Dokument wurde gespeichert, die Dokumentliste "
                                        "konnte aber nicht aktualisiert werden."));
      stored = true;
    } else {
      setDocumentError(QStringLiteral("Das Dokument wurde vom Server nicht bestätigt."));
    }
  } else if (result.isSuccess()) {
    setDocumentError(QStringLiteral("Das Dokument wurde vom Server nicht bestätigt (HTTP %1).")
                         .arg(result.status));
  } else {
    setDocumentError(serverText(result));
  }
  holdDocumentProcessing(false);
  co_return stored;
}

QCoro::Task<std::optional<VehicleDocumentAnalysis>>
VehicleStore::analyzeVehicleDocument(qint64 vehicleID, QByteArray fileBytes, QString fileName,
                                     QString mimeType) {
  QPointer<VehicleStore> self(this);
  if (currentAPIKey().isEmpty()) {
    setAnalysisError(texts::noKey());
    co_return std::nullopt;
  }
  if (fileBytes.isEmpty() || fileBytes.size() > kMaxUploadBytes) {
    setAnalysisError(QStringLiteral("Die Datei darf nicht leer und höchstens 15 MB groß sein."));
    co_return std::nullopt;
  }
  const auto url = urlFor(idPath("/api/vehicles/", vehicleID, "/documents/analyze"));
  if (!url) {
    setAnalysisError(texts::badUrl());
    co_return std::nullopt;
  }
  platform::HttpRequest request = requestFor(*url, 120s);
  const QByteArray body =
      multipart(request, {}, QStringLiteral("document"), fileName, mimeType, fileBytes);
  setAnalysisError(std::nullopt);

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return std::nullopt;

  const QString notConfirmed = QStringLiteral("Die KI-Analyse wurde vom Server nicht bestätigt.");
  if (!result.isHttpAnswer()) {
    setAnalysisError(QStringLiteral("Die KI-Analyse konnte nicht durchgeführt werden."));
  } else if (result.status == 200) {
    const auto answer = VehicleDocumentAnalysisResponse::fromJson(result.body);
    if (!answer) {
      setAnalysisError(notConfirmed);
    } else if (answer->status == QLatin1String("failed")) {
      const QString error = answer->error.value_or(QString()).trimmed();
      setAnalysisError(
          error.isEmpty()
              ? QStringLiteral("Das Dokument konnte nicht automatisch analysiert werden.")
              : error);
    } else if (answer->status == QLatin1String("completed") && answer->analysis) {
      setAnalysisError(std::nullopt);
      co_return answer->analysis;
    } else {
      setAnalysisError(notConfirmed);
    }
  } else if (result.isSuccess()) {
    setAnalysisError(QStringLiteral("Die KI-Analyse wurde vom Server nicht bestätigt (HTTP %1).")
                         .arg(result.status));
  } else {
    setAnalysisError(serverText(result));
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
  QPointer<VehicleStore> self(this);
  if (currentAPIKey().isEmpty()) {
    setDocumentError(texts::noKey());
    co_return false;
  }
  if (!validateUploadFile(fileBytes, QStringLiteral("Der Prüfbericht"))) co_return false;
  const auto url = urlFor(idPath("/api/service-records/", serviceRecordID, "/inspection-report"));
  if (!url) {
    setDocumentError(texts::badUrl());
    co_return false;
  }
  platform::HttpRequest request = requestFor(*url, 45s);
  const QByteArray body =
      multipart(request, {}, QStringLiteral("report"), fileName, mimeType, fileBytes);
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return false;

  bool stored = false;
  if (!result.isHttpAnswer()) {
    setDocumentError(QStringLiteral("Der Prüfbericht konnte nicht hochgeladen werden."));
  } else if (result.status == 200) {
    const auto upload = ServiceInspectionReportUploadResponse::fromJson(result.body);
    if (upload && upload->serviceRecordID == serviceRecordID &&
        !upload->inspectionReportPath.trimmed().isEmpty()) {
      co_await loadServiceHistory(vehicleID);
      if (!self) co_return true;
      setDocumentError(std::nullopt);
      stored = true;
    } else {
      setDocumentError(QStringLiteral("Der Prüfbericht wurde vom Server nicht bestätigt."));
    }
  } else if (result.isSuccess()) {
    setDocumentError(QStringLiteral("Der Prüfbericht wurde vom Server nicht bestätigt (HTTP %1).")
                         .arg(result.status));
  } else {
    setDocumentError(serverText(result));
  }
  holdDocumentProcessing(false);
  co_return stored;
}

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadServiceInspectionReport(qint64 serviceRecordID) {
  return downloadFile(idPath("/api/service-records/", serviceRecordID, "/inspection-report"),
                      kFileTypes, QStringLiteral("Der Prüfbericht konnte nicht geladen werden."));
}

QCoro::Task<bool> VehicleStore::uploadLegacyInspectionReport(qint64 vehicleID, QByteArray fileBytes,
                                                             QString mimeType) {
  QPointer<VehicleStore> self(this);
  if (currentAPIKey().isEmpty()) {
    setError(texts::noKey());
    co_return false;
  }
  if (fileBytes.isEmpty()) {
    setError(texts::emptyFile());
    co_return false;
  }
  if (fileBytes.size() > kMaxUploadBytes) {
    setError(texts::tooLarge(QStringLiteral("Der Prüfbericht")));
    co_return false;
  }
  const auto url = urlFor(idPath("/api/vehicles/", vehicleID, "/inspection-report"));
  if (!url) {
    setError(texts::badUrl());
    co_return false;
  }
  holdLoading(true);
  setError(std::nullopt);
  platform::HttpRequest request = requestFor(*url, 45s);
  request.contentType = mimeType.toUtf8();

  const platform::HttpResult result = co_await send(request, kPost, fileBytes);
  if (!self) co_return false;

  if (result.isSuccess()) {
    co_await loadVehicles(); // its failure stays visible in errorMessage
    if (!self) co_return true;
    holdLoading(false);
    co_return true;
  }
  setError(result.isHttpAnswer()
               ? serverText(result)
               : QStringLiteral("Der Prüfbericht konnte nicht hochgeladen werden."));
  holdLoading(false);
  co_return false;
}

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadLegacyInspectionReport(qint64 vehicleID) {
  QPointer<VehicleStore> self(this);
  const auto url = checkedURL(idPath("/api/vehicles/", vehicleID, "/inspection-report"),
                              [this](const QString &why) { setError(why); });
  if (!url) co_return std::nullopt;
  holdLoading(true);
  setError(std::nullopt);

  const auto answer =
      co_await performRequest(requestFor(*url, 30s, kFileTypes), kGet, QByteArray());
  if (!self) co_return std::nullopt;
  if (answer) {
    setError(std::nullopt);
    holdLoading(false);
    co_return *answer;
  }
  setError(answer.error().describe(QStringLiteral("Der Prüfbericht konnte nicht geladen werden.")));
  holdLoading(false);
  co_return std::nullopt;
}

// ---- Energy events and receipts ---------------------------------------------------------

QCoro::Task<std::optional<EnergyReceiptAnalysis>>
VehicleStore::analyzeEnergyReceipt(QByteArray fileBytes, QString fileName, QString mimeType) {
  QPointer<VehicleStore> self(this);
  const QString type = mimeType.toLower();
  if (type != QLatin1String("image/jpeg") && type != QLatin1String("image/png")) {
    setDocumentError(QStringLiteral("Für die Belegerkennung sind nur JPEG und PNG zulässig."));
    co_return std::nullopt;
  }
  if (!validateUploadFile(fileBytes, QStringLiteral("Der Energiebeleg"))) co_return std::nullopt;
  const auto url = urlFor(QStringLiteral("/api/energy-events/receipt-analysis"));
  if (!url) {
    setDocumentError(texts::badUrl());
    co_return std::nullopt;
  }
  // The key is not tested first here: the service decides, even on an empty key.
  platform::HttpRequest request = requestFor(*url, 90s);
  const QByteArray body =
      multipart(request, {}, QStringLiteral("receipt"), fileName, type, fileBytes);
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return std::nullopt;

  std::optional<EnergyReceiptAnalysis> analysis;
  if (!result.isHttpAnswer()) {
    setDocumentError(QStringLiteral("Die Belegerkennung konnte nicht durchgeführt werden."));
  } else if (!result.isSuccess()) {
    setDocumentError(serverText(result));
  } else if (const auto answer = EnergyReceiptAnalysisResponse::fromJson(result.body); !answer) {
    setDocumentError(QStringLiteral("Die KI-Antwort konnte nicht gelesen werden."));
  } else if (answer->status == QLatin1String("failed")) {
    setDocumentError(answer->error.value_or(
        QStringLiteral("Der Beleg konnte nicht automatisch gelesen werden.")));
  } else if (answer->status == QLatin1String("completed") && answer->analysis) {
    setDocumentError(std::nullopt);
    analysis = answer->analysis;
  } else {
    setDocumentError(QStringLiteral("Die KI-Antwort war nicht verwertbar."));
  }
  holdDocumentProcessing(false);
  co_return analysis;
}

QCoro::Task<std::optional<qint64>> VehicleStore::createEnergyEvent(EnergyEventInput input) {
  QPointer<VehicleStore> self(this);
  const auto url = checkedURL(QStringLiteral("/api/energy-events"),
                              [this](const QString &why) { setDocumentError(why); });
  if (!url) co_return std::nullopt;
  QJsonObject object{
      {QStringLiteral("vehicle_id"), input.vehicleID},
      {QStringLiteral("event_type"), input.eventType},
      {QStringLiteral("quantity"), input.quantity},
      {QStringLiteral("unit"), input.unit},
      {QStringLiteral("energy_type"), input.energyType},
      {QStringLiteral("occurred_at"),
       platform::formatServerDateTime(input.occurredAt, QTimeZone::systemTimeZone())},
      {QStringLiteral("is_full"), input.isFull ? 1 : 0},
      {QStringLiteral("unit_price"), orNull(input.unitPrice)},
      {QStringLiteral("total_cost"), orNull(input.totalCost)},
      {QStringLiteral("provider"), orNull(input.provider)},
      {QStringLiteral("location"), orNull(input.location)},
      {QStringLiteral("notes"), orNull(input.notes)},
  };
  if (input.archiveReceipt)
    object.insert(QStringLiteral("archive_receipt"), 1);
  else if (input.mileage)
    object.insert(QStringLiteral("mileage"), *input.mileage);
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);
  platform::HttpRequest request = requestFor(*url, 30s);
  const QByteArray body = request.withJson(object).body;

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return std::nullopt;

  std::optional<qint64> created;
  if (!result.isHttpAnswer()) {
    setDocumentError(QStringLiteral("Der Energievorgang konnte nicht gespeichert werden."));
  } else if (result.status == 201) {
    const auto answer = EnergyEventCreationResponse::fromJson(result.body);
    if (answer && answer->energyEventID > 0) {
      setDocumentError(std::nullopt);
      created = answer->energyEventID;
    } else {
      setDocumentError(QStringLiteral("Der Energievorgang wurde vom Server nicht bestätigt."));
    }
  } else if (result.isSuccess()) {
    setDocumentError(
        QStringLiteral("Der Energievorgang wurde vom Server nicht bestätigt (HTTP %1).")
            .arg(result.status));
  } else {
    setDocumentError(serverText(result));
  }
  holdDocumentProcessing(false);
  co_return created;
}

QCoro::Task<bool> VehicleStore::uploadEnergyReceipt(qint64 energyEventID, QByteArray fileBytes,
                                                    QString fileName, QString mimeType,
                                                    bool skipAnalysis) {
  QPointer<VehicleStore> self(this);
  if (currentAPIKey().isEmpty()) {
    setDocumentError(texts::noKey());
    co_return false;
  }
  if (!validateUploadFile(fileBytes, QStringLiteral("Der Energiebeleg"))) co_return false;
  const auto url = urlFor(idPath("/api/energy-events/", energyEventID, "/receipt"));
  if (!url) {
    setDocumentError(texts::badUrl());
    co_return false;
  }
  QList<QPair<QString, QString>> fields;
  if (skipAnalysis) fields.append({QStringLiteral("skip_analysis"), QStringLiteral("1")});
  platform::HttpRequest request = requestFor(*url, 45s);
  const QByteArray body =
      multipart(request, fields, QStringLiteral("receipt"), fileName, mimeType, fileBytes);
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);

  const platform::HttpResult result = co_await send(request, kPost, body);
  if (!self) co_return false;

  bool stored = false;
  if (!result.isHttpAnswer()) {
    setDocumentError(QStringLiteral("Der Energiebeleg konnte nicht hochgeladen werden."));
  } else if (result.status == 200) {
    const auto answer = EnergyReceiptUploadResponse::fromJson(result.body);
    if (answer && answer->energyEventID == energyEventID &&
        !answer->receiptPath.trimmed().isEmpty()) {
      setDocumentError(std::nullopt);
      stored = true;
    } else {
      setDocumentError(QStringLiteral("Der Energiebeleg wurde vom Server nicht bestätigt."));
    }
  } else if (result.isSuccess()) {
    setDocumentError(QStringLiteral("Der Energiebeleg wurde vom Server nicht bestätigt (HTTP %1).")
                         .arg(result.status));
  } else {
    setDocumentError(serverText(result));
  }
  holdDocumentProcessing(false);
  co_return stored;
}

QCoro::Task<bool> VehicleStore::deleteEnergyEvent(qint64 energyEventID) {
  QPointer<VehicleStore> self(this);
  const auto url = checkedURL(idPath("/api/energy-events/", energyEventID),
                              [this](const QString &why) { setDocumentError(why); });
  if (!url) co_return false;
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);

  const auto answer = co_await performRequest(requestFor(*url, 20s), kDelete, QByteArray());
  if (!self) co_return false;
  if (!answer)
    setDocumentError(answer.error().describe(
        QStringLiteral("Der Energievorgang konnte nicht gelöscht werden.")));
  holdDocumentProcessing(false);
  co_return answer.has_value();
}

// ---- Downloads --------------------------------------------------------------------------

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadFile(QString path, QByteArray acceptedTypes, QString failureText) {
  QPointer<VehicleStore> self(this);
  const auto url = checkedURL(path, [this](const QString &why) { setDocumentError(why); });
  if (!url) co_return std::nullopt;
  holdDocumentProcessing(true);
  setDocumentError(std::nullopt);

  const auto answer =
      co_await performRequest(requestFor(*url, 30s, acceptedTypes), kGet, QByteArray());
  if (!self) co_return std::nullopt;
  if (!answer) {
    setDocumentError(answer.error().describe(failureText));
    holdDocumentProcessing(false);
    co_return std::nullopt;
  }
  setDocumentError(std::nullopt);
  holdDocumentProcessing(false);
  co_return *answer;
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
  return downloadFile(idPath("/api/damages/", damageID, "/photo"), kImageTypes,
                      QStringLiteral("Das Schadensfoto konnte nicht geladen werden."));
}

QCoro::Task<std::optional<QByteArray>>
VehicleStore::downloadLegacyInspectionReportFile(qint64 vehicleID) {
  return downloadFile(idPath("/api/vehicles/", vehicleID, "/inspection-report"), kFileTypes,
                      QStringLiteral("Der Prüfbericht (Altbestand) konnte nicht geladen werden."));
}
