/*
 * Runs the workshop requests as coroutines and publishes their outcome through the store's fields
 * and `changed`. An operation first gets its request from `makeRequest`; where that fails, the
 * error text is already published and nothing is sent. The four writes then share `write`, which
 * sends, checks the body and runs `loadWorkshops` before it lowers the saving flag. `send` turns
 * the HTTP result into an `Answer`, and its caller decides which text to show. The store can be
 * destroyed at any co_await, so each coroutine holds a QPointer to it and tests that before
 * touching a member again.
 */
#include "dovid/workshops/workshopstore.h"

#include "platform/apirequest.h"

#include <QJsonArray>
#include <QPointer>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString kNoKeyText = QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.");
const QString kBadUrlText = QStringLiteral("Die Serveradresse ist ungültig.");
const QString kInvalidResponseText = QStringLiteral("Der Server hat ungültig geantwortet.");
const QString kUnreadableText = QStringLiteral("Die Werkstattdaten konnten nicht gelesen werden.");
const QString kUnreachableText = QStringLiteral("Der TELMOKAR Server ist nicht erreichbar.");
const QString kAssignFailedText =
    QStringLiteral("Die Fahrzeugzuordnung konnte nicht gespeichert werden.");

} // namespace

WorkshopStore::WorkshopStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

// Emits only on a real change, so repeating a failed call with the same problem does not redraw
// observers. The load and write paths assign `m_errorMessage` directly, because they emit
// `changed` once for all the fields they touch.
void WorkshopStore::setErrorMessage(std::optional<QString> message) {
  if (m_errorMessage == message) return;
  m_errorMessage = std::move(message);
  Q_EMIT changed();
}

std::optional<platform::HttpRequest> WorkshopStore::makeRequest(const QString &path,
                                                                const QByteArray &verb) {
  auto request = platform::apiRequest(verb, path, 15s);
  if (!request) {
    setErrorMessage(request.error() == platform::ApiRequestProblem::missingAPIKey ? kNoKeyText
                                                                                  : kBadUrlText);
    return std::nullopt;
  }
  return *request;
}

// Leaves three kinds of outcome: a body for success, a `storeError` for a refusal or an unusable
// answer, and neither for a transport failure. The last one lets the caller choose its text: a
// load shows `kUnreachableText`, a write its own `failureText`.
QCoro::Task<WorkshopStore::Answer> WorkshopStore::send(platform::HttpRequest request) {
  QPointer<WorkshopStore> self(this);
  const platform::HttpResult result = co_await platform::send(m_network, request, this);
  // Tested before the result is read; the flag tells the caller to stop without publishing.
  if (!self || result.ownerGone) co_return Answer{{}, {}, true};
  if (!result.isHttpAnswer()) {
    const bool transport = result.transportError != QNetworkReply::NoError || result.timedOut ||
                           result.cancelled || result.tooLarge;
    if (transport) co_return Answer{};
    co_return Answer{{}, kInvalidResponseText};
  }
  if (result.isSuccess()) co_return Answer{result.body, {}};
  // A refusal with an empty or blank text would show nothing: it counts as none.
  if (const auto refusal = WorkshopAPIError::fromJson(result.body);
      refusal && !refusal->error.trimmed().isEmpty())
    co_return Answer{{}, refusal->error};
  // Reached when the refusal has no readable text: status 500 with an HTML body gives
  // "Serverfehler 500.".
  co_return Answer{{}, QStringLiteral("Serverfehler %1.").arg(result.status)};
}

// The ticket is drawn before sending, so that the start order decides and not the order of the
// answers. If load A is overtaken by load B, A's late answer changes neither list nor error. The
// previous list stays visible until an answer arrives.
QCoro::Task<> WorkshopStore::loadWorkshops() {
  QPointer<WorkshopStore> self(this);
  auto request = makeRequest(QStringLiteral("/api/workshops"), QByteArrayLiteral("GET"));
  if (!request) co_return;
  const LoadTickets::Ticket ticket = m_tickets.draw();
  m_loading.begin();
  m_errorMessage.reset();
  Q_EMIT changed();

  const Answer answer = co_await send(std::move(*request));
  if (!self || answer.ownerGone) co_return;
  // Runs for an outdated answer as well; otherwise its begin would stay unmatched and `isLoading`
  // would never fall back to false.
  m_loading.end();
  if (m_tickets.isNewest(ticket)) {
    if (answer.body) {
      if (auto envelope = WorkshopsEnvelope::fromJson(*answer.body)) {
        m_workshops = std::move(envelope->workshops);
        m_listKnown = true;
        // Clears a message that another operation left while this load was under way.
        m_errorMessage.reset();
      } else {
        m_workshops.clear();
        m_listKnown = false;
        m_errorMessage = kUnreadableText;
      }
    } else {
      m_workshops.clear();
      m_listKnown = false;
      m_errorMessage = answer.storeError.value_or(kUnreachableText);
    }
  }
  Q_EMIT changed();
}

