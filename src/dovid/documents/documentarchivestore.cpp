/*
 * Loads the document list and the area summary, deletes vehicle documents and downloads files,
 * keeping the lists and the latest error text in the store. A load draws a ticket, builds its URL,
 * awaits a fetch and writes the result only if no newer load of the same kind has started
 * meanwhile. Loads, deletion and download share one error message, so whichever writes last
 * decides what is shown. The store can be destroyed during a network wait, so each coroutine
 * checks its QPointer afterwards before it touches a member.
 */
#include "dovid/documents/documentarchivestore.h"

#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/apirequest.h"
#include "platform/authenticatedfiles.h"
#include "platform/httpexchange.h"

#include <QPointer>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

DocumentClientError clientError(DocumentClientError::Kind kind, int status = 0, QString text = {}) {
  return DocumentClientError{kind, status, std::move(text)};
}

const QString kNoKeyText =
    platform::apiRequestProblemText(platform::ApiRequestProblem::missingAPIKey);
const QString kBadUrlText =
    platform::apiRequestProblemText(platform::ApiRequestProblem::invalidURL);
const QString kInvalidResponseText = QStringLiteral("Der Server hat ungültig geantwortet.");

// Tells a request that failed on the way from a reply that is no valid HTTP answer. Callers ask
// only after isHttpAnswer() has said no.
bool isTransportFailure(const platform::HttpResult &result) {
  return result.transportError != QNetworkReply::NoError || result.timedOut || result.cancelled ||
         result.tooLarge;
}

} // namespace

// An invalid response leaves the switch and shares the final return, which also gives a text for a
// value outside the enum. A status of 503 reads "Serverfehler 503.".
QString DocumentClientError::message() const {
  switch (kind) {
  case Kind::httpStatus:
    return QStringLiteral("Serverfehler %1.").arg(status);
  case Kind::serverMessage:
    return text;
  case Kind::missingAPIKey:
    return kNoKeyText;
  case Kind::invalidServerURL:
    return kBadUrlText;
  case Kind::invalidResponse:
    break;
  }
  return kInvalidResponseText;
}

DocumentArchiveStore::DocumentArchiveStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

void DocumentArchiveStore::setDocuments(QList<UnifiedDocument> documents) {
  // An equal list is skipped only when the list was already known. A first load that returns no
  // documents equals the initial empty list, yet it must still be announced, because it turns "not
  // loaded" into "empty".
  if (m_documents == documents && m_documentsKnown) return;
  m_documents = std::move(documents);
  m_documentsKnown = true;
  Q_EMIT changed();
}

void DocumentArchiveStore::setErrorMessage(std::optional<QString> message) {
  if (m_errorMessage == message) return;
  m_errorMessage = std::move(message);
  Q_EMIT changed();
}

// The error is written only on failure and may be null. A limit of 200 and vehicle 7 give
// /api/documents?limit=200&vehicle_id=7.
std::optional<QUrl>
DocumentArchiveStore::documentsURL(const QList<std::pair<QString, QString>> &queryItems,
                                   DocumentClientError *error) {
  QUrl url = platform::apiUrl(QStringLiteral("/api/documents"));
  if (!url.isValid()) {
    if (error) *error = clientError(DocumentClientError::Kind::invalidServerURL);
    return std::nullopt;
  }
  QUrlQuery query;
  for (const auto &[name, value] : queryItems)
    query.addQueryItem(name, value);
  if (!queryItems.isEmpty()) url.setQuery(query);
  return url;
}

// The result has four outcomes: documents, a specific client error, neither of the two, or the
// flag that the owner is gone. Neither means a transport failure or an undecodable body, for which
// loadDocuments() supplies a general text. The URL is taken by value because a reference could
// dangle once the coroutine is suspended.
QCoro::Task<DocumentFetchResult> DocumentArchiveStore::fetchDocuments(QUrl url) {
  QPointer<DocumentArchiveStore> self(this);
  // Read anew for each request; a key of nothing but spaces counts as missing.
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty())
    co_return DocumentFetchResult{{}, clientError(DocumentClientError::Kind::missingAPIKey), false};
  platform::HttpRequest request;
  request.url = url;
  request.timeout = 30s;
  request.apiKey = key;
  const platform::HttpResult result = co_await platform::send(m_network, request, this);
  if (!self || result.ownerGone) co_return DocumentFetchResult{{}, {}, true};
  if (!result.isHttpAnswer()) {
    if (isTransportFailure(result)) co_return DocumentFetchResult{{}, {}, false};
    co_return DocumentFetchResult{
        {}, clientError(DocumentClientError::Kind::invalidResponse), false};
  }
  if (!result.isSuccess()) {
    // The server's own text takes precedence over the bare status. The status is passed as 0
    // because message() does not use it for this kind.
    if (auto text = platform::serverErrorText(result.body))
      co_return DocumentFetchResult{
          {}, clientError(DocumentClientError::Kind::serverMessage, 0, *text), false};
    co_return DocumentFetchResult{
        {}, clientError(DocumentClientError::Kind::httpStatus, result.status), false};
  }
  auto documents = decodeDocumentsEnvelope(result.body);
  if (!documents) co_return DocumentFetchResult{{}, {}, false};
  co_return DocumentFetchResult{std::move(*documents), {}, false};
}

