#include "dovid/documents/documentarchivestore.h"

#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/apirequest.h"
#include "platform/httpexchange.h"

#include <QPointer>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

DocumentClientError clientError(DocumentClientError::Kind kind, int status = 0, QString text = {}) {
  return DocumentClientError{kind, status, std::move(text)};
}

const QString kNoKeyText = QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.");
const QString kBadUrlText = QStringLiteral("Die Serveradresse ist ungültig.");
const QString kInvalidResponseText = QStringLiteral("Der Server hat ungültig geantwortet.");

bool isTransportFailure(const platform::HttpResult &result) {
  return result.transportError != QNetworkReply::NoError || result.timedOut || result.cancelled ||
         result.tooLarge;
}

} // namespace

QString DocumentClientError::message() const {
  switch (kind) {
  case Kind::httpStatus:
    return QStringLiteral("Serverfehler %1.").arg(status);
  case Kind::serverMessage:
    return text;
  case Kind::missingAPIKey:
    return QStringLiteral("Kein API-Schlüssel konfiguriert.");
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
  if (m_documents == documents) return;
  m_documents = std::move(documents);
  Q_EMIT changed();
}

void DocumentArchiveStore::setErrorMessage(std::optional<QString> message) {
  if (m_errorMessage == message) return;
  m_errorMessage = std::move(message);
  Q_EMIT changed();
}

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

QCoro::Task<DocumentFetchResult> DocumentArchiveStore::fetchDocuments(QUrl url) {
  QPointer<DocumentArchiveStore> self(this);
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

QCoro::Task<bool> DocumentArchiveStore::deleteVehicleDocument(UnifiedDocument document) {
  QPointer<DocumentArchiveStore> self(this);
  if (document.origin != DocDocumentOrigin::vehicleDocument) {
    setErrorMessage(QStringLiteral("Dieses Dokument ist kein Fahrzeugarchiv-Dokument."));
    co_return false;
  }
  const auto request = platform::apiRequest(
      QByteArrayLiteral("DELETE"),
      QStringLiteral("/api/vehicle-documents/") + QString::number(document.recordID), 30s);
  if (!request) {
    setErrorMessage(request.error() == platform::ApiRequestProblem::missingAPIKey ? kNoKeyText
                                                                                  : kBadUrlText);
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
    setErrorMessage(platform::serverErrorText(result.body)
                        .value_or(QStringLiteral("Das Dokument konnte nicht gelöscht werden (HTTP "
                                                 "%1).")
                                      .arg(result.status)));
    co_return false;
  }
  QList<UnifiedDocument> kept;
  for (const UnifiedDocument &entry : std::as_const(m_documents))
    if (!(entry.source == document.source && entry.recordID == document.recordID &&
          entry.origin == DocDocumentOrigin::vehicleDocument))
      kept.append(entry);
  m_documents = std::move(kept);
  m_errorMessage.reset();
  Q_EMIT changed();
  co_return true;
}

QCoro::Task<std::optional<DownloadedFile>>
DocumentArchiveStore::downloadFile(UnifiedDocument document) {
  QPointer<DocumentArchiveStore> self(this);
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty()) {
    setErrorMessage(kNoKeyText);
    co_return std::nullopt;
  }
  const auto url = platform::apiUrlOnHost(document.downloadEndpoint);
  if (!url) {
    setErrorMessage(kBadUrlText);
    co_return std::nullopt;
  }
  setErrorMessage(std::nullopt);
  platform::HttpRequest request;
  request.url = *url;
  request.timeout = 60s;
  request.apiKey = key;
  request.accept = QByteArrayLiteral("application/pdf,image/jpeg,image/png,*/*");
  request.answerLimit = platform::kDownloadAnswerLimit;
  const platform::HttpResult result = co_await platform::send(m_network, request, this);
  if (!self || result.ownerGone) co_return std::nullopt;
  if (!result.isHttpAnswer()) {
    setErrorMessage(isTransportFailure(result)
                        ? QStringLiteral("Die Datei konnte nicht geladen werden.")
                        : kInvalidResponseText);
    co_return std::nullopt;
  }
  if (!result.isSuccess()) {
    setErrorMessage(
        QStringLiteral("Die Datei konnte nicht geladen werden (HTTP %1).").arg(result.status));
    co_return std::nullopt;
  }
  QString type = QString::fromLatin1(result.contentType).toLower();
  type = type.section(QLatin1Char(';'), 0, 0).trimmed();
  co_return DownloadedFile{result.body,
                           type.isEmpty() ? std::nullopt : std::optional<QString>(type)};
}