namespace {

bool isMessageAnswer(const QByteArray &body) {
  return WorkshopMessageResponse::fromJson(body).has_value();
}

bool isCreateAnswer(const QByteArray &body) {
  return WorkshopCreateResponse::fromJson(body).has_value();
}

} // namespace

// `failureText` is taken by value because it is needed after the co_await, when a caller's
// temporary could be gone. `accepts` is a plain function pointer, so a checker cannot capture
// state.
QCoro::Task<std::optional<QByteArray>> WorkshopStore::write(platform::HttpRequest request,
                                                            bool (*accepts)(const QByteArray &),
                                                            QString failureText) {
  QPointer<WorkshopStore> self(this);
  m_saving.begin();
  m_errorMessage.reset();
  Q_EMIT changed();

  const Answer answer = co_await send(std::move(request));
  if (!self || answer.ownerGone) co_return std::nullopt;
  const bool accepted = answer.body && accepts(*answer.body);
  if (accepted) {
    // Awaited while the saving flag is still up, so `isSaving` falls only once the list has been
    // reloaded. A failed reload leaves its own error text but does not undo the success: the body
    // is still returned.
    co_await loadWorkshops();
    if (!self) co_return std::nullopt;
  } else {
    // `failureText` covers both a transport failure and a 2xx answer whose body `accepts`
    // rejected.
    m_errorMessage = answer.storeError.value_or(failureText);
  }
  m_saving.end();
  Q_EMIT changed();
  if (!accepted) co_return std::nullopt;
  co_return answer.body;
}

QCoro::Task<std::optional<qint64>> WorkshopStore::create(WorkshopDraft draft) {
  QPointer<WorkshopStore> self(this);
  auto request = makeRequest(QStringLiteral("/api/workshops"), QByteArrayLiteral("POST"));
  if (!request) co_return std::nullopt;
  request->withJson(draft.requestBody());
  const QString failure = QStringLiteral("Die Werkstatt konnte nicht gespeichert werden.");
  auto task = write(std::move(*request), &isCreateAnswer, failure);
  const std::optional<QByteArray> body = co_await std::move(task);
  if (!self || !body) co_return std::nullopt;
  // `write` returns a body only after `isCreateAnswer` has parsed it, so this second parse has a
  // value to dereference.
  co_return WorkshopCreateResponse::fromJson(*body)->id;
}

QCoro::Task<bool> WorkshopStore::update(qint64 workshopID, WorkshopDraft draft) {
  QPointer<WorkshopStore> self(this);
  auto request =
      makeRequest(QStringLiteral("/api/workshops/%1").arg(workshopID), QByteArrayLiteral("PUT"));
  if (!request) co_return false;
  request->withJson(draft.requestBody());
  const QString failure = QStringLiteral("Die Änderungen konnten nicht gespeichert werden.");
  auto task = write(std::move(*request), &isMessageAnswer, failure);
  const std::optional<QByteArray> body = co_await std::move(task);
  // False as well when the store was destroyed meanwhile, even if the service carried out the
  // change.
  co_return self &&body.has_value();
}

QCoro::Task<bool> WorkshopStore::deleteWorkshop(qint64 workshopID) {
  QPointer<WorkshopStore> self(this);
  auto request =
      makeRequest(QStringLiteral("/api/workshops/%1").arg(workshopID), QByteArrayLiteral("DELETE"));
  if (!request) co_return false;
  const QString failure = QStringLiteral("Die Werkstatt konnte nicht gelöscht werden.");
  auto task = write(std::move(*request), &isMessageAnswer, failure);
  const std::optional<QByteArray> body = co_await std::move(task);
  co_return self &&body.has_value();
}

QCoro::Task<bool> WorkshopStore::assignVehicles(qint64 workshopID, QSet<qint64> vehicleIDs) {
  QPointer<WorkshopStore> self(this);
  auto request = makeRequest(QStringLiteral("/api/workshops/%1/vehicles").arg(workshopID),
                             QByteArrayLiteral("PUT"));
  if (!request) co_return false;
  // QSet has no defined order; sorting makes the body the same for the same selection: {7, 2, 5}
  // is sent as [2, 5, 7]. An empty set sends an empty array.
  QList<qint64> sorted(vehicleIDs.begin(), vehicleIDs.end());
  std::sort(sorted.begin(), sorted.end());
  QJsonArray ids;
  for (const qint64 id : sorted)
    ids.append(id);
  request->withJson(QJsonObject{{QStringLiteral("vehicle_ids"), ids}});
  auto task = write(std::move(*request), &isMessageAnswer, kAssignFailedText);
  const std::optional<QByteArray> body = co_await std::move(task);
  co_return self &&body.has_value();
}
