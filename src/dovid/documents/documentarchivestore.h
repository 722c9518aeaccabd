#pragma once

#include "dovid/documents/documentarea.h"
#include "dovid/documents/unifieddocument.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// The document archive client's own failure.
struct DocumentClientError {
  enum class Kind { httpStatus, serverMessage, missingAPIKey, invalidServerURL, invalidResponse };
  Kind kind = Kind::invalidResponse;
  int status = 0;
  QString text;

  QString message() const;
};

// What a list query came to: the documents, the client's error, or another failure (transport,
// an answer that does not decode) with neither set.
struct DocumentFetchResult {
  std::optional<QList<UnifiedDocument>> documents;
  std::optional<DocumentClientError> clientError;
  bool ownerGone = false;
};

// What an area overview query came to, as `DocumentFetchResult`.
struct AreasFetchResult {
  std::optional<QList<DocAreaBucket>> areas;
  std::optional<DocumentClientError> clientError;
  bool ownerGone = false;
};

// A downloaded file with its media type (lower-cased, without parameters), when the answer
// named one.
struct DownloadedFile {
  QByteArray bytes;
  std::optional<QString> mimeType;
};

// The client of the documents API and holder of what it loaded. Every page that shows archive
// documents owns one; requests are children of the store, so destroying it aborts them.
class DocumentArchiveStore : public QObject {
  Q_OBJECT

public:
  explicit DocumentArchiveStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                                QObject *parent = nullptr);

  const QList<DocAreaBucket> &areas() const { return m_areas; }
  const QList<UnifiedDocument> &documents() const { return m_documents; }
  void setDocuments(QList<UnifiedDocument> documents);
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  // The text of the last document load when it failed; none after one that succeeded.
  const std::optional<QString> &documentsLoadError() const { return m_documentsLoadError; }
  // Whether `documents` holds the service's answer: false before the first answer and after a
  // failed load (which empties the list), so pages draw "–" rather than 0 documents.
  bool areDocumentsKnown() const { return m_documentsKnown; }
  // Up while a document or area load runs.
  bool isLoading() const { return m_inFlight.any(); }

  // "/api/documents" on the API host with these query items, in their order.
  static std::optional<QUrl> documentsURL(const QList<std::pair<QString, QString>> &queryItems,
                                          DocumentClientError *error = nullptr);
  // GET with a 30 s time-out; touches no published field.
  QCoro::Task<DocumentFetchResult> fetchDocuments(QUrl url);
  // The same request, answered by {"areas": [...]}.
  QCoro::Task<AreasFetchResult> fetchAreas(QUrl url);
  // The newest 200 documents (of one vehicle when given) into `documents`; a failure empties
  // them and sets `errorMessage`. Of overlapping loads only the newest publishes.
  QCoro::Task<> loadDocuments(std::optional<qint64> vehicleID = std::nullopt);
  // The area overview into `areas`, with the same rules.
  QCoro::Task<> loadAreas();
  // DELETE /api/vehicle-documents/<id>; only for documents of the vehicle archive. On success
  // the document leaves `documents`.
  QCoro::Task<bool> deleteVehicleDocument(UnifiedDocument document);
  // The document's file from its download endpoint on the API host. An endpoint that would lead
  // elsewhere is refused without a request, so the key never leaves the API host.
  QCoro::Task<std::optional<DownloadedFile>> downloadFile(UnifiedDocument document);

Q_SIGNALS:
  void changed(); // `documents`, `areas` or `errorMessage`
  void isLoadingChanged();

private:
  void setErrorMessage(std::optional<QString> message);
  void beginLoad();
  void endLoad();

  QNetworkAccessManager &m_network;
  QList<UnifiedDocument> m_documents;
  QList<DocAreaBucket> m_areas;
  std::optional<QString> m_documentsLoadError;
  bool m_documentsKnown = false;
  LoadTickets m_documentTickets;
  LoadTickets m_areaTickets;
  RequestsInFlight m_inFlight;
  std::optional<QString> m_errorMessage;
};