// Follows the same steps and outcomes as fetchDocuments(); only the decoder and the result type
// differ.
QCoro::Task<AreasFetchResult> DocumentArchiveStore::fetchAreas(QUrl url) {
  QPointer<DocumentArchiveStore> self(this);
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty())
    co_return AreasFetchResult{{}, clientError(DocumentClientError::Kind::missingAPIKey), false};
  platform::HttpRequest request;
  request.url = url;
  request.timeout = 30s;
  request.apiKey = key;
  const platform::HttpResult result = co_await platform::send(m_network, request, this);
  if (!self || result.ownerGone) co_return AreasFetchResult{{}, {}, true};
  if (!result.isHttpAnswer()) {
    if (isTransportFailure(result)) co_return AreasFetchResult{{}, {}, false};
    co_return AreasFetchResult{{}, clientError(DocumentClientError::Kind::invalidResponse), false};
  }
  if (!result.isSuccess()) {
    if (auto text = platform::serverErrorText(result.body))
      co_return AreasFetchResult{
          {}, clientError(DocumentClientError::Kind::serverMessage, 0, *text), false};
    co_return AreasFetchResult{
        {}, clientError(DocumentClientError::Kind::httpStatus, result.status), false};
  }
  auto areas = decodeAreasEnvelope(result.body);
  if (!areas) co_return AreasFetchResult{{}, {}, false};
  co_return AreasFetchResult{std::move(*areas), {}, false};
}

// Both loads share m_inFlight, and the signal goes out only when begin() or end() reports a
// change. Every call needs its endLoad(), or the loading state would not return to idle.
void DocumentArchiveStore::beginLoad() {
  if (m_inFlight.begin()) Q_EMIT isLoadingChanged();
}

void DocumentArchiveStore::endLoad() {
  if (m_inFlight.end()) Q_EMIT isLoadingChanged();
}

QCoro::Task<> DocumentArchiveStore::loadDocuments(std::optional<qint64> vehicleID) {
  QPointer<DocumentArchiveStore> self(this);
  // Drawn before the wait, so that the order of the calls counts and not that of the answers. If
  // vehicle 7 is requested and then vehicle 9, a late answer for 7 no longer holds the newest
  // ticket and is dropped.
  const LoadTickets::Ticket ticket = m_documentTickets.draw();
  QList<std::pair<QString, QString>> items{{QStringLiteral("limit"), QStringLiteral("200")}};
  if (vehicleID) items.append({QStringLiteral("vehicle_id"), QString::number(*vehicleID)});
  DocumentClientError urlError;
  const std::optional<QUrl> url = documentsURL(items, &urlError);
  DocumentFetchResult result;
  if (url) {
    beginLoad();
    QCoro::Task<DocumentFetchResult> fetch = fetchDocuments(*url);
    result = co_await std::move(fetch);
    if (!self || result.ownerGone) co_return;
    // Comes before the ticket check, so that an overtaken load is counted off as well.
    endLoad();
  } else {
    // A bad URL never began a load, so there is nothing to end; it joins the common failure path
    // below.
    result.clientError = urlError;
  }
  if (!m_documentTickets.isNewest(ticket)) co_return;
  if (result.documents) {
    m_documentsLoadError.reset();
    setDocuments(std::move(*result.documents));
    setErrorMessage(std::nullopt);
    co_return;
  }
  m_documentsLoadError = result.clientError
                             ? result.clientError->message()
                             : QStringLiteral("Die Dokumente konnten nicht geladen werden.");
  // A failed load drops the earlier list, which may belong to another vehicle, and marks it
  // unknown so that it is not taken for an empty archive. This happens before the first signal, so
  // listeners do not see old documents beside the new error.
  m_documents.clear();
  m_documentsKnown = false;
  setErrorMessage(m_documentsLoadError);
  // Needed even after setErrorMessage(), which stays silent when the text is the same as before
  // although the list has just been cleared.
  Q_EMIT changed();
}

QCoro::Task<> DocumentArchiveStore::loadAreas() {
  QPointer<DocumentArchiveStore> self(this);
  // Areas have tickets of their own, so a document load does not make an area load outdated, or
  // the other way round.
  const LoadTickets::Ticket ticket = m_areaTickets.draw();
  const QList<std::pair<QString, QString>> items{
      {QStringLiteral("aggregate"), QStringLiteral("areas")}};
  DocumentClientError urlError;
  const std::optional<QUrl> url = documentsURL(items, &urlError);
  AreasFetchResult result;
  if (url) {
    beginLoad();
    QCoro::Task<AreasFetchResult> fetch = fetchAreas(*url);
    result = co_await std::move(fetch);
    if (!self || result.ownerGone) co_return;
    endLoad();
  } else {
    result.clientError = urlError;
  }
  if (!m_areaTickets.isNewest(ticket)) co_return;
  if (result.areas) {
    if (m_areas != *result.areas) {
      m_areas = std::move(*result.areas);
      Q_EMIT changed();
    }
    setErrorMessage(std::nullopt);
    co_return;
  }
  if (!m_areas.isEmpty()) {
    m_areas.clear();
    Q_EMIT changed();
  }
  setErrorMessage(result.clientError
                      ? result.clientError->message()
                      : QStringLiteral("Die Bereichsübersicht konnte nicht geladen werden."));
}

QCoro::Task<bool> DocumentArchiveStore::deleteVehicleDocument(UnifiedDocument document) {
  QPointer<DocumentArchiveStore> self(this);
  // The record number goes into the path for vehicle documents, so one from another origin could
  // name an unrelated record there.
  if (document.origin != DocDocumentOrigin::vehicleDocument) {
    setErrorMessage(QStringLiteral("Dieses Dokument ist kein Fahrzeugarchiv-Dokument."));
    co_return false;
  }
  const auto request = platform::apiRequest(
      QByteArrayLiteral("DELETE"),
      QStringLiteral("/api/vehicle-documents/") + QString::number(document.recordID), 30s);
  if (!request) {
    setErrorMessage(platform::apiRequestProblemText(request.error()));
    co_return false;
  }
  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  if (!self || result.ownerGone) co_return false;
  if (!result.isHttpAnswer()) {
    setErrorMessage(isTransportFailure(result)
                        ? QStringLiteral("Das Dokument konnte nicht gelöscht werden.")
                        : kInvalidResponseText);
    co_return false;
  }
  if (!result.isSuccess()) {
    // The status is filled into the fallback only, so a server text that happens to contain "%1"
    // is shown unchanged.
    setErrorMessage(platform::serverErrorText(result.body)
                        .value_or(QStringLiteral("Das Dokument konnte nicht gelöscht werden (HTTP "
                                                 "%1).")
                                      .arg(result.status)));
    co_return false;
  }
  // The list is filtered as it stands after the wait, including anything loaded meanwhile, and is
  // not fetched again. Source, number and origin must all match, so entries that merely share the
  // number are kept.
  QList<UnifiedDocument> kept;
  for (const UnifiedDocument &entry : std::as_const(m_documents))
    if (!(entry.source == document.source && entry.recordID == document.recordID &&
          entry.origin == DocDocumentOrigin::vehicleDocument))
      kept.append(entry);
  m_documents = std::move(kept);
  // Reset directly and not through setErrorMessage(), so that one signal covers both the shorter
  // list and the cleared error.
  m_errorMessage.reset();
  Q_EMIT changed();
  co_return true;
}

QCoro::Task<std::optional<DownloadedFile>>
DocumentArchiveStore::downloadFile(UnifiedDocument document) {
  QPointer<DocumentArchiveStore> self(this);
  if (currentAPIKey().trimmed().isEmpty()) {
    setErrorMessage(kNoKeyText);
    co_return std::nullopt;
  }
  // Removes the message of an earlier attempt before the wait, so it is not shown while the new
  // download runs.
  setErrorMessage(std::nullopt);
  const platform::LoadedFile file = co_await platform::AuthenticatedFileLoader::of(m_network).load(
      platform::FileKind::archiveFile, document.downloadEndpoint, this);
  if (!self || file.ownerGone) co_return std::nullopt;
  // The loader reports a missing key itself, so this case is handled again although the key was
  // checked above.
  if (file.noKey) {
    setErrorMessage(kNoKeyText);
    co_return std::nullopt;
  }
  if (file.badPath) {
    setErrorMessage(kBadUrlText);
    co_return std::nullopt;
  }
  if (!file.isHttpAnswer()) {
    setErrorMessage(file.isTransportFailure()
                        ? QStringLiteral("Die Datei konnte nicht geladen werden.")
                        : kInvalidResponseText);
    co_return std::nullopt;
  }
  if (!file.isSuccess()) {
    setErrorMessage(
        QStringLiteral("Die Datei konnte nicht geladen werden (HTTP %1).").arg(file.status));
    co_return std::nullopt;
  }
  // The bytes go to the caller alone; the store keeps no copy, and its loading state is not
  // affected by downloads.
  co_return DownloadedFile{file.bytes, file.mimeType};
}
